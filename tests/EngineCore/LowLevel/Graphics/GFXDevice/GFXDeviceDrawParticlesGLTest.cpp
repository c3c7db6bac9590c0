// The particle draw path on llvmpipe: how many particles one draw takes, the ring of the dynamic
// buffers (no-overwrite appends, then a discard at the end), which buffer a sheet uses, the run
// state, and frames read back: particles where their corners project, the depth test and the
// off-screen blending, soft particles fading against a rectangle depth texture.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;

class DrawParticlesGL : public EffectRunGL {
protected:
    static GFXParticle Particle(const Vector3& position, float size, u32 rgba) {
        GFXParticle particle = {};
        particle.vPosition = position;
        particle.fSize = size;
        particle.oColor = GFXColor(rgba);
        particle.iLife = 8;
        return particle;
    }
    // One system drawn the plain way: camera facing, square, opaque, no sheet.
    bool Draw(const std::vector<GFXParticle>& particles, bool depthTest = true, bool additive = false, u8 columns = 0,
              u8 rows = 0, float aspect = 1.0f, float softness = 1.0f) {
        return oDevice.DrawParticles(particles.data(), u32(particles.size()), nullptr, depthTest, additive, false, 1.0f,
                                     false, Vector3(0, 1, 0), false, false, false, 1.0f, softness, columns, rows, 1.0f,
                                     false, aspect);
    }
    static const float* TexCoord(const GFXVertexBuffer* buffer, u32 vertex) {
        return reinterpret_cast<const float*>(buffer->GetVertexData() + vertex * buffer->GetStride() +
                                              buffer->GetOffset(GFXVertexBuffer::kTexCoord0));
    }
};

TEST_F(DrawParticlesGL, OneDrawTakesWhatTheBufferHolds) {
    const struct {
        bool bQuads;
        u32 iParticles;
        GLenum eMode;
    } kCases[] = {{true, 16384, GL_QUADS}, {false, 10922, GL_TRIANGLES}};
    const std::vector<GFXParticle> particles(20000, Particle(Vector3(0, 0, 0), 0.1f, 0xFFFFFFFFu));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bQuads ? "quads" : "triangles");
        oDevice.DestroyParticleBuffer();
        oDevice.oCaps.bQuadPrimitives = c.bQuads;
        ASSERT_TRUE(oDevice.DrawParticlesBegin(nullptr, 1, 100, false));
        GLCallSpy spy;
        ASSERT_TRUE(Draw(particles));
        const u32 vertices = c.iParticles * (c.bQuads ? 4 : 6);
        EXPECT_EQ(oDevice.oInternal.nParticleBaseVertex, 0u);
        EXPECT_EQ(oDevice.oInternal.nParticleNextVertex, vertices);
        ASSERT_EQ(spy.aDraws.size(), 1u);
        EXPECT_EQ(spy.aDraws[0].eMode, c.eMode);
        EXPECT_EQ(spy.aDraws[0].iCount, GLsizei(vertices));
        EXPECT_TRUE(oDevice.DrawParticlesEnd());
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(DrawParticlesGL, TheRingAppendsWithoutOverwritingThenDiscardsAtItsEnd) {
    ASSERT_TRUE(oDevice.CheckParticleBuffer(GFXDevice::kParticleBufferVertexCount));
    ASSERT_TRUE(oDevice.DrawParticlesBegin(nullptr, 1, 100, false));
    const std::vector<GFXParticle> particles(1000, Particle(Vector3(0, 0, 0), 0.1f, 0xFFFFFFFFu));
    GLCallSpy spy;
    // 16 ranges of 4000 vertices fit before vertex 65536; the 17th starts over.
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(Draw(particles));
    ASSERT_EQ(spy.aDraws.size(), 17u);
    std::vector<GFXDevice::HardwareHandle> discards;
    u32 uploads = 0;
    for (const GLCallSpy::Upload& upload : spy.aUploads) {
        if (upload.bDiscard) {
            // Only the last draw discards, just before its own upload.
            EXPECT_EQ(uploads, 16u);
            discards.push_back(0);
            continue;
        }
        const long first = uploads < 16 ? long(uploads) * 4000 : 0;
        EXPECT_EQ(upload.iOffset, first * 24) << "upload " << uploads;
        EXPECT_EQ(upload.iSize, 4000L * 24) << "upload " << uploads;
        EXPECT_EQ(spy.aDraws[uploads].iFirst, GLint(first)) << "draw " << uploads;
        ++uploads;
    }
    EXPECT_EQ(uploads, 17u);
    EXPECT_EQ(discards.size(), 1u);
    EXPECT_EQ(oDevice.oInternal.nParticleNextVertex, 4000u);
    EXPECT_TRUE(oDevice.DrawParticlesEnd());
}

TEST_F(DrawParticlesGL, ASheetOfOneCellKeepsTheParticleBufferAndItsCoordinates) {
    ASSERT_TRUE(oDevice.DrawParticlesBegin(nullptr, 1, 100, false));
    const std::vector<GFXParticle> two(2, Particle(Vector3(0, 0, 0), 0.1f, 0xFFFFFFFFu));
    ASSERT_TRUE(Draw(two, true, false, 1, 1));
    EXPECT_EQ(oDevice.oInternal.pParticleSheetBuffer, nullptr);
    EXPECT_EQ(oDevice.oInternal.nParticleNextVertex, 8u);
    const float unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 v = 0; v < 8; ++v) {
        EXPECT_EQ(TexCoord(oDevice.oInternal.pParticleBuffer, v)[0], unit[v % 4][0]) << v;
        EXPECT_EQ(TexCoord(oDevice.oInternal.pParticleBuffer, v)[1], unit[v % 4][1]) << v;
    }
    // 2 x 1 is a sheet: its frame 0 is the left half.
    ASSERT_TRUE(Draw(two, true, false, 2, 1));
    ASSERT_NE(oDevice.oInternal.pParticleSheetBuffer, nullptr);
    EXPECT_EQ(oDevice.oInternal.nParticleSheetNextVertex, 8u);
    EXPECT_EQ(oDevice.oInternal.nParticleNextVertex, 8u);
    const float half[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    for (u32 v = 0; v < 4; ++v) {
        EXPECT_EQ(TexCoord(oDevice.oInternal.pParticleSheetBuffer, v)[0], half[v][0]) << v;
        EXPECT_EQ(TexCoord(oDevice.oInternal.pParticleSheetBuffer, v)[1], half[v][1]) << v;
    }
    EXPECT_TRUE(oDevice.DrawParticlesEnd());
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, nullptr);
    EXPECT_EQ(oDevice.oDraw.pColorBuffer, nullptr);
    EXPECT_EQ(oDevice.oDraw.bParticleRange, 0);
    // Outside a run nothing is drawn.
    GLCallSpy spy;
    EXPECT_TRUE(Draw(two));
    EXPECT_TRUE(spy.aDraws.empty());
}

TEST_F(DrawParticlesGL, ParticlesLandWhereTheirCornersProject) {
    ClearFrame(0x000000FFu, 1.0f);
    ASSERT_TRUE(oDevice.DrawParticlesBegin(nullptr, 1, 100, false));
    // Red: x and y from -0.75 to -0.25. Green, twice as wide as high: x from 0.25 to 0.75, y from
    // 0.125 to 0.375.
    ASSERT_TRUE(Draw({Particle(Vector3(-0.5f, -0.5f, 0), 0.25f, 0xFF0000FFu)}));
    ASSERT_TRUE(Draw({Particle(Vector3(0.5f, 0.25f, 0), 0.25f, 0x00FF00FFu)}, true, false, 0, 0, 2.0f));
    ASSERT_TRUE(oDevice.DrawParticlesEnd());
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
            const float px = (x + 0.5f) / 8 - 1, py = (y + 0.5f) / 8 - 1;
            u32 expected = 0x000000FFu;
            if (px > -0.75f && px < -0.25f && py > -0.75f && py < -0.25f) expected = 0xFF0000FFu;
            if (px > 0.25f && px < 0.75f && py > 0.125f && py < 0.375f) expected = 0x00FF00FFu;
            EXPECT_TRUE(Near(Pixel(x, y), expected, 1)) << x << ", " << y << ": " << std::hex << Pixel(x, y);
        }
}

TEST_F(DrawParticlesGL, OffScreenRunsSkipTheDepthTestAndKeepTheDestinationAlpha) {
    // The frame's depth (0.25) lies in front of the particles (0.5). White at alpha 128 over opaque
    // black: the colour becomes 128; a plain blend leaves alpha 0.502² + 0.498 (191), the
    // off-screen one 1 - 0.502 (127), the additive one saturates.
    const struct {
        const char* sName;
        bool bOffscreen, bAdditive, bDepthTest;
        u32 iPixel;
    } kCases[] = {
        {"plain, depth test", false, false, true, 0x000000FFu},
        {"plain, no depth test", false, false, false, 0x808080BFu},
        {"off screen", true, false, true, 0x8080807Fu},
        {"off screen, additive", true, true, true, 0x808080FFu},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        ClearFrame(0x000000FFu, 0.25f);
        ASSERT_TRUE(oDevice.DrawParticlesBegin(nullptr, 1, 100, c.bOffscreen));
        ASSERT_TRUE(Draw({Particle(Vector3(0, 0, 0), 0.5f, 0xFFFFFF80u)}, c.bDepthTest, c.bAdditive));
        EXPECT_EQ(pContext->oDesired.bSeparateAlphaBlend, 0u);
        ASSERT_TRUE(oDevice.DrawParticlesEnd());
        EXPECT_TRUE(Near(Pixel(8, 8), c.iPixel, 2)) << std::hex << Pixel(8, 8);
        EXPECT_TRUE(Near(Pixel(0, 0), 0x000000FFu, 0)) << std::hex << Pixel(0, 0);
    }
}

TEST_F(DrawParticlesGL, SoftParticlesFadeTowardsTheSceneBehindThem) {
    // Depth 1 to 100; the particle 5 units away covers the frame; the scene's distance behind it
    // runs from 4 to 8 over a 24 x 24 rectangle depth texture; the fade is 2 units deep.
    const float n = 1, f = 100, softness = 2;
    const int size = 24;
    std::vector<u8> texels(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float distance = 4 + 4 * float(x + y) / float(2 * size - 2);
            const float z = (f - f * n / distance) / (f - n);
            texels[(size_t(y) * size + x) * 4] = u8(std::lround(z * 255));
        }
    const GFXRenderTexture* depth = Texture(size, size, texels);
    ASSERT_TRUE(depth->bRectangle);
    UsePerspectiveProjection(n, f);
    ClearFrame(0x000000FFu, 1.0f);
    ASSERT_TRUE(oDevice.DrawParticlesBegin(depth, n, f, false));
    ASSERT_TRUE(Draw({Particle(Vector3(0, 0, -5), 20, 0xFFFFFFFFu)}, true, false, 0, 0, 1, softness));
    ASSERT_TRUE(oDevice.DrawParticlesEnd());
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    int faded = 0, opaque = 0;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
            const int tx = int((x + 0.5f) * size / kFrameSize), ty = int((y + 0.5f) * size / kFrameSize);
            const float z = texels[(size_t(ty) * size + tx) * 4] / 255.0f;
            const float distance = f * n / (f - z * (f - n));
            const float fade = std::fmin(std::fmax((distance - 5) / softness, 0.0f), 1.0f);
            const u32 grey = u32(std::lround(fade * 255));
            const u32 expected = grey << 24 | grey << 16 | grey << 8;
            EXPECT_TRUE(Near(Pixel(x, y) & 0xFFFFFF00u, expected, 3))
                << x << ", " << y << ": " << std::hex << Pixel(x, y) << " for " << expected;
            faded += fade > 0.05f && fade < 0.95f;
            opaque += fade >= 1;
        }
    // The scene both cuts into the particle and lies far enough behind it.
    EXPECT_GT(faded, 20);
    EXPECT_GT(opaque, 20);
}

TEST_F(DrawParticlesGL, ATwoDimensionalDepthTextureOpensNoRun) {
    const std::vector<u8> texels(16 * 16 * 4, 0x80);
    const GFXRenderTexture* depth = Texture(16, 16, texels);
    ASSERT_FALSE(depth->bRectangle);
    EXPECT_FALSE(oDevice.DrawParticlesBegin(depth, 1, 100, false));
    EXPECT_EQ(oDevice.oDraw.bParticleRange, 0);
    EXPECT_FALSE(oDevice.bParticleRunSoft);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
