// Terrain level of detail: the cut through the chunk tree that the viewers' screen sizes make,
// the order of the active list, the release of what stops being drawn, the terrain quality option
// and the loading progress.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef TerrainChunkTree::Node Node;
typedef TerrainChunkTree::ActiveNode ActiveNode;

class TerrainLevelOfDetailTest : public KernelTestFixture {
protected:
    void TearDown() override {
        for (Object* camera : aCameras) camera->Release();
        aCameras.clear();
        delete pTerrain;
        pTerrain = nullptr;
        KernelTestFixture::TearDown();
    }
    // A terrain of width x depth chunks of 32 units and its tree.
    TerrainChunkTree& MakeTerrain(u32 width, u32 depth) {
        pTerrain = new Terrain();
        Velmora::Test::BuildTerrainGrid(*pTerrain, width, depth);
        EXPECT_TRUE(pTerrain->GetChunkTree().Build(pTerrain));
        return pTerrain->GetChunkTree();
    }
    // A camera at the position looking along -z, its view built.
    Object* Camera(const Vector3& position) {
        aCameras.push_back(Velmora::Test::NewTerrainViewer(position));
        return aCameras.back();
    }
    static ObjectCameraAttributes* CameraOf(Object* object) {
        return static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
    }
    static Array<Object*> Viewers(std::initializer_list<Object*> cameras) {
        Array<Object*> viewers;
        for (Object* camera : cameras) viewers.Add(camera);
        return viewers;
    }
    static std::vector<u32> ActiveList(const TerrainChunkTree& tree, u32 from = 0) {
        std::vector<u32> nodes;
        for (u32 i = from; i < tree.GetActiveNodeCount(); ++i) nodes.push_back(tree.GetActiveNodeAt(i).iNode);
        return nodes;
    }
    static std::set<u32> Leaves(const TerrainChunkTree& tree) {
        std::set<u32> leaves;
        for (u32 i = 0; i < tree.GetNodeCount(); ++i)
            if (tree.GetNodeAt(i).IsLeaf()) leaves.insert(i);
        return leaves;
    }
    float ScreenSize(Object* camera, u32 node) const {
        return CameraOf(camera)->ComputeScreenSize(pTerrain->GetChunkTree().GetNodeAt(node).oBoundingBox);
    }
    void SetQuality(u32 quality) {
        Game* game = Kernel::GetInstance()->GetCurrentGame();
        if (!game) {
            game = Kernel::GetInstance()->GetGameFactory()->CreateEmptyGame();
            Kernel::GetInstance()->SetCurrentGame(game);
            game->Release();
        }
        game->SetOption(Game::kOptionTerrainsQuality, quality, false);
    }

    Terrain* pTerrain = nullptr;
    std::vector<Object*> aCameras;
};

// Node indices of a 4 x 4 grid: root 0, its children 1 to 4, the leaves below child k from 5 + 4k.
TEST_F(TerrainLevelOfDetailTest, ThresholdsCutTheTree) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    Object* camera = Camera(Vector3(48.0f, 50.0f, 300.0f));
    const float rootSize = ScreenSize(camera, 0);
    ASSERT_GT(rootSize, 0.0f);
    ASSERT_LT(ScreenSize(camera, 1), rootSize);
    struct Case {
        const char* name;
        float threshold;
        std::set<u32> active;
    };
    const Case cases[] = {
        {"0 refines every node down to the leaves", 0.0f, Leaves(tree)},
        {"above 1 refines nothing", 1.5f, {0}},
        {"just under a child's size refines the children", ScreenSize(camera, 1) * 0.999f, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        tree.SetScreenSizeThreshold(c.threshold);
        tree.Update(Viewers({camera}));
        const std::vector<u32> active = ActiveList(tree);
        EXPECT_EQ(std::set<u32>(active.begin(), active.end()), c.active) << c.name;
        EXPECT_EQ(active.size(), c.active.size()) << c.name;
        EXPECT_FLOAT_EQ(tree.GetLoadingProgress(), 1.0f) << c.name;
    }
    // A size equal to the threshold refines: the root, refined with children too small, is drawn
    // and releases its subtree; just above its size it is drawn unrefined and releases nothing.
    const u32 meshNeeded = TerrainChunkTree::kNodeFlagMeshNeeded;
    ASSERT_TRUE(tree.BuildNodeMesh(1));
    tree.SetScreenSizeThreshold(rootSize);
    tree.Update(Viewers({camera}));
    EXPECT_EQ(ActiveList(tree), std::vector<u32>{0});
    EXPECT_TRUE(tree.GetNodeAt(1).iFlags & meshNeeded);
    ASSERT_TRUE(tree.BuildNodeMesh(1));
    tree.SetScreenSizeThreshold(std::nextafter(rootSize, 2.0f));
    tree.Update(Viewers({camera}));
    EXPECT_EQ(ActiveList(tree), std::vector<u32>{0});
    EXPECT_FALSE(tree.GetNodeAt(1).iFlags & meshNeeded);
}

TEST_F(TerrainLevelOfDetailTest, EitherOfTwoViewersRefinesAndTheNearerGivesTheDistance) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    // Near the terrain but behind it (looking away), and far in front of it.
    Object* near = Camera(Vector3(48.0f, 10.0f, -40.0f));
    Object* far = Camera(Vector3(48.0f, 10.0f, 900.0f));
    tree.SetScreenSizeThreshold((ScreenSize(near, 0) + ScreenSize(far, 0)) * 0.5f);
    ASSERT_LT(ScreenSize(far, 0), tree.GetScreenSizeThreshold());
    ASSERT_GT(ScreenSize(near, 0), tree.GetScreenSizeThreshold());

    tree.Update(Viewers({far}));
    EXPECT_EQ(ActiveList(tree), std::vector<u32>{0});
    EXPECT_TRUE(tree.GetActiveNodeAt(0).bVisible);

    tree.Update(Viewers({near}));
    EXPECT_FALSE(ActiveList(tree) == std::vector<u32>{0});
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) EXPECT_FALSE(tree.GetActiveNodeAt(i).bVisible) << i;

    for (const Array<Object*>& viewers : {Viewers({near, far}), Viewers({far, near})}) {
        tree.Update(viewers);
        ASSERT_GT(tree.GetActiveNodeCount(), 1u);
        for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) {
            const ActiveNode& entry = tree.GetActiveNodeAt(i);
            const Vector3 p = tree.GetNodeAt(entry.iNode).pObject->GetTransform().ComputeGlobalTranslation();
            const Vector3 d = p - Vector3(48.0f, 10.0f, -40.0f);
            EXPECT_FLOAT_EQ(entry.fDistance, d.x * d.x + d.y * d.y + d.z * d.z) << i;
            EXPECT_TRUE(entry.bVisible) << i;
            EXPECT_FLOAT_EQ(entry.vUVScale.x, 1.0f);
            EXPECT_FLOAT_EQ(entry.vUVOffset.y, 0.0f);
        }
    }
}

TEST_F(TerrainLevelOfDetailTest, SortPutsVisibleThenNearFirst) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    Object* camera = Camera(Vector3(100.0f, 10.0f, 40.0f));
    tree.SetScreenSizeThreshold(0.0f);
    tree.Update(Viewers({camera}));
    ASSERT_EQ(tree.GetActiveNodeCount(), 16u);
    bool sawInvisible = false;
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) {
        const ActiveNode& entry = tree.GetActiveNodeAt(i);
        if (!entry.bVisible) sawInvisible = true;
        EXPECT_FALSE(sawInvisible && entry.bVisible) << "visible entry after an invisible one at " << i;
        if (i > 0 && entry.bVisible == tree.GetActiveNodeAt(i - 1).bVisible)
            EXPECT_LE(tree.GetActiveNodeAt(i - 1).fDistance, entry.fDistance) << i;
    }
    EXPECT_TRUE(sawInvisible);
    EXPECT_TRUE(tree.GetActiveNodeAt(0).bVisible);
}

TEST_F(TerrainLevelOfDetailTest, OnlyChildTwoRefinedPutsItsSiblingsAfterItsEntries) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    // Child 2 covers the high x, low z quarter: the camera stands over it.
    const Box& quarter = tree.GetNodeAt(3).oBoundingBox;
    ASSERT_GT(quarter.min.x, 0.0f);
    ASSERT_LT(quarter.max.z, 64.0f);
    Object* camera =
        Camera(Vector3((quarter.min.x + quarter.max.x) * 0.5f, 200.0f, (quarter.min.z + quarter.max.z) * 0.5f));
    const float threshold = ScreenSize(camera, 3);
    for (u32 node : {1u, 2u, 4u}) ASSERT_LT(ScreenSize(camera, node), threshold) << node;
    ASSERT_GE(ScreenSize(camera, 0), threshold);
    tree.SetScreenSizeThreshold(threshold);
    tree.Update(Viewers({camera}));
    const u32 sorted = tree.GetActiveNodeCount();
    // The recursion again from the root appends the same cut in its unsorted order.
    EXPECT_TRUE(tree.UpdateRecursive(0, Viewers({camera})));
    EXPECT_EQ(ActiveList(tree, sorted), (std::vector<u32>{3, 1, 2, 4}));
    EXPECT_FALSE(tree.UpdateRecursive(0, Array<Object*>()));
}

TEST_F(TerrainLevelOfDetailTest, ADrawnInnerNodeReleasesItsSubtree) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    for (u32 node : {3u, 13u, 14u}) ASSERT_TRUE(tree.BuildNodeMesh(node));
    ASSERT_FALSE(tree.GetNodeAt(13).iFlags & TerrainChunkTree::kNodeFlagMeshNeeded);
    Object* camera = Camera(Vector3(48.0f, 50.0f, 300.0f));
    tree.SetScreenSizeThreshold(ScreenSize(camera, 0));
    tree.Update(Viewers({camera}));
    ASSERT_EQ(ActiveList(tree), std::vector<u32>{0});
    EXPECT_FALSE(tree.GetNodeAt(0).iFlags & TerrainChunkTree::kNodeFlagMeshNeeded);
    for (u32 node = 1; node < tree.GetNodeCount(); ++node) {
        const Node& n = tree.GetNodeAt(node);
        EXPECT_TRUE(n.iFlags & TerrainChunkTree::kNodeFlagMeshNeeded) << node;
        const ObjectShapeAttributes* shape =
            static_cast<ObjectShapeAttributes*>(n.pObject->GetAttributes(Object::kTypeShape));
        const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
        EXPECT_TRUE(!instance || !instance->GetMesh()) << node;
    }
    // The detached meshes stay in the cache for the nodes that come back.
    EXPECT_EQ(tree.GetMeshCacheCount(), 4u);
}

TEST_F(TerrainLevelOfDetailTest, QualitySkipsLevels) {
    // 8 x 8 chunks: the root at level 3, inner nodes at 2 and 1, the leaves at 0.
    TerrainChunkTree& tree = MakeTerrain(8, 8);
    ASSERT_EQ(tree.GetDepth(), 4u);
    Object* camera = Camera(Vector3(0.0f, 0.0f, 5000.0f));
    struct Case {
        u32 option;
        u8 stored;
        bool skipped[4];  // by level
    };
    const Case cases[] = {
        {4, 4, {false, false, false, false}},
        {0, 0, {false, true, true, false}},
        {3, 3, {false, true, false, false}},
        {2, 2, {false, true, true, false}},
        {7, 4, {false, false, false, false}},
        {1, 1, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        SetQuality(c.option);
        tree.Update(Viewers({camera}));
        EXPECT_EQ(tree.GetTerrainQuality(), c.stored) << c.option;
        for (u32 i = 0; i < tree.GetNodeCount(); ++i)
            EXPECT_EQ(tree.IsNodeTextureSkipped(i), c.skipped[tree.GetNodeAt(i).iLevel]) << c.option << " node " << i;
    }
    // A failed map (here a name that may not become a path) skips any node, the root included.
    tree.SetNodeNormalMapNameAt(0, String("../nowhere"));
    EXPECT_FALSE(tree.IsNodeTextureSkipped(0));
    EXPECT_FALSE(tree.LoadNodeTextures(0));
    EXPECT_TRUE(tree.IsNodeTextureSkipped(0));
}

TEST_F(TerrainLevelOfDetailTest, ProgressCountsWaitingEntries) {
    // No chunks, no nodes: an empty list is complete.
    {
        Terrain empty;
        empty.GetChunkTree().SetTerrain(&empty);
        Object* camera = Camera(Vector3(0.0f, 0.0f, 10.0f));
        empty.GetChunkTree().Update(Viewers({camera}));
        EXPECT_EQ(empty.GetChunkTree().GetActiveNodeCount(), 0u);
        EXPECT_FLOAT_EQ(empty.GetChunkTree().GetLoadingProgress(), 1.0f);
    }
    // A row of ten chunks makes ten roots; three name a light map that cannot be had (names that
    // may not become paths). Roots load straight away, so the three wait once and then are
    // failed and skipped.
    TerrainChunkTree& tree = MakeTerrain(1, 10);
    ASSERT_EQ(tree.GetRootCount(), 10u);
    for (u32 root : {2u, 5u, 7u}) tree.SetNodeLightMapNameAt(root, String("../nowhere"));
    Object* camera = Camera(Vector3(0.0f, 10.0f, 500.0f));
    tree.SetScreenSizeThreshold(2.0f);
    tree.Update(Viewers({camera}));
    ASSERT_EQ(tree.GetActiveNodeCount(), 10u);
    EXPECT_FLOAT_EQ(tree.GetLoadingProgress(), 0.7f);
    for (u32 root : {2u, 5u, 7u}) EXPECT_TRUE(tree.GetNodeAt(root).iFlags & TerrainChunkTree::kNodeFlagLightMapFailed);
    tree.Update(Viewers({camera}));
    EXPECT_FLOAT_EQ(tree.GetLoadingProgress(), 1.0f);
    // Without viewers nothing changes.
    tree.SetNodeLightMapNameAt(2, String("elsewhere"));
    tree.Update(Array<Object*>());
    EXPECT_FLOAT_EQ(tree.GetLoadingProgress(), 1.0f);
}

TEST_F(TerrainLevelOfDetailTest, ViewersAndThresholdsThatAreNotNumbers) {
    TerrainChunkTree& tree = MakeTerrain(4, 4);
    Object* camera = Camera(Vector3(48.0f, 50.0f, 300.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Object* lost = Camera(Vector3(nan, nan, nan));
    tree.SetScreenSizeThreshold(ScreenSize(camera, 1) * 0.999f);
    tree.Update(Viewers({camera}));
    const std::vector<u32> alone = ActiveList(tree);
    std::vector<float> distances;
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) distances.push_back(tree.GetActiveNodeAt(i).fDistance);
    // A camera lost at a position that is not a number, listed first, neither refines nor gives a
    // distance: the frame is the one of the other camera.
    tree.Update(Viewers({lost, camera}));
    EXPECT_EQ(ActiveList(tree), alone);
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) EXPECT_EQ(tree.GetActiveNodeAt(i).fDistance, distances[i]) << i;
    tree.Update(Viewers({lost}));
    EXPECT_EQ(ActiveList(tree), std::vector<u32>{0});
    EXPECT_TRUE(std::isfinite(tree.GetActiveNodeAt(0).fDistance));
    // A threshold that is not a number refines nothing.
    tree.SetScreenSizeThreshold(nan);
    tree.Update(Viewers({camera}));
    EXPECT_EQ(ActiveList(tree), std::vector<u32>{0});
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
