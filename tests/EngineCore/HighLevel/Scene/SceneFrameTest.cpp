/*
 * Steps a scene through single frames and checks which objects are active afterwards, along with
 * the stored frame index and the crossfade clock. A typical test places objects around a camera at
 * the origin, sets flags or limits, runs a frame and reads the active bit of the object state.
 * Activation is decided inside the frame, so a move, a flag change or a zone change shows after
 * the next RunFrame. The active camera is the reference for the distance and frustum conditions;
 * without one, those conditions do not hold an object back.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneFrameTest : public SceneTestFixture {
protected:
    // An active camera at the origin with its projection built.
    Object* AddActiveCamera() {
        Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f));
        static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
        pScene->SetActiveCamera(camera);
        return camera;
    }
    // The index 0xFFFFFFFF is never taken for a repeat, so a test can call this many times in a
    // row. Each call advances 0.1 seconds.
    void RunFrame() { pScene->RunOneFrame(0.1f, 0xFFFFFFFFu); }
    static bool IsActive(const Object* object) { return (object->GetState() & Object::kStateActive) != 0; }
};

TEST_F(SceneFrameTest, RunsOncePerFrameIndex) {
    pScene->SetColorGradingLUTCrossfadeTime(1.0f);
    pScene->RunOneFrame(0.25f, 5);
    EXPECT_EQ(pScene->GetLastFrame(), 5u);
    EXPECT_FLOAT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.25f);
    Object* late = pScene->CreateObject(Object::kTypeDummy);
    // The active bit is cleared by hand, so it can only come back if a frame really processes the
    // object. The second call with index 5 must not do that, nor move the clock past 0.25.
    late->SetState(0);
    pScene->RunOneFrame(0.25f, 5);
    EXPECT_FLOAT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.25f);
    EXPECT_FALSE(IsActive(late));
    // 0xFFFFFFFF always runs and leaves the last index alone.
    pScene->RunOneFrame(0.25f, 0xFFFFFFFFu);
    pScene->RunOneFrame(0.25f, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.75f);
    EXPECT_TRUE(IsActive(late));
    EXPECT_EQ(pScene->GetLastFrame(), 5u);
    // The crossfade stops at its time.
    pScene->RunOneFrame(0.5f, 6);
    EXPECT_FLOAT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 1.0f);
}

TEST_F(SceneFrameTest, PausedAndShuttingDownScenesLeaveObjectsAlone) {
    Object* object = pScene->CreateObject(Object::kTypeDummy);
    object->SetState(0);
    pScene->SetPaused(true);
    pScene->RunOneFrame(0.1f, 1);
    EXPECT_FALSE(IsActive(object));
    EXPECT_EQ(pScene->GetColorGradingLUTCrossfadeElapsed(), 0.0f);
    pScene->SetPaused(false);
    Kernel::GetInstance()->SetWillShutdown();
    // During shutdown the frame still stores its index, 2, although it returns the object
    // untouched.
    pScene->RunOneFrame(0.1f, 2);
    EXPECT_FALSE(IsActive(object));
    EXPECT_EQ(pScene->GetLastFrame(), 2u);
}

TEST_F(SceneFrameTest, DistanceActivationHasHysteresis) {
    AddActiveCamera();
    Object* object = AddObjectAt(Object::kTypeDummy, Vector3(100.0f, 0.0f, 0.0f), Object::kFlagDistanceActivation);
    object->SetActivationDistances(10.0f, 20.0f);
    // The same distance gives different answers depending on the state before it. At 15 the object
    // is inactive on the way in, active after it has been at 9.5, and inactive again after 20.
    // Both limits are strict for being active: exactly 10 does not switch on and exactly 20
    // switches off.
    const struct {
        float fDistance;
        bool bActive;
    } path[] = {{100.0f, false}, {15.0f, false}, {10.0f, false}, {9.5f, true},
                {15.0f, true},   {19.5f, true},  {20.0f, false}, {15.0f, false}};
    for (const auto& step : path) {
        MoveTo(object, Vector3(step.fDistance, 0.0f, 0.0f));
        RunFrame();
        EXPECT_EQ(IsActive(object), step.bActive) << "at " << step.fDistance;
    }
}

TEST_F(SceneFrameTest, FrustumActivation) {
    AddActiveCamera();
    Object* ahead = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, -20.0f), Object::kFlagFrustumActivation);
    Object* behind = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 20.0f), Object::kFlagFrustumActivation);
    Object* aside = AddObjectAt(Object::kTypeDummy, Vector3(500.0f, 0.0f, -20.0f), Object::kFlagFrustumActivation);
    // Without the flag the same place keeps the object active.
    Object* free = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 20.0f));
    RunFrame();
    EXPECT_TRUE(IsActive(ahead));
    EXPECT_FALSE(IsActive(behind));
    EXPECT_FALSE(IsActive(aside));
    EXPECT_TRUE(IsActive(free));
    // An object that was turned off is tested again each frame, so moving it in front of the
    // camera brings it back.
    MoveTo(behind, Vector3(0.0f, 0.0f, -30.0f));
    RunFrame();
    EXPECT_TRUE(IsActive(behind));
}

TEST_F(SceneFrameTest, ZoneActivation) {
    AddActiveCamera();
    // A unit cube around (5, 0, 0): x from 4.5 to 5.5.
    Object* object = AddObjectAt(Object::kTypeDummy, Vector3(5.0f, 0.0f, 0.0f), Object::kFlagZoneActivation);
    RunFrame();
    EXPECT_FALSE(IsActive(object));
    EXPECT_FALSE(pScene->IsObjectInsideActivationZone(object));

    // Touching the zone's face counts.
    ASSERT_TRUE(pScene->CreateActivationZone("far", Vector3(50.0f, 0.0f, 0.0f), Vector3(60.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(pScene->CreateActivationZone("near", Vector3(5.5f, -1.0f, -1.0f), Vector3(8.0f, 1.0f, 1.0f)));
    RunFrame();
    EXPECT_TRUE(IsActive(object));
    pScene->SetActivationZoneEnabled("near", false);
    RunFrame();
    EXPECT_FALSE(IsActive(object));
    pScene->SetActivationZoneEnabled("near", true);
    // The cube ends at x 5.5, so a zone starting at 5.51 misses it by 0.01.
    pScene->SetActivationZoneMin("near", Vector3(5.51f, -1.0f, -1.0f));
    RunFrame();
    EXPECT_FALSE(IsActive(object));
    pScene->SetActivationZoneMax("far", Vector3(60.0f, 1.0f, 1.0f));
    // The other zone now covers the cube in x and y and touches it at z 0.5, so one matching zone
    // is enough.
    pScene->SetActivationZoneMin("far", Vector3(-60.0f, -1.0f, 0.5f));
    RunFrame();
    EXPECT_TRUE(IsActive(object));

    // Zones and distance together: both must hold.
    object->SetFlags(object->GetFlags() | Object::kFlagDistanceActivation);
    // The object is 5 units from the camera, beyond the limit of 2, while its zone still matches.
    object->SetActivationDistances(2.0f, 2.0f);
    RunFrame();
    EXPECT_FALSE(IsActive(object));
}

TEST_F(SceneFrameTest, NeverActiveObjectsKeepFadingTheirClipping) {
    AddActiveCamera();
    Object* object = AddObjectAt(Object::kTypeDummy, Vector3(200.0f, 0.0f, 0.0f),
                                 Object::kFlagNeverActive | Object::kFlagDistanceClipping);
    // At 200 the object is past the clipping range, so it fades out over 0.5 seconds. Two frames
    // of 0.1 bring the state to -0.2, and the opacity is 1 - 0.2 / 0.5 = 0.6.
    object->SetClipping(100.0f, 125.0f, 0.5f);
    RunFrame();
    EXPECT_FALSE(IsActive(object));
    EXPECT_FLOAT_EQ(object->GetClippingFadeState(), -0.1f);
    RunFrame();
    EXPECT_FALSE(IsActive(object));
    EXPECT_FLOAT_EQ(object->GetClippingFadeState(), -0.2f);
    EXPECT_FLOAT_EQ(object->GetClippingOpacity(), 0.6f);
}

TEST_F(SceneFrameTest, TheActiveCameraIsNotActivatedOrDeactivated) {
    Object* camera = AddActiveCamera();
    camera->SetFlags(camera->GetFlags() | Object::kFlagNeverActive);
    RunFrame();
    EXPECT_TRUE(IsActive(camera));
    // The reverse case: with no flags at all, an inactive active camera is not switched on either.
    camera->SetState(0);
    camera->SetFlags(0);
    RunFrame();
    EXPECT_FALSE(IsActive(camera));
}

TEST_F(SceneFrameTest, WithoutCameraEveryObjectButTheNeverActiveIsActive) {
    Object* far = AddObjectAt(Object::kTypeDummy, Vector3(1000.0f, 0.0f, 0.0f),
                              Object::kFlagDistanceActivation | Object::kFlagFrustumActivation);
    far->SetState(0);
    Object* never = AddObjectAt(Object::kTypeDummy, Vector3(), Object::kFlagNeverActive);
    Object* skipped = AddObjectAt(Object::kTypeDummy, Vector3(), Object::kFlagNeverActive);
    // An object being destroyed is passed over, so it keeps its active bit in spite of the
    // never-active flag.
    skipped->SetState(Object::kStateActive | Object::kStateBeingDestroyed);
    RunFrame();
    EXPECT_TRUE(IsActive(far));
    EXPECT_FALSE(IsActive(never));
    EXPECT_TRUE(IsActive(skipped));
}

}  // namespace
