// Generic fragment programs drawing on Mesa's llvmpipe: one pixel per texture combine mode and per
// light kind, against the same instructions evaluated on the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Draws a quad with a generated fragment program and compares its centre pixel with the same
// arithmetic done in C++. SetUp opens a 16 by 16 device and fills three one-texel textures; Draw
// compiles the program of an identifier, loads its locals, draws, reads the pixel back and
// destroys the program. The tests work out the expected colour from the constants that Draw also
// feeds to the driver, so changing a constant moves both sides together. ExpectNear then clamps
// the expected colour and compares within a small tolerance.
struct Color {
    float r, g, b, a;
};

float Saturate(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// The weight t belongs to the first value, as in the LRP instruction: Lerp(0.75, a, b) is 0.75a +
// 0.25b. std::lerp takes its arguments in another order.
float Lerp(float t, float a, float b) { return t * a + (1.0f - t) * b; }
Color Rgb(const Color& c, float a) { return {c.r, c.g, c.b, a}; }
// Applies f to the three colour channels and takes alpha from a untouched, so swapping the
// arguments changes the alpha even when f is symmetric.
Color Map(const Color& a, const Color& b, const std::function<float(float, float)>& f) {
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), a.a};
}

// The inputs of every draw: one texel per unit, the vertex colour and the program locals.
const Color kTexels[3] = {{0.2f, 0.4f, 0.1f, 0.6f}, {0.3f, 0.1f, 0.25f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}};
// The alpha of 0.75 is the blend weight of combine mode 3; Finish uses the colour channels alone.
const Color kVertex = {0.8f, 0.5f, 1.0f, 0.75f};
// Goes to program local 0. The third value is the light floor, 0.1, and the fourth the material
// alpha, 0.9.
const float kAlphaParams[4] = {0.0f, 0.0f, 0.1f, 0.9f};
const float kEffectParams[4] = {0.25f, 0.05f, 0.0f, 1.0f};

class FragmentProgramPixels : public ::testing::Test {
protected:
    typedef void (*MultiTexCoord)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat);

    void SetUp() override {
        ASSERT_TRUE(oDevice.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false));
        ASSERT_TRUE(oDevice.oCaps.bFragmentPrograms);
        pMultiTexCoord = reinterpret_cast<MultiTexCoord>(Platform::Linux::GetGLProcAddress("glMultiTexCoord4fARB"));
        ASSERT_NE(pMultiTexCoord, nullptr);
        GFXDeviceContext* context = oDevice.GetMainRenderTarget()->pMainContext;
        context->Reset();
        // Viewport and scissor both cover the whole 16 by 16 surface, so the quad reaches the
        // pixel at 8, 8 that Draw reads.
        context->SetState(GFXDeviceContext::kBitViewportWidth, &GFXDeviceContext::State::iViewportWidth, 16);
        context->SetState(GFXDeviceContext::kBitViewportHeight, &GFXDeviceContext::State::iViewportHeight, 16);
        context->SetState(GFXDeviceContext::kBitScissorWidth, &GFXDeviceContext::State::iScissorWidth, 16);
        context->SetState(GFXDeviceContext::kBitScissorHeight, &GFXDeviceContext::State::iScissorHeight, 16);
        context->Clear(true, true, true, GFXColor(0x000000FFu), true, true, true, true);
        context->ApplyChanges();
        glDriver.glGenTextures(3, aTextures);
        for (u32 unit = 0; unit < 3; ++unit) {
            const Color& c = kTexels[unit];
            const GLubyte texel[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
            glDriver.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDriver.glBindTexture(GL_TEXTURE_2D, aTextures[unit]);
            // The default minifying filter needs mipmaps. With level 0 alone the texture would be
            // incomplete and would not give its texel.
            glDriver.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glDriver.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glDriver.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        }
        // Unit 2 was active last; later calls that act on the active unit must not land there.
        glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    void TearDown() override {
        // Runs before the disable and the deletions, so that it sees the bindings the draws left
        // behind.
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glDeleteTextures(3, aTextures);
    }

    // Clamping comes first because converting a float outside the range of GLubyte is undefined. A
    // value of 0.25 gives 63.75 and is stored as 64.
    static GLubyte Byte(float v) { return static_cast<GLubyte>(std::lround(Saturate(v) * 255.0f)); }
    // The texel values as the texture units give them back.
    static Color Texel(u32 unit) {
        // Expected values start from the stored bytes: 0.25 comes back as 64 / 255, about 0.251.
        // The rounding is thus left out of the error that the tolerance has to cover.
        const Color& c = kTexels[unit];
        return {Byte(c.r) / 255.0f, Byte(c.g) / 255.0f, Byte(c.b) / 255.0f, Byte(c.a) / 255.0f};
    }

    // Draws a quad over the surface with the generic program of id and the given locals from 3
    // on; the eye-space inputs are a normal facing the eye, a tangent along x and a position one
    // unit ahead. Gives the pixel at the centre.
    Color Draw(u64 id, const std::vector<std::array<float, 4>>& locals = {}) {
        GFXDevice::FragmentProgram program = {};
        // A non-fatal check, since Google Test's fatal ones need a function that returns void.
        EXPECT_TRUE(oDevice.CompileFragmentProgram(program, oDevice.GenGenericFragmentProgramString_ARBFP(id), nullptr))
            << std::hex << id;
        const u32 name = GFXDeviceGL_GetGLName(program.hHandle);
        glDriver.glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
        glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, kAlphaParams);
        glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, kEffectParams);
        // Locals 0 and 1 hold the two constant arrays and 2 is not set here. A list of five
        // vectors fills locals 3 to 7.
        for (size_t i = 0; i < locals.size(); ++i)
            glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(3 + i),
                                                   locals[i].data());
        glDriver.glColor4f(kVertex.r, kVertex.g, kVertex.b, kVertex.a);
        for (u32 unit = 0; unit < 4; ++unit) pMultiTexCoord(GL_TEXTURE0_ARB + unit, 0.5f, 0.5f, 0.0f, 1.0f);
        // Texture coordinates 4, 6 and 7 carry the normal, the tangent and the position. The light
        // test repeats the normal and the position as its own constants, so both places must
        // change together.
        pMultiTexCoord(GL_TEXTURE4_ARB, 0.0f, 0.0f, 1.0f, 0.0f);
        pMultiTexCoord(GL_TEXTURE6_ARB, 1.0f, 0.0f, 0.0f, 1.0f);
        pMultiTexCoord(GL_TEXTURE7_ARB, 0.0f, 0.0f, -1.0f, 1.0f);
        const float xs[4] = {-1, 1, 1, -1};
        glDriver.glBegin(GL_QUADS);
        // The corners run (-1, -1), (1, -1), (1, 1), (-1, 1), which spans the whole clip space
        // when no matrix moves them.
        for (int i = 0; i < 4; ++i) glDriver.glVertex3f(xs[i], i < 2 ? -1.0f : 1.0f, 0.0f);
        glDriver.glEnd();
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        oDevice.DestroyFragmentProgram(program.hHandle);
        return {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
    }

    static void ExpectNear(const Color& got, const Color& want, u64 id) {
        // About 0.0098: a channel may be two byte steps off, but not three. The expected value is
        // clamped because the frame buffer cannot hold more than 1; an overbright 1.6 reads back
        // as 1.
        const float kTolerance = 2.5f / 255.0f;
        EXPECT_NEAR(got.r, Saturate(want.r), kTolerance) << std::hex << id;
        EXPECT_NEAR(got.g, Saturate(want.g), kTolerance) << std::hex << id;
        EXPECT_NEAR(got.b, Saturate(want.b), kTolerance) << std::hex << id;
        EXPECT_NEAR(got.a, Saturate(want.a), kTolerance) << std::hex << id;
    }

    GFXDevice oDevice;
    // Zero names are ignored by glDeleteTextures, so TearDown's deletion has no effect on textures
    // that were never made.
    GLuint aTextures[3] = {0, 0, 0};
    MultiTexCoord pMultiTexCoord = nullptr;
};

const u64 kPixelVertexColor = 1ull << 8;

// After the combine, unlit: the vertex colour, the material alpha and the overbright scale.
Color Finish(const Color& c) {
    // For mode 1, red is 0.2 * 0.8 * 2 = 0.32 and alpha is 0.6 * 0.9 = 0.54. The vertex alpha does
    // not enter, and clamping is left to ExpectNear.
    return {c.r * kVertex.r * 2.0f, c.g * kVertex.g * 2.0f, c.b * kVertex.b * 2.0f, c.a * kAlphaParams[3]};
}

TEST_F(FragmentProgramPixels, EachCombineModeGivesItsPixel) {
    const Color t0 = Texel(0), t1 = Texel(1);
    const auto multiply = [](float a, float b) { return a * b; };
    const auto add = [](float a, float b) { return a + b; };
    const Color white = {1, 1, 1, 1};
    // Mode 3 blends by the vertex alpha: red is 0.75 * 0.2 + 0.25 * 0.3 = 0.225 before Finish.
    // Mode 4 passes t1 first, so Map returns t1's alpha and Rgb has to put t0's back. Mode 9 does
    // not fit Finish and is checked after the table.
    const struct {
        u64 iMode;
        Color oExpected;
    } cases[] = {
        {0, Finish(white)},
        {1, Finish(t0)},
        {2, Finish(Map(t0, t1, multiply))},
        {3, Finish(Map(t0, t1, [](float a, float b) { return Lerp(kVertex.a, a, b); }))},
        {4, Finish(Rgb(Map(t1, t0, [&](float a, float b) { return Lerp(t1.a, a, b); }), t0.a))},
        // The offset modes read the base from the second unit (all coordinates read the one texel).
        {5, Finish(t1)},
        {6, Finish(Map(t0, t1, add))},
        // The burst map is added after the vertex colour, before the overbright scale.
        {7,
         {Saturate(t0.r * kVertex.r + t1.r) * 2, Saturate(t0.g * kVertex.g + t1.g) * 2,
          Saturate(t0.b * kVertex.b + t1.b) * 2, t0.a * kAlphaParams[3]}},
        {8, Finish(Rgb(t0, t0.a * t1.a))},
        {10, Finish(t1)},
    };
    for (const auto& c : cases) ExpectNear(Draw(c.iMode | kPixelVertexColor), c.oExpected, c.iMode);

    // The overlay: its alpha masks the base, and its colour shows where the base is transparent.
    const float alpha = t0.a * t1.a;
    const Color lit = {Saturate(t0.r * kVertex.r * 2), Saturate(t0.g * kVertex.g * 2), Saturate(t0.b * kVertex.b * 2),
                       0};
    // The masked alpha is about 0.6 * 0.5 * 0.9 = 0.27. Red is then 0.27 of the lit 0.32 plus 0.73
    // of the overlay's 0.3, about 0.31. The overlay colour takes neither the vertex colour nor the
    // overbright scale.
    const float a = alpha * kAlphaParams[3];
    ExpectNear(Draw(9 | kPixelVertexColor), {Lerp(a, lit.r, t1.r), Lerp(a, lit.g, t1.g), Lerp(a, lit.b, t1.b), a}, 9);
}

// Packs the counts at bits 32, 35 and 39 without masking them, so a directional count of 8 would
// spill into the diffuse field. The clamped cases add bit 43 or 47 themselves.
u64 PixelLights(u64 directional, u64 diffuse, u64 plain) { return directional << 32 | diffuse << 35 | plain << 39; }

typedef std::array<float, 4> Vec;
float Dot3(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Measures x, y and z only and passes w through. A zero vector would divide by zero, so callers
// must not give one.
Vec Normalized(const Vec& v) {
    const float k = 1.0f / std::sqrt(Dot3(v, v));
    return {v[0] * k, v[1] * k, v[2] * k, v[3]};
}

TEST_F(FragmentProgramPixels, EachLightKindGivesItsPixel) {
    // The inputs Draw gives: the normal faces the eye, the position is one unit ahead of it.
    const Vec normal = {0, 0, 1, 0}, eye = {0, 0, -1, 1};
    // The first three values of specular are its colour and the fourth, 8, is the exponent.
    const Vec specular = {0.2f, 0.1f, 0.05f, 8.0f}, unused = {0, 0, 0, 0};
    const Vec direction = Normalized({0, 0.6f, 0.8f, 0}), half = Normalized({0, 0.28f, 0.96f, 0});
    const Vec position = {0, 1, 0, 0.25f}, color = {0.3f, 0.2f, 0.1f, 0};
    const u64 kSpecular = 1ull << 17;
    const float floor = kAlphaParams[2];

    // The point light's terms: direction, distance and both falloffs.
    const Vec toLight = {position[0] - eye[0], position[1] - eye[1], position[2] - eye[2], 0};
    // The vector to the light is (0, 1, 1), so the distance is about 1.414, and times the
    // position's fourth value, 0.25, it is about 0.354. The falloffs become (1 - 0.354)^2, about
    // 0.418, and 1 - 0.354^2 = 0.875. The clamped one cannot drop below the floor squared, the
    // other reaches 0 at distance 4.
    const float distance = std::sqrt(Dot3(toLight, toLight));
    const Vec l = Normalized(toLight), e = Normalized(eye);
    const float clampedSquared = std::pow(std::max(1.0f - distance * position[3], floor), 2.0f);
    const float squared = 1.0f - std::pow(std::min(distance * position[3], 1.0f), 2.0f);
    const float pointDiffuse = Saturate(Dot3(normal, l));
    // The eye vector points from the eye to the surface, so subtracting it adds the direction back
    // to the eye; normalizing the sum gives the half vector.
    const float pointSpecular =
        std::pow(Saturate(Dot3(normal, Normalized({l[0] - e[0], l[1] - e[1], l[2] - e[2], 0}))), specular[3]);
    const float dirDiffuse = Saturate(Dot3(normal, direction));
    const float dirSpecular = std::pow(Saturate(Dot3(normal, half)), specular[3]);

    // A directional light takes three locals, direction, half vector and colour; a point light
    // takes two, position and colour. Plain lights ignore the normal and have no specular part,
    // even with the specular bit set.
    const struct {
        const char* szKind;
        u64 iId;
        std::vector<Vec> aLocals;
        float fDiffuse, fSpecular;
    } cases[] = {
        {"directional",
         kSpecular | PixelLights(1, 0, 0),
         {specular, unused, direction, half, color},
         dirDiffuse,
         dirSpecular},
        {"diffuse point",
         kSpecular | PixelLights(0, 1, 0),
         {specular, unused, position, color},
         pointDiffuse * squared,
         pointSpecular * squared},
        {"diffuse point, clamped",
         kSpecular | PixelLights(0, 1, 0) | 1ull << 43,
         {specular, unused, position, color},
         pointDiffuse * clampedSquared,
         pointSpecular * clampedSquared},
        {"plain point", kSpecular | PixelLights(0, 0, 1), {specular, unused, position, color}, squared, 0},
        {"plain point, clamped",
         PixelLights(0, 0, 1) | 1ull << 47,
         {unused, unused, position, color},
         clampedSquared,
         0},
    };
    const Color t0 = Texel(0);
    for (const auto& c : cases) {
        // The sum starts at the light floor; the base texture is modulated by it, then scaled.
        Color want = {0, 0, 0, t0.a * kAlphaParams[3]};
        float* channels[3] = {&want.r, &want.g, &want.b};
        const float base[3] = {t0.r, t0.g, t0.b};
        for (int i = 0; i < 3; ++i) {
            // The light sum is clamped to 1 before it meets the texture, and the doubling comes
            // last. Directional red: 0.1 + 0.3 * 0.8 + 0.2 * 0.96^8 is about 0.484, and 0.2 *
            // 0.484 * 2 is about 0.19.
            const float sum = std::min(floor + color[i] * c.fDiffuse + specular[i] * c.fSpecular, 1.0f);
            *channels[i] = Saturate(base[i] * sum) * 2.0f;
        }
        SCOPED_TRACE(c.szKind);
        // Combine mode 1 without the vertex colour bit, so kVertex has no part in the expected
        // value.
        ExpectNear(Draw(1 | c.iId, c.aLocals), want, c.iId);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
