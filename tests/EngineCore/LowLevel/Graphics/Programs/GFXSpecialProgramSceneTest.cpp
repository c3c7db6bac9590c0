// The special programs of the scene draw paths (grass, 2D modulate and rectangle textures, curves,
// soft particles, ocean): each compiles on llvmpipe, and each pair draws what the processor
// evaluates from the same formula, with up to five small textures of their kinds and wrap modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPixelFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SpecialProgramTest;

const u64 kSceneVertexIds[] = {0, 3, 4, 6, 52};
const u64 kSceneFragmentIds[] = {38, 39, 55, 56, 100, 65576, 65581, 65591};

TEST_F(SpecialProgramsGL, SceneProgramsCompileOnTheDevice) {
    ASSERT_TRUE(oDevice.oCaps.bVertexPrograms && oDevice.oCaps.bFragmentPrograms && oDevice.oCaps.bRectangleTextures);
    for (const u64 id : kSceneVertexIds) ASSERT_TRUE(Compiles(id, false));
    for (const u64 id : kSceneFragmentIds) ASSERT_TRUE(Compiles(id, true));
    // No native-limit warning, nothing but the creation lines.
    ExpectOnlyCreations();

    // The ocean programs with the scene depth and every rectangle variant need rectangle textures.
    oDevice.oCaps.bRectangleTextures = false;
    for (const u64 id : {39ull, 56ull, 65576ull, 65581ull, 65591ull})
        EXPECT_EQ(oDevice.GenSpecialFragmentProgramString_ARBFP(id), nullptr) << id;
    for (const u64 id : {38ull, 55ull, 100ull}) EXPECT_NE(oDevice.GenSpecialFragmentProgramString_ARBFP(id), nullptr);
}

// ---- Processor side ---------------------------------------------------------------------------

Vec4 Sub(const Vec4& a, const Vec4& b) { return Add(a, Scale(b, -1)); }
// a × x + (1 − a) × y.
Vec4 Lerp(float a, const Vec4& x, const Vec4& y) { return Add(Scale(x, a), Scale(y, 1 - a)); }
float Fract(float x) { return x - std::floor(x); }

// How a texture of the scene programs is addressed.
enum class Wrap { kClamp, kRepeat, kMirror, kRectangle };

// Square RGBA textures of a few texels with values spread over the range, sampled nearest. Each
// sample notes how close its coordinate came to a texel edge, so that a pixel whose lookup could
// go either way under rounding is left out of the comparison.
struct SceneTextures {
    struct Texture {
        int iSize;
        Wrap eWrap;
        std::vector<u8> aTexels;
    };
    std::vector<Texture> aTextures;
    mutable float fMargin = 1;

    void Add(int size, Wrap wrap, int seed, float low = 0, float high = 1) {
        Texture texture = {size, wrap, std::vector<u8>(size * size * 4)};
        for (int i = 0; i < size * size * 4; ++i) {
            const int spread = (i * (31 + 6 * seed) + 17 * seed + (i / 4) * 29) % 256;
            texture.aTexels[i] = static_cast<u8>(std::lround((low + (high - low) * spread / 255.0f) * 255));
        }
        aTextures.push_back(texture);
    }
    int Index(const Texture& texture, float coordinate) const {
        // Normalised coordinates become texels; the rectangle is addressed in texels already.
        float x = texture.eWrap == Wrap::kRectangle ? coordinate : coordinate * texture.iSize;
        fMargin = std::min(fMargin, std::fabs(x - std::round(x)));
        if (texture.eWrap == Wrap::kRepeat) x = Fract(x / texture.iSize) * texture.iSize;
        if (texture.eWrap == Wrap::kMirror) {
            const float period = Fract(x / (2.0f * texture.iSize)) * 2.0f * texture.iSize;
            x = period < texture.iSize ? period : 2.0f * texture.iSize - period;
        }
        return std::min(std::max(static_cast<int>(std::floor(x)), 0), texture.iSize - 1);
    }
    Vec4 Sample(int unit, float u, float v) const {
        const Texture& texture = aTextures[unit];
        const u8* texel = &texture.aTexels[(Index(texture, v) * texture.iSize + Index(texture, u)) * 4];
        return {{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f}};
    }
};

// ---- Device side -----------------------------------------------------------------------------

// One corner of a drawn quad: the attributes the vertex programs read.
struct Corner {
    Vec4 oPosition;
    Vec4 oColor;
    Vec4 oNormal;
    Vec4 oTexCoord;
};

class SceneProgramPixels : public SpecialProgramPixels {
protected:
    typedef void (*Normal3f)(GLfloat, GLfloat, GLfloat);
    typedef void (*Vertex4f)(GLfloat, GLfloat, GLfloat, GLfloat);

    void SetUp() override {
        SpecialProgramPixels::SetUp();
        pNormal = reinterpret_cast<Normal3f>(Platform::Linux::GetGLProcAddress("glNormal3f"));
        pVertex = reinterpret_cast<Vertex4f>(Platform::Linux::GetGLProcAddress("glVertex4f"));
        ASSERT_TRUE(pNormal && pVertex);
    }
    void TearDown() override {
        if (!aNames.empty()) glDriver.glDeleteTextures(static_cast<GLsizei>(aNames.size()), aNames.data());
        for (const int unit : {0, 1, 2, 3, 4}) {
            glDriver.glActiveTextureARB(GL_TEXTURE0 + unit);
            glDriver.glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        }
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        SpecialProgramPixels::TearDown();
    }

    // Binds the processor-side textures to units 0, 1, ... with their kinds and wrap modes.
    void Upload(const SceneTextures& textures) {
        for (size_t unit = 0; unit < textures.aTextures.size(); ++unit) {
            const SceneTextures::Texture& texture = textures.aTextures[unit];
            const GLenum target = texture.eWrap == Wrap::kRectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
            const GLint wrap = texture.eWrap == Wrap::kRepeat   ? GL_REPEAT
                               : texture.eWrap == Wrap::kMirror ? GL_MIRRORED_REPEAT
                                                                : GL_CLAMP_TO_EDGE;
            GLuint name = 0;
            glDriver.glGenTextures(1, &name);
            aNames.push_back(name);
            BindTexture(static_cast<int>(unit), name, texture.aTexels.data(), target, texture.iSize, wrap);
        }
    }
    // The model-view and projection matrices, each given by its rows.
    static void LoadMatrices(const float (&modelView)[16], const float (&projection)[16]) {
        for (const auto& m : {std::make_pair(GL_MODELVIEW, &modelView), std::make_pair(GL_PROJECTION, &projection)}) {
            float columns[16];
            for (int i = 0; i < 16; ++i) columns[i] = (*m.second)[(i % 4) * 4 + i / 4];
            glDriver.glMatrixMode(static_cast<GLenum>(m.first));
            glDriver.glLoadMatrixf(columns);
        }
    }
    // Binds the programs (GL names) with their locals and draws the corners as a quad or points.
    void DrawCorners(u32 vertexName, u32 fragmentName, const std::vector<Vec4>& vertexLocals,
                     const std::vector<Vec4>& fragmentLocals, const std::vector<Corner>& corners, GLenum primitive) {
        glDriver.glClearColor(0, 0, 0, 0);
        glDriver.glClear(GL_COLOR_BUFFER_BIT);
        glDriver.glEnable(GL_VERTEX_PROGRAM_ARB);
        glDriver.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexName);
        for (size_t i = 0; i < vertexLocals.size(); ++i)
            glDriver.glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(i), vertexLocals[i].f);
        glDriver.glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentName);
        for (size_t i = 0; i < fragmentLocals.size(); ++i)
            glDriver.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(i),
                                                   fragmentLocals[i].f);
        glDriver.glBegin(primitive);
        for (const Corner& c : corners) {
            glDriver.glColor4f(c.oColor.f[0], c.oColor.f[1], c.oColor.f[2], c.oColor.f[3]);
            pNormal(c.oNormal.f[0], c.oNormal.f[1], c.oNormal.f[2]);
            pMultiTexCoord(GL_TEXTURE0, c.oTexCoord.f[0], c.oTexCoord.f[1], c.oTexCoord.f[2], c.oTexCoord.f[3]);
            pVertex(c.oPosition.f[0], c.oPosition.f[1], c.oPosition.f[2], c.oPosition.f[3]);
        }
        glDriver.glEnd();
        glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDriver.glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    // Draws the quad through the special pair and compares every pixel whose texture lookups are
    // clear of texel edges with the evaluation at the pixel's centre, given in normalised device
    // coordinates. Returns the number of pixels compared.
    int DrawAndCompare(const std::string& name, u64 vertexId, u64 fragmentId, const std::vector<Vec4>& vertexLocals,
                       const std::vector<Vec4>& fragmentLocals, const std::vector<Corner>& corners,
                       const SceneTextures& textures, const std::function<Vec4(float x, float y)>& evaluate) {
        EXPECT_TRUE(oDevice.SetupSpecialLinkedProgram(vertexId, fragmentId)) << name << " " << LogText();
        DrawCorners(NameIn(oDevice.oSpecialVertexPrograms, vertexId),
                    NameIn(oDevice.oSpecialFragmentPrograms, fragmentId), vertexLocals, fragmentLocals, corners,
                    GL_QUADS);
        int compared = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                textures.fMargin = 1;
                const Vec4 expected = evaluate((x + 0.5f) * 2 / kSize - 1, (y + 0.5f) * 2 / kSize - 1);
                if (textures.fMargin < 0.02f) continue;
                ++compared;
                EXPECT_TRUE(Matches(ReadPixel(x, y), expected)) << name << " at " << x << ", " << y;
            }
        }
        return compared;
    }

    std::vector<GLuint> aNames;
    Normal3f pNormal = nullptr;
    Vertex4f pVertex = nullptr;
};

// A quad over the whole surface, (-1, -1) to (1, 1) in the plane given by the corner maker.
std::vector<Corner> Quad(const std::function<Corner(float x, float y)>& corner) {
    return {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
}

// ---- Grass -----------------------------------------------------------------------------------

// The wind coefficients the grass drawing loads: time and amplitude, the sine series with the
// cosine's constant term in x, the cosine series.
const Vec4 kWind = {{0.7f, 0.35f, 0, 1}};
const Vec4 kSine = {{1, -0.16161616f, 0.0083333f, -0.00019841f}};
const Vec4 kCosine = {{-0.5f, 0.041666664f, -0.0013888889f, 0.000024801588f}};

// The swayed position of the grass program: series sine and cosine of the wrapped phase of each
// position component, mixed across the quad by u and grown by v.
Vec4 Sway(const Vec4& position, float u, float v) {
    float s[4], c[4];
    for (int i = 0; i < 4; ++i) {
        const float a = Fract((position.f[i] + kWind.f[0]) * 0.159154f + 0.5f) * 6.283184f - 3.141592f;
        const float a2 = a * a;
        s[i] = a + a * a2 * (kSine.f[1] + a2 * (kSine.f[2] + a2 * kSine.f[3]));
        c[i] = kSine.f[0] + a2 * (kCosine.f[0] + a2 * (kCosine.f[1] + a2 * (kCosine.f[2] + a2 * kCosine.f[3])));
    }
    const float sway = (c[0] * s[2] * u + s[0] * c[2] * (kSine.f[0] - u)) * v * kWind.f[1];
    return {{position.f[0] + sway, position.f[1] + sway, position.f[2] + sway, position.f[3]}};
}

// Each grass point lands on the pixel where its processor-swayed position projects, carrying its
// colour, its texture coordinate and the clip w as fog coordinate (shown through a test program).
TEST_F(SceneProgramPixels, GrassSwaysTheTopOfItsQuadsWithTheWind) {
    const char* showOutputs =
        "!!ARBfp1.0\n"
        "MOV result.color.x, fragment.color.x;\n"
        "MOV result.color.yz, fragment.texcoord[0].xxyw;\n"
        "MOV result.color.w, fragment.fogcoord.x;\n"
        "END\n";
    GFXDevice::FragmentProgram show = {};
    ASSERT_TRUE(oDevice.CompileFragmentProgram(show, showOutputs, nullptr));
    ASSERT_TRUE(oDevice.CreateSpecialVertexProgram(0, nullptr));
    glDriver.glPointSize(1);
    const struct {
        Vec4 oPosition;
        float fU, fV;
        int iX, iY;
    } points[] = {
        {{{0.3f, 0.5f, -0.8f, 1}}, 1, 1, 5, 9},        {{{-0.6f, 1.2f, 2.4f, 1}}, 0, 1, 12, 3},
        {{{1.7f, -0.4f, 0.9f, 1}}, 0.5f, 0.75f, 8, 8}, {{{0.2f, 0.0f, 0.1f, 1}}, 1, 0, 2, 14},
        {{{11.3f, 2.0f, -7.9f, 1}}, 1, 1, 14, 1},      {{{-4.4f, 0.6f, 5.5f, 1}}, 0.25f, 1, 7, 12},
    };
    for (const auto& p : points) {
        const Vec4 swayed = Sway(p.oPosition, p.fU, p.fV);
        // x and y as they are, z into w (0.5 + 0.05 z), moved so that the swayed point lands on the
        // centre of pixel (iX, iY).
        const float w = 0.5f + 0.05f * swayed.f[2];
        const float tx = ((p.iX + 0.5f) * 2 / kSize - 1) * w - swayed.f[0];
        const float ty = ((p.iY + 0.5f) * 2 / kSize - 1) * w - swayed.f[1];
        const float modelView[16] = {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 0, 0, 0, 0, 0.05f, 0.5f};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        LoadMatrices(modelView, identity);
        const Corner corner = {p.oPosition, {{0.6f, 0.2f, 0.3f, 0.9f}}, {{0, 1, 0, 0}}, {{p.fU, p.fV, 0, 1}}};
        DrawCorners(NameIn(oDevice.oSpecialVertexPrograms, 0), GFXDeviceGL_GetGLName(show.hHandle),
                    {kWind, kSine, kCosine}, {}, {corner}, GL_POINTS);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Vec4 pixel = ReadPixel(x, y);
                if (x != p.iX || y != p.iY) {
                    EXPECT_EQ(pixel.f[3], 0.0f) << "lit at " << x << ", " << y << " for " << p.iX << ", " << p.iY;
                    continue;
                }
                EXPECT_TRUE(Matches(pixel, {{0.6f, p.fU, p.fV, w}})) << p.iX << ", " << p.iY;
            }
        }
    }
    oDevice.DestroyFragmentProgram(show.hHandle);
}

// ---- 2D, curves, soft particles ----------------------------------------------------------------

const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The 2D programs through the 2D vertex program (emission as colour, coordinates through locals 0
// and 1): the modulate variants interpolate the colour toward white by its alpha, the
// rectangle variants address the texture in texels as the coordinates come.
TEST_F(SceneProgramPixels, TwoDProgramsModulateAndAddressRectangleTextures) {
    SceneTextures textures;
    textures.Add(4, Wrap::kClamp, 1);
    SceneTextures rectangle;
    rectangle.Add(4, Wrap::kRectangle, 2);
    const Vec4 emission = {{0.7f, 0.3f, 0.55f, 0.8f}};
    const Vec4 white = {{1, 1, 1, 1}};
    const Vec4 doubled = {{2, 2, 2, 1}};
    // u' = 0.5 u + 0.25, v' = 1 - v on the 2D texture; u' = 4 u, v' = 4 - 4 v texels on the rectangle.
    const std::vector<Vec4> normalised = {{{0.5f, 0, 0, 0.25f}}, {{0, -1, 0, 1}}};
    const std::vector<Vec4> texels = {{{4, 0, 0, 0}}, {{0, -4, 0, 4}}};
    const std::function<Vec4(const SceneTextures&, float, float)> modulate =
        [&](const SceneTextures& t, float u, float v) { return Mul(Mul(t.Sample(0, u, v), emission), doubled); };
    const std::function<Vec4(Vec4)> towardWhite = [&](Vec4 c) { return WithAlpha(Lerp(c.f[3], c, white), c.f[3]); };
    const struct {
        u64 iFragmentId;
        const SceneTextures* pTextures;
        const std::vector<Vec4>* pRows;
        std::function<Vec4(const SceneTextures&, float u, float v)> fEvaluate;
    } cases[] = {
        {40, &textures, &normalised, modulate},
        {55, &textures, &normalised,
         [&](const SceneTextures& t, float u, float v) { return towardWhite(modulate(t, u, v)); }},
        {100, &textures, &normalised,
         [&](const SceneTextures& t, float u, float v) {
             return towardWhite(WithAlpha(Scale(emission, 2), t.Sample(0, u, v).f[3] * emission.f[3]));
         }},
        {65576, &rectangle, &texels, modulate},
        {65591, &rectangle, &texels,
         [&](const SceneTextures& t, float u, float v) { return towardWhite(modulate(t, u, v)); }},
    };
    glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.f);
    LoadMatrices(kIdentityMatrix, kIdentityMatrix);
    for (const auto& c : cases) {
        Upload(*c.pTextures);
        const std::vector<Vec4>& rows = *c.pRows;
        const int compared = DrawAndCompare(
            "2D " + std::to_string(c.iFragmentId), 7, c.iFragmentId, rows, {}, Quad([](float x, float y) {
                return Corner{{{x, y, 0, 1}}, {{1, 1, 1, 1}}, {{0, 0, 1, 0}}, {{(x + 1) / 2, (y + 1) / 2, 0, 1}}};
            }),
            *c.pTextures, [&](float x, float y) {
                const float u = (x + 1) / 2, v = (y + 1) / 2;
                return c.fEvaluate(*c.pTextures, rows[0].f[0] * u + rows[0].f[1] * v + rows[0].f[3],
                                   rows[1].f[0] * u + rows[1].f[1] * v + rows[1].f[3]);
            });
        EXPECT_GT(compared, 200) << c.iFragmentId;
    }
}

// Curves: the vertex colour, varying over the quad, passes through the curve vertex program.
TEST_F(SceneProgramPixels, CurvesPassTheirVertexColourThrough) {
    const auto color = [](float x, float y) {
        return Vec4{{0.5f + 0.3f * x, 0.4f - 0.2f * y, 0.6f + 0.1f * x + 0.2f * y, 0.7f + 0.1f * y}};
    };
    // The quad spans -2..2 and is halved by the model-view matrix.
    const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    LoadMatrices(half, kIdentityMatrix);
    SceneTextures none;
    const int compared = DrawAndCompare("curve", 52, 41, {}, {}, Quad([&](float x, float y) {
                                            return Corner{{{2 * x, 2 * y, 0, 1}}, color(x, y), {{0, 0, 1, 0}}, {}};
                                        }),
                                        none, color);
    EXPECT_EQ(compared, kSize * kSize);
}

// Soft particles: texture × colour with the alpha faded by the distance to the scene depth (a
// rectangle texture on unit 1) found at the fragment's projected screen position.
TEST_F(SceneProgramPixels, SoftParticlesFadeNearTheSceneBehindThem) {
    SceneTextures textures;
    textures.Add(4, Wrap::kClamp, 3);
    textures.Add(8, Wrap::kRectangle, 4, 0.75f, 0.95f);
    Upload(textures);
    // Clip w is 2 over the quad (-2..2); the eye depth is 0.2 x + 0.1 y - 2.5.
    const float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0.2f, 0.1f, 0, -2.5f, 0, 0, 0, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    LoadMatrices(modelView, projection);
    const float n = 0.5f, f = 20;
    // Depth linearisation, depth texture size, viewport centre and half size, inverse softness.
    const std::vector<Vec4> locals = {{{1 / n, -(f - n) / (f * n), 1 / (f - n), 0}},
                                      {{8, 8, 0, 0}},
                                      {{0.48f, 0.53f, 0, 0}},
                                      {{0.5f, 0.45f, 1, 1}},
                                      {{0.8f, 1, 1, 1}}};
    const Vec4 color = {{0.9f, 0.6f, 0.8f, 1}};
    const int compared = DrawAndCompare(
        "soft particles", 6, 65581, {}, locals, Quad([&](float x, float y) {
            return Corner{{{2 * x, 2 * y, 0, 1}}, color, {{0, 0, 1, 0}}, {{(x + 1) / 2, (y + 1) / 2, 0, 1}}};
        }),
        textures, [&](float x, float y) {
            const float eyeDepth = 0.2f * 2 * x + 0.1f * 2 * y - 2.5f;
            const float s = (x * locals[3].f[0] + locals[2].f[0]) * locals[1].f[0];
            const float t = (y * locals[3].f[1] + locals[2].f[1]) * locals[1].f[1];
            const float depth = textures.Sample(1, s, t).f[0];
            const float distance = 1 / (depth * locals[0].f[1] + locals[0].f[0]);
            const float fade = Clamp01((distance + eyeDepth) * locals[4].f[0]);
            const Vec4 c = Mul(textures.Sample(0, (x + 1) / 2, (y + 1) / 2), color);
            return WithAlpha(c, c.f[3] * fade);
        });
    EXPECT_GT(compared, 200);
}

// ---- Ocean -----------------------------------------------------------------------------------

// The ocean drawn as a flat patch at height 0.3, x and z over -1..1 filling the surface; the eye
// depth is 0.1 x - y + 0.3 z - 2 and clip w is 1.
struct Ocean {
    static constexpr float kHeight = 0.3f;
    std::vector<Vec4> aVertexLocals = {
        // Reflection rows, with a w that varies over the patch.
        {{0.4f, 0.1f, 0.05f, 0.6f}},
        {{0.05f, 0, -0.45f, 0.5f}},
        {{0, 0, 0, 0.5f}},
        {{0.1f, 0, 0.2f, 1.5f}},
        // Refraction rows.
        {{-0.3f, 0, 0.1f, 0.7f}},
        {{0.1f, 0.2f, 0.35f, 0.55f}},
        {{0, 0, 0, 0}},
        {{-0.15f, 0, 0.1f, 1.3f}},
        // Origin and crest scale; map tilings; map offsets; height fog level and density, negated
        // distance fog start, weight of the smaller term.
        {{0.7f, -0.2f, 1.1f, 1.5f}},
        {{0.8f, 1.3f, 0, 1}},
        {{-0.15f, 0.35f, 0, 0}},
        {{0.25f, -0.4f, 0, 0}},
        {{0.9f, 1.2f, -0.4f, 0.3f}},
    };
    static constexpr float kNear = 0.5f, kFar = 20;
    std::vector<Vec4> aFragmentLocals = {
        // Eye; surface colour and one minus its factor; Fresnel power and bias, surface distance.
        {{0.3f, 2.5f, -0.5f, 1}},
        {{0.1f, 0.4f, 0.5f, 0.3f}},
        {{2.5f, 0.1f, 6, 1}},
        // Noise scales; depth linearisation with the inverse thickness.
        {{0.2f, 0.15f, 0, 1}},
        {{1 / kNear, -(kFar - kNear) / (kFar * kNear), 1 / (kFar - kNear), 1 / 1.5f}},
        // Screen to the texels of the 8 × 8 depth texture.
        {{4.5f, 3.5f, 0, 0}},
        {{4, 4, 1, 1}},
        // Underwater fog and fog, colours and log2 densities.
        {{0.1f, 0.3f, 0.35f, 0.2f * 1.442695f}},
        {{0.6f, 0.65f, 0.7f, 0.9f * 1.442695f}},
    };

    static Vec4 Position(float x, float y) { return {{x, kHeight, y, 1}}; }
    static Vec4 Normal(float x, float y) { return {{0.2f + 0.3f * x, 1, -0.1f + 0.2f * y, 0}}; }
    static float EyeDepth(const Vec4& p) { return 0.1f * p.f[0] - p.f[1] + 0.3f * p.f[2] - 2; }

    // Which textures the fragment program reads and how.
    bool bDepth = false;
    bool bScreenRefraction = false;

    // The ocean at the pixel whose centre is (x, y) in normalised device coordinates.
    Vec4 Evaluate(const SceneTextures& textures, float x, float y) const {
        const std::vector<Vec4>& vl = aVertexLocals;
        const std::vector<Vec4>& c = aFragmentLocals;
        const Vec4 p = Position(x, y);
        // Vertex outputs.
        const Vec4 reflection = {{Dot4(vl[0], p), Dot4(vl[1], p), Dot4(vl[2], p), Dot4(vl[3], p)}};
        const Vec4 refraction = {{Dot4(vl[4], p), Dot4(vl[5], p), Dot4(vl[6], p), Dot4(vl[7], p)}};
        const Vec4 world = Add(p, vl[8]);
        const float crest = std::pow(std::max(p.f[1], 0.0f) * vl[8].f[3], 2.0f);
        const float heightFog = std::max((vl[12].f[0] - world.f[1]) * vl[12].f[1], 0.0f);
        const float distanceFog = std::max(1 + vl[12].f[2], 0.0f);
        const float fog =
            (1 - vl[12].f[3]) * std::max(heightFog, distanceFog) + vl[12].f[3] * std::min(heightFog, distanceFog);
        // Shore.
        const int first = bDepth ? 1 : 0;
        float sceneDistance = 0, thickness = 1;
        if (bDepth) {
            const float depth = textures.Sample(0, x * c[6].f[0] + c[5].f[0], y * c[6].f[1] + c[5].f[1]).f[0];
            sceneDistance = 1 / (depth * c[4].f[1] + c[4].f[0]);
            thickness = Clamp01((sceneDistance + EyeDepth(p)) * c[4].f[3]);
        }
        // Normal and view.
        const Vec4 s =
            textures.Sample(first, world.f[0] * vl[9].f[0] + vl[10].f[0], world.f[2] * vl[9].f[0] + vl[10].f[1]);
        Vec4 n = Add({{2 * s.f[0] - 1, 2 * s.f[2] - 1, 2 * s.f[1] - 1, 0}}, Normal(x, y));
        n = Scale(n, 1 / std::sqrt(Dot3(n, n)));
        Vec4 e = Sub(c[0], world);
        const float d = std::sqrt(Dot3(e, e));
        e = Scale(e, 1 / d);
        // Reflection faded into the surface colour near the eye.
        const float t = Clamp01(d / c[2].f[2] + c[1].f[3]);
        const Vec4 r = Lerp(t,
                            textures.Sample(first + 2, reflection.f[0] / reflection.f[3] + n.f[0] * c[3].f[0],
                                            reflection.f[1] / reflection.f[3] + n.f[2] * c[3].f[0]),
                            c[1]);
        // Refraction.
        Vec4 under;
        if (bScreenRefraction) {
            under = textures.Sample(4, (x + n.f[0] * c[3].f[1]) * c[6].f[0] + c[5].f[0],
                                    (y + n.f[2] * c[3].f[1]) * c[6].f[1] + c[5].f[1]);
            under = Lerp(std::exp2(-sceneDistance * c[7].f[3]), under, c[7]);
        } else {
            under = textures.Sample(first + 3, refraction.f[0] / refraction.f[3] + n.f[0] * c[3].f[1],
                                    refraction.f[1] / refraction.f[3] + n.f[2] * c[3].f[1]);
        }
        const float fresnel = Clamp01(std::pow(1 - std::fabs(Dot3(n, e)), c[2].f[0]) + c[2].f[1]);
        const Vec4 water = Lerp(fresnel, r, under);
        // Foam on the crests, and where the water is thin.
        const Vec4 foam =
            textures.Sample(first + 1, world.f[0] * vl[9].f[1] + vl[11].f[0], world.f[2] * vl[9].f[1] + vl[11].f[1]);
        const float k = (bDepth ? std::max(1 - thickness, crest) : crest) * foam.f[3];
        const Vec4 col = Lerp(k, foam, water);
        const float g = std::exp2(-fog * c[8].f[3]);
        return WithAlpha(Lerp(g, col, c[8]), bDepth ? thickness : col.f[3]);
    }
};

// Each ocean fragment program with its vertex program, on four or five textures of the kinds and
// wrap modes the ocean drawing gives them: repeating maps, mirrored projective images, the scene
// depth and frame copy as rectangle textures.
TEST_F(SceneProgramPixels, OceanProgramsShadeTheSurfaceAsTheProcessorDoes) {
    const float modelView[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0.1f, -1, 0.3f, -2, 0, 0, 0, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const struct {
        u64 iVertexId, iFragmentId;
        bool bDepth, bScreenRefraction;
    } cases[] = {{3, 38, false, false}, {4, 39, true, false}, {4, 56, true, true}};
    for (const auto& c : cases) {
        SceneTextures textures;
        if (c.bDepth) textures.Add(8, Wrap::kRectangle, 5, 0.8f, 0.95f);
        textures.Add(4, Wrap::kRepeat, 6);
        textures.Add(4, Wrap::kRepeat, 7);
        textures.Add(4, Wrap::kMirror, 8);
        if (c.bScreenRefraction)
            textures.Add(8, Wrap::kRectangle, 9);
        else
            textures.Add(4, Wrap::kMirror, 9);
        Upload(textures);
        LoadMatrices(modelView, projection);
        Ocean ocean;
        ocean.bDepth = c.bDepth;
        ocean.bScreenRefraction = c.bScreenRefraction;
        const int compared =
            DrawAndCompare("ocean " + std::to_string(c.iFragmentId), c.iVertexId, c.iFragmentId, ocean.aVertexLocals,
                           ocean.aFragmentLocals, Quad([](float x, float y) {
                               return Corner{Ocean::Position(x, y), {{1, 1, 1, 1}}, Ocean::Normal(x, y), {}};
                           }),
                           textures, [&](float x, float y) { return ocean.Evaluate(textures, x, y); });
        EXPECT_GT(compared, 150) << c.iFragmentId;
        glDriver.glDeleteTextures(static_cast<GLsizei>(aNames.size()), aNames.data());
        aNames.clear();
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
