// The "sound" package's native bindings, each one call of AIScriptAPISound as its script twin.
// playSound, enableDopplerEffect and isDopplerEffectEnabled have none.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPISound.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NativeS = AIScriptAPISound;
}  // namespace

// argc, args and results are the names that AISCRIPTAPI_NATIVE_PARAMETERS must declare for this
// body to compile. The operation is the one the Lua binding uses, so a change to Play in
// AIScriptAPISound reaches both kinds of caller.
int KVEX_AIScriptAPI_sound_play(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::Play>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_pause(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::Pause>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_resume(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::Resume>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_stop(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::Stop>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_setVolume(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::SetVolume>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_setPitch(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::SetPitch>(argc, args, results);
}
// False also stands for an object without a controller, as it does for the script twin.
int KVEX_AIScriptAPI_sound_isPlaying(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::IsPlaying>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_isPaused(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::IsPaused>(argc, args, results);
}
// Progress is a float in the controller's own scale; nothing on the way converts it, and 0 is also
// the answer without a controller.
int KVEX_AIScriptAPI_sound_getPlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::GetPlaybackProgress>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_setPlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::SetPlaybackProgress>(argc, args, results);
}
// The operation returns a String by value, so the name handed to the binding is a temporary of
// that call.
int KVEX_AIScriptAPI_sound_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::GetName>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_enableSpatialization(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::EnableSpatialization>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_isSpatializationEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::IsSpatializationEnabled>(argc, args, results);
}
// The operation sets the factor and makes no call to enable attenuation, which has its own binding
// above.
int KVEX_AIScriptAPI_sound_setSpatializationRolloffFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::SetSpatializationRolloffFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_getSpatializationRolloffFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::GetSpatializationRolloffFactor>(argc, args, results);
}
// Like the rolloff factor, the distance reaches the controller without a range check in the
// operation.
int KVEX_AIScriptAPI_sound_setSpatializationReferenceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::SetSpatializationReferenceDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_sound_getSpatializationReferenceDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::GetSpatializationReferenceDistance>(argc, args, results);
}
// Computed anew on each call from the current positions, so two calls can differ although no
// setting has changed between them.
int KVEX_AIScriptAPI_sound_getSpatializationGain(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeS::GetSpatializationGain>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
