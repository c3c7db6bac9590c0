// The window render target on Mesa's llvmpipe: its drawing rectangle moved and resized, and the
// frame copied into textures and pixel buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kTargetWidth = 32;
const u32 kTargetHeight = 16;
const GFXColor kTargetRed(0xFF0000FFu);

// The frame's pixel at (x, y): red and green tell the position.
u32 PatternPixel(u32 x, u32 y) { return (x * 8) << 24 | (y * 16) << 16 | 0x40 << 8 | 0xFF; }

u32 ReadPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return u32(rgba[0]) << 24 | u32(rgba[1]) << 16 | u32(rgba[2]) << 8 | rgba[3];
}

u32 PackRGB(const u8* rgb) { return u32(rgb[0]) << 24 | u32(rgb[1]) << 16 | u32(rgb[2]) << 8 | 0xFF; }

struct PixelBufferReleaser {
    void operator()(GFXPixelBuffer* buffer) const { buffer->Release(); }
};
typedef std::unique_ptr<GFXPixelBuffer, PixelBufferReleaser> PixelBufferHolder;

PixelBufferHolder NewPixelBuffer(u32 count, GFXPixelBuffer::PixelFormat format) {
    GFXPixelBuffer* buffer = nullptr;
    EXPECT_TRUE(GFXPixelBuffer::Create(count, format, &buffer));
    std::memset(buffer->GetPixelData(), 0xEE, size_t(count) * buffer->GetBytesPerPixel());
    return PixelBufferHolder(buffer);
}

class RenderTargetGL : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDevice.Init(0, 0, kTargetWidth, kTargetHeight, false, true, 0, false, nullptr, false, false, false,
                                 false));
        pTarget = oDevice.GetMainRenderTarget();
        ASSERT_TRUE(oDevice.SetRenderTarget(pTarget));
        DrawPattern();
        oDevice.SetupViewport(1.0f, nullptr);
    }
    void TearDown() override {
        for (Handle& handle : aTextures) {
            Handle pixelBuffer = 0;
            oDevice.DestroyHardwareTexture2D(handle, pixelBuffer, 0);
        }
    }

    // Writes PatternPixel over the whole surface with GL calls the engine does not make.
    static void DrawPattern() {
        typedef void (*WindowPos)(GLint, GLint);
        typedef void (*DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
        const WindowPos windowPos = reinterpret_cast<WindowPos>(Platform::Linux::GetGLProcAddress("glWindowPos2i"));
        const DrawPixels drawPixels =
            reinterpret_cast<DrawPixels>(Platform::Linux::GetGLProcAddress("glDrawPixels"));
        std::vector<u8> pixels;
        for (u32 y = 0; y < kTargetHeight; ++y) {
            for (u32 x = 0; x < kTargetWidth; ++x) {
                const u32 p = PatternPixel(x, y);
                for (int shift : {24, 16, 8, 0}) pixels.push_back(u8(p >> shift));
            }
        }
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        windowPos(0, 0);
        drawPixels(kTargetWidth, kTargetHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ASSERT_EQ(ReadPixel(31, 15), PatternPixel(31, 15));
    }

    // A texture on the device with every byte 0x55, described as the engine's texture records are.
    GFXRenderTexture NewTexture(u8 format, u16 width, u16 height) {
        const u32 bytes = format == 1 ? 3 : 4;
        const std::vector<u8> data(size_t(width) * height * bytes, 0x55);
        Handle handle = 0, pixelBuffer = 0;
        EXPECT_TRUE(oDevice.CreateHardwareTexture2D(handle, format, width, height, 1, 0, 0, data.data(), format,
                                                    pixelBuffer, 0, GFXColor(0u)));
        aTextures.push_back(handle);
        GFXRenderTexture texture = {};
        texture.hHardware = handle;
        texture.iWidth = width;
        texture.iHeight = height;
        texture.iDepth = 1;
        texture.iLevelCount = 1;
        texture.iFormat = format;
        return texture;
    }
    static std::vector<u32> ReadRGBA(const GFXRenderTexture& texture) {
        const std::vector<u8> bytes =
            ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture.hHardware), 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, size_t(texture.iWidth) * texture.iHeight * 4);
        std::vector<u32> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back(u32(bytes[i]) << 24 | u32(bytes[i + 1]) << 16 | u32(bytes[i + 2]) << 8 | bytes[i + 3]);
        return pixels;
    }
    // The pattern's block of width x height from (x, y), alpha forced to 255 where a copy has none.
    static std::vector<u32> PatternBlock(u32 x, u32 y, u32 width, u32 height) {
        std::vector<u32> pixels;
        for (u32 row = 0; row < height; ++row) {
            for (u32 column = 0; column < width; ++column) pixels.push_back(PatternPixel(x + column, y + row));
        }
        return pixels;
    }

    GFXRenderTarget* pTarget = nullptr;
    std::vector<Handle> aTextures;
};

TEST_F(RenderTargetGL, RepositionAndResizeMoveTheRectangleTheViewportDraws) {
    EXPECT_TRUE(pTarget->Reposition(0, 0));
    EXPECT_FALSE(pTarget->Resize(kTargetWidth, kTargetHeight));
    EXPECT_TRUE(pTarget->Reposition(4, 2));
    EXPECT_EQ(pTarget->iX, 4);
    EXPECT_EQ(pTarget->iY, 2);
    EXPECT_TRUE(pTarget->Resize(8, 8));
    EXPECT_EQ(pTarget->pMainContext->iWidth, 8);
    EXPECT_EQ(pTarget->pMainContext->iHeight, 8);
    EXPECT_FALSE(pTarget->Resize(8, 8));

    // The next clear of the viewport covers the moved rectangle and nothing else.
    oDevice.Clear(true, false, false, true, kTargetRed, true, true, true, true);
    EXPECT_EQ(ReadPixel(4, 2), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(11, 9), 0xFF0000FFu);
    for (const auto& outside : {std::make_pair(3, 2), std::make_pair(12, 9), std::make_pair(4, 10),
                                std::make_pair(11, 1)})
        EXPECT_EQ(ReadPixel(outside.first, outside.second), PatternPixel(outside.first, outside.second))
            << outside.first << ", " << outside.second;
}

TEST_F(RenderTargetGL, SelectingTheCurrentContextAgainCallsNothing) {
    Velmora::Test::RecordingGLDriver driver;
    EXPECT_TRUE(pTarget->SetCurrentContext(0, false));
    EXPECT_FALSE(pTarget->SetCurrentContext(1, false));
    EXPECT_TRUE(driver.GetCalls().empty());
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), pTarget->pMainContext);
}

TEST_F(RenderTargetGL, CopyToTextureTakesTheWholeFrameOrItsLowerLeftPart) {
    // The same size as the viewport: the whole frame, the storage taking the format's channels.
    const GFXRenderTexture whole = NewTexture(3, kTargetWidth, kTargetHeight);
    EXPECT_TRUE(pTarget->CopyToTexture(&whole));
    EXPECT_EQ(ReadRGBA(whole), PatternBlock(0, 0, kTargetWidth, kTargetHeight));
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(whole.hHardware), 0,
                             GL_TEXTURE_ALPHA_SIZE),
              8);
    const GFXRenderTexture opaque = NewTexture(1, kTargetWidth, kTargetHeight);
    EXPECT_TRUE(pTarget->CopyToTexture(&opaque));
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(opaque.hHardware), 0,
                             GL_TEXTURE_ALPHA_SIZE),
              0);

    // A smaller texture gets the lower left part and keeps its size.
    const GFXRenderTexture small = NewTexture(3, 8, 4);
    EXPECT_TRUE(pTarget->CopyToTexture(&small));
    EXPECT_EQ(ReadRGBA(small), PatternBlock(0, 0, 8, 4));
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(small.hHardware), 0,
                             GL_TEXTURE_WIDTH),
              8);

    // Format 0 copies nothing and still succeeds.
    GFXRenderTexture none = NewTexture(3, kTargetWidth, kTargetHeight);
    none.iFormat = 0;
    EXPECT_TRUE(pTarget->CopyToTexture(&none));
    EXPECT_EQ(ReadRGBA(none), std::vector<u32>(kTargetWidth * kTargetHeight, 0x55555555u));

    // A moved rectangle is copied from where it lies.
    ASSERT_TRUE(pTarget->Reposition(4, 2));
    ASSERT_TRUE(pTarget->Resize(8, 4));
    oDevice.SetupViewport(1.0f, nullptr);
    EXPECT_TRUE(pTarget->CopyToTexture(&small));
    EXPECT_EQ(ReadRGBA(small), PatternBlock(4, 2, 8, 4));

    EXPECT_FALSE(pTarget->CopyToTexture(nullptr));
    EXPECT_EQ(oDevice.oInput.pCurrentRenderTarget, pTarget);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetGL, CopyToPixelBufferReadsOnlyWhatTheViewportAndTheBufferHold) {
    struct Case {
        u16 iX, iY, iWidth, iHeight;
        u32 iBufferPixels;
        // The block expected at the start of each row of iWidth pixels.
        u32 iReadWidth, iReadHeight;
    };
    const Case cases[] = {
        {0, 0, kTargetWidth, kTargetHeight, kTargetWidth * kTargetHeight, kTargetWidth, kTargetHeight},
        // Wider than what remains right of x: only the remaining columns, rows kept apart.
        {28, 3, 8, 2, 16, 4, 2},
        // Higher than what remains above y.
        {1, 14, 2, 5, 10, 2, 2},
        // Beyond the viewport: nothing.
        {40, 0, 4, 4, 16, 0, 0},
        {0, 16, 4, 4, 16, 0, 0},
        // A buffer of one row and a bit: only the rows that fit.
        {0, 0, kTargetWidth, kTargetHeight, kTargetWidth + 8, kTargetWidth, 1},
    };
    for (const Case& c : cases) {
        PixelBufferHolder buffer = NewPixelBuffer(c.iBufferPixels, GFXPixelBuffer::kFormatRGB);
        EXPECT_TRUE(pTarget->CopyToPixelBuffer(buffer.get(), c.iX, c.iY, c.iWidth, c.iHeight));
        const u8* pixels = buffer->GetPixelData();
        for (u32 i = 0; i < c.iBufferPixels; ++i) {
            const u32 row = i / c.iWidth, column = i % c.iWidth;
            const bool read = row < c.iReadHeight && column < c.iReadWidth;
            const u32 expected = read ? PatternPixel(c.iX + column, c.iY + row) : 0xEEEEEEFFu;
            EXPECT_EQ(PackRGB(pixels + i * 3), expected) << "case at " << c.iX << ", " << c.iY << ": pixel " << i;
        }
    }

    // The four pixel orders.
    for (GFXPixelBuffer::PixelFormat format : {GFXPixelBuffer::kFormatRGBA, GFXPixelBuffer::kFormatBGR,
                                               GFXPixelBuffer::kFormatBGRA}) {
        PixelBufferHolder buffer = NewPixelBuffer(1, format);
        ASSERT_TRUE(pTarget->CopyToPixelBuffer(buffer.get(), 5, 3, 1, 1));
        const u8* p = buffer->GetPixelData();
        const bool bgr = format != GFXPixelBuffer::kFormatRGBA;
        const u8 rgb[3] = {bgr ? p[2] : p[0], p[1], bgr ? p[0] : p[2]};
        EXPECT_EQ(PackRGB(rgb), PatternPixel(5, 3)) << format;
    }
    EXPECT_FALSE(pTarget->CopyToPixelBuffer(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
