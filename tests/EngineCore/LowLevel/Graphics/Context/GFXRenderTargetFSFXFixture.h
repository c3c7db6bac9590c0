// What the full-screen effect tests of the render target share: a device on llvmpipe whose main
// target makes its effect textures as real GL textures (every request recorded, any of them made
// to fail), frames written with GL calls the engine does not make, and pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/DeviceTextureRecords.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace FSFXTest {

// One request for an effect texture.
struct Request {
    u16 iWidth;
    u16 iHeight;
    GFXDeviceTextureMaker::EffectKind eKind;
    GFXDeviceTextureMaker::EffectUsage eUsage;
    bool operator==(const Request& o) const {
        return iWidth == o.iWidth && iHeight == o.iHeight && eKind == o.eKind && eUsage == o.eUsage;
    }
};

// The device's real textures, with the requests listed and a test's choice of which to refuse.
class EffectTextures : public Test::DeviceTextureRecords {
public:
    explicit EffectTextures(GFXDevice& device) : DeviceTextureRecords(device) {}
    GFXTexture* CreateEffectTexture(u16 width, u16 height, EffectKind kind, EffectUsage usage) override {
        aRequests.push_back({width, height, kind, usage});
        if (oRefuse && oRefuse(aRequests.back())) return nullptr;
        GFXTexture* texture = DeviceTextureRecords::CreateEffectTexture(width, height, kind, usage);
        // A spoilt texture is made but described as one that frame buffers cannot attach.
        if (texture && oSpoil && oSpoil(aRequests.back()))
            reinterpret_cast<GFXRenderTexture*>(texture)->eUsage = GFXRenderTexture::kUsageDynamic;
        return texture;
    }
    std::vector<Request> aRequests;
    std::function<bool(const Request&)> oRefuse;
    std::function<bool(const Request&)> oSpoil;
};

inline u32 PackedPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return u32(rgba[0]) << 24 | u32(rgba[1]) << 16 | u32(rgba[2]) << 8 | rgba[3];
}

class FSFXTargetGL : public GFXDeviceGLTest {
protected:
    // The surface size; not powers of two, so that every effect texture is a rectangle texture.
    virtual u16 Width() const { return 48; }
    virtual u16 Height() const { return 40; }

    void SetUp() override {
        oDevice.SetTextureMaker(&oTextures);
        ASSERT_TRUE(oDevice.Init(0, 0, Width(), Height(), false, true, 0, false, nullptr, false, false, false, false));
        GFXResourceContext::SetDevice(&oDevice);
        pTarget = oDevice.GetMainRenderTarget();
        ASSERT_TRUE(oDevice.SetRenderTarget(pTarget));
        oDevice.SetupViewport(1.0f, nullptr);
        pContext = GFXDeviceContext::GetCurrent();
        oLog.Clear();
    }
    void TearDown() override {
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        // The device's own textures go back to the maker before it goes.
        oDevice.Destroy2DQuadBuffers();
        oDevice.Shutdown();
        oDevice.SetTextureMaker(nullptr);
        GFXResourceContext::Clear();
    }

    // What the maker made of an effect texture.
    static const GFXRenderTexture* Record(const GFXTexture* texture) {
        return reinterpret_cast<const GFXRenderTexture*>(texture);
    }
    // The whole surface in one colour (r, g, b, a bytes packed), or filled pixel by pixel.
    void Fill(u32 rgba) {
        Fill([rgba](int, int) { return rgba; });
    }
    void Fill(const std::function<u32(int, int)>& pixel) {
        typedef void (*WindowPos)(GLint, GLint);
        typedef void (*DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
        const WindowPos windowPos = reinterpret_cast<WindowPos>(Platform::Linux::GetGLProcAddress("glWindowPos2i"));
        const DrawPixels drawPixels = reinterpret_cast<DrawPixels>(Platform::Linux::GetGLProcAddress("glDrawPixels"));
        std::vector<u8> bytes;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                for (int shift : {24, 16, 8, 0}) bytes.push_back(u8(pixel(x, y) >> shift));
        // The pixels go through as they are: no program, texture or blending left by a pass.
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glDisable(GL_BLEND);
        glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glDisable(GL_VERTEX_PROGRAM_ARB);
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
            glDriver.glActiveTextureARB(unit);
            glDriver.glDisable(GL_TEXTURE_2D);
            glDriver.glDisable(GL_TEXTURE_RECTANGLE_ARB);
            glDriver.glDisable(GL_TEXTURE_3D);
        }
        glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
        glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        windowPos(0, 0);
        drawPixels(Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        pContext->ForgetSentState();
    }
    // The surface's pixels, rows bottom first.
    std::vector<u32> Frame() const {
        std::vector<u32> pixels;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) pixels.push_back(PackedPixel(x, y));
        return pixels;
    }
    // The texels of a rectangle colour texture, rows bottom first.
    static std::vector<u32> Texels(const GFXTexture* texture) {
        const GFXRenderTexture* record = Record(texture);
        const std::vector<u8> bytes = ReadTexture(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_RECTANGLE_ARB,
                                                  GFXDeviceGL_GetGLName(record->hHardware), 0, GL_RGBA,
                                                  GL_UNSIGNED_BYTE, size_t(record->iWidth) * record->iHeight * 4);
        std::vector<u32> texels;
        for (size_t i = 0; i < bytes.size(); i += 4)
            texels.push_back(u32(bytes[i]) << 24 | u32(bytes[i + 1]) << 16 | u32(bytes[i + 2]) << 8 | bytes[i + 3]);
        return texels;
    }

    EffectTextures oTextures{oDevice};
    GFXRenderTarget* pTarget = nullptr;
    GFXDeviceContext* pContext = nullptr;
};

}  // namespace FSFXTest
}  // namespace EngineCore
}  // namespace Velmora
