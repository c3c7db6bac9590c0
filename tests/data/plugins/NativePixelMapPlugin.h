// What the pixel map test plug-in (NativePixelMapPlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which paint a pixel map through the engine's
// pixel map functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativePixelMapPlugin {
    // "paint" (hPixelMap, nRed1, nGreen1, nBlue1, nRed2, nGreen2, nBlue2): fills the map's left
    // half with the first opaque colour and its right half with the second, in replace mode
    // without outline, and unlocks it (which uploads the canvas); gives the red, green, blue and
    // alpha the map then holds at its last pixel, or nothing when the engine offers no function
    // or the map does not lock.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativePixelMapPlugin* (*NativePixelMapPluginEntry)();
