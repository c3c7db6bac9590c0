// Terrain chunk tree: the record the terrain section keeps it in, checked as it is read.
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Marks a parent, chunk or child that a node does not have.
constexpr u32 kNoIndex = 0xFFFFFFFFu;
// Parent, chunk and flags: the least a node takes in the record.
constexpr u32 kMinNodeBytes = 12;
// The level field counts this many levels above the leaves.
constexpr u32 kMaxLevel = 254;
}  // namespace

// A node as read, before its indices are trusted as links. A leaf fills only the first three
// fields; the box, names and children are read for inner nodes.
struct TerrainChunkTree::NodeRecord {
    u32 iParent;
    u32 iChunk;
    u32 iFlags;
    Box oBoundingBox;
    String sAlbedoMapName;
    String sNormalMapName;
    String sLightMapName;
    u32 aChildren[4];

    bool IsInner() const { return iChunk == kNoIndex; }
    // A leaf over a grid cell without a chunk, kept in the inner nodes' layout.
    bool IsWithoutChunk() const {
        // Tested after IsInner, since a leaf's aChildren are never read from the file.
        return IsInner() && aChildren[0] == kNoIndex && aChildren[1] == kNoIndex && aChildren[2] == kNoIndex &&
               aChildren[3] == kNoIndex;
    }
};

// Reads the roots, then the nodes, and checks length alone; whether the indices make sense is left
// to IsOneTree. False means the data ran out or an array could not grow.
bool TerrainChunkTree::ReadRecord(File& file, u8 sectionVersion, Array<u32>& roots, Array<NodeRecord>& records) {
    RecordReader reader(file);
    u16 rootCount = 0;
    // The bytes are checked before the array grows: 3 roots need 6 bytes.
    if (!reader.Read(rootCount) || !reader.CanRead(u32(rootCount) * 2)) return false;
    for (u32 i = 0; i < rootCount; ++i) {
        u16 root = 0;
        reader.Read(root);
        if (roots.Add(root) == kInvalidIndex) return false;
    }
    u16 nodeCount = 0;
    // Uses the smallest node size as a lower bound, so 100 nodes need at least 1200 bytes. Inner
    // nodes take more, which the IsShort tests cover.
    if (!reader.Read(nodeCount) || !reader.CanRead(u32(nodeCount) * kMinNodeBytes)) return false;
    if (records.AddEmpty(nodeCount, true) == kInvalidIndex) return false;
    for (NodeRecord& node : records) {
        reader.Read(node.iParent);
        reader.Read(node.iChunk);
        reader.Read(node.iFlags);
        // A leaf ends after its 12 bytes; Load takes the rest from its chunk.
        if (!node.IsInner()) continue;
        reader.Read(node.oBoundingBox.min);
        reader.Read(node.oBoundingBox.max);
        reader.Read(node.sAlbedoMapName);
        reader.Read(node.sNormalMapName);
        // Reading this field from an older section would consume the child indices that follow.
        if (sectionVersion >= kLightMapNameVersion) reader.Read(node.sLightMapName);
        for (u32& child : node.aChildren) reader.Read(child);
        if (reader.IsShort()) return false;
    }
    return !reader.IsShort();
}

// Checks the links between records first, then walks down from the roots and compares the number
// of nodes reached. Needs pTerrain set, as chunk indices are checked against it.
bool TerrainChunkTree::IsOneTree(const Array<u32>& roots, const Array<NodeRecord>& records) const {
    const u32 count = records.GetCount();
    // An empty tree stands for no chunks: over chunks it would draw nothing.
    if (count == 0) return pTerrain->GetChunkCount() == 0;
    for (u32 i = 0; i < count; ++i) {
        const NodeRecord& node = records[i];
        if (node.iParent != kNoIndex && node.iParent >= count) return false;
        if (!node.IsInner()) {
            if (node.iChunk >= pTerrain->GetChunkCount()) return false;
            continue;
        }
        if (node.IsWithoutChunk()) continue;
        // An inner node needs all four children, each naming it as parent; a single kNoIndex among
        // them fails the range test.
        for (u32 child : node.aChildren)
            if (child >= count || records[child].iParent != i) return false;
    }
    // Depth first from the roots: a node reached twice closes a cycle or is shared.
    struct Visit {
        u32 iNode;
        u32 iLevel;
    };
    Array<u8> reached;
    Array<Visit> pending;
    if (reached.AddEmpty(count, false) == kInvalidIndex) return false;
    // The array was added without initialising, so the marks are cleared by hand.
    for (u8& mark : reached) mark = 0;
    for (u32 root : roots) {
        // A root must have no parent.
        if (root >= count || records[root].iParent != kNoIndex) return false;
        if (pending.Add(Visit{root, 0}) == kInvalidIndex) return false;
    }
    u32 visited = 0;
    while (!pending.IsEmpty()) {
        // Taking from the end makes pending a stack, so the walk needs no recursion however deep
        // the tree is.
        const Visit visit = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        // Roots are level 0 and level 254 is the last accepted. A root listed twice is caught here
        // on its second visit.
        if (reached[visit.iNode] || visit.iLevel > kMaxLevel) return false;
        reached[visit.iNode] = 1;
        ++visited;
        const NodeRecord& node = records[visit.iNode];
        if (!node.IsInner() || node.IsWithoutChunk()) continue;
        for (u32 child : node.aChildren)
            if (pending.Add(Visit{child, visit.iLevel + 1}) == kInvalidIndex) return false;
    }
    // A smaller count means nodes out of reach, such as a closed ring of parents and children or a
    // parentless node not listed as a root.
    return visited == count;
}

// Reads and checks the whole record before adding nodes from it, and falls back to Rebuild when
// reading, checking or adding fails. The terrain layout is taken first because the check and the
// leaves depend on it.
bool TerrainChunkTree::Load(File& file, u8 sectionVersion, Terrain* terrain) {
    pTerrain = terrain;
    if (!terrain) return false;
    TakeTerrainLayout(terrain);
    Array<u32> roots;
    Array<NodeRecord> records;
    if (!ReadRecord(file, sectionVersion, roots, records)) return Rebuild("record is cut short");
    if (!IsOneTree(roots, records)) return Rebuild("record does not describe one tree over the chunks");
    for (u32 root : roots) aRoots.Add(root);
    for (const NodeRecord& record : records) {
        // Nodes are added in record order, so the record's indices for parents, children and roots
        // fit aNodes unchanged.
        const u32 index = AddNode(record.iParent == kNoIndex ? kNone : s32(record.iParent));
        if (index == kInvalidIndex) return Rebuild("ran out of memory");
        Node& node = *aNodes[index];
        node.iChunk = record.IsInner() ? kNone : s32(record.iChunk);
        // Failed marks are dropped so the maps get another try, and the mesh is asked for because
        // the record holds none.
        node.iFlags = (record.iFlags & ~u32(kNodeFlagAlbedoMapFailed | kNodeFlagNormalMapFailed | kNodeFlagLightMapFailed)) |
                      kNodeFlagMeshNeeded;
        if (node.IsLeaf()) {
            TakeChunk(node, true);
            continue;
        }
        if (record.IsWithoutChunk()) {
            node.EmptyBox();
            continue;
        }
        node.oBoundingBox = record.oBoundingBox;
        node.sAlbedoMapName = record.sAlbedoMapName;
        node.sNormalMapName = record.sNormalMapName;
        node.sLightMapName = record.sLightMapName;
        for (u32 k = 0; k < 4; ++k) node.aChildren[k] = s32(record.aChildren[k]);
        if (!node.HoldsNoChunk()) CreateInnerObject(node, true);
    }
    // Waits until all nodes are added, as children may come later in the record than their parent.
    UpdateLevels();
    // The roots are drawn textured from the first frame.
    for (u32 root : aRoots) {
        BuildNodeMesh(root);
        LoadNodeTextures(root);
    }
    return true;
}

// The fields and their order must match ReadRecord, since nothing in the record names them.
bool TerrainChunkTree::Save(File& file) {
    // Counts and root indices are written as u16, so larger trees are refused before a byte is
    // written.
    if (aNodes.GetCount() > kMaxRecordNodes) {
        Log::WarningF(Log::kCategoryNone, "Terrain quadtree of %u nodes is too large to be saved", aNodes.GetCount());
        return false;
    }
    // Boxes are brought up to date first because inner nodes store theirs.
    UpdateBoundingVolumes();
    file << u16(aRoots.GetCount());
    for (u32 root : aRoots) file << u16(root);
    file << u16(aNodes.GetCount());
    for (const Node* node : aNodes) {
        file << u32(node->iParent) << u32(node->iChunk) << node->iFlags;
        if (node->IsLeaf()) continue;
        file << node->oBoundingBox.min << node->oBoundingBox.max;
        // The light map name is written unconditionally, so the section has to carry at least
        // kLightMapNameVersion for the record to read back.
        file << node->sAlbedoMapName << node->sNormalMapName << node->sLightMapName;
        for (s32 child : node->aChildren) file << u32(child);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
