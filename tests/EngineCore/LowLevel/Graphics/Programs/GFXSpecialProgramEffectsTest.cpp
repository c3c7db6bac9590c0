// The special programs of the full-screen effects and the rectangle variants of the full-screen
// programs: every text compiled on llvmpipe, the derived variants against their 2D texts, and the
// pixels of each program (on 2D, rectangle and 3D textures) against the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPixelFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SpecialProgramTest;

// Added to the id of a 2D fragment program this gives the id of its rectangle variant, so kRect +
// 59 names the variant of 59.
constexpr u64 kRect = GFXSpecialProgramTexts::kFirstRectangleVariant;
// The 2D programs whose rectangle variant only reads its textures as rectangles.
const u64 kDerived[] = {0, 1, 2, 3, 4, 5, 6, 7, 57, 58, 59, 60, 61, 66, 77, 78, 80, 93, 94, 95, 96, 97};
// None of these ids may also appear as kRect plus an entry of kDerived, because the compile test
// joins both lists and expects one created program for each entry.
const u64 kEffectFragmentIds[] = {4,  5,       8,       11,      12,      59,      77,      78,
                                  93, 0x10008, 0x1000B, 0x1000C, 0x10065, 0x20008, 0x30008, 0x3000A};

TEST(GFXSpecialProgramEffects, RectangleVariantsReadEveryTextureAsARectangle) {
    for (const u64 n : kDerived) {
        u8 needs = 0, variantNeeds = 0;
        const char* text = GFXSpecialProgramTexts::GetFragmentText(n, &needs);
        const char* variant = GFXSpecialProgramTexts::GetFragmentText(kRect + n, &variantNeeds);
        ASSERT_NE(text, nullptr) << n;
        ASSERT_NE(variant, nullptr) << n;
        // The variant is turned back into its 2D text and compared whole, so any difference other
        // than the texture target fails. The check for a leftover 2D target has to come before the
        // replacement, which writes that very string.
        std::string back = variant;
        EXPECT_EQ(back.find(", 2D;"), std::string::npos) << n;
        // The search string is 7 characters long, the count given to replace. Its replacement does
        // not contain it, so resuming at the same position still ends the loop.
        for (size_t at = back.find(", RECT;"); at != std::string::npos; at = back.find(", RECT;", at))
            back.replace(at, 7, ", 2D;");
        EXPECT_EQ(back, text) << n;
        EXPECT_EQ(variantNeeds, needs | GFXSpecialProgramTexts::kNeedsRectangleTextures) << n;
        // The same variant is handed out on every look-up.
        EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(kRect + n), variant) << n;
    }
    const struct {
        u64 iId;
        u8 iNeeds;
    } needs[] = {
        {4, 0},
        {8, 0},
        {59, GFXSpecialProgramTexts::kNeedsLargeFragmentLimits},
        {kRect + 59,
         GFXSpecialProgramTexts::kNeedsLargeFragmentLimits | GFXSpecialProgramTexts::kNeedsRectangleTextures},
        {77, GFXSpecialProgramTexts::kNeedsRectangleTextures},
        {78, GFXSpecialProgramTexts::kNeedsRectangleTextures},
        {0x20008, GFXSpecialProgramTexts::kNeedsRectangleTextures},
        {0x3000A, GFXSpecialProgramTexts::kNeedsLargeFragmentLimits | GFXSpecialProgramTexts::kNeedsRectangleTextures}};
    for (const auto& c : needs) {
        // Starting from 0xFF makes a look-up that never writes the needs fail, even for the
        // entries that expect 0.
        u8 got = 0xFF;
        ASSERT_NE(GFXSpecialProgramTexts::GetFragmentText(c.iId, &got), nullptr) << c.iId;
        EXPECT_EQ(got, c.iNeeds) << c.iId;
    }
    // Variants that no pass asks for stay without a text, and the 2D velocity blur and warp stay empty.
    const u64 without[] = {kRect + 10, 0x2000A, kRect + 65, kRect + 98};
    // The 65 in this list is decimal. It is unrelated to 0x10065, whose low part is 101 and which
    // does have a text.
    for (const u64 id : without) EXPECT_EQ(GFXSpecialProgramTexts::GetFragmentText(id), nullptr) << id;
    // An empty text is a different answer from nullptr: the id is known here, while the ids above
    // have no entry to hand out.
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(10), "");
    EXPECT_STREQ(GFXSpecialProgramTexts::GetFragmentText(101), "END");
}

TEST_F(SpecialProgramsGL, EveryEffectTextCompilesOnTheDevice) {
    std::vector<u64> fragmentIds(std::begin(kEffectFragmentIds), std::end(kEffectFragmentIds));
    for (const u64 n : kDerived) fragmentIds.push_back(kRect + n);
    for (const u64 id : {8ull, 60ull, 61ull}) ASSERT_TRUE(Compiles(id, false));
    for (const u64 id : fragmentIds) ASSERT_TRUE(Compiles(id, true));
    // No line beyond the creations: no limit warning.
    ExpectOnlyCreations();
    // The count matches only while the ids in the joined list are all different. It is taken
    // before the refusals below, which ask for further programs.
    EXPECT_EQ(oDevice.oSpecialFragmentPrograms.GetCount(), fragmentIds.size());

    // Without rectangle textures the variants, the grading and the two-rectangle programs are refused.
    oDevice.oCaps.bRectangleTextures = false;
    const u64 refused[] = {kRect + 60, 77, 0x20008, 0x10065};
    // All four ids were compiled earlier in this test, so the refusal must hold even for programs
    // that were already created once.
    for (const u64 id : refused) EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(id), nullptr) << id;
    EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(8), nullptr);
}

// ---- Pixels against the processor -----------------------------------------------------------

// What one program pair sees: its locals, and for each texture unit how many coordinate units one
// texture width spans (1 for a 2D texture, its size for a rectangle texture).
struct EffectInputs {
    // The sizes 6 and 10 are repeated as counts in the Draw call of the pixel test and must change
    // together with it. Locals that a case leaves out are zero through aggregate initialisation.
    Vec4 aVertexLocals[6];
    Vec4 aFragmentLocals[10];
    // Fetch divides by these values, so a case has to fill in each unit it fetches from; an
    // omitted entry would be 0.
    float aUnitScale[3];
};

const Textures kTextures;
const Vec4 kZero = {{0, 0, 0, 0}};
const Vec4 kOne = {{1, 1, 1, 1}};
constexpr int kTableSize = 4;
// A 4 × 4 × 4 RGBA look-up table per unit 1 and 2, sampled nearest.
struct Tables {
    u8 aTexels[2][kTableSize * kTableSize * kTableSize * 4];
    // The bytes follow a fixed formula, so the uploaded table and the one evaluated here are
    // identical in every run. Table 0 starts with 200, then (59 + 200) % 256 = 3; table 1 starts
    // with 13, then 110.
    Tables() {
        for (int t = 0; t < 2; ++t) {
            for (int i = 0; i < kTableSize * kTableSize * kTableSize * 4; ++i)
                aTexels[t][i] = static_cast<u8>((i * (t ? 97 : 59) + (t ? 13 : 200) + (i / 4) * 7) % 256);
        }
    }
    // Nearest sampling with clamping to the edge, as set on the 3D textures: 0.3 * 4 = 1.2 picks
    // cell 1, and 1.0 would pick cell 4 but is held at 3. Red runs fastest, then green, then blue,
    // which is the order glTexImage3D reads the texels in. The alpha of the coordinate is ignored.
    Vec4 Sample(int table, const Vec4& c) const {
        int index[3];
        for (int i = 0; i < 3; ++i)
            index[i] = std::min(std::max(static_cast<int>(std::floor(c.f[i] * kTableSize)), 0), kTableSize - 1);
        const u8* texel = &aTexels[table][((index[2] * kTableSize + index[1]) * kTableSize + index[0]) * 4];
        return {{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f}};
    }
};
const Tables kTables;

// Brings a coordinate back to the 0 to 1 range before sampling, so one evaluator serves both kinds
// of texture: 2.5 on a rectangle of size 4 becomes 0.625, while a scale of 1 leaves a 2D
// coordinate as it is.
Vec4 Fetch(const EffectInputs& in, int unit, float x, float y) {
    return kTextures.Sample(unit, x / in.aUnitScale[unit], y / in.aUnitScale[unit]);
}
// Coordinate 0 of vertex 8 (and 58) and coordinate 1 of vertex 8.
Vec4 First(const EffectInputs& in, int unit, float u, float v) {
    const Vec4* l = in.aVertexLocals;
    // Local 1 scales and local 0 moves. For u = 0.5 the 2D motion blur inputs give 0.5 * 0.5 +
    // 0.25 = 0.5, and the rectangle inputs give 0.5 * 2 + 1 = 2 texels, which Fetch divides by 4
    // to reach the same 0.5.
    return Fetch(in, unit, u * l[1].f[0] + l[0].f[0], v * l[1].f[1] + l[0].f[1]);
}
// Works like First, with the offset in local 2 and the scale in local 3.
Vec4 Second(const EffectInputs& in, int unit, float u, float v) {
    const Vec4* l = in.aVertexLocals;
    return Fetch(in, unit, u * l[3].f[0] + l[2].f[0], v * l[3].f[1] + l[2].f[1]);
}
// A t of 1 gives the second argument. The LRP instruction of ARB programs takes its operands the
// other way round, so mind the order when comparing with a program text.
Vec4 Lerp(const Vec4& from, const Vec4& to, float t) { return Add(Scale(from, 1 - t), Scale(to, t)); }
// The seven-tap coordinates of vertex 1 or 2: the far left (or bottom) tap first.
void BlurTaps(const EffectInputs& in, float u, float v, bool vertical, float xs[7], float ys[7]) {
    const Vec4* l = in.aVertexLocals;
    for (int k = -3; k <= 3; ++k) {
        // The centre tap is handled apart because it has no stored offset and would index element
        // -1. With offsets 1, 2, 3 and a scale of 4, u = 0.5 gives taps at -1, 0, 1, 2, 3, 4 and 5
        // texels.
        const float offset = k == 0 ? 0.0f : (k < 0 ? -1.0f : 1.0f) * l[0].f[std::abs(k) - 1];
        xs[k + 3] = u * l[1].f[0] + (vertical ? 0.0f : offset);
        ys[k + 3] = v * l[1].f[1] + (vertical ? offset : 0.0f);
    }
}
// A blur that keeps depth edges: each neighbour loses weight as its depth departs from the
// centre's, and the sum is divided by the weight that remains. The centre tap keeps its full
// weight, so the divisor cannot reach zero while the first kernel weight is positive and the
// others are not negative.
Vec4 SmartBlur(const EffectInputs& in, float u, float v, bool vertical) {
    const Vec4* c = in.aFragmentLocals;
    float xs[7], ys[7];
    BlurTaps(in, u, v, vertical, xs, ys);
    auto depth = [&](int k) {
        const Vec4 d = Fetch(in, 1, xs[k], ys[k]);
        // The dot product joins the four channels of the packed depth into one number, which local
        // 1's x then scales.
        return (d.f[0] * c[2].f[0] + d.f[1] * c[2].f[1] + d.f[2] * c[2].f[2] + d.f[3] * c[2].f[3]) * c[1].f[0];
    };
    const float centre = depth(3);
    Vec4 sum = {{0, 0, 0, 0}};
    float total = 0;
    for (int k = 0; k < 7; ++k) {
        const float base = c[0].f[std::abs(k - 3)];
        // With the factor 1.5 from the test inputs, a depth difference of 0.2 leaves 1 - 0.3 = 0.7
        // of the kernel weight, and differences from about 0.67 upwards leave nothing.
        const float weight = k == 3 ? base : base * (1 - Clamp01(std::fabs(depth(k) - centre) * c[1].f[1]));
        sum = Add(sum, Scale(Fetch(in, 0, xs[k], ys[k]), weight));
        total += weight;
    }
    return WithAlpha(Scale(sum, 1 / total), c[1].f[3]);
}
// The source colour, scaled and shifted, is the coordinate into the look-up table. With blend set,
// a second table with its own scale and shift is mixed in, and local 1's z is the share of the
// first table: 0.3 keeps 30% of it and takes 70% of the second.
Vec4 Grading(const EffectInputs& in, float u, float v, bool blend) {
    const Vec4* c = in.aFragmentLocals;
    const Vec4 t = First(in, 0, u, v);
    const Vec4 a = kTables.Sample(0, Add(Scale(t, c[0].f[0]), Vec4{{c[0].f[1], c[0].f[1], c[0].f[1], c[0].f[1]}}));
    if (!blend) return WithAlpha(a, c[0].f[2]);
    const Vec4 b = kTables.Sample(1, Add(Scale(t, c[1].f[0]), Vec4{{c[1].f[1], c[1].f[1], c[1].f[1], c[1].f[1]}}));
    return WithAlpha(Lerp(b, a, c[1].f[2]), c[0].f[2]);
}
// Sums over three textures the weighted difference in red between the two opposite neighbours of
// the pixel, then compares the sum with a threshold.
Vec4 EdgeDetection(const EffectInputs& in, float u, float v, bool vertical) {
    const Vec4* c = in.aFragmentLocals;
    const float dx = vertical ? 0.0f : c[1].f[0], dy = vertical ? c[1].f[1] : 0.0f;
    float sum = 0;
    for (int unit = 0; unit < 3; ++unit)
        sum += c[0].f[unit] * std::fabs(Fetch(in, unit, u + dx, v + dy).f[0] - Fetch(in, unit, u - dx, v - dy).f[0]);
    // A sum equal to the threshold counts as an edge. With local 2's z at 0.9, grey is 0.9 away
    // from an edge and -0.1 on one; it is returned without clamping.
    const float edge = sum >= c[1].f[2] ? 1.0f : 0.0f;
    const float grey = c[2].f[2] - edge;
    return {{grey, grey, grey, edge * c[0].f[3]}};
}
Vec4 Wave(const EffectInputs& in, float u, float v) {
    const Vec4* c = in.aFragmentLocals;
    const float ax = u * c[0].f[0] + c[0].f[2], ay = v * c[0].f[1] + c[0].f[2];
    // These factors fade the movement towards the borders, so the picture's edge stays in place:
    // at u = 0.5 the factor is 1, at u = 0.1 it is 0.2 and at u = 0 it is 0.
    const float ex = 1 - std::min(1.0f, std::fabs(2 * u - 1)), ey = 1 - std::min(1.0f, std::fabs(2 * v - 1));
    const float x = u + (std::cos(ax) + std::sin(ay)) * ex * c[0].f[3];
    const float y = v + (std::sin(ax) + std::cos(ay)) * ey * c[0].f[3];
    // Samples in 0 to 1 coordinates instead of going through Fetch, because the 2D and the
    // rectangle case share these inputs and are expected to give the same picture.
    return kTextures.Sample(0, x, y);
}
Vec4 OffsetMap(const EffectInputs& in, float u, float v) {
    const Vec4* c = in.aFragmentLocals;
    const Vec4 o = Second(in, 1, u, v);
    // With scale 2 and shift -254/255, a map byte of 127 gives 254/255 - 254/255 = 0, so the
    // picture does not move there. A byte of 0 moves it by about -0.149 at the strength of 0.15.
    const float x = u + (o.f[0] * c[1].f[0] + c[1].f[1]) * c[0].f[2];
    const float y = v + (o.f[1] * c[1].f[0] + c[1].f[1]) * c[0].f[2];
    return kTextures.Sample(0, x, y);
}
// Velocity blur on unit 0 (colour) and unit 1 (depth in red), both in texels of size 4.
Vec4 VelocityBlur(const EffectInputs& in, float u, float v) {
    const Vec4* c = in.aFragmentLocals;
    // The pixel's position in clip space: u and v are stretched from 0..1 to -1..1, and the depth
    // is used as read.
    const float p[4] = {2 * u - 1, 2 * v - 1, Fetch(in, 1, u * c[0].f[2], v * c[0].f[3]).f[0], 1};
    // The world position and the previous screen position, each divided by its w.
    float world[4], q[4];
    for (int j = 0; j < 4; ++j)
        world[j] = p[0] * c[6 + j].f[0] + p[1] * c[6 + j].f[1] + p[2] * c[6 + j].f[2] + p[3] * c[6 + j].f[3];
    // The fourth component is the divisor for the whole loop, so it may be set to 1 only
    // afterwards.
    for (int j = 0; j < 3; ++j) world[j] /= world[3];
    world[3] = 1;
    for (int j = 0; j < 4; ++j)
        q[j] =
            world[0] * c[2 + j].f[0] + world[1] * c[2 + j].f[1] + world[2] * c[2 + j].f[2] + world[3] * c[2 + j].f[3];
    const float qx = q[0] / q[3], qy = q[1] / q[3];
    // One step of the blur in texels. A movement of 0.2 with the factor 0.5 and size 4 gives 0.4
    // texels, so the last of the eight taps lies 7 * 0.4 = 2.8 texels away.
    const float vx = (p[0] - qx) * c[1].f[0] * c[0].f[0], vy = (p[1] - qy) * c[1].f[0] * c[0].f[1];
    // The weights add up to 1, so a pixel that does not move keeps its colour; the still case
    // relies on this.
    const float weights[8] = {0.285f, 0.213f, 0.160f, 0.120f, 0.089f, 0.067f, 0.044f, 0.022f};
    Vec4 sum = {{0, 0, 0, 0}};
    for (int i = 0; i < 8; ++i)
        sum = Add(sum, Scale(Fetch(in, 0, u * c[0].f[0] + vx * i, v * c[0].f[1] + vy * i), weights[i]));
    return WithAlpha(sum, 1);
}
Vec4 LensWarp(const EffectInputs& in, float u, float v) {
    const Vec4* c = in.aFragmentLocals;
    const float px = u * in.aVertexLocals[1].f[0], py = v * in.aVertexLocals[1].f[1];
    const float tx = (px - c[1].f[0]) * c[5].f[0], ty = (py - c[1].f[1]) * c[5].f[1];
    const float r2 = tx * tx + ty * ty;
    // A polynomial in the squared radius: the first coefficient scales evenly, and the others grow
    // in effect with the distance from the lens centre.
    const float factor = c[0].f[0] + c[0].f[1] * r2 + c[0].f[2] * r2 * r2 + c[0].f[3] * r2 * r2 * r2;
    const float qx = tx * factor * c[4].f[0] + c[1].f[0], qy = ty * factor * c[4].f[1] + c[1].f[1];
    // A point is inside when clamping it to the bounds hardly moves it. The comparison is strict,
    // so the tolerance must stay above zero: with 0 even points inside would fail and the whole
    // picture would turn black.
    const bool inside = std::fabs(std::min(std::max(qx, c[2].f[0]), c[3].f[0]) - qx) < c[2].f[3] &&
                        std::fabs(std::min(std::max(qy, c[2].f[1]), c[3].f[1]) - qy) < c[2].f[3];
    return WithAlpha(Scale(Fetch(in, 0, qx, qy), inside ? 1.0f : 0.0f), c[2].f[2]);
}

Vec4 Glow(const EffectInputs& in, float u, float v) {
    // Both textures are sampled in 0 to 1 coordinates, so all four combinations of 2D and
    // rectangle textures have to produce the same pixels. The alpha 0.7 equals the w of the first
    // fragment local in the glow inputs.
    return WithAlpha(Add(kTextures.Sample(0, u, v), Mul(in.aFragmentLocals[0], kTextures.Sample(1, u, v))), 0.7f);
}
// The high pass with the threshold "uFPCustom0".x and the weights and colouring of "uFPCustom1".
Vec4 HighPass(const EffectInputs& in, const Vec4& c) {
    return HighPass(c, in.aFragmentLocals[0].f[0], in.aFragmentLocals[1]);
}
// The four-tap mean of vertex 60 on a rectangle texture of size 4.
Vec4 FourTexelTaps(const EffectInputs& in, float u, float v) {
    Vec4 sum = kZero;
    // The locals 0 to 3 are offsets in texels. For u = 0.5 and offsets of ±0.5 the taps fall at
    // 1.5 and 2.5, the centres of texels 1 and 2.
    for (int k = 0; k < 4; ++k) {
        const Vec4& o = in.aVertexLocals[k];
        sum = Add(sum, Scale(Fetch(in, 0, u * 4 + o.f[0], v * 4 + o.f[1]), 0.25f));
    }
    return sum;
}

struct EffectCase {
    const char* szName;
    u64 iVertexId;
    u64 iFragmentId;
    EffectInputs oInputs;
    // A plain function pointer, so the lambdas in the case list cannot capture anything; whatever
    // they need has to arrive through the inputs.
    Vec4 (*pEvaluate)(const EffectInputs& in, float u, float v);
};

// Stretches 0 to 1 coordinates over the four texels of a rectangle texture.
const Vec4 kTexelScale = {{4, 4, 1, 1}};
// The steps are powers of 1/255 (65025 is 255 squared, 16581375 is 255 cubed), so each channel
// refines the one before it.
const Vec4 kUnpack = {{1, 1 / 255.0f, 1 / 65025.0f, 1 / 16581375.0f}};

// The warp constants of the head-mounted display pass for a 4 × 4 source: F = (0.25 W) / (0.5 H).
EffectInputs LensInputs(const Vec4& warp, float lensX, float lensY, float screenX, float screenY, float scaleInX,
                        float scaleInY, float scaleX, float scaleY) {
    // For w = h = 4 this is 1 / 2 = 0.5. It multiplies the outgoing vertical scale and divides the
    // incoming one, so with both scales at 1 it cancels: 4 * 0.5 = 2 against 1 / 4 / 0.5 = 0.5.
    const float w = 4, h = 4, f = (0.25f * w) / (0.5f * h);
    // Locals 2 and 3 hold the lower and upper bounds of one eye, half the source wide and the full
    // height around the screen centre. A centre of 0.25, 0.5 allows x from 0 to 2 and y from 0 to
    // 4 texels.
    EffectInputs in = {{kZero, kTexelScale},
                       {warp,
                        {{lensX * w, lensY * h, 0, 0}},
                        {{(screenX - 0.25f) * w, (screenY - 0.5f) * h, 0, 0.00001f}},
                        {{(screenX + 0.25f) * w, (screenY + 0.5f) * h, 0, 0.00001f}},
                        {{scaleX * w, scaleY * h * f, 0, 0}},
                        {{scaleInX / w, scaleInY / h / f, 0, 0}}},
                       {4, 4, 1}};
    return in;
}

// Pairs each vertex and fragment program with its inputs and the function that predicts its
// pixels. A new case also needs every texture it reads to be bound by the fixture.
std::vector<EffectCase> EffectCases() {
    // Vertex 8 on 2D textures: coordinate 0 zoomed into a corner, coordinate 1 moved.
    const EffectInputs twoSets2D = {
        {{{0.25f, 0, 0, 0}}, {{0.5f, 0.5f, 1, 1}}, {{0, 0.25f, 0, 0}}, {{0.75f, 0.75f, 1, 1}}},
        {{{0, 0, 1, 0.3f}}},
        {1, 1, 1}};
    // The same on rectangle textures, in texels.
    const EffectInputs twoSetsRect = {
        {{{1, 0, 0, 0}}, {{2, 2, 1, 1}}, {{0, 1, 0, 0}}, {{3, 3, 1, 1}}}, {{{0, 0, 1, 0.3f}}}, {4, 4, 1}};
    // The glow's normalised coordinates reach a rectangle texture scaled by its size, 4.
    const EffectInputs glow = {{kZero, kOne}, {{{0.6f, 0.5f, 0.4f, 0.7f}}, {{4, 4, 4, 4}}}, {1, 1, 1}};
    // The step of 0.25 is one texel of a texture four texels wide.
    const EffectInputs edges = {
        {kZero, kOne}, {{{0.5f, 0.3f, 0.8f, 0.6f}}, {{0.25f, 0.25f, 0.3f, 0}}, {{0, 0, 0.9f, 0}}}, {1, 1, 1}};
    const EffectInputs wave = {{kZero, kOne}, {{{3, 3, 0.7f, 0.2f}}, {{2, -1, 1, 5}}, {{4, 4, 0, 0}}}, {1, 1, 1}};
    const EffectInputs offsetMap = {{kZero, kOne, {{0.1f, 0.2f, 0, 0}}, {{0.5f, 0.5f, 1, 1}}},
                                    {{{4, 4, 0.15f, 0}}, {{2, -254 / 255.0f, 0, 0}}},
                                    {1, 1, 1}};
    const EffectInputs smart2D = {
        {{{0.25f, 0.5f, 0.75f, 0}}, kOne}, {{{0.3f, 0.2f, 0.1f, 0.05f}}, {{2, 1.5f, 0, 0.8f}}, kUnpack}, {1, 1, 1}};
    EffectInputs smartRect = smart2D;
    // One, two and three texels, the same distances as 0.25, 0.5 and 0.75 on the 2D texture.
    smartRect.aVertexLocals[0] = {{1, 2, 3, 0}};
    smartRect.aVertexLocals[1] = kTexelScale;
    smartRect.aUnitScale[0] = smartRect.aUnitScale[1] = 4;
    // Scale 0.75 and shift 0.125 map 0 to 1 onto 0.125 to 0.875, the centres of the first and last
    // cell of a table of size 4.
    const EffectInputs grading = {{kZero, kOne}, {{{0.75f, 0.125f, 0.6f, 0}}, {{0.75f, 0.125f, 0.3f, 0}}}, {1, 1, 1}};
    EffectInputs gradingRect = grading;
    gradingRect.aVertexLocals[1] = kTexelScale;
    // The look-up tables are 3D textures addressed from 0 to 1 in both cases, so just the source
    // on unit 0 changes its scale.
    gradingRect.aUnitScale[0] = 4;
    // Velocity blur: locals 2-5 the previous view-projection's rows, 6-9 the inverse's.
    EffectInputs still = {{kZero, kOne},
                          {{{4, 4, 4, 4}},
                           {{7 * 0.5f / 7, 0.5f, 1, 2}},
                           {{1, 0, 0, 0}},
                           {{0, 1, 0, 0}},
                           {{0, 0, 1, 0}},
                           {{0, 0, 0, 1}},
                           {{1, 0, 0, 0}},
                           {{0, 1, 0, 0}},
                           {{0, 0, 1, 0}},
                           {{0, 0, 0, 1}}},
                          {4, 4, 1}};
    EffectInputs moving = still;
    moving.aFragmentLocals[2] = {{0.8f, 0, 0.2f, 0.05f}};
    moving.aFragmentLocals[3] = {{0.1f, 0.9f, 0, -0.1f}};
    moving.aFragmentLocals[6] = {{1.1f, 0, 0, 0}};
    // The world w becomes 1 + 0.1 * y, which stays between 0.9 and 1.1 for y from -1 to 1, so the
    // division by it is always defined.
    moving.aFragmentLocals[9] = {{0, 0.1f, 0, 1}};
    // The previous w varies too: a perspective division on both sides.
    moving.aFragmentLocals[5] = {{0.05f, 0, 0.1f, 1}};
    // Rectangle variants of the 2D programs, addressed in texels by their vertex programs; 0.45 is
    // the threshold of the high passes and the exponent of the gamma, 0.6 the persistence of the
    // previous bloom.
    const EffectInputs texels = {{kZero, kTexelScale, {{1, 0.5f, 0, 0}}, {{3, 2, 1, 1}}},
                                 {{{0.45f, 0, 1, 0.6f}}, {{0.299f, 0.587f, 0.114f, 0.5f}}},
                                 {4, 4, 4}};
    EffectInputs blurTexels = texels;
    blurTexels.aVertexLocals[0] = {{1, 2, 3, 0}};
    // These weights add up to 0.4 + 2 * 0.35 = 1.1. The plain blur does not divide by their sum,
    // unlike the smart blur, so an even area comes out brighter by a tenth.
    blurTexels.aFragmentLocals[0] = {{0.4f, 0.2f, 0.1f, 0.05f}};
    blurTexels.aFragmentLocals[1] = {{0, 0, 0, 0.7f}};
    EffectInputs downsampleTexels = texels;
    downsampleTexels.aVertexLocals[0] = {{-0.5f, -0.5f, 0, 0}};
    downsampleTexels.aVertexLocals[1] = {{0.5f, -0.5f, 0, 0}};
    downsampleTexels.aVertexLocals[2] = {{0.5f, 0.5f, 0, 0}};
    downsampleTexels.aVertexLocals[3] = {{-0.5f, 0.5f, 0, 0}};
    // For these programs the scales move to locals 4 and 5, since the first four hold tap offsets.
    // The evaluators repeat them as the literals 4 and 2, which must follow any change here.
    downsampleTexels.aVertexLocals[4] = kTexelScale;
    downsampleTexels.aVertexLocals[5] = {{2, 2, 1, 1}};

    return {
        {"motion blur", 8, 93, twoSets2D,
         [](const EffectInputs& in, float u, float v) {
             // The 0.3 repeats the w of the first fragment local: 30% of unit 0 over 70% of unit
             // 1.
             return WithAlpha(Lerp(Second(in, 1, u, v), First(in, 0, u, v), 0.3f), 1);
         }},
        {"motion blur of rectangles", 8, kRect + 93, twoSetsRect,
         [](const EffectInputs& in, float u, float v) {
             return WithAlpha(Lerp(Second(in, 1, u, v), First(in, 0, u, v), 0.3f), 1);
         }},
        {"glow", 58, 8, glow, Glow},
        {"glow over a rectangle", 58, 0x10008, glow, Glow},
        {"glow of a rectangle", 58, 0x20008, glow, Glow},
        {"glow of two rectangles", 58, 0x30008, glow, Glow},
        {"horizontal edges", 58, 4, edges,
         [](const EffectInputs& in, float u, float v) { return EdgeDetection(in, u, v, false); }},
        {"vertical edges", 58, 5, edges,
         [](const EffectInputs& in, float u, float v) { return EdgeDetection(in, u, v, true); }},
        {"wave", 58, 11, wave, Wave},
        {"wave of a rectangle", 58, kRect + 11, wave, Wave},
        {"offset map", 8, 12, offsetMap, OffsetMap},
        {"offset map over a rectangle", 8, kRect + 12, offsetMap, OffsetMap},
        {"smart blur", 1, 59, smart2D,
         [](const EffectInputs& in, float u, float v) { return SmartBlur(in, u, v, false); }},
        {"vertical smart blur of rectangles", 2, kRect + 59, smartRect,
         [](const EffectInputs& in, float u, float v) { return SmartBlur(in, u, v, true); }},
        {"grading", 58, 77, grading, [](const EffectInputs& in, float u, float v) { return Grading(in, u, v, false); }},
        {"grading of a rectangle", 58, kRect + 77, gradingRect,
         [](const EffectInputs& in, float u, float v) { return Grading(in, u, v, false); }},
        {"grading between two tables", 58, 78, grading,
         [](const EffectInputs& in, float u, float v) { return Grading(in, u, v, true); }},
        {"grading of a rectangle between two tables", 58, kRect + 78, gradingRect,
         [](const EffectInputs& in, float u, float v) { return Grading(in, u, v, true); }},
        {"still velocity blur", 58, 0x3000A, still,
         [](const EffectInputs&, float u, float v) { return WithAlpha(kTextures.Sample(0, u, v), 1); }},
        {"moving velocity blur", 58, 0x3000A, moving, VelocityBlur},
        // Warp 1, scales 1, left eye: the left half of the source, the right half black.
        {"lens warp at rest", 58, 0x10065, LensInputs({{1, 0, 0, 0}}, 0.25f, 0.5f, 0.25f, 0.5f, 1, 1, 1, 1),
         [](const EffectInputs&, float u, float v) {
             // At rest the warp is the identity, and the left eye's bounds end at 2 of 4 texels,
             // which is u = 0.5.
             return WithAlpha(u < 0.5f ? kTextures.Sample(0, u, v) : kZero, 0);
         }},
        {"lens warp", 58, 0x10065,
         LensInputs({{1, 0.3f, 0.1f, 0.05f}}, 0.7f, 0.45f, 0.75f, 0.5f, 1.2f, 1.1f, 0.9f, 0.8f), LensWarp},
        {"rectangle copy", 58, kRect + 60, texels,
         [](const EffectInputs& in, float u, float v) { return First(in, 0, u, v); }},
        {"rectangle gamma", 53, kRect + 61, texels,
         [](const EffectInputs& in, float u, float v) {
             const Vec4 t = First(in, 0, u, v);
             const float e = in.aFragmentLocals[0].f[0];
             // The exponent applies to the colour channels and alpha passes through unchanged: 0.5
             // to the power 0.45 is about 0.73.
             return Vec4{{std::pow(t.f[0], e), std::pow(t.f[1], e), std::pow(t.f[2], e), t.f[3]}};
         }},
        {"rectangle high pass over the bloom", 8, kRect + 80, texels,
         [](const EffectInputs& in, float u, float v) {
             return WithAlpha(Max(HighPass(in, First(in, 0, u, v)), Scale(Second(in, 1, u, v), 0.6f)), 1);
         }},
        {"rectangle blur", 1, kRect + 3, blurTexels,
         [](const EffectInputs& in, float u, float v) {
             float xs[7], ys[7];
             BlurTaps(in, u, v, false, xs, ys);
             Vec4 sum = kZero;
             for (int k = 0; k < 7; ++k)
                 sum = Add(sum, Scale(Fetch(in, 0, xs[k], ys[k]), in.aFragmentLocals[0].f[std::abs(k - 3)]));
             return WithAlpha(sum, 0.7f);
         }},
        {"rectangle downsample", 60, kRect + 95, downsampleTexels,
         [](const EffectInputs& in, float u, float v) { return FourTexelTaps(in, u, v); }},
        {"rectangle downsample with high pass over the bloom", 61, kRect + 96, downsampleTexels,
         [](const EffectInputs& in, float u, float v) {
             const Vec4 bloom = Scale(Fetch(in, 1, u * 2, v * 2), 0.6f);
             return WithAlpha(Max(HighPass(in, FourTexelTaps(in, u, v)), bloom), 1);
         }},
    };
}

// Adds to the two 2D textures the rectangle textures of the same texels on units 0 and 1, the third
// 2D texture on unit 2 and the two 3D tables on units 1 and 2, all sampled nearest.
class EffectPixels : public SpecialProgramPixels {
protected:
    void SetUp() override {
        SpecialProgramPixels::SetUp();
        glDriver.glGenTextures(5, aMore);
        // A texture unit keeps a separate binding for each target, so the rectangle textures sit
        // beside the 2D ones on units 0 and 1 without replacing them. The target named in the
        // program text decides which one is read.
        for (int unit = 0; unit < 3; ++unit) {
            glDriver.glActiveTextureARB(GL_TEXTURE0 + unit);
            const GLenum target = unit < 2 ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
            glDriver.glBindTexture(target, aMore[unit]);
            glDriver.glTexImage2D(target, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                  kTextures.aTexels[unit]);
            Nearest(target);
        }
        // Table 0 goes to unit 1 and table 1 to unit 2, because unit 0 carries the picture being
        // graded.
        for (int table = 0; table < 2; ++table) {
            glDriver.glActiveTextureARB(GL_TEXTURE1 + table);
            glDriver.glBindTexture(GL_TEXTURE_3D, aMore[3 + table]);
            glDriver.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, kTableSize, kTableSize, kTableSize, 0, GL_RGBA,
                                  GL_UNSIGNED_BYTE, kTables.aTexels[table]);
            Nearest(GL_TEXTURE_3D);
            // The third direction exists for 3D textures alone and would otherwise repeat, unlike
            // the clamped index in Tables::Sample.
            glDriver.glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        }
        // The loops leave another unit active, so unit 0 is selected again for code that binds
        // textures without choosing a unit.
        glDriver.glActiveTextureARB(GL_TEXTURE0);
    }
    void TearDown() override {
        glDriver.glDeleteTextures(5, aMore);
        SpecialProgramPixels::TearDown();
    }
    // Acts on the texture bound to the active unit, so it must follow the bind. The default
    // minifying filter of 2D and 3D textures needs mipmaps, and with a single level uploaded they
    // would be incomplete.
    static void Nearest(GLenum target) {
        glDriver.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glDriver.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // glDeleteTextures ignores zero names, so entries that were never generated do no harm in
    // TearDown.
    GLuint aMore[5] = {0, 0, 0, 0, 0};
};

TEST_F(EffectPixels, EachProgramDrawsWhatTheProcessorEvaluates) {
    const int points[][2] = {{0, 0}, {3, 12}, {6, 9}, {9, 2}, {12, 6}, {15, 15}, {7, 7}, {10, 13}};
    for (const EffectCase& c : EffectCases()) {
        // A pair that cannot be set up ends the whole test, since the names looked up next come
        // from the tables of created programs. A wrong pixel is merely recorded and the remaining
        // cases still run.
        ASSERT_TRUE(oDevice.SetupSpecialLinkedProgram(c.iVertexId, c.iFragmentId)) << c.szName << " " << LogText();
        Draw(NameIn(oDevice.oSpecialVertexPrograms, c.iVertexId),
             NameIn(oDevice.oSpecialFragmentPrograms, c.iFragmentId), c.oInputs.aVertexLocals, 6,
             c.oInputs.aFragmentLocals, 10, kZero, kZero);
        for (const auto& p : points) {
            // The evaluators get the pixel's centre, where the rasteriser interpolates the
            // coordinates. Without the half pixel the nearest sampling could pick a neighbouring
            // texel.
            const float u = (p[0] + 0.5f) / kSize, v = (p[1] + 0.5f) / kSize;
            EXPECT_TRUE(Matches(ReadPixel(p[0], p[1]), c.pEvaluate(c.oInputs, u, v)))
                << c.szName << " at " << p[0] << ", " << p[1];
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
