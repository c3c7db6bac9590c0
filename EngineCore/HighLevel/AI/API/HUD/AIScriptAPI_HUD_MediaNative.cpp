// The "hud" package's movie, render-map, pixel-map, progress and slider natives, each the same
// AIScriptAPIHUDMedia call as its script twin, and the natives of the rows that do nothing, which
// no slot of the native table offers.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDMedia.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NM = AIScriptAPIHUDMedia;
}  // namespace

// Offers the movie, map, progress and slider operations to native callers, who pass an argument
// count, an argument array and a result array instead of a Lua state. Most of the functions hand
// all three to AIScriptAPINativeBinding, which runs the NM function named in its template
// argument, and return its int. The same class stands behind the Lua functions, so a change of
// behaviour made there reaches both ways of calling. The last four functions do no work and return
// 0.
int KVEX_AIScriptAPI_hud_setMovieClip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetMovieClip>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setMovieExternalClip(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetMovieExternalClip>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getMovieBufferingProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetMovieBufferingProgress>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getMoviePlaybackProgress(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetMoviePlaybackProgress>(argc, args, results);
}
// Shares its shape with the progress natives above, so a mix-up of the template arguments could
// compile and simply report the wrong quantity.
int KVEX_AIScriptAPI_hud_getMoviePlaybackCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetMoviePlaybackCursor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setMovieTransparentColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetMovieTransparentColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_playMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::PlayMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_pauseMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::PauseMovie>(argc, args, results);
}
// Stopping a movie from here triggers no on-stop action set by a script, since
// setMovieOnStopAction below discards what it is given.
int KVEX_AIScriptAPI_hud_stopMovie(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::StopMovie>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setRenderMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetRenderMap>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getRenderMapName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetRenderMapName>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setPixelMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetPixelMap>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getPixelMapName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetPixelMapName>(argc, args, results);
}
// Bound to GetPixelMap itself, while the native two above it gives the name. Keep the pairing the
// same as in the Lua functions, or a script would get a different kind of value depending on how
// it is called.
int KVEX_AIScriptAPI_hud_getPixelMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetPixelMap>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setProgressValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetProgressValue>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getProgressValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetProgressValue>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setProgressType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetProgressType>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getProgressType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetProgressType>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setSliderType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetSliderType>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getSliderType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetSliderType>(argc, args, results);
}
// The range and the value have separate setters, and no wrapper calls the other. Whether a value
// is held within a new range is decided in NM, so the order of the two calls matters only as far
// as that code makes it.
int KVEX_AIScriptAPI_hud_setSliderRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetSliderRange>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getSliderRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetSliderRange>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setSliderValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetSliderValue>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getSliderValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::GetSliderValue>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setSliderThumbImage(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetSliderThumbImage>(argc, args, results);
}
// The action argument goes through the binding like any other. Nothing is called back from here.
int KVEX_AIScriptAPI_hud_setSliderOnChangedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NM::SetSliderOnChangedAction>(argc, args, results);
}

// The parameters are unnamed because none is used. results is the caller's own array, so its old
// content stays in place, and the returned 0 is all the caller gets.
int KVEX_AIScriptAPI_hud_setMovieOnStopAction(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }
// Has the same signature as the working natives, so it fits wherever a pointer to one of them is
// expected.
int KVEX_AIScriptAPI_hud_deprecatedFunction(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }
// Takes any count of arguments, zero included, because neither argc nor args is read.
int KVEX_AIScriptAPI_hud_setComponentPositionUnits(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }
int KVEX_AIScriptAPI_hud_setComponentSizeUnits(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }

}  // namespace EngineCore
}  // namespace Velmora
