// Terrain chunk tree: Build over grids of several shapes, the record's round trip and its older
// version, records that do not describe a tree (rebuilt from the chunks), Copy, and the objects
// the nodes hold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainGrid.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::ChunkTreeRecord;
using Velmora::Test::ChunkTreeRecordBytes;
using Velmora::Test::MemoryRecordFile;
typedef TerrainChunkTree::Node Node;

// The newest section version these tests load. Saved() takes no version, and its bytes are
// compared with records written for this one.
constexpr u8 kSectionVersion = 39;

// The helpers are static and take the tree and terrain from the test, so each test owns its
// terrains and decides when they are destroyed. Loaded and copied trees are judged by comparing
// them with a tree made by Build.
class TerrainChunkTreeTest : public KernelTestFixture {
protected:
    static std::vector<u8> Saved(TerrainChunkTree& tree) { return Velmora::Test::SavedBytes(tree); }
    // The bytes are read with no section opened around them, so a damaged record meets the end of
    // the data itself. The file is local and gone when this returns. The terrain passed must
    // already have its chunks, because the leaves take their objects and names from them.
    static bool LoadBytes(TerrainChunkTree& tree, Terrain& terrain, const std::vector<u8>& bytes, u8 version) {
        MemoryRecordFile file;
        file.Load(bytes);
        return tree.Load(file.Get(), version, &terrain);
    }
    // Node chunk counts: how many leaves stand for each chunk.
    static std::map<s32, int> LeavesPerChunk(const TerrainChunkTree& tree) {
        // Only chunks with a leaf get a key. A chunk that no leaf stands for is therefore tested
        // with count(), since at() throws for a missing key.
        std::map<s32, int> leaves;
        for (u32 i = 0; i < tree.GetNodeCount(); ++i)
            if (tree.GetNodeAt(i).IsLeaf()) ++leaves[tree.GetNodeAt(i).iChunk];
        return leaves;
    }
    // Compares the structure, two sides of each box and the albedo and normal names. Flags,
    // objects and light map names are left out: objects differ between terrains, and a built leaf
    // has no light map name while a loaded one takes its chunk's. The counts are asserted first so
    // that the loops stay in range, but a failed ASSERT leaves only this helper and the calling
    // test runs on.
    static void ExpectSameShape(const TerrainChunkTree& a, const TerrainChunkTree& b) {
        ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
        ASSERT_EQ(a.GetRootCount(), b.GetRootCount());
        EXPECT_EQ(a.GetDepth(), b.GetDepth());
        for (u32 r = 0; r < a.GetRootCount(); ++r) EXPECT_EQ(a.GetRootAt(r), b.GetRootAt(r));
        for (u32 i = 0; i < a.GetNodeCount(); ++i) {
            const Node& x = a.GetNodeAt(i);
            const Node& y = b.GetNodeAt(i);
            EXPECT_EQ(x.iParent, y.iParent) << i;
            EXPECT_EQ(x.iChunk, y.iChunk) << i;
            EXPECT_EQ(x.iLevel, y.iLevel) << i;
            for (u32 k = 0; k < 4; ++k) EXPECT_EQ(x.aChildren[k], y.aChildren[k]) << i;
            EXPECT_EQ(x.oBoundingBox.min.x, y.oBoundingBox.min.x) << i;
            EXPECT_EQ(x.oBoundingBox.max.z, y.oBoundingBox.max.z) << i;
            EXPECT_STREQ(x.sAlbedoMapName.GetText(), y.sAlbedoMapName.GetText()) << i;
            EXPECT_STREQ(x.sNormalMapName.GetText(), y.sNormalMapName.GetText()) << i;
        }
    }
};

TEST_F(TerrainChunkTreeTest, BuildCutsTheGridIntoSquareBlocks) {
    // Node counts add up by level: 4 x 4 gives 1 + 4 + 16 = 21 and 8 x 8 gives 1 + 4 + 16 + 64 =
    // 85. A 4 x 2 grid is two 2 x 2 blocks of 5 nodes, and 5 x 2 gives the same 10 because the
    // fifth column belongs to no block. For 3 x 3 the 17 nodes are 4 inner ones and 13 leaves,
    // with the same reported depth as 2 x 2.
    const struct {
        u32 iWidth, iDepth, iRoots, iNodes, iDepthLevels;
    } cases[] = {
        {1, 1, 1, 1, 1}, {2, 2, 1, 5, 2}, {4, 4, 1, 21, 3}, {8, 8, 1, 85, 4},
        {4, 2, 2, 10, 2}, {5, 2, 2, 10, 2}, {2, 4, 2, 10, 2}, {3, 3, 1, 17, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iWidth << " x " << c.iDepth);
        // Created before Build so that it is listening when the message checked below is logged.
        Velmora::Test::LogRecorder log;
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, c.iWidth, c.iDepth);
        TerrainChunkTree& tree = terrain.GetChunkTree();
        ASSERT_TRUE(tree.Build(&terrain));
        EXPECT_EQ(tree.GetRootCount(), c.iRoots);
        EXPECT_EQ(tree.GetNodeCount(), c.iNodes);
        EXPECT_EQ(tree.GetDepth(), c.iDepthLevels);
        EXPECT_EQ(tree.GetChunkWidth(), 32u);
        EXPECT_TRUE(log.Has("0:Terrain quadtree built : " + std::to_string(c.iNodes) +
                            " nodes (total depth : " + std::to_string(c.iDepthLevels) + ")"));
        for (u32 i = 0; i < tree.GetNodeCount(); ++i) {
            const Node& node = tree.GetNodeAt(i);
            // Build makes no mesh, so the request for one is the only flag a new node has, leaves
            // included.
            EXPECT_EQ(node.iFlags, u32(TerrainChunkTree::kNodeFlagMeshNeeded));
            ASSERT_NE(node.pObject, nullptr);
            // A leaf borrows the object of its chunk instead of having one of its own. The checks
            // below concern the objects made for inner nodes, so leaves stop here.
            if (node.IsLeaf()) {
                EXPECT_EQ(node.pObject, terrain.GetChunkAt(u32(node.iChunk)).GetObject());
                continue;
            }
            // Inner objects have a shape and no other attribute type.
            EXPECT_EQ(node.pObject->GetType(), u32(Object::kTypeShape));
            // The links must agree both ways. Each of the four slots of an inner node is used as
            // an index here, so a built inner node has no empty child slot.
            for (s32 child : node.aChildren) EXPECT_EQ(tree.GetNodeAt(u32(child)).iParent, s32(i));
            // The object sits at the box centre at height 0.
            const Vector3 at = node.pObject->GetTransform().ComputeGlobalTranslation();
            EXPECT_FLOAT_EQ(at.x, (node.oBoundingBox.min.x + node.oBoundingBox.max.x) * 0.5f);
            EXPECT_FLOAT_EQ(at.y, 0.0f);
            EXPECT_FLOAT_EQ(at.z, (node.oBoundingBox.min.z + node.oBoundingBox.max.z) * 0.5f);
        }
    }
}

TEST_F(TerrainChunkTreeTest, RootsCoverTheirBlocksAndUnevenSidesShareChunks) {
    Terrain wide;
    Velmora::Test::BuildTerrainGrid(wide, 5, 2);
    TerrainChunkTree& tree = wide.GetChunkTree();
    ASSERT_TRUE(tree.Build(&wide));
    // Columns 0-1 under the first root, 2-3 under the second; column 4 (chunks 4 and 9) in none.
    const std::vector<s32> first = {0, 5, 1, 6}, second = {2, 7, 3, 8};
    for (u32 r = 0; r < 2; ++r) {
        const Node& root = tree.GetNodeAt(tree.GetRootAt(r));
        for (u32 k = 0; k < 4; ++k) EXPECT_EQ(tree.GetNodeAt(u32(root.aChildren[k])).iChunk, (r ? second : first)[k]);
    }
    // Chunk centres are 32 apart and boxes reach 16 to each side. Columns 2 and 3 therefore span 2
    // * 32 - 16 = 48 to 3 * 32 + 16 = 112, and row 1 ends at 32 + 16 = 48.
    const Box& box = tree.GetNodeAt(tree.GetRootAt(1)).oBoundingBox;
    EXPECT_EQ(box.min.x, 48.0f);
    EXPECT_EQ(box.max.x, 112.0f);
    EXPECT_EQ(box.max.z, 48.0f);
    EXPECT_EQ(LeavesPerChunk(tree).count(4), 0u);
    EXPECT_EQ(LeavesPerChunk(tree).count(9), 0u);

    // Three by three: the one-column range of rows 1-2 splits into leaves of empty ranges, which
    // stand for the chunk at their start, so chunks 3 and 6 have two leaves each.
    Terrain odd;
    Velmora::Test::BuildTerrainGrid(odd, 3, 3);
    ASSERT_TRUE(odd.GetChunkTree().Build(&odd));
    // A side of 3 is cut into 1 and 2. Chunk 0 is a 1 x 1 quarter and so a single leaf. Chunks 3
    // and 6 form the quarter one column wide and two rows deep; it is still cut in four, which
    // gives four leaves for two chunks.
    const std::map<s32, int> leaves = LeavesPerChunk(odd.GetChunkTree());
    EXPECT_EQ(leaves.at(3), 2);
    EXPECT_EQ(leaves.at(6), 2);
    EXPECT_EQ(leaves.at(0), 1);
}

TEST_F(TerrainChunkTreeTest, BuildNeedsChunksAndLeavesLightMapNamesEmpty) {
    Terrain empty;
    // Both refusals, for a terrain without chunks and for a null one, must leave the tree empty
    // with depth 0, not half built.
    EXPECT_FALSE(empty.GetChunkTree().Build(&empty));
    EXPECT_FALSE(empty.GetChunkTree().Build(nullptr));
    EXPECT_EQ(empty.GetChunkTree().GetNodeCount(), 0u);
    EXPECT_EQ(empty.GetChunkTree().GetDepth(), 0);

    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 1, 1);
    terrain.SetChunkAlbedoMapNameAt(0, "albedo");
    terrain.SetChunkNormalMapNameAt(0, "normal");
    terrain.SetChunkLightMapNameAt(0, "light");
    ASSERT_TRUE(terrain.GetChunkTree().Build(&terrain));
    // With a single chunk, node 0 is root and leaf at once. Its light map name stays empty
    // although the chunk has one, unlike in a loaded or copied tree, whose leaves take that name
    // too.
    const Node& leaf = terrain.GetChunkTree().GetNodeAt(0);
    EXPECT_STREQ(leaf.sAlbedoMapName.GetText(), "albedo");
    EXPECT_STREQ(leaf.sNormalMapName.GetText(), "normal");
    EXPECT_TRUE(leaf.sLightMapName.IsEmpty());
}

// Chunks whose boxes step along a diagonal make a grid of n x n cells for n chunks: no tree is
// built for it (a node per cell would be), while a grid with a missing chunk or two still is.
TEST_F(TerrainChunkTreeTest, AGridFarLargerThanItsChunksBuildsNoTree) {
    Velmora::Test::LogRecorder log;
    Terrain diagonal;
    // 64 chunks on the diagonal span 64 * 64 = 4096 cells. A node per cell would mean 4096 leaves
    // and 1365 inner nodes for 64 chunks.
    const u32 n = 64;
    for (u32 i = 0; i < n; ++i) {
        u32 index = kInvalidIndex;
        ASSERT_TRUE(diagonal.AddChunk(index));
        const Vector3 centre(32.0f * float(i), 0.0f, 32.0f * float(i));
        diagonal.SetChunkBoundingBoxAt(index, Box(centre - Vector3(16, 5, 16), centre + Vector3(16, 5, 16)));
    }
    // Comes after the boxes are set and before the grid size is read, since the chunks were added
    // one by one and not by the grid helper.
    diagonal.ComputeBoundingBox();
    ASSERT_EQ(diagonal.GetGridWidth(), n);
    ASSERT_EQ(diagonal.GetGridDepth(), n);
    EXPECT_FALSE(diagonal.GetChunkTree().Build(&diagonal));
    EXPECT_EQ(diagonal.GetChunkTree().GetNodeCount(), 0u);
    EXPECT_TRUE(log.Has("0:Terrain quadtree not built : 64 x 64 grid for 64 chunks"));

    Terrain holed;
    Velmora::Test::BuildTerrainGrid(holed, 4, 4);
    // Chunk 15 is the last one and a corner of the grid. Chunks 11 and 14 still reach the outer
    // edges, so the grid stays 4 x 4 with 15 chunks for 16 cells, and the other indices are not
    // disturbed.
    holed.RemoveChunkAt(15);
    holed.ComputeBoundingBox();
    EXPECT_TRUE(holed.GetChunkTree().Build(&holed));
}

TEST_F(TerrainChunkTreeTest, SavedTreeLoadsBackOverTheSameChunks) {
    Terrain built;
    Velmora::Test::BuildTerrainGrid(built, 4, 4);
    ASSERT_TRUE(built.GetChunkTree().Build(&built));
    // As a loaded tree's root has its mesh.
    built.GetChunkTree().BuildNodeMesh(built.GetChunkTree().GetRootAt(0));
    const std::vector<u8> bytes = Saved(built.GetChunkTree());

    Terrain loaded;
    Velmora::Test::BuildTerrainGrid(loaded, 4, 4);
    // Set only on the loading terrain, so the name can reach the leaf from the chunk alone and not
    // from the record.
    loaded.SetChunkLightMapNameAt(5, "light5");
    ASSERT_TRUE(LoadBytes(loaded.GetChunkTree(), loaded, bytes, kSectionVersion));
    ExpectSameShape(built.GetChunkTree(), loaded.GetChunkTree());
    // A loaded leaf takes all three names from its chunk.
    for (u32 i = 0; i < loaded.GetChunkTree().GetNodeCount(); ++i) {
        const Node& node = loaded.GetChunkTree().GetNodeAt(i);
        EXPECT_STREQ(node.sLightMapName.GetText(), node.iChunk == 5 ? "light5" : "");
    }
    // The bytes match although chunk 5 now has a light map name that the first terrain lacked: the
    // names of leaves are not part of the record.
    EXPECT_EQ(Saved(loaded.GetChunkTree()), bytes);
}

TEST_F(TerrainChunkTreeTest, CellWithoutAChunkStretchesNoBoxAndSavesAsItIs) {
    // Three chunks of a 2 x 2 grid far from the origin, above it: the fourth cell has no chunk.
    auto makeTerrain = [](Terrain& terrain) {
        for (u32 i = 0; i < 3; ++i) {
            u32 index = kInvalidIndex;
            ASSERT_TRUE(terrain.AddChunk(index));
            const Vector3 centre(1000.0f + 32.0f * float(i % 2), 0.0f, 1000.0f + 32.0f * float(i / 2));
            terrain.SetChunkPositionAt(index, centre);
            terrain.SetChunkBoundingBoxAt(index, Box(Vector3(centre.x - 16.0f, 10.0f, centre.z - 16.0f),
                                                     Vector3(centre.x + 16.0f, 20.0f, centre.z + 16.0f)));
        }
        terrain.ComputeBoundingBox();
        ASSERT_EQ(terrain.GetGridWidth(), 2);
        ASSERT_EQ(terrain.GetGridDepth(), 2);
    };
    Terrain built;
    makeTerrain(built);
    TerrainChunkTree& tree = built.GetChunkTree();
    ASSERT_TRUE(tree.Build(&built));
    ASSERT_EQ(tree.GetNodeCount(), 5u);
    // The three chunks alone give 1000 - 16 = 984 to 1032 + 16 = 1048 in x and z, and 10 to 20 in
    // height. Had the empty cell added a box at the origin, the minimum would have dropped to 0 or
    // below.
    const Box& box = tree.GetNodeAt(tree.GetRootAt(0)).oBoundingBox;
    EXPECT_EQ(box.min.x, 984.0f);
    EXPECT_EQ(box.min.y, 10.0f);
    EXPECT_EQ(box.min.z, 984.0f);
    EXPECT_EQ(box.max.x, 1048.0f);
    EXPECT_EQ(box.max.y, 20.0f);
    EXPECT_EQ(box.max.z, 1048.0f);

    // Refined down to the leaves, the cell without a chunk is never drawn.
    Object* camera = Velmora::Test::NewTerrainViewer(Vector3(1016.0f, 15.0f, 1100.0f));
    Array<Object*> viewers;
    viewers.Add(camera);
    // A threshold of 0 makes Update refine as far as the tree goes, so the active nodes are
    // leaves: four cells less the one without a chunk gives 3.
    tree.SetScreenSizeThreshold(0.0f);
    tree.Update(viewers);
    EXPECT_EQ(tree.GetActiveNodeCount(), 3u);
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i)
        EXPECT_TRUE(tree.GetNodeAt(tree.GetActiveNodeAt(i).iNode).IsLeaf());
    // The array holds plain pointers and no references, so this gives up the test's own reference.
    // It has to follow Update, which reads the viewer.
    camera->Release();

    // Saved and loaded, the tree comes back as it was, without a warning.
    const std::vector<u8> bytes = Saved(tree);
    Terrain loaded;
    makeTerrain(loaded);
    // Cleared after the terrain is made, so that only warnings from the load count. Load also
    // returns true when it rejects a record and rebuilds the tree, so the missing warning is what
    // shows that this record was accepted.
    Warnings().clear();
    ASSERT_TRUE(LoadBytes(loaded.GetChunkTree(), loaded, bytes, kSectionVersion));
    EXPECT_TRUE(Warnings().empty());
    ExpectSameShape(tree, loaded.GetChunkTree());
    EXPECT_EQ(loaded.GetChunkTree().GetNodeAt(loaded.GetChunkTree().GetRootAt(0)).oBoundingBox.min.x, 984.0f);
}

TEST_F(TerrainChunkTreeTest, RecordKeepsInnerNamesAndResetsTheFailureFlags) {
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    // Node 0 is the root and nodes 1 to 4 are its leaves. Names are set on the root only, because
    // a leaf's names come from its chunk.
    ChunkTreeRecord record = Velmora::Test::TwoByTwoChunkTree();
    record.aNodes[0].sAlbedo = "inner albedo";
    record.aNodes[0].sNormal = "inner normal";
    record.aNodes[0].sLight = "inner light";
    record.aNodes[0].iFlags = 0xFF;
    record.aNodes[2].iFlags = 0x11C;
    ASSERT_TRUE(LoadBytes(terrain.GetChunkTree(), terrain, ChunkTreeRecordBytes(record, kSectionVersion).Get(),
                          kSectionVersion));
    const TerrainChunkTree& tree = terrain.GetChunkTree();
    ASSERT_EQ(tree.GetNodeCount(), 5u);
    // Bits 0x04 to 0x10 cleared and the mesh flagged, which the root's mesh, built as the tree
    // loads, then clears.
    EXPECT_EQ(tree.GetNodeAt(0).iFlags, 0xE1u);
    // 0x11C without 0x1C is 0x100, and the mesh bit makes it 0x102. The leaf keeps that bit
    // because only the root's mesh is built during the load. Bits outside the reset range, such as
    // 0x100, pass through.
    EXPECT_EQ(tree.GetNodeAt(2).iFlags, 0x102u);
    EXPECT_STREQ(tree.GetNodeAt(0).sLightMapName.GetText(), "inner light");

    // Saved again: the same record but for the flags, which come back as loaded.
    record.aNodes[0].iFlags = 0xE1;
    record.aNodes[2].iFlags = 0x102;
    EXPECT_EQ(Saved(terrain.GetChunkTree()), ChunkTreeRecordBytes(record, kSectionVersion).Get());
}

TEST_F(TerrainChunkTreeTest, VersionSeventeenHasNoInnerLightMapNames) {
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    ChunkTreeRecord record = Velmora::Test::TwoByTwoChunkTree();
    record.aNodes[0].sAlbedo = "a";
    const std::vector<u8> old = ChunkTreeRecordBytes(record, 17).Get();
    MemoryRecordFile file;
    file.Load(old);
    ASSERT_TRUE(terrain.GetChunkTree().Load(file.Get(), 17, &terrain));
    // The whole older record must be consumed and no more: reading a light map name that version
    // 17 does not have would move the cursor out of step with the data.
    EXPECT_EQ(file.Get().GetPosition(), old.size());
    ASSERT_EQ(terrain.GetChunkTree().GetNodeCount(), 5u);
    EXPECT_TRUE(terrain.GetChunkTree().GetNodeAt(0).sLightMapName.IsEmpty());
    // The root's mesh was built during the load, so its mesh flag is already cleared when the tree
    // is saved.
    record.aNodes[0].iFlags = 0;
    // A tree loaded from the older record is saved in the newer layout, with an empty light map
    // name for the root. The layout for 18 is the one Saved() also matches for version 39.
    EXPECT_EQ(Saved(terrain.GetChunkTree()), ChunkTreeRecordBytes(record, 18).Get());
}

TEST_F(TerrainChunkTreeTest, RecordThatIsNoTreeOverTheChunksIsRebuilt) {
    // Each case breaks one rule in a fresh copy of a valid record with nodes 0 to 4 and chunks 0
    // to 3, so index 5 is the first bad node and 4 the first bad chunk. The lambdas capture
    // nothing, which lets them convert to the plain function pointer.
    const struct {
        const char* szName;
        void (*fDamage)(ChunkTreeRecord&);
    } cases[] = {
        {"child past the nodes", [](ChunkTreeRecord& r) { r.aNodes[0].aChildren[3] = 5; }},
        {"inner node without children", [](ChunkTreeRecord& r) { r.aNodes[0].aChildren[2] = 0xFFFFFFFFu; }},
        {"child listed twice", [](ChunkTreeRecord& r) { r.aNodes[0].aChildren[1] = 1; }},
        {"child naming another parent", [](ChunkTreeRecord& r) { r.aNodes[3].iParent = 2; }},
        {"parent past the nodes", [](ChunkTreeRecord& r) { r.aNodes[1].iParent = 70; }},
        {"chunk past the chunks", [](ChunkTreeRecord& r) { r.aNodes[4].iChunk = 4; }},
        {"root past the nodes", [](ChunkTreeRecord& r) { r.aRoots[0] = 5; }},
        {"root with a parent", [](ChunkTreeRecord& r) { r.aRoots[0] = 1; }},
        {"root listed twice", [](ChunkTreeRecord& r) { r.aRoots.push_back(0); }},
        {"cycle beside the tree",
         [](ChunkTreeRecord& r) {
             // Nodes 5 and 6 are each other's parent and child, reached from no root; their
             // other children are leaves that name them as parents.
             r.aNodes.resize(13);
             r.aNodes[5].iParent = 6;
             r.aNodes[6].iParent = 5;
             // Node 5 gets the children 6, 7, 8, 9 and node 6 gets 5, 10, 11, 12. Links agree in
             // both directions and no child is listed twice, so checking nodes one at a time finds
             // nothing wrong; what gives the cycle away is that no root leads to it.
             for (u32 k = 0; k < 4; ++k) {
                 r.aNodes[5].aChildren[k] = k == 0 ? 6 : 6 + k;
                 r.aNodes[6].aChildren[k] = k == 0 ? 5 : 9 + k;
             }
             // Chunk 0 exists, so these leaves are not rejected for a bad chunk index. Nodes 7 to
             // 9 name 5 as their parent and 10 to 12 name 6, matching the child lists above.
             for (u32 n = 7; n < 13; ++n) {
                 r.aNodes[n].iChunk = 0;
                 r.aNodes[n].iParent = n < 10 ? 5 : 6;
             }
         }},
        {"node counted past the section", [](ChunkTreeRecord& r) { r.iNodeCount = 4000; }},
        {"roots counted past the section", [](ChunkTreeRecord& r) { r.iRootCount = 30000; }},
        {"no nodes at all",
         [](ChunkTreeRecord& r) {
             r.aRoots.clear();
             r.aNodes.clear();
         }},
    };
    // What a rebuild must produce: the tree that Build makes over an equal grid.
    Terrain reference;
    Velmora::Test::BuildTerrainGrid(reference, 2, 2);
    ASSERT_TRUE(reference.GetChunkTree().Build(&reference));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
        ChunkTreeRecord record = Velmora::Test::TwoByTwoChunkTree();
        // A different but valid tree would load as it is: the rebuilt one has no names.
        record.aNodes[0].sAlbedo = "from the record";
        c.fDamage(record);
        Warnings().clear();
        // A bad record is no failure to the caller: Load returns true with a usable tree, and the
        // single warning checked below is the sign that the record was replaced.
        EXPECT_TRUE(LoadBytes(terrain.GetChunkTree(), terrain, ChunkTreeRecordBytes(record, kSectionVersion).Get(),
                              kSectionVersion));
        ExpectSameShape(reference.GetChunkTree(), terrain.GetChunkTree());
        EXPECT_EQ(Warnings().size(), 1u);
    }

    // Cut short inside the last node.
    Terrain terrain;
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    std::vector<u8> bytes = ChunkTreeRecordBytes(Velmora::Test::TwoByTwoChunkTree(), kSectionVersion).Get();
    // No count or index is wrong here; the data simply ends too early. That must lead to the same
    // rebuilt tree and not to a last node with partly read fields.
    bytes.resize(bytes.size() - 2);
    EXPECT_TRUE(LoadBytes(terrain.GetChunkTree(), terrain, bytes, kSectionVersion));
    ExpectSameShape(reference.GetChunkTree(), terrain.GetChunkTree());
}

TEST_F(TerrainChunkTreeTest, CopyRebuildsTheTreeOverAnotherTerrainsChunks) {
    Terrain source;
    Velmora::Test::BuildTerrainGrid(source, 4, 2);
    ASSERT_TRUE(source.GetChunkTree().Build(&source));
    Terrain copy;
    Velmora::Test::BuildTerrainGrid(copy, 4, 2);
    copy.SetChunkLightMapNameAt(6, "own light");
    // Copy is given only the source tree, so the terrain whose chunks the new leaves should use
    // must be set beforehand.
    copy.GetChunkTree().SetTerrain(&copy);
    ASSERT_TRUE(copy.GetChunkTree().Copy(source.GetChunkTree()));
    ExpectSameShape(source.GetChunkTree(), copy.GetChunkTree());
    const TerrainChunkTree& tree = copy.GetChunkTree();
    for (u32 i = 0; i < tree.GetNodeCount(); ++i) {
        const Node& node = tree.GetNodeAt(i);
        // Holds for inner nodes as well: the copy makes its own objects for them, while its leaves
        // refer to the objects of its own terrain's chunks.
        EXPECT_NE(node.pObject, source.GetChunkTree().GetNodeAt(i).pObject);
        if (!node.IsLeaf()) continue;
        EXPECT_EQ(node.pObject, copy.GetChunkAt(u32(node.iChunk)).GetObject());
        EXPECT_STREQ(node.sLightMapName.GetText(), node.iChunk == 6 ? "own light" : "");
    }

    // A copy over a terrain that lacks some of the chunks is built from its own chunks.
    Terrain smaller;
    Velmora::Test::BuildTerrainGrid(smaller, 2, 2);
    smaller.GetChunkTree().SetTerrain(&smaller);
    // The source's leaves name chunks up to 7, but this terrain has only 0 to 3. The result is the
    // 5 nodes of a 2 x 2 grid, not the 10 of the source.
    EXPECT_TRUE(smaller.GetChunkTree().Copy(source.GetChunkTree()));
    EXPECT_EQ(smaller.GetChunkTree().GetNodeCount(), 5u);
}

TEST_F(TerrainChunkTreeTest, NodesGiveBackEveryObjectReference) {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    // The counts below are relative to this one, so objects already in the pool do not matter.
    const u32 before = factory->GetPoolUsedCount();
    {
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, 4, 4);
        ASSERT_TRUE(terrain.GetChunkTree().Build(&terrain));
        // Sixteen chunk objects and five inner ones; the leaves add references only.
        EXPECT_EQ(factory->GetPoolUsedCount(), before + 21);
        // One reference belongs to the chunk and one to the single leaf that stands for it;
        // destroying the nodes gives back the second.
        EXPECT_EQ(terrain.GetChunkAt(0).GetObject()->GetReferenceCount(), 2u);
        terrain.GetChunkTree().DestroyNodes();
        EXPECT_EQ(terrain.GetChunkTree().GetNodeCount(), 0u);
        // The root count outlives the nodes. After DestroyNodes it does not tell whether there is
        // a tree, and a root index must not be used to fetch a node; the node count is the one to
        // test.
        EXPECT_EQ(terrain.GetChunkTree().GetRootCount(), 1u);
        EXPECT_EQ(factory->GetPoolUsedCount(), before + 16);
        EXPECT_EQ(terrain.GetChunkAt(0).GetObject()->GetReferenceCount(), 1u);
    }
    {
        // This time the nodes are not destroyed by hand and the root has a mesh: the terrain's
        // destructor alone must give back the objects, those with a built mesh included.
        Terrain terrain;
        Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
        ASSERT_TRUE(terrain.GetChunkTree().Build(&terrain));
        terrain.GetChunkTree().BuildNodeMesh(terrain.GetChunkTree().GetRootAt(0));
    }
    EXPECT_EQ(factory->GetPoolUsedCount(), before);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
