// The projector passes of a lit draw on llvmpipe: the state each pass leaves in the
// context (blending, fog colour, alpha test, depth writes, coordinate generation, scissor), the
// caller's material and overrides afterwards, and the draws that have no projector passes.
#include <gtest/gtest.h>

#include "tests/EngineCore/HighLevel/Graphics/Draw/LitDrawFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDeviceContext::TextureUnit Unit;

// The tests queue projectors, draw the quad and then read the state the context was last asked
// for. What they see is what the final pass left behind, so the order of the passes matters to the
// expectations.
class GFXProjectorPasses : public LitDrawFixture {
protected:
    void SetUp() override {
        LitDrawFixture::SetUp();
        StartDrawing(false);
        Restart(false);
        GFXDevice& device = Device();
        // Projector passes need this capability and the enabling flag below, besides a projector
        // in the list and a draw that is not wireframe. The last test takes these away one at a
        // time. The settings must outlive Restart, which the tests call again.
        device.oCaps.bProjectors = 1;
        device.oCaps.bBorderClamping = 1;
        device.oDraw.bProjectorsEnabled = 1;
        device.oDraw.cFogColor = GFXColor(0x11223344u);
        const u8 texel[4] = {9, 9, 9, 9};
        pMap = MakeTexture(1, 1, texel);
        mView.CreateIdentity();
        // Element 14 is the z translation. A point at z = 0 comes to z = -5 in the projector's
        // view, 5 units in front of it and so within the projection's depths of 1 to 10.
        mView.m[14] = -5.0f;
        mProjection.CreateOrtho(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 1.0f, 10.0f, false);
        Quaternion q;
        // The model is turned and shifted so that the generated planes depend on its matrix. With
        // an identity matrix, a draw that ignored the model would still pass.
        q.SetAngles(0.1f, 0.2f, 0.3f);
        mModel.CreateTransfo(Vector3(0.5f, 0.0f, 0.0f), q);
        device.SetModelMatrix(&mModel, nullptr);
        // The caller's own override, which the passes drop.
        device.oInput.oOverrides.aColors[0] = GFXColor(0x12345678u);
    }
    // Without a box the projector gets a cube of side 1 around the origin. The depths 1 and 10
    // repeat those mProjection was made with and must change together with it.
    void AddProjector(u8 mode, u32 color, const Box* box = nullptr) {
        Box whole;
        whole.min = Vector3(-0.5f, -0.5f, -0.5f);
        whole.max = Vector3(0.5f, 0.5f, 0.5f);
        Device().AddProjector(box ? *box : whole, &mView, &mProjection, 1.0f, 10.0f,
                              GFXMaterialTypes::kTextureMapTypeTexture, pMap, GFXColor(color), mode);
    }
    const GFXDeviceContext::State& Desired() const { return pContext->oDesired; }

    GFXTexture* pMap = nullptr;
    Matrix44 mView, mProjection, mModel;
};

TEST_F(GFXProjectorPasses, EachModeSetsItsBlendingAndFog) {
    // Except in mode 0, which keeps the caller's fog, the fog colour is the one that leaves the
    // picture unchanged under the mode's blending. Mode 1 multiplies, so white keeps what is
    // there; mode 2 adds, so black adds nothing. Mode 3 gives twice source times destination, and
    // 0x7F makes that 2 * 127 / 255, about 0.996.
    const struct {
        u8 iMode;
        u32 iFog, iSrc, iDst;
    } kModes[] = {{0, 0x11223344u, GFXDeviceContext::kBlendSrcAlpha, GFXDeviceContext::kBlendInvSrcAlpha},
                  {1, 0xFFFFFFFFu, GFXDeviceContext::kBlendZero, GFXDeviceContext::kBlendSrcColor},
                  {2, 0x000000FFu, GFXDeviceContext::kBlendSrcAlpha, GFXDeviceContext::kBlendOne},
                  {3, 0x7F7F7FFFu, GFXDeviceContext::kBlendDstColor, GFXDeviceContext::kBlendSrcColor}};
    for (const auto& m : kModes) {
        Restart(false);
        AddProjector(m.iMode, 0x10203040u);
        EXPECT_TRUE(DrawQuad());
        EXPECT_EQ(Desired().bBlend, 1u) << int(m.iMode);
        EXPECT_EQ(Desired().eBlendSrc, m.iSrc) << int(m.iMode);
        EXPECT_EQ(Desired().eBlendDst, m.iDst) << int(m.iMode);
        EXPECT_EQ(Desired().cFogColor.iRGBA, m.iFog) << int(m.iMode);
        EXPECT_EQ(Desired().bAlphaTestEnabled, 1u);
        EXPECT_EQ(Desired().fAlphaRef, 0.0f);
        // The pass draws over a surface whose depth the lit draw has dealt with already, so it
        // leaves depth alone.
        EXPECT_EQ(Desired().bDepthWrite, 0u);
    }
}

TEST_F(GFXProjectorPasses, CoordinatesAreGeneratedFromTheProjectorsPlanes) {
    AddProjector(3, 0xFFFFFFFFu);
    // A copy taken before the draw, so the planes below do not depend on what the draw does to the
    // list.
    const GFXDevice::GFXProjector projector = Device().oInput.aProjectors[0];
    EXPECT_TRUE(DrawQuad());
    float projection[4][4], falloff[4][4];
    // The expected planes come from the device's own function. The test therefore covers their way
    // to the right texture unit, projection to the first and falloff to the second, and not the
    // arithmetic behind them.
    GFXDevice::ComputeProjectorPlanes(mModel, projector, 32, projection, falloff);
    const Unit& first = pContext->aTextureUnits[0];
    const Unit& second = pContext->aTextureUnits[1];
    EXPECT_EQ(first.eTexGen, u32(GFXDeviceContext::kTexGenEyeLinear));
    EXPECT_EQ(first.eWrapU, u32(GFXDeviceContext::kWrapClampToBorder));
    EXPECT_EQ(first.eWrapV, u32(GFXDeviceContext::kWrapClampToBorder));
    EXPECT_EQ(second.eTexGen, u32(GFXDeviceContext::kTexGenObjectLinear));
    EXPECT_EQ(second.eMinFilter, u32(GFXDeviceContext::kMinNearest));
    EXPECT_EQ(second.eMagFilter, u32(GFXDeviceContext::kMagNearest));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(first.aTexGenPlanes[r][c], projection[r][c]);
            EXPECT_FLOAT_EQ(second.aTexGenPlanes[r][c], falloff[r][c]);
        }
    }
}

TEST_F(GFXProjectorPasses, ThePassesEndWithTheCallersMaterialAndNoOverrides) {
    pMaterial->SetEffectMap0Texture(pMap);
    pMaterial->SetTextureEffectType(GFXMaterial::kEffectAdditive);
    AddProjector(1, 0x10203040u);
    // A box reaching the camera's far plane scissors the whole screen.
    Box deep;
    deep.min = Vector3(-0.5f, -0.5f, -0.5f);
    deep.max = Vector3(0.5f, 0.5f, 1.5f);
    AddProjector(2, 0x10203040u, &deep);
    GFXDevice& device = Device();
    // The steps are written out instead of calling DrawQuad, so that the material record can be
    // copied after the material is set and before the passes replace it.
    device.SetCurrentVertexBuffer(pQuad);
    GFXMaterialDescriber::SetCurrentMaterial(device, pMaterial);
    const GFXDevice::DrawMaterial before = device.oDraw.oMaterial;
    EXPECT_TRUE(device.Draw(false, false, false, 1.0f, 2.0f, 1.0f));
    EXPECT_EQ(device.oDraw.oMaterial.iFlags, before.iFlags);
    EXPECT_EQ(device.oStageInput.oMaterial.iTextureEffectType, GFXMaterial::kEffectAdditive);
    EXPECT_EQ(device.oDraw.aMapTextures[0], static_cast<GFXRenderTexture*>(pMap));
    EXPECT_EQ(device.oDraw.aMapTextures[1], nullptr);
    const GFXDevice::MaterialOverrides& overrides = device.oInput.oOverrides;
    // SetUp put a colour here. Zero means the passes cleared the caller's override along with
    // their own, so a caller that still wants it must set it again.
    EXPECT_EQ(overrides.aColors[0].iRGBA, 0u);
    EXPECT_EQ(overrides.aMapTypes[0], GFXMaterialTypes::kTextureMapTypeNone);
    EXPECT_EQ(overrides.aMapTypes[1], GFXMaterialTypes::kTextureMapTypeNone);
    EXPECT_EQ(overrides.aValues[GFXDevice::MaterialOverrides::kValueOpacity][1], 0.0f);
    EXPECT_EQ(device.oDraw.bExtraLightPass, 0);
    EXPECT_FLOAT_EQ(device.oDraw.fDepthBias, -3.0f);
    // The scissor ends up at the viewport's bounds, so a pass's smaller rectangle cannot clip
    // later draws.
    EXPECT_EQ(Desired().iScissorX, s32(device.nViewportX));
    EXPECT_EQ(Desired().iScissorWidth, s32(device.nViewportWidth));
}

TEST_F(GFXProjectorPasses, DrawsWithoutProjectorPasses) {
    enum Case { kWireframe, kNoCapability, kNotEnabled, kEmptyList };
    // Each round breaks exactly one condition and keeps the others. Restart has to empty the
    // projector list, or the last case would still find the projectors added in the rounds before.
    for (const Case c : {kWireframe, kNoCapability, kNotEnabled, kEmptyList}) {
        Restart(false);
        GFXDevice& device = Device();
        device.oCaps.bProjectors = c != kNoCapability;
        device.oDraw.bProjectorsEnabled = c != kNotEnabled;
        if (c != kEmptyList) AddProjector(0, 0xFFFFFFFFu);
        // The override serves as a detector: projector passes reset it, so finding it intact after
        // the draw shows that none ran. It is set anew in each round.
        device.oInput.oOverrides.aColors[0] = GFXColor(0x12345678u);
        EXPECT_TRUE(DrawQuad(c == kWireframe));
        // The passes would have dropped the override.
        EXPECT_EQ(device.oInput.oOverrides.aColors[0].iRGBA, 0x12345678u) << c;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
