// What the particle and trail draw tests share: a 16 x 16 device on llvmpipe drawing into its main
// render target with its dummy texture, an identity view and model under an orthographic or
// perspective projection, the frame cleared and read back, and a spy on the GL calls that show
// how the dynamic buffers are written and which vertex ranges are drawn, and a reader of the vertices
// a draw wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/DeviceTextureRecords.h"

namespace Velmora {
namespace EngineCore {
namespace EffectRunTest {

constexpr int kFrameSize = 16;

// Records glDrawArrays, glBufferDataARB and glBufferSubDataARB while it lives, then passes each on
// to the driver.
class GLCallSpy {
public:
    struct Draw {
        GLenum eMode;
        GLint iFirst;
        GLsizei iCount;
    };
    struct Upload {
        // Re-specified (the discard of the whole store) rather than updated.
        bool bDiscard;
        long iOffset;
        long iSize;
    };

    GLCallSpy() {
        pSpy = this;
        pDrawArrays = glDriver.glDrawArrays;
        pBufferData = glDriver.glBufferDataARB;
        pBufferSubData = glDriver.glBufferSubDataARB;
        glDriver.glDrawArrays = &DrawArrays;
        glDriver.glBufferDataARB = &BufferData;
        glDriver.glBufferSubDataARB = &BufferSubData;
    }
    ~GLCallSpy() {
        glDriver.glDrawArrays = pDrawArrays;
        glDriver.glBufferDataARB = pBufferData;
        glDriver.glBufferSubDataARB = pBufferSubData;
        pSpy = nullptr;
    }
    GLCallSpy(const GLCallSpy&) = delete;
    GLCallSpy& operator=(const GLCallSpy&) = delete;

    std::vector<Draw> aDraws;
    std::vector<Upload> aUploads;

private:
    static void DrawArrays(GLenum mode, GLint first, GLsizei count) {
        pSpy->aDraws.push_back({mode, first, count});
        pSpy->pDrawArrays(mode, first, count);
    }
    static void BufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
        if (!data) pSpy->aUploads.push_back({true, 0, long(size)});
        pSpy->pBufferData(target, size, data, usage);
    }
    static void BufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void* data) {
        pSpy->aUploads.push_back({false, long(offset), long(size)});
        pSpy->pBufferSubData(target, offset, size, data);
    }

    static inline GLCallSpy* pSpy = nullptr;
    decltype(glDriver.glDrawArrays) pDrawArrays;
    decltype(glDriver.glBufferDataARB) pBufferData;
    decltype(glDriver.glBufferSubDataARB) pBufferSubData;
};

class EffectRunGL : public GFXDeviceGLTest {
protected:
    typedef GFXDeviceContext Context;

    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        GFXResourceContext::SetDevice(&oDevice);
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
        pContext = Context::GetCurrent();
        ASSERT_NE(pContext, nullptr);
        oDevice.SetTextureMaker(&oTextures);
        ASSERT_TRUE(oDevice.CreateDummyTexture());
        Matrix44 identity;
        identity.CreateIdentity();
        oDevice.SetViewMatrix(&identity, &identity);
        oDevice.SetModelMatrix(&identity, &identity);
        UseOrthographicProjection();
    }
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        // The dynamic buffers free their device copies while the device is still known.
        oDevice.DestroyParticleBuffer();
        oDevice.DestroyParticleSheetBuffer();
        oDevice.DestroyTrailBuffer();
        oDevice.ReleaseDummyTexture();
        oDevice.SetTextureMaker(nullptr);
        Handle pixelBuffer = 0;
        for (GFXRenderTexture& texture : aTextures) oDevice.DestroyHardwareTexture2D(texture.hHardware, pixelBuffer, 0);
        GFXResourceContext::Clear();
    }

    // x and y from -1 to 1 across the frame; z 0 at depth 0.5.
    void UseOrthographicProjection() {
        oDevice.oInput.mProjection.CreateOrtho(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), -1.0f, 1.0f, false);
    }
    // The frustum of x and y from -1 to 1 at distance 1, depth from 1 to 100.
    void UsePerspectiveProjection(float near, float far) {
        oDevice.oInput.mProjection.CreatePersp(-near, near, -near, near, near, far);
    }

    // The whole surface in one colour and depth.
    void ClearFrame(u32 rgba, float depth) {
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glViewport(0, 0, kFrameSize, kFrameSize);
        glDriver.glDepthMask(GL_TRUE);
        glDriver.glClearColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                              float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
        glDriver.glClearDepth(depth);
        glDriver.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pContext->ForgetSentState();
    }
    // 0xRRGGBBAA of the frame's pixel (x, y), rows from the bottom.
    static u32 Pixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return u32(rgba[0]) << 24 | u32(rgba[1]) << 16 | u32(rgba[2]) << 8 | rgba[3];
    }
    // Whether every channel of two colours is within tolerance.
    static bool Near(u32 a, u32 b, int tolerance) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    }
    // A static RGBA texture of the texels, rows bottom first; a size that is not a power of two
    // makes a rectangle texture.
    const GFXRenderTexture* Texture(int width, int height, const std::vector<u8>& texels) {
        GFXRenderTexture texture = {0, 0, 0, u16(width), u16(height), 1, 1, 3};
        Handle pixelBuffer = 0;
        EXPECT_TRUE(oDevice.CreateHardwareTexture2D(texture.hHardware, 3, u32(width), u32(height), 1, 0, 0,
                                                    texels.data(), 3, pixelBuffer, 0, GFXColor(0u)));
        if (texture.hHardware)
            texture.bRectangle = GFXDeviceGL_GetHardwareObject(texture.hHardware)->eTarget == GL_TEXTURE_RECTANGLE_ARB;
        aTextures.push_back(texture);
        return &aTextures.back();
    }

    Context* pContext = nullptr;
    Velmora::Test::DeviceTextureRecords oTextures{oDevice};
    std::deque<GFXRenderTexture> aTextures;
};

// A written vertex of position, colour (0xRRGGBBAA) and texture coordinates.
struct WrittenVertex {
    Vector3 vPosition;
    u32 iColor;
    float fU;
    float fV;
};

// The count vertices of the buffer from the first.
inline std::vector<WrittenVertex> ReadWrittenVertices(const GFXVertexBuffer* buffer, u32 first, u32 count) {
    std::vector<WrittenVertex> out;
    for (u32 i = 0; i < count; ++i) {
        const u8* v = buffer->GetVertexData() + (first + i) * buffer->GetStride();
        float xyz[3], uv[2];
        u8 rgba[4];
        std::memcpy(xyz, v + buffer->GetOffset(GFXVertexBuffer::kPosition), sizeof(xyz));
        std::memcpy(rgba, v + buffer->GetOffset(GFXVertexBuffer::kColor), 4);
        std::memcpy(uv, v + buffer->GetOffset(GFXVertexBuffer::kTexCoord0), sizeof(uv));
        out.push_back({Vector3(xyz[0], xyz[1], xyz[2]),
                       u32(rgba[0]) << 24 | u32(rgba[1]) << 16 | u32(rgba[2]) << 8 | rgba[3], uv[0], uv[1]});
    }
    return out;
}

}  // namespace EffectRunTest
}  // namespace EngineCore
}  // namespace Velmora
