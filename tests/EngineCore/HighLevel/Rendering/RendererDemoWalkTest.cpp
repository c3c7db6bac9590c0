// The demo game's "Walk" scene, loaded from the demo pack, run for a quarter of a second of 1/60 s
// frames and drawn on llvmpipe: the legs' joints posed by the clip "Walk" and their skinning
// matrices moving the legs' vertices, the front leg seen forward where the test projects it, and
// render-frame --seconds writing the same frame.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "tests/EngineCore/HighLevel/Rendering/DemoWalkSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/DemoGame/DemoWalk.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Walk = Velmora::Test::DemoWalk;
namespace Stage = Velmora::Test::DemoStage;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kQuarterSecond = 15;

class RendererDemoWalk : public DemoWalkSceneFixture {
protected:
    void SetUp() override {
        DemoWalkSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int frame = 0; frame < kQuarterSecond; ++frame) pScene->RunOneFrame(kStep, 0xFFFFFFFFu);
    }
    // The clip frame of the last pose: a frame poses the joints at the cursor the previous frame
    // left, then moves the cursor on by one frame.
    float PosedFrame() const { return pWalker->GetAnimController()->GetLayer(0).fCursor - 60.0f * kStep; }
};

// A leg's angle about x at a frame: the left leg's from the clip's keys, the right leg's opposite.
float LegAngle(bool left, float frame) {
    const float angle = Walk::LeftLegAngle(frame);
    return left ? angle : -angle;
}

// Where a point of a leg, below its joint by depth along the leg and beside its axis by side
// along x, stands when the leg has turned by angle about x: the foot swings towards +z for a
// positive angle.
Vector3 LegPoint(bool left, float depth, float side, float angle) {
    const Vector3 joint = Walk::HipsPosition() + Vector3(left ? Walk::kLegOffset : -Walk::kLegOffset, 0.0f, 0.0f);
    return joint + Vector3(side, -depth * std::cos(angle), depth * std::sin(angle));
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b) {
    if ((a - b).GetLength() < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") instead of (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// After 0.25 s each leg joint holds the clip's rotation at the posed frame, and its skinning
// matrix takes the leg's bind-pose vertices to the leg turned by that angle.
TEST_F(RendererDemoWalk, TheLegsFollowTheClipAfterAQuarterSecond) {
    const float frame = PosedFrame();
    EXPECT_NEAR(frame, float(kQuarterSecond - 1), 1e-3f);
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left leg" : "right leg");
        const GFXSkinningData::Joint& pose = Pose(left ? Walk::LeftLegJoint() : Walk::RightLegJoint());
        const float angle = LegAngle(left, frame);
        const Quaternion expected = Walk::LegRotation(angle);
        const Quaternion& actual = pose.qPoseRotation;
        EXPECT_NEAR(
            std::fabs(actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w),
            1.0f, 1e-5f);
        for (float depth : {0.0f, 0.5f, Walk::kLegLength}) {
            for (float side : {-0.5f * Walk::kLegWidth, 0.5f * Walk::kLegWidth}) {
                const Vector3 bind = LegPoint(left, depth, side, 0.0f);
                EXPECT_TRUE(Near(pose.mSkinning.TransformVector34(bind), LegPoint(left, depth, side, angle)))
                    << "depth " << depth << ", side " << side;
            }
        }
    }
    // Mid-stride: the left leg forward, the right leg back.
    EXPECT_GT(LegAngle(true, frame), 0.45f);
}

// Seen from the walker's left, the front leg shows where the test turns it to, and the floor shows
// where it would hang at rest; render-frame --seconds 0.25 writes the same frame.
TEST_F(RendererDemoWalk, TheFrontLegIsDrawnForwardAndRenderFrameAgrees) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 leg = DemoSceneLit(Walk::LegTexel(), Stage::MaterialAmbient(), Walk::SceneAmbient(),
                                 Stage::MaterialDiffuse(), Stage::LightColor(), 0.0f);
    const u32 floor = DemoSceneLit(Stage::FloorTexel(), Stage::MaterialAmbient(), Walk::SceneAmbient(),
                                   Stage::MaterialDiffuse(), Stage::LightColor(), 1.0f);
    const float angle = LegAngle(true, PosedFrame());
    const float nearFace = 0.5f * Walk::kLegWidth;
    const struct {
        const char* sName;
        Vector3 vPoint;
        u32 iExpected;
    } points[] = {
        {"upper leg", LegPoint(true, 0.45f, nearFace, angle), leg},
        {"lower leg", LegPoint(true, 0.7f, nearFace, angle), leg},
        {"foot", LegPoint(true, 0.9f, nearFace, angle), leg},
        {"where the foot hangs at rest", LegPoint(true, 0.8f, nearFace, 0.0f), floor},
    };
    for (const auto& p : points) {
        int x = 0, y = 0;
        Project(p.vPoint, x, y);
        ASSERT_TRUE(IsInFrame(x, y)) << p.sName << " is off the frame";
        EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), p.iExpected)) << p.sName << " at " << x << ", " << y;
    }
    EXPECT_EQ(RenderFrameRowsDifferingFrom(ReadFrame(), Walk::SceneName(), "--seconds 0.25"), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
