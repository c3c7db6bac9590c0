// The demo game's "Boxes" scene, loaded from the demo pack and run in 1/60 s frames: the boxes
// fall as the fixed-step integration of gravity says until they touch, each object standing
// between the last two steps; after 3 s they rest on the ground and on each other, and drawn on
// llvmpipe (and by render-frame --seconds 3) they show where the test puts them.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Boxes = Velmora::Test::DemoBoxes;
namespace Stage = Velmora::Test::DemoStage;

constexpr float kBoxesFrame = 1.0f / 60.0f;
constexpr int kBoxesThreeSeconds = 180;
constexpr double kBoxesGravity = 9.81f;
constexpr double kBoxesStep = SceneDynamicsManager::kDefaultFixedTimeStep;

class RendererDemoBoxes : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        StopDrawingClock();
        // The solver shuffles its constraints with the library's random numbers: started as in a
        // fresh process, such as render-frame's.
        dRandSetSeed(0);
        LoadScene(Boxes::SceneName());
        // Each box is known by where it starts.
        for (u32 i = 0; i < pScene->GetObjectCount(); ++i) {
            Object* object = pScene->GetObjectAt(i);
            if (!object->GetDYNController() || object->GetDYNController()->GetMass() == DYNController::kInfiniteMass)
                continue;
            const Vector3 at = object->GetTransform().ComputeGlobalTranslation();
            for (unsigned box = 0; box < Boxes::kBoxCount; ++box)
                if ((at - Boxes::BoxStart(box)).GetLength() < 1e-4f) apBoxes[box] = object;
        }
        for (unsigned box = 0; box < Boxes::kBoxCount; ++box) ASSERT_NE(apBoxes[box], nullptr) << "box " << box;
    }
    // The height of a box falling freely from y0 after n steps of semi-implicit Euler.
    static double FreeFall(double y0, int n) { return y0 - kBoxesGravity * kBoxesStep * kBoxesStep * n * (n + 1) / 2.0; }

    Object* apBoxes[Boxes::kBoxCount] = {};
};

// While a box falls clear of what lies below it, its body's height after n steps is the
// integration's, and its object stands between steps n - 1 and n by the time left over.
TEST_F(RendererDemoBoxes, BoxesFallAsTheFixedStepIntegrationSays) {
    SceneDynamicsManager* dynamics = pScene->GetDynamicsManager();
    int checked[Boxes::kBoxCount] = {};
    bool landed[Boxes::kBoxCount] = {};
    for (int frame = 0; frame < kBoxesThreeSeconds; ++frame) {
        pScene->RunOneFrame(kBoxesFrame, 0xFFFFFFFFu);
        const double factor = dynamics->GetTimeAccumulator() / kBoxesStep;
        for (unsigned box = 0; box < Boxes::kBoxCount; ++box) {
            const DYNController* c = apBoxes[box]->GetDYNController();
            ASSERT_NE(c->GetODEBody(), nullptr);
            if (landed[box]) continue;
            const int n = int(std::lround(-dBodyGetLinearVel(c->GetODEBody())[1] / (kBoxesGravity * kBoxesStep)));
            const double y0 = Boxes::BoxStart(box).y;
            // Clear of the ground, or of the box below at rest on it, by a margin; once there, the
            // speed no longer counts the steps.
            landed[box] = FreeFall(y0, n) < Boxes::BoxRest(box).y + 0.02;
            if (landed[box] || n < 2) continue;
            SCOPED_TRACE(testing::Message() << "box " << box << ", step " << n);
            EXPECT_NEAR(dBodyGetPosition(c->GetODEBody())[1], FreeFall(y0, n), 1e-4);
            const double last = FreeFall(y0, n - 1);
            EXPECT_NEAR(apBoxes[box]->GetTransform().ComputeGlobalTranslation().y,
                        last + (FreeFall(y0, n) - last) * factor, 1e-4);
            ++checked[box];
        }
    }
    // The lowest box falls clear for 18 frames.
    for (unsigned box = 0; box < Boxes::kBoxCount; ++box) EXPECT_GE(checked[box], 15) << "box " << box;
}

// After 3 s every box rests at the height of the half extents stacked on the ground's top, within
// the contact layer and the softness, and above its place (a box landing on another may slide by a
// few centimetres, the solver's sweeps not being symmetric); drawn, each shows its own colour at its front face's centre, and
// render-frame --seconds 3 draws the same frame.
TEST_F(RendererDemoBoxes, BoxesComeToRestStackedAndAreDrawnThere) {
    for (int frame = 0; frame < kBoxesThreeSeconds; ++frame) pScene->RunOneFrame(kBoxesFrame, 0xFFFFFFFFu);
    for (unsigned box = 0; box < Boxes::kBoxCount; ++box) {
        const Vector3 at = apBoxes[box]->GetTransform().ComputeGlobalTranslation();
        const Vector3 rest = Boxes::BoxRest(box);
        EXPECT_NEAR(at.y, rest.y, 0.01f) << "box " << box;
        EXPECT_LT(Vector3(at.x - rest.x, 0.0f, at.z - rest.z).GetLength(), 0.1f)
            << "box " << box << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
        EXPECT_LT(apBoxes[box]->GetDYNController()->GetLinearVelocity().GetLength(), 0.05f) << "box " << box;
    }

    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    for (unsigned box = 0; box < Boxes::kBoxCount; ++box) {
        // The front face looks along +z, across the light from above: ambient light alone.
        const u32 expected = DemoSceneLit(Boxes::BoxTexel(box), Stage::MaterialAmbient(), Stage::SceneAmbient(),
                                          Stage::MaterialDiffuse(), Stage::LightColor(), 0.0f);
        int x = 0, y = 0;
        Project(Boxes::BoxRest(box) + Vector3(0.0f, 0.0f, 0.5f * Boxes::kBoxSize), x, y);
        ASSERT_TRUE(IsInFrame(x, y)) << "box " << box << " is off the frame";
        EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), expected)) << "box " << box << " at " << x << ", " << y;
    }
    EXPECT_EQ(RenderFrameRowsDifferingFrom(ReadFrame(), Boxes::SceneName(), "--seconds 3"), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
