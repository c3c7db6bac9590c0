// Soft shadows on Mesa's llvmpipe: the blur textures' sizes from the main target and the
// down-scale factors with their logs, the first soft frame drawn hard, the passes of the blur, and
// the frame read back: the shadow's edge a gradient where hard shadows step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererShadowFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kSoftDown = 1.5707963f;
const u32 kSoftFrame = 0xC0C0C0FFu;

// A 1024 x 768 main target and a manager of the test's own.
class RendererSoftShadowTextures : public RendererFixture {
protected:
    void SetUp() override {
        SetUpWithSize(1024, 768);
        oShadows.SetRenderer(pRenderer);
    }
    void TearDown() override {
        oShadows.DestroySoftShadowTextures();
        oShadows.DestroyShadowCasterMaterial();
        RendererFixture::TearDown();
    }
    // The lines a step logged.
    template <typename Step>
    std::vector<std::string> Logged(Step step) {
        Velmora::Test::LogRecorder log;
        step();
        return log.Get();
    }
    void ExpectMaskSize(u16 width, u16 height) {
        for (u32 i = 0; i < 3; ++i) {
            const GFXTexture* texture = oShadows.GetSoftShadowTexture(i);
            ASSERT_NE(texture, nullptr) << i;
            EXPECT_EQ(texture->GetWidth(), width) << i;
            EXPECT_EQ(texture->GetHeight(), height) << i;
        }
    }

    RendererShadowManager oShadows;
};

TEST_F(RendererSoftShadowTextures, SizesFollowTheTargetAndTheFactors) {
    ASSERT_TRUE(oShadows.CheckCapabilities());
    ASSERT_TRUE(oShadows.IsSoftShadowsSupported());
    // Soft shadows start active without textures: the first frame's preparation makes them hard.
    oShadows.SetupBestShadowingMethod();
    EXPECT_EQ(oShadows.GetSoftShadowTexture(0), nullptr);
    EXPECT_TRUE(oShadows.PrepareSoftShadows());
    EXPECT_FALSE(oShadows.IsSoftShadowsActive());

    // The next switch makes them at half the target; the default factors (1, 1) keep that size.
    EXPECT_EQ(oShadows.GetActiveDownScaleU(), 1);
    EXPECT_EQ(oShadows.GetActiveDownScaleV(), 1);
    EXPECT_EQ(Logged([&] { oShadows.SetupBestShadowingMethod(); }),
              (std::vector<std::string>{"2:Switching to soft shadows", "2:Created Soft Shadow Textures : 512x384"}));
    EXPECT_TRUE(Logged([&] { EXPECT_TRUE(oShadows.PrepareSoftShadows()); }).empty());
    EXPECT_TRUE(oShadows.IsSoftShadowsActive());
    ExpectMaskSize(512, 384);

    // (3, 0): an eighth across, full height, made again at the next preparation.
    oShadows.SetShadowScreenSpaceBlurBufferDownScaleU(3);
    oShadows.SetShadowScreenSpaceBlurBufferDownScaleV(0);
    EXPECT_EQ(Logged([&] { oShadows.SetupBestShadowingMethod(); }),
              std::vector<std::string>{"2:Switching to 3-0 shadow blur downscale factors"});
    EXPECT_EQ(Logged([&] { EXPECT_TRUE(oShadows.PrepareSoftShadows()); }),
              std::vector<std::string>{"2:Adjusted Soft Shadow Textures : 128x768"});
    ExpectMaskSize(128, 768);

    // Hard shadows destroy the set; setting it up again without soft shadows keeps none.
    oShadows.EnableSoftShadows(false);
    oShadows.SetupBestShadowingMethod();
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(oShadows.GetSoftShadowTexture(i), nullptr) << i;
    EXPECT_TRUE(oShadows.SetupSoftShadowTextures());
    EXPECT_EQ(oShadows.GetSoftShadowTexture(0), nullptr);
    EXPECT_FALSE(oShadows.CreateSoftShadowTextures());
}

class RendererSoftShadows : public RendererShadowFixture {
protected:
    void SetUp() override {
        RendererShadowFixture::SetUp();
        pShadows->SetShadowPCFSampleCount(0);
        pShadows->SetShadowScreenSpaceBlurBufferDownScaleU(1);
        pShadows->SetShadowScreenSpaceBlurBufferDownScaleV(1);
        AddGround();
        AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f);
        AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f),
                       Vector3(kSoftDown, 0.0f, 0.0f));
    }
    // The red channel of the frame's row through the caster's shadow.
    std::vector<int> ShadowRow() {
        const Vector3 ndc =
            (pDevice->oInput.mProjection * pDevice->oInput.mView).TransformVector44(Vector3(0.0f, -1.0f, -5.0f));
        const int y = int((ndc.y + 1.0f) * 0.5f * kHeight);
        std::vector<int> row;
        for (int x = 0; x < kWidth; ++x) row.push_back(int(ReadPixel(x, y) >> 24));
        return row;
    }
    // The values strictly between the shadowed and the lit red.
    static int CountBetween(const std::vector<int>& row, int low, int high) {
        int count = 0;
        for (const int value : row) count += value > low + 2 && value < high - 2;
        return count;
    }
    // A frame: the target filled, then the shadow pass.
    void DrawFrame() {
        Fill(kSoftFrame);
        ASSERT_TRUE(pShadows->Draw(pCamera));
    }
};

// The first frame is hard: a sharp step from the shadow to the lit ground; the next one switches
// to soft shadows and blurs the step into a gradient, still dark in the shadow's middle.
TEST_F(RendererSoftShadows, TheFirstFrameIsHardAndTheNextHasAGradientEdge) {
    const int lit = int(kSoftFrame >> 24), dark = (lit * 0x40 + 127) / 255;
    DrawFrame();
    EXPECT_FALSE(pShadows->IsSoftShadowsActive());
    EXPECT_EQ(pShadows->GetSoftShadowTexture(0), nullptr);
    const std::vector<int> hard = ShadowRow();
    EXPECT_NEAR(hard[kWidth / 2], dark, 3);
    EXPECT_EQ(CountBetween(hard, dark, lit), 0);

    DrawFrame();
    EXPECT_TRUE(pShadows->IsSoftShadowsActive());
    ASSERT_NE(pShadows->GetSoftShadowTexture(0), nullptr);
    const std::vector<int> soft = ShadowRow();
    EXPECT_LT(soft[kWidth / 2], lit - 20);
    EXPECT_GE(CountBetween(soft, dark, lit), 2);
    EXPECT_NEAR(soft[1], lit, 2);
    EXPECT_NEAR(soft[kWidth - 2], lit, 2);
}

// Each blur pass adds a draw across and one down; without passes the reduced mask is applied as
// it is.
TEST_F(RendererSoftShadows, EachBlurPassDrawsTwice) {
    DrawFrame();
    DrawFrame();
    ASSERT_TRUE(pShadows->IsSoftShadowsActive());
    u32 draws[2] = {0, 0};
    for (const u8 passes : {u8(0), u8(1)}) {
        pShadows->SetShadowScreenSpaceBlurPassCount(passes);
        Fill(kSoftFrame);
        const u32 before = pDevice->oStatistics.iDrawCalls;
        ASSERT_TRUE(pShadows->ApplySoftShadows(0.0f, 0.0f));
        draws[passes] = pDevice->oStatistics.iDrawCalls - before;
    }
    EXPECT_EQ(draws[1], draws[0] + 2);
    EXPECT_EQ(draws[0], 2u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
