// What the mesh subset's welding and normal operations share: the positions of a locked vertex
// buffer and the array of their distances from a corner, sorted for the neighbour search.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class GFXVertexBuffer;

namespace GFXMeshSubsetWelding {

// Distances closer than this are neighbours in the search.
constexpr float kDistanceTolerance = 0.001f;

// The positions of every vertex of a buffer locked from its first vertex.
std::vector<Vector3> ReadPositions(const GFXVertexBuffer& buffer, u32 count);
// Fills sorted with {number, distance of points[number] from origin}, in ascending distance. A
// distance that is not a number is stored as infinity, so that the order stays total; it is
// within no tolerance of anything.
void BuildSortedDistances(const std::vector<Vector3>& points, const Vector3& origin, GFXMeshSubsetIndexDistArray& sorted,
                          std::vector<float>& distances);
// Whether two positions differ by less than tolerance on each axis.
inline bool PositionsClose(const Vector3& a, const Vector3& b, float tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

}  // namespace GFXMeshSubsetWelding
}  // namespace EngineCore
}  // namespace Velmora
