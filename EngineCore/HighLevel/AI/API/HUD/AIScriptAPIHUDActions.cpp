// The "hud" package's command streams, timers, actions by tag and default click actions.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDActions.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A handle's object written as the reference its kind has in a command stream.
void PushHandleArgument(HUDAction& action, const Handle* handle) {
    // A null handle gives a null object along with kind 0, so a null reference is written
    // whichever case is taken.
    void* object = handle ? handle->pObject : nullptr;
    // The mask drops the bits of iKind that are not part of the kind; left in, they would send a
    // known kind to the default case.
    switch (handle ? handle->iKind & AIStack::kHandleKindMask : 0) {
        case AIStack::kHandleHUDComponent:
            // The cast selects the overload and with it the kind of reference written. A bare void
            // pointer could convert to bool and be written as a truth value.
            action.PushCommandArgument(static_cast<const HUDElement*>(object));
            return;
        case AIStack::kHandleHUDAction:
            action.PushCommandArgument(static_cast<const HUDAction*>(object));
            return;
        case AIStack::kHandleHUDTimer:
            action.PushCommandArgument(static_cast<const HUDTimer*>(object));
            return;
        case AIStack::kHandleObject:
            action.PushCommandArgument(static_cast<const Object*>(object));
            return;
        case AIStack::kHandleUser:
            action.PushCommandArgument(static_cast<const GamePlayer*>(object));
            return;
        default:
            // The null needs a type, since a plain nullptr would fit several of the pointer
            // overloads equally well.
            action.PushCommandArgument(static_cast<const HUDElement*>(nullptr));
            return;
    }
}

// The action of a tag in the user's tree (the current user for null): null for no local user,
// silently, and for an unknown tag, with the function's warning.
HUDAction* FindTaggedAction(GamePlayer* user, const char* tag, const char* function, HUDTree*& tree) {
    // The tree is an output set before the first return, so callers can tell no user (null tree)
    // from an unknown tag (a tree but no action). IsActionRunning and IsActionPaused rely on this.
    tree = AIScriptAPIHUD::FallbackTree(user);
    if (!tree) return nullptr;
    HUDAction* action = tree->GetAction(tag);
    // A null tag gets this far, and a null pointer must not be given to %s, so an empty text is
    // printed for it.
    if (!action) Log::WarningF(5, "hud.%s : action '%s' not found", function, tag ? tag : "");
    return action;
}

}  // namespace

void AIScriptAPIHUDActions::BeginCommand(HUDAction* action, u32 type) {
    // Opens the command that PushArgument and PushRuntimeArgument fill and EndCommand closes, so
    // the calls have to come in that order.
    if (action) action->BeginCommand(static_cast<HUDAction::CommandType>(AIScriptAPIHUDUnits::Byte(type)));
}

void AIScriptAPIHUDActions::PushArgument(HUDAction* action, const AIScriptValue& value) {
    if (!action) return;
    switch (value.eKind) {
        case AIScriptValue::kBoolean:
            action->PushCommandArgument(value.bBoolean);
            return;
        case AIScriptValue::kNumber:
            action->PushCommandArgument(value.fNumber);
            return;
        case AIScriptValue::kString:
            // A string value without text is written as an empty one, so the argument still takes
            // its place in the stream.
            action->PushCommandArgument(value.oText.GetText() ? value.oText.GetText() : "");
            return;
        case AIScriptValue::kHandle:
            PushHandleArgument(*action, value.pHandle);
            return;
        default:
            // Nil and other values write a null reference instead of being skipped, so later
            // arguments keep their positions: 1, nil, 2 still makes three arguments.
            PushHandleArgument(*action, nullptr);
            return;
    }
}

void AIScriptAPIHUDActions::PushRuntimeArgument(HUDAction* action, u32 value) {
    if (action)
        action->PushCommandRuntimeArgument(static_cast<HUDAction::RuntimeValue>(AIScriptAPIHUDUnits::Byte(value)));
}

// Every stream is accepted as written: commands are checked only as they run.
void AIScriptAPIHUDActions::EndCommand(HUDAction* action) {
    if (action) action->EndCommand();
}

void AIScriptAPIHUDActions::SetTimerOnTickAction(HUDTimer* timer, HUDAction* action) {
    // The action is tested separately because MayHoldAction accepts null, which would otherwise
    // reach the timer and replace its tick action.
    if (timer && action && AIScriptAPIHUD::MayHoldAction(timer->GetTree(), action)) timer->SetOnTickAction(action);
}

void AIScriptAPIHUDActions::SetTimerTickTime(HUDTimer* timer, float seconds) {
    if (timer) timer->SetTickTime(seconds);
}

void AIScriptAPIHUDActions::StartTimer(HUDTimer* timer) {
    if (timer) timer->Start();
}

void AIScriptAPIHUDActions::StopTimer(HUDTimer* timer) {
    if (timer) timer->Stop();
}

HUDAction* AIScriptAPIHUDActions::PrepareCall(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    HUDAction* action = FindTaggedAction(user, tag, "callAction", tree);
    if (!action) return nullptr;
    // This refusal comes before EmptyCallArguments, so the arguments of the call in progress stay
    // as they are.
    if (action->IsRunning()) {
        // The tag needs no null test here: a null one finds no action and has already returned.
        Log::WarningF(5, "hud.callAction : action '%s' already running", tag);
        return nullptr;
    }
    // Without this a call with fewer arguments would see old ones: after a call with three, a call
    // with one would still hold the previous second and third.
    action->EmptyCallArguments();
    return action;
}

void AIScriptAPIHUDActions::AddCallArgument(HUDAction* action, const AIScriptValue& value) {
    if (!action) return;
    // Past the last slot the action refuses the value, which is dropped.
    switch (value.eKind) {
        case AIScriptValue::kBoolean:
            action->AddCallArgument(value.bBoolean);
            return;
        case AIScriptValue::kNumber:
            action->AddCallArgument(value.fNumber);
            return;
        case AIScriptValue::kString:
            action->AddCallArgument(value.oText.GetText());
            return;
        default:
            // Nothing is stored, so the values that follow move up: for 1, a handle, 2, the number
            // 2 lands in the second slot. PushArgument behaves differently and writes a reference
            // for such a value.
            Log::Warning(5, "Unsupported argument type");
            return;
    }
}

// Expects the action PrepareCall returned. That one was found in a tree, so its tree is used
// without a test, and the null of a failed PrepareCall simply gives false.
bool AIScriptAPIHUDActions::Call(HUDAction* action) { return action && action->GetTree()->CallAction(action); }

void AIScriptAPIHUDActions::StopAction(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    HUDAction* action = FindTaggedAction(user, tag, "stopAction", tree);
    // The tree needs no test of its own: an action is found only in a tree, so a non-null action
    // means a non-null tree.
    if (action && action->IsRunning()) tree->StopAction(action, false);
}

void AIScriptAPIHUDActions::PauseAction(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    HUDAction* action = FindTaggedAction(user, tag, "pauseAction", tree);
    // An action that is not running keeps its paused state untouched, so a pause can't be set
    // ahead of a call.
    if (action && action->IsRunning()) action->SetPaused(true);
}

void AIScriptAPIHUDActions::ResumeAction(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    HUDAction* action = FindTaggedAction(user, tag, "resumeAction", tree);
    // A paused action still counts as running, as the double test in IsActionPaused shows, so this
    // condition does not stop it from being resumed.
    if (action && action->IsRunning()) action->SetPaused(false);
}

void AIScriptAPIHUDActions::FinishAction(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    HUDAction* action = FindTaggedAction(user, tag, "finishAction", tree);
    if (action && action->IsRunning()) tree->FinishAction(action, false);
}

AIScriptAPIHUDActions::Answer AIScriptAPIHUDActions::IsActionRunning(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    const HUDAction* action = FindTaggedAction(user, tag, "isActionRunning", tree);
    // The tree is tested and not the action, because a null action with a tree means an unknown
    // tag, which answers kNo after its warning.
    if (!tree) return kNoUser;
    return action && action->IsRunning() ? kYes : kNo;
}

AIScriptAPIHUDActions::Answer AIScriptAPIHUDActions::IsActionPaused(GamePlayer* user, const char* tag) {
    HUDTree* tree = nullptr;
    const HUDAction* action = FindTaggedAction(user, tag, "isActionPaused", tree);
    if (!tree) return kNoUser;
    // The paused state alone is not enough: an action that has it without running answers kNo.
    return action && action->IsPaused() && action->IsRunning() ? kYes : kNo;
}

void AIScriptAPIHUDActions::StopAllActions(GamePlayer* user) {
    // Unlike the operations by tag, this logs nothing when it has nothing to act on.
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->StopAllActions(false);
}

void AIScriptAPIHUDActions::PauseAllActions(GamePlayer* user) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->PauseAllActions();
}

void AIScriptAPIHUDActions::ResumeAllActions(GamePlayer* user) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->ResumeAllActions();
}

void AIScriptAPIHUDActions::FinishAllActions(GamePlayer* user) {
    if (HUDTree* tree = AIScriptAPIHUD::UserTree(user)) tree->FinishAllActions(false);
}

void AIScriptAPIHUDActions::SetDefaultOnClickAction(GamePlayer* user, HUDAction* action) {
    HUDTree* tree = AIScriptAPIHUD::FallbackTree(user);
    // The tree comes from the user and not from the action, so the two have to be compared before
    // the tree keeps the action. The separate null test is needed because MayHoldAction lets null
    // through.
    if (tree && action && AIScriptAPIHUD::MayHoldAction(tree, action)) tree->SetDefaultOnClickAction(action);
}

void AIScriptAPIHUDActions::SetDefaultOnClickedAction(GamePlayer* user, HUDAction* action) {
    HUDTree* tree = AIScriptAPIHUD::FallbackTree(user);
    // The same conditions as for the on-click action; the two defaults are set independently.
    if (tree && action && AIScriptAPIHUD::MayHoldAction(tree, action)) tree->SetDefaultOnClickedAction(action);
}

}  // namespace EngineCore
}  // namespace Velmora
