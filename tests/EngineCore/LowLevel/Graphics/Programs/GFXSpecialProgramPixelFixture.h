// What the pixel tests of the special programs share: a small vector, two 4 x 4 textures sampled
// nearest on the processor, and a fixture that draws a quad through a program pair on llvmpipe and
// compares its pixels with an evaluation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace SpecialProgramTest {

struct Vec4 {
    float f[4];
};

inline float Dot3(const Vec4& a, const Vec4& b) { return a.f[0] * b.f[0] + a.f[1] * b.f[1] + a.f[2] * b.f[2]; }
inline float Dot4(const Vec4& a, const Vec4& b) { return Dot3(a, b) + a.f[3] * b.f[3]; }
inline float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

constexpr int kTextureSize = 4;
constexpr int kTextureCount = 3;
// Three 4 × 4 RGBA textures with values spread over the range, sampled nearest and clamped (the
// fixture below uploads the first two).
struct Textures {
    u8 aTexels[kTextureCount][kTextureSize * kTextureSize * 4];

    Textures() {
        const int strides[kTextureCount] = {53, 37, 71}, starts[kTextureCount] = {17, 101, 5};
        for (int t = 0; t < kTextureCount; ++t) {
            for (int i = 0; i < kTextureSize * kTextureSize * 4; ++i)
                aTexels[t][i] = static_cast<u8>((i * strides[t] + starts[t] + (i / 4) * 29) % 256);
        }
    }
    Vec4 Sample(int unit, float u, float v) const {
        const int x = std::min(std::max(static_cast<int>(std::floor(u * kTextureSize)), 0), kTextureSize - 1);
        const int y = std::min(std::max(static_cast<int>(std::floor(v * kTextureSize)), 0), kTextureSize - 1);
        const u8* texel = &aTexels[unit][(y * kTextureSize + x) * 4];
        return {{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f}};
    }
};

inline float Luma(const Vec4& c) { return 0.299f * c.f[0] + 0.587f * c.f[1] + 0.114f * c.f[2]; }
inline Vec4 Scale(const Vec4& a, float s) { return {{a.f[0] * s, a.f[1] * s, a.f[2] * s, a.f[3] * s}}; }
inline Vec4 Add(const Vec4& a, const Vec4& b) {
    return {{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}};
}
inline Vec4 Mul(const Vec4& a, const Vec4& b) {
    return {{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}};
}
inline Vec4 Max(const Vec4& a, const Vec4& b) {
    return {{std::max(a.f[0], b.f[0]), std::max(a.f[1], b.f[1]), std::max(a.f[2], b.f[2]), std::max(a.f[3], b.f[3])}};
}
inline Vec4 WithAlpha(Vec4 c, float alpha) {
    c.f[3] = alpha;
    return c;
}
// The high pass of the glow programs: the colour desaturated towards its luminance (weights
// luma.xyz) by 1 − luma.w, kept per channel where it reaches the threshold; alpha 0.
inline Vec4 HighPass(const Vec4& c, float threshold, const Vec4& luma) {
    const float l = c.f[0] * luma.f[0] + c.f[1] * luma.f[1] + c.f[2] * luma.f[2];
    Vec4 m = {{0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const float channel = l + luma.f[3] * (c.f[i] - l);
        m.f[i] = channel >= threshold ? channel : 0.0f;
    }
    return m;
}

class SpecialProgramsGL : public GFXDeviceGLTest {
protected:
    template <typename Cache>
    static u32 NameIn(const Cache& cache, u64 id) {
        u32 index;
        return cache.SearchIndex(id, index) ? GFXDeviceGL_GetGLName(cache.GetValueAt(index).hHandle) : 0;
    }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : oLog.Get()) text += line + "\n";
        return text;
    }
    // Makes the special program of id through the device (a fragment program when fragment is set):
    // it must be made and compile without an error position.
    ::testing::AssertionResult Compiles(u64 id, bool fragment) {
        const bool made = fragment ? oDevice.CreateSpecialFragmentProgram(id, nullptr)
                                   : oDevice.CreateSpecialVertexProgram(id, nullptr);
        GLint position = 0;
        glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        if (made && position == -1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (fragment ? "fragment " : "vertex ") << id
                                             << (made ? " made" : " not made") << ", error at " << position << "\n"
                                             << LogText();
    }
    // Nothing logged but the creations: no native-limit warning.
    void ExpectOnlyCreations() const {
        for (const std::string& line : oLog.Get()) EXPECT_EQ(line.compare(0, 17, "2:Created special"), 0) << line;
    }
};

class SpecialProgramPixels : public SpecialProgramsGL {
protected:
    typedef void (*MultiTexCoord4f)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat);

    void SetUp() override {
        SpecialProgramsGL::SetUp();
        pMultiTexCoord = reinterpret_cast<MultiTexCoord4f>(Platform::Linux::GetGLProcAddress("glMultiTexCoord4f"));
        ASSERT_NE(pMultiTexCoord, nullptr);
        glDriver.glGenTextures(2, aTextures);
        for (int unit = 0; unit < 2; ++unit) BindTexture(unit, aTextures[unit], oTextures.aTexels[unit]);
        glDriver.glViewport(0, 0, kSize, kSize);
        for (const GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
            glDriver.glMatrixMode(matrix);
            glDriver.glLoadIdentity();
        }
        for (const GLenum state : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                                   GL_STENCIL_TEST, GL_LIGHTING, GL_FOG, GL_COLOR_MATERIAL})
            glDriver.glDisable(state);
        glDriver.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Fills the texture name with size × size RGBA texels (4 × 4 unless given), sampled nearest and
    // wrapped as given (clamped unless given), and binds it to the unit on the target (2D unless
    // given); unit 0 stays the active one.
    static void BindTexture(int unit, GLuint name, const u8* texels, GLenum target = GL_TEXTURE_2D,
                            int size = kTextureSize, GLint wrap = GL_CLAMP_TO_EDGE) {
        glDriver.glActiveTextureARB(GL_TEXTURE0 + unit);
        glDriver.glBindTexture(target, name);
        glDriver.glTexImage2D(target, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glDriver.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glDriver.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
    }
    void TearDown() override {
        glDriver.glDeleteTextures(2, aTextures);
        SpecialProgramsGL::TearDown();
    }

    // Binds the two programs with their locals and draws the quad over the whole surface, the
    // texture coordinate 0 running from 0 to 1 (with z for every corner) and the colour given.
    void Draw(u32 vertexName, u32 fragmentName, const Vec4* vertexLocals, u32 vertexCount, const Vec4* fragmentLocals,
              u32 fragmentCount, const Vec4& color, const Vec4& emission, float z = 0.0f) {
        glDriver.glClearColor(0, 0, 0, 0);
        glDriver.glClear(GL_COLOR_BUFFER_BIT);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.f);
        glDriver.glEnable(GL_VERTEX_PROGRAM_ARB);
        glDriver.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexName);
        for (u32 i = 0; i < vertexCount; ++i)
            glDriver.glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, i, vertexLocals[i].f);
        glDriver.glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentName);
        for (u32 i = 0; i < fragmentCount; ++i)
            glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, i, fragmentLocals[i].f);
        glDriver.glBegin(GL_QUADS);
        const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            glDriver.glColor4f(color.f[0], color.f[1], color.f[2], color.f[3]);
            pMultiTexCoord(GL_TEXTURE0, xs[i], ys[i], z, 1);
            glDriver.glVertex3f(xs[i] * 2 - 1, ys[i] * 2 - 1, 0);
        }
        glDriver.glEnd();
        glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    static Vec4 ReadPixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {{rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f}};
    }
    // The rendered pixel against the evaluation, clamped as the surface stores it.
    static ::testing::AssertionResult Matches(const Vec4& pixel, const Vec4& expected) {
        for (int i = 0; i < 4; ++i) {
            const float want = std::min(std::max(expected.f[i], 0.0f), 1.0f);
            if (std::fabs(pixel.f[i] - want) > 2.5f / 255.0f)
                return ::testing::AssertionFailure()
                       << "channel " << i << ": " << pixel.f[i] * 255 << " for " << want * 255;
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr int kSize = 16;
    Textures oTextures;
    GLuint aTextures[2] = {0, 0};
    MultiTexCoord4f pMultiTexCoord = nullptr;
};

}  // namespace SpecialProgramTest
}  // namespace EngineCore
}  // namespace Velmora
