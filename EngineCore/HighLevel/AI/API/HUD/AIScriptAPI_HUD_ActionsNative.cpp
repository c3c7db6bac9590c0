// The "hud" package's native bindings of the action and timer rows and of the default click
// actions, each the same AIScriptAPIHUDActions call as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDActions.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HA = AIScriptAPIHUDActions;

// Native arguments count from 0, so the user is at 0 and the tag at 1, where the script twins read
// 1 and 2.
GamePlayer* ReadNativeActionUser(int argc, const KVEX::AIVariable* args) {
    return AIScriptAPINativeArgument<GamePlayer*>::Read(argc, args, 0);
}

// An action tag: a string (a null one as "") or a number's text; null, naming no action, for any
// other value.
const char* ReadNativeActionTag(int argc, const KVEX::AIVariable* args) {
    // The type is tested before the text is read, so that a value of any other type gives null
    // rather than whatever text ReadNativeText would make of it.
    const u8 tag = NativeArgument(argc, args, 1).iTag;
    if (tag != KVEX::AIVariable::kTagString && tag != KVEX::AIVariable::kTagNumber) return nullptr;
    return ReadNativeText(argc, args, 1).GetText();
}

// An operation on the action of the tag in the user's tree.
template <void (*Operation)(GamePlayer*, const char*)>
int NativeByTag(int argc, const KVEX::AIVariable* args) {
    // The operation is a template parameter, so one body serves every row of this shape; only
    // functions taking a user and a tag and returning nothing fit it.
    Operation(ReadNativeActionUser(argc, args), ReadNativeActionTag(argc, args));
    // The returned number is the count of results, and these rows have none.
    return 0;
}
// Whether the action is running or paused; no result at all without a local user.
template <HA::Answer (*Query)(GamePlayer*, const char*)>
int NativeAnswerByTag(int argc, const KVEX::AIVariable* args, KVEX::AIVariable& result) {
    // The answer has more than two outcomes, so it is kept and tested for kNoUser first. In that
    // case result is left unwritten and the count is 0; otherwise kYes writes true and any other
    // answer false.
    const HA::Answer answer = Query(ReadNativeActionUser(argc, args), ReadNativeActionTag(argc, args));
    return answer == HA::kNoUser ? 0 : WriteNativeBoolean(result, answer == HA::kYes);
}
}  // namespace

// The parameter macro supplies the names argc, args and results that the bindings using it pass
// on.
int KVEX_AIScriptAPI_hud_beginActionCommand(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::BeginCommand>(argc, args, results);
}
// The second argument is read as a general value, not as one fixed type, matching
// ReadValueArgument in the script twin. The results pointer is unnamed because nothing is written
// to it.
int KVEX_AIScriptAPI_hud_pushActionCommandArgument(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    HA::PushArgument(AIScriptAPINativeArgument<HUDAction*>::Read(argc, args, 0), ReadNativeValue(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_hud_pushActionCommandRuntimeArgument(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::PushRuntimeArgument>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_endActionCommand(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::EndCommand>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setTimerOnTickAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::SetTimerOnTickAction>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setTimerTickTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::SetTimerTickTime>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_startTimer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::StartTimer>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_stopTimer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::StopTimer>(argc, args, results);
}
// The call arguments are every argument from the third to the last that argc counts.
int KVEX_AIScriptAPI_hud_callAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The order is fixed: PrepareCall yields the action, the arguments are added to it, and Call
    // comes last. Arguments added after Call would miss it.
    HUDAction* action = HA::PrepareCall(ReadNativeActionUser(argc, args), ReadNativeActionTag(argc, args));
    // With an argc of 5 the indices 2, 3 and 4 are added; with 2 there are none. A null action
    // ends the loop before any argument is read.
    for (int i = 2; action && i < argc; ++i) HA::AddCallArgument(action, ReadNativeValue(argc, args, i));
    // Call is reached with a null action too, so a boolean is written on every path.
    return WriteNativeBoolean(results[0], HA::Call(action));
}
// The tag rows without a result ignore the results pointer, so a caller needs no result slot for
// them.
int KVEX_AIScriptAPI_hud_stopAction(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeByTag<&HA::StopAction>(argc, args);
}
int KVEX_AIScriptAPI_hud_pauseAction(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeByTag<&HA::PauseAction>(argc, args);
}
int KVEX_AIScriptAPI_hud_resumeAction(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeByTag<&HA::ResumeAction>(argc, args);
}
int KVEX_AIScriptAPI_hud_finishAction(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeByTag<&HA::FinishAction>(argc, args);
}
// results[0] is bound to a reference before the answer is known, so the caller must supply at
// least one slot even though the count returned may be 0.
int KVEX_AIScriptAPI_hud_isActionRunning(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeAnswerByTag<&HA::IsActionRunning>(argc, args, results[0]);
}
int KVEX_AIScriptAPI_hud_isActionPaused(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return NativeAnswerByTag<&HA::IsActionPaused>(argc, args, results[0]);
}
// The four rows for all actions use the general binding, since they have no tag whose type must be
// sorted out first.
int KVEX_AIScriptAPI_hud_stopAllActions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::StopAllActions>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_pauseAllActions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::PauseAllActions>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_resumeAllActions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::ResumeAllActions>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_finishAllActions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::FinishAllActions>(argc, args, results);
}
// This row and the next differ only in OnClick and OnClicked; each must bind the operation of its
// own name, as its script twin does.
int KVEX_AIScriptAPI_hud_setDefaultOnClickAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::SetDefaultOnClickAction>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setDefaultOnClickedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HA::SetDefaultOnClickedAction>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
