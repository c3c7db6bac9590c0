// The quadtree over a terrain's chunk grid: each leaf stands for one chunk, each inner node for a
// square block of chunks split in four. Built over the grid or read from the terrain section's
// record (checked as it is read), copied, and drawn through node meshes sampled from the chunks'
// geometry maps, the most recent of them kept in a small cache. Every frame the tree picks the
// nodes that draw the terrain for its viewers and brings in their baked textures, shared by pack
// CRC and kept alive by a texture cache.
#pragma once

#include <cfloat>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXMaterial;
class GFXMesh;
class GFXMeshInstance;
class GFXTexture;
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
    // The three baked maps of a node; the failed and preload flags of map m are the albedo ones
    // shifted left by m.
    enum Map : u32 { kMapAlbedo = 0, kMapNormal = 1, kMapLight = 2, kMapCount = 3 };
    static constexpr s32 kNone = -1;
    static constexpr u32 kMeshCacheCapacity = 92;
    static constexpr u32 kTextureCacheCapacity = 92;
    // The game option's values; larger ones are taken as this (the skip rule divides by 5 - quality).
    static constexpr u8 kMaxTerrainQuality = 4;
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
        // One reference held on each; null while the map is missing.
        GFXTexture* aTextures[kMapCount];
        // The pack CRC each texture is counted under in the CRC table; 0 when it is not.
        u32 aTextureCRCs[kMapCount];

        bool IsLeaf() const { return iChunk != kNone; }
        // A node over grid cells without chunks (a leaf without a chunk, or an inner node over such
        // nodes only) has an empty box, minimum above maximum: it stretches no box above it, and the
        // level of detail and the sectors leave it out.
        bool HoldsNoChunk() const { return oBoundingBox.min.x > oBoundingBox.max.x; }
        void EmptyBox() {
            oBoundingBox = Box(Vector3(FLT_MAX, FLT_MAX, FLT_MAX), Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
        }
        const String& GetMapName(u32 map) const {
            return map == kMapAlbedo ? sAlbedoMapName : map == kMapNormal ? sNormalMapName : sLightMapName;
        }
        String& GetMapName(u32 map) {
            return map == kMapAlbedo ? sAlbedoMapName : map == kMapNormal ? sNormalMapName : sLightMapName;
        }
        // Named, and without its texture.
        bool IsMapMissing(u32 map) const { return !GetMapName(map).IsEmpty() && !aTextures[map]; }
        bool HasMissingMap() const { return IsMapMissing(kMapAlbedo) || IsMapMissing(kMapNormal) || IsMapMissing(kMapLight); }
    };

    // One node drawn this frame, with the textures it is drawn with: its own or an ancestor's, the
    // UVs then mapping the node into the ancestor's square (U along z, V along x). No references.
    struct ActiveNode {
        u32 iNode;
        // Smallest squared distance from a viewer to the node's object.
        float fDistance;
        // Not outside the frustum of at least one viewer.
        bool bVisible;
        GFXTexture* aTextures[kMapCount];
        Vector2 vUVOffset;
        Vector2 vUVScale;
    };
    struct TextureInfo {
        GFXTexture* pTexture;
        u32 iUserCount;
    };
    static u32 MapFailedFlag(u32 map) { return kNodeFlagAlbedoMapFailed << map; }
    static u32 MapPreloadFlag(u32 map) { return kNodeFlagAlbedoMapPreloadPending << map; }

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
    // node). False, with no node built, for a null terrain, one without chunks, or one whose grid
    // holds more than kMaxGridCellsPerChunk cells per chunk (after a warning).
    bool Build(Terrain* terrain);
    static constexpr u64 kMaxGridCellsPerChunk = 4;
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
    // Releases and empties the mesh cache and the texture cache.
    void ClearCaches();
    u32 GetMeshCacheCount() const { return oMeshCache.GetCount(); }

    // The frame's step for the viewer cameras: the refinement cut into the active list, sorted
    // visible and near first, the missing meshes built, at most one texture load per interval,
    // and the loading progress. Nothing without a terrain or a viewer.
    void Update(const Array<Object*>& viewers);
    // True when the node or nodes below it went into the active list.
    bool UpdateRecursive(u32 node, const Array<Object*>& viewers);
    // qsort order of ActiveNode: visible first, then nearer first.
    static int NodeSortFunc(const void* a, const void* b);
    // Unloads the textures of every node the stored quality skips.
    void HandleVisualQualityChange();
    // Detaches the meshes and unloads the textures of the node and its subtree.
    void UnloadResourcesRecursive(u32 node);
    // Registers every node object with the scene's sectors.
    void UpdateNodesSectors();
    // A failed map, or an inner non-root node whose level the quality passes over.
    bool IsNodeTextureSkipped(u32 node) const;
    u32 GetActiveNodeCount() const { return aActiveNodes.GetCount(); }
    const ActiveNode& GetActiveNodeAt(u32 index) const { return aActiveNodes[index]; }
    float GetLoadingProgress() const { return fLoadingProgress; }
    u8 GetTerrainQuality() const { return iTerrainQuality; }

    // Node textures: the roots' straight from the resource factory; the others downloaded from
    // the terrain's data address into the local cache, or preloaded by the file manager, one file
    // at a time. True when at least one texture became available.
    bool LoadNodeTextures(u32 node);
    // Lets the entry borrow the first complete ancestor's textures; the highest ancestor below it
    // that still misses a map (to be loaded first), or kNone.
    s32 ChooseBestTexturesAndUVsForActiveNode(u32 entry);
    void UnloadNodeAlbedoTexture(u32 node) { UnloadNodeTexture(node, kMapAlbedo); }
    void UnloadNodeNormalTexture(u32 node) { UnloadNodeTexture(node, kMapNormal); }
    void UnloadNodeLightTexture(u32 node) { UnloadNodeTexture(node, kMapLight); }
    // Withdraws the map's pending preload and drops its texture and CRC user.
    void UnloadNodeTexture(u32 node, u32 map);
    GFXTexture* SearchForTextureWithSameCrc32(u32 crc) const;
    void RememberTextureWithCrc32(u32 crc, GFXTexture* texture);
    void ForgetTextureWithCrc32(u32 crc);
    // Appends with a reference unless null or present, releasing the oldest when full.
    void AddTextureToLRUCache(GFXTexture* texture);
    // Empties both caches.
    void RemoveTextureFromLRUCache(GFXTexture*) { ClearCaches(); }
    void SetNodeAlbedoMapNameAt(u32 node, const String& name) { SetNodeMapNameAt(node, kMapAlbedo, name); }
    void SetNodeNormalMapNameAt(u32 node, const String& name) { SetNodeMapNameAt(node, kMapNormal, name); }
    void SetNodeLightMapNameAt(u32 node, const String& name) { SetNodeMapNameAt(node, kMapLight, name); }
    void SetNodeMapNameAt(u32 node, u32 map, const String& name);
    // Takes the chunks' modified marks: leaves rebuild or rename, ancestors drop what they baked.
    void UpdateModificationFlags();
    void UpdateModificationFlagsRecursive(u32 node);
    u32 GetTextureCacheCount() const { return oTextureCache.GetCount(); }
    GFXTexture* GetTextureCacheAt(u32 index) const { return *oTextureCache.ItemAt(index); }
    u32 GetCRCTextureCount() const { return oCRCTextures.GetCount(); }
    const String& GetPendingDownload() const { return sPendingDownload; }
    const String& GetPendingPreloadName() const { return sPendingPreloadName; }
    const String& GetPendingPreloadPath() const { return sPendingPreloadPath; }

    // The terrain's height and normal at a world position inside the terrain box: the chunk under
    // it is found on the grid, then its geometry map is read, bilinearly or at the sample at or
    // before the position.
    float GetVertexHeight(float x, float z, bool interpolated) const;
    Vector3 GetVertexNormal(float x, float z, bool interpolated) const;
    // Both, interpolated, from one look-up of the chunk (the per-particle collision test).
    void GetInterpolatedVertexHeightAndNormal(float x, float z, float& height, Vector3& normal) const;

    u32 GetRootCount() const { return aRoots.GetCount(); }
    u32 GetRootAt(u32 index) const { return aRoots[index]; }
    u32 GetNodeCount() const { return aNodes.GetCount(); }
    const Node& GetNodeAt(u32 index) const { return *aNodes[index]; }
    // The mesh instance a node's object draws with, when it holds a mesh; null otherwise and for
    // an index past the nodes.
    GFXMeshInstance* GetNodeMeshInstance(u32 node) const;
    u8 GetDepth() const { return iDepth; }
    u32 GetChunksAlongX() const { return iChunksAlongX; }
    u32 GetChunksAlongZ() const { return iChunksAlongZ; }
    u32 GetChunkWidth() const { return iChunkWidth; }
    const Box& GetTerrainBoundingBox() const { return oTerrainBoundingBox; }
    void SetTerrainBoundingBox(const Box& box) { oTerrainBoundingBox = box; }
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
    // The active entry of a node: distance, visibility, own textures, default UVs.
    void AddActiveNode(u32 node);
    // The three texture routes; see LoadNodeTextures.
    bool LoadRootTextures(Node& node);
    bool DownloadNodeTexture(Node& node);
    bool PreloadNodeTexture(Node& node);
    // One map of a non-root node through the file manager: true when its texture is there.
    bool PreloadNodeMap(Node& node, u32 map);
    // The node keeps the texture (its reference) under the CRC, counted and cached.
    void TakeNodeTexture(Node& node, u32 map, GFXTexture* texture, u32 crc);
    void ClearPendingPreload();
    // Withdraws the pending preload from the file manager, then forgets it.
    void WithdrawPendingPreload();

    Terrain* pTerrain;
    Box oTerrainBoundingBox;
    u32 iChunksAlongX;
    u32 iChunksAlongZ;
    u32 iChunkWidth;
    Array<u32, Memory::kCategoryTerrain> aRoots;
    Array<Node*, Memory::kCategoryTerrain> aNodes;
    Queue<CachedMesh, Memory::kCategoryTerrain> oMeshCache;
    Queue<GFXTexture*, Memory::kCategoryTerrain> oTextureCache;
    IntegerHashTable<TextureInfo, Memory::kCategoryTerrain> oCRCTextures;
    Array<Vector3, Memory::kCategoryTerrain> aViewerPositions;
    Array<Frustum, Memory::kCategoryTerrain> aViewerFrustums;
    Array<ActiveNode, Memory::kCategoryTerrain> aActiveNodes;
    String sPendingDownload;
    String sPendingPreloadName;
    String sPendingPreloadPath;
    String sScenePackPrefix;
    String sDataProfileName;
    u32 iTextureLoadInterval;
    u32 iFramesSinceTextureLoad;
    float fLoadingProgress;
    u8 iTerrainQuality;
    float fScreenSizeThreshold;
    // One temporary material shared by every node mesh instance.
    GFXMaterial* pNodeMaterial;
    u8 iDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
