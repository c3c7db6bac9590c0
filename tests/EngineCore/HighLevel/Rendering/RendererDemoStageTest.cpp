// The demo game's "Stage" scene, loaded from the demo pack and drawn by the renderer on llvmpipe
// at 640 x 480: the colours read back at chosen points of the scene, projected by the scene's
// camera, against the colours computed from the scene's materials, textures, light and sky box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/StageShadowMaterials.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStage : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Stage::SceneName());
    }
};

// Lit colour of a stage texel.
u32 StageLit(GFXColor texel, float incidence) {
    return DemoSceneLit(texel, Stage::MaterialAmbient(), Stage::SceneAmbient(), Stage::MaterialDiffuse(),
                        Stage::LightColor(), incidence);
}

// A sky texel under the sky box colour, doubled as every texel is.
u32 StageSky(GFXColor texel) {
    u32 rgba = 0xFF;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const float t = float((texel.iRGBA >> shift) & 0xFF), sky = float((Stage::SkyBoxColor().iRGBA >> shift) & 0xFF);
        rgba |= u32(std::min(255.0f, std::round(t * sky * 2.0f / 255.0f))) << shift;
    }
    return rgba;
}

// The block's top faces the light and shows its texture lit; its front side, along the light,
// only the ambient part; the floor is lit like the top; above the horizon the sky box's front
// face shows.
TEST_F(RendererDemoStage, TheFrameShowsTheLitBlockOnTheFloorInTheSky) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const struct {
        const char* sName;
        Vector3 vPoint;
        u32 iExpected;
    } points[] = {
        {"top of the block", Vector3(0.0f, 2.0f, 0.0f), StageLit(Stage::BlockTexel(), 1.0f)},
        {"front of the block", Vector3(0.0f, 1.0f, 1.0f), StageLit(Stage::BlockTexel(), 0.0f)},
        {"floor, left of the block", Vector3(-3.0f, 0.0f, 2.0f), StageLit(Stage::FloorTexel(), 1.0f)},
        {"floor, far right", Vector3(6.0f, 0.0f, -8.0f), StageLit(Stage::FloorTexel(), 1.0f)},
        // Straight ahead beyond the floor's far edge, well above the horizon.
        {"sky, front face", Vector3(0.0f, 8.0f, -60.0f), StageSky(Stage::SkyFaceTexel(5))},
    };
    for (const auto& p : points) {
        int x = 0, y = 0;
        Project(p.vPoint, x, y);
        ASSERT_TRUE(IsInFrame(x, y)) << p.sName << " is off the frame";
        EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), p.iExpected)) << p.sName << " at " << x << ", " << y;
    }
    // The sides are far darker than the lit top: the light comes from above.
    EXPECT_LT(StageLit(Stage::BlockTexel(), 0.0f) >> 24, (StageLit(Stage::BlockTexel(), 1.0f) >> 24) / 3);
}

// With monochrome and gamma on, every pixel is the plain frame's pixel tinted towards its
// luminance and then raised to 1 / gamma, as the processor evaluates both passes.
TEST_F(RendererDemoStage, GammaAndMonochromeMatchTheirEvaluationOverThePlainFrame) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> plain = ReadFrame();

    ASSERT_TRUE(pDevice->GetMainRenderTarget()->EnableFSFXSupport(true));
    const float strength = 0.5f, tint[3] = {1.0f, 0.8f, 0.6f}, gamma = 2.0f;
    pScene->SetMonochromeMaster(strength);
    pScene->SetMonochromeRed(tint[0]);
    pScene->SetMonochromeGreen(tint[1]);
    pScene->SetMonochromeBlue(tint[2]);
    pScene->SetGammaMaster(gamma);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> drawn = ReadFrame();
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));

    u32 differing = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        const float c[3] = {plain[i] / 255.0f, plain[i + 1] / 255.0f, plain[i + 2] / 255.0f};
        const float luminance = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        for (int k = 0; k < 3; ++k) {
            // The monochrome pass blends over the window, which keeps 8 bits, before the gamma.
            const float mixed = std::round((c[k] + (luminance * tint[k] - c[k]) * strength) * 255.0f) / 255.0f;
            const float expected = std::pow(std::min(1.0f, std::max(0.0f, mixed)), 1.0f / gamma) * 255.0f;
            if (std::fabs(float(drawn[i + k]) - expected) > 3.0f) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u) << "channels off their evaluation";
}

// Bloom, ambient occlusion and the depth outline take the frame off screen; it still comes back to
// the window, changed by the effects but still the scene.
TEST_F(RendererDemoStage, WithBloomOcclusionAndOutlineTheFrameCompletesOffscreenAndReachesTheWindow) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> plain = ReadFrame();

    GFXRenderTarget* target = pDevice->GetMainRenderTarget();
    ASSERT_TRUE(target->EnableFSFXSupport(true));
    // A mild bloom of the brightest parts only.
    pScene->SetBloomExposure(0.2f);
    pScene->SetBloomThreshold(0.9f);
    pScene->SetSSAOMaster(1.0f);
    pScene->SetSSAODistance(0.75f);
    pScene->SetDepthOutlineMaster(1.0f);
    pScene->SetDepthOutlineThickness(1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        EXPECT_TRUE(target->bOffscreenActive);
        EXPECT_EQ(pDevice->oResources.hActiveFramebuffer, 0u);
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    }
    const std::vector<unsigned char> drawn = ReadFrame();
    double difference = 0.0;
    u32 changed = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        int largest = 0;
        for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(int(drawn[i + k]) - int(plain[i + k])));
        difference += largest;
        changed += largest > 3;
    }
    EXPECT_GT(changed, 0u) << "the effects changed nothing";
    EXPECT_LT(difference / (plain.size() / 4), 16.0) << "the frame is no longer the scene";
}

// render-frame writes the same frame as a PNG file: ImageMagick reads it back to the pixels the
// renderer drew here.
TEST_F(RendererDemoStage, RenderFrameWritesTheSameFrameAsPNG) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(RenderFrameRowsDifferingFrom(ReadFrame(), "Stage"), 0u);
}

// The block casts dynamic shadows onto the floor from the light turned to fall slantwise: where
// the test projects the block's middle along the light the floor takes the shadow colour over its
// lit colour, and beside the block the floor stays lit.
TEST_F(RendererDemoStage, TheBlocksShadowDarkensTheFloorWhereItFalls) {
    Object* light = nullptr;
    for (u32 i = 0; i < pScene->GetObjectCount(); ++i) {
        Object* object = pScene->GetObjectAt(i);
        if (object->GetType() & Object::kTypeLight) light = object;
    }
    Velmora::Test::MarkStageShadowMaterials(*pScene);
    ASSERT_NE(light, nullptr);
    auto& lightAttributes = *static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight));
    lightAttributes.SetFlags(lightAttributes.GetFlags() | ObjectLightAttributes::kFlagCastsShadows);
    light->GetTransform().SetRotation(Quaternion().SetAngles(2.3561945f, 0.0f, 0.0f), kGlobalSpace);
    light->Update(true);
    const Vector3 z = light->GetTransform().GetZAxis(kGlobalSpace);
    const Vector3 d(-z.x, -z.y, -z.z);
    ASSERT_LT(d.y, -0.5f);
    const GFXColor shadowColor(0x404040FFu);
    pScene->oShadowAmbientColor = shadowColor;
    pRenderer->GetShadowManager()->EnableSoftShadows(false);

    // The block's middle, 1.5 above the floor, along the light onto the floor: in front of the
    // block, towards the camera.
    const Vector3 middle(0.0f, 1.5f, 0.0f);
    const Vector3 shadowed = middle + d * (1.5f / -d.y);
    ASSERT_GT(shadowed.z, 1.2f);
    const Vector3 lit(-3.0f, 0.0f, 2.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 floorLit = StageLit(Stage::FloorTexel(), -d.y);
    u32 floorShadowed = 0xFF;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const u32 value = (((floorLit >> shift) & 0xFF) * ((shadowColor.iRGBA >> shift) & 0xFF) + 127) / 255;
        floorShadowed |= value << shift;
    }
    int x = 0, y = 0;
    Project(shadowed, x, y);
    EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), floorShadowed)) << "in the shadow at " << x << ", " << y;
    Project(lit, x, y);
    EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), floorLit)) << "lit at " << x << ", " << y;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
