// Where the memory of the scripts' Lua states comes from: the engine's allocation front, in the
// "AI" category, through an allocator Lua calls for every block it takes, resizes or gives back.
#pragma once

#include <cstddef>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// A block of newSize bytes holding the first min(oldSize, newSize) bytes of block (which may be
// null); null, block untouched, when memory runs out. newSize is never 0.
void* LUAMemoryWrapper_realloc(void* block, u32 oldSize, u32 newSize);
// Gives back a block of size bytes.
void LUAMemoryWrapper_free(void* block, u32 size);
// How full the Lua memory pools are, 0 to 1: the front has no bounded pools, so always 0.
float LUAMemoryWrapper_GetMemoryPoolsLoad();

// The allocator handed to lua_newstate (userData is not used). Lua expects a shrink to succeed:
// when the front cannot move a block to a smaller one, the block stays where it is (still
// counted at its old size).
void* LUAMemoryWrapper_Allocate(void* userData, void* block, size_t oldSize, size_t newSize);

}  // namespace EngineCore
}  // namespace Velmora
