// Terrain chunk tree: the node material, Build over the chunk grid, levels and boxes, Copy and
// DestroyNodes.
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Cuts a terrain's chunk grid into square blocks and makes a quadtree of nodes over each, with
// chunk data taken at the leaves and boxes merged upwards. Nodes are allocated one by one and
// refer to each other, and are referred to by the root list, through their index in one node
// array, so that array only grows until it is emptied whole. Build fills an empty tree from the
// terrain; Copy repeats another tree's nodes index for index and falls back to Rebuild when it
// cannot. Levels are worked out last, once the links are in place. Teardown empties the root list
// first, then DestroyNodes gives back what the nodes hold.
TerrainChunkTree::TerrainChunkTree()
    : pTerrain(nullptr),
      oTerrainBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      iChunksAlongX(0),
      iChunksAlongZ(0),
      iChunkWidth(0),
      oMeshCache(kMeshCacheCapacity),
      oTextureCache(kTextureCacheCapacity),
      iTextureLoadInterval(1),
      iFramesSinceTextureLoad(0),
      fLoadingProgress(0.0f),
      iTerrainQuality(0),
      fScreenSizeThreshold(Terrain::kDefaultNodeScreenSizeThreshold),
      pNodeMaterial(nullptr),
      iDepth(0) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    if (resources)
        pNodeMaterial = static_cast<GFXMaterial*>(resources->CreateTemporaryResource(Resource::kTypeMaterial));
    // Without a resource factory or a material the pointer stays null, which the destructor allows
    // for.
    if (!pNodeMaterial) return;
    pNodeMaterial->SetDynLightingShadowCaster(true);
    pNodeMaterial->SetDynLightingShadowReceiver(true);
    pNodeMaterial->SetPreLightingReceiver(true);
    pNodeMaterial->SetPreLightingType(GFXMaterial::kPreLightingType2);
}

TerrainChunkTree::~TerrainChunkTree() {
    aRoots.RemoveAll();
    DestroyNodes();
    if (pNodeMaterial) pNodeMaterial->Release();
}

// The terrain must not be null; Build checks that before calling.
void TerrainChunkTree::TakeTerrainLayout(Terrain* terrain) {
    pTerrain = terrain;
    oTerrainBoundingBox = terrain->GetBoundingBox();
    iChunksAlongX = terrain->GetGridWidth();
    iChunksAlongZ = terrain->GetGridDepth();
    const float width = oTerrainBoundingBox.max.x - oTerrainBoundingBox.min.x;
    // Chunk boxes read from a file may span more than a u32 holds: such a grid has no width.
    const float step = iChunksAlongX ? width / float(iChunksAlongX) : 0.0f;
    // The fraction is dropped: a box 512 wide over 8 chunks gives 64. Both comparisons are false
    // for NaN too, so the conversion to u32 only sees values it can hold.
    iChunkWidth = step > 0.0f && step < 4294967040.0f ? u32(step) : 0;
    fScreenSizeThreshold = terrain->GetNodeScreenSizeThreshold();
}

// Overwrites the object and texture pointers without releasing them, so it suits only a node that
// holds none. The box and the map names are left alone.
void TerrainChunkTree::InitNode(u32 node) {
    Node& n = *aNodes[node];
    n.iChunk = kNone;
    n.iLevel = 0;
    n.pObject = nullptr;
    for (s32& child : n.aChildren) child = kNone;
    n.iParent = kNone;
    n.iFlags = kNodeFlagMeshNeeded;
    for (u32 m = 0; m < kMapCount; ++m) {
        n.aTextures[m] = nullptr;
        n.aTextureCRCs[m] = 0;
    }
}

u32 TerrainChunkTree::AddNode(s32 parent) {
    Node* node = nullptr;
    if (!Alloc(node, true, __FILE__, __LINE__, Memory::kCategoryTerrain)) return kInvalidIndex;
    const u32 index = aNodes.Add(node);
    if (index == kInvalidIndex) {
        // DestroyNodes frees only what the array lists, so a node that could not be listed is
        // freed here.
        Free(node);
        return kInvalidIndex;
    }
    // Has to come before the parent is stored, because it resets the parent to kNone.
    InitNode(index);
    node->iParent = parent;
    node->oBoundingBox = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return index;
}

// The node's iChunk must be a valid chunk index already. Build leaves the light map name out; Copy
// asks for it.
void TerrainChunkTree::TakeChunk(Node& node, bool withLightMapName) {
    const TerrainChunk& chunk = pTerrain->GetChunkAt(u32(node.iChunk));
    node.pObject = chunk.GetObject();
    // Balances the Release in DestroyNodes, which treats chunk objects and inner shape objects
    // alike.
    if (node.pObject) node.pObject->AddRef();
    node.oBoundingBox = chunk.GetBoundingBox();
    node.sAlbedoMapName = chunk.GetAlbedoTextureName();
    node.sNormalMapName = chunk.GetNormalTextureName();
    if (withLightMapName) node.sLightMapName = chunk.GetLightTextureName();
}

// Needs the node's final box: one spanning x 0 to 64 and z 64 to 128 puts the object at (32, 0,
// 96). If no object can be made the pointer stays null, and the node is kept.
void TerrainChunkTree::CreateInnerObject(Node& node, bool update) {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    node.pObject = factory ? factory->CreateObject(Object::kTypeShape, 0) : nullptr;
    if (!node.pObject) return;
    const Box& box = node.oBoundingBox;
    node.pObject->GetTransform().SetTranslation(
        Vector3((box.min.x + box.max.x) * 0.5f, 0.0f, (box.min.z + box.max.z) * 0.5f), kGlobalSpace);
    if (update) node.pObject->Update(true);
}

namespace {
// An empty box, minimum FLT_MAX and maximum -FLT_MAX, loses each comparison against a real one and
// so changes nothing; two empty boxes give an empty box.
Box Union(const Box& a, const Box& b) {
    return Box(Vector3(a.min.x < b.min.x ? a.min.x : b.min.x, a.min.y < b.min.y ? a.min.y : b.min.y,
                       a.min.z < b.min.z ? a.min.z : b.min.z),
               Vector3(a.max.x > b.max.x ? a.max.x : b.max.x, a.max.y > b.max.y ? a.max.y : b.max.y,
                       a.max.z > b.max.z ? a.max.z : b.max.z));
}
}  // namespace

// All four children must exist and have their final boxes. Starting from child 0 rather than the
// node's own box keeps the zero box set by AddNode from pulling the origin in.
void TerrainChunkTree::TakeChildrenBox(Node& node) {
    node.oBoundingBox = aNodes[u32(node.aChildren[0])]->oBoundingBox;
    for (u32 k = 1; k < 4; ++k) node.oBoundingBox = Union(node.oBoundingBox, aNodes[u32(node.aChildren[k])]->oBoundingBox);
}

// Appends to the roots and nodes without clearing them, so an existing tree has to be dropped
// first, as Rebuild does.
bool TerrainChunkTree::Build(Terrain* terrain) {
    pTerrain = terrain;
    if (!terrain || terrain->GetChunkCount() == 0) return false;
    TakeTerrainLayout(terrain);
    // A side of 0 would make the division by the shorter side below fail. The chunk width is
    // already computed and stays 0 for such a grid.
    if (iChunksAlongX == 0) iChunksAlongX = 1;
    if (iChunksAlongZ == 0) iChunksAlongZ = 1;
    // The grid comes from the chunks' boxes; a terrain writes as many chunks as its grid has cells.
    // Boxes that spread few chunks over a far larger grid would make a node for every cell.
    const u64 cells = u64(iChunksAlongX) * iChunksAlongZ;
    // Ten chunks allow up to 40 cells. The product is taken in 64 bits so that two large sides
    // cannot wrap round and pass.
    if (cells > kMaxGridCellsPerChunk * u64(terrain->GetChunkCount())) {
        Log::WarningF(Log::kCategoryNone, "Terrain quadtree not built : %u x %u grid for %u chunks",
                      unsigned(iChunksAlongX), unsigned(iChunksAlongZ), unsigned(terrain->GetChunkCount()));
        return false;
    }
    const bool moreRows = iChunksAlongZ > iChunksAlongX;
    const u32 side = moreRows ? iChunksAlongX : iChunksAlongZ;
    // A grid 10 wide and 4 deep has side 4 and 10 / 4 = 2 roots, over columns 0 to 3 and 4 to 7.
    const u32 roots = (moreRows ? iChunksAlongZ : iChunksAlongX) / side;
    for (u32 i = 0; i < roots; ++i) {
        const u32 root = AddNode(kNone);
        if (root == kInvalidIndex || aRoots.Add(root) == kInvalidIndex) break;
        const u32 first = i * side;
        if (moreRows)
            BuildNodeRecursive(root, first, first + side, 0, side);
        else
            BuildNodeRecursive(root, 0, side, first, first + side);
    }
    UpdateLevels();
    Log::MessageF(Log::kCategoryNone, "Terrain quadtree built : %d nodes (total depth : %d)", int(aNodes.GetCount()),
                  int(iDepth));
    return true;
}

// Covers rows r0 up to but not including r1, and columns c0 up to but not including c1. Recursion
// ends at a single cell.
void TerrainChunkTree::BuildNodeRecursive(u32 node, u32 r0, u32 r1, u32 c0, u32 c1) {
    if (r0 + 1 >= r1 && c0 + 1 >= c1) {
        Node& leaf = *aNodes[node];
        // Chunks are numbered row by row along x: row 2, column 3 of a grid 8 wide is chunk 19.
        const u32 chunk = r0 * iChunksAlongX + c0;
        // A grid with missing chunks: the leaf stays without a chunk of its own.
        if (chunk >= pTerrain->GetChunkCount()) {
            leaf.EmptyBox();
            return;
        }
        leaf.iChunk = s32(chunk);
        TakeChunk(leaf, false);
        return;
    }
    const u32 rm = r0 + (r1 - r0) / 2, cm = c0 + (c1 - c0) / 2;
    // For rows and columns 0 to 4 both middles are 2, so child 1 gets rows 2 and 3 with columns 0
    // and 1.
    const u32 ranges[4][4] = {{r0, rm, c0, cm}, {rm, r1, c0, cm}, {r0, rm, cm, c1}, {rm, r1, cm, c1}};
    // The four children are added before any is descended into, so siblings have consecutive
    // indices: root 0 has children 1 to 4, and child 1's own start at 5.
    for (u32 k = 0; k < 4; ++k) {
        const u32 child = AddNode(s32(node));
        if (child == kInvalidIndex) return;
        aNodes[node]->aChildren[k] = s32(child);
    }
    for (u32 k = 0; k < 4; ++k)
        BuildNodeRecursive(u32(aNodes[node]->aChildren[k]), ranges[k][0], ranges[k][1], ranges[k][2], ranges[k][3]);
    // Only now are the children's boxes final, and the object's position depends on their union.
    Node& inner = *aNodes[node];
    TakeChildrenBox(inner);
    if (!inner.HoldsNoChunk()) CreateInnerObject(inner, false);
}

u8 TerrainChunkTree::UpdateNodeLevelRecursive(u32 node) {
    Node& n = *aNodes[node];
    // A leaf over a missing chunk has iChunk kNone and does not count as a leaf, so the child test
    // is what stops the recursion there.
    if (n.IsLeaf() || n.aChildren[0] == kNone) {
        n.iLevel = 0;
        return 0;
    }
    u8 first = 0;
    // Each child is visited to set its own level, but only child 0's decides this node's.
    for (u32 k = 0; k < 4; ++k) {
        const u8 level = UpdateNodeLevelRecursive(u32(n.aChildren[k]));
        if (k == 0) first = level;
    }
    n.iLevel = u8(first + 1);
    return n.iLevel;
}

void TerrainChunkTree::UpdateLevels() {
    for (u32 root : aRoots) UpdateNodeLevelRecursive(root);
    // Taken from the first root: a 4 x 4 block has root level 2, so depth 3.
    iDepth = aRoots.IsEmpty() ? 0 : u8(aNodes[aRoots[0]]->iLevel + 1);
}

// Children come first, so a change in a leaf's box reaches the root in one pass. Leaf boxes are
// used as they stand, not read again from the chunks.
void TerrainChunkTree::UpdateBoundingVolumesRecursive(u32 node) {
    Node& n = *aNodes[node];
    if (n.IsLeaf() || n.aChildren[0] == kNone) return;
    for (s32 child : n.aChildren) UpdateBoundingVolumesRecursive(u32(child));
    TakeChildrenBox(n);
}

void TerrainChunkTree::UpdateBoundingVolumes() {
    for (u32 root : aRoots) UpdateBoundingVolumesRecursive(root);
}

// The reason is worded to fit the middle of the log message. Build takes the layout from this
// terrain again, replacing anything Copy had set.
bool TerrainChunkTree::Rebuild(const char* reason) {
    Log::WarningF(Log::kCategoryNone, "Terrain quadtree %s: rebuilt from the chunks", reason);
    aRoots.RemoveAll();
    DestroyNodes();
    return Build(pTerrain);
}

bool TerrainChunkTree::Copy(const TerrainChunkTree& other) {
    if (this == &other || !pTerrain) return false;
    oTerrainBoundingBox = other.oTerrainBoundingBox;
    iChunksAlongX = other.iChunksAlongX;
    iChunksAlongZ = other.iChunksAlongZ;
    iChunkWidth = other.iChunkWidth;
    fScreenSizeThreshold = other.fScreenSizeThreshold;
    aRoots.RemoveAll();
    DestroyNodes();
    // Checked for the whole tree before any node is made, since TakeChunk indexes the terrain's
    // chunks directly.
    for (const Node* source : other.aNodes)
        if (source->IsLeaf() && u32(source->iChunk) >= pTerrain->GetChunkCount()) return Rebuild("copy has no chunk");
    // Root, parent and child indices carry over unchanged because the node array is empty and is
    // refilled in the source's order.
    for (u32 root : other.aRoots) aRoots.Add(root);
    for (const Node* source : other.aNodes) {
        const u32 index = AddNode(source->iParent);
        if (index == kInvalidIndex) return Rebuild("copy ran out of memory");
        Node& node = *aNodes[index];
        node.iChunk = source->iChunk;
        // The mesh flag is set even where the source has cleared it, so the copy gets meshes of
        // its own.
        node.iFlags = source->iFlags | kNodeFlagMeshNeeded;
        if (node.IsLeaf()) {
            TakeChunk(node, true);
            continue;
        }
        // Leaves over missing chunks come this way too: they keep their empty box and kNone
        // children and get no object.
        node.oBoundingBox = source->oBoundingBox;
        node.sAlbedoMapName = source->sAlbedoMapName;
        node.sNormalMapName = source->sNormalMapName;
        node.sLightMapName = source->sLightMapName;
        for (u32 k = 0; k < 4; ++k) node.aChildren[k] = source->aChildren[k];
        if (!node.HoldsNoChunk()) CreateInnerObject(node, true);
    }
    UpdateLevels();
    return true;
}

// The roots are indices into the node array, so callers empty aRoots first.
void TerrainChunkTree::DestroyNodes() {
    ClearCaches();
    if (!sPendingPreloadPath.IsEmpty()) WithdrawPendingPreload();
    sPendingDownload.Empty();
    // Active entries point to textures without holding a reference, so they go before the nodes
    // release theirs.
    aActiveNodes.RemoveAll();
    oCRCTextures.RemoveAll(true);
    for (Node*& node : aNodes) {
        for (GFXTexture* texture : node->aTextures)
            if (texture) texture->Release();
        if (node->pObject) node->pObject->Release();
        Free(node);
    }
    aNodes.RemoveAll();
}

}  // namespace EngineCore
}  // namespace Velmora
