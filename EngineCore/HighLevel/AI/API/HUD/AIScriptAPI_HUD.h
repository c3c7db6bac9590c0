// The "hud" script package: each user's HUD built from templates and components, its actions
// and timers, tags, tree defaults, containers, focus, modal mode and what lies under a point, and
// what every component has (geometry, colours, shape, flags, event actions, screen-space points,
// offscreen outputs), the text properties of the components that show text, what labels, edit
// boxes, check boxes and buttons have of their own, the components that show media or a value
// (movies, render maps, pixel maps, progress bars, sliders), and the rows kept for older scripts.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_HUD : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_HUD oInstance;

private:
    constexpr AIScriptAPI_HUD();
};

// The bindings, one per row (AIScriptAPI_HUD.def); the operations are AIScriptAPIHUD's and, for
// the component rows (AIScriptAPI_HUD_Component.cpp), AIScriptAPIHUDComponent's, for the text
// and per-kind rows (AIScriptAPI_HUD_Text.cpp) AIScriptAPIHUDText's and AIScriptAPIHUDControls',
// for the media and value rows (AIScriptAPI_HUD_Media.cpp) AIScriptAPIHUDMedia's.
// Users are handles of kind 3, components 5, actions 6, timers 7.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"

// The native twins (AIScriptAPI_HUD_*Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"

}  // namespace EngineCore
}  // namespace Velmora
