// What the sound test plug-in (NativeSoundPlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which play and watch the sounds of an object's bank
// through the engine's sound functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeSoundPlugin {
    // "ring" (hObject, nSoundIndex, nVolume): plays the sound once at the volume, priority 1;
    // "hush" (hObject, nSoundIndex): stops it; "listen" (hObject, nSoundIndex): whether it plays and
    // its playback progress. Each gives nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeSoundPlugin* (*NativeSoundPluginEntry)();
