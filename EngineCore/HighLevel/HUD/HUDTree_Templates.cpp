// HUD templates turned into a user's components, actions and timers under an instance name, each
// tagged "<instance>.<name>", and instances destroyed by that prefix.
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDActionText.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"

namespace Velmora {
namespace EngineCore {

namespace {

// "<instance>.<name>".
String MakeInstanceTag(const char* instance, const String& name) {
    // Instance "menu" and name "title" give "menu.title". The dot is part of the contract:
    // DestroyTemplateInstance finds the members of an instance by "<instance>." at the start of
    // the tag.
    String tag(instance);
    tag += '.';
    tag += name;
    return tag;
}

// The text fields common to labels, buttons and checks (and edits but their text and encoding);
// true when the text or the encoding changed.
bool ApplyTextLayout(HUDElement* e, const HUDTemplate::TextDesc& t, bool withTextAndEncoding) {
    // Stays false when withTextAndEncoding is false, since only the text and encoding lines set
    // it; the edit branch of ApplyType can therefore ignore the result.
    bool glyphs = false;
    // Each setter in this function runs only when the value differs, so a component that already
    // has the wanted text does not ask for new glyphs.
    if (withTextAndEncoding && !(e->GetText() == t.sText)) e->SetText(t.sText), glyphs = true;
    if (e->GetTextHeight() != t.fHeight) e->SetTextHeight(t.fHeight);
    if (e->GetTextLetterSpacing() != t.fLetterSpacing) e->SetTextLetterSpacing(t.fLetterSpacing);
    if (e->GetTextLineSpacing() != t.fLineSpacing) e->SetTextLineSpacing(t.fLineSpacing);
    if (e->GetTextHorizontalAlignment() != t.iHorizontalAlignment ||
        e->GetTextVerticalAlignment() != t.iVerticalAlignment)
        e->SetTextAlignment(t.iHorizontalAlignment, t.iVerticalAlignment);
    if (e->GetTextCase() != t.iCase) e->SetTextCase(t.iCase);
    if (withTextAndEncoding && e->GetTextEncoding() != t.iEncoding) e->SetTextEncoding(t.iEncoding), glyphs = true;
    if (e->GetTextDirection() != t.iDirection) e->SetTextDirection(t.iDirection);
    return glyphs;
}

// Sets what does not depend on the component's kind; ApplyType adds the rest. The values are
// written without comparing them first, and each flag bit becomes one boolean setter.
void ApplyCommon(HUDElement* e, const HUDTemplate::ElementDesc& d) {
    e->SetOrigin(d.iOrigin);
    e->SetPosition(d.vPosition);
    float rotation = d.fRotation;
    // Brings the angle within one turn and keeps its sign: 7.0 becomes about 0.717 and -7.0 about
    // -0.717. Angles already under a full turn pass unchanged.
    if (std::fabs(rotation) >= kTwoPi) rotation = std::fmod(rotation, kTwoPi);
    e->SetRotation(rotation);
    e->SetSize(d.vSize);
    e->SetVisible((d.iFlags & HUDElement::kFlagVisible) != 0);
    e->SetActive((d.iFlags & HUDElement::kFlagActive) != 0);
    e->SetAspectInvariant((d.iFlags & HUDElement::kFlagAspectInvariant) != 0);
    e->SetTextAntialiased((d.iFlags & HUDElement::kFlagTextAntialiasing) != 0);
    e->SetIgnoredByMouse((d.iFlags & HUDElement::kFlagIgnoredByMouse) != 0);
    e->SetAdjustedToNearestPixels((d.iFlags & HUDElement::kFlagAdjustedToNearestPixels) != 0);
    e->SetOpacity(d.iOpacity);
    e->SetBackgroundImageUVOffset(d.vBackgroundImageUVOffset);
    e->SetBackgroundImageUVScale(d.vBackgroundImageUVScale);
    e->SetBackgroundImageAddressingModes(d.iBackgroundImageAddressingModeU, d.iBackgroundImageAddressingModeV);
    e->SetBackgroundImage(d.pBackgroundImage);
    e->SetBackgroundColor(d.cBackgroundColor);
    e->SetForegroundColor(d.cForegroundColor);
    e->SetBorderColor(d.cBorderColor);
    e->SetFillMode(d.iFillMode);
    e->SetBlendMode(d.iBlendMode);
    e->SetShapeType(d.iShapeType);
    e->SetCornerRadius(d.fCornerRadius);
    // InstanciateTemplate has suspended sorting at this point, so the sibling lists are not put in
    // order here but by the one sort that follows the parenting.
    e->SetZOrder(d.iZOrder);
}

// Copies the list part of the description. The bits of iFlags do not all have the same sense: four
// switch a behaviour on, while 0x04 and 0x10 switch one off.
void ApplyList(HUDElement* e, const HUDTemplate::ElementDesc::List& l) {
    e->ListSetTextHeight(l.oText.fHeight);
    e->ListSetTextLetterSpacing(l.oText.fLetterSpacing);
    e->ListSetTextLineSpacing(l.oText.fLineSpacing);
    e->ListSetTextLeftMargin(l.fLeftMargin);
    e->ListSetTextRightMargin(l.fRightMargin);
    e->ListSetTextCase(l.oText.iCase);
    e->ListSetTextEncoding(l.oText.iEncoding);
    e->ListSetTextDirection(l.oText.iDirection);
    e->ListSetTextFont(l.oText.pFont);
    e->ListEnableMouseScrollWheel((l.iFlags & 0x08) != 0);
    e->ListEnableSingleSelection((l.iFlags & 0x01) != 0);
    e->ListEnableSmoothScrolling((l.iFlags & 0x02) != 0);
    e->ListEnableFingerScrolling((l.iFlags & 0x20) != 0);
    // A set bit disables here and on the next line. With iFlags 0 the list allows selection and
    // toggling while the four other behaviours are off; with 0x05 single selection is on but
    // selection itself is off.
    e->ListEnableSelection((l.iFlags & 0x04) == 0);
    e->ListEnableSingleSelectionToggling((l.iFlags & 0x10) == 0);
    e->ListSetItemsHeight(l.fItemsHeight);
    e->ListSetVScrollBarWidth(l.fScrollBarWidth);
    e->ListSetVScrollBarArrowsHeight(l.fScrollBarArrowsHeight);
    e->ListSetItemsBackgroundImage(l.pItemsBackgroundImage);
    e->ListSetItemsBackgroundImageSelected(l.pItemsBackgroundImageSelected);
    e->ListSetItemsBackgroundColorEven(l.cItemsBackgroundEven);
    e->ListSetItemsBackgroundColorOdd(l.cItemsBackgroundOdd);
    e->ListSetItemsBackgroundColorSelected(l.cSelectedItemBackground);
    e->ListSetItemsForegroundColorSelected(l.cSelectedItemForeground);
    e->ListSetScrollBarBackgroundColor(l.cScrollBarBackground);
    e->ListSetScrollBarForegroundColor(l.cScrollBarForeground);
    e->ListSetScrollBarArrowColor(l.cScrollBarArrows);
    e->ListSetScrollBarArrowTopImage(l.pScrollBarArrowTop);
    e->ListSetScrollBarArrowBottomImage(l.pScrollBarArrowBottom);
    e->ListSetScrollBarBackgroundTopImage(l.pScrollBarBackgroundTop);
    e->ListSetScrollBarBackgroundMiddleImage(l.pScrollBarBackgroundMiddle);
    e->ListSetScrollBarBackgroundBottomImage(l.pScrollBarBackgroundBottom);
    e->ListSetScrollBarForegroundTopImage(l.pScrollBarForegroundTop);
    e->ListSetScrollBarForegroundMiddleImage(l.pScrollBarForegroundMiddle);
    e->ListSetScrollBarForegroundBottomImage(l.pScrollBarForegroundBottom);
}

// Applies the part of the description that belongs to d.iType. A kind without a case keeps just
// what ApplyCommon gave it.
void ApplyType(HUDElement* e, const HUDTemplate::ElementDesc& d) {
    switch (d.iType) {
        case HUDElement::kTypeLabel:
        case HUDElement::kTypeButton:
        case HUDElement::kTypeCheck: {
            // The three kinds keep the same text description in different members, so the right
            // one is picked once and the code below is shared.
            const HUDTemplate::TextDesc& t = d.iType == HUDElement::kTypeLabel    ? d.oLabel
                                             : d.iType == HUDElement::kTypeButton ? d.oButton.oText
                                                                                   : d.oCheck.oText;
            const bool glyphs = ApplyTextLayout(e, t, true);
            if (d.iType == HUDElement::kTypeCheck) {
                e->CheckSetCheckedIcon(d.oCheck.pCheckedIcon);
                e->CheckSetUncheckedIcon(d.oCheck.pUncheckedIcon);
            }
            // The setters of the three kinds are one; a new font makes its glyphs itself.
            e->LabelSetFont(t.pFont);
            // Runs after the font is set, so that the glyphs are completed for the font the
            // component ends up with, and only when the text or the encoding has changed.
            if (glyphs) e->GenerateMissingFontGlyphs();
            break;
        }
        case HUDElement::kTypeEdit:
            e->EditSetSecure((d.oEdit.iFlags & 0x01) != 0);
            e->EditSetText(d.oEdit.oText.sText);
            // Passing false leaves the text and encoding to the edit's own setters on either side
            // of this call; only height, spacing, alignment, case and direction are taken from the
            // shared routine.
            ApplyTextLayout(e, d.oEdit.oText, false);
            e->EditSetTextEncoding(d.oEdit.oText.iEncoding);
            e->EditSetFont(d.oEdit.oText.pFont);
            break;
        case HUDElement::kTypeList:
            ApplyList(e, d.oList);
            break;
        case HUDElement::kTypeMovie:
            e->MovieSetClip(d.pMovie);
            break;
        case HUDElement::kTypeProgress:
            e->ProgressSetValue(d.oProgress.iValue);
            // For progress bars and sliders the description's iType holds the direction, not the
            // kind of component.
            e->SetDirection(d.oProgress.iType);
            break;
        case HUDElement::kTypeRenderMap:
            e->RenderMapSetRenderMap(d.pRenderMap);
            break;
        case HUDElement::kTypePixelMap:
            e->PixelMapSetPixelMap(d.pPixelMap);
            break;
        case HUDElement::kTypeSlider: {
            e->SetDirection(d.oSlider.iType);
            // The range goes in before the value, so that the value is set against the slider's
            // final limits.
            e->SliderSetRange(d.oSlider.iRangeMin, d.oSlider.iRangeMax);
            // Clamps to the maximum first and to the minimum second: in a range of 0 to 100, 120
            // becomes 100 and -5 becomes 0. Should the limits be reversed, the minimum wins.
            s16 value = d.oSlider.iValue < d.oSlider.iRangeMax ? d.oSlider.iValue : d.oSlider.iRangeMax;
            value = value > d.oSlider.iRangeMin ? value : d.oSlider.iRangeMin;
            e->SliderSetValue(value);
            e->SliderSetThumbImage(d.oSlider.pThumbImage);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Looks an action up by its template name within one instance. The tag is a temporary string that
// lives until the end of the full expression, so its text is valid for the duration of the
// GetAction call.
HUDAction* HUDTree::FindInstanceAction(const char* instance, const String& name) const {
    return GetAction(MakeInstanceTag(instance, name).GetText());
}

// Connects a component's events to the actions of its own instance. The actions must already exist
// under their tags, which is why InstanciateTemplate calls this after creating and compiling them.
// An empty action name leaves the slot as it was.
void HUDTree::SetInstanceActions(const char* instance, HUDElement* e, const HUDTemplate::ElementDesc& d) {
    // Runs parallel to the types array below: the same index must mean the same event in both, so
    // a new event needs an entry in each and a larger loop bound.
    const String* const events[4] = {&d.sOnGainFocusAction, &d.sOnLooseFocusAction, &d.sOnMouseEnterAction,
                                     &d.sOnMouseLeaveAction};
    const u8 types[4] = {HUDElement::kEventTypeGainFocus, HUDElement::kEventTypeLooseFocus,
                         HUDElement::kEventTypeMouseEnter, HUDElement::kEventTypeMouseLeave};
    for (u32 i = 0; i < 4; ++i) {
        if (!events[i]->IsEmpty()) e->SetEventAction(types[i], FindInstanceAction(instance, *events[i]));
    }
    // The type's actions: (first, second) slots as the component's kind uses them.
    const String* first = nullptr;
    // A pointer still null after the switch means that the component's kind does not use that
    // slot.
    const String* second = nullptr;
    switch (d.iType) {
        case HUDElement::kTypeButton:
            // For a button the first slot is the click action and the second the clicked action;
            // for a check they are checked and unchecked.
            first = &d.oButton.sOnClickAction, second = &d.oButton.sOnClickedAction;
            break;
        case HUDElement::kTypeList:
            // A list has one action and uses the first slot, whereas the single action of an edit
            // or a slider goes into the second. Mixing them up would attach the action to a slot
            // the kind does not use.
            first = &d.oList.sOnSelectionChangedAction;
            break;
        case HUDElement::kTypeEdit:
            second = &d.oEdit.sOnChangedAction;
            break;
        case HUDElement::kTypeSlider:
            second = &d.oSlider.sOnChangedAction;
            break;
        case HUDElement::kTypeCheck:
            first = &d.oCheck.sOnCheckedAction, second = &d.oCheck.sOnUncheckedAction;
            break;
        default:
            break;
    }
    if (first && !first->IsEmpty()) e->SetFirstAction(FindInstanceAction(instance, *first));
    if (second && !second->IsEmpty()) e->SetSecondAction(FindInstanceAction(instance, *second));
}

// Builds the instance in passes, because names in a template may refer to entries that come later
// in its tables: components, then parents, timers, empty actions, command lines, and last the
// links to actions. Only a null argument gives false; an entry that could not be created is
// skipped and the result is still true.
bool HUDTree::InstanciateTemplate(const HUDTemplate* source, const char* instance) {
    if (!source || !instance) return false;
    const HUDTemplate::ElementTable& elements = source->GetElements();
    const HUDTemplate::ActionTable& actions = source->GetActions();
    const HUDTemplate::TimerTable& timers = source->GetTimers();

    // While sorting is suspended, OnElementZOrderChanged returns at once, so the lists are not
    // rearranged for each new component; they are sorted once after the parenting.
    EnableSortingByZOrder(false);
    for (u32 i = 0; i < elements.GetCount(); ++i) {
        const HUDTemplate::ElementDesc& d = *elements.GetValueAt(i);
        HUDElement* e = CreateElement(static_cast<HUDElement::Type>(d.iType),
                                      MakeInstanceTag(instance, elements.GetKeyAt(i)).GetText());
        // The later passes find components by tag and test for null, so one that is missing here
        // does not stop the others.
        if (!e) continue;
        ApplyCommon(e, d);
        ApplyType(e, d);
    }
    // Parenting needs its own pass, since a child may stand before its parent in the table.
    for (u32 i = 0; i < elements.GetCount(); ++i) {
        const HUDTemplate::ElementDesc& d = *elements.GetValueAt(i);
        // A component without a parent name is not added to a container.
        if (d.sParentName.IsEmpty()) continue;
        HUDElement* parent = GetElement(MakeInstanceTag(instance, d.sParentName).GetText());
        HUDElement* child = GetElement(MakeInstanceTag(instance, elements.GetKeyAt(i)).GetText());
        if (parent && child) parent->ContainerAddChild(child);
    }
    // Must come before the sort on the next line, which does nothing while sorting is suspended.
    EnableSortingByZOrder(true);
    SortElementsByZOrder(true);

    for (u32 i = 0; i < timers.GetCount(); ++i) {
        HUDTimer* timer = CreateTimer(MakeInstanceTag(instance, timers.GetKeyAt(i)).GetText());
        // The template counts in milliseconds and the timer in seconds: 250 becomes 0.25.
        if (timer) timer->SetTickTime(static_cast<float>(timers.GetValueAt(i)->iTickTime) * 0.001f);
    }
    // The actions are created empty before any line is compiled, so that a command line may name
    // an action that comes later in the table.
    for (u32 i = 0; i < actions.GetCount(); ++i) CreateAction(MakeInstanceTag(instance, actions.GetKeyAt(i)).GetText());
    for (u32 i = 0; i < actions.GetCount(); ++i) {
        HUDAction* action = FindInstanceAction(instance, actions.GetKeyAt(i));
        // Only an action with an empty command stream is compiled; one that already holds commands
        // keeps them and does not receive the lines a second time.
        if (!action || action->GetCommandStream().GetSize() != 0) continue;
        const HUDTemplate::ActionDesc& d = *actions.GetValueAt(i);
        for (u32 line = 0; line < d.aCommandLines.GetCount(); ++line) {
            const String& text = d.aCommandLines[line];
            // GetLength counts the terminating zero, so "abc" gives 4 and 3 is passed. The test
            // for an empty text keeps the unsigned subtraction from wrapping below zero.
            HUDActionText::CompileLine(*this, *action, instance, text.GetText(),
                                       text.IsEmpty() ? 0u : text.GetLength() - 1u);
        }
    }
    for (u32 i = 0; i < elements.GetCount(); ++i) {
        HUDElement* e = GetElement(MakeInstanceTag(instance, elements.GetKeyAt(i)).GetText());
        if (e) SetInstanceActions(instance, e, *elements.GetValueAt(i));
    }
    // The timers were made before the actions existed, so their tick actions are attached in this
    // second pass.
    for (u32 i = 0; i < timers.GetCount(); ++i) {
        HUDTimer* timer = GetTimer(MakeInstanceTag(instance, timers.GetKeyAt(i)).GetText());
        if (timer) timer->SetOnTickAction(FindInstanceAction(instance, timers.GetValueAt(i)->sOnTickAction));
    }
    // Runs last, when components, parents, timers and actions are all in place for its commands to
    // use.
    if (!source->GetInitialAction().IsEmpty()) CallAction(FindInstanceAction(instance, source->GetInitialAction()));
    return true;
}

// Gathers everything that carries the instance's prefix and then destroys it. The two phases are
// separate because destroying while walking the tag tables would change them under the loops.
void HUDTree::DestroyTemplateInstance(const char* instance) {
    if (!instance) return;
    String prefix(instance);
    // The dot keeps instance "menu" from matching the tags of an instance named "menu2".
    prefix += '.';
    // Number of characters without the terminator: "menu." has a GetLength of 6 and gives 5.
    const u32 length = prefix.IsEmpty() ? 0u : prefix.GetLength() - 1u;
    const auto matches = [&](const String& tag) {
        // The tag's GetLength includes its terminator, so being greater than length means it has
        // at least as many characters as the prefix: "menu.a" gives 7 against 5. strncmp then
        // compares the prefix alone.
        return tag.GetLength() > length && std::strncmp(tag.GetText(), prefix.GetText(), length) == 0;
    };
    ElementList elements;
    ActionList actions;
    Array<HUDTimer*, Memory::kCategoryHUD> timers;
    Array<u32, Memory::kCategoryHUD> tags;
    // Components are found through GetElementTagSlots, which fills in slots of hElementTags for
    // the prefix; the action and timer tables are scanned in full with the lambda above.
    GetElementTagSlots(tags, prefix);
    for (u32 slot : tags) elements.Add(hElementTags.GetValueAt(slot));
    for (u32 i = 0; i < hActionTags.GetCount(); ++i)
        if (matches(hActionTags.GetKeyAt(i))) actions.Add(hActionTags.GetValueAt(i));
    for (u32 i = 0; i < hTimerTags.GetCount(); ++i)
        if (matches(hTimerTags.GetKeyAt(i))) timers.Add(hTimerTags.GetValueAt(i));
    // A component destroyed with its parent is no longer registered: DestroyElement skips it.
    for (u32 i = elements.GetCount(); i-- > 0;) DestroyElement(elements[i]);
    // Actions and timers go after the components that may refer to them, each list from its end to
    // its start.
    for (u32 i = actions.GetCount(); i-- > 0;) DestroyAction(actions[i]);
    for (u32 i = timers.GetCount(); i-- > 0;) DestroyTimer(timers[i]);
}

}  // namespace EngineCore
}  // namespace Velmora
