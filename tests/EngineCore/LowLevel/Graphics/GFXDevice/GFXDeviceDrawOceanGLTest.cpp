// The ocean draw path on llvmpipe: the texture units and their sampling with and without the
// depth copy, the programs chosen, the locals' cases, pixels of each program read back against the
// shading evaluated on the processor, and the fixed-function fall-back. The surface is a generated
// grid whose heights the test writes, seen from above; its images are small uniform textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXOceanDrawView.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;
using Velmora::Test::VectorsNear;

// The grid: kOceanGridSide x kOceanGridSide vertices over -8..8 in x and z.
constexpr u32 kOceanGridSide = 5;
constexpr float kOceanEyeHeight = 4.0f;
constexpr float kOceanNear = 1.0f;
constexpr float kOceanFar = 10.0f;

struct OceanColor {
    double r, g, b, a;
};

OceanColor OceanTexel(u32 rgba) {
    return {double(rgba >> 24) / 255.0, double((rgba >> 16) & 0xFF) / 255.0, double((rgba >> 8) & 0xFF) / 255.0,
            double(rgba & 0xFF) / 255.0};
}

OceanColor OceanMix(const OceanColor& a, const OceanColor& b, double w) {
    return {w * a.r + (1 - w) * b.r, w * a.g + (1 - w) * b.g, w * a.b + (1 - w) * b.b, w * a.a + (1 - w) * b.a};
}

double OceanClamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

class DrawOceanGL : public EffectRunGL {
protected:
    typedef Context::TextureUnit Unit;

    // The images: uniform, so that what a pixel samples does not depend on where.
    static constexpr u32 kNormalTexel = 0xBF80FFFFu;
    static constexpr u32 kFoamTexel = 0xFFFFFF80u;
    static constexpr u32 kReflectionTexel = 0x3366E6FFu;
    static constexpr u32 kRefractionTexel = 0x0A783CFFu;
    static constexpr u32 kFrameCopyTexel = 0xC8281EFFu;
    // The depth copy's sample (its red channel) behind the water.
    static constexpr u8 kDepthByte = 230;

    void SetUp() override {
        EffectRunGL::SetUp();
        // Looking straight down from (0, 4, 0), the screen's up along -z.
        Matrix44 view;
        const float rows[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, -kOceanEyeHeight, 0, 0, 0, 1};
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c) view.m[4 * c + r] = rows[4 * r + c];
        oDevice.SetViewMatrix(&view, nullptr);
        ASSERT_TRUE(VectorsNear(oDevice.oInput.vEyePosition, Vector3(0, kOceanEyeHeight, 0), 1e-5f));
        UsePerspectiveProjection(kOceanNear, kOceanFar);
        pNormal = Texture(2, 2, Uniform(2, 2, kNormalTexel));
        pFoam = Texture(2, 2, Uniform(2, 2, kFoamTexel));
        pReflection = Texture(2, 2, Uniform(2, 2, kReflectionTexel));
        pRefraction = Texture(2, 2, Uniform(2, 2, kRefractionTexel));
        // Sizes that are not powers of two: rectangle textures, as the frame's copies are.
        pFrameCopy = Texture(3, 3, Uniform(3, 3, kFrameCopyTexel));
        pDepth = Texture(3, 3, Uniform(3, 3, u32(kDepthByte) << 24 | 0xFFu));
        ASSERT_TRUE(pDepth->bRectangle);
        MakeGrid(0.1f);
    }
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        if (pGrid) pGrid->Release();
        if (pIndices) pIndices->Release();
        EffectRunGL::TearDown();
    }
    static std::vector<u8> Uniform(int width, int height, u32 rgba) {
        std::vector<u8> texels;
        for (int i = 0; i < width * height; ++i)
            for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(u8(rgba >> shift));
        return texels;
    }
    // The grid with every height h, normals up, bound as the draw's streams.
    void MakeGrid(float height) {
        if (!pGrid) {
            const u32 count = kOceanGridSide * kOceanGridSide;
            ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex,
                                                GFXVertexBuffer::kUsageStatic, 0, count, &pGrid));
            std::vector<u16> indices;
            for (u32 z = 0; z + 1 < kOceanGridSide; ++z)
                for (u32 x = 0; x + 1 < kOceanGridSide; ++x) {
                    const u16 i = u16(z * kOceanGridSide + x);
                    for (u16 v : {i, u16(i + kOceanGridSide), u16(i + 1), u16(i + 1), u16(i + kOceanGridSide),
                                  u16(i + kOceanGridSide + 1)})
                        indices.push_back(v);
                }
            ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, u32(indices.size()), &pIndices));
            ASSERT_TRUE(
                pIndices->Lock(GFXIndexBuffer::kLockWrite, 0, u32(indices.size()), GFXIndexBuffer::kLockOptionNone));
            std::memcpy(pIndices->GetLockPointer(), indices.data(), indices.size() * sizeof(u16));
            pIndices->Unlock();
        }
        const u32 count = kOceanGridSide * kOceanGridSide;
        ASSERT_TRUE(pGrid->Lock(GFXVertexBuffer::kLockWrite, 0, count, GFXVertexBuffer::kLockOptionNone));
        for (u32 i = 0; i < count; ++i) {
            u8* v = pGrid->GetLockPointer() + i * pGrid->GetStride();
            const float step = 16.0f / float(kOceanGridSide - 1);
            const float position[3] = {-8.0f + step * float(i % kOceanGridSide), height,
                                       -8.0f + step * float(i / kOceanGridSide)};
            const float normal[3] = {0, 1, 0};
            std::memcpy(v + pGrid->GetOffset(GFXVertexBuffer::kPosition), position, sizeof(position));
            std::memcpy(v + pGrid->GetOffset(GFXVertexBuffer::kNormal), normal, sizeof(normal));
        }
        pGrid->Unlock();
        fHeight = height;
        oDevice.SetCurrentVertexBuffer(pGrid);
        oDevice.SetCurrentIndexBuffer(pIndices);
    }
    GFXOceanDrawView View(bool depth, bool framebufferRefraction) const {
        GFXOceanDrawView view = {};
        view.pDepth = depth ? pDepth : nullptr;
        view.fDepthAttenuation = 2.0f;
        view.fNear = kOceanNear;
        view.fFar = kOceanFar;
        view.bFramebufferRefraction = framebufferRefraction;
        view.cUnderwaterFogColor = GFXColor(0x1030A0FFu);
        view.fUnderwaterFogDensity = 0.3f;
        view.cSurfaceColor = GFXColor(0xC8B428FFu);
        view.pReflection = pReflection;
        view.pRefraction = framebufferRefraction ? pFrameCopy : pRefraction;
        view.pNormalMap = pNormal;
        view.vNormalMapOffset = Vector2(0.25f, -0.5f);
        view.fNormalMapTiling = 0.5f;
        view.pFoamMap = pFoam;
        view.vFoamMapOffset = Vector2(0.125f, 0.75f);
        view.fFoamMapTiling = 2.0f;
        view.fWavesAmplitude = 0.25f;
        view.fReflectionNoiseScale = 0.05f;
        view.fRefractionNoiseScale = 0.1f;
        view.fFresnelPower = 2.0f;
        view.fFresnelBias = 0.1f;
        view.fSurfaceColorMaxDistance = 8.0f;
        return view;
    }
    // The names a texture's unit holds.
    static const u32* Names(const GFXRenderTexture* texture) {
        return GFXDeviceGL_GetHardwareObject(texture->hHardware)->aGLNames;
    }

    // The shading of the pixel's centre as the programs must compute it, on the flat grid with the
    // model translated by origin; fog: the density of distance fog from distance 0, or 0 for none.
    OceanColor Expected(const GFXOceanDrawView& view, int px, int py, const Vector3& origin, double fogDensity,
                        u32 fogColor) const {
        const bool depth = view.pDepth != nullptr;
        // The view ray through the pixel meets the water plane at the eye depth.
        const double distanceAlong = kOceanEyeHeight - (fHeight + origin.y);
        const double nx = (px + 0.5) / (kFrameSize / 2.0) - 1.0, ny = (py + 0.5) / (kFrameSize / 2.0) - 1.0;
        const double world[3] = {nx * distanceAlong, fHeight + origin.y, -ny * distanceAlong};
        const double toEye[3] = {-world[0], kOceanEyeHeight - world[1], -world[2]};
        const double d = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
        const double V[3] = {toEye[0] / d, toEye[1] / d, toEye[2] / d};
        const OceanColor s = OceanTexel(kNormalTexel);
        double N[3] = {2 * s.r - 1, 2 * s.b - 1 + 1, 2 * s.g - 1};
        const double length = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
        for (double& c : N) c /= length;

        const double surfaceFactor = view.cSurfaceColor.GetAlpha() / 255.0;
        const double a = OceanClamp01(d / view.fSurfaceColorMaxDistance + (1 - surfaceFactor));
        const OceanColor surface = OceanTexel(view.cSurfaceColor.iRGBA);
        const OceanColor R =
            OceanMix(OceanTexel(kReflectionTexel), {surface.r, surface.g, surface.b, 1 - surfaceFactor}, a);

        const double n = view.fNear, f = view.fFar;
        const double z = kDepthByte / 255.0;
        const double D = 1.0 / (z * (-(f - n) / (f * n)) + 1.0 / n);
        const double e = -distanceAlong;
        const double att = OceanClamp01((D + e) / view.fDepthAttenuation);
        OceanColor t = OceanTexel(view.bFramebufferRefraction ? kFrameCopyTexel : kRefractionTexel);
        if (depth && view.bFramebufferRefraction) {
            const double g = std::exp(-D * view.fUnderwaterFogDensity);
            t = OceanMix(t, OceanTexel(view.cUnderwaterFogColor.iRGBA), g);
        }
        const double NV = std::fabs(N[0] * V[0] + N[1] * V[1] + N[2] * V[2]);
        const double F = OceanClamp01(std::pow(1 - NV, double(view.fFresnelPower)) + view.fFresnelBias);
        OceanColor color = OceanMix(R, t, F);

        const double amplitude = view.fWavesAmplitude;
        const double scale = std::fabs(amplitude / 2) < 1e-6 ? 0.001 : std::max(2 / amplitude, 0.001);
        const double crest = std::pow(std::max<double>(fHeight, 0) * scale, 2);
        const OceanColor foam = OceanTexel(kFoamTexel);
        const double w = (depth ? std::max(1 - att, crest) : crest) * foam.a;
        color = OceanMix(foam, color, w);
        const double h = std::exp(-distanceAlong * fogDensity);
        color = OceanMix(color, OceanTexel(fogColor), h);
        if (depth) color.a = att;
        return color;
    }
    static bool NearColor(u32 pixel, const OceanColor& c, bool blendedOverBlack, int tolerance) {
        const double w = blendedOverBlack ? c.a : 1.0;
        const u32 expected = u32(std::lround(OceanClamp01(c.r * w) * 255)) << 24 |
                             u32(std::lround(OceanClamp01(c.g * w) * 255)) << 16 |
                             u32(std::lround(OceanClamp01(c.b * w) * 255)) << 8 | (pixel & 0xFFu);
        const bool near = Near(pixel, expected, tolerance);
        if (!near) ADD_FAILURE() << std::hex << "pixel " << pixel << " expected " << expected;
        return near;
    }

    GFXVertexBuffer* pGrid = nullptr;
    GFXIndexBuffer* pIndices = nullptr;
    float fHeight = 0.0f;
    const GFXRenderTexture* pNormal = nullptr;
    const GFXRenderTexture* pFoam = nullptr;
    const GFXRenderTexture* pReflection = nullptr;
    const GFXRenderTexture* pRefraction = nullptr;
    const GFXRenderTexture* pFrameCopy = nullptr;
    const GFXRenderTexture* pDepth = nullptr;
};

TEST_F(DrawOceanGL, TexturesTakeConsecutiveUnitsWithTheirSampling) {
    const u32 anisotropy = std::min<u32>(std::max<u32>(oDevice.oCaps.iMaxAnisotropy, 1), 16);
    const u32 mirrored = Context::kWrapMirroredRepeat, repeat = Context::kWrapRepeat, edge = Context::kWrapClampToEdge;
    const u32 linear = Context::kMinLinear;
    struct Expect {
        const GFXRenderTexture* pTexture;
        u32 eWrap;
        u32 eMin;
        u32 eMag;
        u32 iAnisotropy;
    };
    // A foam map drawn as the device's dummy texture.
    GFXOceanDrawView withDepth = View(true, true);
    withDepth.pFoamMap = nullptr;
    const struct {
        const char* sName;
        GFXOceanDrawView oView;
        std::vector<Expect> aUnits;
    } kCases[] = {
        {"with depth",
         withDepth,
         {{pDepth, edge, Context::kMinNearest, Context::kMagNearest, 1},
          {pNormal, repeat, linear, Context::kMagLinear, anisotropy},
          {nullptr, repeat, 0, Context::kMagLinear, 1},
          {pReflection, mirrored, linear, Context::kMagLinear, anisotropy},
          // The frame copy is a rectangle texture: clamped.
          {pFrameCopy, edge, linear, Context::kMagLinear, anisotropy}}},
        {"without depth",
         View(false, false),
         {{pNormal, repeat, linear, Context::kMagLinear, anisotropy},
          {pFoam, repeat, linear, Context::kMagLinear, 1},
          {pReflection, mirrored, linear, Context::kMagLinear, anisotropy},
          {pRefraction, mirrored, linear, Context::kMagLinear, anisotropy}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        EXPECT_TRUE(oDevice.DrawOcean(c.oView));
        for (size_t u = 0; u < c.aUnits.size(); ++u) {
            SCOPED_TRACE(u);
            const Unit& unit = pContext->aTextureUnits[u];
            const Expect& e = c.aUnits[u];
            if (e.pTexture)
                EXPECT_EQ(unit.pTextureNames, Names(e.pTexture));
            else
                EXPECT_NE(unit.pTextureNames, nullptr);
            EXPECT_EQ(unit.eWrapU, e.eWrap);
            EXPECT_EQ(unit.eWrapV, e.eWrap);
            // The dummy texture's minification depends on its own mipmaps.
            if (e.eMin) {
                EXPECT_EQ(unit.eMinFilter, e.eMin);
            }
            EXPECT_EQ(unit.eMagFilter, e.eMag);
            EXPECT_EQ(unit.iMaxAnisotropy, e.iAnisotropy);
        }
        EXPECT_EQ(pContext->aTextureUnits[c.aUnits.size()].pTextureNames, nullptr);
        // Only the water over a depth copy is see-through.
        EXPECT_EQ(pContext->oDesired.bBlend, u32(c.oView.pDepth != nullptr));
        EXPECT_EQ(pContext->oDesired.bDepthWrite, 1u);
        EXPECT_EQ(pContext->oDesired.bCullFace, 0u);
    }
    // A normal map with mipmaps samples them.
    GFXRenderTexture mipmapped = *pNormal;
    mipmapped.iLevelCount = 3;
    GFXOceanDrawView view = View(false, false);
    view.pNormalMap = &mipmapped;
    EXPECT_TRUE(oDevice.DrawOcean(view));
    EXPECT_EQ(pContext->aTextureUnits[0].eMinFilter, u32(Context::kMinLinearMipmapLinear));
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawOceanGL, TheProgramPairFollowsTheDepthCopyAndTheRefractionKind) {
    const struct {
        bool bDepth;
        bool bFramebuffer;
        u64 iVertex;
        u64 iFragment;
    } kCases[] = {{false, false, 3, 38}, {false, true, 3, 38}, {true, false, 4, 39}, {true, true, 4, 56}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.iFragment);
        EXPECT_TRUE(oDevice.DrawOcean(View(c.bDepth, c.bFramebuffer)));
        const u32* vertex = pContext->pVertexProgram;
        const u32* fragment = pContext->pFragmentProgram;
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(fragment, nullptr);
        ASSERT_TRUE(oDevice.SetupSpecialLinkedProgram(c.iVertex, c.iFragment));
        EXPECT_EQ(pContext->pVertexProgram, vertex);
        EXPECT_EQ(pContext->pFragmentProgram, fragment);
    }
}

TEST_F(DrawOceanGL, TheLocalsCarryTheSurfacesValues) {
    // The vertex program's customs follow the rows of the two projections (locals 0 to 7).
    const auto vertexCustom = [&](u32 i) { return pContext->aVPConstants[8 + i]; };
    const auto fragmentCustom = [&](u32 i) { return pContext->aFPConstants[i]; };
    GFXOceanDrawView view = View(false, false);

    const struct {
        float fAmplitude;
        float fCrest;
    } kCrests[] = {{0.0f, 0.001f}, {1e-7f, 0.001f}, {4.0f, 0.5f}, {4000.0f, 0.001f}, {-4.0f, 0.001f}};
    for (const auto& c : kCrests) {
        view.fWavesAmplitude = c.fAmplitude;
        EXPECT_TRUE(oDevice.DrawOcean(view));
        EXPECT_FLOAT_EQ(vertexCustom(0)[3], c.fCrest) << c.fAmplitude;
    }
    const struct {
        float fAttenuation;
        float fScale;
    } kThickness[] = {{0.0f, 9999.0f}, {1e-7f, 9999.0f}, {2.0f, 0.5f}};
    for (const auto& c : kThickness) {
        view.fDepthAttenuation = c.fAttenuation;
        EXPECT_TRUE(oDevice.DrawOcean(view));
        EXPECT_FLOAT_EQ(fragmentCustom(4)[3], c.fScale) << c.fAttenuation;
    }
    EXPECT_FLOAT_EQ(fragmentCustom(4)[0], 1.0f);
    EXPECT_FLOAT_EQ(fragmentCustom(4)[1], -0.9f);
    EXPECT_FLOAT_EQ(fragmentCustom(4)[2], 1.0f / 9.0f);

    // A surface colour factor of 0 leaves the reflection alone: one minus it is 1.
    view.cSurfaceColor = GFXColor(0xFF800000u);
    EXPECT_TRUE(oDevice.DrawOcean(view));
    EXPECT_FLOAT_EQ(fragmentCustom(1)[0], 1.0f);
    EXPECT_FLOAT_EQ(fragmentCustom(1)[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(fragmentCustom(1)[3], 1.0f);
    // Frame-buffer refraction doubles the refraction noise, and gives the underwater fog.
    EXPECT_FLOAT_EQ(fragmentCustom(3)[1], 0.1f);
    EXPECT_TRUE(oDevice.DrawOcean(View(true, true)));
    EXPECT_FLOAT_EQ(fragmentCustom(3)[0], 0.05f);
    EXPECT_FLOAT_EQ(fragmentCustom(3)[1], 0.2f);
    EXPECT_FLOAT_EQ(fragmentCustom(7)[3], 0.3f * 1.442695f);
    EXPECT_FLOAT_EQ(fragmentCustom(7)[2], float(0xA0) / 255.0f);
    // The depth copy's screen mapping: a rectangle texture is addressed in texels where the
    // device does not normalise them.
    const float texels = oDevice.oCaps.bNonPowerOfTwoTextures ? 1.0f : 3.0f;
    EXPECT_FLOAT_EQ(fragmentCustom(5)[0], 0.5f * texels);
    EXPECT_FLOAT_EQ(fragmentCustom(6)[1], 0.5f * texels);

    // The map scrolls, tilings and the model's translation as the origin.
    Matrix44 model;
    model.CreateIdentity();
    model.m[12] = 2.0f;
    model.m[13] = -1.0f;
    model.m[14] = 3.0f;
    oDevice.SetModelMatrix(&model, nullptr);
    EXPECT_TRUE(oDevice.DrawOcean(View(false, false)));
    EXPECT_EQ(std::vector<float>(vertexCustom(0), vertexCustom(0) + 3), (std::vector<float>{2.0f, -1.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(vertexCustom(1), vertexCustom(1) + 4), (std::vector<float>{0.5f, 2.0f, 0, 1}));
    EXPECT_EQ(std::vector<float>(vertexCustom(2), vertexCustom(2) + 2), (std::vector<float>{-0.25f, 0.5f}));
    EXPECT_EQ(std::vector<float>(vertexCustom(3), vertexCustom(3) + 2), (std::vector<float>{-0.125f, -0.75f}));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(fragmentCustom(0)[i], (i == 1 ? kOceanEyeHeight : i == 3 ? 1.0f : 0.0f));

    // Fog: the switches the renderer set for the draw.
    const struct {
        bool bHeight, bDistance, bCombined, bFog;
        std::vector<float> aVertex;
        float fFragmentDensity;
    } kFogs[] = {
        {false, false, false, false, {5.0f, 0.0f, -99999.0f, 0.0f}, 0.0f},
        {true, false, false, true, {5.0f, 0.25f, -99999.0f, 0.0f}, 0.1f * 1.442695f},
        {true, true, true, true, {5.0f, 0.25f, -20.0f, 1.0f}, 0.1f * 1.442695f},
        {false, true, false, true, {5.0f, 0.0f, -20.0f, 0.0f}, 0.1f * 1.442695f},
    };
    oDevice.oStageInput.fHeightFogReference = 5.0f;
    oDevice.oStageInput.fHeightFogDensity = 0.25f;
    oDevice.oStageInput.fDistanceFogOffset = 20.0f;
    oDevice.oDraw.fFogDensity = 0.1f;
    oDevice.oDraw.cFogColor = GFXColor(0x336699FFu);
    for (const auto& c : kFogs) {
        oDevice.oDraw.bHeightFog = c.bHeight;
        oDevice.oStageInput.bHeightFogPlane = c.bDistance;
        oDevice.oStageInput.bHeightFogOption = c.bCombined;
        oDevice.oDraw.bFog = c.bFog;
        EXPECT_TRUE(oDevice.DrawOcean(View(false, false)));
        EXPECT_EQ(std::vector<float>(vertexCustom(4), vertexCustom(4) + 4), c.aVertex);
        EXPECT_FLOAT_EQ(fragmentCustom(8)[3], c.fFragmentDensity);
        EXPECT_FLOAT_EQ(fragmentCustom(8)[2], float(0x99) / 255.0f);
    }
}

TEST_F(DrawOceanGL, EachProgramShadesThePixelsAsTheProcessorComputesThem) {
    const Vector3 origin(0.25f, 0.0f, -0.5f);
    Matrix44 model;
    model.CreateIdentity();
    model.m[12] = origin.x;
    model.m[13] = origin.y;
    model.m[14] = origin.z;
    const struct {
        const char* sName;
        bool bDepth;
        bool bFramebuffer;
        float fHeight;
        double fFogDensity;
    } kCases[] = {
        // Crest foam from the wave heights, and distance fog.
        {"38", false, false, 0.1f, 0.1},
        // No crest below the surface's rest height: the shore foam and thickness alone.
        {"39", true, false, -0.05f, 0.0},
        {"56", true, true, 0.1f, 0.0},
    };
    const u32 fogColor = 0x2040C0FFu;
    const int kSamples[][2] = {{1, 1}, {8, 8}, {13, 4}, {4, 12}, {15, 15}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        MakeGrid(c.fHeight);
        oDevice.SetModelMatrix(&model, nullptr);
        const bool fog = c.fFogDensity > 0;
        oDevice.oDraw.bFog = fog;
        oDevice.oDraw.bHeightFog = 0;
        oDevice.oDraw.fFogDensity = float(c.fFogDensity);
        oDevice.oDraw.cFogColor = GFXColor(fogColor);
        oDevice.oStageInput.bHeightFogPlane = fog;
        oDevice.oStageInput.bHeightFogOption = 0;
        oDevice.oStageInput.fDistanceFogOffset = 0.0f;
        ClearFrame(0x000000FFu, 1.0f);
        const GFXOceanDrawView view = View(c.bDepth, c.bFramebuffer);
        EXPECT_TRUE(oDevice.DrawOcean(view));
        for (const auto& p : kSamples) {
            SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
            NearColor(Pixel(p[0], p[1]), Expected(view, p[0], p[1], origin, c.fFogDensity, fogColor), c.bDepth, 3);
        }
    }
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawOceanGL, WithoutProgramsTheFirstTextureIsDrawnOnTheScreen) {
    oDevice.oInput.bProgrammableVertex = 0;
    oDevice.oInput.bProgrammableFragment = 0;
    ClearFrame(0x000000FFu, 1.0f);
    const u32 draws = oDevice.oStatistics.iDrawCalls;
    EXPECT_TRUE(oDevice.DrawOcean(View(false, false)));
    EXPECT_EQ(oDevice.oStatistics.iDrawCalls, draws + 1);
    EXPECT_EQ(pContext->pVertexProgram, nullptr);
    EXPECT_EQ(pContext->pFragmentProgram, nullptr);
    const Unit& unit = pContext->aTextureUnits[0];
    EXPECT_EQ(unit.pTextureNames, Names(pNormal));
    EXPECT_EQ(unit.eTexGen, u32(Context::kTexGenEyeLinear));
    EXPECT_EQ(unit.eColorOp, u32(Context::kOpInterpolate));
    EXPECT_EQ(unit.eAlphaOp, u32(Context::kOpReplace));
    EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
    // The texture, mixed into the white of no vertex colour by that white: the texture's colour.
    for (const auto& p : {std::make_pair(2, 3), std::make_pair(10, 12)})
        EXPECT_TRUE(Near(Pixel(p.first, p.second) | 0xFFu, kNormalTexel | 0xFFu, 2))
            << std::hex << Pixel(p.first, p.second);
    oDevice.oInput.bProgrammableVertex = oDevice.oCaps.bVertexPrograms;
    oDevice.oInput.bProgrammableFragment = oDevice.oCaps.bFragmentPrograms;
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
