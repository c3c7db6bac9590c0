// The renderer on Mesa's llvmpipe: a started kernel whose graphics device draws into an off-screen
// window target, one temporary scene with a camera made its active camera, and pixel reads.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/GLBindingsCheck.h"
#include "tests/support/SceneTestFixture.h"

namespace Velmora {
namespace EngineCore {

// Starts a real device and renderer for each test, then lets the test draw and check the result by
// reading pixels back through the GL driver. Setup is ordered: the base fixture first, then the
// device, its main target bound as the render target, and finally the camera that frames are drawn
// from. Both readers pack a colour the same way, so a pixel of the target and a texel of a texture
// compare against the same constants.
class RendererFixture : public SceneTestFixture {
protected:
    // Tests hard-code positions for this size: a tenth of it is 6.4 columns or 3.2 rows, which is
    // why the mask band test expects column 7 and row 4 to be uncovered.
    static constexpr u16 kWidth = 64;
    static constexpr u16 kHeight = 32;

    void SetUp() override { SetUpWithSize(kWidth, kHeight); }
    void SetUpWithSize(u16 width, u16 height) {
        SceneTestFixture::SetUp();
        pDevice = Kernel::GetInstance()->GetGFXDevice();
        ASSERT_TRUE(pDevice->Init(0, 0, width, height, false, true, 0, false, nullptr, false, false, false, false));
        pTarget = pDevice->GetMainRenderTarget();
        ASSERT_TRUE(pDevice->SetRenderTarget(pTarget));
        pRenderer = Kernel::GetInstance()->GetRenderer();
        ASSERT_NE(pRenderer, nullptr);
        // The terrain test relies on the camera standing at the origin, where it expects a
        // distance of 0.
        pCamera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f), Object::kFlagVisible);
        pScene->SetActiveCamera(pCamera);
    }
    void TearDown() override {
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        // Still null if setup stopped before fetching the device, as TearDown runs even then.
        if (pDevice) pDevice->SetRenderTarget(nullptr);
        SceneTestFixture::TearDown();
    }

    static ObjectCameraAttributes& Camera(const Object* object) {
        // The cast is unchecked, so the object must carry camera attributes.
        return *static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
    }
    // Fills the whole target with a colour, outside any frame.
    void Fill(u32 rgba) { pDevice->Clear(true, true, true, true, GFXColor(rgba), true, true, true, true); }
    // (0, 0) is the bottom left; packed red high.
    static u32 ReadPixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Bytes 33 66 CC FF give 0x3366CCFF. Widening to u32 first keeps the shift by 24 out of
        // the sign bit of an int.
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }

    // A texel of a texture, read back from the driver, as 0xRRGGBBAA; 0 outside the texture.
    static u32 ReadTexelAt(const GFXTexture* texture, int x, int y) {
        typedef void (*GetTexImage)(GLenum, GLint, GLenum, GLenum, void*);
        const GetTexImage getTexImage =
            reinterpret_cast<GetTexImage>(Platform::Linux::GetGLProcAddress("glGetTexImage"));
        glDriver.glBindTexture(GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture->hHardware));
        GLint width = 0, height = 0;
        // The driver's own size bounds the read, since glGetTexImage writes the whole level.
        glDriver.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glDriver.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, texture->GetWidth());
        EXPECT_EQ(height, texture->GetHeight());
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        std::vector<GLubyte> pixels(size_t(width) * height * 4 + 4);
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Rows are tightly packed: in a texture 256 wide, texel (3, 2) starts at byte (2 * 256 +
        // 3) * 4 = 2060.
        const GLubyte* p = pixels.data() + (size_t(y) * width + x) * 4;
        return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
    }

    GFXDevice* pDevice = nullptr;
    GFXRenderTarget* pTarget = nullptr;
    Renderer* pRenderer = nullptr;
    Object* pCamera = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
