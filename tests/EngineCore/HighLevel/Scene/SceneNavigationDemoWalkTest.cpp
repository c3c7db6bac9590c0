// The demo game's "Walk" scene, loaded from the demo pack, holds the navigation grid MakeDemoGame
// wrote: the floor's lattice with the crate's top in place of the floor below it, each node linked
// to exactly its lattice neighbours on the same level, in one cluster per level; the walker placed
// on its nearest node walks around the crate to a node behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoWalkNavigation.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Walk = Velmora::Test::DemoWalk;
typedef SceneNavigationManager Nav;
using Velmora::Test::FindDemoWalker;
using Velmora::Test::SendDemoWalkerBehindTheCrate;
typedef Velmora::Test::ExpectedDemoWalk ExpectedWalk;

// Lattice offsets of the link slots, in steps of the spacing.
const int kSlotX[Nav::kLinkCount] = {0, 0, 1, -1, 1, 1, -1, -1};
const int kSlotZ[Nav::kLinkCount] = {-1, 1, 0, 0, -1, 1, -1, 1};

// A lattice point and its level: 0 on the floor, 1 on the crate's top.
typedef std::tuple<int, int, int> LatticeKey;

class SceneNavigationDemoWalk : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "SceneNavigationDemoWalk")) << "the demo pack does not load";
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(Walk::SceneName()), String());
        ASSERT_NE(pScene, nullptr);
        ASSERT_TRUE(pScene->Load(false));
    }
    void TearDown() override {
        if (pScene) pScene->Release();
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        KernelTestFixture::TearDown();
    }
    Scene* pScene = nullptr;
};

// The lattice the writer's settings give, in steps of the spacing from the origin: the floor's
// points inside its edges, and the crate's top above the points inside its footprint.
std::map<LatticeKey, Vector3> ExpectedNodes() {
    const float p = Walk::kNavigationPrecision;
    const int floorHalf = int(Walk::kFloorLatticePoints) / 2;
    const int crateHalf = int(Walk::kCrateLatticePoints) / 2;
    const int crateX = int(std::lround(Walk::CratePosition().x / p));
    const int crateZ = int(std::lround(Walk::CratePosition().z / p));
    std::map<LatticeKey, Vector3> nodes;
    for (int x = -floorHalf; x <= floorHalf; ++x) {
        for (int z = -floorHalf; z <= floorHalf; ++z) {
            const bool onCrate = std::abs(x - crateX) <= crateHalf && std::abs(z - crateZ) <= crateHalf;
            const float y = onCrate ? Walk::CratePosition().y + Walk::CrateSize().y : 0.0f;
            nodes[LatticeKey(x, z, onCrate ? 1 : 0)] = Vector3(x * p, y, z * p);
        }
    }
    return nodes;
}

TEST_F(SceneNavigationDemoWalk, TheWrittenGridLoadsWithItsNodesLinksAndClusters) {
    const Nav* nav = pScene->GetNavigationManager();
    ASSERT_NE(nav, nullptr);
    const float p = Walk::kNavigationPrecision;
    EXPECT_EQ(nav->GetPrecision(), p);
    const std::map<LatticeKey, Vector3> expected = ExpectedNodes();
    ASSERT_EQ(nav->GetNodeCount(), expected.size());
    ASSERT_EQ(Walk::kFloorLatticePoints * Walk::kFloorLatticePoints, expected.size());

    // Every node stands on its expected lattice point, once.
    std::map<LatticeKey, u32> index;
    for (u32 i = 0; i < nav->GetNodeCount(); ++i) {
        const Vector3& at = nav->GetNodeAt(i).vPosition;
        const LatticeKey key(int(std::lround(at.x / p)), int(std::lround(at.z / p)), at.y > 0.5f * p ? 1 : 0);
        const auto found = expected.find(key);
        ASSERT_NE(found, expected.end()) << "node " << i << " at " << at.x << ", " << at.y << ", " << at.z;
        EXPECT_NEAR(at.x, found->second.x, 1e-4f);
        EXPECT_NEAR(at.y, found->second.y, 1e-3f);
        EXPECT_NEAR(at.z, found->second.z, 1e-4f);
        EXPECT_TRUE(index.emplace(key, i).second) << "two nodes at node " << i;
    }

    // Each slot links the neighbour on the same level at the slot's offset, or nothing when there is
    // none: the crate's top is a step too high to reach the floor.
    for (const auto& node : index) {
        const int x = std::get<0>(node.first), z = std::get<1>(node.first), level = std::get<2>(node.first);
        for (u32 slot = 0; slot < Nav::kLinkCount; ++slot) {
            const auto neighbour = index.find(LatticeKey(x + kSlotX[slot], z + kSlotZ[slot], level));
            const u32 want = neighbour == index.end() ? Nav::kNoNode : neighbour->second;
            EXPECT_EQ(nav->GetNodeAt(node.second).aLinks[slot], want)
                << "slot " << slot << " of the node at lattice " << x << ", " << z << " on level " << level;
        }
    }

    // One cluster per level, each holding every node of its level and naming it.
    ASSERT_EQ(nav->GetClusterCount(), 2u);
    const u32 crateNodes = Walk::kCrateLatticePoints * Walk::kCrateLatticePoints;
    for (u32 c = 0; c < nav->GetClusterCount(); ++c) {
        const Nav::NodeClusterInfo& cluster = nav->GetClusterAt(c);
        ASSERT_GT(cluster.aNodes.GetCount(), 0u);
        const bool crate = nav->GetNodeAt(cluster.aNodes[0]).vPosition.y > 0.5f * p;
        EXPECT_EQ(cluster.aNodes.GetCount(), crate ? crateNodes : nav->GetNodeCount() - crateNodes) << "cluster " << c;
        for (u32 k = 0; k < cluster.aNodes.GetCount(); ++k) {
            const Nav::Node& node = nav->GetNodeAt(cluster.aNodes[k]);
            EXPECT_EQ(node.iCluster, c);
            EXPECT_EQ(node.vPosition.y > 0.5f * p, crate) << "cluster " << c << " mixes the levels";
        }
    }
}

// The walker, placed on the node nearest to where the scene puts it, is sent to the floor node
// behind the crate as seen from there: it never crosses the crate's lattice points, passes next to
// the crate and arrives, going idle with target none.
TEST_F(SceneNavigationDemoWalk, TheWalkerWalksAroundTheCrate) {
    Nav* nav = pScene->GetNavigationManager();
    ASSERT_NE(nav, nullptr);
    Object* walker = FindDemoWalker(*pScene);
    ASSERT_NE(walker, nullptr);
    const u32 target = SendDemoWalkerBehindTheCrate(*walker);
    ASSERT_NE(target, Nav::kNoNode);
    NAVController* controller = walker->GetNAVController();
    const Vector3 crate = Walk::CratePosition();

    // The crate's lattice points have no floor node: the square halfway to the nearest floor nodes.
    const float p = Walk::kNavigationPrecision;
    const float blocked = (float(Walk::kCrateLatticePoints / 2) + 0.5f) * p;
    const float beside = 0.5f * Walk::CrateSize().x + 2.0f * p;
    bool passedBeside = false;
    int frames = 0;
    while (controller->GetTargetNode() != Nav::kNoNode && frames < 6000) {
        walker->RunOneFrame(1.0f / 60.0f, nullptr);
        ++frames;
        const Vector3 at = walker->GetTransform().GetTranslation();
        ASSERT_FALSE(std::fabs(at.x - crate.x) < blocked && std::fabs(at.z - crate.z) < blocked)
            << "frame " << frames << " at " << at.x << ", " << at.z;
        EXPECT_NEAR(at.y, 0.0f, 1e-5f);
        EXPECT_EQ(nav->GetNodeAt(controller->GetCurrentNode()).iCluster, controller->GetCluster());
        passedBeside = passedBeside || (std::fabs(at.x - crate.x) < beside && std::fabs(at.z - crate.z) < beside);
    }
    EXPECT_TRUE(passedBeside);
    EXPECT_EQ(controller->GetTargetNode(), Nav::kNoNode) << "no arrival after " << frames << " frames";
    EXPECT_EQ(controller->GetCurrentNode(), target);
    EXPECT_EQ(controller->GetSpeed(), 0.0f);
    const Vector3 end = walker->GetTransform().GetTranslation(), goal = nav->GetNodeAt(target).vPosition;
    EXPECT_LT((end - goal).GetLength(), 0.1f) << "rests within a frame's step of the target";
}

// The scene runs the walker's frames, its navigation controller first and then its animation:
// frame by frame the walker stands where the speed ramp (acceleration 1, limit 10) has taken it
// along the test's own path, rests in the frame the target becomes its node and goes idle the next
// one; meanwhile the clip "Walk" swings its left leg forward and back every frame.
TEST_F(SceneNavigationDemoWalk, TheWalkerFollowsTheComputedWalkFrameByFrameSwingingItsLegs) {
    const Nav* nav = pScene->GetNavigationManager();
    ASSERT_NE(nav, nullptr);
    Object* walker = FindDemoWalker(*pScene);
    ASSERT_NE(walker, nullptr);
    const auto* shape = static_cast<ObjectShapeAttributes*>(walker->GetAttributes(Object::kTypeShape));
    ASSERT_TRUE(shape && shape->GetMeshInstance() && shape->GetMeshInstance()->GetSkinningData());
    const GFXSkinningData& skinning = *shape->GetMeshInstance()->GetSkinningData();
    u32 leftLeg = 0;
    ASSERT_TRUE(
        skinning.GetSkeleton()->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(Walk::LeftLegJoint())), leftLeg));
    const u32 target = SendDemoWalkerBehindTheCrate(*walker);
    ASSERT_NE(target, Nav::kNoNode);
    const NAVController* controller = walker->GetNAVController();
    const ExpectedWalk walk(*nav, controller->GetCurrentNode(), target);
    ASSERT_GE(walk.GetNodeCount(), 6u) << "a walk around the crate";

    const double dt = 1.0 / 60.0;
    double speed = 0.0, along = 0.0;
    Vector3 expected = walk.At(0.0);
    float previousAngle = 0.0f, forward = 0.0f, back = 0.0f;
    int frame = 0;
    for (bool arrived = false; !arrived && frame < 6000; ++frame) {
        pScene->RunOneFrame(float(dt), u32(frame));
        speed = std::min(10.0, speed + 0.5 * dt);
        along += speed * dt;
        // The frame in which the target becomes the current node puts the walker on it.
        arrived = along >= walk.GetLength();
        expected = walk.At(std::min(along, walk.GetLength()));
        const Vector3 at = walker->GetTransform().GetTranslation();
        ASSERT_NEAR(at.x, expected.x, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(at.y, expected.y, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(at.z, expected.z, 1e-4f) << "frame " << frame;
        ASSERT_EQ(controller->GetTargetNode(), target) << "frame " << frame;
        ASSERT_EQ(controller->GetCurrentNode() == target, arrived) << "frame " << frame;
        ASSERT_NEAR(controller->GetSpeed(), float(speed), 1e-4f) << "frame " << frame;

        const Quaternion& leg = skinning.GetJointAt(leftLeg).qPoseRotation;
        const float angle = 2.0f * std::atan2(leg.x, leg.w);
        if (frame > 0) EXPECT_NE(angle, previousAngle) << "the left leg stands still at frame " << frame;
        previousAngle = angle;
        forward = std::max(forward, angle);
        back = std::min(back, angle);
    }
    EXPECT_GT(forward, 0.45f) << "the left leg never swings forward";
    EXPECT_LT(back, -0.45f) << "the left leg never swings back";

    // The next frame reports the arrival where the walker rests.
    pScene->RunOneFrame(float(dt), u32(frame));
    EXPECT_EQ(controller->GetTargetNode(), Nav::kNoNode);
    EXPECT_EQ(controller->GetSpeed(), 0.0f);
    const Vector3 at = walker->GetTransform().GetTranslation();
    EXPECT_NEAR((at - expected).GetLength(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
