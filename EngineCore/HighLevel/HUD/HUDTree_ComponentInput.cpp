// HUD tree: what the user's components do with the frame's input. The focused component takes the
// arrow and return keys, a focused list the mouse wheel and a focused edit box the typed text; the
// pointer moves the focus, hovers components (mouse enter and leave), clicks buttons, toggles check
// boxes, selects list rows, drags scroll-bar and slider thumbs, scrolls lists with the finger and
// places the edit cursor. Every action decided on is queued and run at the end, in queue order.
#include <cmath>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Sizes below this count as zero: denominators in GuardedRatio, scroll speeds and scroll ranges.
constexpr float kComponentInputEpsilon = 1e-6f;
// The count of updates since a press stops here. PressElement also sets it outright for a press on
// a moving list, so that the count cannot be 1 in the next update and the press cannot become a
// tap.
constexpr u8 kMaxHeldUpdates = 255;
constexpr u8 kButtonZero = 0x1;
// Letter keys run from 0 to 25 in alphabetical order, which lets the code add the key to 'a' or
// 'A'.
constexpr u32 kKeyZ = 25;
constexpr u32 kKeyHome = 39;
constexpr u32 kKeyEnd = 40;
constexpr u32 kKeyDigitZero = 56;
constexpr u32 kKeyKeypadZero = 66;
constexpr u32 kKeyEuroSign = 98;
constexpr u32 kLastTableKey = 114;

// Returns 0 where the division has no useful result, as for a thumb that fills its whole track and
// leaves no room to travel.
float GuardedRatio(float numerator, float denominator) {
    return std::fabs(denominator) < kComponentInputEpsilon ? 0.0f : numerator / denominator;
}

// Zero has a sign of its own, so a finger speed of 0 does not match a moving step and
// UpdateListFingerTracking takes that step whole instead of averaging it.
int Sign(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

// The characters of keys 77 to 114 as a table; 0 where a key has none.
const u8 kPunctuation[kLastTableKey - 77 + 1] = {
    ',', '!', ':', ';', '<', '=', '>', '?', '@',                   // 77 to 85
    '[', ']', '{', '}', '(', ')', '_', '.', '#', '/',              // 86 to 95
    '\\', '$', 0x80, '&', '-', '+', '*', '\'', '`', '"', '|',      // 96 to 106
    0xE8, 0xE9, 0xE0, 0xE7, 0xF9,                                  // 107 to 111
    0, 0, '%'};                                                    // 112 to 114

// The byte a key types in an edit box without its own text, -1 for none.
int CharacterOfKey(u32 key, bool shift) {
    // Key 2 gives 'c', or 'C' with shift. Shift changes letters alone; digits and punctuation have
    // key codes of their own. The result is an int so that -1 stays distinct from bytes above 127.
    if (key <= kKeyZ) return int((shift ? 'A' : 'a') + key);
    if (key >= kKeyDigitZero && key < kKeyDigitZero + 10) return int('0' + key - kKeyDigitZero);
    if (key >= kKeyKeypadZero && key < kKeyKeypadZero + 10) return int('0' + key - kKeyKeypadZero);
    if (key == INPDevice::kKeySpace) return ' ';
    // Key 107 reads entry 30 of the table, 0xE8. Key 112 reads a 0 and falls through to -1.
    if (key >= 77 && key <= kLastTableKey && kPunctuation[key - 77] != 0) return kPunctuation[key - 77];
    return -1;
}

// The cursor and deletion keys of an edit box; false for any other key.
bool ApplyEditingKey(HUDElement* edit, u32 key) {
    // The result true means that the key is used up, and the caller must not also type the
    // character that came with it.
    switch (key) {
        case INPDevice::kKeyRight: edit->EditIncreaseCursorPos(); return true;
        case INPDevice::kKeyLeft: edit->EditDecreaseCursorPos(); return true;
        case kKeyHome: edit->EditSetCursorPos(0, true); return true;
        case kKeyEnd: edit->EditSetCursorPos(u16(edit->GetText().GetCharCount()), false); return true;
        case INPDevice::kKeyDelete: edit->EditRemoveCharAfterCursor(); return true;
        case INPDevice::kKeyBackspace: edit->EditRemoveCharBeforeCursor(); return true;
        default: return false;
    }
}

// Keys that type nothing in a UTF-8 edit box: controls, shifts, arrows, escape, return and the
// like, alts.
bool IsSilentKey(u32 key) {
    return (key >= 26 && key <= 31) || key == 34 || key == 35 || key == 37 || key == 38 || key == 43 || key == 112 ||
           key == 113;
}

// Half of a character beyond 16 bits: no character on its own, so it types nothing.
bool IsSurrogateHalf(u16 character) { return character >= 0xD800 && character <= 0xDFFF; }

// These two kinds have parts that react differently, so the cursor shape depends on the part under
// the pointer and not on the component alone.
bool IsListOrSlider(const HUDElement* element) {
    return element->GetType() == HUDElement::kTypeList || element->GetType() == HUDElement::kTypeSlider;
}

bool HasFingerScrolling(const HUDElement* list) {
    return (list->GetTypeFlags() & HUDElement::kListFlagFingerScrolling) != 0;
}

// A corner of the list's 0 to 1 box geometry in HUD space.
Vector2 ListCornerToGlobal(const HUDElement* list, const Vector2& corner, float inverseAspectRatio) {
    // LocalToGlobal is given coordinates from -1 to 1, so 0 becomes -1, 0.5 becomes 0 and 1
    // becomes 1.
    return list->LocalToGlobal(Vector2(corner.x * 2.0f - 1.0f, corner.y * 2.0f - 1.0f), inverseAspectRatio);
}
}  // namespace

// Takes the keys first, then the pointer, then runs the queued actions. Running them last means
// that no action can destroy a component while the steps above are still using it.
void HUDTree::UpdateFromInput_Common(bool skipPointer) {
    aActionWorkList.RemoveAll();
    HUDElement* under = nullptr;
    // Kept before the hit test overwrites it; the leave check near the end compares the two
    // updates.
    HUDElement* previousUnder = oInput.pElementUnderCursor;
    bool interactive = false;
    // The keys go to the component that had the focus when the update began, because a press
    // handled further down may move the focus.
    if (oInput.bKeyboardHandled && oInput.pFocusedElement) UpdateFocusedElementKeys();
    if (oInput.bMouseHandled) {
        ComputePointerRay(oInput.vCursorPosition, oInput.vPointerRayOrigin, oInput.vPointerRayEnd);
        oInput.iCurrentSubElement = kSubElementNone;
        oInput.iCurrentListItem = -1;
        if (!skipPointer && oInput.bMouseInsideWindow)
            under = FindUnderCursorElement(oInput.vCursorPosition, oInput.iCurrentSubElement, oInput.iCurrentListItem);
        // Stays null when the pointer is skipped or outside the window, and the update then goes
        // the way of a pointer over nothing.
        oInput.pElementUnderCursor = under;
        interactive = IsInteractive(under);
        UpdateCursorShape(interactive);
        // Counted before the press is handled. PressElement sets 0 in the update of the press, so
        // ContinueDrag sees 1 in the update that follows.
        if (oInput.pPressedElement && oInput.iHeldUpdates < kMaxHeldUpdates) ++oInput.iHeldUpdates;
        if (interactive) UpdatePointerOverElement(under);
        else UpdatePointerOverNothing();
    } else if (skipPointer) {
        // Without mouse input the component under the cursor is normally kept from the last
        // update; skipping the pointer clears it.
        oInput.pElementUnderCursor = nullptr;
    }

    // A component that stopped taking the pointer while under it is left once the button is up.
    if (!interactive && IsElementRegistered(previousUnder) && previousUnder->IsActive() &&
        !(oInput.iMouseButtonsDown & kButtonZero)) {
        // UpdatePointerOverNothing may have queued this same action already, so it is added only
        // if not present. The registration test comes first in the condition because the component
        // may have been destroyed since the last update.
        HUDAction* leave = previousUnder->GetEventAction(HUDElement::kEventTypeMouseLeave);
        if (leave) aActionWorkList.AddIfNotPresent(leave);
    }
    // CallAction skips what an earlier action destroyed.
    for (u32 i = 0; i < aActionWorkList.GetCount(); ++i) CallAction(aActionWorkList[i]);
    // The list holds plain pointers, and the actions may be destroyed before the next update.
    aActionWorkList.RemoveAll();
}

// With modal components open, only the last one in the list counts: the element must be that
// component or one of its descendants. If A and then B are modal, a button in A does not react
// unless it also lies under B.
bool HUDTree::IsInteractive(const HUDElement* element) const {
    if (!element || !element->CanTakeFocus() || !element->IsActive()) return false;
    if (aModalElements.GetCount() == 0) return true;
    const HUDElement* modal = aModalElements[aModalElements.GetCount() - 1];
    for (const HUDElement* e = element; e; e = e->GetParent())
        if (e == modal) return true;
    return false;
}

// Needs a focused component; the caller tests for one. The arrow actions are queued in the order
// of the table below, whatever order the keys were struck in.
void HUDTree::UpdateFocusedElementKeys() {
    HUDElement* focused = oInput.pFocusedElement;
    const struct {
        u32 iKey;
        u8 iEvent;
    } arrows[] = {{INPDevice::kKeyUp, HUDElement::kEventTypeKeyUp},
                  {INPDevice::kKeyDown, HUDElement::kEventTypeKeyDown},
                  {INPDevice::kKeyRight, HUDElement::kEventTypeKeyRight},
                  {INPDevice::kKeyLeft, HUDElement::kEventTypeKeyLeft}};
    for (const auto& arrow : arrows)
        if (oInput.oKeysPressed.Test(arrow.iKey)) QueueAction(focused->GetEventAction(arrow.iEvent));
    const HUDElement::Type type = focused->GetType();
    // Return queues the same action as a click released over a button. For an edit box this is
    // where its second action is queued.
    if (oInput.oKeysPressed.Test(INPDevice::kKeyReturn) &&
        (type == HUDElement::kTypeEdit || type == HUDElement::kTypeButton))
        QueueAction(focused->GetSecondAction());
    // The kind is tested before the flag because the flag is one of the list's own.
    if (type == HUDElement::kTypeList && (focused->GetTypeFlags() & HUDElement::kListFlagMouseScrollWheel)) {
        if (oInput.iMouseWheel == 1) focused->ListScrollUp();
        else if (oInput.iMouseWheel == -1) focused->ListScrollDown();
    } else if (type == HUDElement::kTypeEdit) {
        INPDevice* device = Kernel::GetInstance()->GetINPDevice();
        // The event queue keeps the order in which keys were struck. Without it only the set of
        // pressed keys is known, so a key types at most once in an update and the order is fixed.
        if (device && device->IsKeyboardEventQueueHandled()) UpdateEditFromKeyboardEvents(focused);
        else UpdateEditFromKeysPressed(focused);
    }
}

void HUDTree::UpdateEditFromKeyboardEvents(HUDElement* edit) {
    // Shift is read once for the whole update and applies to the events in it alike.
    const bool shift = oInput.oKeysDown.Test(INPDevice::kKeyLShift) || oInput.oKeysDown.Test(INPDevice::kKeyRShift);
    const bool utf8 = edit->GetTextEncoding() == HUDElement::kEncodingUTF8;
    for (u32 i = 0; i < oInput.aKeyboardEvents.GetCount(); ++i) {
        const u32 event = oInput.aKeyboardEvents[i];
        // An event holds the character in its low 16 bits, the key in the next 8 and a top byte
        // that must not be zero. 0x01020063 gives key 2 and character 0x63, 'c'.
        if ((event >> 24) == 0) continue;
        const u32 key = (event >> 16) & 0xFF;
        const u16 character = u16(event & 0xFFFF);
        // Editing keys come before typing, so a backspace that carries a control character deletes
        // and types nothing.
        if (ApplyEditingKey(edit, key)) continue;
        if (utf8) {
            if (key == INPDevice::kKeySpace) {
                edit->EditAddCharAfterCursor(' ');
            } else if (!IsSilentKey(key) && character != 0 && !IsSurrogateHalf(character)) {
                // A 16-bit character takes three bytes of UTF-8 at the most, so four are enough.
                // 0xE9 becomes 0xC3 0xA9 and count is 2.
                unsigned char bytes[4];
                const int count = Unicode::UCS2toUTF8(character, bytes);
                if (count > 0) edit->EditAddCharAfterCursor(reinterpret_cast<const char*>(bytes), u32(count));
            }
        } else if (key <= kLastTableKey) {
            // Without UTF-8 the character of the event is ignored and the byte is worked out from
            // the key and shift.
            const int c = CharacterOfKey(key, shift);
            if (c >= 0) edit->EditAddCharAfterCursor(char(c));
        }
    }
}

void HUDTree::UpdateEditFromKeysPressed(HUDElement* edit) {
    const BitField256& pressed = oInput.oKeysPressed;
    const bool shift = oInput.oKeysDown.Test(INPDevice::kKeyLShift) || oInput.oKeysDown.Test(INPDevice::kKeyRShift);
    // Letters, digits (either row), space, the punctuation by key code, the Latin-1 letters, the
    // 0x80 byte last: a fixed order, not the order the keys were struck.
    for (u32 key = 0; key <= kKeyZ; ++key)
        if (pressed.Test(key)) edit->EditAddCharAfterCursor(char(CharacterOfKey(key, shift)));
    // A digit struck on both rows in one update is typed once: 7 is either key 63 or key 73.
    for (u32 digit = 0; digit < 10; ++digit)
        if (pressed.Test(kKeyDigitZero + digit) || pressed.Test(kKeyKeypadZero + digit))
            edit->EditAddCharAfterCursor(char('0' + digit));
    if (pressed.Test(INPDevice::kKeySpace)) edit->EditAddCharAfterCursor(' ');
    // The first pass types the punctuation and leaves out keys 107 to 111; the second types those
    // alone. Key 98 is skipped in both and typed after them.
    for (u32 pass = 0; pass < 2; ++pass) {
        for (u32 key = 77; key <= kLastTableKey; ++key) {
            const bool latin = key >= 107 && key <= 111;
            if (key == kKeyEuroSign || latin != (pass == 1) || !pressed.Test(key)) continue;
            const int c = CharacterOfKey(key, shift);
            if (c >= 0) edit->EditAddCharAfterCursor(char(c));
        }
    }
    if (pressed.Test(kKeyEuroSign)) edit->EditAddCharAfterCursor(char(0x80));
    // Applied after the typing, so a letter and backspace in the same update insert the letter and
    // delete it again. End comes before Home, so with both pressed the cursor finishes at the
    // start.
    const u32 editing[] = {INPDevice::kKeyBackspace, INPDevice::kKeyDelete, INPDevice::kKeyLeft,
                           INPDevice::kKeyRight,     kKeyEnd,                kKeyHome};
    for (u32 key : editing)
        if (pressed.Test(key)) ApplyEditingKey(edit, key);
}

// A forced shape wins, then the component being pressed, then the one under a free pointer. A
// button held with nothing pressed leaves the default shape.
void HUDTree::UpdateCursorShape(bool interactive) {
    u8 shape = kCursorShapeDefault;
    const HUDElement* pressed = oInput.pPressedElement;
    const HUDElement* under = oInput.pElementUnderCursor;
    if (oInput.iForcedCursorShape != kCursorShapeNone) {
        shape = oInput.iForcedCursorShape;
    } else if ((oInput.iMouseButtonsDown & kButtonZero) && pressed) {
        // The part grabbed at the press decides, not the part now under the cursor, so the shape
        // stays the same while a thumb is dragged off its component.
        if (IsListOrSlider(pressed))
            shape = oInput.iPressedSubElement != kSubElementNone ? kCursorShapeHandPointing : kCursorShapeDefault;
        else
            shape = pressed->GetType() == HUDElement::kTypeEdit ? kCursorShapeIBeam : kCursorShapeHandPointing;
    } else if (!(oInput.iMouseButtonsDown & kButtonZero) && interactive) {
        // In the rows area of a list the hand appears only over an actual row; the space without
        // rows keeps the default shape.
        if (IsListOrSlider(under)) {
            const u8 part = oInput.iCurrentSubElement;
            if (part == kSubElementNone) shape = kCursorShapeDefault;
            else if (part == kSubElementListItems)
                shape = oInput.iCurrentListItem != -1 ? kCursorShapeHandPointing : kCursorShapeDefault;
            else shape = kCursorShapeHandPointing;
        } else {
            shape = under->GetType() == HUDElement::kTypeEdit ? kCursorShapeIBeam : kCursorShapeHandPointing;
        }
    }
    oInput.iCursorShape = shape;
}

void HUDTree::UpdatePointerOverNothing() {
    HUDElement* hovered = oInput.pHoveredElement;
    const bool down = (oInput.iMouseButtonsDown & kButtonZero) != 0;
    const bool justPressed = (oInput.iMouseButtonsPressed & kButtonZero) != 0;
    // Also when the hovered component is still under the cursor: it stopped taking the pointer
    // (deactivated, or outside the top modal component) and is left all the same.
    if (hovered && !(down && oInput.pPressedElement != hovered))
        QueueAction(hovered->GetEventAction(HUDElement::kEventTypeMouseLeave));
    // Both are needed: a press already released within the same update has no button down, and it
    // goes to the last branch with its press state reset.
    if (down && justPressed) {
        // A click outside the interactive components takes the focus away.
        oInput.pFocusedElement = nullptr;
        ResetPress();
    } else if (down) {
        // False stops finger scrolling out here, while a slider or scroll-bar thumb goes on
        // following the cursor.
        ContinueDrag(false);
    } else {
        ResetPress();
    }
    // A press and a release in the same update queue the press action only.
    if (justPressed) QueueAction(pDefaultOnClickAction);
    else if (oInput.iMouseButtonsReleased & kButtonZero) QueueAction(pDefaultOnClickedAction);
    // Cleared so that the leave action is not queued again in the next update.
    oInput.pHoveredElement = nullptr;
}

void HUDTree::UpdatePointerOverElement(HUDElement* under) {
    HUDElement* hovered = oInput.pHoveredElement;
    const bool down = (oInput.iMouseButtonsDown & kButtonZero) != 0;
    if (hovered != under) {
        // While the button is held, only the pressed component can be entered. Press A and drag to
        // B: A gets its leave and B nothing. Drag back to A: A gets its enter.
        if (down) {
            if (oInput.pPressedElement == under) QueueAction(under->GetEventAction(HUDElement::kEventTypeMouseEnter));
            else if (hovered) QueueAction(hovered->GetEventAction(HUDElement::kEventTypeMouseLeave));
        } else {
            if (hovered) QueueAction(hovered->GetEventAction(HUDElement::kEventTypeMouseLeave));
            QueueAction(under->GetEventAction(HUDElement::kEventTypeMouseEnter));
        }
    }
    if (oInput.iMouseButtonsPressed & kButtonZero) {
        PressElement(under);
    } else if (down) {
        // During a drag the focus stays with the component that was pressed, not the one passed
        // over. If the press began on nothing, there is no focus.
        oInput.pFocusedElement = oInput.pPressedElement;
        oInput.pHoveredElement = under;
        if (oInput.pPressedElement) ContinueDrag(true);
    } else {
        // A release is a click only over the component that took the press. Moving off before
        // letting go cancels it.
        if ((oInput.iMouseButtonsReleased & kButtonZero) && oInput.pPressedElement) {
            if (oInput.pPressedElement == under) ReleaseOverPressedElement(under);
            // It had no mouse-enter while the button was held on another component.
            else QueueAction(under->GetEventAction(HUDElement::kEventTypeMouseEnter));
        }
        // Must follow the release handling above, which still reads the pressed component when it
        // measures the finger's last movement.
        ResetPress();
        oInput.pHoveredElement = under;
    }
}

// Records what was pressed, then does what each kind does on a press. A check box has no case here
// because it toggles on release.
void HUDTree::PressElement(HUDElement* element) {
    oInput.pFocusedElement = oInput.pPressedElement = oInput.pHoveredElement = element;
    oInput.iPressedSubElement = oInput.iCurrentSubElement;
    oInput.iPressedListItem = oInput.iCurrentListItem;
    oInput.iHeldUpdates = 0;
    switch (element->GetType()) {
        case HUDElement::kTypeButton:
            QueueAction(element->GetFirstAction());
            break;
        case HUDElement::kTypeList:
            if (oInput.iCurrentSubElement == kSubElementListItems) {
                // With finger scrolling a press may be the start of a drag, so selection waits for
                // the release. Other lists toggle the row at once.
                if (HasFingerScrolling(element)) {
                    // The meaning of the grab value depends on the part pressed: here the scroll
                    // position at the press, to which the finger's movement is added; for a
                    // scroll-bar thumb, the cursor's distance from the thumb's centre.
                    oInput.fGrabValue = element->ListGetVScrollPos();
                    oInput.fFingerVelocity = 0.0f;
                    oInput.bTapCandidate = false;
                    // A press on a moving list only stops it.
                    if (std::fabs(element->ListGetVScrollVelocity()) > kComponentInputEpsilon)
                        oInput.iHeldUpdates = kMaxHeldUpdates;
                } else if (oInput.iCurrentListItem >= 0 && element->ListToggleSelectItemAt(u32(oInput.iCurrentListItem))) {
                    QueueAction(element->GetFirstAction());
                }
            } else if (oInput.iCurrentSubElement == kSubElementListVScrollBarThumb) {
                const Vector2 low =
                    ListCornerToGlobal(element, element->ListGetVScrollBarForegroundMin(), fInverseAspectRatio);
                const Vector2 high =
                    ListCornerToGlobal(element, element->ListGetVScrollBarForegroundMax(), fInverseAspectRatio);
                // Keeps the thumb from jumping to the cursor. For a thumb from 0.2 to 0.4 and a
                // cursor at 0.35 the value is 0.05, and DragListThumb takes it off again to find
                // the centre.
                oInput.fGrabValue = oInput.vCursorPosition.y - (low.y + high.y) * 0.5f;
            } else if (oInput.iCurrentSubElement == kSubElementListVScrollBarTopArrow) {
                element->ListScrollUp();
            } else if (oInput.iCurrentSubElement == kSubElementListVScrollBarBottomArrow) {
                element->ListScrollDown();
            }
            // A press on any part of a list ends its motion. This has to follow the speed test
            // above, which would otherwise find the list at rest.
            element->ListSetVScrollVelocity(0.0f);
            break;
        case HUDElement::kTypeSlider:
            // Zero makes the centre of the thumb follow the cursor during the drag.
            oInput.fGrabValue = 0.0f;
            if (oInput.iCurrentSubElement != kSubElementSliderThumb) {
                // A press beside the thumb brings the thumb to the cursor.
                oInput.iCurrentSubElement = oInput.iPressedSubElement = kSubElementSliderThumb;
                oInput.iPressedListItem = -1;
                // The action is queued only when the stored value really changed, here as in the
                // drag.
                if (SetSliderValueFromCursor(element)) QueueAction(element->GetSecondAction());
            }
            break;
        case HUDElement::kTypeEdit:
            element->EditSetCursorPos(element->EditFindNearestCursorPos(oInput.vCursorPosition), true);
            break;
        default:
            break;
    }
}

// Called only when the button is released over the component that was pressed, and before the
// press state is reset.
void HUDTree::ReleaseOverPressedElement(HUDElement* element) {
    switch (element->GetType()) {
        case HUDElement::kTypeButton:
            QueueAction(element->GetSecondAction());
            break;
        case HUDElement::kTypeCheck:
            // The first action goes with becoming checked, the second with becoming unchecked. The
            // state is changed before the queued action runs.
            if (element->CheckIsChecked()) {
                element->CheckSetChecked(false);
                QueueAction(element->GetSecondAction());
            } else {
                element->CheckSetChecked(true);
                QueueAction(element->GetFirstAction());
            }
            break;
        case HUDElement::kTypeList:
            if (oInput.iCurrentSubElement != kSubElementListItems || !HasFingerScrolling(element)) break;
            // Measures once more with the cursor position of the release, so that the fling speed
            // below includes the last movement.
            UpdateListFingerTracking();
            if (oInput.bTapCandidate) {
                if (oInput.iCurrentListItem >= 0 && element->ListToggleSelectItemAt(u32(oInput.iCurrentListItem)))
                    QueueAction(element->GetFirstAction());
            } else {
                // The list's inertia slows the fling down.
                element->ListSetVScrollVelocity(oInput.fFingerVelocity);
            }
            break;
        default:
            break;
    }
}

// The flag tells that some interactive component is under the cursor, which need not be the
// pressed one. It matters only to finger scrolling.
void HUDTree::ContinueDrag(bool overElement) {
    HUDElement* pressed = oInput.pPressedElement;
    if (!pressed) return;
    if (pressed->GetType() == HUDElement::kTypeSlider && oInput.iPressedSubElement == kSubElementSliderThumb) {
        if (SetSliderValueFromCursor(pressed)) QueueAction(pressed->GetSecondAction());
        return;
    }
    if (pressed->GetType() != HUDElement::kTypeList) return;
    if (oInput.iPressedSubElement == kSubElementListVScrollBarThumb) {
        DragListThumb(pressed);
        return;
    }
    if (!overElement || oInput.iPressedSubElement != kSubElementListItems || !HasFingerScrolling(pressed)) return;
    UpdateListFingerTracking();
    // Such a list still scrolls, but it does not become a tap candidate, so its release ends in a
    // fling.
    if (pressed->GetTypeFlags() & HUDElement::kListFlagSelectionDisabled) return;
    // Still means that the finger speed is zero, the list is within 0.01 of where it was at the
    // press, and the cursor moved less than 0.01 since the last update.
    const bool still = std::fabs(oInput.fFingerVelocity) < kComponentInputEpsilon &&
                       std::fabs(oInput.fGrabValue - pressed->ListGetVScrollTargetPos()) < 0.01f &&
                       std::fabs(oInput.vCursorPosition.y - oInput.vPreviousCursorPosition.y) < 0.01f;
    const bool onPressedItem = oInput.iCurrentListItem >= 0 && oInput.iCurrentListItem == oInput.iPressedListItem;
    // A tap can begin only in the first update after the press, with the finger still on the
    // pressed row. Moving on that row in a later update drops it, and the count being past 1 keeps
    // it from coming back.
    if (oInput.bTapCandidate) {
        if (oInput.iHeldUpdates >= 2 && !still && onPressedItem) oInput.bTapCandidate = false;
    } else if (oInput.iHeldUpdates == 1 && still && onPressedItem) {
        oInput.bTapCandidate = true;
    }
}

// Returns whether the slider's value changed, which callers use to decide on queuing its action.
// An unknown direction changes nothing.
bool HUDTree::SetSliderValueFromCursor(HUDElement* slider) {
    const u8 direction = slider->GetDirection();
    if (direction > 3) return false;
    float ratio = 1.0f;
    const Vector2 p = FindElementSpaceMousePos(oInput.vCursorPosition, slider, ratio);
    const Vector2 high = slider->SliderGetThumbMax(ratio);
    const Vector2 low = slider->SliderGetThumbMin(ratio);
    // Directions 0 and 1 run along x, 2 and 3 along y. 0 and 2 grow with the coordinate; 1 and 3
    // run the other way.
    const bool horizontal = direction <= 1;
    const float half = horizontal ? (high.x - low.x) * 0.5f : (high.y - low.y) * 0.5f;
    const float t = horizontal ? p.x * 0.5f + 0.5f : p.y * 0.5f + 0.5f;
    // The centre of the thumb travels only from half to 1 - half. With a thumb of 0.2, half is
    // 0.1: a cursor at 0.5 gives 0.4 / 0.8 = 0.5, which on a slider from 0 to 10 is the value 5.
    const float f = GuardedRatio(t + oInput.fGrabValue - half, 1.0f - 2.0f * half);
    const float minimum = slider->SliderGetMinimum();
    const float maximum = slider->SliderGetMaximum();
    const float v = (direction == 0 || direction == 2) ? minimum + (maximum - minimum) * f
                                                       : maximum - (maximum - minimum) * f;
    // 6.6 becomes 7 and 6.5 becomes 6. Because floor goes downwards, -1.5 becomes -2.
    float rounded = std::floor(v);
    // Half way between two values goes to the lower one.
    if (v - rounded > 0.5f) rounded += 1.0f;
    // A cursor beyond the ends of the track gives a fraction outside 0 to 1, so the value is
    // brought back into range before the cast to 16 bits.
    if (rounded < minimum) rounded = minimum;
    if (rounded > maximum) rounded = maximum;
    const s16 before = slider->SliderGetValue();
    slider->SliderSetValue(s16(rounded));
    // The value is read back from the slider, so the comparison is with what it actually stored.
    return slider->SliderGetValue() != before;
}

// Turns the cursor's height into a scroll position, 0 with the thumb at the top and the full range
// at the bottom. For a track from -0.8 to 0.8 and a thumb of 0.4, the centre runs from 0.6 to
// -0.6; a centre at 0.3 with a range of 2 gives 0.3 * 2 / 1.2 = 0.5.
void HUDTree::DragListThumb(HUDElement* list) {
    const float range = list->ListGetVScrollRange();
    const Vector2 backgroundHigh = ListCornerToGlobal(list, list->ListGetVScrollBarBackgroundMax(), fInverseAspectRatio);
    const Vector2 backgroundLow = ListCornerToGlobal(list, list->ListGetVScrollBarBackgroundMin(), fInverseAspectRatio);
    const Vector2 thumbHigh = ListCornerToGlobal(list, list->ListGetVScrollBarForegroundMax(), fInverseAspectRatio);
    const Vector2 thumbLow = ListCornerToGlobal(list, list->ListGetVScrollBarForegroundMin(), fInverseAspectRatio);
    const float half = (thumbHigh.y - thumbLow.y) * 0.5f;
    const float top = backgroundHigh.y - half;
    const float bottom = backgroundLow.y + half;
    list->ListSetVScrollPos(GuardedRatio((top - oInput.vCursorPosition.y + oInput.fGrabValue) * range, top - bottom));
}

// Moves the pressed list with the finger and keeps a smoothed speed for the fling. A list with no
// range to scroll is left as it is.
void HUDTree::UpdateListFingerTracking() {
    HUDElement* list = oInput.pPressedElement;
    if (!list) return;
    const float range = list->ListGetVScrollRange();
    if (!(range > kComponentInputEpsilon)) return;
    const float top = list->LocalToGlobal(Vector2(1.0f, 1.0f), fInverseAspectRatio).y;
    const float bottom = list->LocalToGlobal(Vector2(-1.0f, -1.0f), fInverseAspectRatio).y;
    const float k = GuardedRatio(1.0f, top - bottom);
    // The distance is taken from the press and not from the last update, so rounding errors do not
    // add up over a long drag.
    const float dy = oInput.vCursorPosition.y - oInput.aButtonPressPositions[0].y;
    const float content = list->ListGetContentHeight();
    // A content of one list height cannot scroll: no step rather than a division by zero.
    const float position = oInput.fGrabValue + GuardedRatio(dy * k * range, content - 1.0f);
    const float d = position - list->ListGetVScrollTargetPos();
    // Steps in the same direction are averaged, and a change of direction takes the new step
    // whole. From a speed of 0.04, a step of 0.02 gives 0.03, while -0.02 gives -0.02.
    if (Sign(d) == Sign(oInput.fFingerVelocity)) oInput.fFingerVelocity = (oInput.fFingerVelocity + d) * 0.5f;
    else oInput.fFingerVelocity = d;
    // Tiny movements count as rest, which lets ContinueDrag see a still finger and a slow release
    // end without a fling.
    if (std::fabs(oInput.fFingerVelocity) < 0.002f) oInput.fFingerVelocity = 0.0f;
    list->ListSetVScrollPos(position);
}

// Ends the press but leaves the focus and the hovered component to the caller. The grab value and
// the finger speed stay as they are; the next press that uses them sets them again.
void HUDTree::ResetPress() {
    oInput.pPressedElement = nullptr;
    oInput.iPressedSubElement = kSubElementNone;
    oInput.iPressedListItem = -1;
    oInput.iHeldUpdates = 0;
}

}  // namespace EngineCore
}  // namespace Velmora
