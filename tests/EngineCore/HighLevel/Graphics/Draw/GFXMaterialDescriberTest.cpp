// Materials and map sources as the graphics device reads them: the switches and values of the
// draw material and stage records, the textures the maps show, overrides taking their place.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDevice::DrawMaterial Draw;
typedef GFXDevice::MaterialDescription Description;

// The fixture gives each test a started device, a material and two textures. The textures have the
// same size and the same single texel, so the tests tell them apart by address alone: an
// expectation names the very texture that should show in a map slot, and its content is never
// read.
class GFXMaterialDescriberTest : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
        ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
        const u8 texel[4] = {1, 2, 3, 4};
        pTexture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(1, 1, texel);
        pOther = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(1, 1, texel);
        ASSERT_TRUE(pTexture && pOther);
    }
    void TearDown() override {
        // The device lets go first. After the overrides test its override slots still point at
        // both textures, so the draw state and overrides are cleared before the material and
        // textures are released. The base class ends the device last, because the calls above
        // still need it.
        Device().ReleaseDrawResources();
        Device().ResetMaterialOverrides();
        pMaterial->Release();
        GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(pTexture);
        GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(pOther);
        GFXTextureTestBase::TearDown();
    }

    GFXMaterial* pMaterial = nullptr;
    GFXTexture* pTexture = nullptr;
    GFXTexture* pOther = nullptr;
};

// Each switch is turned on, described, turned off and described again, with only its own flag
// looked at. A setter wired to the wrong flag fails one of the two checks, and a flag that is
// stuck on fails the second.
TEST_F(GFXMaterialDescriberTest, EachSwitchReachesItsDrawFlag) {
    typedef void (*Setter)(GFXMaterial&, bool);
    const struct {
        // The setters are lambdas without captures, which convert to plain function pointers, so
        // one table can hold them all.
        Setter pSetter;
        u32 iFlag;
    } kSwitches[] = {{[](GFXMaterial& m, bool on) { m.SetDoubleSided(on); }, Draw::kFlagDoubleSided},
                     {[](GFXMaterial& m, bool on) { m.SetUseAdditiveBlending(on); }, Draw::kFlagAdditiveBlending},
                     {[](GFXMaterial& m, bool on) { m.SetUseDepthTest(on); }, Draw::kFlagDepthTest},
                     {[](GFXMaterial& m, bool on) { m.SetUseDepthWrite(on); }, Draw::kFlagDepthWrite},
                     {[](GFXMaterial& m, bool on) { m.SetUseAlphaTest(on); }, Draw::kFlagAlphaTest},
                     {[](GFXMaterial& m, bool on) { m.SetUseFresnelOpacity(on); }, Draw::kFlagFresnelOpacity},
                     {[](GFXMaterial& m, bool on) { m.SetUseVertexAlphaOpacity(on); }, Draw::kFlagVertexAlphaOpacity},
                     {[](GFXMaterial& m, bool on) { m.SetUsePerPixelDynLighting(on); }, Draw::kFlagPerPixelDynLighting},
                     {[](GFXMaterial& m, bool on) { m.SetPreLightingReceiver(on); }, Draw::kFlagPreLightingReceiver}};
    for (const auto& s : kSwitches) {
        Description description;
        s.pSetter(*pMaterial, true);
        GFXMaterialDescriber::Describe(pMaterial, nullptr, 0.0f, description);
        EXPECT_TRUE(description.oMaterial.iFlags & s.iFlag) << std::hex << s.iFlag;
        s.pSetter(*pMaterial, false);
        // The same description is filled a second time on purpose: Describe has to clear a flag
        // left from the call before, not just add the ones that are on.
        GFXMaterialDescriber::Describe(pMaterial, nullptr, 0.0f, description);
        EXPECT_FALSE(description.oMaterial.iFlags & s.iFlag) << std::hex << s.iFlag;
    }
}

// Nearly every property gets a value of its own before a single Describe, so a value that lands in
// the wrong field shows up. Fields next to the ones set are checked for staying empty.
TEST_F(GFXMaterialDescriberTest, ValuesModesAndStageFields) {
    pMaterial->SetOpacity(99);
    pMaterial->SetAlphaReference(7);
    pMaterial->SetShininess(64);
    pMaterial->SetDiffuseColor(GFXColor(0x11223344u));
    pMaterial->SetEffectMap0AlphaMode(GFXMaterial::kAlphaModeTest);
    pMaterial->SetTextureAddressingMode(GFXMaterial::kAddressingMirroredRepeat);
    pMaterial->SetTextureFilteringMode(GFXMaterial::kFilteringNearest);
    pMaterial->SetTextureEffectType(GFXMaterial::kEffectDecal);
    pMaterial->SetTextureEffectParameter(0, 0.25f);
    pMaterial->SetDynLightingType(GFXMaterial::kDynLightingPerPixelSharp);
    pMaterial->SetUseFresnelInvOpacity(true);
    pMaterial->SetNormalMapUseEffectMap0UVs(true);
    ASSERT_TRUE(pMaterial->CreateEffectMap1Modifier());
    pMaterial->SetEffectMap0Texture(pTexture);
    pMaterial->SetNormalMapTexture(pOther);

    Description d;
    GFXMaterialDescriber::Describe(pMaterial, nullptr, 0.0f, d);
    EXPECT_EQ(d.oMaterial.iOpacity, 99);
    EXPECT_EQ(d.oMaterial.iAlphaReference, 7);
    EXPECT_EQ(d.oMaterial.iShininess, 64);
    EXPECT_EQ(d.oMaterial.cDiffuse.iRGBA, 0x11223344u);
    // The records hold modes as plain numbers, and the expectations spell them out instead of
    // naming the enumerators: test is 1, mirrored repeat 2, nearest 0 and decal 4. Renumbering one
    // of these enumerations therefore fails here.
    EXPECT_EQ(d.oMaterial.iEffectMap0AlphaMode, 1);
    EXPECT_EQ(d.oMaterial.iAddressingMode, 2);
    EXPECT_EQ(d.oMaterial.iFilteringMode, 0);
    // The base format comes from the texture in effect map 0, which SetUp made with four bytes per
    // texel.
    EXPECT_EQ(d.oMaterial.iBaseTextureFormat, GFXTexture::kFormatR8G8B8A8);
    EXPECT_EQ(d.oStage.iTextureEffectType, 4);
    // Parameter 0 of the texture effect was set to 0.25 and arrives as the factor of effect map 1.
    EXPECT_FLOAT_EQ(d.oStage.fEffectMap1Factor, 0.25f);
    EXPECT_EQ(d.oStage.bSharpDynLighting, 1);
    EXPECT_EQ(d.oStage.bFresnelInvOpacity, 1);
    EXPECT_EQ(d.oStage.bNormalMapUseEffectMap0UVs, 1);
    // Only the normal map was told to share the coordinates of effect map 0, so the specular map's
    // switch must stay off.
    EXPECT_EQ(d.oStage.bSpecularMapUseEffectMap0UVs, 0);
    EXPECT_EQ(d.oStage.aModifiers[0], nullptr);
    EXPECT_EQ(d.oStage.aModifiers[1], pMaterial->GetEffectMap1Modifier());
    EXPECT_EQ(d.oStage.aMapTypes[0], GFXMaterialTypes::kTextureMapTypeTexture);
    // Effect map 1 was given a modifier but no texture. The modifier alone must not make the map
    // count as present.
    EXPECT_EQ(d.oStage.aMapTypes[1], GFXMaterialTypes::kTextureMapTypeNone);
    EXPECT_EQ(d.aMapTextures[0], static_cast<GFXRenderTexture*>(pTexture));
    // Slot 2 is the normal map's; slots 0 and 1 belong to the two effect maps.
    EXPECT_EQ(d.aMapTextures[2], static_cast<GFXRenderTexture*>(pOther));
    EXPECT_EQ(d.oStage.iNormalMapPixelFormat, GFXTexture::kFormatR8G8B8A8);

    // The pre-lighting type from its two bits.
    for (u8 type = 1; type <= 4; ++type) {
        pMaterial->SetPreLightingType(GFXMaterial::PreLightingType(type));
        // The description is reused here too, so each round must replace the type that the round
        // before left.
        GFXMaterialDescriber::Describe(pMaterial, nullptr, 0.0f, d);
        EXPECT_EQ(d.oStage.iPreLightingType, type);
    }
}

// Overrides live in the device, not in the material. The test changes them or the material step by
// step and calls SetCurrentMaterial after each change, since that call is what writes the result
// into the device's draw and stage records.
TEST_F(GFXMaterialDescriberTest, OverridesShowInsteadOfTheMaterialsMaps) {
    pMaterial->SetEffectMap0Texture(pTexture);
    GFXDevice& device = Device();
    GFXDevice::MaterialOverrides& overrides = device.oInput.oOverrides;
    // This reference is for the override slot. The fixture keeps its own and gives it up in
    // TearDown.
    pOther->AddRef();
    overrides.aMaps[GFXDevice::MaterialOverrides::kMapEffectMap1] = pOther;
    overrides.aMapTypes[GFXDevice::MaterialOverrides::kMapEffectMap1] = GFXMaterialTypes::kTextureMapTypeTexture;
    GFXMaterialDescriber::SetCurrentMaterial(device, pMaterial);
    EXPECT_EQ(device.oDraw.pMaterial, pMaterial);
    EXPECT_EQ(device.oDraw.aMapTextures[0], static_cast<GFXRenderTexture*>(pTexture));
    EXPECT_EQ(device.oDraw.aMapTextures[1], static_cast<GFXRenderTexture*>(pOther));
    // The override changes which texture is shown, but the stage record still describes the
    // material itself, which has no effect map 1.
    EXPECT_EQ(device.oStageInput.oMaterial.aMapTypes[1], GFXMaterialTypes::kTextureMapTypeNone);

    // The frame-buffer copy has no format of its own; the override's texture has.
    pMaterial->SetEffectMap0UseFramebuffer(true);
    GFXMaterialDescriber::SetCurrentMaterial(device, pMaterial);
    EXPECT_EQ(device.oDraw.oMaterial.iBaseTextureFormat, 0);
    EXPECT_EQ(device.oStageInput.oMaterial.bEffectMap0Framebuffer, 1);
    pTexture->AddRef();
    overrides.aMaps[GFXDevice::MaterialOverrides::kMapEffectMap0] = pTexture;
    overrides.aMapTypes[GFXDevice::MaterialOverrides::kMapEffectMap0] = GFXMaterialTypes::kTextureMapTypeTexture;
    GFXMaterialDescriber::SetCurrentMaterial(device, pMaterial);
    // The material still asks for the frame-buffer copy, yet the override wins and the format is
    // known again.
    EXPECT_EQ(device.oDraw.oMaterial.iBaseTextureFormat, GFXTexture::kFormatR8G8B8A8);

    // A texture is sampled with its mipmaps; no source shows nothing.
    u8 withoutMipmaps = 9;
    GFXMaterialDescriber* describer = GFXMaterialDescriber::GetInstance();
    EXPECT_EQ(describer->DescribeMapSource(GFXMaterialTypes::kTextureMapTypeTexture, pTexture, 0.0f, withoutMipmaps),
              static_cast<GFXRenderTexture*>(pTexture));
    EXPECT_EQ(withoutMipmaps, 0);
    EXPECT_EQ(describer->DescribeMapSource(GFXMaterialTypes::kTextureMapTypeTexture, nullptr, 0.0f, withoutMipmaps),
              nullptr);
    // Null is a valid argument: it leaves the device without a current material.
    GFXMaterialDescriber::SetCurrentMaterial(device, nullptr);
    EXPECT_EQ(device.oDraw.pMaterial, nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
