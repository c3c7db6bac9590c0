// What the scene events test plug-in (NativeSceneEventsPlugin.cpp) hands its tests through its
// entry "GetPlugin": its package of native functions, which pause a scene, give it activation
// zones and broadcast events to its objects through the engine's scene functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeSceneEventsPlugin {
    // "hold" (hScene, bPaused): pauses or resumes the scene; gives whether it is paused now.
    // "zone" (hScene, sName, nMinX, nMinY, nMinZ, nMaxX, nMaxY, nMaxZ): creates the activation
    // zone; gives createActivationZone's answer, then the scene's zone count.
    // "broadcast" (hScene, sAIModel, sEvent, ...): sends the event with the further values to the
    // scene's objects. Each gives nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};
