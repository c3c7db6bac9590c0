// Fuzz target of the HUD action text compiler. Input: a byte giving the number of frames (its low
// six bits), then lines separated by '\n', each copied into a block of exactly its size and
// compiled into one action of instance "a" of a real tree that also holds a.label, a.t and a.go;
// the action is then run for those frames at a sixteenth of a second, finished, and the tree
// checked and released.
#include <cstdint>
#include <cstring>
#include <memory>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDActionText.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000u) return 0;
    InputCursor input(data, size);
    const u32 frames = input.TakeU8() & 0x3F;
    const char* text = reinterpret_cast<const char*>(input.GetRest());
    const size_t length = input.GetRestSize();
    KernelScope kernel;
    HUDTree* tree = nullptr;
    if (!Alloc(tree, true, "tests/fuzz/HUDActionText", __LINE__, Memory::kCategoryHUD)) return 0;
    HUDAction* tested = tree->CreateAction("a.tested");
    if (tree->CreateElement(HUDElement::kTypeLabel, "a.label") && tree->CreateTimer("a.t") &&
        tree->CreateAction("a.go") && tested) {
        size_t start = 0;
        while (start <= length) {
            const void* newline = std::memchr(text + start, '\n', length - start);
            const size_t end = newline ? size_t(static_cast<const char*>(newline) - text) : length;
            std::unique_ptr<char[]> line(new char[end - start]);
            std::memcpy(line.get(), text + start, end - start);
            HUDActionText::CompileLine(*tree, *tested, "a", line.get(), u32(end - start));
            start = end + 1;
        }
        tree->CallAction(tested);
        for (u32 frame = 0; frame < frames; ++frame) tree->RunOneFrame(1.0f / 16.0f);
        tree->FinishAllActions(false);
        tree->RunOneFrame(1.0f / 16.0f);
        tree->CheckValidity();
    }
    tree->Release();
    return 0;
}
