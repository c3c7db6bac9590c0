// The shadow receiver pass on llvmpipe: the program each combination of maps, filtering, light,
// fade and facing term draws with (and its fallbacks on a device without long fragment programs),
// the locals of each program family, the culling of mirrored receivers, the comparison turned off
// at the end, and frames read back: a quad half covered by a depth map's occluder darkened to the
// shadow colour on that half only, through the programs and through the texture stages, and left
// alone by a receiver of packed-depth maps, which has no program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;

// The occluder's stored depth on the map's left half and the free right half; the quad lies at
// map depth kDrawShadowQuadDepth.
constexpr u16 kDrawShadowOccluderDepth = 0x3333;
constexpr u16 kDrawShadowFreeDepth = 0xFFFF;
constexpr float kDrawShadowQuadDepth = 0.5f;
constexpr u32 kDrawShadowColor = 0x406080FFu;
constexpr u32 kDrawShadowMapSize = 4;

// The map's owner: it keeps the reference it was born with, so the device's releases never free it.
class DrawShadowHeldMap : public RefCounter {
public:
    void Release() override { ReleaseObject(this); }
};

class DrawShadowGL : public EffectRunGL {
protected:
    typedef Context::TextureUnit Unit;

    void SetUp() override {
        EffectRunGL::SetUp();
        // The depth map: the occluder over the left half.
        std::vector<u16> depths(kDrawShadowMapSize * kDrawShadowMapSize);
        for (u32 i = 0; i < depths.size(); ++i)
            depths[i] =
                i % kDrawShadowMapSize < kDrawShadowMapSize / 2 ? kDrawShadowOccluderDepth : kDrawShadowFreeDepth;
        oDepthMap = {0, 0, 0, u16(kDrawShadowMapSize), u16(kDrawShadowMapSize), 1, 1, 16};
        Handle pixelBuffer = 0;
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(oDepthMap.hHardware, 16, kDrawShadowMapSize, kDrawShadowMapSize, 1,
                                                    0, 0, depths.data(), 16, pixelBuffer, 0, GFXColor(0u)));
        // The texels straight through GL: the device makes depth textures to be drawn into.
        glDriver.glBindTexture(GL_TEXTURE_2D, GFXDeviceGL_GetHardwareObject(oDepthMap.hHardware)->aGLNames[0]);
        glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDriver.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kDrawShadowMapSize, kDrawShadowMapSize, 0,
                              GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, depths.data());
        pContext->ForgetSentTextureUnits();
        // A quad over the whole frame at depth 0.5 of the orthographic projection.
        ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0,
                                            6, &pQuad));
        ASSERT_TRUE(pQuad->Lock(GFXVertexBuffer::kLockWrite, 0, 6, GFXVertexBuffer::kLockOptionNone));
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (u32 v = 0; v < 6; ++v) {
            u8* vertex = pQuad->GetLockPointer() + v * pQuad->GetStride();
            const float position[3] = {corners[v][0], corners[v][1], 0.0f};
            const float normal[3] = {0, 0, 1};
            std::memcpy(vertex + pQuad->GetOffset(GFXVertexBuffer::kPosition), position, sizeof(position));
            std::memcpy(vertex + pQuad->GetOffset(GFXVertexBuffer::kNormal), normal, sizeof(normal));
        }
        pQuad->Unlock();
        oDevice.SetCurrentVertexBuffer(pQuad);
        oDevice.oDraw.iPrimitiveType = GFXDevice::kPrimitiveTriangleList;
        // The white distance fog the shadow manager sets up.
        oDevice.oDraw.bFog = 1;
        oDevice.oDraw.bHeightFog = 0;
        oDevice.oDraw.fFogDensity = 0.001f;
        oDevice.oDraw.cFogColor = GFXColor(0xFFFFFFFFu);
        oDevice.oInput.cShadowColor = GFXColor(kDrawShadowColor);
        // Object (x, y, z) to map (x/2 + 1/2, y/2 + 1/2, 0.5, 1), in the transposed layout.
        Matrix44 map;
        std::memset(map.m, 0, sizeof(map.m));
        map.m[0] = 0.5f;
        map.m[3] = 0.5f;
        map.m[5] = 0.5f;
        map.m[7] = 0.5f;
        map.m[11] = kDrawShadowQuadDepth;
        map.m[15] = 1.0f;
        for (Matrix44& shadow : oDevice.oInput.aShadowMatrices) shadow = map;
    }
    void TearDown() override {
        oDevice.ReleaseShadowTextures();
        Handle pixelBuffer = 0;
        oDevice.DestroyHardwareTexture2D(oDepthMap.hHardware, pixelBuffer, 0);
        if (pQuad) pQuad->Release();
        EffectRunGL::TearDown();
    }

    // The first count slots hold the depth map (or, packed, a colour texture).
    void FillSlots(u32 count, bool packed) {
        oDevice.ReleaseShadowTextures();
        for (u32 slot = 0; slot < count; ++slot) {
            if (packed)
                oDevice.SetShadowColorTexture(slot, &oHeld, &oDepthMap);
            else
                oDevice.SetShadowDepthTexture(slot, &oHeld, &oDepthMap);
        }
    }
    // The program one receiver draw chose.
    u64 Draw(bool fade, const Vector3* direction, const Vector3* position, float range) {
        EXPECT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
        EXPECT_TRUE(oDevice.DrawShadow(false, direction, position, range, 0.0f, fade));
        EXPECT_TRUE(oDevice.DrawShadowEnd());
        return oDevice.GetLastShadowProgram();
    }
    const float* Local(u32 local) const { return pContext->aFPConstants[local]; }

    DrawShadowHeldMap oHeld;
    GFXRenderTexture oDepthMap = {};
    GFXVertexBuffer* pQuad = nullptr;
    const Vector3 vDirection{0.0f, 0.0f, -1.0f};
    const Vector3 vPosition{0.0f, 0.0f, 2.0f};
};

TEST_F(DrawShadowGL, ProgramChoiceTable) {
    struct Case {
        u32 iMaps;
        u8 iPCF;
        bool bFacing;
        bool bFade;
        bool bPacked;
        // 0 a directional source, 1 a point-light face.
        u8 iLight;
        u64 iProgram;
    };
    const Case cases[] = {
        // Four maps filter; two and three never do.
        {4, 8, false, true, false, 0, 23},
        {4, 8, true, true, false, 0, 34},
        {4, 4, false, true, false, 0, 22},
        {4, 4, true, false, false, 0, 33},
        {4, 0, false, true, false, 0, 21},
        {4, 0, true, true, false, 0, 32},
        {3, 8, false, true, false, 0, 18},
        {3, 4, true, true, false, 0, 29},
        {2, 8, false, true, false, 0, 15},
        {2, 4, true, false, false, 0, 26},
        // One map: the fade picks the column.
        {1, 8, false, true, false, 0, 48},
        {1, 8, true, true, false, 0, 50},
        {1, 4, false, true, false, 0, 47},
        {1, 4, true, true, false, 0, 49},
        {1, 0, false, true, false, 0, 13},
        {1, 0, true, true, false, 0, 24},
        {1, 8, false, false, false, 0, 84},
        {1, 8, true, false, false, 0, 86},
        {1, 4, false, false, false, 0, 83},
        {1, 4, true, false, false, 0, 85},
        {1, 0, false, false, false, 0, 81},
        {1, 0, true, false, false, 0, 82},
        // Packed maps have no program whatever the column.
        {1, 8, false, true, true, 0, 0},
        {1, 4, true, true, true, 0, 0},
        {1, 0, false, true, true, 0, 0},
        {1, 8, false, false, true, 0, 0},
        {1, 0, true, false, true, 0, 0},
        // Point-light faces never filter and always fade.
        {1, 8, false, true, false, 1, 14},
        {1, 8, true, false, false, 1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iMaps << " maps, PCF" << int(c.iPCF) << (c.bFacing ? " facing" : "")
                                        << (c.bFade ? " fade" : "") << (c.bPacked ? " packed" : "")
                                        << (c.iLight ? " face" : ""));
        FillSlots(c.iMaps, c.bPacked);
        oDevice.oShadow.iPCFSampleCount = c.iPCF;
        oDevice.oShadow.bNormalAttenuation = c.bFacing;
        const bool face = c.iLight == 1;
        EXPECT_EQ(Draw(c.bFade, face ? nullptr : &vDirection, face ? &vPosition : nullptr, face ? 10.0f : -1.0f),
                  c.iProgram);
    }
    // Without a PCF spacing the maps are read unfiltered.
    FillSlots(4, false);
    oDevice.oShadow.iPCFSampleCount = 8;
    oDevice.oShadow.bNormalAttenuation = false;
    oDevice.oShadow.fPCFSpacing = 0.0f;
    EXPECT_EQ(Draw(true, &vDirection, nullptr, -1.0f), 21u);
    // A face with no range is drawn as a plain map.
    oDevice.oShadow.fPCFSpacing = 0.5f;
    FillSlots(1, false);
    EXPECT_EQ(Draw(false, nullptr, &vPosition, 0.0f), 81u);
}

TEST_F(DrawShadowGL, WithoutLongProgramsFourMapsFallBackToThePlainCascades) {
    oDevice.oCaps.iFPMaxALUInstructions = 64;
    FillSlots(4, false);
    for (const bool facing : {false, true}) {
        oDevice.oShadow.bNormalAttenuation = facing;
        for (const u8 pcf : {u8(8), u8(4)}) {
            oDevice.oShadow.iPCFSampleCount = pcf;
            EXPECT_EQ(Draw(true, &vDirection, nullptr, -1.0f), facing ? 32u : 21u) << int(pcf);
        }
    }
    // One map keeps its filtering: its programs are short.
    FillSlots(1, false);
    oDevice.oShadow.bNormalAttenuation = false;
    oDevice.oShadow.iPCFSampleCount = 8;
    EXPECT_EQ(Draw(true, &vDirection, nullptr, -1.0f), 48u);
}

TEST_F(DrawShadowGL, LocalsOfEachFamily) {
    oDevice.oShadow.fFadeDistance = 20.0f;
    oDevice.oShadow.fMaxDistance = 20.0f;
    const float splits[4] = {5, 10, 15, 20};
    std::memcpy(oDevice.oShadow.aSplitDistances, splits, sizeof(splits));
    const float c[4] = {0x40 / 255.0f, 0x60 / 255.0f, 0x80 / 255.0f, 1.0f};
    // A fade distance equal to the maximum distance gives the scale 1/0.001.
    const float f[4] = {20.0f, 1000.0f, 0.0f, 0.25f};
    const float m = 0.5f / float(kDrawShadowMapSize), t = 1.0f / float(kDrawShadowMapSize);
    auto expect = [&](u32 local, const float value[4]) {
        for (u32 i = 0; i < 4; ++i)
            EXPECT_NEAR(Local(local)[i], value[i], 1e-5f * (1.0f + std::fabs(value[i])))
                << "local " << local << "." << i;
    };
    const float light[4] = {0.0f, 0.0f, 1.0f, 0.0f};

    // Four maps with PCF8 and the facing term.
    FillSlots(4, false);
    oDevice.oShadow.bNormalAttenuation = true;
    oDevice.oShadow.iPCFSampleCount = 8;
    ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.25f, true);
    ASSERT_EQ(oDevice.GetLastShadowProgram(), 34u);
    const float pcf[4] = {m, 2.0f, -1.0f, t}, pos[4] = {1, 1, 0, 0}, neg[4] = {-1, 1, 0, 0};
    const float axisX[4] = {2, 0, 0, 0}, axisY[4] = {0, 2, 0, 0};
    expect(0, c);
    expect(1, splits);
    expect(2, f);
    expect(3, pcf);
    expect(4, pos);
    expect(5, neg);
    expect(6, axisX);
    expect(7, axisY);
    expect(8, light);

    // Two maps: the cascade constants, the light after them.
    FillSlots(2, false);
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.25f, true);
    ASSERT_EQ(oDevice.GetLastShadowProgram(), 26u);
    const float cascade[4] = {1.0f, 0.0f, 0.1f, -0.5f};
    expect(1, splits);
    expect(2, f);
    expect(3, cascade);
    expect(4, light);

    // One map without filtering.
    FillSlots(1, false);
    oDevice.oShadow.iPCFSampleCount = 0;
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.25f, false);
    ASSERT_EQ(oDevice.GetLastShadowProgram(), 82u);
    const float one[4] = {1.0f, 0.001f, 0.1f, -0.5f};
    expect(0, c);
    expect(1, f);
    expect(2, one);
    expect(3, light);

    // One map with PCF4.
    oDevice.oShadow.iPCFSampleCount = 4;
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.25f, false);
    ASSERT_EQ(oDevice.GetLastShadowProgram(), 85u);
    expect(1, f);
    expect(2, pcf);
    expect(3, pos);
    expect(4, neg);
    expect(5, light);

    // A point-light face: the light position and range, no direction local.
    pContext->aFPConstants[4][0] = 123.0f;
    oDevice.DrawShadow(false, nullptr, &vPosition, 10.0f, 0.25f, true);
    ASSERT_EQ(oDevice.GetLastShadowProgram(), 25u);
    const float where[4] = {0.0f, 0.0f, 2.0f, 10.0f}, face[4] = {1.0f, 0.00005f, 0.1f, -0.5f};
    expect(1, f);
    expect(2, where);
    expect(3, face);
    EXPECT_EQ(pContext->aFPConstants[4][0], 123.0f);
    oDevice.DrawShadowEnd();
}

TEST_F(DrawShadowGL, BeginSetsTheRunAndEndTurnsComparisonOffOnDepthSlotsOnly) {
    // Slot 0 a depth map, slot 1 a packed map.
    oDevice.SetShadowDepthTexture(0, &oHeld, &oDepthMap);
    oDevice.SetShadowColorTexture(1, &oHeld, &oDepthMap);
    EXPECT_EQ(oDevice.GetShadowMapCount(), 2u);
    ASSERT_TRUE(oDevice.DrawShadowBegin(true, nullptr));
    EXPECT_TRUE(oDevice.oShadow.bDrawingShadows);
    EXPECT_EQ(pContext->oDesired.eBlendSrc, u32(Context::kBlendOne));
    EXPECT_EQ(pContext->oDesired.eBlendDst, u32(Context::kBlendOne));
    EXPECT_EQ(pContext->oDesired.bDepthWrite, 0u);
    EXPECT_EQ(pContext->oDesired.bFogEnabled, 1u);
    EXPECT_EQ(pContext->aTextureUnits[0].bDepthCompare, 1u);
    EXPECT_EQ(pContext->aTextureUnits[0].eWrapU, u32(Context::kWrapClampToBorder));
    EXPECT_EQ(pContext->aTextureUnits[1].eTexGen, u32(Context::kTexGenEyeLinear));
    // Whatever another pass left on the packed map's stage stays.
    pContext->aTextureUnits[1].bDepthCompare = 1;
    ASSERT_TRUE(oDevice.DrawShadowEnd());
    EXPECT_FALSE(oDevice.oShadow.bDrawingShadows);
    EXPECT_EQ(pContext->aTextureUnits[0].bDepthCompare, 0u);
    EXPECT_EQ(pContext->aTextureUnits[1].bDepthCompare, 1u);
    pContext->aTextureUnits[1].bDepthCompare = 0;

    // Hard shadows multiply the frame.
    ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
    EXPECT_EQ(pContext->oDesired.eBlendSrc, u32(Context::kBlendZero));
    EXPECT_EQ(pContext->oDesired.eBlendDst, u32(Context::kBlendSrcColor));
    oDevice.DrawShadowEnd();

    // The slots hold counted references, released on demand.
    oDevice.ReleaseShadowTextures();
    EXPECT_EQ(oHeld.GetRefCount(), 1u);
    EXPECT_EQ(oDevice.GetShadowMapCount(), 0u);
}

TEST_F(DrawShadowGL, MirroredReceiversCullFrontFaces) {
    FillSlots(1, false);
    ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
    Matrix44 mirror;
    mirror.CreateIdentity();
    mirror.m[0] = -1.0f;
    oDevice.SetModelMatrix(&mirror, &mirror);
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.0f, false);
    EXPECT_EQ(pContext->oDesired.eCullMode, u32(Context::kCullFront));
    Matrix44 identity;
    identity.CreateIdentity();
    oDevice.SetModelMatrix(&identity, &identity);
    oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.0f, false);
    EXPECT_EQ(pContext->oDesired.eCullMode, u32(Context::kCullBack));
    oDevice.DrawShadowEnd();
}

TEST_F(DrawShadowGL, ShadowedHalfTakesTheShadowColourAndTheLitHalfStays) {
    FillSlots(1, false);
    oDevice.oShadow.iPCFSampleCount = 0;
    const u32 shadowed = (kDrawShadowColor & 0xFFFFFF00u) | 0xFFu;
    // Through the receiver program, then through the texture stages' comparison (the colour
    // only: the stages take the alpha of the vertex colour).
    for (const bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction ? "texture stages" : "program");
        ClearFrame(0xFFFFFFFFu, 1.0f);
        ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
        oDevice.SetDepthBufferAcces(true, false);
        oDevice.DrawShadow(fixedFunction, &vDirection, nullptr, -1.0f, 0.0f, false);
        oDevice.DrawShadowEnd();
        EXPECT_EQ(oDevice.GetLastShadowProgram(), fixedFunction ? 0u : 81u);
        for (const int y : {2, 8, 13}) {
            EXPECT_TRUE(Near(Pixel(2, y) | 0xFFu, shadowed, 2)) << std::hex << Pixel(2, y);
            EXPECT_TRUE(Near(Pixel(13, y) | 0xFFu, 0xFFFFFFFFu, 2)) << std::hex << Pixel(13, y);
        }
    }
    // With no filled slot nothing is drawn.
    oDevice.ReleaseShadowTextures();
    ClearFrame(0xFFFFFFFFu, 1.0f);
    ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
    EXPECT_TRUE(oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.0f, false));
    oDevice.DrawShadowEnd();
    EXPECT_EQ(Pixel(2, 8), 0xFFFFFFFFu);
}

// The texture stages would show the packed colour itself: a receiver of packed maps is not drawn,
// whatever its filtering, facing term and fade, unless the texture stages are asked for.
TEST_F(DrawShadowGL, PackedMapsLeaveTheFrameAlone) {
    FillSlots(1, true);
    for (const u8 pcf : {u8(8), u8(4), u8(0)}) {
        for (const bool facing : {false, true}) {
            for (const bool fade : {false, true}) {
                SCOPED_TRACE(testing::Message() << "PCF" << int(pcf) << (facing ? " facing" : "") << (fade ? " fade" : ""));
                oDevice.oShadow.iPCFSampleCount = pcf;
                oDevice.oShadow.bNormalAttenuation = facing;
                ClearFrame(0xFFFFFFFFu, 1.0f);
                ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
                oDevice.SetDepthBufferAcces(true, false);
                EXPECT_TRUE(oDevice.DrawShadow(false, &vDirection, nullptr, -1.0f, 0.0f, fade));
                oDevice.DrawShadowEnd();
                EXPECT_EQ(oDevice.GetLastShadowProgram(), 0u);
                for (const int x : {2, 13}) EXPECT_EQ(Pixel(x, 8), 0xFFFFFFFFu) << std::hex << Pixel(x, 8);
                EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
            }
        }
    }
    // Through the texture stages the same receiver does draw: the occluder's stored depth darkens
    // the left half.
    ClearFrame(0xFFFFFFFFu, 1.0f);
    ASSERT_TRUE(oDevice.DrawShadowBegin(false, nullptr));
    oDevice.SetDepthBufferAcces(true, false);
    oDevice.DrawShadow(true, &vDirection, nullptr, -1.0f, 0.0f, false);
    oDevice.DrawShadowEnd();
    EXPECT_NE(Pixel(2, 8) | 0xFFu, 0xFFFFFFFFu) << std::hex << Pixel(2, 8);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
