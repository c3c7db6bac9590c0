// What the XML test plug-in (NativeXMLPlugin.cpp) hands its tests through its entry "GetPlugin":
// its package of native functions, which build XML documents through the engine's xml functions.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeXMLPlugin {
    // "inventory" (sOwner, nCount): a new document whose root "inventory" has the attribute owner
    // = sOwner and nCount children <item slot="i">i + 1</item> (i from 0), given back as its
    // document handle. It gives nothing when the engine offers no function.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeXMLPlugin* (*NativeXMLPluginEntry)();
