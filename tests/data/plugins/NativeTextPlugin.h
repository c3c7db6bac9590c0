// What the text test plug-in (NativeTextPlugin.cpp) hands its tests through its entry "GetPlugin":
// its package of native functions, which format, hash and split texts through the engine's string
// functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeTextPlugin {
    // "describe" (sText, nNumber, hTable): returns the line string.format ( "%s x %.2f = %02x%02x",
    // sText, nNumber, 0, 255 ), its string.md5 and, after string.explode of sText at ";" into the
    // table, the table's size. It gives nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeTextPlugin* (*NativeTextPluginEntry)();
