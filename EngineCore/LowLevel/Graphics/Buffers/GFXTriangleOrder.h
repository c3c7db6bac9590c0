// The greedy triangle order of index buffers: after each triangle comes the first later triangle
// sharing the most indices with it, found through the triangles of each vertex so that large
// meshes are not quadratic.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// Reorders the triangleCount whole triangles of indices in place: from the first triangle on,
// the later triangle that shares the most index pairs with the current one (the first of equals)
// is exchanged with the one that follows the current one, which then becomes current. True when
// any exchange happened.
bool GFXReorderTriangles(u32* indices, u32 triangleCount);

}  // namespace EngineCore
}  // namespace Velmora
