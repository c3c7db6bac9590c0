// The "music" package's native bindings, each one call of AIScriptAPIMusic as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPIMusic.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Gives native code the music operations, one call of AIScriptAPIMusic per function. This helper
// turns args[0] into the scene, limited to scene handles so that the cast holds; the other
// arguments follow from index 1, one lower than on the Lua stack. Functions without a result
// return 0 and leave results alone, while the rest write results[0] and return what the writer
// gives back. A handle that resolves to null is passed on, as AIScriptAPIMusic deals with it.
Scene* ReadNativeMusicScene(int argc, const KVEX::AIVariable* args) {
    return static_cast<Scene*>(ReadNativeHandle(argc, args, 0, 1u << AIStack::kHandleScene));
}
}  // namespace

int KVEX_AIScriptAPI_music_play(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The same rule as in the Lua twin: the count must be exactly 4. With 3 or 5 arguments the
    // music starts at 0.
    const float progress = argc == 4 ? ReadNativeNumber(argc, args, 3) : 0.0f;
    AIScriptAPIMusic::Play(ReadNativeMusicScene(argc, args), ReadNativeInteger(argc, args, 1),
                           ReadNativeNumber(argc, args, 2), progress);
    return 0;
}
int KVEX_AIScriptAPI_music_pause(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIScriptAPIMusic::Pause(ReadNativeMusicScene(argc, args), ReadNativeNumber(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_music_resume(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIScriptAPIMusic::Resume(ReadNativeMusicScene(argc, args), ReadNativeNumber(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_music_stop(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIScriptAPIMusic::Stop(ReadNativeMusicScene(argc, args), ReadNativeNumber(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_music_setVolume(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Volume at index 1, fade time at index 2, the order in which SetVolume takes them.
    AIScriptAPIMusic::SetVolume(ReadNativeMusicScene(argc, args), ReadNativeNumber(argc, args, 1),
                                ReadNativeNumber(argc, args, 2));
    return 0;
}
int KVEX_AIScriptAPI_music_getPlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeNumber(results[0], AIScriptAPIMusic::GetPlaybackProgress(ReadNativeMusicScene(argc, args)));
}
int KVEX_AIScriptAPI_music_playAdditional(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The boolean tells whether the request was accepted: true also for an empty name, which stops
    // the music when the scene has a sound manager.
    return WriteNativeBoolean(results[0], AIScriptAPIMusic::PlayAdditional(ReadNativeMusicScene(argc, args),
                                                                           ReadNativeText(argc, args, 1),
                                                                           ReadNativeNumber(argc, args, 2)));
}
int KVEX_AIScriptAPI_music_enableSpectrumAnalyzer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // No row of the .def list stands behind this function or the next, so their declarations in
    // the header are written out and must be kept in step by hand.
    AIScriptAPIMusic::EnableSpectrumAnalyzer(ReadNativeMusicScene(argc, args), ReadNativeBoolean(argc, args, 1));
    return 0;
}
int KVEX_AIScriptAPI_music_getSpectrumLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeNumber(results[0], AIScriptAPIMusic::GetSpectrumLevel(ReadNativeMusicScene(argc, args),
                                                                            ReadNativeInteger(argc, args, 1)));
}

}  // namespace EngineCore
}  // namespace Velmora
