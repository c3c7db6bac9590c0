// HUD action: the commands of its flow (sleep, restart, calling, stopping and finishing actions)
// and those of timers.
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

bool HUDAction::RunSleep(u32 start, float dt) {
    const float duration = CommandRead_Number();
    SkipCommandEnd();
    float factor = 0.0f;
    return StepTimedCommand(duration, 0, false, dt, factor) && Yield(start, kCommandTypeSleep);
}

bool HUDAction::RunRestart() {
    fElapsed = 0.0f;
    return Yield(0, kCommandTypeRestart);
}

bool HUDAction::RunCallAction(u32 start) {
    HUDAction* target = CommandRead_Action();
    const bool wait = CommandRead_Boolean();
    if (bWaiting) {
        // Back on a call that waits: the arguments went with the call.
        if (wait && target && target->IsRunning()) return Yield(start, kCommandTypeCallAction);
        SkipCommandArguments();
        bWaiting = 0;
        return false;
    }
    if (target) target->EmptyCallArguments();
    ReadCallArguments(target);
    if (pTree) pTree->CallAction(target);
    if (wait && target && target->IsRunning()) {
        bWaiting = 1;
        return Yield(start, kCommandTypeCallAction);
    }
    bWaiting = 0;
    return false;
}

void HUDAction::ReadCallArguments(HUDAction* target) {
    // Each argument takes the next of the four slots, one without a value leaving it empty; the
    // arguments beyond four, and all of them without a target, are stepped over.
    for (ArgumentType type = PeekCommandArgumentType(); type != kArgumentTypeEnd; type = PeekCommandArgumentType()) {
        if (!target || target->GetCallArgumentCount() >= kCallArgumentCount) {
            SkipCommandArgument();
            continue;
        }
        switch (type) {
            case kArgumentTypeBoolean:
                target->AddCallArgument(CommandRead_Boolean());
                break;
            case kArgumentTypeNumber:
                target->AddCallArgument(CommandRead_Number());
                break;
            case kArgumentTypeString:
                target->AddCallArgument(CommandRead_String());
                break;
            case kArgumentTypePointer: {
                // Kept as the reference's token; pointer arguments are not read back.
                Argument argument;
                ReadArgument(argument);
                const void* reference = EvalRuntime_Reference(argument.iByte, kReferenceObject);
                u32 token = reference ? ObjectToken(static_cast<const Object*>(reference)) : 0;
                if (!reference && (reference = EvalRuntime_Reference(argument.iByte, kReferenceUser)))
                    token = IDToken(static_cast<const GamePlayer*>(reference)->GetID());
                target->AddCallArgument(kArgumentTypePointer, &token, sizeof(token));
                break;
            }
            default:
                SkipCommandArgument();
                target->AddCallArgument(kArgumentTypeEmpty, nullptr, 0);
                break;
        }
    }
    SkipCommandEnd();
}

void HUDAction::RunStopAction(bool finish) {
    HUDAction* target = CommandRead_Action();
    SkipCommandEnd();
    if (!target || !pTree) return;
    if (finish)
        pTree->FinishAction(target, true);
    else
        pTree->StopAction(target, true);
}

void HUDAction::RunTimerCommand(u8 type) {
    HUDTimer* timer = CommandRead_Timer();
    SkipCommandEnd();
    if (!timer) return;
    if (type == kCommandTypeStartTimer)
        timer->Start();
    else if (type == kCommandTypePauseTimer)
        timer->Pause();
    else
        timer->Stop();
}

}  // namespace EngineCore
}  // namespace Velmora
