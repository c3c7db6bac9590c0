// The "hud" script package: each user's HUD built from templates and components, its actions
// and timers (their command streams, calls and ticks), its sounds and cursor, tags, tree
// defaults, containers, focus, modal mode and what lies under a point, and what every component
// has (geometry, colours, shape, flags, event actions, screen-space points, offscreen outputs),
// the text properties of the components that show text, what labels, edit boxes, check boxes
// and buttons have of their own, lists (items, cells, columns, selection and scrolling), the
// components that show media or a value (movies, render maps, pixel maps, progress bars,
// sliders), the default click actions and the rows kept for older scripts.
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
// for the list rows (AIScriptAPI_HUD_List.cpp) AIScriptAPIHUDList's, for the action and timer
// rows (AIScriptAPI_HUD_Actions.cpp) AIScriptAPIHUDActions', for the sound and cursor rows
// (AIScriptAPI_HUD_Sounds.cpp) AIScriptAPIHUDSounds', for the media and value rows
// (AIScriptAPI_HUD_Media.cpp) AIScriptAPIHUDMedia's.
// Users are handles of kind 3, components 5, actions 6, timers 7.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"

// The native twins (AIScriptAPI_HUD_Native.cpp and the family files beside it).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.def"

}  // namespace EngineCore
}  // namespace Velmora
