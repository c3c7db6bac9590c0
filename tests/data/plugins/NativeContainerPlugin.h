// What the container test plug-in (NativeContainerPlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which build and read script tables and
// hashtables through the engine's table and hashtable functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeContainerPlugin {
    // "fill" (hTable, hHashTable): appends 1.5, "two", true and a new table holding "inner" to the
    // table, adds b = 2, 12 = "twelve" and list = a copy of the table to the hashtable, and
    // returns the table's size; "range" (hTable, nIndex, nCount): the table's getRangeAt into an
    // array of exactly nCount entries (at most 16), returned as its results. Each fills the
    // plug-in's table on first use and gives nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeContainerPlugin* (*NativeContainerPluginEntry)();
