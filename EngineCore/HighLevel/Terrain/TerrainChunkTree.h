// The quadtree over a terrain's chunk grid: each leaf stands for one chunk, each inner node for a
// square block of chunks split in four. Built over the grid or read from the terrain section's
// record (checked as it is read), copied, and drawn through node meshes sampled from the chunks'
// geometry maps, the most recent of them kept in a small cache.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXMaterial;
class GFXMesh;
class Object;
class Terrain;
class TerrainChunk;

class TerrainChunkTree {
public:
    enum NodeFlags : u32 {
        // The node's mesh must be (re)built before it is drawn.
        kNodeFlagMeshNeeded = 0x02,
        kNodeFlagAlbedoMapFailed = 0x04,
        kNodeFlagNormalMapFailed = 0x08,
        kNodeFlagLightMapFailed = 0x10,
        kNodeFlagAlbedoMapPreloadPending = 0x20,
        kNodeFlagNormalMapPreloadPending = 0x40,
        kNodeFlagLightMapPreloadPending = 0x80
    };
    static constexpr s32 kNone = -1;
    static constexpr u32 kMeshCacheCapacity = 92;
    // The record stores counts and root indices in 16 bits.
    static constexpr u32 kMaxRecordNodes = 0xFFFF;
    // Terrain section version from which inner nodes store a light map name.
    static constexpr u8 kLightMapNameVersion = 18;
    // A skirt hangs this far under the grid's border, never below the terrain's lowest point.
    static constexpr float kSkirtDepth = 10.0f;

    struct Node {
        s32 iParent;
        // In the order of the split (rows first half, rows second half; then the same for the
        // second half of the columns); all kNone for a leaf.
        s32 aChildren[4];
        // The chunk of a leaf; kNone for an inner node. This, not the children, tells them apart.
        s32 iChunk;
        u32 iFlags;
        Box oBoundingBox;
        // Height above the leaves.
        u8 iLevel;
        // One reference held: an inner node's own shape object, or a leaf's chunk object.
        Object* pObject;
        String sAlbedoMapName;
        String sNormalMapName;
        String sLightMapName;

        bool IsLeaf() const { return iChunk != kNone; }
    };

    TerrainChunkTree();
    // DestroyNodes, then releases the node material.
    ~TerrainChunkTree();
    TerrainChunkTree(const TerrainChunkTree&) = delete;
    TerrainChunkTree& operator=(const TerrainChunkTree&) = delete;

    // The owning terrain sets itself before Copy.
    void SetTerrain(Terrain* terrain) { pTerrain = terrain; }
    Terrain* GetTerrain() const { return pTerrain; }

    // Builds the tree over the terrain's chunks: the longer side of the grid is cut into square
    // blocks of the shorter side's length, one root each (chunks past the last whole block get no
    // node). False, with no node built, for a null terrain or one without chunks.
    bool Build(Terrain* terrain);
    // Reads the record (inside the section the terrain section wraps it in). A record whose
    // indices do not describe one tree over the terrain's chunks, or that runs past its section,
    // is passed over and the tree built from the chunks instead; the enclosing section then puts
    // the cursor right. The roots get their meshes.
    bool Load(File& file, u8 sectionVersion, Terrain* terrain);
    // Writes the record after recomputing the inner boxes. False, with nothing written, for a
    // tree of more nodes than the record's 16-bit counts hold.
    bool Save(File& file);
    // This tree as a copy of other over this terrain's chunks (the terrain must be set and hold
    // copies of the other terrain's chunks). A leaf of a chunk this terrain lacks makes it build
    // the tree from the chunks instead.
    bool Copy(const TerrainChunkTree& other);
    // Empties the mesh cache and frees every node with its object reference; the roots stay.
    void DestroyNodes();

    void InitNode(u32 node);
    void UpdateLevels();
    u8 UpdateNodeLevelRecursive(u32 node);
    void UpdateBoundingVolumes();
    void UpdateBoundingVolumesRecursive(u32 node);

    // Node meshes: an n x n grid of cells (n the terrain's chunk size) sampled from the geometry
    // maps around the node's object, with four skirts under an inner node's borders. Builds the
    // mesh of a flagged node, or takes it back from the cache, and attaches it to the node's
    // object. True.
    bool BuildNodeMesh(u32 node);
    // Detaches the node's mesh (the cache keeps it) and flags the node.
    void DestroyNodeMesh(u32 node);
    // For the first leaf of the chunk: builds its mesh, or detaches it.
    void EditionNeedsChunkMeshToBeLoaded(u32 chunk, bool load);
    // Appends the mesh with a reference, evicting the oldest entry when the cache is full.
    void AddMeshToLRUCache(u32 node, GFXMesh* mesh);
    // The mesh of the oldest entry of the node, no reference added; null when none.
    GFXMesh* GetMeshFromLRUCache(u32 node) const;
    // Empties the cache.
    void RemoveMeshFromLRUCache(u32 node);
    void ClearCaches();
    u32 GetMeshCacheCount() const { return oMeshCache.GetCount(); }

    // The terrain's height and normal at a world position inside the terrain box: the chunk under
    // it is found on the grid, then its geometry map is read, bilinearly or at the sample at or
    // before the position.
    float GetVertexHeight(float x, float z, bool interpolated) const;
    Vector3 GetVertexNormal(float x, float z, bool interpolated) const;

    u32 GetRootCount() const { return aRoots.GetCount(); }
    u32 GetRootAt(u32 index) const { return aRoots[index]; }
    u32 GetNodeCount() const { return aNodes.GetCount(); }
    const Node& GetNodeAt(u32 index) const { return *aNodes[index]; }
    u8 GetDepth() const { return iDepth; }
    u32 GetChunksAlongX() const { return iChunksAlongX; }
    u32 GetChunksAlongZ() const { return iChunksAlongZ; }
    u32 GetChunkWidth() const { return iChunkWidth; }
    const Box& GetTerrainBoundingBox() const { return oTerrainBoundingBox; }
    float GetScreenSizeThreshold() const { return fScreenSizeThreshold; }
    void SetScreenSizeThreshold(float threshold) { fScreenSizeThreshold = threshold; }
    GFXMaterial* GetNodeMaterial() const { return pNodeMaterial; }

private:
    struct CachedMesh {
        u32 iNode;
        GFXMesh* pMesh;
    };
    // One node as the record holds it, checked before any node is made.
    struct NodeRecord;

    // Takes the terrain's box, grid, chunk width and threshold.
    void TakeTerrainLayout(Terrain* terrain);
    // A new node after InitNode, appended; its index, or kInvalidIndex when memory runs out.
    u32 AddNode(s32 parent);
    void BuildNodeRecursive(u32 node, u32 r0, u32 r1, u32 c0, u32 c1);
    // A leaf takes its chunk's object (a reference added), box and map names.
    void TakeChunk(Node& node, bool withLightMapName);
    // The union of the four children's boxes, from child 0's.
    void TakeChildrenBox(Node& node);
    // A shape object of the factory at the centre of the node's box, at height 0.
    void CreateInnerObject(Node& node, bool update);
    // Drops the nodes and roots made so far and builds the tree from the chunks.
    bool Rebuild(const char* reason);
    // The roots and nodes of the record; false when it runs past its section.
    static bool ReadRecord(File& file, u8 sectionVersion, Array<u32>& roots, Array<NodeRecord>& records);
    // Every index in range, every inner node with four children that name it as their parent, and
    // every node reached once from the roots, no deeper than the levels can count.
    bool IsOneTree(const Array<u32>& roots, const Array<NodeRecord>& records) const;
    // Grid sampling: the chunk under the position and the fractions across it; false when the
    // terrain has no chunk there.
    bool FindSample(float x, float z, const TerrainChunk*& chunk, float& fx, float& fz) const;
    // The mesh of the node, written into its new buffers.
    void WriteNodeMesh(const Node& node, GFXMesh* mesh);

    Terrain* pTerrain;
    Box oTerrainBoundingBox;
    u32 iChunksAlongX;
    u32 iChunksAlongZ;
    u32 iChunkWidth;
    Array<u32, Memory::kCategoryTerrain> aRoots;
    Array<Node*, Memory::kCategoryTerrain> aNodes;
    Queue<CachedMesh, Memory::kCategoryTerrain> oMeshCache;
    float fScreenSizeThreshold;
    // One temporary material shared by every node mesh instance.
    GFXMaterial* pNodeMaterial;
    u8 iDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
