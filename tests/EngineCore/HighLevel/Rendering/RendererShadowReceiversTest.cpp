// The receivers of the shadow sources on Mesa's llvmpipe: the render infos and each source's list
// (shared receivers, clip rectangles, opacities), the maps and fade each receiver draw gets, and
// the frame read back: the ground darkened by the shadow colour under a caster and left as it was
// elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/EngineCore/HighLevel/Rendering/RendererShadowFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kReceiversDown = 1.5707963f;
const u32 kReceiversFrame = 0xC0C0C0FFu;

class RendererShadowReceivers : public RendererShadowFixture {
protected:
    void SetUp() override {
        RendererShadowFixture::SetUp();
        pShadows->EnableSoftShadows(false);
        pShadows->SetShadowPCFSampleCount(0);
    }
    Object* AddDownwardLight(const Vector3& at = Vector3(0.0f, 10.0f, 0.0f)) {
        return AddShadowLight(ObjectLightAttributes::kTypeDirectional, at, Vector3(kReceiversDown, 0.0f, 0.0f));
    }
    const RendererShadowManager::ShadowSource& Source(u32 index) const { return pShadows->GetSources()[index]; }
    // The pixel of the frame where the camera sees the point.
    Vector2 ScreenOf(const Vector3& point) const {
        const Vector3 ndc = (pDevice->oInput.mProjection * pDevice->oInput.mView).TransformVector44(point);
        return Vector2((ndc.x + 1.0f) * 0.5f * kWidth, (ndc.y + 1.0f) * 0.5f * kHeight);
    }
    u32 PixelOf(const Vector3& point) const {
        const Vector2 at = ScreenOf(point);
        return ReadPixel(int(at.x), int(at.y));
    }
    static int Channel(u32 rgba, int shift) { return int((rgba >> shift) & 0xFF); }
    // The frame's colour times the shadow colour, per channel.
    static u32 Darkened(u32 frame, u32 shadow) {
        u32 out = 0xFF;
        for (const int shift : {24, 16, 8})
            out |= u32((Channel(frame, shift) * Channel(shadow, shift) + 127) / 255) << shift;
        return out;
    }
    static bool Close(u32 a, u32 b, int tolerance) {
        for (const int shift : {24, 16, 8})
            if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
        return true;
    }
};

// Two full-screen lights share the ground's one render info; a third light whose clip rectangle
// covers only the top of the screen, above the ground, keeps the info but does not list it.
TEST_F(RendererShadowReceivers, OneRenderInfoPerSubsetListedByEverySourceThatSeesIt) {
    AddGround();
    AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f);
    AddDownwardLight();
    AddShadowLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f),
                   Vector3(kReceiversDown, 0.2f, 0.0f));
    Object* clipped = AddDownwardLight(Vector3(1.0f, 10.0f, 0.0f));
    Light(clipped).SetShadowClipRect(-1.0f, 0.5f, 1.0f, 1.0f);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    ASSERT_EQ(pShadows->GetPreparedSourceCount(), 3u);
    const IntegerHashTable<RenderInfo>& infos = pShadows->GetReceiverRenderInfos();
    ASSERT_EQ(infos.GetCount(), 1u);
    EXPECT_EQ(infos.GetKeyAt(0), 0u);
    EXPECT_EQ(infos.GetValueAt(0).pObject, pShadows->GetReceivers()[0]);
    EXPECT_EQ(infos.GetValueAt(0).iSubset, 0u);
    EXPECT_GT(infos.GetValueAt(0).fScreenSize, 0.0f);
    for (u32 source = 0; source < 2; ++source) {
        ASSERT_EQ(Source(source).aReceivers.GetCount(), 1u) << source;
        EXPECT_EQ(Source(source).aReceivers[0], 0u);
    }
    EXPECT_TRUE(Source(2).aReceivers.IsEmpty());
}

// The second receiver's subsets are keyed from 1 << 16; a subset that does not receive, or whose
// opacity is below 1e-6, has no info, and with no info at all nothing is drawn.
TEST_F(RendererShadowReceivers, KeysMaterialsAndOpacities) {
    Object* ground = AddGround();
    GFXMaterial* receiving = ReceiverMaterial();
    Object* second = AddShape(Vector3(0.0f, -1.0f, -8.0f), CubeMesh({Vector3(0, 0, 0), Vector3(2, 0, 0)}), receiving);
    pShadows->AddShadowReceiver(second);
    Instance(second).SetMaterial(1, NewMaterial());
    AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f);
    AddDownwardLight();
    ASSERT_TRUE(pShadows->Draw(pCamera));
    const IntegerHashTable<RenderInfo>& infos = pShadows->GetReceiverRenderInfos();
    ASSERT_EQ(infos.GetCount(), 2u);
    EXPECT_EQ(infos.GetKeyAt(0), 0u);
    EXPECT_EQ(infos.GetKeyAt(1), 1u << 16);

    struct Case {
        const char* sName;
        float fOpacity;
        bool bReceives;
    };
    const Case cases[] = {{"exactly 1e-6", 1e-6f, true}, {"below 1e-6", 0.9e-6f, false}, {"opaque", 1.0f, true}};
    Instance(ground).GetMaterialAt(0)->SetOpacity(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Instance(ground).SetOverriddenOpacity(0, c.fOpacity, 1.0f);
        pShadows->Draw(pCamera);
        u32 index;
        EXPECT_EQ(infos.SearchIndex(0u, index), c.bReceives);
    }
}

// The maps a receiver draw reads show in the program it gets: four cascades the four-map
// program, two the two-map one; the fade flag comes from the receiver's far side.
TEST_F(RendererShadowReceivers, CascadesFillTheirSlotsAndTheFarSideDecidesTheFade) {
    AddGround();
    for (const float z : {-3.0f, -12.0f, -30.0f, -60.0f, -90.0f}) AddFlatCaster(Vector3(0.0f, 0.0f, z), 4.0f);
    AddDownwardLight();
    struct Case {
        u16 iCascades;
        u64 iProgram;
    };
    for (const Case& c : {Case{4, 21}, Case{2, 15}}) {
        pShadows->SetShadowCascadeCount(c.iCascades);
        ASSERT_TRUE(pShadows->Draw(pCamera));
        ASSERT_EQ(Source(0).iMapCount, c.iCascades);
        EXPECT_EQ(pDevice->GetLastShadowProgram(), c.iProgram) << c.iCascades;
        // The textures go back to their buffers after the pass.
        EXPECT_EQ(pDevice->GetShadowMapCount(), 0u);
    }

    // The ground's centre lies 50.5 away with a radius near 71.4: a fade distance of 100 lies
    // between its centre and its far side, 125 beyond both.
    pShadows->SetShadowCascadeCount(1);
    const float radius = Shape(pShadows->GetReceivers()[0]).GetWorldSphere().radius;
    ASSERT_GT(50.5f + radius, 100.0f);
    ASSERT_LT(50.5f + radius, 125.0f);
    for (const float fade : {100.0f, 125.0f}) {
        pShadows->SetShadowFadeDistance(fade);
        pShadows->SetMaxShadowDistance(200.0f);
        ASSERT_TRUE(pShadows->Draw(pCamera));
        EXPECT_EQ(pDevice->GetLastShadowProgram(), fade < 110.0f ? 13u : 81u) << fade;
    }
}

// The frame under a caster takes the shadow colour; beside it the frame stays as it was, and so
// does everything after the pass: fog and matrices are the scene's again. Without depth textures
// (the parameter false) the maps hold depth packed into colour, which no receiver program reads:
// the receivers are not drawn and the whole frame stays as it was.
class RendererShadowReceiversGround : public RendererShadowReceivers, public testing::WithParamInterface<bool> {};

TEST_P(RendererShadowReceiversGround, TheGroundDarkensUnderTheCasterOnly) {
    const bool depthTextures = GetParam();
    pDevice->oCaps.bDepthTextures = depthTextures;
    // One cascade, so that a packed map is the source's only map.
    pShadows->SetShadowCascadeCount(1);
    AddGround();
    AddFlatCaster(Vector3(0.0f, 0.0f, -5.0f), 2.0f);
    AddDownwardLight();
    pScene->oShadowAmbientColor = GFXColor(0x405080FFu);
    pScene->fFogDensity = 0.02f;
    pScene->oFogColor = GFXColor(0x102030FFu);
    const Matrix44 view = pDevice->oInput.mView;
    Fill(kReceiversFrame);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    const GFXTexture* depth = pShadows->GetShadowBuffers()[0].pDepthTexture;
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetUsage() == GFXTexture::kUsageRenderBuffer, !depthTextures);
    EXPECT_EQ(pDevice->GetLastShadowProgram() == 0, !depthTextures);
    const u32 shadowed = depthTextures ? Darkened(kReceiversFrame, 0x405080FFu) : kReceiversFrame;
    for (const Vector3& inside : {Vector3(0.0f, -1.0f, -5.0f), Vector3(0.6f, -1.0f, -4.4f)})
        EXPECT_TRUE(Close(PixelOf(inside), shadowed, 3)) << std::hex << PixelOf(inside) << " " << shadowed;
    for (const Vector3& outside : {Vector3(3.0f, -1.0f, -5.0f), Vector3(-3.0f, -1.0f, -5.0f), Vector3(0, -1, -12)})
        EXPECT_TRUE(Close(PixelOf(outside), kReceiversFrame, 1)) << std::hex << PixelOf(outside);
    EXPECT_FLOAT_EQ(pDevice->oDraw.fFogDensity, 0.02f);
    EXPECT_EQ(pDevice->oDraw.cFogColor.iRGBA, 0x102030FFu);
    EXPECT_EQ(std::memcmp(pDevice->oInput.mView.m, view.m, sizeof(view.m)), 0);
}

INSTANTIATE_TEST_SUITE_P(DepthTexturesOnAndOff, RendererShadowReceiversGround, testing::Bool());

// A caster in the far slice alone (the near and middle slices hold none) still shadows the ground
// under it through the third cascade. The ground is lowered so that the far slice fills rows of the
// small frame.
TEST_F(RendererShadowReceivers, ACasterInTheFarSliceAloneShadowsTheGround) {
    const float ground = -8.0f;
    MoveTo(AddGround(), Vector3(0.0f, ground, -50.5f));
    AddFlatCaster(Vector3(0.0f, ground + 1.0f, -80.0f), 24.0f);
    AddDownwardLight();
    Fill(kReceiversFrame);
    ASSERT_TRUE(pShadows->Draw(pCamera));
    ASSERT_EQ(pShadows->GetPreparedSourceCount(), 1u);
    ASSERT_EQ(Source(0).iMapCount, 3);
    // The caster's near edge lies beyond the middle slice.
    ASSERT_LT(Source(0).aSplitDistances[1], 80.0f - 12.0f);
    const u32 shadowed = Darkened(kReceiversFrame, 0x404040FFu);
    for (const Vector3& inside : {Vector3(0.0f, ground, -80.0f), Vector3(5.0f, ground, -75.0f)}) {
        const Vector2 at = ScreenOf(inside);
        ASSERT_TRUE(at.x >= 0 && at.x < kWidth && at.y >= 0 && at.y < kHeight) << at.x << " " << at.y;
        EXPECT_TRUE(Close(PixelOf(inside), shadowed, 3)) << std::hex << PixelOf(inside) << " " << shadowed;
    }
    for (const Vector3& outside : {Vector3(20.0f, ground, -80.0f), Vector3(-20.0f, ground, -80.0f),
                                   Vector3(0.0f, ground, -40.0f)})
        EXPECT_TRUE(Close(PixelOf(outside), kReceiversFrame, 1)) << std::hex << PixelOf(outside);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
