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
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/DemoPack.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/GLBindingsCheck.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/StageShadowMaterials.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Stage = Velmora::Test::DemoStage;

constexpr u16 kStageWidth = 640;
constexpr u16 kStageHeight = 480;
// llvmpipe's rounding of the lighting and of the texture stage, per channel.
constexpr int kStageTolerance = 6;

class RendererDemoStage : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel* kernel = Kernel::GetInstance();
        pDevice = kernel->GetGFXDevice();
        ASSERT_TRUE(
            pDevice->Init(0, 0, kStageWidth, kStageHeight, false, true, 0, false, nullptr, false, false, false, false));
        ASSERT_TRUE(pDevice->SetRenderTarget(pDevice->GetMainRenderTarget()));
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "RendererDemoStageTest")) << "the demo pack does not load";
        pScene = kernel->GetSceneFactory()->GetScene(String(Stage::SceneName()), String());
        ASSERT_NE(pScene, nullptr);
        ASSERT_TRUE(pScene->Load(false));
        for (u32 i = 0; i < pScene->GetObjectCount() && !pCamera; ++i)
            if (pScene->GetObjectAt(i)->GetType() & Object::kTypeCamera) pCamera = pScene->GetObjectAt(i);
        ASSERT_NE(pCamera, nullptr);
        pScene->SetActiveCamera(pCamera);
        pRenderer = kernel->GetRenderer();
        ASSERT_NE(pRenderer, nullptr);
    }
    void TearDown() override {
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        if (pScene) pScene->Release();
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        KernelTestFixture::TearDown();
    }

    // The pixel (from the bottom left) where the camera shows a world point.
    void Project(const Vector3& point, int& x, int& y) const {
        const auto& camera = *static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
        const Vector3 clip = camera.GetViewProjection().TransformVector44(point);
        x = int((clip.x + 1.0f) * 0.5f * kStageWidth);
        y = int((clip.y + 1.0f) * 0.5f * kStageHeight);
    }
    static u32 ReadStagePixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }

    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
    Scene* pScene = nullptr;
    Object* pCamera = nullptr;
};

// Lit colour of a texel: twice the texel times the material's ambient colour under the scene's
// ambient light, plus its diffuse colour under the light at the given incidence (cosine).
u32 StageLit(GFXColor texel, float incidence) {
    const GFXColor ambient = Stage::MaterialAmbient(), sceneAmbient = Stage::SceneAmbient();
    const GFXColor diffuse = Stage::MaterialDiffuse(), light = Stage::LightColor();
    u32 rgba = 0xFF;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const auto c = [shift](GFXColor color) { return float((color.iRGBA >> shift) & 0xFF) / 255.0f; };
        const float lighting = c(ambient) * c(sceneAmbient) + c(diffuse) * c(light) * incidence;
        const float value = std::min(255.0f, std::round(c(texel) * 2.0f * lighting * 255.0f));
        rgba |= u32(value) << shift;
    }
    return rgba;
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

::testing::AssertionResult StageColorsNear(u32 actual, u32 expected) {
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > kStageTolerance)
            return ::testing::AssertionFailure() << std::hex << "read 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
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
        ASSERT_TRUE(x >= 0 && x < kStageWidth && y >= 0 && y < kStageHeight) << p.sName << " is off the frame";
        EXPECT_TRUE(StageColorsNear(ReadStagePixel(x, y), p.iExpected)) << p.sName << " at " << x << ", " << y;
    }
    // The sides are far darker than the lit top: the light comes from above.
    EXPECT_LT(StageLit(Stage::BlockTexel(), 0.0f) >> 24, (StageLit(Stage::BlockTexel(), 1.0f) >> 24) / 3);
}

// The whole frame read back, rows from the bottom, RGBA bytes.
std::vector<unsigned char> ReadStageFrame() {
    std::vector<unsigned char> frame(size_t(kStageWidth) * kStageHeight * 4);
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(0, 0, kStageWidth, kStageHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// With monochrome and gamma on, every pixel is the plain frame's pixel tinted towards its
// luminance and then raised to 1 / gamma, as the processor evaluates both passes.
TEST_F(RendererDemoStage, GammaAndMonochromeMatchTheirEvaluationOverThePlainFrame) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> plain = ReadStageFrame();

    ASSERT_TRUE(pDevice->GetMainRenderTarget()->EnableFSFXSupport(true));
    const float strength = 0.5f, tint[3] = {1.0f, 0.8f, 0.6f}, gamma = 2.0f;
    pScene->SetMonochromeMaster(strength);
    pScene->SetMonochromeRed(tint[0]);
    pScene->SetMonochromeGreen(tint[1]);
    pScene->SetMonochromeBlue(tint[2]);
    pScene->SetGammaMaster(gamma);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const std::vector<unsigned char> drawn = ReadStageFrame();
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
    const std::vector<unsigned char> plain = ReadStageFrame();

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
    const std::vector<unsigned char> drawn = ReadStageFrame();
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
    std::vector<unsigned char> drawn(size_t(kStageWidth) * kStageHeight * 4);
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(0, 0, kStageWidth, kStageHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());

    Velmora::Test::TemporaryFolder folder;
    const std::string png = folder.GetPath() + "/stage.png";
    std::string printed;
    ASSERT_TRUE(Velmora::Test::RunToolText(
        std::string(VELMORA_RENDER_FRAME_TOOL) + " " + VELMORA_DEMO_GAME_PACK + " Stage " + png + " 640x480", printed));
    std::string size;
    ASSERT_TRUE(Velmora::Test::RunToolText("identify -format '%w %h %m' " + png, size));
    EXPECT_EQ(size, "640 480 PNG");
    std::vector<unsigned char> read;
    ASSERT_TRUE(Velmora::Test::RunTool("convert " + png + " -depth 8 rgba:-", {}, read));
    ASSERT_EQ(read.size(), drawn.size());
    // The picture's rows run from the top, the frame's from the bottom.
    const size_t row = size_t(kStageWidth) * 4;
    u32 differing = 0;
    for (u32 y = 0; y < kStageHeight; ++y)
        if (!std::equal(&read[row * y], &read[row * y] + row, &drawn[row * (kStageHeight - 1 - y)])) ++differing;
    EXPECT_EQ(differing, 0u) << "rows that differ";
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
    EXPECT_TRUE(StageColorsNear(ReadStagePixel(x, y), floorShadowed)) << "in the shadow at " << x << ", " << y;
    Project(lit, x, y);
    EXPECT_TRUE(StageColorsNear(ReadStagePixel(x, y), floorLit)) << "lit at " << x << ", " << y;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
