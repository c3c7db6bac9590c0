// Fuzz target of the HUD action interpreter. Input: a byte giving the number of frames (its low six
// bits), a byte giving the frame time in sixteenths of a second, then the command stream of the
// action under test. It runs on a real tree beside a label, a timer calling it every quarter of a
// second and a second action whose commands name the label (token 1), the timer (2), the action
// under test (3) and itself (4). Half-way the label is destroyed; at the end every action is
// finished and the tree checks and resets itself.
#include <cstdint>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::KernelScope;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

// The second action, whose commands give the tree's objects their tokens in a known order.
void WriteCompanion(HUDAction* companion, HUDElement* label, HUDTimer* timer, HUDAction* tested) {
    companion->BeginCommand(HUDAction::kCommandTypeSetVisible);
    companion->PushCommandArgument(label);
    companion->PushCommandArgument(true);
    companion->EndCommand();
    companion->BeginCommand(HUDAction::kCommandTypeStartTimer);
    companion->PushCommandArgument(timer);
    companion->EndCommand();
    companion->BeginCommand(HUDAction::kCommandTypeCallAction);
    companion->PushCommandArgument(tested);
    companion->PushCommandArgument(false);
    companion->PushCommandArgument(1.0f);
    companion->EndCommand();
    companion->BeginCommand(HUDAction::kCommandTypeSleep);
    companion->PushCommandArgument(50.0f);
    companion->EndCommand();
    companion->BeginCommand(HUDAction::kCommandTypeFinishAction);
    companion->PushCommandArgument(static_cast<const HUDAction*>(companion));
    companion->EndCommand();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000u) return 0;
    InputCursor input(data, size);
    const u32 frames = input.TakeU8() & 0x3F;
    const float frameTime = input.TakeU8() / 16.0f;
    KernelScope kernel;
    HUDTree* tree = nullptr;
    if (!Alloc(tree, true, "tests/fuzz/HUDCommandStream", __LINE__, Memory::kCategoryHUD)) return 0;
    HUDElement* label = tree->CreateElement(HUDElement::kTypeLabel, "label");
    HUDTimer* timer = tree->CreateTimer("timer");
    HUDAction* tested = tree->CreateAction("tested");
    HUDAction* companion = tree->CreateAction("companion");
    if (label && timer && tested && companion) {
        WriteCompanion(companion, label, timer, tested);
        timer->SetTickTime(0.25f);
        timer->SetOnTickAction(tested);
        // Copied into a block of exactly its size, so that any read beyond it is caught.
        HUDTestSeam::AppendBytes(*tested, static_cast<u32>(input.GetRestSize()), input.GetRest());
        tree->CallAction(tested);
        tree->CallAction(companion);
        for (u32 frame = 0; frame < frames; ++frame) {
            tree->RunOneFrame(frameTime);
            if (frame == frames / 2) tree->DestroyElement(label);
        }
        tree->FinishAllActions(false);
        tree->FinishAction(tested, true);
        tree->RunOneFrame(frameTime);
        tree->CheckValidity();
    }
    tree->Release();
    return 0;
}
