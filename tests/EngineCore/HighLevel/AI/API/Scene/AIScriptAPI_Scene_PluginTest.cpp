// The scene natives' real caller: a script on the demo game's "Stage" calls a function of the scene
// test plug-in through ai.callNativePluginFunction, which tags the block, makes a runtime object of
// the pack's model StageCrate, sets the background colour and empties the sky box by the engine's
// published identifiers; the script reads all of it back through the Lua package, and the frame
// drawn on llvmpipe shows the background colour in a corner that no shape covers. Another function
// of the plug-in gives the Stage an ocean, the monochrome filter at full strength and a 3D colour
// table mapping every colour to red: the frame then holds grey pixels only, and red ones once the
// table has faded in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneHandleGlobal.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/plugins/NativeScenePlugin.h"
#include "tests/support/NativeTwinHarness.h"
#include "tests/support/TGAFileWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace ScenePluginTest {

namespace Stage = Velmora::Test::DemoStage;
using Velmora::Test::TwinOutcome;

// A script component as the colour rule stores it: times 255, truncated, within a byte.
u32 StoredByte(float component) {
    const float scaled = component * 255.0f;
    return scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : static_cast<u32>(scaled);
}

// The texts of the messages a script logged (category 5).
std::vector<std::string> ScriptingMessages(const TwinOutcome& outcome) {
    std::vector<std::string> messages;
    for (const std::string& line : outcome.aLines)
        if (line.compare(0, 4, "M:5:") == 0) messages.push_back(line.substr(4));
    return messages;
}

// How a script shows the component read back from that byte: the byte / 255 as a float.
std::string ShownComponent(u32 byte) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.14g", static_cast<double>(static_cast<float>(byte) / 255.0f));
    return text;
}

class AIScriptAPI_Scene_PluginTest : public RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness> {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        LoadScene(Stage::SceneName());
        Expose(AIScriptAPI_Scene::oInstance);
        Expose(AIScriptAPI_Object::oInstance);
        Expose(AIScriptAPI_Shape::oInstance);
        Expose(AIScriptAPI_Log::oInstance);
        Velmora::Test::TheScene() = pScene;
        SetGlobalFunction("theScene", Velmora::Test::PushTheScene);
        pLibrary = AddTestPlugin<NativeScenePlugin>(VELMORA_NATIVE_SCENE_TEST_PLUGIN_LIBRARY);
        ASSERT_NE(pLibrary, nullptr);
    }
    void TearDown() override {
        // The runtime object goes with its scene still loaded.
        if (Game* game = Kernel::GetInstance()->GetCurrentGame()) game->DestroyAllRuntimeObjects();
        if (pScene) {
            pScene->SetColorGradingLUT(nullptr);
            pScene->SetColorGradingLUT(nullptr);
        }
        Kernel::GetInstance()->SetWorkPath(String(""));
        Velmora::Test::TheScene() = nullptr;
        RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness>::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }

    // The number of pixels that are not pure red.
    static size_t CountPixelsNotRed(const std::vector<unsigned char>& frame) {
        size_t other = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] != 255 || frame[i + 1] != 0 || frame[i + 2] != 0) ++other;
        return other;
    }

    void* pLibrary = nullptr;
    Velmora::Test::TemporaryFolder oFolder;
};

TEST_F(AIScriptAPI_Scene_PluginTest, APluginDressesTheStageThatAScriptReadsAndTheFrameShows) {
    const float red = 0.5f, green = 0.25f, blue = 1.0f;
    const u32 objectsBefore = pScene->GetObjectCount();
    const TwinOutcome outcome = RunScript(
        "scene.getBackgroundColor", "s",
        "local s = theScene ( ) local block "
        "for i = 0, scene.getObjectCount ( s ) - 1 do local o = scene.getObjectAt ( s, i ) "
        " if object.isKindOf ( o, object.kTypeShape ) and shape.getMeshName ( o ) == 'StageBlock' then block = o end "
        "end "
        "local made = ai.callNativePluginFunction ( 0, s, block, 'Block', 'StageCrate', 0.5, 0.25, 1 ) "
        "local n = scene.getObjectCount ( s ) "
        "log.message ( 'tag ', scene.getObjectTag ( s, block ), ' ', "
        " tostring ( object.isEqualTo ( scene.getTaggedObject ( s, 'Block' ), block ) ) ) "
        "log.message ( 'made ', tostring ( object.isEqualTo ( scene.getObjectAt ( s, n - 1 ), made ) ), ' ', "
        " shape.getMeshName ( made ), ' ', tostring ( object.isKindOf ( made, object.kTypeShape ) ), ' ', n ) ");
    const std::vector<std::string> scripting = ScriptingMessages(outcome);
    const std::string count = std::to_string(objectsBefore + 1);
    const std::vector<std::string> expected = {"tag Block true", "made true StageBlock true " + count};
    EXPECT_EQ(scripting, expected);
    EXPECT_EQ(outcome.sResults, "3: number=" + ShownComponent(StoredByte(red)) + " number=" +
                                    ShownComponent(StoredByte(green)) + " number=" + ShownComponent(StoredByte(blue)));

    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        EXPECT_EQ(pScene->GetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face)), nullptr) << face;
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 wanted = (StoredByte(red) << 24) | (StoredByte(green) << 16) | (StoredByte(blue) << 8) | 0xFF;
    // The top-left pixel, above the floor's far edge as the camera sees the stage.
    EXPECT_EQ(ReadPixel(0, kDemoSceneHeight - 1) | 0xFF, wanted) << std::hex << ReadPixel(0, kDemoSceneHeight - 1);
}

// A 16 x 16 x 16 table whose every texel is pure red, found by name as a TGA file of slices in the
// work folder, faded in over 2 seconds of scene frames.
TEST_F(AIScriptAPI_Scene_PluginTest, APluginGivesTheStageAnOceanAGreyLookAndThenARedTable) {
    const Velmora::Test::TGABytes red = Velmora::Test::VolumeTGAFile(16, [](int, int, int) { return 0xFF0000u; });
    oFolder.WriteFile("Resources/Textures/RedTable.tga", std::string(red.begin(), red.end()));
    Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    ASSERT_TRUE(pDevice->GetMainRenderTarget()->EnableFSFXSupport(true));
    const TwinOutcome outcome =
        RunScript("scene.getMonochromeFilter", "s",
                  "local s = theScene ( ) "
                  "log.message ( 'sea ', tostring ( ai.callNativePluginFunction ( 1, s, 'RedTable', 2 ) ), ' ', "
                  " scene.getColorGradingIntensity ( s ), ' ', scene.getColorGradingFadeTime ( s ) ) ");
    EXPECT_EQ(ScriptingMessages(outcome), std::vector<std::string>{"sea true 1 2"});
    EXPECT_EQ(outcome.sResults, "4: number=1 number=1 number=1 number=1");
    ASSERT_TRUE(pScene->HasOcean());
    ASSERT_NE(pScene->GetColorGradingLUT(), nullptr);
    EXPECT_EQ(pScene->GetColorGradingLUT()->GetDepth(), 16);

    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(CountColouredPixels(ReadFrame()), 0u) << "the table has not begun to fade in";
    pScene->RunOneFrame(2.0f, 1);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(CountPixelsNotRed(ReadFrame()), 0u) << "the table has faded in";
}

}  // namespace ScenePluginTest
}  // namespace EngineCore
}  // namespace Velmora
