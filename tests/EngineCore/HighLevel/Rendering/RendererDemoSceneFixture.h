// The bench of the tests that draw the demo game's scenes on llvmpipe at 640 x 480: the device on
// the headless surface, the demo pack mounted, one scene loaded and seen through its camera; the
// pixel a world point projects to, pixels and whole frames read back, and the lit colour of a
// texel computed from the scene's settings. It stands on the kernel fixture, or on a fixture
// derived from it (a script harness) for tests that also run scripts on the scene.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoSceneLighting.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/GLBindingsCheck.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

constexpr u16 kDemoSceneWidth = 640;
constexpr u16 kDemoSceneHeight = 480;
// llvmpipe's rounding of the lighting and of the texture stage, per channel.
constexpr int kDemoSceneTolerance = 6;

template <typename Base>
class RendererDemoSceneFixtureOn : public Base {
protected:
    // Starts the device, mounts the pack and loads the scene with its first camera active.
    void LoadScene(const char* name) {
        Kernel* kernel = Kernel::GetInstance();
        pDevice = kernel->GetGFXDevice();
        ASSERT_TRUE(pDevice->Init(0, 0, kDemoSceneWidth, kDemoSceneHeight, false, true, 0, false, nullptr, false, false,
                                  false, false));
        ASSERT_TRUE(pDevice->SetRenderTarget(pDevice->GetMainRenderTarget()));
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "RendererDemoSceneFixture")) << "the demo pack does not load";
        pScene = kernel->GetSceneFactory()->GetScene(String(name), String());
        ASSERT_NE(pScene, nullptr);
        ASSERT_TRUE(pScene->Load(false));
        for (u32 i = 0; i < pScene->GetObjectCount() && !pCamera; ++i)
            if (pScene->GetObjectAt(i)->GetType() & Object::kTypeCamera) pCamera = pScene->GetObjectAt(i);
        ASSERT_NE(pCamera, nullptr);
        pScene->SetActiveCamera(pCamera);
        pRenderer = kernel->GetRenderer();
        ASSERT_NE(pRenderer, nullptr);
    }
    // The drawing clock stands still, as render-frame's does: what is drawn counts as drawn just
    // now however long the load and the frames take. The fixture's end sets it going again.
    static void StopDrawingClock() { GFXRenderable::SetClock(StillDrawingClock); }
    void TearDown() override {
        GFXRenderable::SetClock(nullptr);
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        if (pScene) pScene->Release();
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Base::TearDown();
    }

    // The pixel (from the bottom left) where the camera shows a world point.
    void Project(const Vector3& point, int& x, int& y) const {
        const auto& camera = *static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
        const Vector3 clip = camera.GetViewProjection().TransformVector44(point);
        x = int((clip.x + 1.0f) * 0.5f * kDemoSceneWidth);
        y = int((clip.y + 1.0f) * 0.5f * kDemoSceneHeight);
    }
    static bool IsInFrame(int x, int y) { return x >= 0 && x < kDemoSceneWidth && y >= 0 && y < kDemoSceneHeight; }
    static u32 ReadPixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }
    // The whole frame read back, rows from the bottom, RGBA bytes.
    static std::vector<unsigned char> ReadFrame() {
        std::vector<unsigned char> frame(size_t(kDemoSceneWidth) * kDemoSceneHeight * 4);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(0, 0, kDemoSceneWidth, kDemoSceneHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }
    // The number of pixels of a frame read back whose red, green and blue are not all equal.
    static size_t CountColouredPixels(const std::vector<unsigned char>& frame) {
        size_t coloured = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] != frame[i + 1] || frame[i + 1] != frame[i + 2]) ++coloured;
        return coloured;
    }

    // Runs render-frame on the demo pack for the scene, with the options given, and reads its PNG
    // back with ImageMagick: the number of rows that differ from drawn (a frame read back, rows
    // from the bottom, made opaque as render-frame writes its picture: soft shadows keep their
    // store in the frame's alpha); every row when the tool or ImageMagick fails.
    static u32 RenderFrameRowsDifferingFrom(std::vector<unsigned char> drawn, const std::string& scene,
                                            const std::string& options = "") {
        ImageUtils::MakeOpaque(kDemoSceneWidth, kDemoSceneHeight, drawn.data());
        Velmora::Test::TemporaryFolder folder;
        const std::string png = folder.GetPath() + "/frame.png";
        std::string printed, size;
        std::vector<unsigned char> read;
        if (!Velmora::Test::RunToolText(std::string(VELMORA_RENDER_FRAME_TOOL) + " " + VELMORA_DEMO_GAME_PACK + " " +
                                            scene + " " + png + " 640x480 " + options,
                                        printed) ||
            !Velmora::Test::RunToolText("identify -format '%w %h %m' " + png, size) || size != "640 480 PNG" ||
            !Velmora::Test::RunTool("convert " + png + " -depth 8 rgba:-", {}, read) || read.size() != drawn.size()) {
            ADD_FAILURE() << "render-frame's picture cannot be read back: " << printed << size;
            return kDemoSceneHeight;
        }
        // The picture's rows run from the top, the frame's from the bottom.
        const size_t row = size_t(kDemoSceneWidth) * 4;
        u32 differing = 0;
        for (u32 y = 0; y < kDemoSceneHeight; ++y)
            if (!std::equal(&read[row * y], &read[row * y] + row, &drawn[row * (kDemoSceneHeight - 1 - y)]))
                ++differing;
        return differing;
    }

    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
    Scene* pScene = nullptr;
    Object* pCamera = nullptr;

private:
    static float StillDrawingClock() { return 0.0f; }
};

using RendererDemoSceneFixture = RendererDemoSceneFixtureOn<KernelTestFixture>;

inline ::testing::AssertionResult DemoSceneColorsNear(u32 actual, u32 expected) {
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > kDemoSceneTolerance)
            return ::testing::AssertionFailure() << std::hex << "read 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace EngineCore
}  // namespace Velmora
