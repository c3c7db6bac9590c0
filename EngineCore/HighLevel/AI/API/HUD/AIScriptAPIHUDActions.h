// The "hud" package's operations on actions and timers, free of Lua so that the script rows and
// their native twins call the same code: writing an action's command stream, setting up and
// running timers, calling, stopping, pausing, resuming and finishing a user's actions by tag, and
// the tree's default click actions. Which tree an hUser argument gives is AIScriptAPIHUD's rule:
// the by-tag operations and the default actions take the current user for a null one, the
// operations on every action do not. A null action or timer makes an operation do nothing.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class HUDAction;
class HUDTimer;

class AIScriptAPIHUDActions {
public:
    // What the queries of a running state give: no local user (no result at all), or the answer.
    enum Answer : s8 { kNoUser = -1, kNo = 0, kYes = 1 };

    // Command stream. Types and runtime values keep the low 8 bits of the truncated number. A
    // value is written by its kind: a boolean, a number, a text (up to its first NUL); a handle
    // as the token of its component, action, timer, scene object or user (0 for any other kind
    // and for a handle that names nothing); nil and every other value as the reference 0. Pushing
    // while no command is open logs the tree's locked-action message and appends nothing.
    static void BeginCommand(HUDAction* action, u32 type);
    static void PushArgument(HUDAction* action, const AIScriptValue& value);
    static void PushRuntimeArgument(HUDAction* action, u32 value);
    static void EndCommand(HUDAction* action);

    // Timers. A null action, or one of another HUD, keeps the tick action; the tick time is taken
    // unchecked; a start counts from 0 unless the timer was paused.
    static void SetTimerOnTickAction(HUDTimer* timer, HUDAction* action);
    static void SetTimerTickTime(HUDTimer* timer, float seconds);
    static void StartTimer(HUDTimer* timer);
    static void StopTimer(HUDTimer* timer);

    // Actions by tag, in the tree of the user (the current one for null). A tag that names no
    // action warns "hud.<function> : action '<tag>' not found" (category 5); a null tag names
    // none. A call goes in three steps: PrepareCall finds the action and empties its previous
    // call arguments (null for no user, an unknown tag and a running action, the last two with
    // their warnings); AddCallArgument stores a boolean, number or text in the next slot, the
    // first four being the call arguments and the next four the registers, drops it once all
    // eight are set, and warns "Unsupported argument type" for any other value, which takes no
    // slot; Call starts the action (false for an empty one).
    static HUDAction* PrepareCall(GamePlayer* user, const char* tag);
    static void AddCallArgument(HUDAction* action, const AIScriptValue& value);
    static bool Call(HUDAction* action);
    // Each acts on a running action only.
    static void StopAction(GamePlayer* user, const char* tag);
    static void PauseAction(GamePlayer* user, const char* tag);
    static void ResumeAction(GamePlayer* user, const char* tag);
    static void FinishAction(GamePlayer* user, const char* tag);
    static Answer IsActionRunning(GamePlayer* user, const char* tag);
    // Paused and running.
    static Answer IsActionPaused(GamePlayer* user, const char* tag);

    // Every running action of a local user's tree (no fallback).
    static void StopAllActions(GamePlayer* user);
    static void PauseAllActions(GamePlayer* user);
    static void ResumeAllActions(GamePlayer* user);
    static void FinishAllActions(GamePlayer* user);

    // The tree's default on-click and on-clicked actions; a null action, or one of another HUD,
    // keeps them.
    static void SetDefaultOnClickAction(GamePlayer* user, HUDAction* action);
    static void SetDefaultOnClickedAction(GamePlayer* user, HUDAction* action);
};

}  // namespace EngineCore
}  // namespace Velmora
