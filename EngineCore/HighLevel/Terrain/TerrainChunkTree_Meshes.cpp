// Terrain chunk tree: node meshes sampled from the chunks' geometry maps, with skirts under inner
// nodes, the cache of the most recent ones, and the height and normal lookups they sample with.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// 16-bit indices address fewer vertices than this.
constexpr u32 kShortIndexLimit = 65536;

// A NaN fails the first comparison and comes out as 0, so the casts in SampleAtOrBefore get a
// value in range whatever the position was.
float Clamp01(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

// The grid line (column or row) of an offset into an extent cut into count lines, kept on the grid.
u32 GridLine(float offset, float extent, u32 count) {
    // A box with min and max swapped still gives a positive extent.
    extent = std::fabs(extent);
    // Written as a negated comparison so that a NaN extent is caught along with zero, before it
    // becomes a divisor.
    if (!(extent > 0.0f)) return 0;
    const float f = float(count) * offset / extent;
    if (!(f > 0.0f)) return 0;
    return f < float(count - 1) ? u32(f) : count - 1;
}

// The sample at or before the fractions across the map (row along x, column along z); null for an
// empty map.
const TerrainGeometryMap::Element* SampleAtOrBefore(const TerrainGeometryMap& map, float fx, float fz) {
    const u32 size = map.GetSize();
    if (size == 0) return nullptr;
    // Truncation picks the earlier sample: with 33 samples a side, a fraction of 0.51 gives 16.32
    // and so sample 16. The index has to fit a u8, which holds for maps of up to 256 samples a
    // side.
    const u8 column = u8(Clamp01(fz) * float(size - 1));
    const u8 row = u8(Clamp01(fx) * float(size - 1));
    return &map.GetElement(column, row);
}

// Null for a node without an object, so callers can pass pObject unchecked and test the result
// alone.
ObjectShapeAttributes* ShapeOf(Object* object) {
    return object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
}
}  // namespace

// Finds the chunk under a world position by cutting the terrain box into the chunk grid, then the
// position's fractions inside that chunk. The outputs are written on success only. A position
// outside the box is held to an edge chunk, so its fractions can fall outside 0 to 1 and the
// reader of the map has to clamp them.
bool TerrainChunkTree::FindSample(float x, float z, const TerrainChunk*& chunk, float& fx, float& fz) const {
    if (!pTerrain || iChunksAlongX == 0 || iChunksAlongZ == 0) return false;
    const Box& box = oTerrainBoundingBox;
    const u32 column = GridLine(x - box.min.x, box.max.x - box.min.x, iChunksAlongX);
    const u32 row = GridLine(z - box.min.z, box.max.z - box.min.z, iChunksAlongZ);
    // Chunks are stored row after row along x: with 8 chunks along x, column 3 of row 2 is chunk 2
    // * 8 + 3 = 19.
    const u32 index = row * iChunksAlongX + column;
    if (index >= pTerrain->GetChunkCount()) return false;
    chunk = &pTerrain->GetChunkAt(index);
    const float w = float(iChunkWidth);
    // With chunks 32 wide and the box starting at 0, x = 70 lies in column 2, and fx is (70 - 64)
    // / 32 = 0.1875. A width of zero gives fraction 0 instead of a division by zero.
    fx = w > 0.0f ? (x - box.min.x - float(column) * w) / w : 0.0f;
    fz = w > 0.0f ? (z - box.min.z - float(row) * w) / w : 0.0f;
    return true;
}

// Returns 0 when no chunk or sample is found, which a caller cannot tell from ground at height 0.
float TerrainChunkTree::GetVertexHeight(float x, float z, bool interpolated) const {
    const TerrainChunk* chunk = nullptr;
    float fx = 0.0f, fz = 0.0f;
    if (!FindSample(x, z, chunk, fx, fz)) return 0.0f;
    const TerrainGeometryMap& map = chunk->GetGeometryMap();
    // The z fraction goes first, as the column does before the row in SampleAtOrBefore.
    if (interpolated) return map.GetInterpolatedHeight(fz, fx);
    const TerrainGeometryMap::Element* sample = SampleAtOrBefore(map, fx, fz);
    return sample ? sample->fHeight : 0.0f;
}

// Follows the same path as GetVertexHeight. Without a chunk or a sample the result has zero
// length, so it must not be normalised unchecked.
Vector3 TerrainChunkTree::GetVertexNormal(float x, float z, bool interpolated) const {
    const TerrainChunk* chunk = nullptr;
    float fx = 0.0f, fz = 0.0f;
    if (!FindSample(x, z, chunk, fx, fz)) return Vector3(0.0f, 0.0f, 0.0f);
    const TerrainGeometryMap& map = chunk->GetGeometryMap();
    if (interpolated) return map.GetInterpolatedNormal(fz, fx);
    const TerrainGeometryMap::Element* sample = SampleAtOrBefore(map, fx, fz);
    return sample ? TerrainGeometryMap::DecodeNormal(*sample) : Vector3(0.0f, 0.0f, 0.0f);
}

// One FindSample serves both values, so height and normal are read at the same place in the same
// chunk. Both outputs are set on failure too.
void TerrainChunkTree::GetInterpolatedVertexHeightAndNormal(float x, float z, float& height, Vector3& normal) const {
    const TerrainChunk* chunk = nullptr;
    float fx = 0.0f, fz = 0.0f;
    if (!FindSample(x, z, chunk, fx, fz)) {
        height = 0.0f;
        normal = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const TerrainGeometryMap& map = chunk->GetGeometryMap();
    height = map.GetInterpolatedHeight(fz, fx);
    normal = map.GetInterpolatedNormal(fz, fx);
}

// Fills one subset with a grid of w by w vertices and, for an inner node, four skirt strips of w
// vertices along its edges. The caller must have checked that pTerrain is set and its chunk size
// is above zero, as n is a divisor here. If a buffer cannot be created, the mesh is left with a
// subset without buffers.
void TerrainChunkTree::WriteNodeMesh(const Node& node, GFXMesh* mesh) {
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset) return;
    const bool inner = !node.IsLeaf();
    const u32 n = pTerrain->GetChunkSize(), w = n + 1;
    // With n = 32, w is 33: a leaf has 1089 vertices, and an inner node 1089 + 132 = 1221.
    const u32 vertexCount = w * w + (inner ? 4 * w : 0);
    const u32 gridIndices = 6 * n * n;
    // A skirt adds 6 indices per cell on four edges, 24 * n in all. With n = 32 that is 6144 + 768
    // = 6912.
    const u32 indexCount = inner ? n * (6 * n + 24) : gridIndices;
    GFXVertexBuffer* vertices = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0,
                                 vertexCount, &vertices)) {
        // The out pointer may be set even though Create reported failure, so it is checked and
        // released.
        if (vertices) vertices->Release();
        return;
    }
    GFXIndexBuffer* indices = nullptr;
    // The skirts can tip the choice: with n = 254 a leaf has 65025 vertices and fits 2-byte
    // indices, while an inner node has 65025 + 1020 = 66045 and needs 4 bytes.
    const u8 indexSize = vertexCount < kShortIndexLimit ? 2 : 4;
    if (!GFXIndexBuffer::Create(indexSize, GFXIndexBuffer::kUsageStatic, 0, indexCount, &indices)) {
        if (indices) indices->Release();
        vertices->Release();
        return;
    }

    const bool verticesLocked = vertices->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    // The index lock is tried only after the vertex lock, so indicesLocked alone vouches for both
    // below.
    const bool indicesLocked =
        verticesLocked && indices->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
    if (indicesLocked) {
        const Box& box = node.oBoundingBox;
        // Vertices are stored relative to the object's translation, while heights and normals are
        // looked up at origin plus offset, in world space. Without an object the centre of the
        // node's box serves as origin.
        const Vector3 origin = node.pObject ? node.pObject->GetTransform().ComputeGlobalTranslation()
                                            : Vector3((box.min.x + box.max.x) * 0.5f, 0.0f, (box.min.z + box.max.z) * 0.5f);
        // The spacing is taken from the x extent and used for z as well, so nodes are treated as
        // square. A box 128 wide with n = 32 gives step 4 and start -64.
        const float step = std::floor(std::fabs(box.max.x - box.min.x) / float(n));
        const float start = -float(n / 2) * step;
        const float lowest = oTerrainBoundingBox.min.y;
        // Grid vertex (i, j), or under it when skirt, at vertex index at.
        const auto write = [&](u32 at, u32 i, u32 j, bool skirt) {
            const float x = start + float(j) * step, z = start + float(i) * step;
            float h = GetVertexHeight(origin.x + x, origin.z + z, false);
            // The skirt hangs kSkirtDepth below the edge but is held at the terrain's lowest
            // point, so it does not stretch the mesh's bounds below the terrain's own.
            if (skirt) h = h - kSkirtDepth > lowest ? h - kSkirtDepth : lowest;
            *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, at) = Vector3(x, h, z);
            *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, at) =
                GetVertexNormal(origin.x + x, origin.z + z, false);
            *vertices->GetLockedComponent<Vector2>(GFXVertexBuffer::kTexCoord0, at) =
                Vector2(float(i) / float(n), float(j) / float(n));
        };
        // Here i counts along z and j along x, and the index i + j * w must stay equal to what v
        // computes below, or the triangles would join the wrong vertices.
        for (u32 i = 0; i <= n; ++i)
            for (u32 j = 0; j <= n; ++j) write(i + j * w, i, j, false);
        if (inner) {
            // Strip order is first z edge, last z edge, first x edge, last x edge. The triangles
            // further down rely on it through s0 to s3.
            for (u32 k = 0; k <= n; ++k) {
                write(w * w + k, 0, k, true);
                write(w * w + w + k, n, k, true);
                write(w * w + 2 * w + k, k, 0, true);
                write(w * w + 3 * w + k, k, n, true);
            }
        }

        const auto v = [w](u32 i, u32 j) { return i + j * w; };
        u32 at = 0;
        const auto triangle = [&](u32 a, u32 b, u32 c) {
            indices->SetLockedIndex(at++, a);
            indices->SetLockedIndex(at++, b);
            indices->SetLockedIndex(at++, c);
        };
        // The grid goes into the buffer before the skirts, because a limited draw count can only
        // leave out the end of it.
        for (u32 r = 0; r < n; ++r) {
            for (u32 k = 0; k < n; ++k) {
                // The cell's two triangles share the diagonal from (r, k) to (r + 1, k + 1) and
                // wind the same way. With w = 33 the first cell gives 0, 1, 34 and 34, 33, 0.
                triangle(v(r, k), v(r + 1, k), v(r + 1, k + 1));
                triangle(v(r + 1, k + 1), v(r, k + 1), v(r, k));
            }
        }
        if (inner) {
            // Draws limited to part of the buffer (the shadow maps') take the grid alone; every
            // other draw takes the skirts too, which close the cracks against coarser neighbours.
            indices->SetShadowDrawCount(indexCount < gridIndices ? indexCount : gridIndices);
            // First vertex of each strip: 1089, 1122, 1155 and 1188 when w is 33.
            const u32 s0 = w * w, s1 = s0 + w, s2 = s1 + w, s3 = s2 + w;
            // Opposite edges use opposite vertex orders, so that each skirt faces away from the
            // node. Copying one loop for another edge without swapping the order would turn that
            // skirt inwards.
            for (u32 k = 0; k < n; ++k) {
                triangle(v(0, k), s0 + k + 1, s0 + k);
                triangle(s0 + k + 1, v(0, k), v(0, k + 1));
            }
            for (u32 k = 0; k < n; ++k) {
                triangle(v(n, k), s1 + k, s1 + k + 1);
                triangle(s1 + k + 1, v(n, k + 1), v(n, k));
            }
            for (u32 k = 0; k < n; ++k) {
                triangle(v(k, 0), s2 + k, s2 + k + 1);
                triangle(s2 + k + 1, v(k + 1, 0), v(k, 0));
            }
            for (u32 k = 0; k < n; ++k) {
                triangle(v(k, n), s3 + k + 1, s3 + k);
                triangle(v(k + 1, n), s3 + k + 1, v(k, n));
            }
        }
    }
    if (indicesLocked) indices->Unlock();
    if (verticesLocked) vertices->Unlock();
    subset->SetVB(vertices);
    subset->SetIB(indices);
    // Comes after the buffers are unlocked and attached, since the bounds depend on the finished
    // vertices.
    mesh->ComputeBoundingVolumes();
    // Gives up the references from Create. From here on the buffers live through the subset.
    vertices->Release();
    indices->Release();
}

// Gives a node its mesh, from the cache or newly sampled, and hangs it on the shape of the node's
// object. The result is true on all paths, including when no mesh could be made, so it says
// nothing about success.
bool TerrainChunkTree::BuildNodeMesh(u32 node) {
    Node& n = *aNodes[node];
    if (!(n.iFlags & kNodeFlagMeshNeeded)) return true;
    GFXMesh* mesh = GetMeshFromLRUCache(node);
    if (mesh) {
        // A cached mesh is borrowed, whereas a new one comes with a reference of its own. Adding
        // one here lets the single Release at the end serve both cases.
        mesh->AddRef();
    } else {
        // A terrain of no cells per node has nothing to draw.
        ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
        if (pTerrain && pTerrain->GetChunkSize() > 0 && resources)
            mesh = static_cast<GFXMesh*>(resources->CreateTemporaryResource(Resource::kTypeMesh));
        if (!mesh) {
            // Cleared without a mesh too, so the attempt is not repeated until something raises
            // the flag again.
            n.iFlags &= ~u32(kNodeFlagMeshNeeded);
            return true;
        }
        // The cache holds the same pointer, so it sees the mesh once WriteNodeMesh has filled it.
        AddMeshToLRUCache(node, mesh);
        WriteNodeMesh(n, mesh);
    }
    if (ObjectShapeAttributes* shape = ShapeOf(n.pObject)) {
        // An instance left by an earlier mesh is reused, and one is created only for a shape that
        // has none.
        GFXMeshInstance* instance = shape->GetMeshInstance();
        if (instance)
            instance->SetMesh(mesh);
        else if (shape->CreateMeshInstance(mesh))
            instance = shape->GetMeshInstance();
        if (instance) {
            // Material slot 0 is enough, as WriteNodeMesh creates a single subset.
            instance->SetMaterial(0, pNodeMaterial);
            instance->SetRenderableFlags(instance->GetRenderableFlags() | GFXRenderable::kRenderableFlagTerrainNode);
        }
        n.pObject->Update(true);
    }
    mesh->Release();
    n.iFlags &= ~u32(kNodeFlagMeshNeeded);
    return true;
}

// Takes any index, unlike BuildNodeMesh. An instance emptied by DestroyNodeMesh counts as none.
GFXMeshInstance* TerrainChunkTree::GetNodeMeshInstance(u32 node) const {
    if (node >= aNodes.GetCount()) return nullptr;
    const ObjectShapeAttributes* shape = ShapeOf(aNodes[node]->pObject);
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    return instance && instance->GetMesh() ? instance : nullptr;
}

// Detaches the mesh but keeps the instance and any cache entry. With the flag raised, the next
// BuildNodeMesh can attach the cached mesh again without sampling the terrain.
void TerrainChunkTree::DestroyNodeMesh(u32 node) {
    Node& n = *aNodes[node];
    ObjectShapeAttributes* shape = ShapeOf(n.pObject);
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    if (instance && instance->GetMesh()) instance->SetMesh(nullptr);
    n.iFlags |= kNodeFlagMeshNeeded;
}

// Stops at the first node that stands for the chunk; a chunk without a node is ignored.
void TerrainChunkTree::EditionNeedsChunkMeshToBeLoaded(u32 chunk, bool load) {
    for (u32 i = 0; i < aNodes.GetCount(); ++i) {
        if (aNodes[i]->iChunk != s32(chunk)) continue;
        if (load)
            BuildNodeMesh(i);
        else
            DestroyNodeMesh(i);
        return;
    }
}

void TerrainChunkTree::AddMeshToLRUCache(u32 node, GFXMesh* mesh) {
    if (!mesh) return;
    // The second test keeps ItemAt(0) from being read in a cache that is full while holding
    // nothing.
    if (oMeshCache.IsFull() && !oMeshCache.IsEmpty()) {
        // Entry 0 is dropped first. Lookups do not move entries, so the order is that of
        // insertion, not of last use.
        oMeshCache.ItemAt(0)->pMesh->Release();
        oMeshCache.Pop();
    }
    // The cache takes its reference only if the entry was stored, so references and entries stay
    // in step.
    if (oMeshCache.Push(CachedMesh{node, mesh})) mesh->AddRef();
}

// The returned pointer is borrowed: a caller that keeps it must call AddRef, as BuildNodeMesh
// does.
GFXMesh* TerrainChunkTree::GetMeshFromLRUCache(u32 node) const {
    for (u32 i = 0; i < oMeshCache.GetCount(); ++i) {
        const CachedMesh* entry = oMeshCache.ItemAt(i);
        if (entry->iNode == node && entry->pMesh) return entry->pMesh;
    }
    return nullptr;
}

// The node index is ignored, and both caches are emptied, textures included.
void TerrainChunkTree::RemoveMeshFromLRUCache(u32) { ClearCaches(); }

// Releases the caches' own references before dropping the entries. Textures and meshes still in
// use stay alive through the references their users hold.
void TerrainChunkTree::ClearCaches() {
    for (u32 i = 0; i < oMeshCache.GetCount(); ++i) oMeshCache.ItemAt(i)->pMesh->Release();
    oMeshCache.RemoveAll();
    for (u32 i = 0; i < oTextureCache.GetCount(); ++i) (*oTextureCache.ItemAt(i))->Release();
    oTextureCache.RemoveAll();
}

}  // namespace EngineCore
}  // namespace Velmora
