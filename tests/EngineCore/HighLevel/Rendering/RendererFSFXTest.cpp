// The camera's full-screen effect settings: which effects a frame's main camera pass switches on
// from the scene's and the camera's settings, the parameters written, and the textures handed to
// the render target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXRenderTarget Target;

class RendererFSFX : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    }
    void TearDown() override {
        for (GFXTexture* texture : aTextures) texture->Release();
        RendererFixture::TearDown();
    }
    // One frame of the scene; the camera pass decides the effects.
    void Frame() { ASSERT_TRUE(pRenderer->Draw(pScene, true)); }
    bool On(Target::FSFXType type) const { return pTarget->aFSFXEnabled[type]; }
    float Parameter(Target::FSFXParameter index) const { return pTarget->aFSFXParameters[index]; }
    // A texture of width x height x depth white texels, held until the test ends.
    GFXTexture* Texture(u16 width, u16 height, u16 depth) {
        GFXTexture* texture = nullptr;
        EXPECT_TRUE(GFXTexture::CreateEmpty(&texture));
        const std::vector<u8> texels(size_t(width) * height * depth * 4, 0xFF);
        EXPECT_TRUE(texture->CreateFromMemory(GFXTexture::Format(3), GFXTexture::Usage(0), 0, width, height, depth,
                                              texels.data(), 1, 0));
        aTextures.push_back(texture);
        return texture;
    }

    std::vector<GFXTexture*> aTextures;
};

TEST_F(RendererFSFX, SceneSettingsSwitchTheirEffectsAtTheirThresholds) {
    pScene->SetBloomExposure(1.0f);
    pScene->SetBloomThreshold(0.999f);
    pScene->SetContrastMaster(-0.5f);
    pScene->SetGammaMaster(1.0005f);
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeBloom));
    // The contrast is tested on its magnitude; a gamma that close to 1 changes nothing.
    EXPECT_TRUE(On(Target::kFSFXTypeContrast));
    EXPECT_EQ(Parameter(Target::kFSFXParameterContrast), -0.5f);
    EXPECT_FALSE(On(Target::kFSFXTypeGamma));

    pScene->SetBloomThreshold(0.998f);
    pScene->SetGammaMaster(1.5f);
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeBloom));
    EXPECT_EQ(Parameter(Target::kFSFXParameterBloomThreshold), 0.998f);
    EXPECT_EQ(Parameter(Target::kFSFXParameterBloomExposure), 1.0f);
    EXPECT_TRUE(On(Target::kFSFXTypeGamma));
    EXPECT_EQ(Parameter(Target::kFSFXParameterGamma), 1.5f);

    // Switched off, a parameter keeps its last value.
    pScene->SetGammaMaster(1.0f);
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeGamma));
    EXPECT_EQ(Parameter(Target::kFSFXParameterGamma), 1.5f);
}

TEST_F(RendererFSFX, CameraSettingsGiveTheBlursTheirRangesAndMatrices) {
    ObjectCameraAttributes& camera = Camera(pCamera);
    camera.SetNearDistance(1.0f);
    camera.SetFarDistance(101.0f);
    camera.fDepthBlurFactor = 0.5f;
    // A focus range over the whole view blurs nothing.
    camera.fDepthBlurFocusRangeMin = 0.0f;
    camera.fDepthBlurFocusRangeMax = 9999.0f;
    camera.fVelocityBlurFactor = 0.25f;
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeDepthBlur));
    EXPECT_TRUE(On(Target::kFSFXTypeVelocityBlur));
    EXPECT_EQ(Parameter(Target::kFSFXParameterVelocityBlurFactor), 0.25f);
    EXPECT_EQ(std::memcmp(pTarget->mFSFXViewProjection.m, camera.GetViewProjection().m, sizeof(Matrix44)), 0);

    camera.fDepthBlurFocusRangeMin = 11.0f;
    camera.fDepthBlurFocusRangeMax = 51.0f;
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeDepthBlur));
    EXPECT_FLOAT_EQ(Parameter(Target::kFSFXParameterDepthBlurRangeStart), 0.1f);
    EXPECT_FLOAT_EQ(Parameter(Target::kFSFXParameterDepthBlurRangeEnd), 0.5f);
    EXPECT_EQ(Parameter(Target::kFSFXParameterDepthBlurNear), 1.0f);
    EXPECT_EQ(Parameter(Target::kFSFXParameterDepthBlurFar), 101.0f);
}

TEST_F(RendererFSFX, ADistortionMapIsHandedOverWhileOnAndReleasedWhenOff) {
    ObjectCameraAttributes& camera = Camera(pCamera);
    camera.fDistortionMapFactor = 1.0f;
    camera.fDistortionMapAmplitude = 0.5f;
    camera.iDistortionMapAddressingModeV = 1;
    GFXTexture* texture = Texture(4, 4, 1);
    camera.SetDistortionMapTexture(texture);
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeDistortionMap));
    EXPECT_EQ(pTarget->pFSFXDistortionMapTexture, static_cast<RefCounter*>(texture));
    EXPECT_EQ(Parameter(Target::kFSFXParameterDistortionMapAmplitude), 0.5f);
    EXPECT_EQ(Parameter(Target::kFSFXParameterDistortionMapAddressingV), 1.0f);
    EXPECT_EQ(texture->GetRefCount(), 3u);

    // A pixel map distorts through its texture.
    GFXPixelMap* pixelMap = nullptr;
    ASSERT_TRUE(GFXPixelMap::Create(&pixelMap));
    ASSERT_NE(pixelMap->GetTexture(), nullptr);
    camera.SetDistortionMapPixelMap(pixelMap);
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeDistortionMap));
    EXPECT_EQ(pTarget->pFSFXDistortionMapTexture, static_cast<RefCounter*>(pixelMap->GetTexture()));
    EXPECT_EQ(texture->GetRefCount(), 1u);

    // Too weak, or without a map, it is off and the target lets the texture go.
    camera.fDistortionMapAmplitude = 0.001f;
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeDistortionMap));
    EXPECT_EQ(pTarget->pFSFXDistortionMapTexture, nullptr);
    camera.fDistortionMapAmplitude = 0.5f;
    camera.SetDistortionMapPixelMap(nullptr);
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeDistortionMap));
    pixelMap->Release();
}

TEST_F(RendererFSFX, ColorGradingFadesFromThePreviousTableOverItsCrossfadeTime) {
    EXPECT_EQ(Renderer::ComputeColorGradingProgress(2.0f, 1.0f), 0.5f);
    // Without a crossfade time the current table shows at once.
    EXPECT_EQ(Renderer::ComputeColorGradingProgress(0.0f, 0.0f), 1.0f);

    GFXTexture* table = Texture(2, 2, 2);
    pScene->SetColorGradingMaster(1.0f);
    pScene->SetColorGradingLUTCrossfadeTime(2.0f);
    pScene->SetColorGradingLUT(table);
    // Fading out to no table: the previous one shows until the fade ends.
    pScene->SetColorGradingLUT(nullptr);
    ASSERT_EQ(pScene->GetColorGradingPreviousLUT(), table);
    pScene->RunOneFrame(1.0f, 1);
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeColorGrading));
    EXPECT_EQ(Parameter(Target::kFSFXParameterColorGradingProgress), 0.5f);
    EXPECT_EQ(pTarget->aFSFXColorGradingTextures[0], nullptr);
    EXPECT_EQ(pTarget->aFSFXColorGradingTextures[1], static_cast<RefCounter*>(table));
    pScene->RunOneFrame(1.0f, 2);
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeColorGrading));

    // A flat texture is no table.
    pScene->SetColorGradingLUT(Texture(2, 2, 1));
    EXPECT_EQ(pScene->GetColorGradingLUT(), nullptr);
}

TEST_F(RendererFSFX, WithoutASceneEveryEffectIsOffAndTheTargetStillPrepares) {
    pScene->SetContrastMaster(0.5f);
    Frame();
    ASSERT_TRUE(On(Target::kFSFXTypeContrast));
    pTarget->aFSFXEnabled[Target::kFSFXTypeDistortionGrid] = true;
    pTarget->iFSFXFlags |= Target::kFSFXFlagDirectFramebuffer;
    ASSERT_TRUE(pRenderer->Draw(nullptr, true));
    pRenderer->PrepareFSFX(pCamera);
    for (u32 type = 0; type < Target::kFSFXTypeCount; ++type)
        EXPECT_EQ(pTarget->aFSFXEnabled[type], type == Target::kFSFXTypeDistortionGrid) << type;
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagDirectFramebuffer);
}

TEST_F(RendererFSFX, OtherDisplayModesLeaveTheEffectsAlone) {
    pScene->SetContrastMaster(0.5f);
    pRenderer->SetDisplayMode(1);
    Frame();
    EXPECT_FALSE(On(Target::kFSFXTypeContrast));
    pRenderer->SetDisplayMode(3);
    Frame();
    EXPECT_TRUE(On(Target::kFSFXTypeContrast));
    pRenderer->SetDisplayMode(0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
