// The "hud" package's label, edit box, check box and button operations.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDControls.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"

namespace Velmora {
namespace EngineCore {

namespace {
using KC = AIScriptAPIHUDControls;

// Each operation tests for a null component, then makes one or two calls on it. The cursor
// position and the texts around it also go through AsEdit, which gives null for anything but an
// edit box, so one test in the caller covers both cases. Icon names go to the resource helpers of
// AIScriptAPIHUD, which hand the texture to a lambda that stores it in the component. Actions must
// pass MayHoldAction before they take a slot, and they come back as handles of the action kind.
HUDElement* AsEdit(HUDElement* component) {
    return component && component->GetType() == HUDElement::kTypeEdit ? component : nullptr;
}
}  // namespace

bool KC::SetLabelIcon(HUDElement* component, StringView name) {
    return component &&
           AIScriptAPIHUD::SetNamedResource<GFXTexture>(
               Resource::kTypeTexture, name, [component](GFXTexture* icon) { component->LabelSetIcon(icon); });
}

void KC::SetEditMaxLength(HUDElement* component, u32 length) {
    // The mask wraps and does not clamp: 65535 stays as it is, 65536 becomes 0 and 65537 becomes
    // 1.
    if (component) component->EditSetMaxLength(static_cast<u16>(length & 0xFFFFu));
}
u32 KC::GetEditMaxLength(HUDElement* component) { return component ? component->EditGetMaxLength() : 0; }
void KC::SetEditSecure(HUDElement* component, bool secure) {
    if (component) component->EditSetSecure(secure);
}
bool KC::IsEditSecure(HUDElement* component) { return component && component->EditIsSecure(); }
void KC::SetEditCursorPosition(HUDElement* component, u32 position) {
    // The position wraps at 16 bits like the maximum length. The getter passes the same true, and
    // the two must agree for a script to write back a position it has read.
    if (HUDElement* edit = AsEdit(component)) edit->EditSetCursorPos(static_cast<u16>(position & 0xFFFFu), true);
}
u32 KC::GetEditCursorPosition(HUDElement* component) {
    HUDElement* edit = AsEdit(component);
    return edit ? edit->EditGetCursorPos(true) : 0;
}
String KC::GetEditTextBeforeCursor(HUDElement* component) {
    HUDElement* edit = AsEdit(component);
    return edit ? edit->EditGetTextBeforeCursor() : String();
}
String KC::GetEditTextAfterCursor(HUDElement* component) {
    HUDElement* edit = AsEdit(component);
    return edit ? edit->EditGetTextAfterCursor() : String();
}

bool KC::SetCheckIcons(HUDElement* component, StringView checked, StringView unchecked) {
    if (!component) return false;
    bool found =
        AIScriptAPIHUD::SetNamedIcon(checked, [component](GFXTexture* icon) { component->CheckSetCheckedIcon(icon); });
    // This call stands on its own because joining it to the first with || would leave the
    // unchecked icon unset whenever the checked one was found.
    if (AIScriptAPIHUD::SetNamedIcon(unchecked,
                                     [component](GFXTexture* icon) { component->CheckSetUncheckedIcon(icon); }))
        found = true;
    return found;
}
void KC::SetCheckState(HUDElement* component, bool checked) {
    if (component) component->CheckSetChecked(checked);
}
bool KC::GetCheckState(HUDElement* component) { return component && component->CheckIsChecked(); }

void KC::SetFirstAction(HUDElement* component, HUDAction* action) {
    // Null is refused before MayHoldAction is asked, so a script can replace the action here but
    // not clear it. The component's own tree is what the action is tested against.
    if (component && action && AIScriptAPIHUD::MayHoldAction(component->GetTree(), action))
        component->SetFirstAction(action);
}
void KC::SetSecondAction(HUDElement* component, HUDAction* action) {
    if (component && action && AIScriptAPIHUD::MayHoldAction(component->GetTree(), action))
        component->SetSecondAction(action);
}
AIScriptAPIHandleResult KC::GetFirstAction(HUDElement* component) {
    return {AIStack::kHandleHUDAction, component ? component->GetFirstAction() : nullptr};
}
AIScriptAPIHandleResult KC::GetSecondAction(HUDElement* component) {
    return {AIStack::kHandleHUDAction, component ? component->GetSecondAction() : nullptr};
}

}  // namespace EngineCore
}  // namespace Velmora
