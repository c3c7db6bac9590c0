// The "sound" package: its tables and bindings, each one call of AIScriptAPISound.
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPISound.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the "sound" package to scripts by pairing tables generated from one .def list with
// thin Lua bindings. The .def is included once for the function table and once for the constant
// table, each time after the row macros it needs are defined. The constructor hands both tables to
// the package base under the package name, and oInstance is the object built from them. When a
// script calls a function, its binding passes the lua_State to a template that is given the
// matching AIScriptAPISound operation.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The end row has to stay last, after the rows that the include pastes in.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
using S = AIScriptAPISound;
}  // namespace

// Being constexpr, it allows oInstance to be set up at compile time from the tables above.
constexpr AIScriptAPI_Sound::AIScriptAPI_Sound() : AIScriptAPIPackage("sound", kFunctions, kConstants) {}

const AIScriptAPI_Sound AIScriptAPI_Sound::oInstance;

// The operation is a template argument, so a new parameter on S::Play also changes what this
// binding has to deal with. The int follows Lua's convention for C functions: the number of
// results returned.
int AIScriptAPI_sound_play(lua_State* state) { return AIScriptAPIBinding<&S::Play>(state); }
int AIScriptAPI_sound_pause(lua_State* state) { return AIScriptAPIBinding<&S::Pause>(state); }
int AIScriptAPI_sound_resume(lua_State* state) { return AIScriptAPIBinding<&S::Resume>(state); }
int AIScriptAPI_sound_stop(lua_State* state) { return AIScriptAPIBinding<&S::Stop>(state); }
int AIScriptAPI_sound_setVolume(lua_State* state) { return AIScriptAPIBinding<&S::SetVolume>(state); }
int AIScriptAPI_sound_setPitch(lua_State* state) { return AIScriptAPIBinding<&S::SetPitch>(state); }
int AIScriptAPI_sound_isPlaying(lua_State* state) { return AIScriptAPIBinding<&S::IsPlaying>(state); }
int AIScriptAPI_sound_isPaused(lua_State* state) { return AIScriptAPIBinding<&S::IsPaused>(state); }
int AIScriptAPI_sound_getPlaybackProgress(lua_State* state) {
    return AIScriptAPIBinding<&S::GetPlaybackProgress>(state);
}
int AIScriptAPI_sound_setPlaybackProgress(lua_State* state) {
    return AIScriptAPIBinding<&S::SetPlaybackProgress>(state);
}
int AIScriptAPI_sound_getName(lua_State* state) { return AIScriptAPIBinding<&S::GetName>(state); }
int AIScriptAPI_sound_enableSpatialization(lua_State* state) {
    return AIScriptAPIBinding<&S::EnableSpatialization>(state);
}
int AIScriptAPI_sound_isSpatializationEnabled(lua_State* state) {
    return AIScriptAPIBinding<&S::IsSpatializationEnabled>(state);
}
int AIScriptAPI_sound_setSpatializationRolloffFactor(lua_State* state) {
    return AIScriptAPIBinding<&S::SetSpatializationRolloffFactor>(state);
}
int AIScriptAPI_sound_getSpatializationRolloffFactor(lua_State* state) {
    return AIScriptAPIBinding<&S::GetSpatializationRolloffFactor>(state);
}
int AIScriptAPI_sound_setSpatializationReferenceDistance(lua_State* state) {
    return AIScriptAPIBinding<&S::SetSpatializationReferenceDistance>(state);
}
int AIScriptAPI_sound_getSpatializationReferenceDistance(lua_State* state) {
    return AIScriptAPIBinding<&S::GetSpatializationReferenceDistance>(state);
}
// Takes just the object; the listener is looked up by the operation and isn't a script argument.
int AIScriptAPI_sound_getSpatializationGain(lua_State* state) {
    return AIScriptAPIBinding<&S::GetSpatializationGain>(state);
}
int AIScriptAPI_sound_enableDopplerEffect(lua_State* state) {
    return AIScriptAPIBinding<&S::EnableDopplerEffect>(state);
}
int AIScriptAPI_sound_isDopplerEffectEnabled(lua_State* state) {
    return AIScriptAPIBinding<&S::IsDopplerEffectEnabled>(state);
}
// The script name and the operation differ: playSound is bound to PlayOnce, which takes an object
// and an ID, so volume, loop and priority can't be chosen here.
int AIScriptAPI_sound_playSound(lua_State* state) { return AIScriptAPIBinding<&S::PlayOnce>(state); }

}  // namespace EngineCore
}  // namespace Velmora
