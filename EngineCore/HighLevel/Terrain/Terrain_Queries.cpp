// Terrain queries through the chunk tree: heights and normals, the ray and circle queries on the
// active nodes, the chunk height ranges, the threshold and the rebuilding of the tree.
#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A ray this close to vertical meets one node only.
constexpr float kVerticalRayCosine = 0.99f;
// A full turn in radians, as a float, for spacing the points of the projected circle.
constexpr float kTwoPi = 6.28318548f;

// Both edges count as inside and the height is ignored. A coordinate that is not a number fails
// the comparisons and so lies outside.
bool HorizontallyInside(const Box& box, float x, float z) {
    return x >= box.min.x && x <= box.max.x && z >= box.min.z && z <= box.max.z;
}
}  // namespace

// The threshold is held by the terrain and by its tree, so a change has to reach both or they
// disagree.
void Terrain::SetNodeScreenSizeThreshold(float threshold) {
    fNodeScreenSizeThreshold = threshold;
    oChunkTree.SetScreenSizeThreshold(threshold);
}

// The terrain's box is recomputed first because Build is handed the terrain and should find its
// current extent.
bool Terrain::RebuildChunkTree() {
    ComputeBoundingBox();
    return oChunkTree.Build(this);
}

// Refits a chunk's box to its height map after the heights change. Only the vertical extent is
// replaced; the terrain's box is recomputed only when this chunk may have moved its top or bottom.
void Terrain::UpdateChunkBoundingBoxAt(u32 index) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    // Has to come before the chunk's and the terrain's boxes are written, since concurrent readers
    // may still be using them.
    WaitForConcurrentReaders();
    Box box = chunk->GetBoundingBox();
    const float oldMin = box.min.y, oldMax = box.max.y;
    box.min.y = chunk->GetGeometryMap().ComputeMinHeight();
    box.max.y = chunk->GetGeometryMap().ComputeMaxHeight();
    chunk->SetBoundingBox(box);
    const Box& terrain = oBoundingBox;
    // The bottom moves if the chunk now reaches lower, or if it held the lowest point and has
    // risen. With the terrain's bottom at 0, a chunk going from 0 to 2 forces a recompute, while
    // one going from 1 to 2 does not. The reference names oBoundingBox itself, so both tests must
    // run before ComputeBoundingBox.
    const bool bottomMoved = box.min.y < terrain.min.y || (oldMin == terrain.min.y && box.min.y > terrain.min.y);
    const bool topMoved = box.max.y > terrain.max.y || (oldMax == terrain.max.y && box.max.y < terrain.max.y);
    if (!bottomMoved && !topMoved) return;
    ComputeBoundingBox();
    oChunkTree.SetTerrainBoundingBox(oBoundingBox);
}

// Outside the terrain's horizontal extent the result is false and height keeps the caller's value.
bool Terrain::GetHeight(float x, float z, float& height) const {
    if (!HorizontallyInside(oBoundingBox, x, z)) return false;
    height = oChunkTree.GetVertexHeight(x, z, true);
    return true;
}

bool Terrain::GetNormal(float x, float z, Vector3& normal) const {
    if (!HorizontallyInside(oBoundingBox, x, z)) return false;
    normal = oChunkTree.GetVertexNormal(x, z, true);
    return true;
}

bool Terrain::GetHeightAndNormal(float x, float z, float& height, Vector3& normal) const {
    if (!HorizontallyInside(oBoundingBox, x, z)) return false;
    oChunkTree.GetInterpolatedVertexHeightAndNormal(x, z, height, normal);
    return true;
}

// Tests the ray against the meshes of the tree's active nodes and keeps the smallest distance. The
// distance pointer may be null, and its target is left alone when nothing is hit.
bool Terrain::SearchNearestActiveNodeIntersection(const Ray3& ray, float* distance) const {
    const Vector3 direction = (ray.end - ray.start).GetNormalized();
    // The direction has unit length, so a vertical part above 0.99 means within about 8 degrees of
    // straight up or down.
    const bool vertical = std::fabs(direction.y) > kVerticalRayCosine;
    float best = FLT_MAX;
    bool found = false;
    Array<u32> subsets;
    Array<float> distances;
    for (u32 i = 0; i < oChunkTree.GetActiveNodeCount(); ++i) {
        const u32 node = oChunkTree.GetActiveNodeAt(i).iNode;
        const GFXMeshInstance* instance = oChunkTree.GetNodeMeshInstance(node);
        if (!instance) continue;
        const GFXMesh* mesh = instance->GetMesh();
        const Object* object = oChunkTree.GetNodeAt(node).pObject;
        const Vector3 origin = object->GetTransform().ComputeGlobalTranslation();
        subsets.RemoveAll(false);
        distances.RemoveAll(false);
        // The ray is moved into the node's space by subtracting its translation; rotation and
        // scale are not undone. Shifting both ends keeps lengths, so distances from different
        // nodes can be compared.
        if (!mesh->SearchIntersectingSubsets(Ray3(ray.start - origin, ray.end - origin), subsets, &distances, nullptr))
            continue;
        for (const float d : distances) best = d < best ? d : best;
        if (distance) *distance = best;
        found = true;
        // For a near-vertical ray the first node hit settles the answer; other rays must visit
        // every active node to find the nearest.
        if (vertical) return true;
    }
    return found;
}

// Appends to points without emptying it first. Fewer than three points make no circle, and the
// list is then left as it was.
bool Terrain::SearchActiveNodeProjectedCirclePoints(const Vector3& centre, float radius, u32 count,
                                                    Array<Vector3>& points) const {
    if (count < 3) return false;
    for (u32 i = 0; i < count; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated. With
        // a count of 4 and a radius of 10, the offsets in x and z are about (10, 0), (0, 10),
        // (-10, 0) and (0, -10).
        const float angle = float(i) * kTwoPi / float(count);
        const float x = centre.x + std::cos(angle) * radius, z = centre.z + std::sin(angle) * radius;
        // A point beyond the terrain's edge has no height to look up, so it takes the centre's.
        const float y = HorizontallyInside(oBoundingBox, x, z) ? oChunkTree.GetVertexHeight(x, z, true) : centre.y;
        points.Add(Vector3(x, y, z));
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
