// What the native package test plug-in (NativePackagePlugin.cpp) hands its tests through its
// entry "GetPlugin": its own engine API table with the pairs the engine offered it, and its
// package of native functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"

struct NativePackagePlugin {
    struct Pair {
        unsigned int iIdentifier;
        KVEX::AINativeFunction pFunction;
    };

    // The plug-in's table: it keeps every pair offered, in order.
    KVEX::AIEngineAPI* pTable;
    unsigned int (*GetPairCount)();
    const Pair* (*GetPairs)();
    // Forgets the pairs, then has the table filled by the program's exported entry, found by name
    // as any library loaded into the program finds it; false when the entry is not there.
    bool (*FillTableThroughProgram)();
    // The package: "sum" (the numbers of its arguments), "truth" (the truth of each argument),
    // "pairs" (how many pairs the table holds).
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativePackagePlugin* (*NativePackagePluginEntry)();
