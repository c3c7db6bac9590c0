// A textured quad through a whole mesh pass on Mesa's llvmpipe (render states, vertex stage,
// fragment stage with its texture units, programs, draw), on the fixed-function path and on the
// generic programs: the base map shows, and the draw's coordinate offset moves it.
#include <gtest/gtest.h>

#include <cstring>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXVertexBuffer VB;

// Two texels: red on the left, blue on the right.
const u8 kTexels[8] = {200, 0, 0, 255, 0, 0, 200, 255};

class TextureUnitsGL : public GFXDeviceGLTest {
protected:
    struct Holder : RefCounter {
        void Release() override {}
    };

    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        GFXResourceContext::SetDevice(&oDevice);
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
        pContext = oDevice.GetMainRenderTarget()->pMainContext;
        Handle pixelBuffer = 0;
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(oTexture.hHardware, 3, 2, 1, 1, 0, 0, kTexels, 3, pixelBuffer, 0,
                                                    GFXColor(0u)));
        oTexture.iWidth = 2;
        oTexture.iHeight = 1;
        oTexture.iDepth = 1;
        oTexture.iLevelCount = 1;
        MakeQuad();
    }
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        if (pQuad) pQuad->Release();
        Handle pixelBuffer = 0;
        oDevice.DestroyHardwareTexture2D(oTexture.hHardware, pixelBuffer, 0);
        GFXResourceContext::Clear();
    }

    // A square over the whole surface, u from 0 on the left to 1 on the right.
    void MakeQuad() {
        const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
        ASSERT_TRUE(VB::Create(VB::kFormatPositionTex, VB::kUsageStatic, 0, 6, &pQuad));
        ASSERT_TRUE(pQuad->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone));
        for (u32 i = 0; i < 6; ++i) {
            const float position[3] = {corners[i][0], corners[i][1], 0.0f};
            const float uv[2] = {(corners[i][0] + 1.0f) / 2.0f, (corners[i][1] + 1.0f) / 2.0f};
            std::memcpy(pQuad->GetLockedComponent<u8>(VB::kPosition, i), position, sizeof(position));
            std::memcpy(pQuad->GetLockedComponent<u8>(VB::kTexCoord0, i), uv, sizeof(uv));
        }
        pQuad->Unlock();
    }

    // One mesh pass of the quad with a grey-lit material showing the texture, on a black surface.
    void DrawPass(bool programmable, float uOffset) {
        oDevice.ReleaseDrawResources();
        oDevice.oStageInput = GFXStageInputs();
        pContext->Reset();
        pContext->Clear(true, true, true, GFXColor(0x000000FFu), true, true, true, true);
        oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = programmable;
        oDevice.oInput.bDepthTest = oDevice.oInput.bDepthWrite = 0;
        GFXDevice::MaterialOverrides& overrides = oDevice.oInput.oOverrides;
        overrides.aMappingInUse[0][GFXDevice::MaterialOverrides::kInUseOffset] = uOffset != 0.0f;
        overrides.aMappingOffsets[0][0] = uOffset;

        GFXDevice::DrawMaterial material = {};
        material.iOpacity = 255;
        material.cEmissive = GFXColor(0x808080FFu);
        material.cDiffuse = GFXColor(0x808080FFu);
        material.iFilteringMode = 3;
        oDevice.SetCurrentMaterial(&oHolder, &material);
        oDevice.oStageInput.oMaterial.iTextureEffectType = 1;
        oDevice.oStageInput.oMaterial.fEffectMap1Factor = 1.0f;
        oDevice.oStageInput.oMaterial.aMapTypes[GFXStageMaterial::kSlotEffectMap0] =
            GFXMaterialTypes::kTextureMapTypeTexture;
        oDevice.oDraw.aMapTextures[GFXStageMaterial::kSlotEffectMap0] = &oTexture;
        oDevice.SetCurrentVertexBuffer(pQuad);

        oDevice.SetupViewport(1.0f, nullptr);
        EXPECT_TRUE(oDevice.SetupRS());
        EXPECT_TRUE(oDevice.SetupVPU());
        EXPECT_TRUE(oDevice.SetupFPU());
        EXPECT_TRUE(oDevice.SetupVPU2());
        oDevice.DrawPrimitives();
        oDevice.oVPUConfig = GFXVPUConfig();
        oDevice.oFPUConfig = GFXFPUConfig();
    }
    static u32 Pixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }
    // Mostly red, or mostly blue.
    static bool IsRed(u32 pixel) { return (pixel >> 24) > 100 && ((pixel >> 8) & 0xFF) < 30; }
    static bool IsBlue(u32 pixel) { return ((pixel >> 8) & 0xFF) > 100 && (pixel >> 24) < 30; }

    Holder oHolder;
    GFXRenderTexture oTexture = {};
    VB* pQuad = nullptr;
    GFXDeviceContext* pContext = nullptr;
};

TEST_F(TextureUnitsGL, TheBaseMapShowsAndMovesOnBothPaths) {
    for (const bool programmable : {false, true}) {
        SCOPED_TRACE(programmable ? "programs" : "fixed function");
        if (programmable) {
            ASSERT_TRUE(oDevice.oCaps.bVertexPrograms && oDevice.oCaps.bFragmentPrograms);
        }
        DrawPass(programmable, 0.0f);
        EXPECT_TRUE(IsRed(Pixel(4, 8))) << std::hex << Pixel(4, 8);
        EXPECT_TRUE(IsBlue(Pixel(12, 8))) << std::hex << Pixel(12, 8);
        if (!programmable) {
            // Twice the grey vertex colour times the texel.
            EXPECT_NEAR(double(Pixel(4, 8) >> 24), 200.0 * 128.0 / 255.0 * 2.0, 2.0);
        }
        // Half a texture to the right: the halves swap (the texture repeats).
        DrawPass(programmable, 0.5f);
        EXPECT_TRUE(IsBlue(Pixel(4, 8))) << std::hex << Pixel(4, 8);
        EXPECT_TRUE(IsRed(Pixel(12, 8))) << std::hex << Pixel(12, 8);
    }

    // Destroying the texture takes it off the unit it is bound to: the next application binds
    // nothing there.
    Handle pixelBuffer = 0;
    oDevice.DestroyHardwareTexture2D(oTexture.hHardware, pixelBuffer, 0);
    EXPECT_EQ(pContext->aTextureUnits[0].pTextureNames, nullptr);
    pContext->Reset();
    pContext->ApplyChanges();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
