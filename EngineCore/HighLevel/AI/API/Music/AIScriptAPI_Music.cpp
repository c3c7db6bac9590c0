// The "music" package: its tables and bindings, each one call of AIScriptAPIMusic on the scene of
// its first argument.
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPIMusic.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes the music operations to Lua. The .def list fills the function table here and declares
// the bindings in the header, so the two stay in step. Each binding reads its scene handle from
// argument 1, reads the remaining arguments by position, makes one call of AIScriptAPIMusic, then
// pushes one result or returns 0 for none.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

// The mask admits scene handles alone, which is what makes the cast to Scene valid. A null scene
// needs no test in the bindings, since AIScriptAPIMusic accepts it.
Scene* ReadMusicScene(lua_State* state) {
    return static_cast<Scene*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleScene)));
}
}  // namespace

// Must stay below the tables it names and above oInstance, whose constant initialisation needs the
// constructor already defined.
constexpr AIScriptAPI_Music::AIScriptAPI_Music() : AIScriptAPIPackage("music", kFunctions, kConstants) {}

const AIScriptAPI_Music AIScriptAPI_Music::oInstance;

int AIScriptAPI_music_play(lua_State* state) {
    // The initial progress counts only when it is the last of exactly four arguments.
    const float progress = lua_gettop(state) == 4 ? ReadNumberArgument(state, 4) : 0.0f;
    // With arguments scene, 2, 1.5, 0.25 the music at index 2 fades in over 1.5 seconds from a
    // quarter of its length; without the last argument it starts at 0.
    AIScriptAPIMusic::Play(ReadMusicScene(state), ReadIntegerArgument(state, 2), ReadNumberArgument(state, 3), progress);
    return 0;
}
int AIScriptAPI_music_pause(lua_State* state) {
    AIScriptAPIMusic::Pause(ReadMusicScene(state), ReadNumberArgument(state, 2));
    return 0;
}
int AIScriptAPI_music_resume(lua_State* state) {
    AIScriptAPIMusic::Resume(ReadMusicScene(state), ReadNumberArgument(state, 2));
    return 0;
}
int AIScriptAPI_music_stop(lua_State* state) {
    AIScriptAPIMusic::Stop(ReadMusicScene(state), ReadNumberArgument(state, 2));
    return 0;
}
int AIScriptAPI_music_setVolume(lua_State* state) {
    // The volume comes before the fade time; both are plain numbers, so swapped arguments would go
    // unnoticed.
    AIScriptAPIMusic::SetVolume(ReadMusicScene(state), ReadNumberArgument(state, 2), ReadNumberArgument(state, 3));
    return 0;
}
int AIScriptAPI_music_getPlaybackProgress(lua_State* state) {
    return PushNumberResult(state, AIScriptAPIMusic::GetPlaybackProgress(ReadMusicScene(state)));
}
int AIScriptAPI_music_playAdditional(lua_State* state) {
    // A named local, so that the text stays alive until PlayAdditional has returned; that function
    // receives a view and not a copy.
    const TextArgument name(state, 2);
    return PushBooleanResult(state,
                             AIScriptAPIMusic::PlayAdditional(ReadMusicScene(state), name.Get(), ReadNumberArgument(state, 3)));
}
int AIScriptAPI_music_enableSpectrumAnalyzer(lua_State* state) {
    AIScriptAPIMusic::EnableSpectrumAnalyzer(ReadMusicScene(state), ReadBooleanArgument(state, 2));
    return 0;
}
int AIScriptAPI_music_getSpectrumLevel(lua_State* state) {
    // The second argument is read as an integer, to match the u32 frequency.
    return PushNumberResult(state,
                            AIScriptAPIMusic::GetSpectrumLevel(ReadMusicScene(state), ReadIntegerArgument(state, 2)));
}

}  // namespace EngineCore
}  // namespace Velmora
