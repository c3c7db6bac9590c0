// Frames of the demo game's "Walk" scene, loaded from the demo pack, driven by the "navigation"
// rows through both twins: the walker placed on its nearest node and sent to the floor node nearest
// a goal behind the crate, with its own acceleration and speed limit; frame by frame the rows read
// the speed ramp, the velocity, the distance to the target and the path while the walker stands
// where the test's own walk puts it, and at the arrival the target is gone and the node held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoWalkNavigation.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace NavigationDemoWalkTest {

typedef SceneNavigationManager Nav;

const double kFrame = 1.0 / 60.0;
const double kAcceleration = 6.0;
const double kSpeedLimit = 2.5;

// The numbers of a trace "count: number=value ..."; none when it holds anything else.
std::vector<double> Numbers(const std::string& trace) {
    std::vector<double> numbers;
    std::istringstream words(trace.substr(trace.find(':') + 1));
    for (std::string word; words >> word;) {
        if (word.compare(0, 7, "number=") != 0) return {};
        numbers.push_back(std::strtod(word.c_str() + 7, nullptr));
    }
    return numbers;
}

class AIScriptAPI_NavigationDemoWalkTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Navigation::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"navigation"})));
        SetGlobalFunction("walk", PushWalk);
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "AIScriptAPI_NavigationDemoWalkTest"));
    }
    void TearDown() override {
        WalkSlot() = nullptr;
        if (pWalk) pWalk->Release();
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        ObjectScriptFixture::TearDown();
    }
    // The scene loaded afresh, its walker named "w" and a goal "goal" behind the crate as seen from
    // the walker's place.
    void LoadWalk() {
        if (pWalk) pWalk->Release();
        // The rows alone drive the walk.
        pWalker = LoadStillDemoWalker(pWalk);
        ASSERT_NE(pWalker, nullptr);
        Name("w", pWalker);
        WalkSlot() = pWalk;
        Object* goal = pGoal = pWalk->CreateObject(0);
        ASSERT_NE(goal, nullptr);
        const Vector3 crate = DemoWalk::CratePosition();
        const Vector3 from = pWalker->GetTransform().GetTranslation();
        goal->GetTransform().SetTranslation(crate + (crate - from).GetNormalized() * 2.5f, kGlobalSpace);
        Name("goal", goal);
    }
    std::string Through(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local N, w, s = twins.navigation, obj ( 'w' ), walk ( ) " + statements);
    }

    Scene* pWalk = nullptr;
    Object* pWalker = nullptr;
    Object* pGoal = nullptr;

private:
    static Scene*& WalkSlot() {
        static Scene* walk = nullptr;
        return walk;
    }
    static int PushWalk(lua_State* state) {
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleScene, WalkSlot(), false));
        return 1;
    }
};

TEST_F(AIScriptAPI_NavigationDemoWalkTest, TheRowsPlaceSendAndReadTheWalkerFrameByFrame) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        LoadWalk();
        const Nav& nav = *pWalk->GetNavigationManager();
        ASSERT_EQ(Through(twins,
                          "trace = show ( N.setNearestNode ( w, w ), N.setNearestTargetNode ( w, obj ( 'goal' ) ), "
                          "N.getPathNodeCount ( w ) ) "
                          "N.setAcceleration ( w, " +
                              std::to_string(kAcceleration) +
                              " ) "
                              "N.setSpeedLimit ( w, " +
                              std::to_string(kSpeedLimit) + " )"),
                  "3: boolean=true boolean=true number=0");
        const NAVController* controller = pWalker->GetNAVController();
        ASSERT_NE(controller, nullptr);
        const u32 start = nav.FindNearestNode(Vector3(0.0f, 0.0f, 0.0f));
        const u32 target = nav.FindNearestNodeInCluster(pGoal->GetGlobalPosition(), nav.GetNodeAt(start).iCluster);
        ASSERT_EQ(controller->GetCurrentNode(), start);
        ASSERT_EQ(controller->GetTargetNode(), target);
        const ExpectedDemoWalk walk(nav, start, target);
        ASSERT_GE(walk.GetNodeCount(), 6u) << "a walk around the crate";
        const Vector3 goal = nav.GetNodeAt(target).vPosition;

        double speed = 0.0, along = 0.0;
        Vector3 expected = walk.At(0.0);
        int frame = 0;
        for (bool arrived = false; !arrived && frame < 3000; ++frame) {
            pWalk->RunOneFrame(float(kFrame), u32(frame));
            speed = std::min(kSpeedLimit, speed + 0.5 * kAcceleration * kFrame);
            along += speed * kFrame;
            // The frame in which the target becomes the current node puts the walker on it.
            arrived = along >= walk.GetLength();
            expected = walk.At(std::min(along, walk.GetLength()));
            const Vector3 at = pWalker->GetTransform().GetTranslation();
            ASSERT_NEAR((at - expected).GetLength(), 0.0f, 1e-4f) << "frame " << frame;
            // Speed, velocity, distance to the target, path count and the two nodes as the rows read them.
            const std::string trace =
                Through(twins,
                        "trace = show ( N.getSpeed ( w ), N.getTargetNodeDistance ( w ), N.getPathNodeCount ( w ), "
                        "N.getNode ( w ), N.getTargetNode ( w ), N.getVelocity ( w ) )");
            const std::vector<double> read = Numbers(trace);
            ASSERT_EQ(read.size(), 8u) << "frame " << frame << ": " << trace;
            ASSERT_NEAR(read[0], speed, 1e-4) << "frame " << frame;
            const double velocity = std::sqrt(read[5] * read[5] + read[6] * read[6] + read[7] * read[7]);
            if (!arrived) ASSERT_NEAR(velocity, speed, 1e-3) << "frame " << frame;
            ASSERT_NEAR(read[1], (at - goal).GetLength(), 1e-4) << "frame " << frame;
            ASSERT_EQ(read[2], double(controller->GetPath().GetCount())) << "frame " << frame;
            ASSERT_EQ(read[3], double(controller->GetCurrentNode())) << "frame " << frame;
            ASSERT_EQ(read[4], double(target)) << "frame " << frame;
        }
        // The next frame reports the arrival: no target, no speed, the node held.
        pWalk->RunOneFrame(float(kFrame), u32(frame));
        EXPECT_EQ(Through(twins, "trace = show ( N.getTargetNode ( w ), N.getSpeed ( w ), N.getNode ( w ) == " +
                                     std::to_string(target) + ", N.getPathNodeCount ( w ), N.isNodeInUse ( s, " +
                                     std::to_string(target) + " ) )"),
                  "5: nil=nil number=0 boolean=true number=0 boolean=false");
        EXPECT_NEAR((pWalker->GetTransform().GetTranslation() - expected).GetLength(), 0.0f, 1e-4f);
    }
}

}  // namespace NavigationDemoWalkTest
