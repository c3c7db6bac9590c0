// The "hud" package's action and timer rows, command streams, calls by tag, the running actions
// of a tree and its default click actions: each one call of AIScriptAPIHUDActions.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDActions.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HA = AIScriptAPIHUDActions;

GamePlayer* ReadActionUser(lua_State* state) { return AIScriptAPIArgument<GamePlayer*>(state, 1).Get(); }

// An action tag: a string or a number's text; null, naming no action, for any other value. Lua's
// characters stay valid while the argument is on the stack.
const char* ReadActionTag(const TextArgument& tag) { return tag.IsGiven() ? tag.Get().GetText() : nullptr; }

// An operation on the action of the tag in the user's tree.
template <void (*Operation)(GamePlayer*, const char*)>
int ByTag(lua_State* state) {
    Operation(ReadActionUser(state), ReadActionTag(TextArgument(state, 2)));
    return 0;
}
// Whether the action is running or paused; no value at all without a local user.
template <HA::Answer (*Query)(GamePlayer*, const char*)>
int AnswerByTag(lua_State* state) {
    const HA::Answer answer = Query(ReadActionUser(state), ReadActionTag(TextArgument(state, 2)));
    return answer == HA::kNoUser ? 0 : PushBooleanResult(state, answer == HA::kYes);
}
}  // namespace

int AIScriptAPI_hud_beginActionCommand(lua_State* state) { return AIScriptAPIBinding<&HA::BeginCommand>(state); }
int AIScriptAPI_hud_pushActionCommandArgument(lua_State* state) {
    HA::PushArgument(AIScriptAPIArgument<HUDAction*>(state, 1).Get(), ReadValueArgument(state, 2));
    return 0;
}
int AIScriptAPI_hud_pushActionCommandRuntimeArgument(lua_State* state) {
    return AIScriptAPIBinding<&HA::PushRuntimeArgument>(state);
}
int AIScriptAPI_hud_endActionCommand(lua_State* state) { return AIScriptAPIBinding<&HA::EndCommand>(state); }
int AIScriptAPI_hud_setTimerOnTickAction(lua_State* state) {
    return AIScriptAPIBinding<&HA::SetTimerOnTickAction>(state);
}
int AIScriptAPI_hud_setTimerTickTime(lua_State* state) { return AIScriptAPIBinding<&HA::SetTimerTickTime>(state); }
int AIScriptAPI_hud_startTimer(lua_State* state) { return AIScriptAPIBinding<&HA::StartTimer>(state); }
int AIScriptAPI_hud_stopTimer(lua_State* state) { return AIScriptAPIBinding<&HA::StopTimer>(state); }
// The call arguments are every argument from the third on.
int AIScriptAPI_hud_callAction(lua_State* state) {
    HUDAction* action = HA::PrepareCall(ReadActionUser(state), ReadActionTag(TextArgument(state, 2)));
    for (int i = 3; action && i <= lua_gettop(state); ++i) HA::AddCallArgument(action, ReadValueArgument(state, i));
    return PushBooleanResult(state, HA::Call(action));
}
int AIScriptAPI_hud_stopAction(lua_State* state) { return ByTag<&HA::StopAction>(state); }
int AIScriptAPI_hud_pauseAction(lua_State* state) { return ByTag<&HA::PauseAction>(state); }
int AIScriptAPI_hud_resumeAction(lua_State* state) { return ByTag<&HA::ResumeAction>(state); }
int AIScriptAPI_hud_finishAction(lua_State* state) { return ByTag<&HA::FinishAction>(state); }
int AIScriptAPI_hud_isActionRunning(lua_State* state) { return AnswerByTag<&HA::IsActionRunning>(state); }
int AIScriptAPI_hud_isActionPaused(lua_State* state) { return AnswerByTag<&HA::IsActionPaused>(state); }
int AIScriptAPI_hud_stopAllActions(lua_State* state) { return AIScriptAPIBinding<&HA::StopAllActions>(state); }
int AIScriptAPI_hud_pauseAllActions(lua_State* state) { return AIScriptAPIBinding<&HA::PauseAllActions>(state); }
int AIScriptAPI_hud_resumeAllActions(lua_State* state) { return AIScriptAPIBinding<&HA::ResumeAllActions>(state); }
int AIScriptAPI_hud_finishAllActions(lua_State* state) { return AIScriptAPIBinding<&HA::FinishAllActions>(state); }
int AIScriptAPI_hud_setDefaultOnClickAction(lua_State* state) {
    return AIScriptAPIBinding<&HA::SetDefaultOnClickAction>(state);
}
int AIScriptAPI_hud_setDefaultOnClickedAction(lua_State* state) {
    return AIScriptAPIBinding<&HA::SetDefaultOnClickedAction>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
