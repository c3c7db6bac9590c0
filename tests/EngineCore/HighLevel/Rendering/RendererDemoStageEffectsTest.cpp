// The "scene" package's post effects seen in frames of the demo game's "Stage" on llvmpipe: the
// monochrome filter at full strength leaves grey pixels only; a 3D colour table that maps every
// colour to pure red, found by name as a TGA file of slices in the work folder, fades the frame to
// red over the fade time; a flat texture offered as the table is refused with a warning and leaves
// the frame as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneEffects.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/TGAFileWriter.h"

namespace Velmora {
namespace EngineCore {
namespace SceneEffectsStageTest {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStageEffects : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // Textures the pack lacks are looked for under the work folder.
        const Velmora::Test::TGABytes red = Velmora::Test::VolumeTGAFile(16, [](int, int, int) { return 0xFF0000u; });
        oFolder.WriteFile("Resources/Textures/RedTable.tga", std::string(red.begin(), red.end()));
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        LoadScene(Stage::SceneName());
        ASSERT_TRUE(pDevice->GetMainRenderTarget()->EnableFSFXSupport(true));
    }
    void TearDown() override {
        if (pScene) {
            pScene->SetColorGradingLUT(nullptr);
            pScene->SetColorGradingLUT(nullptr);
        }
        RendererDemoSceneFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    std::vector<unsigned char> DrawFrame() {
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        return ReadFrame();
    }
    // The largest difference, over the pixels' red, green and blue, between frame and the mix of
    // from and pure red at the weight given to red.
    static int LargestDistanceFromRedMix(const std::vector<unsigned char>& frame,
                                         const std::vector<unsigned char>& from, float red) {
        int largest = 0;
        for (size_t i = 0; i < frame.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                const float expected = float(from[i + c]) * (1.0f - red) + (c == 0 ? 255.0f : 0.0f) * red;
                const int distance = std::abs(int(frame[i + c]) - int(expected + 0.5f));
                if (distance > largest) largest = distance;
            }
        }
        return largest;
    }
    Velmora::Test::TemporaryFolder oFolder;
};

TEST_F(RendererDemoStageEffects, FullMonochromeLeavesOnlyGreyPixels) {
    ASSERT_GT(CountColouredPixels(DrawFrame()), 0u) << "the stage is already grey";
    AIScriptAPISceneEffects::SetMonochromeFilter(pScene, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(CountColouredPixels(DrawFrame()), 0u);
}

// A 16 x 16 x 16 table whose every texel is pure red, faded in over 2 seconds of scene frames: half
// red after 1 second (within 2 of 255 per channel for llvmpipe's rounding of the table and the
// mix), all red once the fade is over.
TEST_F(RendererDemoStageEffects, RedColourTableFadesTheFrameToRed) {
    const std::vector<unsigned char> before = DrawFrame();
    AIScriptAPISceneEffects::SetColorGradingIntensity(pScene, 1.0f);
    AIScriptAPISceneEffects::SetColorGradingFadeTime(pScene, 2.0f);
    AIScriptAPISceneEffects::SetColorGradingTexture(pScene, StringView("RedTable", 8));
    ASSERT_NE(pScene->GetColorGradingLUT(), nullptr);
    EXPECT_EQ(pScene->GetColorGradingLUT()->GetDepth(), 16);
    EXPECT_EQ(LargestDistanceFromRedMix(DrawFrame(), before, 0.0f), 0) << "the fade starts from the frame";

    pScene->RunOneFrame(1.0f, 1);
    EXPECT_LE(LargestDistanceFromRedMix(DrawFrame(), before, 0.5f), 2) << "half-way";
    pScene->RunOneFrame(1.0f, 2);
    EXPECT_LE(LargestDistanceFromRedMix(DrawFrame(), before, 1.0f), 0) << "all red";
}

TEST_F(RendererDemoStageEffects, FlatColourGradingTextureChangesNothing) {
    const std::vector<unsigned char> before = DrawFrame();
    AIScriptAPISceneEffects::SetColorGradingIntensity(pScene, 1.0f);
    AIScriptAPISceneEffects::SetColorGradingFadeTime(pScene, 0.0f);
    const char* flat = Stage::SkyFaceName(0);
    AIScriptAPISceneEffects::SetColorGradingTexture(pScene, StringView(flat, u32(std::strlen(flat))));
    EXPECT_EQ(pScene->GetColorGradingLUT(), nullptr);
    const std::string refusal = std::string("Volume texture required for color grading LUT, ignoring this one: ") + flat;
    EXPECT_NE(std::find(Warnings().begin(), Warnings().end(), refusal), Warnings().end());
    EXPECT_TRUE(DrawFrame() == before);
}

}  // namespace SceneEffectsStageTest
}  // namespace EngineCore
}  // namespace Velmora
