// Fuzz target of an edit box's text input. Input: a byte whose low bit starts the box in UTF-8
// (else ASCII), a 16-bit maximum length (its low 11 bits), then operations, each a byte choosing
// one and its arguments: a text set by the edit box's own setter or by the text setter of every
// component that the script and native bindings share (each a length byte, then that many bytes; a
// zero byte ends the text), bytes inserted at the cursor (a count byte, its low three bits, then the bytes) or one
// byte, a character removed after or before the cursor, the cursor moved forward, back or set (a
// 16-bit position and a byte whose low bit counts in characters), the encoding switched, the
// maximum length changed, and frames of the focused box's tree that take a queued key event (16-bit
// character, key, down byte) or a polled key's state (key, down byte). After every operation the
// cursor must lie within the text and, in UTF-8, the text must be well-formed with the cursor
// between characters (judged by a check written from the encoding's rules), else the target aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/WellFormedUTF8.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;

namespace {

enum Operation : u8 {
    kSetText,
    kInsertBytes,
    kInsertByte,
    kRemoveAfter,
    kRemoveBefore,
    kForward,
    kBack,
    kSetCursor,
    kSwitchEncoding,
    kSetMaxLength,
    kQueuedKey,
    kPolledKey,
    kSetAnyText,
    kOperationCount
};

void Fail(const char* what, const HUDElement& edit) {
    std::fprintf(stderr, "edit box: %s (cursor %u, %u bytes)\n", what, unsigned(edit.EditGetCursorPos(false)),
                 unsigned(edit.GetText().GetCharCount()));
    std::abort();
}

void CheckEditBox(const HUDElement& edit) {
    const std::string text = edit.GetText().GetText();
    const u16 cursor = edit.EditGetCursorPos(false);
    if (cursor == HUDElement::kEditNoCursor) return;
    if (cursor > text.size()) Fail("cursor past the text", edit);
    if (edit.GetTextEncoding() != HUDElement::kEncodingUTF8) return;
    std::vector<size_t> starts;
    if (!Velmora::Test::WellFormedUTF8CharacterStarts(text, starts)) Fail("text not well-formed UTF-8", edit);
    u32 before = 0;
    while (before < starts.size() && starts[before] < cursor) ++before;
    if (cursor != text.size() && (before == starts.size() || starts[before] != cursor))
        Fail("cursor inside a character", edit);
    if (edit.EditGetCursorPos(true) != before) Fail("cursor's character count", edit);
}

// A frame of the tree's input update, the device's frame first.
void RunInputFrame(HUDTree& tree, INPDevice& device) {
    device.Update();
    tree.UpdateFromInput(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    INPDevice* device = Velmora::Fuzz::StartKernel()->GetINPDevice();
    if (!device || !device->Init() || !device->EnableKeyboardHandling()) {
        std::fprintf(stderr, "no keyboard\n");
        std::abort();
    }
    device->DisableMouseHandling();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000u) return 0;
    InputCursor input(data, size);
    KernelScope kernel;
    INPDevice& device = *Kernel::GetInstance()->GetINPDevice();
    device.ClearKeyboardEventQueue();
    for (u32 key = 0; key < 256; ++key) device.__SetKeyState(INPDevice::Key(key), false);
    HUDTree* tree = nullptr;
    if (!Alloc(tree, true, "tests/fuzz/HUDEditText", __LINE__, Memory::kCategoryHUD)) return 0;
    HUDElement* edit = tree->CreateElement(HUDElement::kTypeEdit, "edit");
    if (edit && tree->SetFocusedElement(edit)) {
        edit->EditSetTextEncoding((input.TakeU8() & 1) ? HUDElement::kEncodingUTF8 : HUDElement::kEncodingASCII);
        edit->EditSetMaxLength(input.TakeU16() & 0x7FF);
        while (input.GetRestSize() > 0) {
            const u8 operation = input.TakeU8() % kOperationCount;
            switch (operation) {
                case kSetText:
                case kSetAnyText: {
                    std::string text;
                    for (u32 n = input.TakeU8(); n > 0 && input.GetRestSize() > 0; --n) text += char(input.TakeU8());
                    text.resize(std::strlen(text.c_str()));
                    if (operation == kSetText)
                        edit->EditSetText(String(text.c_str()));
                    else
                        AIScriptAPIHUDText::SetText(edit, StringView(text.c_str(), u32(text.size())));
                    break;
                }
                case kInsertBytes: {
                    char bytes[8];
                    const u32 count = input.TakeU8() & 7;
                    for (u32 i = 0; i < count; ++i) bytes[i] = char(input.TakeU8());
                    edit->EditAddCharAfterCursor(bytes, count);
                    break;
                }
                case kInsertByte: edit->EditAddCharAfterCursor(char(input.TakeU8())); break;
                case kRemoveAfter: edit->EditRemoveCharAfterCursor(); break;
                case kRemoveBefore: edit->EditRemoveCharBeforeCursor(); break;
                case kForward: edit->EditIncreaseCursorPos(); break;
                case kBack: edit->EditDecreaseCursorPos(); break;
                case kSetCursor: {
                    const u16 position = input.TakeU16();
                    edit->EditSetCursorPos(position, (input.TakeU8() & 1) != 0);
                    break;
                }
                case kSwitchEncoding:
                    edit->EditSetTextEncoding(edit->GetTextEncoding() == HUDElement::kEncodingUTF8
                                                  ? HUDElement::kEncodingASCII
                                                  : HUDElement::kEncodingUTF8);
                    break;
                case kSetMaxLength: edit->EditSetMaxLength(input.TakeU16() & 0x7FF); break;
                case kQueuedKey: {
                    INPDevice::KeyboardEvent event;
                    event.iCharacter = input.TakeU16();
                    event.iKey = INPDevice::Key(input.TakeU8());
                    event.iDown = input.TakeU8() & 1;
                    device.EnableKeyboardEventQueueHandling();
                    device.PushKeyboardEvent(&event);
                    RunInputFrame(*tree, device);
                    break;
                }
                case kPolledKey: {
                    const INPDevice::Key key = INPDevice::Key(input.TakeU8());
                    device.DisableKeyboardEventQueueHandling();
                    device.__SetKeyState(key, (input.TakeU8() & 1) != 0);
                    RunInputFrame(*tree, device);
                    break;
                }
            }
            CheckEditBox(*edit);
        }
    }
    tree->Release();
    return 0;
}
