// The "hud" package's native bindings of the sound and cursor rows, each the same
// AIScriptAPIHUDSounds call as its script twin. A fade time is read only when argc reaches it.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDSounds.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HS = AIScriptAPIHUDSounds;

// Reads the player for the natives that unpack their own arguments. The play, pause, resume, stop
// and volume rows do so because a missing fade time has to become 0; the other rows pass argc,
// args and results whole to AIScriptAPINativeBinding.
GamePlayer* ReadNativeSoundUser(int argc, const KVEX::AIVariable* args) {
    // Native arguments count from 0, so the player at index 0 here is stack index 1 in the script
    // twin.
    return AIScriptAPINativeArgument<GamePlayer*>::Read(argc, args, 0);
}

// The fade time at index (0-based), when argc reaches it.
float ReadNativeFadeTime(int argc, const KVEX::AIVariable* args, int index) {
    // Strictly greater, because index counts from 0: a fade time at index 2 needs argc of at least
    // 3. With argc 2 the test 2 > 2 fails and 0.0f is used without reading an argument.
    return argc > index ? ReadNativeNumber(argc, args, index) : 0.0f;
}
// A sound operation with its fade time as third argument.
template <void (*Operation)(GamePlayer*, u32, float)>
int NativeWithFade(int argc, const KVEX::AIVariable* args) {
    // The fixed positions 0, 1 and 2 suit only operations that take player, sound and fade time in
    // that order, which the template parameter's type enforces.
    Operation(ReadNativeSoundUser(argc, args), ReadNativeInteger(argc, args, 1), ReadNativeFadeTime(argc, args, 2));
    return 0;
}
}  // namespace

int KVEX_AIScriptAPI_hud_setSoundBank(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::SetSoundBank>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getSoundBankName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::GetSoundBankName>(argc, args, results);
}
// The fade time comes fifth, at index 4, so a call with four arguments plays with 0 and a fifth
// argument is read. The results parameter stays unnamed because nothing is written to it.
int KVEX_AIScriptAPI_hud_playSound(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    HS::PlaySound(ReadNativeSoundUser(argc, args), ReadNativeInteger(argc, args, 1), ReadNativeNumber(argc, args, 2),
                  ReadNativeBoolean(argc, args, 3), ReadNativeFadeTime(argc, args, 4));
    return 0;
}
int KVEX_AIScriptAPI_hud_pauseSound(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeWithFade<&HS::PauseSound>(argc, args);
}
int KVEX_AIScriptAPI_hud_resumeSound(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeWithFade<&HS::ResumeSound>(argc, args);
}
int KVEX_AIScriptAPI_hud_stopSound(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    return NativeWithFade<&HS::StopSound>(argc, args);
}
// There is no sound argument, so the fade time moves up to index 1 and NativeWithFade, which looks
// for it at index 2, does not fit.
int KVEX_AIScriptAPI_hud_stopAllSounds(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    HS::StopAllSounds(ReadNativeSoundUser(argc, args), ReadNativeFadeTime(argc, args, 1));
    return 0;
}
// The volume takes index 2 and pushes the fade time to index 3: three arguments give a fade time
// of 0, four pass on the last one.
int KVEX_AIScriptAPI_hud_setSoundVolume(int argc, const KVEX::AIVariable* args, KVEX::AIVariable*) {
    HS::SetSoundVolume(ReadNativeSoundUser(argc, args), ReadNativeInteger(argc, args, 1),
                       ReadNativeNumber(argc, args, 2), ReadNativeFadeTime(argc, args, 3));
    return 0;
}
// A query has an answer to hand back, so results goes to the binding and the binding's return
// value is passed on unchanged.
int KVEX_AIScriptAPI_hud_getSoundPlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::GetSoundPlaybackProgress>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isSoundPlaying(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::IsSoundPlaying>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isSoundPaused(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::IsSoundPaused>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getSoundName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::GetSoundName>(argc, args, results);
}
// The cursor rows live in the same class as the sounds but have no fade time, so the binding can
// take all their arguments.
int KVEX_AIScriptAPI_hud_setCursorVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::SetCursorVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCursorPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::SetCursorPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCursorPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::GetCursorPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_forceCursorShape(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&HS::ForceCursorShape>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
