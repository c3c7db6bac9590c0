// HUD action: the commands that copy a component's text, tag, state or value into one of the
// action's registers, a fallback value of the same type when the component is not of the kind.
#include <cstring>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

// Copies one property of a HUD component into an action register for the command interpreter. The
// command byte first selects the component kind it needs, or is turned down before the stream is
// touched. The arguments are then read in stream order, and a component of the wrong kind is
// treated as missing. The result is written through the bounds-checked setter here, which places
// registers after the call arguments in the shared slots and drops an index past the last
// register.
void HUDAction::SetRegisterValue(u32 index, u8 type, const void* bytes, u32 size) {
    if (index < kRegisterCount) SetSlot(kCallArgumentCount + index, type, bytes, size);
}

bool HUDAction::RunRegisterCommand(u8 type) {
    HUDElement::Type kind;
    switch (type) {
        case kCommandTypeCopyEditTextToRegister: kind = HUDElement::kTypeEdit; break;
        case kCommandTypeCopyTagToRegister: kind = HUDElement::kTypeNone; break;
        case kCommandTypeCopyCheckStateToRegister: kind = HUDElement::kTypeCheck; break;
        case kCommandTypeCopyListItemTextToRegister:
        case kCommandTypeCopyListLastSelectedItemToRegister: kind = HUDElement::kTypeList; break;
        case kCommandTypeCopyProgressValueToRegister: kind = HUDElement::kTypeProgress; break;
        case kCommandTypeCopySliderValueToRegister: kind = HUDElement::kTypeSlider; break;
        // False with nothing read, so RunCommand can offer the same byte and its intact arguments
        // to the next handler.
        default: return false;
    }
    HUDElement* element = CommandRead_Element();
    u32 item = 0, column = 0;
    if (type == kCommandTypeCopyListItemTextToRegister) {
        item = NumberToUnsigned(CommandRead_Number());
        column = NumberToUnsigned(CommandRead_Number());
    }
    const u32 index = NumberToByte(CommandRead_Number());
    // All arguments are consumed even when the component is missing; otherwise the interpreter
    // would take leftover argument bytes for commands.
    SkipCommandArguments();
    // Any kind has a tag; the other copies need their kind.
    if (element && kind != HUDElement::kTypeNone && element->GetType() != kind) element = nullptr;
    const char* text = "";
    float number = 0.0f;
    switch (type) {
        case kCommandTypeCopyCheckStateToRegister: {
            const u8 checked = element && element->CheckIsChecked() ? 1 : 0;
            SetRegisterValue(index, kArgumentTypeBoolean, &checked, 1);
            return true;
        }
        case kCommandTypeCopyEditTextToRegister:
            if (element) text = element->GetText().GetText();
            break;
        case kCommandTypeCopyTagToRegister: {
            const char* tag = element && pTree ? pTree->GetElementTag(element) : nullptr;
            if (tag) text = tag;
            break;
        }
        case kCommandTypeCopyListItemTextToRegister: {
            const HUDElement::ListItem* row = element ? element->ListGetItemAt(item) : nullptr;
            // A row's cell array may be shorter than the list's column count, so the column is
            // checked against the row itself.
            if (row && column < row->aTexts.GetCount()) text = row->aTexts[column].GetText();
            break;
        }
        case kCommandTypeCopyListLastSelectedItemToRegister: {
            const u32 selected = element ? element->ListGetSelectedItemCount() : 0;
            // Last in row order, not the latest picked: with rows 2, 5 and 7 selected the count is
            // 3, entry 2 is asked for and 7 is stored.
            number = selected ? static_cast<float>(element->ListGetSelectedItemAt(selected - 1)) : -1.0f;
            break;
        }
        case kCommandTypeCopyProgressValueToRegister:
            number = element ? element->ProgressGetValue() : 0.0f;
            break;
        default:
            number = element ? element->SliderGetValue() : 0.0f;
            break;
    }
    if (type == kCommandTypeCopyListLastSelectedItemToRegister || type == kCommandTypeCopyProgressValueToRegister ||
        type == kCommandTypeCopySliderValueToRegister)
        SetRegisterValue(index, kArgumentTypeNumber, &number, sizeof(number));
    else
        SetRegisterValue(index, kArgumentTypeString, text, static_cast<u32>(std::strlen(text) + 1));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
