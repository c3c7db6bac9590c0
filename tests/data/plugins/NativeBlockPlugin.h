// What the block test plug-in (NativeBlockPlugin.cpp) hands its tests through its entry
// "GetPlugin": its package of native functions, which move whole blocks of vertices, pixels and
// file bytes through the engine's native-only entries and keep an object through a static handle.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

struct NativeBlockPlugin {
    // 0 "writePositions" (hMesh, nSubset): vertex k of the subset's vertex buffer moves to
    //   (k, 2k, k + 0.5) in one block, under a write lock it takes and releases; the vertex count.
    // 1 "pastePixels" (hPixelMap, nRed1, nGreen1, nBlue1, nRed2, nGreen2, nBlue2): the left half
    //   of the map opaque in the first colour, the right half in the second, pasted in one block
    //   under a lock, then read back through the map's own memory; the last pixel's red, green,
    //   blue and alpha.
    // 2 "keep" (hObject): a static handle of the object, kept by the plug-in; whether it got one.
    // 3 "recall" (): a handle of the kept object.
    // 4 "release" (): gives the static handle back.
    // 5 "copyFile" (sFileName, nRoom, nBytes): the file's bytes copied into the plug-in's memory
    //   (64 KiB filled with 0xEE), refused past nRoom bytes; bOK and the top 24 bits of the FNV-1a
    //   hash of the memory's first nBytes bytes.
    // 6 "createFile" (sFileName, sText): a cache file of the text's bytes; bOK.
    // 7 "writeTriangles" (hMesh, nSubset, x0, y0, z0, x1, y1, z1, x2, y2, z2): vertex k of the
    //   subset's vertex buffer takes corner k % 3, in one block under a write lock; the vertex count.
    // Each gives nothing when the engine offers no function it needs.
    const KVEX::AIFunction* pFunctions;
    unsigned int iFunctionCount;
};

typedef NativeBlockPlugin* (*NativeBlockPluginEntry)();
