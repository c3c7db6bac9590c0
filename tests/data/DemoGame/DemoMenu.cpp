// Writes the demo game's menu: the template and its font through the engine's savers, the model's
// file with the test-side writer.
#include "tests/data/DemoGame/DemoMenu.h"

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"

namespace Velmora {
namespace Test {
namespace DemoMenu {

using namespace EngineCore;

namespace {

typedef HUDTemplate::ElementDesc Desc;

// Visible and active, opaque, the part's place and colour, in the panel unless it is the panel.
Desc* AddPart(HUDTemplate* hud, const Part& part, HUDElement::Type type) {
    // Null if the element cannot be created; WriteTemplate checks all the parts together.
    Desc* desc = hud->CreateElement(String(part.sName), type);
    if (!desc) return nullptr;
    // The type alone decides this: a container gets no parent, so a second container would not end
    // up in the panel.
    if (type != HUDElement::kTypeContainer) desc->sParentName = String(Panel().sName);
    desc->iFlags = HUDElement::kFlagVisible | HUDElement::kFlagActive;
    desc->iOpacity = 255;
    desc->vPosition = part.vCentre;
    desc->vSize = part.vSize;
    desc->cBackgroundColor = part.cBackground;
    desc->cForegroundColor = TextColor();
    return desc;
}

// One text setup shared by the label, the button, the list and the edit field, each of which
// passes its own text description.
void SetText(HUDTemplate::TextDesc& text, const char* value) {
    text.sText = String(value);
    text.fHeight = 0.5f;
}

// Sends the event to the current user's model "Menu", with the value of register 0 when asked.
String SendLine(const char* event, bool withRegister0) {
    // Each argument is written as a pair in angle brackets, whose second number is the length of
    // the text after it, as in <2,4>onOk. The lengths 2 and 4 are fixed here, so the runtime
    // values must print as two digits and the model's name must have four characters; only the
    // event's length is computed.
    std::string line = "<" + std::to_string(HUDAction::kCommandTypeSendEventToUser) + "><8,2>" +
                       std::to_string(HUDAction::kRuntimeValueCurrentUser) + "<2,4>" + ModelName() + "<2," +
                       std::to_string(std::string(event).size()) + ">" + event;
    if (withRegister0) line += "<8,2>" + std::to_string(HUDAction::kRuntimeValueRegister0);
    return String(line.c_str());
}

// Copies something of the named component into register 0.
String CopyLine(HUDAction::CommandType copy, const char* component) {
    // For the component "Name" the arguments read <4,4>Name<1,1>0, the final 0 being the register
    // that SendLine can pass on.
    const std::string line = "<" + std::to_string(copy) + "><4," + std::to_string(std::string(component).size()) +
                             ">" + component + "<1,1>0";
    return String(line.c_str());
}

// The lines keep the order they are given in, which matters where one line fills the register that
// the next one sends.
bool AddAction(HUDTemplate* hud, const char* name, std::initializer_list<String> lines) {
    HUDTemplate::ActionDesc* action = hud->CreateAction(String(name));
    if (!action) return false;
    for (const String& line : lines) action->aCommandLines.Add(line);
    return true;
}

// The caller owns the font returned and must release it. Null means failure: a failed save is
// reported here, a failed creation only by WriteTemplate.
GFXFont* WriteFont() {
    GFXFont* font = static_cast<GFXFont*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeFont, String(FontName())));
    if (!font) return nullptr;
    font->SetType(GFXFont::kFontTypeDynamic);
    font->DynamicFontSetUseSystemFont(true);
    font->DynamicFontSetSystemFontNames(String(SystemFontNames()));
    if (font->Save(String())) return font;
    DemoScene::Fail("font", FontName());
    font->Release();
    return nullptr;
}

// The folder parameter is unnamed because the savers are given no path here; it stays for the
// signature WriteWithKernel expects.
bool WriteTemplate(const std::string&) {
    GFXFont* font = WriteFont();
    HUDTemplate* hud = static_cast<HUDTemplate*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeHUD, String(TemplateName())));
    // Either one may have been made without the other, so each is released on its own.
    if (!font || !hud) {
        if (font) font->Release();
        if (hud) hud->Release();
        return DemoScene::Fail("HUD", TemplateName());
    }
    Desc* panel = AddPart(hud, Panel(), HUDElement::kTypeContainer);
    Desc* title = AddPart(hud, Title(), HUDElement::kTypeLabel);
    Desc* ok = AddPart(hud, OkButton(), HUDElement::kTypeButton);
    Desc* choices = AddPart(hud, Choices(), HUDElement::kTypeList);
    Desc* name = AddPart(hud, NameEdit(), HUDElement::kTypeEdit);
    // A single missing part fails the template, and nothing below touches the parts unless all
    // five exist.
    bool made = panel && title && ok && choices && name;
    if (made) {
        // Faded in by the initial action.
        panel->iOpacity = 0;
        SetText(title->oLabel, "");
        title->SetLabelFont(font);
        SetText(ok->oButton.oText, "OK");
        ok->SetButtonFont(font);
        // Actions are tied to elements by name only: this one, "OnPick" and "OnName" must match
        // the names given to AddAction below, as nothing here checks them.
        ok->oButton.sOnClickedAction = String("OnOk");
        SetText(choices->oList.oText, "");
        choices->SetListFont(font);
        choices->oList.iFlags = 0x01;  // single selection
        choices->oList.fItemsHeight = kChoiceHeight;
        choices->oList.cItemsBackgroundOdd = ChoiceOddBackground();
        choices->oList.cItemsBackgroundEven = ChoiceEvenBackground();
        choices->oList.cSelectedItemBackground = ChoiceSelectedBackground();
        choices->oList.cSelectedItemForeground = TextColor();
        choices->oList.sOnSelectionChangedAction = String("OnPick");
        SetText(name->oEdit.oText, "");
        // A name takes what the keys type, capitals and accents included.
        name->oEdit.oText.iEncoding = HUDElement::kEncodingUTF8;
        name->SetEditFont(font);
        name->oEdit.sOnChangedAction = String("OnName");
        // Takes the panel from its opacity of 0 to 255. The lengths are fixed: the duration must
        // have three digits, 100 to 999, and the interpolator's number one.
        const std::string fade = "<" + std::to_string(HUDAction::kCommandTypeInterpolateOpacity) + "><4,5>Panel<1,3>255<1,1>" +
                                 std::to_string(HUDAction::kInterpolatorTypeLinear) + "<1,3>" +
                                 std::to_string(kFadeMilliseconds);
        // In "OnName" and "OnPick" the copy comes before the send, or the event would carry what
        // register 0 held earlier.
        made = AddAction(hud, "OnOk", {SendLine("onOk", false)}) &&
               AddAction(hud, "OnName",
                         {CopyLine(HUDAction::kCommandTypeCopyEditTextToRegister, "Name"), SendLine("onName", true)}) &&
               AddAction(hud, "OnPick", {CopyLine(HUDAction::kCommandTypeCopyListLastSelectedItemToRegister, "Choices"),
                                         SendLine("onPick", true)}) &&
               AddAction(hud, "FadeIn", {String(fade.c_str())});
        hud->SetInitialAction(String("FadeIn"));
    }
    // Skipped if a part or an action is missing, so an incomplete template is not saved.
    made = made && hud->Save(String());
    hud->Release();
    // Held until after the save, since the title, the button, the list and the edit field refer to
    // the font.
    font->Release();
    return made || DemoScene::Fail("HUD", TemplateName());
}

}  // namespace

bool Write(const std::string& gameFolder) {
    AimModel model;
    // The last three names are the events the template's actions send through SendLine, so they
    // must be spelled the same in both places.
    model.aHandlers = {{"onInit", 0}, {"onKeyboardKeyDown", 0}, {"onOk", 2}, {"onName", 2}, {"onPick", 2}};
    // If the model's file cannot be written, the template is not attempted.
    return DemoScene::WriteModel(gameFolder, ModelName(), model) &&
           DemoScene::WriteWithKernel(gameFolder, TemplateName(), WriteTemplate);
}

}  // namespace DemoMenu
}  // namespace Test
}  // namespace Velmora
