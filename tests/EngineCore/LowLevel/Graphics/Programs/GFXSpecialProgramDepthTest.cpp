// The programs of the depth passes, the ambient occlusion and the antialiasing filter: what each
// identifier needs, every text compiled on llvmpipe, and the pixels of each program pair on a quad
// against the same formula evaluated on the processor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPixelFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SpecialProgramTest;

const u64 kDepthVertexIds[] = {54, 55};
const u64 kDepthFragmentIds[] = {9,       0x10009, 0x20009, 0x30009, 76,      0x1004C, 0x10025,
                                 0x10023, 0x10049, 0x1004A, 0x1004B, 0x1003E, 0x1003F, 0x10040};
// The ambient occlusion identifiers by kernel size.
const struct {
    u64 iId;
    u32 iSamples;
} kOcclusionPrograms[] = {{0x10023, 8}, {0x10049, 16}, {0x1004A, 24}, {0x1004B, 32}};

TEST(GFXSpecialProgramDepthTexts, EachIdentifierSaysWhatItNeeds) {
    const u8 rect = GFXSpecialProgramTexts::kNeedsRectangleTextures;
    const u8 large = GFXSpecialProgramTexts::kNeedsLargeFragmentLimits;
    const struct {
        u64 iId;
        u8 iNeeds;
    } cases[] = {{9, 0},
                 {76, 0},
                 {0x10009, rect},
                 {0x20009, rect},
                 {0x30009, rect},
                 {0x1004C, rect},
                 {0x1003E, rect},
                 {0x1003F, rect},
                 {0x10040, rect},
                 {0x10025, rect | large},
                 {0x10023, rect | large},
                 {0x1004B, rect | large}};
    for (const auto& c : cases) {
        u8 needs = 0xFF;
        EXPECT_NE(GFXSpecialProgramTexts::GetFragmentText(c.iId, &needs), nullptr) << c.iId;
        EXPECT_EQ(needs, c.iNeeds) << c.iId;
    }
    // The 2D forms of the rectangle-only programs stay without a program.
    for (const u64 id : {35ull, 73ull, 74ull, 75ull, 37ull, 0x10024ull, 0x1004Full, 0x40009ull})
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(id), nullptr) << id;
    for (const u64 id : {62ull, 63ull, 64ull}) EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(id), "") << id;
}

// Each occlusion text is made once, for its own kernel size.
TEST(GFXSpecialProgramDepthTexts, OcclusionTextsAreMadeOncePerKernelSize) {
    for (const auto& program : kOcclusionPrograms) {
        const char* text = GFXSpecialProgramTexts::GetFragmentText(program.iId);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(program.iId), text);
        const std::string kernel = "PARAM uFPKernel[" + std::to_string(program.iSamples) + "] = { program.local[9.." +
                                   std::to_string(8 + program.iSamples) + "] };";
        EXPECT_NE(std::strstr(text, kernel.c_str()), nullptr) << program.iSamples;
        const std::string last = "uFPKernel[" + std::to_string(program.iSamples - 1) + "].z";
        const std::string beyond = "uFPKernel[" + std::to_string(program.iSamples) + "]";
        EXPECT_NE(std::strstr(text, last.c_str()), nullptr);
        EXPECT_EQ(std::strstr(text, (beyond + ".").c_str()), nullptr);
    }
}

// ---- On the device ----------------------------------------------------------------------------

TEST_F(SpecialProgramsGL, DepthProgramsCompileWithinTheNativeLimits) {
    ASSERT_TRUE(oDevice.oCaps.bRectangleTextures);
    for (const u64 id : kDepthVertexIds) EXPECT_TRUE(Compiles(id, false));
    for (const u64 id : kDepthFragmentIds) EXPECT_TRUE(Compiles(id, true));
    ExpectOnlyCreations();
}

// A device without the larger fragment-program limits gets no outline or occlusion program, and
// one without rectangle textures none of the rectangle variants.
TEST_F(SpecialProgramsGL, DepthProgramsNeedTheirCapabilities) {
    oDevice.oCaps.iFPMaxTexInstructions = 8;
    EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(0x10025), nullptr);
    EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(0x10023), nullptr);
    EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(0x10040), nullptr);
    oDevice.oCaps.bRectangleTextures = false;
    EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(0x10040), nullptr);
    EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(0x20009), nullptr);
    EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(9), nullptr);
}

// An RGBA image of w x h texels, read nearest on the processor as the device reads it: in texels
// (rectangle textures, clamped), or in normalised coordinates with wrapping.
struct Image {
    int iWidth;
    int iHeight;
    std::vector<u8> aTexels;

    Image(int width, int height, const std::function<void(int x, int y, u8* rgba)>& fill)
        : iWidth(width), iHeight(height), aTexels(static_cast<size_t>(width * height * 4)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) fill(x, y, &aTexels[static_cast<size_t>((y * width + x) * 4)]);
    }
    Vec4 Texel(int x, int y) const {
        x = std::min(std::max(x, 0), iWidth - 1);
        y = std::min(std::max(y, 0), iHeight - 1);
        const u8* t = &aTexels[static_cast<size_t>((y * iWidth + x) * 4)];
        return {{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f}};
    }
    Vec4 Nearest(float x, float y) const {
        return Texel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    Vec4 Wrapped(float u, float v) const {
        const int x = static_cast<int>(std::floor(u * iWidth)), y = static_cast<int>(std::floor(v * iHeight));
        return Texel(((x % iWidth) + iWidth) % iWidth, ((y % iHeight) + iHeight) % iHeight);
    }
};

// Bytes spread over the range, different for each seed.
Image SpreadImage(int width, int height, int seed) {
    return Image(width, height, [seed](int x, int y, u8* rgba) {
        for (int c = 0; c < 4; ++c) rgba[c] = static_cast<u8>((x * 61 + y * 97 + c * 53 + seed * 31 + x * y * 7) % 256);
    });
}

Vec4 Normalised3(const Vec4& a) {
    const float scale = 1.0f / std::sqrt(Dot3(a, a));
    return {{a.f[0] * scale, a.f[1] * scale, a.f[2] * scale, 0}};
}

class DepthProgramPixels : public SpecialProgramPixels {
protected:
    void TearDown() override {
        for (int unit = 0; unit < 3; ++unit) {
            glDriver.glActiveTextureARB(GL_TEXTURE0 + unit);
            glDriver.glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        }
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        if (!aNames.empty()) glDriver.glDeleteTextures(static_cast<GLsizei>(aNames.size()), aNames.data());
        SpecialProgramPixels::TearDown();
    }
    // Loads the image into a new texture of target bound to unit, with the filter (and repeat
    // wrapping for a 2D texture, clamping for a rectangle).
    void Bind(int unit, GLenum target, const Image& image, GLint filter) {
        GLuint name = 0;
        glDriver.glGenTextures(1, &name);
        aNames.push_back(name);
        glDriver.glActiveTextureARB(GL_TEXTURE0 + unit);
        glDriver.glBindTexture(target, name);
        glDriver.glTexImage2D(target, 0, GL_RGBA8, image.iWidth, image.iHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              image.aTexels.data());
        const GLint wrap = target == GL_TEXTURE_2D ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glDriver.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
        glDriver.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
    }
    // Draws the pair with its locals; false when the pair cannot be set up.
    bool DrawPair(u64 vertexId, u64 fragmentId, const std::vector<Vec4>& vertexLocals,
                  const std::vector<Vec4>& fragmentLocals) {
        if (!oDevice.SetupSpecialLinkedProgram(vertexId, fragmentId)) return false;
        Draw(NameIn(oDevice.oSpecialVertexPrograms, vertexId), NameIn(oDevice.oSpecialFragmentPrograms, fragmentId),
             vertexLocals.data(), static_cast<u32>(vertexLocals.size()), fragmentLocals.data(),
             static_cast<u32>(fragmentLocals.size()), kNoColor, kNoColor);
        return true;
    }
    // Every pixel against evaluate (given the pixel's normalised centre); the first mismatches
    // are reported.
    void CompareAll(const std::function<Vec4(float u, float v)>& evaluate, const char* name) {
        int failures = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const ::testing::AssertionResult match =
                    Matches(ReadPixel(x, y), evaluate((x + 0.5f) / kSize, (y + 0.5f) / kSize));
                if (!match && failures++ < 4)
                    ADD_FAILURE() << name << " at " << x << ", " << y << ": " << match.message();
            }
        }
    }

    static constexpr Vec4 kNoColor = {{0, 0, 0, 0}};
    std::vector<GLuint> aNames;
};

// The view distance of a window depth z with near n and far f.
float ViewDistance(float z, float n, float f) { return f * n / (f - z * (f - n)); }

// Depth of field in its four variants: 2D or rectangle colour (8 x 4) and depth (4 x 8), the
// rectangles read at the coordinate scaled by "uFPCustom2".
TEST_F(DepthProgramPixels, DepthOfFieldBlendsByTheDistanceFromTheFocusRange) {
    const float n = 1, f = 40, focus = 0.3f, range = 0.1f, opacity = 0.8f;
    const float t = (1 - range) * 2 * range;
    const Image colour = SpreadImage(8, 4, 1);
    // Depths from 0 to 1 in red, shuffled over the texels.
    const Image depth = Image(4, 8, [](int x, int y, u8* rgba) {
        rgba[0] = static_cast<u8>(((x * 8 + y) * 13 % 32) * 255 / 31);
        rgba[1] = rgba[2] = rgba[3] = 0;
    });
    const struct {
        u64 iId;
        bool bColourRect, bDepthRect;
    } variants[] = {{9, false, false}, {0x10009, true, false}, {0x20009, false, true}, {0x30009, true, true}};
    for (const auto& variant : variants) {
        if (variant.bColourRect) Bind(0, GL_TEXTURE_RECTANGLE_ARB, colour, GL_NEAREST);
        if (variant.bDepthRect) Bind(1, GL_TEXTURE_RECTANGLE_ARB, depth, GL_NEAREST);
        const std::vector<Vec4> fragment = {{{1 / focus, focus, 0, opacity}},
                                            {{1 / t, range, 1, opacity}},
                                            {{8, 4, 4, 8}},
                                            {{1 / n, -(f - n) / (f * n), 1 / (f - n), 0}}};
        ASSERT_TRUE(DrawPair(58, variant.iId, {{{0, 0, 0, 0}}, {{1, 1, 1, 1}}}, fragment)) << variant.iId;
        int nearCount = 0, farCount = 0;
        CompareAll(
            [&](float u, float v) {
                const Vec4 c = variant.bColourRect ? colour.Nearest(u * 8, v * 4) : oTextures.Sample(0, u, v);
                const float z = (variant.bDepthRect ? depth.Nearest(u * 4, v * 8) : oTextures.Sample(1, u, v)).f[0];
                const float d = ViewDistance(z, n, f) / (f - n);
                const float nearAmount = 1 - Clamp01(d / focus), farAmount = Clamp01(d - range) / t;
                nearCount += nearAmount > 0.05f;
                farCount += farAmount > 0.05f;
                return WithAlpha(c, Clamp01(nearAmount + farAmount) * opacity);
            },
            "depth of field");
        // Both ends of the focus range are reached.
        EXPECT_GT(nearCount, 0);
        EXPECT_GT(farCount, 0);
    }
}

// Packing: the four 8-bit channels read back as the linear depth L = view distance / far to
// within 3/65025 (the two first channels carry the value; the last two, from the fractions of
// 65025 L and 16581375 L, are at the limit of single precision). L is kept below 1: the far plane
// (z = 1, the sky) reads back just below 1, not as 0.
TEST_F(DepthProgramPixels, DepthPackingReadsBackAsTheLinearDepth) {
    const float n = 1, f = 100;
    // The spread image with its first column at the far plane.
    const Image depth = Image(5, 3, [](int x, int y, u8* rgba) {
        for (int c = 0; c < 4; ++c) rgba[c] = x == 0 ? 255 : static_cast<u8>((x * 61 + y * 97 + c * 53 + 93) % 256);
    });
    const std::vector<Vec4> fragment = {{{(f + n) / n * 0.5f, -(f - n) / n * 0.5f, 2, -1}},
                                        {{1, 255, 65025, 16581375}},
                                        {{1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0}}};
    for (const bool rect : {false, true}) {
        if (rect) Bind(0, GL_TEXTURE_RECTANGLE_ARB, depth, GL_NEAREST);
        const Vec4 scale = rect ? Vec4{{5, 3, 1, 1}} : Vec4{{1, 1, 1, 1}};
        ASSERT_TRUE(DrawPair(58, rect ? 0x1004C : 76, {{{0, 0, 0, 0}}, scale}, fragment));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
                const float z = (rect ? depth.Nearest(u * 5, v * 3) : oTextures.Sample(0, u, v)).f[0];
                const float linear = ViewDistance(z, n, f) / f;
                const Vec4 p = ReadPixel(x, y);
                const float unpacked = p.f[0] + p.f[1] / 255 + p.f[2] / 65025 + p.f[3] / 16581375;
                EXPECT_NEAR(unpacked, linear, 3.0f / 65025) << rect << " at " << x << ", " << y;
                if (z == 1.0f) {
                    EXPECT_LT(unpacked, 1.0f) << rect << " at " << x << ", " << y;
                }
            }
        }
    }
}

// Outline: the edge where the diagonal neighbours one texel away lie farther than the centre by the
// threshold's fraction of its distance, faded with the centre's distance.
TEST_F(DepthProgramPixels, DepthOutlineMarksTheNearSideOfDepthSteps) {
    const float n = 1, f = 60, fadeStart = 5, fadeEnd = 50, threshold = 0.3f;
    const Vec4 colour = {{0.9f, 0.2f, 0.4f, 0.75f}};
    const Image depth = SpreadImage(8, 8, 4);
    Bind(0, GL_TEXTURE_RECTANGLE_ARB, depth, GL_NEAREST);
    const std::vector<Vec4> fragment = {{{1 / n, -(f - n) / (f * n), 1 / (f - n), 0}},
                                        colour,
                                        {{fadeStart, 1 / (fadeEnd - fadeStart), 1, threshold}},
                                        {{1, 1, 0, 0}},
                                        {{1, 0, 0, 0}},
                                        {{1, -1, 0, 0}},
                                        {{0, 1, 0, 0}}};
    ASSERT_TRUE(DrawPair(58, 0x10025, {{{0, 0, 0, 0}}, {{8, 8, 1, 1}}}, fragment));
    int edges = 0;
    CompareAll(
        [&](float u, float v) {
            const float x = u * 8, y = v * 8;
            auto distance = [&](float dx, float dy) { return ViewDistance(depth.Nearest(x + dx, y + dy).f[0], n, f); };
            const float centre = distance(0, 0);
            const float a = 4 * centre - distance(1, 1) - distance(-1, -1) - distance(1, -1) - distance(-1, 1);
            const float edge = -a >= centre * threshold ? 1.0f : 0.0f;
            edges += edge > 0;
            const float fade = 1 - Clamp01((centre - fadeStart) / (fadeEnd - fadeStart));
            return WithAlpha(colour, edge * fade * colour.f[3]);
        },
        "outline");
    EXPECT_GT(edges, 0);
    EXPECT_LT(edges, kSize * kSize);
}

// The first antialiasing pass: the colour (or its square root) with sqrt(luma) in alpha; the black
// texel in the corner gives 0 through the reciprocal of 1 / sqrt.
TEST_F(DepthProgramPixels, LumaGoesIntoAlpha) {
    const Image image = Image(4, 4, [](int x, int y, u8* rgba) {
        for (int c = 0; c < 3; ++c) rgba[c] = x + y ? static_cast<u8>((x * 83 + y * 45 + c * 71) % 256) : 0;
        rgba[3] = 17;
    });
    Bind(0, GL_TEXTURE_RECTANGLE_ARB, image, GL_NEAREST);
    for (const bool root : {false, true}) {
        ASSERT_TRUE(DrawPair(53, root ? 0x1003E : 0x1003F, {{{0, 0, 0, 0}}, {{4, 4, 1, 1}}}, {}));
        CompareAll(
            [&](float u, float v) {
                Vec4 c = image.Nearest(u * 4, v * 4);
                c.f[3] = std::sqrt(Luma(c));
                if (root)
                    for (int i = 0; i < 3; ++i) c.f[i] = std::sqrt(c.f[i]);
                return c;
            },
            root ? "square root and luma" : "luma");
    }
}

// The antialiasing filter on a rectangle texture holding the luma in alpha. The pass reads it
// filtered linearly; here it is read nearest, since on a noisy image the edge direction is so
// sensitive to the lumas that the 8-bit weights of the device's filtering move the far taps. The
// texel scale 7 keeps every corner and clamped tap off the texel borders.
TEST_F(DepthProgramPixels, AntialiasingPicksTheTwoOrFourTapAverage) {
    const Image image = SpreadImage(8, 8, 5);
    Bind(0, GL_TEXTURE_RECTANGLE_ARB, image, GL_NEAREST);
    const std::vector<Vec4> vertex = {{{0, 0, 0, 0}}, {{7, 7, 1, 1}}, {{0.5f, 0.5f, 1, 1}}};
    ASSERT_TRUE(DrawPair(54, 0x10040, vertex, {{{2, 2, 0.5f, 0.5f}}}));
    int twoTaps = 0, fourTaps = 0;
    CompareAll(
        [&](float u, float v) {
            const float x = u * 7, y = v * 7;
            const float nw = image.Nearest(x - 0.5f, y + 0.5f).f[3];
            const float ne = image.Nearest(x + 0.5f, y + 0.5f).f[3] + 0.0026f;
            const float sw = image.Nearest(x - 0.5f, y - 0.5f).f[3];
            const float se = image.Nearest(x + 0.5f, y - 0.5f).f[3];
            const float m = image.Nearest(x, y).f[3];
            const float minCorners = std::min(std::min(nw, ne), std::min(sw, se));
            const float maxCorners = std::max(std::max(nw, ne), std::max(sw, se));
            const float lumaMin = std::min(minCorners, m), lumaMax = std::max(maxCorners, m);
            Vec4 dir = Normalised3({{-nw - ne + sw + se, nw - ne + sw - se, 0.0001f, 0}});
            const float reduce = 1 / (8 * std::min(std::fabs(dir.f[0]), std::fabs(dir.f[1])));
            const float dir2x = std::min(std::max(dir.f[0] * reduce, -2.0f), 2.0f);
            const float dir2y = std::min(std::max(dir.f[1] * reduce, -2.0f), 2.0f);
            const Vec4 a = Scale(Add(image.Nearest(x - dir.f[0] * 0.5f, y - dir.f[1] * 0.5f),
                                     image.Nearest(x + dir.f[0] * 0.5f, y + dir.f[1] * 0.5f)),
                                 0.5f);
            const Vec4 b =
                Add(Scale(Add(image.Nearest(x - dir2x * 2, y - dir2y * 2), image.Nearest(x + dir2x * 2, y + dir2y * 2)),
                          0.25f),
                    Scale(a, 0.5f));
            const bool useA =
                b.f[3] < minCorners || b.f[3] >= maxCorners || lumaMax - lumaMin < std::max(0.125f * maxCorners, 0.05f);
            (useA ? twoTaps : fourTaps)++;
            return useA ? a : b;
        },
        "antialiasing");
    EXPECT_GT(twoTaps, 0);
    EXPECT_GT(fourTaps, 0);
}

// ---- Ambient occlusion ------------------------------------------------------------------------

// A perspective projection (60 degrees, square, near 1, far 100) by rows, and its inverse.
struct Projection {
    Vec4 aRows[4];
    Vec4 aInverseRows[4];
    Projection() {
        const float n = 1, f = 100, a = 1 / std::tan(0.5236f), c = -(f + n) / (f - n), d = -2 * f * n / (f - n);
        aRows[0] = {{a, 0, 0, 0}};
        aRows[1] = {{0, a, 0, 0}};
        aRows[2] = {{0, 0, c, d}};
        aRows[3] = {{0, 0, -1, 0}};
        aInverseRows[0] = {{1 / a, 0, 0, 0}};
        aInverseRows[1] = {{0, 1 / a, 0, 0}};
        aInverseRows[2] = {{0, 0, 0, -1}};
        aInverseRows[3] = {{0, 0, 1 / d, c / d}};
    }
};

// What the occlusion pass feeds its programs: packed depth (8 x 8, a bumpy surface 5 to 7 units
// away), normals (16 x 16, tilted about +z), noise (4 x 4, one texel per normals texel) and a kernel.
struct OcclusionScene {
    static constexpr float kFar = 100, kRadius = 0.6f, kStrength = 1.5f, kBias = 0.02f, kFadeStart = 4, kFadeEnd = 9;
    Image oDepth = Image(8, 8, [](int x, int y, u8* rgba) {
        const float linear = (6 + 0.9f * std::sin(x * 1.7f) * std::cos(y * 1.3f)) / kFar;
        const float scaled[4] = {linear, linear * 255, linear * 65025, 0};
        for (int c = 0; c < 4; ++c) rgba[c] = static_cast<u8>((scaled[c] - std::floor(scaled[c])) * 255);
    });
    Image oNormals = Image(16, 16, [](int x, int y, u8* rgba) {
        rgba[0] = static_cast<u8>(127 + 60 * std::sin(x * 0.9f + y));
        rgba[1] = static_cast<u8>(127 + 60 * std::cos(y * 0.7f - x));
        rgba[2] = 230;
        rgba[3] = 255;
    });
    Image oNoise = SpreadImage(4, 4, 6);
    Projection oProjection;
    Vec4 aKernel[32];
    Vec4 oColour = {{0.2f, 0.3f, 0.5f, 0}};

    OcclusionScene() {
        for (int i = 0; i < 32; ++i) {
            const float angle = i * 2.4f, spread = 0.3f + 0.6f * ((i * 7) % 11) / 10.0f;
            const float length = 0.2f + 0.8f * ((i * 5) % 13) / 12.0f;
            aKernel[i] = {{std::cos(angle) * spread * length, std::sin(angle) * spread * length,
                           std::sqrt(1 - spread * spread) * length, 0}};
        }
    }
    std::vector<Vec4> VertexLocals() const {
        std::vector<Vec4> locals = {{{2, -1, 1, 0}}, {{8, 8, 1, 1}}, {{16 / 4.0f, 16 / 4.0f, 1, 1}}};
        for (const Vec4& row : oProjection.aInverseRows) locals.push_back(row);
        locals.push_back({{16, 16, 1, 1}});
        return locals;
    }
    std::vector<Vec4> FragmentLocals(u32 samples) const {
        std::vector<Vec4> locals = {{{8, 8, 0, kRadius}},
                                    {{kFar, 1 / kRadius, 0.5f, kStrength / samples}},
                                    {{1, kBias, 2, 0}},
                                    oProjection.aRows[0],
                                    oProjection.aRows[1],
                                    oProjection.aRows[3],
                                    {{kFadeStart, 1 / (kFadeEnd - kFadeStart), 0, 0}},
                                    {{1, 1 / 255.0f, 1 / 65025.0f, 1 / 16581375.0f}},
                                    oColour};
        locals.insert(locals.end(), aKernel, aKernel + samples);
        return locals;
    }
    float Unpack(const Vec4& texel) const {
        return Dot4(texel, {{1, 1 / 255.0f, 1 / 65025.0f, 1 / 16581375.0f}}) * kFar;
    }
    // The occlusion term of the pixel at (u, v).
    float Occlusion(float u, float v, u32 samples) const {
        const Vec4 screen = {{2 * u - 1, 2 * v - 1, -1, 1}};
        const Vec4 ray = {{Dot4(oProjection.aInverseRows[0], screen), Dot4(oProjection.aInverseRows[1], screen),
                           Dot4(oProjection.aInverseRows[2], screen), 0}};
        const float depth = Unpack(oDepth.Nearest(u * 8, v * 8));
        const Vec4 origin = Scale(ray, depth);
        const float fade = 1 - Clamp01((depth - kFadeStart) / (kFadeEnd - kFadeStart));
        const Vec4 normal = Normalised3(Add(Scale(oNormals.Nearest(u * 16, v * 16), 2), {{-1, -1, -1, -1}}));
        const Vec4 noise = Add(Scale(oNoise.Wrapped(u * 4, v * 4), 2), {{-1, -1, -1, -1}});
        const Vec4 tangent = Normalised3(Add(noise, Scale(normal, -Dot3(normal, noise))));
        const Vec4 bitangent = {{tangent.f[1] * normal.f[2] - tangent.f[2] * normal.f[1],
                                 tangent.f[2] * normal.f[0] - tangent.f[0] * normal.f[2],
                                 tangent.f[0] * normal.f[1] - tangent.f[1] * normal.f[0], 0}};
        float sum = 0;
        for (u32 i = 0; i < samples; ++i) {
            const Vec4& k = aKernel[i];
            Vec4 s =
                Add(origin,
                    Scale(Add(Add(Scale(tangent, k.f[0]), Scale(bitangent, k.f[1])), Scale(normal, k.f[2])), kRadius));
            s.f[3] = 1;
            const float w = Dot4(oProjection.aRows[3], s);
            const float x = (Dot4(oProjection.aRows[0], s) / w * 0.5f + 0.5f) * 8;
            const float y = (Dot4(oProjection.aRows[1], s) / w * 0.5f + 0.5f) * 8;
            const float sampled = Unpack(oDepth.Nearest(x, y)) + kBias;
            if (sampled < -s.f[2]) sum += 1 - Clamp01(std::fabs(sampled - depth) / kRadius);
        }
        return Clamp01(sum * kStrength / samples) * fade;
    }
};

TEST_F(DepthProgramPixels, AmbientOcclusionDarkensByTheOccludedKernelSamples) {
    const OcclusionScene scene;
    Bind(0, GL_TEXTURE_RECTANGLE_ARB, scene.oDepth, GL_NEAREST);
    Bind(1, GL_TEXTURE_RECTANGLE_ARB, scene.oNormals, GL_NEAREST);
    Bind(2, GL_TEXTURE_2D, scene.oNoise, GL_NEAREST);
    for (const auto& program : kOcclusionPrograms) {
        ASSERT_TRUE(DrawPair(55, program.iId, scene.VertexLocals(), scene.FragmentLocals(program.iSamples)))
            << program.iSamples;
        int occluded = 0;
        CompareAll(
            [&](float u, float v) {
                const float occlusion = scene.Occlusion(u, v, program.iSamples);
                occluded += occlusion > 0.05f;
                const Vec4 white = {{1, 1, 1, 1}};
                return WithAlpha(Add(Scale(scene.oColour, occlusion), Scale(white, 1 - occlusion)), 1);
            },
            (std::to_string(program.iSamples) + " samples").c_str());
        EXPECT_GT(occluded, 0) << program.iSamples;
        EXPECT_LT(occluded, kSize * kSize) << program.iSamples;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
