// The "hud" package's operations on what one kind of text component has, free of Lua so that the
// script rows and their native twins call the same code: a label's icon, an edit box's maximum
// length, secure mode, cursor and changed action, a check box's icons, state and actions, a
// button's actions. Only the cursor operations test the kind (an edit box); the others act on the
// same slot of whatever component they are given. A null component makes a setter do nothing and
// a getter give its row's default.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDElement;

class AIScriptAPIHUDControls {
public:
    // No name removes the icon (true); a name that loads no texture keeps it (false).
    static bool SetLabelIcon(HUDElement* component, StringView name);

    // Bytes; the current text is not cut.
    static void SetEditMaxLength(HUDElement* component, u32 length);
    static u32 GetEditMaxLength(HUDElement* component);
    static void SetEditSecure(HUDElement* component, bool secure);
    static bool IsEditSecure(HUDElement* component);
    // Characters with the UTF-8 encoding, bytes otherwise.
    static void SetEditCursorPosition(HUDElement* component, u32 position);
    static u32 GetEditCursorPosition(HUDElement* component);
    static String GetEditTextBeforeCursor(HUDElement* component);
    static String GetEditTextAfterCursor(HUDElement* component);

    // The checked icon, then the unchecked one; true when a named icon was found.
    static bool SetCheckIcons(HUDElement* component, StringView checked, StringView unchecked);
    static void SetCheckState(HUDElement* component, bool checked);
    static bool GetCheckState(HUDElement* component);

    // The two action slots: a button's on-click and on-clicked, a check box's on-checked and
    // on-unchecked, an edit box's on-changed (the second). A null action, or one of another HUD,
    // keeps the slot.
    static void SetFirstAction(HUDElement* component, HUDAction* action);
    static void SetSecondAction(HUDElement* component, HUDAction* action);
    static AIScriptAPIHandleResult GetFirstAction(HUDElement* component);
    static AIScriptAPIHandleResult GetSecondAction(HUDElement* component);
};

}  // namespace EngineCore
}  // namespace Velmora
