// What the log test plug-in (NativeLogPlugin.cpp) hands its tests through its entry "GetPlugin":
// its package of native functions, which call the engine back through the plug-in's own table.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeLogPlugin {
    // "say" (...): logs its arguments through the engine's log.message, as a plug-in author
    // would, and returns nothing; "enabled": the engine's log.isEnabled. Each fills the plug-in's
    // table on first use and gives false (say: nothing logged) when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeLogPlugin* (*NativeLogPluginEntry)();
