// The shadow receiver programs: each compiled by the device on llvmpipe, and each drawn over a quad
// whose map coordinates, eye position, normal and fog come from a small vertex program, against the
// receiver's weight evaluated on the processor from the same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPixelFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SpecialProgramTest;

const u64 kReceiverIds[] = {13, 14, 15, 18, 21, 22, 23, 24, 25, 26, 29, 32, 33, 34, 47, 48, 49, 50, 81, 82, 83, 84, 85, 86};
// The receivers that ask for the larger fragment-program limits: four maps, filtered.
const u64 kLargeIds[] = {22, 23, 33, 34};

TEST_F(SpecialProgramsGL, EveryShadowReceiverCompilesOnTheDevice) {
    for (const u64 id : kReceiverIds) {
        ASSERT_TRUE(Compiles(id, true));
        u8 needs = 0;
        GFXSpecialProgramTexts::GetFragmentText(id, &needs);
        const bool large = std::find(std::begin(kLargeIds), std::end(kLargeIds), id) != std::end(kLargeIds);
        EXPECT_EQ(needs, large ? GFXSpecialProgramTexts::kNeedsLargeFragmentLimits : 0) << id;
    }
    // Only creation lines: none over the native limits.
    ExpectOnlyCreations();

    // Below any of the larger limits the filtered four-map receivers have no text; the others do.
    auto& caps = oDevice.oCaps;
    const auto saved = caps;
    for (int limit = 0; limit < 3; ++limit) {
        caps = saved;
        caps.iFPMaxTexInstructions = limit == 0 ? 15 : 16;
        caps.iFPMaxALUInstructions = limit == 1 ? 127 : 128;
        caps.iVersion = limit == 2 ? 13 : 14;
        for (const u64 id : kLargeIds) EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(id), nullptr) << id;
        EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(21), nullptr);
    }
    caps = saved;
    for (const u64 id : kLargeIds) EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(id), nullptr) << id;
}

// ---- Pixels against the processor -----------------------------------------------------------

// What a receiver program is made of.
struct Shape {
    u64 iId;
    int iMaps;             // 1 to 4
    int iTaps;     // 0 (one test), 4 or 8 (filtered)
    bool bFade;    // the weight fades with the eye depth
    bool bFacing;  // the weight is multiplied by the facing term
    bool bPoint;   // a point-light face
};

// The scene every receiver is drawn in; per-pixel inputs are affine in the quad's (x, y).
struct Scene {
    Vec4 oShadowColor = {{0.2f, 0.4f, 0.6f, 1.0f}};
    Vec4 oSplits = {{3.1f, 5.1f, 7.1f, 100.0f}};
    float fFadeDistance = 3.0f, fMaxDistance = 7.0f, fBias = 0.02f;
    float fSpacing = 0.5f;  // PCF spacing in texels
    Vec4 oLightDir = {{-0.3f, -0.4f, -0.866f, 0}};
    Vec4 oLightPos = {{0.5f, 0.2f, -3.0f, 6.0f}};  // eye space, range in w
    float fPointW = 1.5f;                          // the point-light map coordinate's w
    float fFogCoord = 0.3f, fFogDensity = 0.8f;
    Vec4 oFogColor = {{0.9f, 0.7f, 0.5f, 1.0f}};

    // Depth of map k's coordinate, half-way between two stored values.
    static float MapDepth(int k) { return (120.5f + 10 * k) / 255.0f; }
    float FadeScale() const { return 1.0f / std::max(0.001f, fMaxDistance - fFadeDistance); }
};

// The test vertex program: texture coordinate k = (x, y, x, y) × local 2k + local 2k + 1 for the
// maps 0 to 3, the same with locals 8, 9 for the eye position (coordinate 7) and 10, 11 for the
// normal (coordinate 4); the fog coordinate is local 12's x.
const char kInputsProgram[] =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM l[13] = { program.local[0..12] };\n"
    "TEMP p;\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV p, vertex.texcoord[0].xyxy;\n"
    "MAD result.texcoord[0], p, l[0], l[1];\n"
    "MAD result.texcoord[1], p, l[2], l[3];\n"
    "MAD result.texcoord[2], p, l[4], l[5];\n"
    "MAD result.texcoord[3], p, l[6], l[7];\n"
    "MAD result.texcoord[7], p, l[8], l[9];\n"
    "MAD result.texcoord[4], p, l[10], l[11];\n"
    "MOV result.fogcoord.x, l[12].x;\n"
    "END\n";

struct VertexLocals {
    Vec4 a[13];
};

VertexLocals InputsOf(const Shape& shape, const Scene& scene) {
    VertexLocals l = {};
    for (int k = 0; k < 4; ++k) {
        // Maps: (x, y, depth, 1); a point-light face's carries w on every component.
        const float w = shape.bPoint ? scene.fPointW : 1.0f;
        l.a[2 * k] = {{w, w, 0, 0}};
        l.a[2 * k + 1] = {{0, 0, Scene::MapDepth(k) * w, w}};
    }
    l.a[8] = {{2, 2, -8, 0}};  // eye position (2x − 1, 2y − 1, −1 − 8x): eye depth 1 to 9
    l.a[9] = {{-1, -1, -1, 1}};
    l.a[10] = {{1.2f, 0.8f, 0, 0}};  // normal (1.2x − 0.6, 0.8y − 0.2, 0.7)
    l.a[11] = {{-0.6f, -0.2f, 0.7f, 0}};
    l.a[12] = {{scene.fFogCoord, 0, 0, 0}};
    return l;
}
Vec4 Affine(const VertexLocals& l, int set, float x, float y) {
    const float p[4] = {x, y, x, y};
    Vec4 r;
    for (int i = 0; i < 4; ++i) r.f[i] = p[i] * l.a[2 * set].f[i] + l.a[2 * set + 1].f[i];
    return r;
}

// The receiver's locals, in the order the shadow draw loads them.
std::vector<Vec4> FragmentLocals(const Shape& s, const Scene& scene) {
    const float size = kTextureSize, m = scene.fSpacing / size, q = 1;
    const Vec4 c = scene.oShadowColor;
    const Vec4 fade = {{scene.fFadeDistance, scene.FadeScale(), 0, scene.fBias}};
    const Vec4 light = {{-scene.oLightDir.f[0], -scene.oLightDir.f[1], -scene.oLightDir.f[2], 0}};
    const Vec4 pcf = {{m, 2, -1, 1 / size}};
    const std::vector<Vec4> kernel = {{{q, q, 0, 0}}, {{-q, q, 0, 0}}, {{2 * q, 0, 0, 0}}, {{0, 2 * q, 0, 0}}};
    std::vector<Vec4> locals;
    if (s.bPoint) return {c, fade, scene.oLightPos, {{1, 0.00005f, 0.1f, -0.5f}}};
    if (s.iMaps == 1 && s.iTaps == 0) locals = {c, fade, {{1, 0.001f, 0.1f, -0.5f}}};
    if (s.iMaps == 1 && s.iTaps > 0) locals = {c, fade, pcf};
    if (s.iMaps > 1) locals = {c, scene.oSplits, fade, s.iTaps ? pcf : Vec4{{1, 0, 0.1f, -0.5f}}};
    if (s.iTaps) locals.insert(locals.end(), kernel.begin(), kernel.begin() + s.iTaps / 2);
    locals.push_back(light);
    return locals;
}

// Four distinct maps: units 0 and 1 hold the shared textures, 2 and 3 the same texels reversed.
struct Maps {
    u8 aTexels[4][kTextureSize * kTextureSize * 4];

    explicit Maps(const Textures& textures) {
        const int count = kTextureSize * kTextureSize * 4;
        for (int i = 0; i < count; ++i) {
            aTexels[0][i] = textures.aTexels[0][i];
            aTexels[1][i] = textures.aTexels[1][i];
            aTexels[2][i] = textures.aTexels[1][count - 1 - i];
            aTexels[3][i] = textures.aTexels[0][count - 1 - i];
        }
    }
    // The stored depth of map k, sampled nearest and clamped: its red.
    float Depth(int k, float u, float v) const {
        const int x = std::min(std::max(static_cast<int>(std::floor(u * kTextureSize)), 0), kTextureSize - 1);
        const int y = std::min(std::max(static_cast<int>(std::floor(v * kTextureSize)), 0), kTextureSize - 1);
        return aTexels[k][(y * kTextureSize + x) * 4] / 255.0f;
    }
};

// The receiver at (x, y) of the quad: its colour, or false when the fragment is discarded.
bool Evaluate(const Shape& s, const Scene& scene, const Maps& maps, float x, float y, Vec4& out) {
    const VertexLocals in = InputsOf(s, scene);
    const Vec4 eye = Affine(in, 4, x, y);
    const float e = -eye.f[2];
    // The shadow amount A: a test, or the mean of the filtered tests, per map, weighted by cascade.
    float amount = 0;
    for (int k = 0; k < s.iMaps; ++k) {
        Vec4 t = Affine(in, k, x, y);
        bool front = true;
        if (s.bPoint) {
            front = t.f[3] >= 0.00005f;
            t = Scale(t, 1 / (t.f[3] + 0.00005f));
        }
        const float depth = s.iMaps == 1 && !s.bPoint ? t.f[2] - scene.fBias : t.f[2];
        const float m = scene.fSpacing / kTextureSize;
        std::vector<std::pair<float, float>> offsets = {{0, 0}};
        if (s.iTaps) offsets = {{m, m}, {-m, -m}, {-m, m}, {m, -m}};
        if (s.iTaps == 8) offsets.insert(offsets.end(), {{2 * m, 0}, {-2 * m, 0}, {0, 2 * m}, {0, -2 * m}});
        float mean = 0;
        for (const auto& o : offsets)
            mean += front && maps.Depth(k, t.f[0] + o.first, t.f[1] + o.second) < depth ? 1.0f : 0.0f;
        mean /= offsets.size();
        float weight = 1;
        if (s.iMaps > 1) {
            const bool inside = e < scene.oSplits.f[k];
            const bool before = k > 0 && e < scene.oSplits.f[k - 1];
            weight = s.iMaps == 2 && k == 1 ? !before : inside - before;
        }
        amount += weight * mean;
    }
    if (!s.iTaps && amount - 0.5f < 0) return false;
    float w = s.iTaps ? amount : 1.0f;
    if (s.bFade) w *= 1 - Clamp01((e - scene.fFadeDistance) * scene.FadeScale());
    const Vec4 toLight = Add(scene.oLightPos, Scale(eye, -1));
    if (s.bPoint) w *= 1 - std::pow(Clamp01(std::sqrt(Dot3(toLight, toLight)) / scene.oLightPos.f[3]), 2.0f);
    if (s.bFacing) {
        const Vec4 n = Affine(in, 5, x, y);
        const Vec4 l = s.bPoint ? toLight : Scale(scene.oLightDir, -1);
        w *= Clamp01(Dot3(n, l) / std::sqrt(Dot3(n, n) * Dot3(l, l)));
    }
    out = Add(Scale(scene.oShadowColor, w), Scale(Vec4{{1, 1, 1, 0}}, 1 - w));
    // Exponential fog on the colour, not on alpha.
    const float f = std::exp(-scene.fFogDensity * scene.fFogCoord);
    for (int i = 0; i < 3; ++i) out.f[i] = out.f[i] * f + scene.oFogColor.f[i] * (1 - f);
    return true;
}

class ShadowReceiverPixels : public SpecialProgramPixels {
protected:
    void SetUp() override {
        SpecialProgramPixels::SetUp();
        glDriver.glGenTextures(2, aMoreTextures);
        for (int unit = 2; unit < 4; ++unit) BindTexture(unit, aMoreTextures[unit - 2], oMaps.aTexels[unit]);
        glDriver.glFogf(GL_FOG_DENSITY, oScene.fFogDensity);
        glDriver.glFogfv(GL_FOG_COLOR, oScene.oFogColor.f);
        ASSERT_TRUE(oDevice.CompileVertexProgram(oInputs, kInputsProgram, nullptr));
    }
    void TearDown() override {
        oDevice.DestroyVertexProgram(oInputs.hHandle);
        glDriver.glDeleteTextures(2, aMoreTextures);
        SpecialProgramPixels::TearDown();
    }
    // Draws the receiver and compares every pixel with its evaluation; the count of kept pixels.
    int DrawAndCompare(const Shape& s) {
        EXPECT_TRUE(oDevice.CreateSpecialFragmentProgram(s.iId, nullptr)) << s.iId;
        const VertexLocals vertex = InputsOf(s, oScene);
        const std::vector<Vec4> fragment = FragmentLocals(s, oScene);
        const Vec4 white = {{1, 1, 1, 1}};
        Draw(GFXDeviceGL_GetGLName(oInputs.hHandle), NameIn(oDevice.oSpecialFragmentPrograms, s.iId), vertex.a, 13,
             fragment.data(), static_cast<u32>(fragment.size()), white, white);
        GLubyte pixels[kSize * kSize * 4];
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        int kept = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                Vec4 want = {{0, 0, 0, 0}};
                kept += Evaluate(s, oScene, oMaps, (x + 0.5f) / kSize, (y + 0.5f) / kSize, want);
                const GLubyte* p = &pixels[(y * kSize + x) * 4];
                const Vec4 got = {{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}};
                EXPECT_TRUE(Matches(got, want)) << "program " << s.iId << " at " << x << ", " << y;
            }
        }
        return kept;
    }

    Scene oScene;
    Maps oMaps{oTextures};
    GFXDevice::VertexProgram oInputs = {};
    GLuint aMoreTextures[2] = {0, 0};
};

// Every receiver against its evaluation, in a scene whose eye depth crosses the cascade splits and
// the fade range, with the depths chosen so that part of each map shadows.
TEST_F(ShadowReceiverPixels, EachReceiverDrawsWhatTheProcessorEvaluates) {
    const Shape shapes[] = {
        {13, 1, 0, true, false, false},        {24, 1, 0, true, true, false},
        {81, 1, 0, false, false, false},       {82, 1, 0, false, true, false},
        {14, 1, 0, true, false, true},         {25, 1, 0, true, true, true},
        {15, 2, 0, true, false, false},        {18, 3, 0, true, false, false},
        {21, 4, 0, true, false, false},        {26, 2, 0, true, true, false},
        {29, 3, 0, true, true, false},         {32, 4, 0, true, true, false},
        {47, 1, 4, true, false, false},        {48, 1, 8, true, false, false},
        {49, 1, 4, true, true, false},         {50, 1, 8, true, true, false},
        {83, 1, 4, false, false, false},       {84, 1, 8, false, false, false},
        {85, 1, 4, false, true, false},        {86, 1, 8, false, true, false},
        {22, 4, 4, true, false, false},        {23, 4, 8, true, false, false},
        {33, 4, 4, true, true, false},         {34, 4, 8, true, true, false},
    };
    for (const Shape& s : shapes) {
        const int kept = DrawAndCompare(s);
        // The discarding receivers keep only their shadowed pixels; the filtered ones keep all.
        if (s.iTaps)
            EXPECT_EQ(kept, kSize * kSize) << s.iId;
        else
            EXPECT_TRUE(kept > 0 && kept < kSize * kSize) << s.iId << ": " << kept;
    }
}

// Behind a point light (w below 0.00005) nothing is shadowed, so every fragment is discarded.
TEST_F(ShadowReceiverPixels, NothingBehindAPointLightIsShadowed) {
    oScene.fPointW = -1.0f;
    for (const Shape& s : {Shape{14, 1, 0, true, false, true}, Shape{25, 1, 0, true, true, true}})
        EXPECT_EQ(DrawAndCompare(s), 0) << s.iId;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
