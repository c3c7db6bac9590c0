// The built-in special programs: the texts fixed to the byte, the identifier tables, every text
// compiled by the device on llvmpipe, and the pixels of each program on a quad against the same
// program evaluated on the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPixelFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SpecialProgramTest;

const char* const kMvpRows =
    "PARAM uVPModelViewProjRow0 = state.matrix.mvp.row[0];\n"
    "PARAM uVPModelViewProjRow1 = state.matrix.mvp.row[1];\n"
    "PARAM uVPModelViewProjRow2 = state.matrix.mvp.row[2];\n"
    "PARAM uVPModelViewProjRow3 = state.matrix.mvp.row[3];\n";
const char* const kPosition =
    "DP4 result.position.x, uVPModelViewProjRow0, aPosition;\n"
    "DP4 result.position.y, uVPModelViewProjRow1, aPosition;\n"
    "DP4 result.position.z, uVPModelViewProjRow2, aPosition;\n"
    "DP4 result.position.w, uVPModelViewProjRow3, aPosition;\n";

TEST(GFXSpecialProgramTexts, TheFixedTextsAreExact) {
    const std::string vertex9 =
        std::string("!!ARBvp1.0\nATTRIB aPosition = vertex.position;\n") + kMvpRows + kPosition + "END\n";
    const std::string vertex58 = std::string(
                                     "!!ARBvp1.0\n"
                                     "ATTRIB aPosition = vertex.position;\n"
                                     "ATTRIB aTexCoord0 = vertex.texcoord[0];\n") +
                                 kMvpRows +
                                 "PARAM uVPCustom0 = program.local[0];\n"
                                 "PARAM uVPCustom1 = program.local[1];\n"
                                 "OUTPUT vTexCoord0 = result.texcoord[0];\n" +
                                 kPosition + "MAD  vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;\nEND\n";
    const char* fragment1 =
        "!!ARBfp1.0\n"
        "OPTION ARB_precision_hint_fastest;\n"
        "PARAM uFPConstant0 = { 0.299, 0.587, 0.114, 1.0 };\n"
        "PARAM uFPCustom0 = program.local[0];\n"
        "TEMP temp;\n"
        "TEMP temp2;\n"
        "TEX temp, fragment.texcoord[0], texture[0], 2D;\n"
        "DP3 temp2, temp, uFPConstant0;\n"
        "MUL result.color.xyz, temp2, uFPCustom0;\n"
        "MOV result.color.w, uFPCustom0.w;\n"
        "END\n";
    const char* fragment13 =
        "!!ARBfp1.0\n"
        "OPTION ARB_fog_exp;\n"
        "OPTION ARB_precision_hint_fastest;\n"
        "PARAM  uFPConstant0 = { 1.0, 1.0, 1.0, 0.0 };\n"
        "PARAM uFPCustom0 = program.local[0];\n"
        "PARAM uFPCustom1 = program.local[1];\n"
        "PARAM uFPCustom2 = program.local[2];\n"
        "ATTRIB vTexCoord0   = fragment.texcoord[0];\n"
        "ATTRIB vEyePos      = fragment.texcoord[7];\n"
        "TEMP t0;\n"
        "TEMP tX;\n"
        "TEX t0, vTexCoord0, texture[0], 2D;\n"
        "SUB tX.x, vTexCoord0.z, uFPCustom1.w;\n"
        "SLT t0.x, t0.x, tX.x;\n"
        "ADD tX.x, t0.x, uFPCustom2.w;\n"
        "KIL tX.x;\n"
        "SUB     tX.y, -vEyePos.z, uFPCustom1.x;\n"
        "MUL_SAT tX.y, tX.y, uFPCustom1.y;\n"
        "SUB     tX.y, uFPCustom2.x, tX.y;\n"
        "LRP  result.color, tX.y, uFPCustom0, uFPConstant0;\n"
        "END\n";
    const char* fragment95 =
        "!!ARBfp1.0\n"
        "OPTION ARB_precision_hint_fastest;\n"
        "PARAM uFPConstant0 = { 0.25, 0.25, 0.25, 0.25 };\n"
        "TEMP t0;\n"
        "TEMP t1;\n"
        "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
        "MUL t1, t0, uFPConstant0;\n"
        "TEX t0, fragment.texcoord[1], texture[0], 2D;\n"
        "MAD t1, t0, uFPConstant0, t1;\n"
        "TEX t0, fragment.texcoord[2], texture[0], 2D;\n"
        "MAD t1, t0, uFPConstant0, t1;\n"
        "TEX t0, fragment.texcoord[3], texture[0], 2D;\n"
        "MAD t1, t0, uFPConstant0, t1;\n"
        "MOV  result.color, t1;\n"
        "END\n";
    EXPECT_EQ(GFXSpecialProgramTexts::GetVertexText(9), vertex9);
    EXPECT_EQ(GFXSpecialProgramTexts::GetVertexText(58), vertex58);
    EXPECT_EQ(GFXSpecialProgramTexts::GetVertexText(53), vertex58);
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(1), fragment1);
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(13), fragment13);
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(95), fragment95);
}

TEST(GFXSpecialProgramTexts, IdentifiersWithoutAProgramGiveTheEmptyTextOrNone) {
    for (const u64 id : {50ull, 51ull, 56ull, 57ull, 62ull, 64ull, 65536ull, 1ull << 32})
        EXPECT_STREQ(GFXSpecialProgramTexts::GetVertexText(id), "") << id;
    // The fragment table's empty entries, the receivers of packed-depth maps among them. 55 and
    // 100, the 2D modulate programs, do have a text: the 2D drawing asks for them.
    const u64 empty[] = {10, 16, 17, 19, 20, 27, 28, 30, 31, 36, 45, 46, 51, 52, 53, 54, 62, 63, 64,
                         67, 68, 69, 70, 71, 72, 79, 87, 88, 89, 90, 91, 92};
    for (const u64 id : empty) EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(id), "") << id;
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(101), "END");
    // The programs that exist only for rectangle textures have no 2D entry at all.
    for (const u64 id : {35ull, 37ull, 73ull, 74ull, 75ull, 102ull, 65601ull, 196619ull, (1ull << 32) | 1})
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(id), nullptr) << id;
    // Texture × vertex colour serves three identifiers with one text.
    EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(44), GFXSpecialProgramTexts::GetFragmentText(65));
    EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(44), GFXSpecialProgramTexts::GetFragmentText(98));
}

// 65536 + n reads its first texture as a rectangle: the full-screen and 2D programs, and the
// programs that exist only for rectangle textures (ambient occlusion 35 and 73 to 75, the depth
// outline 37, the 2D modulate 55, the smart blur 59). 131072 + n and 196608 + n, the second or
// both textures as rectangles, exist for the saturation and depth blend passes, and the latter
// for the velocity blur.
TEST(GFXSpecialProgramTexts, TheRectangleVariantsThatExist) {
    const u64 first[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 35, 37, 40, 45, 55, 57, 58, 59, 60, 61,
                         62, 63, 64, 66, 73, 74, 75, 76, 77, 78, 80, 93, 94, 95, 96, 97, 99, 101};
    for (u64 n = 0; n <= 101; ++n) {
        const bool listed = std::find(std::begin(first), std::end(first), n) != std::end(first);
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(65536 + n) != nullptr, listed) << n;
    }
    for (u64 n = 0; n <= 11; ++n) {
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(131072 + n) != nullptr, n == 8 || n == 9) << n;
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(196608 + n) != nullptr, n == 8 || n == 9 || n == 10) << n;
    }
    // The 2D text's variant samples its texture as a rectangle, and needs them.
    std::string text = GFXSpecialProgramTexts::GetFragmentText(99);
    const std::string::size_type at = text.find(", 2D;");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, ", RECT;");
    u8 needs = 0;
    const char* variant = GFXSpecialProgramTexts::GetFragmentText(65536 + 99, &needs);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant, text);
    EXPECT_EQ(needs, GFXSpecialProgramTexts::kNeedsRectangleTextures);
}

const u64 kVertexIds[] = {1, 2, 5, 7, 9, 53, 58, 59, 60, 61};
const u64 kFragmentIds[] = {0,  1,  2,  3,  6,  7,  13, 40, 41, 42, 43, 44, 57,
                            58, 60, 61, 65, 66, 80, 94, 95, 96, 97, 98, 99, 65536 + 99};

// The device makes every built-in program itself, each compiling without an error position.
TEST_F(SpecialProgramsGL, EveryTextCompilesOnTheDevice) {
    ASSERT_TRUE(oDevice.oCaps.bVertexPrograms && oDevice.oCaps.bFragmentPrograms);
    for (const u64 id : kVertexIds) ASSERT_TRUE(Compiles(id, false));
    for (const u64 id : kFragmentIds) ASSERT_TRUE(Compiles(id, true));
    ExpectOnlyCreations();
    EXPECT_EQ(oDevice.oSpecialVertexPrograms.GetCount(), sizeof(kVertexIds) / sizeof(kVertexIds[0]));
    // The shared text still gets one program per identifier.
    EXPECT_EQ(oDevice.oSpecialFragmentPrograms.GetCount(), sizeof(kFragmentIds) / sizeof(kFragmentIds[0]));
    EXPECT_NE(NameIn(oDevice.oSpecialFragmentPrograms, 44), NameIn(oDevice.oSpecialFragmentPrograms, 65));

    // What has no program cannot be set up; the empty vertex text is refused by the driver.
    EXPECT_TRUE(oDevice.SetupSpecialLinkedProgram(58, 60));
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(50, 60));
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(58, 64));
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(58, 65601));
    EXPECT_FALSE(oDevice.SetupSpecialLinkedProgram(58, 101));
}

// ---- Pixels against the processor -----------------------------------------------------------

// What one program pair sees: its locals, the vertex colour and material emission, the textures.
struct Inputs {
    Vec4 aVertexLocals[6];
    Vec4 aFragmentLocals[2];
    Vec4 oColor;
    Vec4 oEmission;
    const Textures* pTextures;
};

// The high pass with the threshold "uFPCustom0".x and the weights and colouring of "uFPCustom1".
Vec4 HighPass(const Inputs& in, const Vec4& c) {
    return HighPass(c, in.aFragmentLocals[0].f[0], in.aFragmentLocals[1]);
}
// The full-screen coordinate of vertex 58.
Vec4 FullScreen(const Inputs& in, int unit, float u, float v) {
    return in.pTextures->Sample(unit, u * in.aVertexLocals[1].f[0] + in.aVertexLocals[0].f[0],
                                v * in.aVertexLocals[1].f[1] + in.aVertexLocals[0].f[1]);
}
// The second coordinate of vertex 8.
Vec4 SecondSet(const Inputs& in, int unit, float u, float v) {
    return in.pTextures->Sample(unit, u * in.aVertexLocals[3].f[0] + in.aVertexLocals[2].f[0],
                                v * in.aVertexLocals[3].f[1] + in.aVertexLocals[2].f[1]);
}
// The four-tap mean of vertex 60 and fragment 95: tap k at the coordinate × local 4 + local k.
Vec4 FourTaps(const Inputs& in, float u, float v) {
    const Vec4& scale = in.aVertexLocals[4];
    Vec4 sum = {{0, 0, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const Vec4& o = in.aVertexLocals[k];
        sum = Add(sum, Scale(in.pTextures->Sample(0, u * scale.f[0] + o.f[0], v * scale.f[1] + o.f[1]), 0.25f));
    }
    return sum;
}
// The seven-tap blur of vertex 1 or 2 and fragment 3.
Vec4 Blur(const Inputs& in, float u, float v, bool vertical) {
    const Vec4& offsets = in.aVertexLocals[0];
    const Vec4& weights = in.aFragmentLocals[0];
    Vec4 sum = {{0, 0, 0, 0}};
    for (int k = -3; k <= 3; ++k) {
        const float offset = k == 0 ? 0.0f : (k < 0 ? -1.0f : 1.0f) * offsets.f[std::abs(k) - 1];
        const float su = u * in.aVertexLocals[1].f[0] + (vertical ? 0.0f : offset);
        const float sv = v * in.aVertexLocals[1].f[1] + (vertical ? offset : 0.0f);
        sum = Add(sum, Scale(in.pTextures->Sample(0, su, sv), weights.f[std::abs(k)]));
    }
    return WithAlpha(sum, in.aFragmentLocals[1].f[3]);
}
// The 2D coordinate of vertex 7: the rows of locals 0 and 1 applied to (u, v, 0, 1).
Vec4 Sample2D(const Inputs& in, float u, float v) {
    const Vec4& r0 = in.aVertexLocals[0];
    const Vec4& r1 = in.aVertexLocals[1];
    return in.pTextures->Sample(0, r0.f[0] * u + r0.f[1] * v + r0.f[3], r1.f[0] * u + r1.f[1] * v + r1.f[3]);
}

struct PixelCase {
    const char* szName;
    u64 iVertexId;
    u64 iFragmentId;
    Inputs oInputs;
    Vec4 (*pEvaluate)(const Inputs& in, float u, float v);
};

const Vec4 kColor = {{0.5f, 0.25f, 1.0f, 0.5f}};
const Vec4 kEmission = {{0.25f, 0.5f, 0.125f, 0.75f}};
const Vec4 kIdentity[2] = {{{0, 0, 0, 0}}, {{1, 1, 1, 1}}};
const Vec4 kZoom[2] = {{{0.25f, 0.5f, 0, 0}}, {{0.5f, 0.5f, 1, 1}}};
const Vec4 kNone = {{0, 0, 0, 0}};

std::vector<PixelCase> PixelCases(const Textures* textures) {
    const Inputs zoom = {{kZoom[0], kZoom[1]}, {kNone, kNone}, kColor, kEmission, textures};
    auto withFragment = [&zoom](Vec4 c0, Vec4 c1) {
        Inputs in = zoom;
        in.aFragmentLocals[0] = c0;
        in.aFragmentLocals[1] = c1;
        return in;
    };
    // Offsets of a half texel for the downsamples, of whole texels for the blurs.
    // High passes: threshold 0.45, alpha or persistence 0.6, colouring 0.5.
    const Vec4 kThreshold = {{0.45f, 0, 1, 0.6f}}, kLumaColouring = {{0.299f, 0.587f, 0.114f, 0.5f}};
    Inputs downsample = withFragment(kThreshold, kLumaColouring);
    downsample.aVertexLocals[0] = {{-0.125f, -0.125f, 0, 0}};
    downsample.aVertexLocals[1] = {{0.125f, -0.125f, 0, 0}};
    downsample.aVertexLocals[2] = {{0.125f, 0.125f, 0, 0}};
    downsample.aVertexLocals[3] = {{-0.125f, 0.125f, 0, 0}};
    downsample.aVertexLocals[4] = kIdentity[1];
    // The previous bloom of vertex 61's fifth coordinate, half as large.
    downsample.aVertexLocals[5] = {{0.5f, 0.5f, 1, 1}};
    Inputs blur = withFragment({{0.4f, 0.2f, 0.1f, 0.05f}}, {{0, 0, 0, 0.7f}});
    blur.aVertexLocals[0] = {{0.25f, 0.5f, 0.75f, 0}};
    blur.aVertexLocals[1] = kIdentity[1];
    // A 2D transform: u' = 0.5 u + 0.25, v' = 1 - v.
    Inputs twoD = zoom;
    twoD.aVertexLocals[0] = {{0.5f, 0, 0, 0.25f}};
    twoD.aVertexLocals[1] = {{0, -1, 0, 1}};
    Inputs plain = {{kIdentity[0], kIdentity[1]}, {kNone, kNone}, kColor, kEmission, textures};
    // Vertex 8: the zoom, and the second texture over a moved, smaller area.
    auto twoSets = [&withFragment](Vec4 c0, Vec4 c1) {
        Inputs in = withFragment(c0, c1);
        in.aVertexLocals[2] = {{0.1f, 0.3f, 0, 0}};
        in.aVertexLocals[3] = {{0.75f, 0.5f, 1, 1}};
        return in;
    };

    return {
        {"position and black", 9, 43, plain,
         [](const Inputs&, float, float) {
             return Vec4{{0, 0, 0, 1}};
         }},
        {"copy", 58, 60, zoom, [](const Inputs& in, float u, float v) { return FullScreen(in, 0, u, v); }},
        {"copy through 53", 53, 60, zoom, [](const Inputs& in, float u, float v) { return FullScreen(in, 0, u, v); }},
        {"alpha copy", 58, 57, zoom,
         [](const Inputs& in, float u, float v) {
             const float a = FullScreen(in, 0, u, v).f[3];
             return Vec4{{a, a, a, a}};
         }},
        {"bypass copy", 58, 6, withFragment({{0, 0, 0, 0.3f}}, kNone),
         [](const Inputs& in, float u, float v) { return WithAlpha(FullScreen(in, 0, u, v), 0.3f); }},
        {"luminance", 58, 0, withFragment({{0.2f, 0.5f, 0.3f, 0.6f}}, kNone),
         [](const Inputs& in, float u, float v) {
             const Vec4 t = FullScreen(in, 0, u, v);
             const float l = 0.2f * t.f[0] + 0.5f * t.f[1] + 0.3f * t.f[2];
             return Vec4{{l, l, l, 0.6f}};
         }},
        {"monochrome", 58, 1, withFragment({{1, 0.5f, 0.25f, 0.75f}}, kNone),
         [](const Inputs& in, float u, float v) {
             return WithAlpha(Scale(in.aFragmentLocals[0], Luma(FullScreen(in, 0, u, v))), 0.75f);
         }},
        {"monochrome blend", 58, 66, withFragment({{1, 0.8f, 0.6f, 0.5f}}, kNone),
         [](const Inputs& in, float u, float v) {
             const Vec4 t = FullScreen(in, 0, u, v);
             const Vec4 m = Scale(in.aFragmentLocals[0], Luma(t));
             return WithAlpha(Add(Scale(m, 0.5f), Scale(t, 0.5f)), 1);
         }},
        {"contrast", 58, 2, withFragment({{0.5f, 0.5f, 0.5f, 0}}, {{1.5f, 2, 0.5f, 0}}),
         [](const Inputs& in, float u, float v) {
             const Vec4 t = FullScreen(in, 0, u, v);
             Vec4 c;
             for (int i = 0; i < 3; ++i)
                 c.f[i] = std::min(std::max((t.f[i] - 0.5f) * in.aFragmentLocals[1].f[i] + t.f[i], 0.0f), 1.0f);
             c.f[3] = 1;
             return c;
         }},
        {"gamma", 58, 61, withFragment({{2.2f, 0, 0, 0}}, kNone),
         [](const Inputs& in, float u, float v) {
             const Vec4 t = FullScreen(in, 0, u, v);
             return Vec4{{std::pow(t.f[0], 2.2f), std::pow(t.f[1], 2.2f), std::pow(t.f[2], 2.2f), t.f[3]}};
         }},
        {"high pass", 58, 7, withFragment(kThreshold, kLumaColouring),
         [](const Inputs& in, float u, float v) { return WithAlpha(HighPass(in, FullScreen(in, 0, u, v)), 0.6f); }},
        {"high pass in grey", 58, 7, withFragment({{0.3f, 0.3f, 0.3f, 0.2f}}, {{0.299f, 0.587f, 0.114f, 0}}),
         [](const Inputs& in, float u, float v) { return WithAlpha(HighPass(in, FullScreen(in, 0, u, v)), 0.2f); }},
        {"high pass over the bloom", 8, 80, twoSets(kThreshold, kLumaColouring),
         [](const Inputs& in, float u, float v) {
             return WithAlpha(Max(HighPass(in, FullScreen(in, 0, u, v)), Scale(SecondSet(in, 1, u, v), 0.6f)), 1);
         }},
        {"bloom composite", 8, 94, twoSets({{0.6f, 0.5f, 1, 0}}, kNone),
         [](const Inputs& in, float u, float v) {
             return WithAlpha(Add(Scale(FullScreen(in, 0, u, v), 0.6f), Scale(SecondSet(in, 1, u, v), 0.5f)), 1);
         }},
        {"soft shadow", 58, 58, withFragment({{0.2f, 0.3f, 0.4f, 0.5f}}, kNone),
         [](const Inputs& in, float u, float v) {
             const float r = FullScreen(in, 0, u, v).f[0];
             return Add(Scale(in.aFragmentLocals[0], r), Scale(Vec4{{1, 1, 1, 1}}, 1 - r));
         }},
        {"horizontal blur", 1, 3, blur, [](const Inputs& in, float u, float v) { return Blur(in, u, v, false); }},
        {"vertical blur", 2, 3, blur, [](const Inputs& in, float u, float v) { return Blur(in, u, v, true); }},
        {"downsample", 60, 95, downsample, [](const Inputs& in, float u, float v) { return FourTaps(in, u, v); }},
        {"downsample with high pass", 61, 97, downsample,
         [](const Inputs& in, float u, float v) { return WithAlpha(HighPass(in, FourTaps(in, u, v)), 0.6f); }},
        {"downsample with high pass over the bloom", 61, 96, downsample,
         [](const Inputs& in, float u, float v) {
             const Vec4 bloom = Scale(in.pTextures->Sample(1, u * 0.5f, v * 0.5f), 0.6f);
             return WithAlpha(Max(HighPass(in, FourTaps(in, u, v)), bloom), 1);
         }},
        {"particles 44", 5, 44, plain,
         [](const Inputs& in, float u, float v) { return Mul(in.pTextures->Sample(0, u, v), in.oColor); }},
        {"particles 65", 5, 65, plain,
         [](const Inputs& in, float u, float v) { return Mul(in.pTextures->Sample(0, u, v), in.oColor); }},
        {"trails 98", 5, 98, plain,
         [](const Inputs& in, float u, float v) { return Mul(in.pTextures->Sample(0, u, v), in.oColor); }},
        {"particles' colour", 5, 41, plain, [](const Inputs& in, float, float) { return in.oColor; }},
        {"2D doubled", 7, 40, twoD,
         [](const Inputs& in, float u, float v) {
             return Mul(Mul(Sample2D(in, u, v), in.oEmission), Vec4{{2, 2, 2, 1}});
         }},
        {"2D colour doubled", 7, 42, twoD, [](const Inputs& in, float, float) { return Scale(in.oEmission, 2); }},
        {"2D text", 7, 99, twoD,
         [](const Inputs& in, float u, float v) {
             return WithAlpha(Scale(in.oEmission, 2), Sample2D(in, u, v).f[3] * in.oEmission.f[3]);
         }},
        {"flat colour", 59, 41, plain, [](const Inputs& in, float, float) { return in.oEmission; }},
    };
}

TEST_F(SpecialProgramPixels, EachProgramDrawsWhatTheProcessorEvaluates) {
    const int points[][2] = {{0, 0}, {3, 12}, {6, 9}, {9, 2}, {12, 6}, {15, 15}};
    for (const PixelCase& c : PixelCases(&oTextures)) {
        ASSERT_TRUE(oDevice.SetupSpecialLinkedProgram(c.iVertexId, c.iFragmentId)) << c.szName;
        Draw(NameIn(oDevice.oSpecialVertexPrograms, c.iVertexId),
             NameIn(oDevice.oSpecialFragmentPrograms, c.iFragmentId), c.oInputs.aVertexLocals, 6,
             c.oInputs.aFragmentLocals, 2, c.oInputs.oColor, c.oInputs.oEmission);
        for (const auto& p : points) {
            const float u = (p[0] + 0.5f) / kSize, v = (p[1] + 0.5f) / kSize;
            EXPECT_TRUE(Matches(ReadPixel(p[0], p[1]), c.pEvaluate(c.oInputs, u, v)))
                << c.szName << " at " << p[0] << ", " << p[1];
        }
    }
}

// The shadow receiver reads the shadow-map depth in red, the fragment's depth in coordinate 0's z
// and the eye position in coordinate 7: lit fragments are discarded, shadowed ones fade from the
// shadow colour to white with the eye distance.
TEST_F(SpecialProgramPixels, TheShadowReceiverKeepsOnlyShadowedFragments) {
    const char* vertexText =
        "!!ARBvp1.0\n"
        "PARAM mvp[4] = { state.matrix.mvp };\n"
        "PARAM zero = { 0.0, 0.0, 0.0, 0.0 };\n"
        "DP4 result.position.x, mvp[0], vertex.position;\n"
        "DP4 result.position.y, mvp[1], vertex.position;\n"
        "DP4 result.position.z, mvp[2], vertex.position;\n"
        "DP4 result.position.w, mvp[3], vertex.position;\n"
        "MOV result.texcoord[0], vertex.texcoord[0];\n"
        "MOV result.texcoord[7], program.local[0];\n"
        "MOV result.fogcoord.x, zero.x;\n"
        "END\n";
    GFXDevice::VertexProgram vertex = {};
    ASSERT_TRUE(oDevice.CompileVertexProgram(vertex, vertexText, nullptr));
    ASSERT_TRUE(oDevice.CreateSpecialFragmentProgram(13, nullptr));
    const Vec4 eye[1] = {{{0, 0, -5, 1}}};
    // Shadow colour; near distance, fade scale and depth bias; fade start and the kill offset.
    const Vec4 locals[3] = {{{0.2f, 0.4f, 0.6f, 0.8f}}, {{2, 0.25f, 0, 0.05f}}, {{1, 0, 0, -0.5f}}};
    const struct {
        float fDepth;
        bool bShadowed;
    } cases[] = {{0.95f, true}, {0.02f, false}};
    // fade = start - saturate((-eye z - near) × scale), from the shadow colour to white.
    const float fade = locals[2].f[0] - std::min(std::max((5.0f - locals[1].f[0]) * locals[1].f[1], 0.0f), 1.0f);
    const Vec4 shadow = Add(Scale(locals[0], fade), Scale(Vec4{{1, 1, 1, 0}}, 1 - fade));
    for (const auto& c : cases) {
        Draw(GFXDeviceGL_GetGLName(vertex.hHandle), NameIn(oDevice.oSpecialFragmentPrograms, 13), eye, 1, locals, 3,
             kColor, kEmission, c.fDepth);
        int shadowedCount = 0;
        for (int x = 0; x < kSize; x += 3) {
            for (int y = 0; y < kSize; y += 3) {
                const Vec4 map = oTextures.Sample(0, (x + 0.5f) / kSize, (y + 0.5f) / kSize);
                const bool shadowed = map.f[0] < c.fDepth - locals[1].f[3];
                shadowedCount += shadowed;
                EXPECT_TRUE(Matches(ReadPixel(x, y), shadowed ? shadow : kNone)) << x << ", " << y;
            }
        }
        EXPECT_EQ(shadowedCount > 0, c.bShadowed);
    }
    oDevice.DestroyVertexProgram(vertex.hHandle);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
