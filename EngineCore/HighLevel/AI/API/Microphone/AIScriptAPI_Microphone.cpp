// The "microphone" package: its tables and bindings, each one call of AIScriptAPIMicrophone.
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPIMicrophone.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes the microphone operations to Lua. The function table is made by including the .def list
// with AISCRIPTAPI_FUNCTION set to the row macro, the same list from which the header declares the
// bindings, so a new row needs a binding defined below. Most bindings pass a member of
// AIScriptAPIMicrophone to a template; the spectrum levels and the lookup of a listed user read
// their arguments and push their results by hand.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package has no constants; the table holds just its end row.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

using M = AIScriptAPIMicrophone;
}  // namespace

// Keep this above oInstance: a constexpr constructor must be defined before a constant
// initialisation can use it. The two tables it names must come earlier still.
constexpr AIScriptAPI_Microphone::AIScriptAPI_Microphone()
    : AIScriptAPIPackage("microphone", kFunctions, kConstants) {}

const AIScriptAPI_Microphone AIScriptAPI_Microphone::oInstance;

// The template is given nothing but the member and the Lua state, so the member's signature
// decides what is read and pushed; changing that signature changes what scripts have to pass.
int AIScriptAPI_microphone_setRate(lua_State* state) { return AIScriptAPIBinding<&M::SetRate>(state); }
int AIScriptAPI_microphone_enable(lua_State* state) { return AIScriptAPIBinding<&M::Enable>(state); }
int AIScriptAPI_microphone_getActivityLevel(lua_State* state) { return AIScriptAPIBinding<&M::GetActivityLevel>(state); }
int AIScriptAPI_microphone_enableSpectrumAnalyzer(lua_State* state) {
    return AIScriptAPIBinding<&M::EnableSpectrumAnalyzer>(state);
}
int AIScriptAPI_microphone_setSpectrumWidth(lua_State* state) { return AIScriptAPIBinding<&M::SetSpectrumWidth>(state); }
int AIScriptAPI_microphone_getSpectrumWidth(lua_State* state) { return AIScriptAPIBinding<&M::GetSpectrumWidth>(state); }
int AIScriptAPI_microphone_getSpectrumLevels(lua_State* state) {
    // The cast is valid because the mask asks for table handles alone; the mask and the cast must
    // change together.
    AIVariable::Table* table =
        static_cast<AIVariable::Table*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleTable)));
    // The levels go into the script's own table; the Lua result is just the boolean that tells
    // whether they were written.
    return PushBooleanResult(state, M::AppendSpectrumLevels(table));
}
int AIScriptAPI_microphone_setRecordingQuality(lua_State* state) {
    return AIScriptAPIBinding<&M::SetRecordingQuality>(state);
}
int AIScriptAPI_microphone_startRecordingAsMusic(lua_State* state) {
    return AIScriptAPIBinding<&M::StartRecordingAsMusic>(state);
}
int AIScriptAPI_microphone_stopRecording(lua_State* state) { return AIScriptAPIBinding<&M::StopRecording>(state); }
int AIScriptAPI_microphone_startDiffusion(lua_State* state) { return AIScriptAPIBinding<&M::StartDiffusion>(state); }
// As the operation is shared, a script that calls this during a recording into a music file ends
// that recording.
int AIScriptAPI_microphone_stopDiffusion(lua_State* state) { return AIScriptAPIBinding<&M::StopRecording>(state); }
int AIScriptAPI_microphone_addUserToDiffusionList(lua_State* state) {
    return AIScriptAPIBinding<&M::AddUserToDiffusionList>(state);
}
int AIScriptAPI_microphone_removeUserFromDiffusionList(lua_State* state) {
    return AIScriptAPIBinding<&M::RemoveUserFromDiffusionList>(state);
}
int AIScriptAPI_microphone_isUserInDiffusionList(lua_State* state) {
    return AIScriptAPIBinding<&M::IsUserInDiffusionList>(state);
}
int AIScriptAPI_microphone_emptyDiffusionList(lua_State* state) {
    return AIScriptAPIBinding<&M::EmptyDiffusionList>(state);
}
int AIScriptAPI_microphone_getDiffusionListUserCount(lua_State* state) {
    return AIScriptAPIBinding<&M::GetDiffusionListUserCount>(state);
}
int AIScriptAPI_microphone_getDiffusionListUserIDAt(lua_State* state) {
    u32 userID = 0;
    // The index counts from 0, unlike Lua's own sequences: with 3 users listed, 0 to 2 give an
    // identifier and 3 gives nil. Nil keeps "no such entry" apart from an identifier of 0.
    if (!M::GetDiffusionListUserIDAt(ReadIntegerArgument(state, 1), userID)) {
        lua_pushnil(state);
        // One result is returned here as well, the nil just pushed.
        return 1;
    }
    return PushCountResult(state, userID);
}

}  // namespace EngineCore
}  // namespace Velmora
