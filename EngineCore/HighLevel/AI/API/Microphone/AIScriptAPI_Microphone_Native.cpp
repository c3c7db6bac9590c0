// The "microphone" package's native bindings, each one call of AIScriptAPIMicrophone as its
// script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPIMicrophone.h"
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NativeM = AIScriptAPIMicrophone;
}  // namespace

// Gives native code the same microphone operations as the Lua bindings, with the arguments in an
// array of argc values and the results written to another array instead of a Lua stack. Most
// functions hand a member of AIScriptAPIMicrophone to a template that works from its signature.
// The two whose results do not fit that pattern, the spectrum levels and the lookup of a listed
// user, read args and write results[0] themselves. The logic stays in AIScriptAPIMicrophone, so a
// change there reaches both sets of bindings.
int KVEX_AIScriptAPI_microphone_setRate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::SetRate>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_enable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::Enable>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_getActivityLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::GetActivityLevel>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_enableSpectrumAnalyzer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::EnableSpectrumAnalyzer>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_setSpectrumWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::SetSpectrumWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_getSpectrumWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::GetSpectrumWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_getSpectrumLevels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Native arguments count from 0, so this is the argument that the Lua twin reads at 1. The
    // shifted bit limits the handle to the table kind, on which the cast depends.
    AIVariable::Table* table =
        static_cast<AIVariable::Table*>(ReadNativeHandle(argc, args, 0, 1u << AIStack::kHandleTable));
    // The numbers are appended to the caller's table; results[0] receives the success flag, also
    // when it is false, so the caller must provide that slot.
    return WriteNativeBoolean(results[0], NativeM::AppendSpectrumLevels(table));
}
int KVEX_AIScriptAPI_microphone_setRecordingQuality(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::SetRecordingQuality>(argc, args, results);
}
// The name parameter of StartRecordingAsMusic is a StringView, so the template has to turn the
// native argument into text before the call.
int KVEX_AIScriptAPI_microphone_startRecordingAsMusic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::StartRecordingAsMusic>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_stopRecording(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::StopRecording>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_startDiffusion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::StartDiffusion>(argc, args, results);
}
// Bound to StopRecording and not to a member of its own, so a change to that operation alters both
// stop functions.
int KVEX_AIScriptAPI_microphone_stopDiffusion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::StopRecording>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_addUserToDiffusionList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::AddUserToDiffusionList>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_removeUserFromDiffusionList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::RemoveUserFromDiffusionList>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_isUserInDiffusionList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::IsUserInDiffusionList>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_emptyDiffusionList(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::EmptyDiffusionList>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_getDiffusionListUserCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeM::GetDiffusionListUserCount>(argc, args, results);
}
int KVEX_AIScriptAPI_microphone_getDiffusionListUserIDAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The member returns a success flag and gives the identifier through a reference, which is why
    // the result is built here by hand.
    u32 userID = 0;
    // An index at or past the count, or no current user, writes nil to results[0]; userID is then
    // not used.
    if (!NativeM::GetDiffusionListUserIDAt(ReadNativeInteger(argc, args, 0), userID)) return WriteNativeNil(results[0]);
    return WriteNativeCount(results[0], userID);
}

}  // namespace EngineCore
}  // namespace Velmora
