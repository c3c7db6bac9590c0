// MeshRayPicking: the segment walk over the subsets' triangles.
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

bool MeshRayPicking::GetCorner(const Subset& subset, u32 corner, Vector3& position) {
    u32 vertex = corner;
    if (subset.pIndices) {
        // The offset is computed in size_t so that a large corner number does not wrap in 32 bits
        // where size_t is wider. The memcpy reads below accept an unaligned index buffer.
        const u8* at = static_cast<const u8*>(subset.pIndices) + static_cast<size_t>(corner) * subset.iIndexSize;
        if (subset.iIndexSize == 2) {
            u16 index;
            std::memcpy(&index, at, sizeof(index));
            vertex = index;
        } else if (subset.iIndexSize == 4) {
            std::memcpy(&vertex, at, sizeof(vertex));
        } else {
            return false;
        }
    }
    // Covers both paths: an index read from the buffer and, without indices, the corner number
    // itself.
    if (vertex >= subset.iVertexCount) return false;
    std::memcpy(&position, static_cast<const u8*>(subset.pPositions) + static_cast<size_t>(vertex) * subset.iStride,
                sizeof(position));
    return true;
}

bool MeshRayPicking::SearchIntersectingSubsets(const Mesh& mesh, const Ray3& ray, Array<u32>& subsets,
                                               Array<float>* distances, Array<u32>* triangles) {
    if (!ray.Intersect(mesh.oBoundingSphere) || mesh.iSubsetCount == 0) return false;
    const bool firstHitOnly = !distances && !triangles;
    bool found = false;
    for (u32 s = 0; s < mesh.iSubsetCount; ++s) {
        const Subset& subset = mesh.pSubsets[s];
        // A skipped subset still counts, so the numbers reported remain positions in pSubsets.
        if (!subset.pPositions) continue;
        const u32 corners = subset.pIndices ? subset.iIndexCount : subset.iVertexCount;
        // An incomplete last triangle is ignored: with 7 corners, first takes 0 and 3, and 6 fails
        // because 8 < 7 is false.
        for (u32 first = 0; first + 2 < corners; first += 3) {
            Vector3 a, b, c;
            if (!GetCorner(subset, first, a) || !GetCorner(subset, first + 1, b) || !GetCorner(subset, first + 2, c))
                continue;
            float sqrDist = 0.0f;
            if (!ray.Intersect(a, b, c, sqrDist, true)) continue;
            found = true;
            subsets.Add(s);
            // Leaves only the triangle loop, so later subsets are still searched. Otherwise every
            // hit adds to each given list, which keeps their entries aligned.
            if (firstHitOnly) break;
            if (distances) distances->Add(sqrDist);
            if (triangles) triangles->Add(first / 3);
        }
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
