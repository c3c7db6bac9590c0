// What the scene test plug-in (NativeScenePlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which dress a scene and give it an ocean and post
// effects through the engine's scene functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeScenePlugin {
    // "dress" (hScene, hObject, sTag, sModel, nRed, nGreen, nBlue): tags the object with sTag,
    // makes a runtime object of the model sModel, sets the background colour and empties the six
    // sky box faces; gives the runtime object's handle, or nothing when the engine offers no
    // function or a step fails.
    // "sea" (hScene, sTable, nFadeTime): creates an ocean of 32 x 32 units of 1 (waves tiling 20),
    // turns the monochrome filter full on (1, 1, 1, factor 1), sets the colour grading intensity to
    // 1 and its fade time to nFadeTime, and fades to the colour table sTable; gives createOcean's
    // answer, or nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeScenePlugin* (*NativeScenePluginEntry)();
