// The shadow manager's settings on Mesa's llvmpipe and on the null driver: the setters' clamps,
// the capabilities, the shadowing method chosen each frame with its log lines, the shadow buffers
// and when they are rebuilt, and switching shadows off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// A manager of its own, linked to the kernel's renderer on the driver the test asks for.
class RendererShadowSettings : public RendererFixture {
protected:
    void SetUp() override {}
    void Start(bool nullDriver) {
        SceneTestFixture::SetUp();
        pDevice = Kernel::GetInstance()->GetGFXDevice();
        ASSERT_TRUE(
            pDevice->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, false, nullDriver));
        pTarget = pDevice->GetMainRenderTarget();
        ASSERT_TRUE(pDevice->SetRenderTarget(pTarget));
        pRenderer = Kernel::GetInstance()->GetRenderer();
        ASSERT_NE(pRenderer, nullptr);
        oShadows.SetRenderer(pRenderer);
    }
    void TearDown() override {
        // The manager's resources go before the kernel that made them.
        oShadows.DestroyShadowBuffers();
        oShadows.DestroySoftShadowTextures();
        oShadows.DestroyShadowCasterMaterial();
        if (pDevice) RendererFixture::TearDown();
    }
    // The map size from 128, with no upper bound on either driver; the cascade counts of OpenGL,
    // then of the null driver.
    void ExpectDriverClamps(bool nullDriver) {
        const u16 sizes[][2] = {{0, 128}, {100, 128}, {128, 128}, {2048, 2048}, {8192, 8192}};
        for (const auto& c : sizes) {
            oShadows.SetShadowMapSize(c[0]);
            EXPECT_EQ(oShadows.GetRequestedShadowMapSize(), c[1]) << c[0];
        }
        const u16 cascades[][3] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}, {9, 4, 2}};
        for (const auto& c : cascades) {
            oShadows.SetShadowCascadeCount(c[0]);
            EXPECT_EQ(oShadows.GetRequestedCascadeCount(), nullDriver ? c[2] : c[1]) << c[0];
        }
    }
    // The method chosen, with the rendering log lines it wrote.
    std::vector<std::string> ChooseMethod() {
        Velmora::Test::LogRecorder log;
        EXPECT_TRUE(oShadows.SetupBestShadowingMethod());
        return log.Get();
    }

    RendererShadowManager oShadows;
};

TEST(RendererShadowManagerDefaults, HoldsTheSettingsOfANewManager) {
    RendererShadowManager shadows;
    EXPECT_TRUE(shadows.IsEnabled());
    EXPECT_TRUE(shadows.IsSoftShadowsRequested());
    EXPECT_TRUE(shadows.IsSoftShadowsActive());
    EXPECT_FALSE(shadows.IsSoftShadowsSupported());
    EXPECT_EQ(shadows.GetRequestedCascadeCount(), 3);
    EXPECT_EQ(shadows.GetRequestedPCFSampleCount(), 4);
    EXPECT_EQ(shadows.GetRequestedShadowMapSize(), 1024);
    EXPECT_EQ(shadows.GetActiveShadowMapSize(), 0);
    EXPECT_EQ(shadows.GetBlurPassCount(), 1);
    EXPECT_FLOAT_EQ(shadows.GetMaxShadowDistance(), 1000.0f);
    EXPECT_FLOAT_EQ(shadows.GetShadowFadeDistance(), 700.0f);
    EXPECT_FLOAT_EQ(shadows.GetMinCasterScreenSize(), 0.03f);
    // Without a renderer there is no device to draw with.
    EXPECT_FALSE(shadows.CheckCapabilities());
    EXPECT_FALSE(shadows.SetupBestShadowingMethod());
    EXPECT_FALSE(shadows.Draw(nullptr));
}

// The clamps that do not depend on the driver.
TEST(RendererShadowManagerDefaults, ClampsTheSamplingAndBlurSettings) {
    RendererShadowManager shadows;
    const u16 pcf[][2] = {{0, 0}, {3, 0}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {16, 8}};
    for (const auto& c : pcf) {
        shadows.SetShadowPCFSampleCount(c[0]);
        EXPECT_EQ(shadows.GetRequestedPCFSampleCount(), c[1]) << c[0];
    }
    const u8 passes[][2] = {{0, 0}, {7, 7}, {8, 8}, {200, 8}};
    for (const auto& c : passes) {
        shadows.SetShadowScreenSpaceBlurPassCount(c[0]);
        EXPECT_EQ(shadows.GetBlurPassCount(), c[1]) << int(c[0]);
    }
    const u8 factors[][2] = {{0, 0}, {2, 2}, {3, 3}, {9, 3}};
    for (const auto& c : factors) {
        shadows.SetShadowScreenSpaceBlurBufferDownScaleU(c[0]);
        shadows.SetShadowScreenSpaceBlurBufferDownScaleV(u8(c[0] == 0 ? 1 : 0));
        EXPECT_EQ(shadows.GetRequestedDownScaleU(), c[1]) << int(c[0]);
        EXPECT_EQ(shadows.GetRequestedDownScaleV(), c[0] == 0 ? 1 : 0);
    }
    shadows.SetShadowDepthBias(-0.25f);
    EXPECT_FLOAT_EQ(shadows.GetDepthBias(), -0.25f);
}

// OpenGL (driver 1) takes up to four cascades, the null driver two.
TEST_F(RendererShadowSettings, ClampsTheMapSizeAndCascadeCountOnOpenGL) {
    Start(false);
    ExpectDriverClamps(false);
}

TEST_F(RendererShadowSettings, ClampsTheMapSizeAndCascadeCountOnTheNullDriver) {
    Start(true);
    ExpectDriverClamps(true);
}

TEST_F(RendererShadowSettings, ReadsTheCapabilitiesOfLlvmpipe) {
    Start(false);
    ASSERT_TRUE(oShadows.CheckCapabilities());
    EXPECT_TRUE(oShadows.IsSoftShadowsSupported());
    EXPECT_EQ(oShadows.GetPCFLimit(), 8);
    EXPECT_EQ(oShadows.GetCascadeLimit(), 4);
    // Soft shadows need the programmable stages in use.
    pDevice->oInput.bProgrammableFragment = 0;
    EXPECT_TRUE(oShadows.CheckCapabilities());
    EXPECT_FALSE(oShadows.IsSoftShadowsSupported());

    // OpenGL's clip depth runs from -1 to 1: the bias matrix takes x, y and depth to 0..1.
    EXPECT_FALSE(oShadows.IsZeroToOneDepthRange());
    EXPECT_FALSE(oShadows.IsSeparateBuffersPerSource());
    EXPECT_FLOAT_EQ(oShadows.GetDepthBias(), 0.0f);
    const Matrix44& bias = oShadows.GetTextureBiasMatrix();
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(bias.m[i], expected[i]) << i;

    // The caster material: opaque black, writing depth, without fog.
    const GFXMaterial* caster = oShadows.GetCasterMaterial();
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(caster->GetOpacity(), 255);
    EXPECT_NE(caster->GetMainFlags() & GFXMaterial::kFlagDepthWrite, 0u);
    EXPECT_EQ(caster->GetMainFlags() & GFXMaterial::kFlagFog, 0u);
}

TEST_F(RendererShadowSettings, TheNullDriverDrawsHardShadowsWithoutPCFOrCascades) {
    Start(true);
    ASSERT_TRUE(oShadows.CheckCapabilities());
    EXPECT_FALSE(oShadows.IsSoftShadowsSupported());
    EXPECT_EQ(oShadows.GetPCFLimit(), 0);
    EXPECT_EQ(oShadows.GetCascadeLimit(), 1);
    EXPECT_EQ(ChooseMethod(),
              (std::vector<std::string>{"2:Switching to hard shadows", "2:Switching to 1024x1024 shadow buffers",
                                        "2:Switching to 1 shadow cascades"}));
    EXPECT_EQ(oShadows.GetActivePCFSampleCount(), 0);
    // One cascade lets the map reach the device's largest texture (4096 on the null driver).
    oShadows.SetShadowCascadeCount(1);
    for (const u16 size : {4096, 8192}) {
        oShadows.SetShadowMapSize(size);
        ChooseMethod();
        EXPECT_EQ(oShadows.GetActiveShadowMapSize(), 4096) << size;
    }
    // A buffer needs frame buffer objects: the record stays, without textures.
    EXPECT_FALSE(oShadows.CreateShadowBuffer());
    ASSERT_EQ(oShadows.GetShadowBuffers().GetCount(), 1u);
    EXPECT_EQ(oShadows.GetShadowBuffers()[0].pDepthTexture, nullptr);
    EXPECT_EQ(oShadows.GetShadowBuffers()[0].pColorTexture, nullptr);
    oShadows.DestroyShadowBuffers();
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 0u);
}

// Each change is logged once, in order; the first frame keeps soft shadows, which were active from
// the start, and a frame after they went off switches back to them.
TEST_F(RendererShadowSettings, LogsEachSwitchOfTheShadowingMethod) {
    Start(false);
    EXPECT_EQ(ChooseMethod(),
              (std::vector<std::string>{"2:Switching to 1-1 shadow blur downscale factors",
                                        "2:Switching to 1024x1024 shadow buffers", "2:Switching to 3 shadow cascades",
                                        "2:Switching to PCF4 shadows"}));
    EXPECT_TRUE(oShadows.IsSoftShadowsActive());
    EXPECT_TRUE(ChooseMethod().empty());

    oShadows.EnableSoftShadows(false);
    oShadows.SetShadowScreenSpaceBlurBufferDownScaleU(3);
    // Hard shadows leave the blur factors alone.
    EXPECT_EQ(ChooseMethod(), std::vector<std::string>{"2:Switching to hard shadows"});
    EXPECT_FALSE(oShadows.IsSoftShadowsActive());
    oShadows.EnableSoftShadows(true);
    // The switch makes the soft-shadow textures at half the target's size.
    EXPECT_EQ(ChooseMethod(), (std::vector<std::string>{"2:Switching to soft shadows",
                                                        "2:Switching to 3-1 shadow blur downscale factors",
                                                        "2:Created Soft Shadow Textures : 32x16"}));
    EXPECT_TRUE(oShadows.IsSoftShadowsActive());

    // Several cascades keep the maps at 1024; one cascade lets them grow.
    oShadows.SetShadowMapSize(2048);
    EXPECT_TRUE(ChooseMethod().empty());
    EXPECT_EQ(oShadows.GetActiveShadowMapSize(), 1024);
    oShadows.SetShadowCascadeCount(1);
    EXPECT_EQ(ChooseMethod(), (std::vector<std::string>{"2:Switching to 2048x2048 shadow buffers",
                                                        "2:Switching to 1 shadow cascades"}));
    oShadows.SetShadowPCFSampleCount(8);
    EXPECT_EQ(ChooseMethod(), std::vector<std::string>{"2:Switching to PCF8 shadows"});
}

TEST_F(RendererShadowSettings, CreatesDepthShadowBuffersAtTheActiveSize) {
    Start(false);
    oShadows.SetShadowMapSize(256);
    oShadows.SetShadowCascadeCount(1);
    ChooseMethod();
    Velmora::Test::LogRecorder log;
    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"2:Created depth shadow texture : 256x256",
                                                   "2:Created depth shadow texture : 256x256"}));
    ASSERT_EQ(oShadows.GetShadowBuffers().GetCount(), 2u);
    for (const RendererShadowManager::ShadowBuffer& buffer : oShadows.GetShadowBuffers()) {
        ASSERT_NE(buffer.pDepthTexture, nullptr);
        EXPECT_EQ(buffer.pDepthTexture->GetFormat(), GFXTexture::kFormatDepth16);
        EXPECT_EQ(buffer.pDepthTexture->GetWidth(), 256);
        // The frame buffer object takes the depth texture alone.
        EXPECT_EQ(buffer.pColorTexture, nullptr);
        EXPECT_NE(buffer.hRenderToTexture, 0u);
        EXPECT_TRUE(pDevice->EnableRenderToTexture(buffer.hRenderToTexture));
        EXPECT_TRUE(pDevice->DisableRenderToTexture());
    }
    EXPECT_NE(oShadows.GetShadowBuffers()[0].hRenderToTexture, oShadows.GetShadowBuffers()[1].hRenderToTexture);
}

// The map size, the cascade count and the blur factors shape the buffers; the PCF count does not.
TEST_F(RendererShadowSettings, RebuildsTheBuffersOnlyWhenTheirShapeChanges) {
    Start(false);
    struct Case {
        const char* sName;
        std::function<void(RendererShadowManager&)> fChange;
        bool bRebuilt;
    };
    const Case cases[] = {
        {"PCF", [](RendererShadowManager& s) { s.SetShadowPCFSampleCount(8); }, false},
        {"map size", [](RendererShadowManager& s) { s.SetShadowMapSize(512); }, true},
        {"cascades", [](RendererShadowManager& s) { s.SetShadowCascadeCount(2); }, true},
        {"down-scale U", [](RendererShadowManager& s) { s.SetShadowScreenSpaceBlurBufferDownScaleU(2); }, true},
        {"down-scale V", [](RendererShadowManager& s) { s.SetShadowScreenSpaceBlurBufferDownScaleV(0); }, true},
        {"nothing", [](RendererShadowManager&) {}, false},
    };
    ChooseMethod();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        ASSERT_TRUE(oShadows.CreateShadowBuffer());
        c.fChange(oShadows);
        ChooseMethod();
        EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), c.bRebuilt ? 0u : 1u);
        oShadows.DestroyShadowBuffers();
    }
}

TEST_F(RendererShadowSettings, SwitchingShadowsOffEmptiesTheListsAndBuffersOnce) {
    Start(false);
    ChooseMethod();
    Object* object = AddObjectAt(Object::kTypeShape, Vector3(0.0f, 0.0f, -5.0f));
    oShadows.AddShadowReceiver(object);
    oShadows.AddShadowCaster(object, 0xFFFF, false);
    oShadows.AddShadowLight(object);
    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    ASSERT_EQ(oShadows.GetCasters().GetCount(), 1u);
    EXPECT_EQ(oShadows.GetCasters()[0].iLightMask, 0xFFFF);

    oShadows.Enable(false);
    EXPECT_FALSE(oShadows.IsEnabled());
    EXPECT_EQ(oShadows.GetReceivers().GetCount(), 0u);
    EXPECT_EQ(oShadows.GetCasters().GetCount(), 0u);
    EXPECT_EQ(oShadows.GetLights().GetCount(), 0u);
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 0u);
    // Switching off again does nothing, and the adders ignore everything meanwhile.
    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    oShadows.Enable(false);
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 1u);
    oShadows.AddShadowReceiver(object);
    oShadows.AddShadowCaster(object, 1, true);
    oShadows.AddShadowLight(object);
    EXPECT_EQ(oShadows.GetReceivers().GetCount() + oShadows.GetCasters().GetCount() + oShadows.GetLights().GetCount(),
              0u);
    // Switching on makes no buffers.
    oShadows.DestroyShadowBuffers();
    oShadows.Enable(true);
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 0u);
    oShadows.AddShadowLight(object);
    EXPECT_EQ(oShadows.GetLights().GetCount(), 1u);
}

TEST_F(RendererShadowSettings, ResetAndTheApplicationEventsKeepTheSettings) {
    Start(false);
    ChooseMethod();
    Object* object = AddObjectAt(Object::kTypeShape, Vector3(0.0f, 0.0f, -5.0f));
    oShadows.AddShadowReceiver(object);
    oShadows.AddShadowCaster(object, 1, false);
    oShadows.AddShadowLight(object);
    oShadows.Reset();
    EXPECT_EQ(oShadows.GetReceivers().GetCount() + oShadows.GetCasters().GetCount() + oShadows.GetLights().GetCount(),
              0u);
    EXPECT_EQ(oShadows.GetPreparedSourceCount(), 0u);
    EXPECT_TRUE(oShadows.IsEnabled());

    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    oShadows.HandleApplicationGoingForeground();
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 1u);
    oShadows.HandleApplicationGoingBackground();
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 0u);
    ASSERT_TRUE(oShadows.CreateShadowBuffer());
    oShadows.HandleGraphicContextLoss();
    EXPECT_EQ(oShadows.GetShadowBuffers().GetCount(), 0u);
    EXPECT_EQ(oShadows.GetActiveShadowMapSize(), 1024);
    EXPECT_TRUE(ChooseMethod().empty());
}

// The renderer's own manager is linked at construction and drops its buffers with a context loss.
TEST_F(RendererShadowSettings, TheRendererPassesAContextLossOn) {
    Start(false);
    RendererShadowManager* shadows = pRenderer->GetShadowManager();
    ASSERT_NE(shadows, nullptr);
    ASSERT_TRUE(shadows->SetupBestShadowingMethod());
    ASSERT_TRUE(shadows->CreateShadowBuffer());
    pRenderer->HandleGraphicContextLoss();
    EXPECT_EQ(shadows->GetShadowBuffers().GetCount(), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
