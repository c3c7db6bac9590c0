// The "animation" package in frames of the demo game's "Walk" scene, whose walker plays the clip
// "Walk" (a rotation key per frame from 0 to 30 on each leg joint): a level fading along its linear
// ramp, mode once stopping at the end key frame and marking the layer finished, the cursor moved by
// the speed and the legs posed as the keys give at that cursor, and two layers mixed by their share
// of the levels. Frames of 1/64 s keep every cursor and level exact in floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPIAnimation.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "tests/EngineCore/HighLevel/Rendering/DemoWalkSceneFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"

namespace Velmora {
namespace EngineCore {
namespace AnimationFrameTest {

namespace Walk = Velmora::Test::DemoWalk;
typedef AIScriptAPIAnimation A;

constexpr float kStep = 1.0f / 64.0f;

class AIScriptAPI_AnimationFrameTest : public DemoWalkSceneFixture {
protected:
    void SetUp() override {
        DemoWalkSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(A::GetPlaybackKeyFrameEnd(pWalker, 0), Walk::kClipFrames);
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) pScene->RunOneFrame(kStep, 0xFFFFFFFFu);
    }
    const AnimController::BlendLayer& Layer(u8 layer) const { return pWalker->GetAnimController()->GetLayer(layer); }
    // How far the leg joint's pose is from the leg turned by angle (as the clip turns the left leg,
    // the opposite for the right): the largest difference of their components, 0 for the same
    // rotation (about half the angle between them).
    float PoseError(bool left, float angle) const {
        const Quaternion& a = Pose(left ? Walk::LeftLegJoint() : Walk::RightLegJoint()).qPoseRotation;
        const Quaternion e = Walk::LegRotation(left ? angle : -angle);
        const float sign = a.x * e.x + a.y * e.y + a.z * e.z + a.w * e.w < 0.0f ? -1.0f : 1.0f;
        return std::max(std::max(std::fabs(a.x - sign * e.x), std::fabs(a.y - sign * e.y)),
                        std::max(std::fabs(a.z - sign * e.z), std::fabs(a.w - sign * e.w)));
    }
};

// The left leg's angle at a cursor from the clip's keys: its rotations about x at the two key frames
// around the cursor, interpolated along the arc between them.
float KeyedLeftAngle(float cursor) {
    const float below = std::floor(cursor);
    const float t = cursor - below;
    return (1.0f - t) * Walk::LeftLegAngle(below) + t * Walk::LeftLegAngle(below + 1.0f);
}

TEST_F(AIScriptAPI_AnimationFrameTest, AFadeFollowsItsLinearRampAndStopsAtItsTarget) {
    A::SetPlaybackLevel(pWalker, 1, 0.5f, 2.0f);
    EXPECT_EQ(A::GetPlaybackLevel(pWalker, 1), 0.0f);
    // 0.5 over 2 s: a 256th a frame, reached at frame 128 and kept.
    for (int frame = 1; frame <= 140; ++frame) {
        RunFrames(1);
        ASSERT_EQ(A::GetPlaybackLevel(pWalker, 1), std::min(0.5f, float(frame) / 256.0f)) << "frame " << frame;
    }
    EXPECT_EQ(Layer(1).fLevelSpeed, 0.0f);
    // A fade down from there, on layer 0 three arguments' worth: at once.
    A::SetPlaybackLevel(pWalker, 0, 0.25f, 0.0f);
    EXPECT_EQ(A::GetPlaybackLevel(pWalker, 0), 0.25f);
}

TEST_F(AIScriptAPI_AnimationFrameTest, OnceStopsAtTheEndAndFinishesTheLayerWhenItsBit3IsSet) {
    for (const bool ignoreOutOfRange : {true, false}) {
        SCOPED_TRACE(ignoreOutOfRange ? "bit 3 set" : "bit 3 clear");
        A::SetPlaybackIgnoreIfCursorOutOfRange(pWalker, 0, ignoreOutOfRange);
        A::SetPlaybackMode(pWalker, 0, AnimController::kPlaybackModeOnce);
        A::SetPlaybackSpeed(pWalker, 0, 30.0f);
        A::SetPlaybackCursor(pWalker, 0, 0.0f);
        // 30 key frames at 30 a second: the end after 64 frames, the layer finished on the next.
        RunFrames(64);
        EXPECT_EQ(A::GetPlaybackCursor(pWalker, 0), 30.0f);
        EXPECT_EQ(Layer(0).iFlags & AnimController::kLayerFlagOutOfRange, 0);
        RunFrames(10);
        EXPECT_EQ(A::GetPlaybackCursor(pWalker, 0), 30.0f);
        EXPECT_EQ((Layer(0).iFlags & AnimController::kLayerFlagOutOfRange) != 0, ignoreOutOfRange);
        EXPECT_EQ(A::GetPlaybackIgnoreIfCursorOutOfRange(pWalker, 0), ignoreOutOfRange);
    }
    // A new mode clears the finished bit.
    A::SetPlaybackMode(pWalker, 0, AnimController::kPlaybackModeLoop);
    EXPECT_EQ(Layer(0).iFlags & AnimController::kLayerFlagOutOfRange, 0);
}

TEST_F(AIScriptAPI_AnimationFrameTest, TheSpeedMovesTheCursorAndTheLegsFollowTheKeys) {
    A::SetPlaybackSpeed(pWalker, 0, 30.0f);
    A::SetPlaybackCursor(pWalker, 0, 7.25f);
    RunFrames(32);
    // Half a second at 30 key frames a second.
    const float cursor = 7.25f + 30.0f * 0.5f;
    EXPECT_EQ(A::GetPlaybackCursor(pWalker, 0), cursor);
    // A frame poses the legs at the cursor the frame before left.
    const float posed = cursor - 30.0f * kStep;
    EXPECT_LT(PoseError(true, KeyedLeftAngle(posed)), 1e-4f);
    EXPECT_LT(PoseError(false, KeyedLeftAngle(posed)), 1e-4f);
    // Not the pose of the whole key frame before it.
    EXPECT_GT(PoseError(true, Walk::LeftLegAngle(std::floor(posed))), 1e-2f);
}

TEST_F(AIScriptAPI_AnimationFrameTest, TwoLayersWeighByTheirShareOfTheLevels) {
    // Layer 0 held at key frame 5, layer 1 (the same clip) at 20, levels 0.2 and 0.6.
    A::SetPlaybackSpeed(pWalker, 0, 0.0f);
    A::SetPlaybackCursor(pWalker, 0, 5.0f);
    A::SetPlaybackLevel(pWalker, 0, 0.2f, 0.0f);
    A::SetPlaybackKeyFrameEnd(pWalker, 1, Walk::kClipFrames);
    A::SetPlaybackSpeed(pWalker, 1, 0.0f);
    A::SetPlaybackCursor(pWalker, 1, 20.0f);
    A::SetPlaybackLevel(pWalker, 1, 0.6f, 0.0f);
    RunFrames(2);
    const float mixed = 0.25f * Walk::LeftLegAngle(5.0f) + 0.75f * Walk::LeftLegAngle(20.0f);
    EXPECT_LT(PoseError(true, mixed), 1e-4f);
    EXPECT_LT(PoseError(false, mixed), 1e-4f);
    // Half and half would leave the legs straight: -15 and 15 degrees.
    EXPECT_GT(PoseError(true, 0.0f), 1e-2f);
}

}  // namespace AnimationFrameTest
}  // namespace EngineCore
}  // namespace Velmora
