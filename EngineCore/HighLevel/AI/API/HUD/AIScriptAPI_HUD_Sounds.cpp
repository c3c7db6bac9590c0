// The "hud" package's sound and cursor rows: each one call of AIScriptAPIHUDSounds. A fade time
// is read only when the call gives enough arguments, and is 0 otherwise.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDSounds.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HS = AIScriptAPIHUDSounds;

GamePlayer* ReadSoundUser(lua_State* state) { return AIScriptAPIArgument<GamePlayer*>(state, 1).Get(); }

// The fade time at index, when the call has at least that many arguments.
float ReadFadeTime(lua_State* state, int index) {
    return lua_gettop(state) >= index ? ReadNumberArgument(state, index) : 0.0f;
}
// A sound operation with its fade time as third argument.
template <void (*Operation)(GamePlayer*, u32, float)>
int WithFade(lua_State* state) {
    Operation(ReadSoundUser(state), ReadIntegerArgument(state, 2), ReadFadeTime(state, 3));
    return 0;
}
}  // namespace

int AIScriptAPI_hud_setSoundBank(lua_State* state) { return AIScriptAPIBinding<&HS::SetSoundBank>(state); }
int AIScriptAPI_hud_getSoundBankName(lua_State* state) { return AIScriptAPIBinding<&HS::GetSoundBankName>(state); }
int AIScriptAPI_hud_playSound(lua_State* state) {
    HS::PlaySound(ReadSoundUser(state), ReadIntegerArgument(state, 2), ReadNumberArgument(state, 3),
                  ReadBooleanArgument(state, 4), ReadFadeTime(state, 5));
    return 0;
}
int AIScriptAPI_hud_pauseSound(lua_State* state) { return WithFade<&HS::PauseSound>(state); }
int AIScriptAPI_hud_resumeSound(lua_State* state) { return WithFade<&HS::ResumeSound>(state); }
int AIScriptAPI_hud_stopSound(lua_State* state) { return WithFade<&HS::StopSound>(state); }
int AIScriptAPI_hud_stopAllSounds(lua_State* state) {
    HS::StopAllSounds(ReadSoundUser(state), ReadFadeTime(state, 2));
    return 0;
}
int AIScriptAPI_hud_setSoundVolume(lua_State* state) {
    HS::SetSoundVolume(ReadSoundUser(state), ReadIntegerArgument(state, 2), ReadNumberArgument(state, 3),
                       ReadFadeTime(state, 4));
    return 0;
}
int AIScriptAPI_hud_getSoundPlaybackProgress(lua_State* state) {
    return AIScriptAPIBinding<&HS::GetSoundPlaybackProgress>(state);
}
int AIScriptAPI_hud_isSoundPlaying(lua_State* state) { return AIScriptAPIBinding<&HS::IsSoundPlaying>(state); }
int AIScriptAPI_hud_isSoundPaused(lua_State* state) { return AIScriptAPIBinding<&HS::IsSoundPaused>(state); }
int AIScriptAPI_hud_getSoundName(lua_State* state) { return AIScriptAPIBinding<&HS::GetSoundName>(state); }
int AIScriptAPI_hud_setCursorVisible(lua_State* state) { return AIScriptAPIBinding<&HS::SetCursorVisible>(state); }
int AIScriptAPI_hud_setCursorPosition(lua_State* state) { return AIScriptAPIBinding<&HS::SetCursorPosition>(state); }
int AIScriptAPI_hud_getCursorPosition(lua_State* state) { return AIScriptAPIBinding<&HS::GetCursorPosition>(state); }
int AIScriptAPI_hud_forceCursorShape(lua_State* state) { return AIScriptAPIBinding<&HS::ForceCursorShape>(state); }

}  // namespace EngineCore
}  // namespace Velmora
