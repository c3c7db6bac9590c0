// The demo game's "Walk" scene run from the pack with Walk as the user's scene: the walker's model
// "Walker" places it on the navigation grid, walks it to the node nearest the dummy tagged "Goal"
// and then to the one nearest "Home", logging exactly tests/data/lua50/walk/walk.expected; frame
// by frame the walker stands where the speed ramp (acceleration 1, limit 10) has taken it along the
// test's own path of each leg, on the Catmull-Rom curve in x and z (the way back leaning first on
// the node it came to the goal from), and each arrival leaves it with no target on the goal's node.
// The model keeps the walk clip's layer at level 1 exactly while the walker has a target and at 0
// while it stands, so that its legs swing in every frame that follows a walking one (a frame poses
// the legs before the scripts run) and stand still in every frame that follows a standing one, no
// other layer of the walker playing; under a drawing clock that stands still, so that every frame
// poses the walker however long the run takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoWalkNavigation.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Walk = Velmora::Test::DemoWalk;
using Velmora::Test::ExpectedDemoWalk;
using Velmora::Test::FindDemoWalker;
using Velmora::Test::TemporaryFolder;

const std::string kWalk = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/walk/";
const std::string kWalkerScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";
const double kWalkerFrame = 1.0 / 60.0;

TEST(DemoWalkFolder, HoldsTheWalkersRealChunks) {
    for (const std::string& code : Walk::WalkerCodes()) {
        const std::string name = std::string(Walk::WalkerModelName()) + "_" + code;
        const std::string chunk = TemporaryFolder::ReadFile(kWalk + name + ".lub");
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kWalkerScripts + name + ".lub"), chunk) << name;
    }
}

// The rotation a joint of the walker's skeleton is posed with; the identity without one.
Quaternion LegPose(const Object& walker, const char* joint) {
    const auto* shape = static_cast<const ObjectShapeAttributes*>(walker.GetAttributes(Object::kTypeShape));
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    GFXSkinningData* skinning = instance ? instance->GetSkinningData() : nullptr;
    u32 index = 0;
    if (!skinning || !skinning->GetSkeleton() ||
        !skinning->GetSkeleton()->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(joint)), index))
        return Quaternion();
    return skinning->GetJointAt(index).qPoseRotation;
}

bool Differ(const Quaternion& a, const Quaternion& b) {
    return std::max(std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)),
                    std::max(std::fabs(a.z - b.z), std::fabs(a.w - b.w))) > 1e-5f;
}

class DemoWalkWalkerTest : public DemoSceneRunFixture {
protected:
    void SetUp() override {
        GFXRenderable::SetClock([] { return 0.0f; });
        DemoSceneRunFixture::SetUp();
    }
    void TearDown() override {
        DemoSceneRunFixture::TearDown();
        GFXRenderable::SetClock(nullptr);
    }

    // One leg of the walk: its goal node, the test's path to it and how far the ramp has come.
    struct Leg {
        u32 iTarget;
        std::unique_ptr<ExpectedDemoWalk> pWalk;
        double fSpeed = 0.0;
        double fAlong = 0.0;
        Vector3 vExpected;
    };

    void AfterFrame(Scene* scene, int frame) override {
        Object* walker = FindDemoWalker(*scene);
        const NAVController* controller = walker ? walker->GetNAVController() : nullptr;
        if (!controller) return;
        CheckLegs(*walker, controller->GetTargetNode() != NAVController::kNoNode, frame);
        const SceneNavigationManager& nav = *scene->GetNavigationManager();
        const Vector3 at = walker->GetTransform().GetTranslation();
        const u32 target = controller->GetTargetNode();
        if (pLeg && target != pLeg->iTarget) {
            // Arrived: no target (or already the next), standing on the goal's node, where the
            // frame that reached it put the walker.
            EXPECT_EQ(controller->GetCurrentNode(), pLeg->iTarget) << "frame " << frame;
            EXPECT_LT((at - pLeg->vExpected).GetLength(), 1e-4f) << "frame " << frame;
            aArrivals.push_back(controller->GetCurrentNode());
            pLeg.reset();
        }
        if (!pLeg && target != NAVController::kNoNode) {
            pLeg.reset(new Leg{target, nullptr});
            pLeg->pWalk.reset(
                new ExpectedDemoWalk(nav, controller->GetCurrentNode(), target, controller->GetPreviousNode()));
            pLeg->vExpected = pLeg->pWalk->At(0.0);
            aGoals.push_back(target);
            // The update that finds the path may have run in this frame already.
            if (controller->GetSpeed() == 0.0f) return;
        }
        if (!pLeg) return;
        pLeg->fSpeed = std::min(10.0, pLeg->fSpeed + 0.5 * kWalkerFrame);
        pLeg->fAlong += pLeg->fSpeed * kWalkerFrame;
        pLeg->vExpected = pLeg->pWalk->At(std::min(pLeg->fAlong, pLeg->pWalk->GetLength()));
        if ((at - pLeg->vExpected).GetLength() > 1e-4f && iFarFrames++ < 3)
            ADD_FAILURE() << "frame " << frame << ": at " << at.x << ", " << at.y << ", " << at.z << " instead of "
                          << pLeg->vExpected.x << ", " << pLeg->vExpected.y << ", " << pLeg->vExpected.z;
        EXPECT_NEAR(controller->GetSpeed(), float(pLeg->fSpeed), 1e-4f) << "frame " << frame;
        ++iWalkingFrames;
    }
    // The walk clip's level after the frame's scripts, and whether the frame moved the legs: always
    // after a walking frame, never after a standing one.
    void CheckLegs(const Object& walker, bool walking, int frame) {
        const float level = walker.GetAnimController()->GetLayer(0).fLevel;
        const Quaternion left = LegPose(walker, Walk::LeftLegJoint()), right = LegPose(walker, Walk::RightLegJoint());
        const bool swung = frame > 0 && (Differ(left, qLeft) || Differ(right, qRight));
        if (frame > 0) ++(swung ? iSwingingFrames : iStillFrames);
        if ((level != (walking ? 1.0f : 0.0f) || (frame > 0 && swung != bWasWalking)) && iLegFaults++ < 3)
            ADD_FAILURE() << "frame " << frame << ": walk clip level " << level << (walking ? " walking" : " standing")
                          << ", legs " << (swung ? "swung" : "still") << " after a "
                          << (bWasWalking ? "walking" : "standing") << " frame";
        qLeft = left;
        qRight = right;
        bWasWalking = walking;
    }
    void AfterSceneRun(Scene* scene) override {
        const SceneNavigationManager& nav = *scene->GetNavigationManager();
        const Object* goal = scene->GetTaggedObject(String(Walk::GoalTag()));
        const Object* home = scene->GetTaggedObject(String(Walk::HomeTag()));
        ASSERT_TRUE(goal && home);
        const u32 cluster = nav.GetNodeAt(nav.FindNearestNode(Vector3(0.0f, 0.0f, 0.0f))).iCluster;
        aWanted = {nav.FindNearestNodeInCluster(goal->GetGlobalPosition(), cluster),
                   nav.FindNearestNodeInCluster(home->GetGlobalPosition(), cluster)};
    }

    std::unique_ptr<Leg> pLeg;
    std::vector<u32> aGoals, aArrivals, aWanted;
    int iWalkingFrames = 0;
    int iFarFrames = 0;
    Quaternion qLeft, qRight;
    bool bWasWalking = false;
    int iSwingingFrames = 0, iStillFrames = 0, iLegFaults = 0;
};

TEST_F(DemoWalkWalkerTest, TheWalkerWalksToTheGoalAndBackHomeAlongTheComputedWalk) {
    const std::vector<std::string> expected = DemoExpectedLines(kWalk + "walk.expected");
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> walker;
    for (const std::string& line : RunScene(Walk::SceneName(), 1200))
        if (line.compare(0, 12, "... Walker: ") == 0) walker.push_back(line);
    EXPECT_EQ(walker, expected);
    EXPECT_EQ(aGoals, aWanted) << "the legs go to the nodes nearest Goal, then Home";
    EXPECT_EQ(aArrivals, aWanted);
    EXPECT_GT(iWalkingFrames, 300);
    EXPECT_EQ(iFarFrames, 0);
    EXPECT_EQ(iLegFaults, 0);
    EXPECT_GT(iSwingingFrames, 300);
    EXPECT_GT(iStillFrames, 100) << "the walker stands once home";
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
