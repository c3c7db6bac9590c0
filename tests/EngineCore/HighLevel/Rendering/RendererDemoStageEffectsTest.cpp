// The "scene" package's post effects seen in frames of the demo game's "Stage" on llvmpipe: the
// monochrome filter at full strength leaves grey pixels only, and a flat texture offered as the
// colour grading table is refused and leaves the frame as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneEffects.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace SceneEffectsStageTest {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStageEffects : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Stage::SceneName());
        ASSERT_TRUE(pDevice->GetMainRenderTarget()->EnableFSFXSupport(true));
    }
    void TearDown() override {
        if (pScene) {
            pScene->SetColorGradingLUT(nullptr);
            pScene->SetColorGradingLUT(nullptr);
        }
        RendererDemoSceneFixture::TearDown();
    }
    std::vector<unsigned char> DrawFrame() {
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        return ReadFrame();
    }
    // The number of pixels whose red, green and blue are not all equal.
    static size_t CountColouredPixels(const std::vector<unsigned char>& frame) {
        size_t coloured = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] != frame[i + 1] || frame[i + 1] != frame[i + 2]) ++coloured;
        return coloured;
    }
};

TEST_F(RendererDemoStageEffects, FullMonochromeLeavesOnlyGreyPixels) {
    ASSERT_GT(CountColouredPixels(DrawFrame()), 0u) << "the stage is already grey";
    AIScriptAPISceneEffects::SetMonochromeFilter(pScene, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(CountColouredPixels(DrawFrame()), 0u);
}

TEST_F(RendererDemoStageEffects, FlatColourGradingTextureChangesNothing) {
    const std::vector<unsigned char> before = DrawFrame();
    AIScriptAPISceneEffects::SetColorGradingIntensity(pScene, 1.0f);
    AIScriptAPISceneEffects::SetColorGradingFadeTime(pScene, 0.0f);
    const char* flat = Stage::SkyFaceName(0);
    AIScriptAPISceneEffects::SetColorGradingTexture(pScene, StringView(flat, u32(std::strlen(flat))));
    EXPECT_EQ(pScene->GetColorGradingLUT(), nullptr);
    EXPECT_TRUE(DrawFrame() == before);
}

}  // namespace SceneEffectsStageTest
}  // namespace EngineCore
}  // namespace Velmora
