#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/support/SceneDynamicsFixture.h"

using namespace Velmora::EngineCore;

namespace {

const float kStep = SceneDynamicsManager::kDefaultFixedTimeStep;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class SceneDynamicsManagerFrameTest : public SceneDynamicsFixture {
protected:
    // Steps a free falling body has taken, read from its speed (each step adds g × step).
    static int StepsTaken(const DYNController* c) {
        if (!c->GetODEBody()) return 0;
        return int(std::lround(-BodyLinearVelocity(c).y / (9.81f * kStep)));
    }
};

// Frames of the times given, one after the other, at the default step: the steps they run in all,
// the skipped-frame count they leave and the time left in the accumulator.
TEST_F(SceneDynamicsManagerFrameTest, FramesSpendTheirTimeInFixedSteps) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        int steps;
        int skipped;
        float accumulator;
    } cases[] = {
        {"zero", {0.0f}, 0, 0, 0.0f},
        {"negative", {-0.5f}, 0, 0, 0.0f},
        {"at the least time", {1e-5f}, 0, 0, 0.0f},
        {"not a number", {kNaN}, 0, 0, 0.0f},
        {"one step", {kStep}, 1, 0, 0.0f},
        {"five seconds count as one", {5.0f}, 120, 0, 0.0f},
        {"short frame waits", {0.005f}, 0, 1, 0.005f},
        {"two short frames", {0.005f, 0.005f}, 1, 0, 0.01f - kStep},
        {"NaN between frames", {0.005f, kNaN, 0.005f}, 1, 0, 0.01f - kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pScene->Clear();
        pScene->Reinit();
        DYNController* box = AddBox(Vector3(0, 100, 0), Vector3(1, 1, 1));
        for (float dt : c.frames) Dynamics().RunOneFrame(dt);
        EXPECT_EQ(StepsTaken(box), c.steps);
        EXPECT_EQ(box->GetSkippedFrameCount(), c.skipped);
        EXPECT_NEAR(Dynamics().GetTimeAccumulator(), c.accumulator, 1e-6f);
    }
}

// The object stands between the last two steps at the share of a step left over: two frames of
// 5 ms leave 1.67 ms of an 8.33 ms step.
TEST_F(SceneDynamicsManagerFrameTest, ObjectsAreInterpolatedByTheTimeLeftOver) {
    DYNController* box = AddBox(Vector3(0, 10, 0), Vector3(1, 1, 1));
    Dynamics().RunOneFrame(kStep);
    Dynamics().RunOneFrame(0.005f);
    Dynamics().RunOneFrame(0.005f);
    const float previous = box->GetPreviousStepTransform().oPosition.y;
    const float next = box->GetNextStepTransform().oPosition.y;
    ASSERT_LT(next, previous);
    const float y = box->GetObject()->GetTransform().ComputeGlobalTranslation().y;
    EXPECT_NEAR((y - previous) / (next - previous), 0.2f, 0.01f);
}

// Without a controller that takes part, the time is not banked; the lists say who takes part.
TEST_F(SceneDynamicsManagerFrameTest, ListsFollowTheControllers) {
    Dynamics().RunOneFrame(0.005f);
    EXPECT_EQ(Dynamics().GetTimeAccumulator(), 0.0f) << "no object with a controller";

    DYNController* resting = AddBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0);
    DYNController* free = AddBox(Vector3(5, 0, 0), Vector3(1, 1, 1));
    DYNController* collider = AddBox(Vector3(9, 0, 0), Vector3(1, 1, 1), DYNController::kSettingCollisions);
    free->RaiseChangeFlags(DYNController::kChangeJointsToCreate);
    ASSERT_TRUE(Dynamics().UpdateObjectCaches());
    EXPECT_EQ(Dynamics().GetActiveControllers().GetCount(), 3u);
    EXPECT_EQ(Dynamics().GetBodyBuildControllers().GetCount(), 3u);
    ASSERT_EQ(Dynamics().GetJointBuildControllers().GetCount(), 1u);
    EXPECT_EQ(Dynamics().GetJointBuildControllers()[0], free);
    EXPECT_GE(Dynamics().GetActiveControllers().GetCapacity(), 512u);

    Dynamics().RunOneFrame(kStep);
    ASSERT_NE(resting->GetODEBody(), nullptr);
    ASSERT_TRUE(Dynamics().UpdateObjectCaches());
    ASSERT_EQ(Dynamics().GetActiveControllers().GetCount(), 2u) << "a body at rest without changes waits";
    EXPECT_EQ(Dynamics().GetBodyBuildControllers().GetCount(), 0u);
    EXPECT_EQ(Dynamics().GetJointBuildControllers().GetCount(), 0u);

    free->GetObject()->DestroyDYNController();
    collider->GetObject()->DestroyDYNController();
    Dynamics().RunOneFrame(0.005f);
    EXPECT_EQ(Dynamics().GetTimeAccumulator(), 0.0f) << "only a body at rest";
}

TEST_F(SceneDynamicsManagerFrameTest, SettingsAreHeldAndAStepTooShortStopsTheWorld) {
    const struct {
        u32 asked;
        u32 stored;
    } iterations[] = {{0, 1}, {1, 1}, {37, 37}, {100, 100}, {250, 100}, {0xFFFFFFFFu, 100}};
    for (const auto& c : iterations) {
        Dynamics().SetIterationsPerStep(c.asked);
        EXPECT_EQ(Dynamics().GetIterationsPerStep(), c.stored) << c.asked;
    }

    DYNController* box = AddBox(Vector3(0, 100, 0), Vector3(1, 1, 1));
    for (float step : {0.0f, 1e-6f, 1e-5f, -1.0f, kNaN}) {
        Dynamics().SetFixedTimeStep(step);
        Dynamics().RunOneFrame(0.1f);
        EXPECT_EQ(box->GetODEBody(), nullptr) << step;
        EXPECT_EQ(Dynamics().GetTimeAccumulator(), 0.0f) << step;
    }
    Dynamics().SetFixedTimeStep(0.01f);
    Dynamics().RunOneFrame(0.1f);
    EXPECT_NEAR(-BodyLinearVelocity(box).y, 9.81f * 0.1f, 1e-3f) << "ten steps of 10 ms";
}

// The stored gravity reaches the world only when it changes; a gravity that is not finite is
// refused, a huge one is stepped without harm.
TEST_F(SceneDynamicsManagerFrameTest, GravityReachesTheWorldWhenItChanges) {
    dWorldID world = Dynamics().GetODEWorld();
    dVector3 gravity;
    dWorldSetGravity(world, 1, 2, 3);
    Dynamics().SetGlobalGravity(SceneDynamicsManager::kDefaultGravity);
    dWorldGetGravity(world, gravity);
    EXPECT_EQ(gravity[1], 2.0) << "the stored value made a library call";

    Dynamics().SetGlobalGravity(Vector3(0, -5, 0));
    dWorldGetGravity(world, gravity);
    EXPECT_EQ(gravity[1], -5.0);

    for (const Vector3& bad : {Vector3(0, kNaN, 0), Vector3(std::numeric_limits<float>::infinity(), 0, 0)}) {
        Dynamics().SetGlobalGravity(bad);
        EXPECT_EQ(Dynamics().GetGlobalGravity().y, -5.0f);
    }
    EXPECT_TRUE(HasWarning("Dynamics gravity refused: not a finite vector"));

    DYNController* box = AddBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    AddBox(Vector3(0, -2, 0), Vector3(10, 1, 10), DYNController::kSettingCollisions);
    Dynamics().SetGlobalGravity(Vector3(0, -1e30f, 0));
    for (int frame = 0; frame < 60; ++frame) Dynamics().RunOneFrame(1.0f / 60.0f);
    EXPECT_NE(box->GetODEBody(), nullptr);
}

// Clear makes a new world under the default settings and keeps the stored ones; Reinit restores
// the stored defaults, and the world's gravity with them.
TEST_F(SceneDynamicsManagerFrameTest, ClearKeepsTheSettingsAndReinitRestoresThem) {
    Dynamics().SetFixedTimeStep(0.02f);
    Dynamics().SetIterationsPerStep(20);
    Dynamics().SetGlobalGravity(Vector3(0, -3, 0));
    AddBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    Dynamics().RunOneFrame(0.03f);
    ASSERT_GT(Dynamics().GetTimeAccumulator(), 0.0f);

    pScene->Clear();
    ASSERT_NE(Dynamics().GetODEWorld(), nullptr);
    ASSERT_NE(Dynamics().GetODESpace(), nullptr);
    ASSERT_NE(Dynamics().GetODERay(), nullptr);
    dVector3 gravity;
    dWorldGetGravity(Dynamics().GetODEWorld(), gravity);
    EXPECT_FLOAT_EQ(float(gravity[1]), -9.81f);
    EXPECT_EQ(dWorldGetContactSurfaceLayer(Dynamics().GetODEWorld()), dReal(0.001f));
    EXPECT_EQ(Dynamics().GetFixedTimeStep(), 0.02f);
    EXPECT_EQ(Dynamics().GetIterationsPerStep(), 20u);
    EXPECT_EQ(Dynamics().GetGlobalGravity().y, -3.0f);
    EXPECT_EQ(Dynamics().GetActiveControllers().GetCapacity(), 0u);

    Dynamics().SetGlobalGravity(Vector3(0, -3, 1));
    Dynamics().RunOneFrame(0.01f);
    pScene->Reinit();
    EXPECT_EQ(Dynamics().GetTimeAccumulator(), 0.0f);
    EXPECT_EQ(Dynamics().GetFixedTimeStep(), SceneDynamicsManager::kDefaultFixedTimeStep);
    EXPECT_EQ(Dynamics().GetIterationsPerStep(), SceneDynamicsManager::kDefaultIterationsPerStep);
    EXPECT_EQ(Dynamics().GetGlobalGravity(), SceneDynamicsManager::kDefaultGravity);
    dWorldGetGravity(Dynamics().GetODEWorld(), gravity);
    EXPECT_FLOAT_EQ(float(gravity[1]), -9.81f);
    EXPECT_EQ(gravity[2], 0.0);
}

// The scene steps its world first in its frame, by its frame time times its dynamics factor, and
// not while paused.
TEST_F(SceneDynamicsManagerFrameTest, SceneStepsItsWorldUnlessPaused) {
    DYNController* box = AddBox(Vector3(0, 100, 0), Vector3(1, 1, 1));
    pScene->SetDynamicsTimeFactor(0.5f);
    pScene->RunOneFrame(4 * kStep, 0xFFFFFFFFu);
    EXPECT_EQ(StepsTaken(box), 2);
    pScene->SetPaused(true);
    pScene->RunOneFrame(4 * kStep, 0xFFFFFFFFu);
    EXPECT_EQ(StepsTaken(box), 2);
    pScene->SetPaused(false);
    pScene->SetDynamicsTimeFactor(1.0f);
    pScene->RunOneFrame(4 * kStep, 0xFFFFFFFFu);
    EXPECT_EQ(StepsTaken(box), 6);
}

}  // namespace
