// What the scene test plug-in (NativeScenePlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which dress a scene through the engine's scene
// functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeScenePlugin {
    // "dress" (hScene, hObject, sTag, sModel, nRed, nGreen, nBlue): tags the object with sTag,
    // makes a runtime object of the model sModel, sets the background colour and empties the six
    // sky box faces; gives the runtime object's handle, or nothing when the engine offers no
    // function or a step fails.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeScenePlugin* (*NativeScenePluginEntry)();
