// Segment picking against the triangle lists of a mesh's subsets, read as locked buffers give
// them: the whole mesh is first rejected by its bounding sphere, then every triangle is tested with
// back faces culled. Distances come back squared, from the segment's start.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class MeshRayPicking {
public:
    // One subset's triangle list: corner t of triangle n is vertex 3n + t, or the index at 3n + t
    // when the subset is indexed.
    struct Subset {
        const void* pPositions = nullptr;
        // Bytes from one vertex position to the next.
        u32 iStride = sizeof(Vector3);
        u32 iVertexCount = 0;
        const void* pIndices = nullptr;
        // 2 or 4 bytes per index.
        u8 iIndexSize = 2;
        u32 iIndexCount = 0;
    };
    struct Mesh {
        Sphere oBoundingSphere;
        const Subset* pSubsets = nullptr;
        u32 iSubsetCount = 0;
    };

    // Appends the hits of the segment: with neither optional list, each hit subset once, in subset
    // order; otherwise one entry per hit triangle in every list given (subset, squared distance,
    // triangle number). False when the segment misses the bounding sphere or hits nothing. A
    // triangle with a corner index beyond the vertices is passed over.
    static bool SearchIntersectingSubsets(const Mesh& mesh, const Ray3& ray, Array<u32>& subsets,
                                          Array<float>* distances, Array<u32>* triangles);
    // The position of corner number corner (3n + t for corner t of triangle n); false when its
    // index lies beyond the vertices or the index size is neither 2 nor 4.
    static bool GetCorner(const Subset& subset, u32 corner, Vector3& position);
};

}  // namespace EngineCore
}  // namespace Velmora
