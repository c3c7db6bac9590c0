// The navigation controller on flat grids of a scene: the speed ramp, a straight walk and its
// arrival, two controllers in a corridor, the path length cut, the height offset, other clusters,
// bad node indices, objects without a scene, leaving the scene, and object copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/support/NavigationLattice.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LoadNavigationLattice;
using Velmora::Test::NavigationNodeAt;

namespace {

const u32 kNoWalkNode = 0xFFFFFFFFu;
const float kFrame = 1.0f / 60.0f;

class NAVControllerTest : public SceneTestFixture {
protected:
    SceneNavigationManager& Grid() { return *pScene->GetNavigationManager(); }
    NAVController* AddWalker(int x, int z) {
        Object* object = pScene->CreateObject(Object::kTypeDummy);
        EXPECT_TRUE(object->CreateNAVController());
        NAVController* walker = object->GetNAVController();
        walker->SetCurrentNode(NavigationNodeAt(Grid(), x, z));
        return walker;
    }
    static Vector3 At(const NAVController* walker) { return walker->GetObject()->GetTransform().GetTranslation(); }
    static void Run(NAVController* walker, int frames) {
        for (int i = 0; i < frames; ++i) walker->GetObject()->RunOneFrame(kFrame, nullptr);
    }
    bool InUse(u32 node) { return Grid().GetNodeAt(node).iFlags & SceneNavigationManager::kNodeInUse; }
};

TEST_F(NAVControllerTest, SpeedRampsToTheLimit) {
    struct Case {
        float acceleration;
        int frames;
        float speed;
    };
    for (const Case& c : {Case{1.0f, 60, 0.5f}, Case{40.0f, 30, 10.0f}, Case{40.0f, 29, 9.6666667f}}) {
        SCOPED_TRACE(c.acceleration);
        ASSERT_TRUE(LoadNavigationLattice(Grid(), 80, 1.0f));
        NAVController* walker = AddWalker(0, 0);
        walker->SetAcceleration(c.acceleration);
        ASSERT_TRUE(walker->SetTargetNode(NavigationNodeAt(Grid(), 79, 0)));
        Run(walker, c.frames);
        EXPECT_NEAR(walker->GetSpeed(), c.speed, 1e-4f);
        EXPECT_NEAR(walker->GetVelocity().x, c.speed, 1e-3f);
        walker->GetObject()->Reinit();
    }
}

TEST_F(NAVControllerTest, StraightWalkPassesTheMiddleAndArrivesOneFrameLater) {
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 3, 1.0f));
    NAVController* walker = AddWalker(0, 0);
    const u32 start = NavigationNodeAt(Grid(), 0, 0), middle = NavigationNodeAt(Grid(), 1, 0),
              target = NavigationNodeAt(Grid(), 2, 0);
    EXPECT_TRUE(InUse(start));
    walker->SetAcceleration(40.0f);
    ASSERT_TRUE(walker->SetTargetNode(target));
    bool passedMiddle = false;
    float lastX = 0.0f;
    int frames = 0;
    while (walker->GetCurrentNode() != target && frames < 600) {
        Run(walker, 1);
        ++frames;
        EXPECT_GE(At(walker).x, lastX) << "never steps back";
        lastX = At(walker).x;
        if (walker->GetCurrentNode() == middle) {
            passedMiddle = true;
            EXPECT_GT(walker->GetSpeed(), 0.0f) << "no stop on the middle node";
        }
    }
    ASSERT_EQ(walker->GetCurrentNode(), target);
    EXPECT_TRUE(passedMiddle);
    EXPECT_FALSE(InUse(start));
    EXPECT_FALSE(InUse(middle));
    EXPECT_TRUE(InUse(target));
    // The frame that reached the target puts the walker on it.
    EXPECT_FLOAT_EQ(At(walker).x, 2.0f);
    EXPECT_FLOAT_EQ(At(walker).z, 0.0f);
    EXPECT_EQ(walker->GetTargetDistance(), 0.0f);
    EXPECT_EQ(walker->GetTargetNode(), target);
    Run(walker, 1);
    EXPECT_EQ(walker->GetTargetNode(), kNoWalkNode);
    EXPECT_EQ(walker->GetSpeed(), 0.0f);
    EXPECT_EQ(walker->GetTargetDistance(), 0.0f);
}

TEST_F(NAVControllerTest, WaitsForAnOccupiedNodeThenSearchesAgain) {
    // A corridor one node wide along x, with a passing bay at x = 2, z = 1.
    std::set<std::pair<int, int>> holes;
    for (int x = 0; x < 5; ++x)
        for (int z = 1; z < 5; ++z)
            if (!(x == 2 && z == 1)) holes.insert({x, z});
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 5, 1.0f, holes));
    NAVController* east = AddWalker(0, 0);
    NAVController* west = AddWalker(4, 0);
    // West stands on east's target: east walks up to the node before it and waits there.
    ASSERT_TRUE(east->SetTargetNode(NavigationNodeAt(Grid(), 4, 0)));
    east->SetAcceleration(40.0f);
    int frames = 0;
    while (east->GetWaitTime() == 0.0f && frames < 300) {
        Run(east, 1);
        ++frames;
    }
    ASSERT_GT(east->GetWaitTime(), 0.0f) << "east never waited";
    EXPECT_EQ(east->GetCurrentNode(), NavigationNodeAt(Grid(), 3, 0));
    EXPECT_EQ(east->GetSpeed(), 0.0f);
    EXPECT_FALSE(east->GetPath().GetCount() == 0);
    // Past the wait time-out (1 s) the path is dropped and searched again every frame.
    Run(east, 60);
    EXPECT_EQ(east->GetPath().GetCount(), 0u);
    EXPECT_EQ(east->GetCurrentNode(), NavigationNodeAt(Grid(), 3, 0));
    // Once the other steps into the bay, east walks on.
    west->SetCurrentNode(NavigationNodeAt(Grid(), 2, 1));
    Run(east, 240);
    EXPECT_EQ(east->GetCurrentNode(), NavigationNodeAt(Grid(), 4, 0));
    EXPECT_EQ(east->GetTargetNode(), kNoWalkNode);
}

TEST_F(NAVControllerTest, PathMaxLengthKeepsTheNextTwoNodes) {
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 6, 1.0f));
    NAVController* walker = AddWalker(0, 0);
    walker->SetPathMaxLength(2.5f);
    ASSERT_TRUE(walker->SetTargetNode(NavigationNodeAt(Grid(), 5, 0)));
    Run(walker, 1);
    // The current node and the next two were kept; the current one is then taken off the path.
    ASSERT_EQ(walker->GetPath().GetCount(), 2u);
    EXPECT_EQ(walker->GetPath()[0], NavigationNodeAt(Grid(), 2, 0));
    EXPECT_EQ(walker->GetPath()[1], NavigationNodeAt(Grid(), 1, 0));
    EXPECT_EQ(walker->GetTargetNode(), NavigationNodeAt(Grid(), 2, 0));
}

TEST_F(NAVControllerTest, YOffsetRaisesAtOnceAndCountsInTheTargetDistance) {
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 3, 1.0f));
    NAVController* walker = AddWalker(1, 1);
    walker->SetYOffset(0.5f);
    EXPECT_FLOAT_EQ(At(walker).y, 0.5f);
    walker->SetCurrentNode(NavigationNodeAt(Grid(), 0, 0));
    EXPECT_FLOAT_EQ(At(walker).y, 0.5f);
    ASSERT_TRUE(walker->SetTargetNode(NavigationNodeAt(Grid(), 0, 2)));
    Run(walker, 1);
    const Vector3 to = Vector3(0.0f, 0.0f, 2.0f) - At(walker);
    EXPECT_NEAR(walker->GetTargetDistance(), to.GetLength(), 1e-5f);
    EXPECT_FLOAT_EQ(At(walker).y, 0.5f);
    // A height that is no number is refused: the walker stays where it is.
    const Vector3 before = At(walker);
    walker->SetYOffset(std::nanf(""));
    walker->SetYOffset(INFINITY);
    EXPECT_FLOAT_EQ(walker->GetYOffset(), 0.5f);
    EXPECT_FLOAT_EQ(At(walker).y, before.y);
    Run(walker, 1);
    EXPECT_TRUE(std::isfinite(At(walker).y));
}

TEST_F(NAVControllerTest, BadNodesOtherClustersAndNoScene) {
    // Two islands: columns 0-1 and 3-4 of a 5 x 5 lattice.
    std::set<std::pair<int, int>> holes;
    for (int z = 0; z < 5; ++z) holes.insert({2, z});
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 5, 1.0f, holes));
    ASSERT_EQ(Grid().GetClusterCount(), 2u);
    NAVController* walker = AddWalker(0, 0);
    const u32 start = walker->GetCurrentNode();
    const Vector3 before = At(walker);
    EXPECT_FALSE(walker->SetTargetNode(NavigationNodeAt(Grid(), 4, 4)));
    EXPECT_EQ(walker->GetTargetNode(), kNoWalkNode);
    EXPECT_FALSE(walker->SetTargetNode(Grid().GetNodeCount()));
    // No node is not a target: the walk under way goes on. Clearing the target stops it where it
    // is, its next node freed.
    const u32 goal = NavigationNodeAt(Grid(), 0, 4);
    ASSERT_TRUE(walker->SetTargetNode(goal));
    Run(walker, 30);
    ASSERT_NE(walker->GetNextNode(), kNoWalkNode);
    const u32 next = walker->GetNextNode();
    const u32 pathLength = walker->GetPath().GetCount();
    EXPECT_FALSE(walker->SetTargetNode(kNoWalkNode));
    EXPECT_EQ(walker->GetTargetNode(), goal);
    EXPECT_EQ(walker->GetNextNode(), next);
    EXPECT_EQ(walker->GetPath().GetCount(), pathLength);
    EXPECT_GT(walker->GetSpeed(), 0.0f);
    const Vector3 stopped = At(walker);
    EXPECT_TRUE(walker->ClearTargetNode());
    EXPECT_EQ(walker->GetTargetNode(), kNoWalkNode);
    EXPECT_TRUE(walker->GetPath().IsEmpty());
    EXPECT_EQ(walker->GetSpeed(), 0.0f);
    EXPECT_FALSE(InUse(next));
    Run(walker, 10);
    EXPECT_EQ(At(walker), stopped);
    walker->SetCurrentNode(kNoWalkNode);
    walker->SetCurrentNode(start);
    walker->SetCurrentNode(Grid().GetNodeCount());
    EXPECT_EQ(walker->GetCurrentNode(), start);
    Run(walker, 10);
    EXPECT_EQ(At(walker), before);

    Object* loose = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(loose->CreateNAVController());
    NAVController* outside = loose->GetNAVController();
    outside->SetCurrentNode(0);
    EXPECT_EQ(outside->GetCurrentNode(), kNoWalkNode);
    EXPECT_FALSE(outside->SetTargetNode(0));
    EXPECT_TRUE(outside->SetTargetNode(kNoWalkNode)) << "already its target";
    EXPECT_TRUE(outside->ClearTargetNode()) << "no target to clear";
    EXPECT_TRUE(outside->RunOneFrame(kFrame));
    loose->Release();
}

TEST_F(NAVControllerTest, LeavingTheSceneFreesItsNodes) {
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 3, 1.0f));
    NAVController* walker = AddWalker(0, 0);
    ASSERT_TRUE(walker->SetTargetNode(NavigationNodeAt(Grid(), 2, 0)));
    Run(walker, 10);
    Object* object = walker->GetObject();
    object->AddRef();
    pScene->RemoveObject(object, false);
    for (u32 i = 0; i < Grid().GetNodeCount(); ++i) EXPECT_FALSE(InUse(i)) << "node " << i;
    EXPECT_EQ(walker->GetCurrentNode(), kNoWalkNode);
    object->Release();
}

// A copy of a walking object takes the current node, speed, target, acceleration, speed limit and
// wait time-out as they are, and marks no node of the grid: the bits stay the walker's.
TEST_F(NAVControllerTest, ACopyTakesTheSettingsAndHoldsNoNode) {
    ASSERT_TRUE(LoadNavigationLattice(Grid(), 5, 1.0f));
    NAVController* walker = AddWalker(0, 0);
    walker->SetAcceleration(4.0f);
    walker->SetSpeedLimit(3.0f);
    walker->SetMaxWaitTime(2.5f);
    ASSERT_TRUE(walker->SetTargetNode(NavigationNodeAt(Grid(), 4, 0)));
    Run(walker, 40);
    ASSERT_GT(walker->GetSpeed(), 0.0f);
    std::vector<bool> held;
    for (u32 i = 0; i < Grid().GetNodeCount(); ++i) held.push_back(InUse(i));

    Object* copy = pScene->CreateObject(Object::kTypeDummy);
    ASSERT_TRUE(copy->Copy(*walker->GetObject(), false));
    const NAVController* twin = copy->GetNAVController();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetObject(), copy);
    EXPECT_EQ(twin->GetCurrentNode(), walker->GetCurrentNode());
    EXPECT_EQ(twin->GetSpeed(), walker->GetSpeed());
    EXPECT_EQ(twin->GetTargetNode(), walker->GetTargetNode());
    EXPECT_EQ(twin->GetAcceleration(), 4.0f);
    EXPECT_EQ(twin->GetSpeedLimit(), 3.0f);
    EXPECT_EQ(twin->GetMaxWaitTime(), 2.5f);
    for (u32 i = 0; i < Grid().GetNodeCount(); ++i) EXPECT_EQ(InUse(i), held[i]) << "node " << i;

    // A copy of an object without a controller drops the copy's.
    Object* plain = pScene->CreateObject(Object::kTypeDummy);
    ASSERT_TRUE(copy->Copy(*plain, false));
    EXPECT_EQ(copy->GetNAVController(), nullptr);
}

}  // namespace
