// The "hud" package's movie, render-map, pixel-map, progress and slider rows, each one call of
// AIScriptAPIHUDMedia, and the rows that do nothing: the movie's on-stop action, the deprecated
// default colours and key actions, and the position and size units (always percent).
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDMedia.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HM = AIScriptAPIHUDMedia;
}  // namespace

// Exposes the HUD's movie, map, progress and slider operations to Lua as plain C functions. Lua
// calls one with its state, AIScriptAPIBinding runs the HM function named in its template
// argument, and the int that comes back tells Lua how many results to take from the stack. That
// int must be returned unchanged, or the script would see too few or too many values. The last
// four functions skip the binding and return 0. No state is kept here.
int AIScriptAPI_hud_setMovieClip(lua_State* state) { return AIScriptAPIBinding<&HM::SetMovieClip>(state); }
int AIScriptAPI_hud_setMovieExternalClip(lua_State* state) {
    return AIScriptAPIBinding<&HM::SetMovieExternalClip>(state);
}
int AIScriptAPI_hud_getMovieBufferingProgress(lua_State* state) {
    return AIScriptAPIBinding<&HM::GetMovieBufferingProgress>(state);
}
int AIScriptAPI_hud_getMoviePlaybackProgress(lua_State* state) {
    return AIScriptAPIBinding<&HM::GetMoviePlaybackProgress>(state);
}
// The cursor and the progress are two separate HM functions, not one value in two formats worked
// out here, so a change to one leaves the other as it was.
int AIScriptAPI_hud_getMoviePlaybackCursor(lua_State* state) {
    return AIScriptAPIBinding<&HM::GetMoviePlaybackCursor>(state);
}
int AIScriptAPI_hud_setMovieTransparentColor(lua_State* state) {
    return AIScriptAPIBinding<&HM::SetMovieTransparentColor>(state);
}
int AIScriptAPI_hud_playMovie(lua_State* state) { return AIScriptAPIBinding<&HM::PlayMovie>(state); }
int AIScriptAPI_hud_pauseMovie(lua_State* state) { return AIScriptAPIBinding<&HM::PauseMovie>(state); }
int AIScriptAPI_hud_stopMovie(lua_State* state) { return AIScriptAPIBinding<&HM::StopMovie>(state); }
int AIScriptAPI_hud_setRenderMap(lua_State* state) { return AIScriptAPIBinding<&HM::SetRenderMap>(state); }
int AIScriptAPI_hud_getRenderMapName(lua_State* state) { return AIScriptAPIBinding<&HM::GetRenderMapName>(state); }
int AIScriptAPI_hud_setPixelMap(lua_State* state) { return AIScriptAPIBinding<&HM::SetPixelMap>(state); }
int AIScriptAPI_hud_getPixelMapName(lua_State* state) { return AIScriptAPIBinding<&HM::GetPixelMapName>(state); }
// SetPixelMap has two reading sides, this one and GetPixelMapName. They are not interchangeable,
// since a script that expects a name would break if both were bound to the same function.
int AIScriptAPI_hud_getPixelMap(lua_State* state) { return AIScriptAPIBinding<&HM::GetPixelMap>(state); }
int AIScriptAPI_hud_setProgressValue(lua_State* state) { return AIScriptAPIBinding<&HM::SetProgressValue>(state); }
int AIScriptAPI_hud_getProgressValue(lua_State* state) { return AIScriptAPIBinding<&HM::GetProgressValue>(state); }
int AIScriptAPI_hud_setProgressType(lua_State* state) { return AIScriptAPIBinding<&HM::SetProgressType>(state); }
int AIScriptAPI_hud_getProgressType(lua_State* state) { return AIScriptAPIBinding<&HM::GetProgressType>(state); }
int AIScriptAPI_hud_setSliderType(lua_State* state) { return AIScriptAPIBinding<&HM::SetSliderType>(state); }
int AIScriptAPI_hud_getSliderType(lua_State* state) { return AIScriptAPIBinding<&HM::GetSliderType>(state); }
int AIScriptAPI_hud_setSliderRange(lua_State* state) { return AIScriptAPIBinding<&HM::SetSliderRange>(state); }
int AIScriptAPI_hud_getSliderRange(lua_State* state) { return AIScriptAPIBinding<&HM::GetSliderRange>(state); }
int AIScriptAPI_hud_setSliderValue(lua_State* state) { return AIScriptAPIBinding<&HM::SetSliderValue>(state); }
int AIScriptAPI_hud_getSliderValue(lua_State* state) { return AIScriptAPIBinding<&HM::GetSliderValue>(state); }
int AIScriptAPI_hud_setSliderThumbImage(lua_State* state) {
    return AIScriptAPIBinding<&HM::SetSliderThumbImage>(state);
}
// Hands over the action to use on later changes, in contrast to setMovieOnStopAction below, which
// accepts an action and drops it.
int AIScriptAPI_hud_setSliderOnChangedAction(lua_State* state) {
    return AIScriptAPIBinding<&HM::SetSliderOnChangedAction>(state);
}

// Kept for older scripts: they read nothing, change nothing and give nothing back.
int AIScriptAPI_hud_setMovieOnStopAction(lua_State*) { return 0; }
// Looks at neither its arguments nor the name it was called by, so one function can stand behind
// several rows. A script that assigns its result gets nil, because Lua fills in for the zero
// results.
int AIScriptAPI_hud_deprecatedFunction(lua_State*) { return 0; }
// The units argument is not even checked: a wrong value raises no error, and sizes and positions
// are read as before.
int AIScriptAPI_hud_setComponentPositionUnits(lua_State*) { return 0; }
int AIScriptAPI_hud_setComponentSizeUnits(lua_State*) { return 0; }

}  // namespace EngineCore
}  // namespace Velmora
