// The pixel map natives' real caller: a script on the demo game's "Stage" shows the pixel map
// "Canvas" as the scene's background picture and calls a function of the pixel map test plug-in
// through ai.callNativePluginFunction, which paints the map's two halves by the engine's published
// identifiers and unlocks it; the frame drawn on llvmpipe shows each half's colour on its side of
// the screen, where the background's full-screen picture puts it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneHandleGlobal.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/plugins/NativePixelMapPlugin.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace EngineCore {
namespace PixelMapPluginTest {

namespace Stage = Velmora::Test::DemoStage;

class AIScriptAPI_PixelMap_PluginTest : public RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness> {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        LoadScene(Stage::SceneName());
        ASSERT_TRUE(Velmora::Test::WriteCanvasPixelMap(oFolder, 16));
        Expose(AIScriptAPI_Scene::oInstance);
        Expose(AIScriptAPI_PixelMap::oInstance);
        Velmora::Test::TheScene() = pScene;
        SetGlobalFunction("theScene", Velmora::Test::PushTheScene);
        pLibrary = AddTestPlugin<NativePixelMapPlugin>(VELMORA_NATIVE_PIXELMAP_TEST_PLUGIN_LIBRARY);
        ASSERT_NE(pLibrary, nullptr);
        ASSERT_TRUE(RunCommand(
            "function paint ( ... ) local s = theScene ( )"
            " for face = 0, 5 do scene.setSkyBoxFaceMap ( s, face, '' ) end"
            " scene.setBackgroundColor ( s, 1, 1, 1 ) scene.setBackgroundPixelMap ( s, 'Canvas' )"
            " local r, g, b, a = ai.callNativePluginFunction ( 0, pixelmap.getResourceHandle ( 'Canvas' ), ... )"
            " return r .. ',' .. g .. ',' .. b .. ',' .. a end"));
    }
    void TearDown() override {
        Velmora::Test::TheScene() = nullptr;
        RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness>::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }
    // The pixels near the top-left and top-right corners, above everything the stage holds.
    void DrawCorners(u32& left, u32& right) {
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        left = ReadPixel(2, kDemoSceneHeight - 3);
        right = ReadPixel(kDemoSceneWidth - 3, kDemoSceneHeight - 3);
    }

    void* pLibrary = nullptr;
};

int Channel(u32 rgba, int i) { return static_cast<int>((rgba >> (24 - 8 * i)) & 0xFF); }

TEST_F(AIScriptAPI_PixelMap_PluginTest, APluginPaintsTheMapThatTheStageShows) {
    // White on both halves gives the screen's share of a full texel, whatever the background's tint.
    EXPECT_EQ(Run("trace = paint ( 255, 255, 255, 255, 255, 255 )"), "255,255,255,255");
    u32 whiteLeft = 0, whiteRight = 0;
    DrawCorners(whiteLeft, whiteRight);
    ASSERT_GT(Channel(whiteLeft, 0), 64) << std::hex << whiteLeft;

    // Red on the left half, blue on the right: the plug-in reads the last pixel back, blue.
    EXPECT_EQ(Run("trace = paint ( 255, 0, 0, 0, 0, 255 )"), "0,0,255,255");
    u32 left = 0, right = 0;
    DrawCorners(left, right);
    const int expectedLeft[3] = {Channel(whiteLeft, 0), 0, 0};
    const int expectedRight[3] = {0, 0, Channel(whiteRight, 2)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(Channel(left, i) - expectedLeft[i]), kDemoSceneTolerance) << std::hex << left;
        EXPECT_LE(std::abs(Channel(right, i) - expectedRight[i]), kDemoSceneTolerance) << std::hex << right;
    }
}

}  // namespace PixelMapPluginTest
}  // namespace EngineCore
}  // namespace Velmora
