// The "sfx" package's trail rows against frames that llvmpipe drew: on the demo game's "Props" the
// storm's trail "Streak" (its file written with the trail file writer) follows anchors that a
// script moves along the world's X axis; the white ribbon lies between the anchors as the camera
// projects them, a stop leaves no ribbon, and a pause then a start leaves a gap between two pieces.
// The scene's other models run too; only the camera's lens is set back to see the storm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPISfx.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace EngineCore {
namespace SfxTrailFrameTest {

namespace Props = Velmora::Test::DemoProps;

constexpr float kTrailFrameTime = 1.0f / 30.0f;
// The ribbon's edges in the world: anchor 0 at y = -6, anchor 1 at y = -2, both at z = 0.
constexpr float kLow = -6.0f;
constexpr float kHigh = -2.0f;

Object*& StormSlot() {
    static Object* storm = nullptr;
    return storm;
}

class AIScriptAPI_SfxTrailFrameTest : public RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness> {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        GFXRenderable::SetClock([] { return 0.0f; });
        LoadScene(Props::SceneName());
        Expose(AIScriptAPI_Sfx::oInstance);
        Expose(AIScriptAPI_Object::oInstance);
        // The storm is the object with a trail and emitters; every emitter stops, so that no particle
        // covers it, and so does every other trail (the comet's).
        for (u32 i = 0; i < pScene->GetObjectCount(); ++i) {
            Object* object = pScene->GetObjectAt(i);
            AIScriptAPISfx::StopAllParticleEmitters(object);
            if (AIScriptAPISfx::GetTrailCount(object) == 1 && AIScriptAPISfx::GetParticleEmitterCount(object) != 0)
                StormSlot() = object;
            else
                AIScriptAPISfx::StopAllTrails(object);
        }
        ASSERT_NE(StormSlot(), nullptr);
        SetGlobalFunction("storm", PushStorm);
        // A first frame runs the props' models; the camera's model leaves it seeing 1 to 3 ahead,
        // and the storm's leaves its trail three quarters opaque and running.
        pScene->RunOneFrame(kTrailFrameTime, iFrame++);
        auto* camera = static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
        camera->SetNearDistance(1.0f);
        camera->SetFarDistance(1000.0f);
    }
    void TearDown() override {
        StormSlot() = nullptr;
        GFXRenderable::SetClock(nullptr);
        RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness>::TearDown();
    }

    // Frames with the anchors carried along X from x0 to x1 by the script, one step a frame.
    void Sweep(float x0, float x1, int frames) {
        for (int i = 0; i <= frames; ++i) {
            const std::string x = std::to_string(x0 + (x1 - x0) * float(i) / float(frames));
            Script("S.setTrailAnchor0At ( s, 0, " + x + ", " + std::to_string(kLow) +
                   ", 0, object.kGlobalSpace ) S.setTrailAnchor1At ( s, 0, " + x + ", " + std::to_string(kHigh) +
                   ", 0, object.kGlobalSpace )");
            pScene->RunOneFrame(kTrailFrameTime, iFrame++);
        }
    }
    std::string Script(const std::string& statements) { return Run("local S, s = sfx, storm ( ) " + statements); }

    // The column and the rows where the camera puts the ribbon's edges at world x.
    void Edges(float x, int& column, int& low, int& high) const {
        int unused = 0;
        Project(Vector3(x, kLow, 0.0f), column, low);
        Project(Vector3(x, kHigh, 0.0f), unused, high);
    }
    // Whether the column at world x shows the ribbon's white between the projected edges (two
    // pixels in from each) and nothing white three pixels and more beyond them.
    ::testing::AssertionResult RibbonAt(const std::vector<unsigned char>& frame, float x) const {
        int column = 0, low = 0, high = 0;
        Edges(x, column, low, high);
        if (!IsInFrame(column, low - 6) || !IsInFrame(column, high + 6) || high - low < 12)
            return ::testing::AssertionFailure() << "the ribbon projects out of the frame";
        for (int y = low + 2; y <= high - 2; ++y)
            if (!White(frame, column, y))
                return ::testing::AssertionFailure() << "no ribbon at " << column << ", " << y;
        for (const int y : {low - 3, low - 6, high + 3, high + 6})
            if (White(frame, column, y)) return ::testing::AssertionFailure() << "white beyond the ribbon at " << y;
        return ::testing::AssertionSuccess();
    }
    // Whether no pixel of the column at world x between the projected edges is white.
    bool NothingAt(const std::vector<unsigned char>& frame, float x) const {
        int column = 0, low = 0, high = 0;
        Edges(x, column, low, high);
        for (int y = low; y <= high; ++y)
            if (White(frame, column, y)) return false;
        return true;
    }
    static bool White(const std::vector<unsigned char>& frame, int x, int y) {
        const unsigned char* p = &frame[(size_t(y) * kDemoSceneWidth + size_t(x)) * 4];
        return p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
    }
    std::vector<unsigned char> Drawn() {
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        return ReadFrame();
    }

    u32 iFrame = 1;

private:
    static int PushStorm(lua_State* state) {
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleObject, StormSlot(), false));
        return 1;
    }
};

TEST_F(AIScriptAPI_SfxTrailFrameTest, TheRibbonLiesBetweenTheAnchorsAndAStopClearsIt) {
    Script("S.setTrailOpacityAt ( s, 0, 1 ) S.stopAllTrails ( s ) S.startTrailAt ( s, 0 )");
    const std::vector<unsigned char> before = Drawn();
    for (const float x : {-3.0f, 0.0f, 3.0f}) EXPECT_TRUE(NothingAt(before, x)) << x;
    Sweep(-4.0f, 4.0f, 40);
    const std::vector<unsigned char> ribbon = Drawn();
    for (const float x : {-3.0f, -1.0f, 1.0f, 3.0f}) EXPECT_TRUE(RibbonAt(ribbon, x)) << x;

    Script("S.stopTrailAt ( s, 0 )");
    const std::vector<unsigned char> stopped = Drawn();
    for (const float x : {-3.0f, -1.0f, 1.0f, 3.0f}) EXPECT_TRUE(NothingAt(stopped, x)) << x;
    // Still stopped a few frames on: no segment until a start.
    Sweep(4.0f, 2.0f, 6);
    EXPECT_EQ(AIScriptAPISfx::GetTrail(StormSlot(), 0)->GetSegmentCount(), 0);
    const std::vector<unsigned char> later = Drawn();
    for (const float x : {2.5f, 3.5f}) EXPECT_TRUE(NothingAt(later, x)) << x;
}

TEST_F(AIScriptAPI_SfxTrailFrameTest, APauseThenAStartLeavesAGapBetweenTwoPieces) {
    Script("S.setTrailOpacityAt ( s, 0, 1 ) S.stopAllTrails ( s ) S.startAllTrails ( s )");
    Sweep(-4.0f, -1.5f, 15);
    Script("S.pauseTrailAt ( s, 0 )");
    Sweep(-1.5f, 1.5f, 15);
    Script("S.startTrailAt ( s, 0 )");
    Sweep(1.5f, 4.0f, 15);
    const std::vector<unsigned char> frame = Drawn();
    EXPECT_TRUE(RibbonAt(frame, -3.0f));
    EXPECT_TRUE(RibbonAt(frame, 3.0f));
    EXPECT_TRUE(NothingAt(frame, 0.0f));
}

}  // namespace SfxTrailFrameTest
}  // namespace EngineCore
}  // namespace Velmora
