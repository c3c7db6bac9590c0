// The "hud" package's operations on the components that show media or a value, free of Lua so
// that the script rows and their native twins call the same code: movie components (their clip,
// its playback and colour key), render-map and pixel-map components, progress bars and sliders.
// The movie rows but the clip setters act on movie components alone, the progress setters on
// progress bars, the slider rows on sliders; the others on the same slot of whatever component
// they are given. A null component, or one of another kind where the kind counts, makes a setter
// do nothing and a getter give its row's default.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDElement;

class AIScriptAPIHUDMedia {
public:
    // The clip goes first, whatever follows. A movie of the current pack by its name as given (no
    // folder of the running model); no name leaves the component without movie and is true.
    static bool SetMovieClip(HUDElement* component, StringView name);
    // A temporary movie of a file or address; false when it does not open, no path included.
    static bool SetMovieExternalClip(HUDElement* component, StringView path);
    // 0 to 255 of the buffered and the played part; the cursor in milliseconds.
    static float GetMovieBufferingProgress(HUDElement* component);
    static float GetMoviePlaybackProgress(HUDElement* component);
    static float GetMoviePlaybackCursor(HUDElement* component);
    // Each component keeps its low 8 bits; a tolerance whose bit 15 is set (a negative one)
    // switches the key off, another keys red, green and blue within that tolerance.
    static void SetMovieTransparentColor(HUDElement* component, u32 red, u32 green, u32 blue, u32 tolerance);
    static void PlayMovie(HUDElement* component);
    static void PauseMovie(HUDElement* component);
    // Back to the start, paused.
    static void StopMovie(HUDElement* component);

    // No name removes the map; a name that finds none keeps it.
    static void SetRenderMap(HUDElement* component, StringView name);
    static String GetRenderMapName(HUDElement* component);
    static void SetPixelMap(HUDElement* component, StringView name);
    static String GetPixelMapName(HUDElement* component);
    // A pixel map handle for the "pixelmap" package, nil for none.
    static AIScriptAPIHandleResult GetPixelMap(HUDElement* component);

    // Bytes: the low 8 bits of the truncated number, stored on progress bars, read on any kind
    // (the type byte is the slider's too).
    static void SetProgressValue(HUDElement* component, u32 value);
    static u32 GetProgressValue(HUDElement* component);
    static void SetProgressType(HUDElement* component, u32 type);
    static u32 GetProgressType(HUDElement* component);

    static void SetSliderType(HUDElement* component, u32 type);
    static u32 GetSliderType(HUDElement* component);
    // Signed 16 bits each, stored as given; the value stays as it is until it is set again.
    static void SetSliderRange(HUDElement* component, u32 minimum, u32 maximum);
    // Nil, nil for anything but a slider.
    static AIScriptAPIHUDPair GetSliderRange(HUDElement* component);
    // Signed 16 bits, clamped to the range; the minimum wins over a smaller maximum.
    static void SetSliderValue(HUDElement* component, u32 value);
    static float GetSliderValue(HUDElement* component);
    // No name removes the thumb (true); a name that loads no texture keeps it (false).
    static bool SetSliderThumbImage(HUDElement* component, StringView name);
    // No action removes it; an action of another HUD changes nothing.
    static void SetSliderOnChangedAction(HUDElement* component, HUDAction* action);
};

}  // namespace EngineCore
}  // namespace Velmora
