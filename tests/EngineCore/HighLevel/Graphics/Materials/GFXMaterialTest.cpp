/*
 * Pins down how a material behaves through its public calls: default state, flag words, texture
 * slots, mapping modifiers and the texture each slot shows at a given time. A fixture creates one
 * material and three empty textures on top of the kernel fixture, and a derived one adds a clip, a
 * render map and a pixel map. Reference counts are the main probe: the fixture owns one reference
 * to each source, so a count above one shows what the material holds. Many checks compare a whole
 * flag word with its default, so a test that loops over slots must leave each slot empty before
 * moving on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXMaterial M;

class GFXMaterialTest : public KernelTestFixture {
protected:
    // Runs even when SetUp stopped at a failed assertion, hence the null checks. The material goes
    // first so that it gives back its slot references, then the textures, and the kernel fixture
    // is torn down last because it was set up first.
    void TearDown() override {
        if (pMaterial) pMaterial->Release();
        for (GFXTexture* texture : aTextures) {
            if (texture) texture->Release();
        }
        KernelTestFixture::TearDown();
    }
    void SetUp() override {
        KernelTestFixture::SetUp();
        ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
        // The loop variable is a reference to the array element, so the created pointer lands in
        // aTextures rather than in a copy.
        for (GFXTexture*& texture : aTextures) ASSERT_TRUE(GFXTexture::CreateEmpty(&texture));
    }

    // Holds one reference owned by the fixture. A test that releases it early must set it to null,
    // or TearDown releases it a second time.
    GFXMaterial* pMaterial = nullptr;
    // The fixture keeps one reference to each, so an expected count is 1 plus the number of slots
    // holding the texture.
    GFXTexture* aTextures[3] = {};
};

// The default flag words checked here, 0x20 and 0x101, are the baseline that later tests compare
// against, so a changed default has to be changed in those tests too.
TEST_F(GFXMaterialTest, ANewMaterialHasEveryDefault) {
    const GFXMaterial& m = *pMaterial;
    EXPECT_EQ(m.GetType(), Resource::kTypeMaterial);
    EXPECT_NE(m.GetFlags() & Resource::kFlagSavable, 0);
    // 0x20 is the bit that SetUseDepthWrite switches, so a new material writes depth.
    EXPECT_EQ(m.GetMainFlags(), 0x20u);
    // 0x101 is 0x1 | 0x100, the bits of SetUseZShellForTransparency and SetUseDepthTest.
    EXPECT_EQ(m.GetExtraFlags(), 0x101u);
    EXPECT_EQ(m.GetTextureAddressingMode(), 0);
    EXPECT_EQ(m.GetTextureFilteringMode(), 1);
    EXPECT_EQ(m.GetTextureEffectType(), 1);
    EXPECT_EQ(m.GetDrawOrderPriority(), 127);
    EXPECT_EQ(m.GetDepthBias(), 0);
    EXPECT_EQ(m.GetShininess(), 128);
    EXPECT_EQ(m.GetOpacity(), 255);
    EXPECT_EQ(m.GetAlphaReference(), 0);
    EXPECT_EQ(m.GetEmissiveColor().iRGBA, 0x000000FFu);
    EXPECT_EQ(m.GetAmbientColor().iRGBA, 0x3F3F3FFFu);
    EXPECT_EQ(m.GetDiffuseColor().iRGBA, 0x7F7F7FFFu);
    EXPECT_EQ(m.GetSpecularColor().iRGBA, 0x000000FFu);
    // Unlike the emissive and specular defaults, which keep 0xFF in the low byte, this colour is
    // zero in all four bytes.
    EXPECT_EQ(m.GetFresnelColor().iRGBA, 0u);
    for (u8 i = 0; i < GFXMaterial::kEffectParameterCount; ++i) EXPECT_EQ(m.GetTextureEffectParameter(i), 1.0f);
    EXPECT_EQ(m.GetExtraByte2(), 0);
    for (u8 slot = 0; slot < 4; ++slot) EXPECT_EQ(m.GetMapSource(GFXMaterial::Slot(slot)), nullptr);
    EXPECT_EQ(m.GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(m.GetEffectMap1Modifier(), nullptr);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), nullptr);
}

TEST_F(GFXMaterialTest, TheResourceFactoryMakesTemporaryMaterials) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory->CreateTemporaryResource(Resource::kTypeMaterial);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetType(), Resource::kTypeMaterial);
    // Checking one non-zero default shows that a material made through the factory is initialised
    // like one from GFXMaterial::Create.
    EXPECT_EQ(static_cast<GFXMaterial*>(resource)->GetMainFlags(), 0x20u);
    resource->Release();
}

// Each texture slot: its setter, its kind bit in the main flags and its current texture.
struct TextureSlot {
    const char* szName;
    GFXMaterial::Slot eSlot;
    // A pointer to member lets one loop drive the four setters, which share this signature.
    void (GFXMaterial::*pSet)(GFXTexture*);
    u32 iKindBit;
    // Two of the getters take a time and two do not, so small lambdas bring them under one
    // signature.
    std::function<GFXTexture*(const GFXMaterial&)> fCurrent;
};
// The time 1.5 has no influence on the expected result, because a plain texture is shown whatever
// the time.
const TextureSlot kTextureSlots[] = {
    {"effect map 0", M::kSlotEffectMap0, &M::SetEffectMap0Texture, M::kFlagEffectMap0Texture,
     [](const GFXMaterial& m) { return m.GetEffectMap0Texture(1.5f); }},
    {"effect map 1", M::kSlotEffectMap1, &M::SetEffectMap1Texture, M::kFlagEffectMap1Texture,
     [](const GFXMaterial& m) { return m.GetEffectMap1Texture(1.5f); }},
    {"normal map", M::kSlotNormalMap, &M::SetNormalMapTexture, M::kFlagNormalMapTexture,
     [](const GFXMaterial& m) { return m.GetNormalMapTexture(); }},
    {"specular map", M::kSlotSpecularMap, &M::SetSpecularMapTexture, M::kFlagSpecularMapTexture,
     [](const GFXMaterial& m) { return m.GetSpecularMapTexture(); }},
};

TEST_F(GFXMaterialTest, ATextureSlotHoldsOneReferenceToItsSource) {
    GFXTexture* first = aTextures[0];
    GFXTexture* second = aTextures[1];
    // The counts run as follows for each slot: first goes 1 to 2 and stays at 2 when set again,
    // then drops to 1 as second rises to 2, and null brings second back to 1.
    for (const TextureSlot& slot : kTextureSlots) {
        SCOPED_TRACE(slot.szName);
        GFXMaterial& m = *pMaterial;
        (m.*slot.pSet)(first);
        EXPECT_EQ(first->GetRefCount(), 2u);
        EXPECT_EQ(m.GetMapSource(slot.eSlot), first);
        EXPECT_EQ(slot.fCurrent(m), first);
        EXPECT_EQ(m.GetMainFlags() & slot.iKindBit, slot.iKindBit);
        // The same source again: nothing moves.
        (m.*slot.pSet)(first);
        EXPECT_EQ(first->GetRefCount(), 2u);
        (m.*slot.pSet)(second);
        EXPECT_EQ(first->GetRefCount(), 1u);
        EXPECT_EQ(second->GetRefCount(), 2u);
        EXPECT_EQ(slot.fCurrent(m), second);
        (m.*slot.pSet)(nullptr);
        EXPECT_EQ(second->GetRefCount(), 1u);
        EXPECT_EQ(m.GetMapSource(slot.eSlot), nullptr);
        EXPECT_EQ(slot.fCurrent(m), nullptr);
        // Comparing the full words, not just the kind bit, shows that no other bit was left
        // behind, and it gives the next slot in the loop the default state to start from.
        EXPECT_EQ(m.GetMainFlags(), 0x20u);
        EXPECT_EQ(m.GetExtraFlags(), 0x101u);
    }
}

TEST_F(GFXMaterialTest, SlotsAreIndependent) {
    GFXMaterial& m = *pMaterial;
    m.SetEffectMap0Texture(aTextures[0]);
    m.SetEffectMap1Texture(aTextures[1]);
    m.SetNormalMapTexture(aTextures[0]);
    m.SetSpecularMapTexture(aTextures[2]);
    // The same texture sits in two slots and each slot takes its own reference: 1 + 2 = 3.
    EXPECT_EQ(aTextures[0]->GetRefCount(), 3u);
    // 0xF joins the four texture kind bits, 0x1 and 0x2 for the effect maps, 0x4 for the normal
    // map and 0x8 for the specular map.
    EXPECT_EQ(m.GetMainFlags(), 0x20u | 0xFu);
    m.SetEffectMap0Texture(nullptr);
    // Emptying effect map 0 must drop only that slot's reference and its bit 0x1, although the
    // normal map uses the same texture; 0xF becomes 0xE.
    EXPECT_EQ(m.GetNormalMapTexture(), aTextures[0]);
    EXPECT_EQ(m.GetMainFlags(), 0x20u | 0xEu);
}

TEST_F(GFXMaterialTest, DestroyingAMaterialReleasesOneReferencePerSlot) {
    GFXMaterial& m = *pMaterial;
    m.SetEffectMap0Texture(aTextures[0]);
    m.SetEffectMap1Texture(aTextures[0]);
    m.SetNormalMapTexture(aTextures[1]);
    m.SetSpecularMapTexture(aTextures[2]);
    // The modifiers are created so that destruction also runs with both of them present, not just
    // with filled slots.
    ASSERT_TRUE(m.CreateEffectMap0Modifier());
    ASSERT_TRUE(m.CreateEffectMap1Modifier());
    EXPECT_EQ(aTextures[0]->GetRefCount(), 3u);
    pMaterial->Release();
    // The fixture's reference is already gone, so the null keeps TearDown from releasing the
    // material again.
    pMaterial = nullptr;
    // The textures can still be read because the fixture's own references keep them alive;
    // aTextures[0] falls from 3 to 1 since two slots held it.
    for (GFXTexture* texture : aTextures) EXPECT_EQ(texture->GetRefCount(), 1u);
}

TEST_F(GFXMaterialTest, TheFrameBufferCopyIsAKindOfEffectMap0) {
    GFXMaterial& m = *pMaterial;
    m.SetEffectMap0Texture(aTextures[0]);
    // Turning the copy on empties the slot: the reference goes back, the texture kind bit is
    // cleared and the getter returns null, leaving only the extra flag to tell this state from an
    // empty slot.
    m.SetEffectMap0UseFramebuffer(true);
    EXPECT_EQ(aTextures[0]->GetRefCount(), 1u);
    EXPECT_EQ(m.GetMapSource(M::kSlotEffectMap0), nullptr);
    EXPECT_EQ(m.GetExtraFlags() & M::kExtraEffectMap0Framebuffer, u32(M::kExtraEffectMap0Framebuffer));
    EXPECT_EQ(m.GetMainFlags() & M::kFlagEffectMap0Texture, 0u);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), nullptr);
    // Any source setter of effect map 0 ends it, a null one too.
    m.SetEffectMap0Texture(aTextures[1]);
    EXPECT_EQ(m.GetExtraFlags() & M::kExtraEffectMap0Framebuffer, 0u);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), aTextures[1]);
    m.SetEffectMap0UseFramebuffer(true);
    EXPECT_EQ(aTextures[1]->GetRefCount(), 1u);
    m.SetEffectMap0Texture(nullptr);
    // The null setter had no source to release here, yet it must still clear the frame-buffer bit,
    // which brings the extra flags back to their default.
    EXPECT_EQ(m.GetExtraFlags(), 0x101u);
    // False only clears the flag: the slot keeps its source.
    m.SetEffectMap0Texture(aTextures[2]);
    m.SetEffectMap0UseFramebuffer(false);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), aTextures[2]);
    EXPECT_EQ(aTextures[2]->GetRefCount(), 2u);
}

TEST_F(GFXMaterialTest, SwitchSettersSetAndClearTheirBits) {
    // One row per switch: bExtra tells whether iBit lives in the extra flags or in the main flags.
    const struct {
        void (GFXMaterial::*pSet)(bool);
        bool bExtra;
        u32 iBit;
    } switches[] = {
        {&M::SetUseSharpDynLighting, false, 0x10},
        {&M::SetUseDepthWrite, false, 0x20},
        {&M::SetDoubleSided, false, 0x80},
        {&M::SetUseFog, false, 0x400},
        {&M::SetPreLightingReceiver, false, 0x800},
        {&M::SetDynLightingReceiver, false, 0x1000},
        {&M::SetDynLightingShadowCaster, false, 0x2000},
        {&M::SetDynLightingShadowReceiver, false, 0x4000},
        {&M::SetPreLightingShadowCaster, false, 0x8000},
        {&M::SetUsePerPixelDynLighting, false, 0x80000},
        {&M::SetUseOutline, false, 0x400000},
        {&M::SetNormalMapUseEffectMap0UVs, false, 0x800000},
        {&M::SetSpecularMapUseEffectMap0UVs, false, 0x1000000},
        {&M::SetUseZShellForTransparency, true, 0x1},
        {&M::SetUseVertexAlphaOpacity, true, 0x20},
        {&M::SetUseAlphaTest, true, 0x80},
        {&M::SetUseDepthTest, true, 0x100},
    };
    GFXMaterial& m = *pMaterial;
    for (const auto& s : switches) {
        // Both words are read again for each row because a row ends with its bit cleared, even one
        // that was on by default. SetUseDepthWrite, for instance, starts from 0x20 and leaves 0,
        // so fixed defaults would be wrong for the rows after it.
        const u32 main = m.GetMainFlags(), extra = m.GetExtraFlags();
        (m.*s.pSet)(true);
        // The word that the switch does not belong to must stay exactly as it was, in both
        // directions.
        EXPECT_EQ(m.GetMainFlags(), s.bExtra ? main : main | s.iBit) << std::hex << s.iBit;
        EXPECT_EQ(m.GetExtraFlags(), s.bExtra ? extra | s.iBit : extra) << std::hex << s.iBit;
        (m.*s.pSet)(false);
        EXPECT_EQ(m.GetMainFlags(), s.bExtra ? main : main & ~s.iBit) << std::hex << s.iBit;
        EXPECT_EQ(m.GetExtraFlags(), s.bExtra ? extra & ~s.iBit : extra) << std::hex << s.iBit;
    }
}

TEST_F(GFXMaterialTest, BlendingAndFresnelSwitchesTouchTheirCompanionBits) {
    GFXMaterial& m = *pMaterial;
    // Additive blending on clears the extra alpha-blending bit, off leaves the extra flags.
    const u32 extra = m.GetExtraFlags() | M::kExtraAlphaBlending;
    m.SetUseAdditiveBlending(false);
    EXPECT_EQ(m.GetMainFlags() & M::kFlagAdditiveBlending, 0u);
    m.SetUseAdditiveBlending(true);
    EXPECT_EQ(m.GetMainFlags() & M::kFlagAdditiveBlending, u32(M::kFlagAdditiveBlending));
    EXPECT_EQ(m.GetExtraFlags(), extra & ~u32(M::kExtraAlphaBlending));

    // The two top bits form a pair. Inverse opacity on sets both, and off clears only 0x80000000;
    // plain opacity off clears both, so the inverse bit does not outlive it, and on again sets
    // only 0x40000000.
    m.SetUseFresnelInvOpacity(true);
    EXPECT_EQ(m.GetMainFlags() & 0xC0000000u, 0xC0000000u);
    m.SetUseFresnelInvOpacity(false);
    EXPECT_EQ(m.GetMainFlags() & 0xC0000000u, 0x40000000u);
    m.SetUseFresnelInvOpacity(true);
    m.SetUseFresnelOpacity(false);
    EXPECT_EQ(m.GetMainFlags() & 0xC0000000u, 0u);
    m.SetUseFresnelOpacity(true);
    EXPECT_EQ(m.GetMainFlags() & 0xC0000000u, 0x40000000u);
}

TEST_F(GFXMaterialTest, LightingTypesSetTheirBitPairsAndIgnoreOtherValues) {
    GFXMaterial& m = *pMaterial;
    // Expected bits for each type: 3 sets sharp and per-pixel, 2 only per-pixel, 1 neither. The
    // order matters, since type 1 follows a type that left the per-pixel bit on and so has to
    // clear it.
    const struct {
        u8 iType;
        u32 iSharp;
        u32 iPerPixel;
    } dynamic[] = {{3, 0x10, 0x80000}, {2, 0, 0x80000}, {1, 0, 0}};
    for (const auto& d : dynamic) {
        // Sharp is forced on before each type, so types 2 and 1 pass only if they clear it
        // themselves.
        m.SetUseSharpDynLighting(true);
        m.SetDynLightingType(GFXMaterial::DynLightingType(d.iType));
        EXPECT_EQ(m.GetMainFlags() & 0x80010u, d.iSharp | d.iPerPixel) << int(d.iType);
    }
    // With the sharp bit on, an out-of-range type that was treated as type 1 or 2 would show up as
    // a changed word.
    m.SetUseSharpDynLighting(true);
    const u32 before = m.GetMainFlags();
    m.SetDynLightingType(GFXMaterial::DynLightingType(0));
    m.SetDynLightingType(GFXMaterial::DynLightingType(4));
    EXPECT_EQ(m.GetMainFlags(), before);

    // This type is spread over two words: bA expects 0x10000 in the main flags and bB expects
    // 0x200 in the extra flags. Going 4, 1, 2, 3 makes each bit both appear and disappear on the
    // way.
    const struct {
        u8 iType;
        bool bA;
        bool bB;
    } pre[] = {{4, true, true}, {1, false, false}, {2, true, false}, {3, false, true}};
    for (const auto& p : pre) {
        m.SetPreLightingType(GFXMaterial::PreLightingType(p.iType));
        EXPECT_EQ((m.GetMainFlags() & 0x10000u) != 0, p.bA) << int(p.iType);
        EXPECT_EQ((m.GetExtraFlags() & 0x200u) != 0, p.bB) << int(p.iType);
    }
    // Type 3 was set last, so the 0x200 bit is on and the 0x10000 bit is off when the ignored
    // values 0 and 5 are tried.
    const u32 main = m.GetMainFlags(), extra = m.GetExtraFlags();
    m.SetPreLightingType(GFXMaterial::PreLightingType(0));
    m.SetPreLightingType(GFXMaterial::PreLightingType(5));
    EXPECT_EQ(m.GetMainFlags(), main);
    EXPECT_EQ(m.GetExtraFlags(), extra);
}

TEST_F(GFXMaterialTest, ModesAndParametersAreStoredAsGiven) {
    GFXMaterial& m = *pMaterial;
    // The value is cast from a plain number to show that the setter stores it without clamping or
    // checking it.
    m.SetTextureAddressingMode(GFXMaterial::TextureAddressingMode(9));
    m.SetTextureFilteringMode(GFXMaterial::kFilteringBilinearNoMipmap);
    m.SetTextureEffectType(GFXMaterial::kEffectParallax);
    EXPECT_EQ(m.GetTextureAddressingMode(), 9);
    EXPECT_EQ(m.GetTextureFilteringMode(), 4);
    EXPECT_EQ(m.GetTextureEffectType(), 10);
    m.SetTextureEffectParameter(0, 0.25f);
    m.SetTextureEffectParameter(4, -2.0f);
    // A write to index 5 must leave the values at 0 and 4 as they were.
    m.SetTextureEffectParameter(5, 9.0f);
    EXPECT_EQ(m.GetTextureEffectParameter(0), 0.25f);
    EXPECT_EQ(m.GetTextureEffectParameter(4), -2.0f);
    // The four modes fit in the two bits of 0x30000000; masking those out shows that the rest of
    // the main flags stays at 0x20.
    for (u8 mode = 0; mode < 4; ++mode) {
        m.SetEffectMap0AlphaMode(GFXMaterial::TextureAlphaMode(mode));
        EXPECT_EQ(m.GetEffectMap0AlphaMode(), mode);
        EXPECT_EQ(m.GetMainFlags() & ~0x30000000u, 0x20u);
    }
}

TEST_F(GFXMaterialTest, ModifiersStartAsIdentityMappingsAndSurviveASecondCreation) {
    GFXMaterial& m = *pMaterial;
    ASSERT_TRUE(m.CreateEffectMap0Modifier());
    // Creating the modifier sets 0x100 for effect map 0 on top of the default 0x20; effect map 1
    // uses 0x200, which gives 0x320 with both.
    EXPECT_EQ(m.GetMainFlags(), 0x120u);
    GFXMaterial::TextureMappingModifier* modifier = m.GetEffectMap0Modifier();
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->iMappingType, 0);
    EXPECT_EQ(modifier->iWaveFlags, 0);
    // A scale base of 1 and an offset base of 0, with constant waves of no amplitude, leave
    // texture coordinates unchanged.
    EXPECT_EQ(modifier->oScaleUWave.base, 1.0f);
    EXPECT_EQ(modifier->oScaleVWave.base, 1.0f);
    for (const Wave* wave : {&modifier->oScaleUWave, &modifier->oScaleVWave}) {
        EXPECT_EQ(wave->type, Wave::kWaveTypeConstant);
        EXPECT_EQ(wave->amplitude, 0.0f);
    }
    for (const Wave* wave : {&modifier->oOffsetUWave, &modifier->oOffsetVWave, &modifier->oFifthWave}) {
        EXPECT_EQ(wave->base, 0.0f);
        EXPECT_EQ(wave->frequency, 0.0f);
    }
    // Values other than the defaults are written so that a second creation which reset or replaced
    // the modifier would be noticed.
    modifier->iMappingType = 5;
    modifier->oOffsetUWave.base = 0.5f;
    ASSERT_TRUE(m.CreateEffectMap0Modifier());
    EXPECT_EQ(m.GetEffectMap0Modifier(), modifier);
    EXPECT_EQ(modifier->iMappingType, 5);
    EXPECT_EQ(modifier->oOffsetUWave.base, 0.5f);
    EXPECT_EQ(m.GetEffectMap1Modifier(), nullptr);

    ASSERT_TRUE(m.CreateEffectMap1Modifier());
    EXPECT_EQ(m.GetMainFlags(), 0x320u);
    m.DestroyEffectMap0Modifier();
    EXPECT_EQ(m.GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(m.GetMainFlags(), 0x220u);
    // Destroying a modifier that is already gone must do nothing; only the bit of effect map 1 is
    // left to clear after it.
    m.DestroyEffectMap0Modifier();
    m.DestroyEffectMap1Modifier();
    EXPECT_EQ(m.GetMainFlags(), 0x20u);
}

// A slot takes each kind of source in turn: the source it held, whatever its kind, goes back.
class GFXMaterialSourceKindsTest : public GFXMaterialTest {
protected:
    void SetUp() override {
        // The base goes first because it brings up the kernel fixture and the material before any
        // further resource is created.
        GFXMaterialTest::SetUp();
        ASSERT_TRUE(GFXTextureClip::Create(&pClip));
        ASSERT_TRUE(GFXRenderMap::Create(&pRenderMap));
        ASSERT_TRUE(GFXPixelMap::Create(&pPixelMap));
        // Later tests compare slot results with these textures. Were they null, a slot that shows
        // nothing would pass those comparisons.
        ASSERT_NE(pRenderMap->GetColorTexture(), nullptr);
        ASSERT_NE(pPixelMap->GetTexture(), nullptr);
    }
    // The material may still hold these sources here. Only the fixture's own references are
    // dropped first, and the material gives back the rest when the base class releases it.
    void TearDown() override {
        for (Resource* source :
             {static_cast<Resource*>(pClip), static_cast<Resource*>(pRenderMap), static_cast<Resource*>(pPixelMap)}) {
            if (source) source->Release();
        }
        GFXMaterialTest::TearDown();
    }
    // One source per kind, in a common type so that their reference counts can be checked in one
    // loop; aTextures[0] stands for the textures.
    std::vector<Resource*> Sources() const { return {aTextures[0], pClip, pRenderMap, pPixelMap}; }

    GFXTextureClip* pClip = nullptr;
    GFXRenderMap* pRenderMap = nullptr;
    GFXPixelMap* pPixelMap = nullptr;
};

TEST_F(GFXMaterialSourceKindsTest, ASlotReplacesASourceOfAnotherKind) {
    typedef std::function<void(GFXMaterial&, Resource*)> Setter;
    // One row per pair of slot and source kind, with the flag bit that the pair adds to the
    // defaults. A pixel map is marked in the extra flags, the other kinds in the main flags, and
    // the normal and specular maps have rows for textures and clips only.
    const struct Kind {
        M::Slot eSlot;
        GFXMaterial::TextureMapType eType;
        u32 iMain;
        u32 iExtra;
        // The setters take different pointer types, so each lambda casts from Resource. A non-null
        // argument must therefore be of the row's own kind, while null is fine for any row.
        Setter fSet;
    } kinds[] = {
        {M::kSlotEffectMap0, M::kTextureMapTypeTexture, 0x1, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap0Texture(static_cast<GFXTexture*>(r)); }},
        {M::kSlotEffectMap0, M::kTextureMapTypeTextureClip, 0x20000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap0TextureClip(static_cast<GFXTextureClip*>(r)); }},
        {M::kSlotEffectMap0, M::kTextureMapTypeRenderMap, 0x2000000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap0RenderMap(static_cast<GFXRenderMap*>(r)); }},
        {M::kSlotEffectMap0, M::kTextureMapTypePixelMap, 0, 0x2,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap0PixelMap(static_cast<GFXPixelMap*>(r)); }},
        {M::kSlotEffectMap1, M::kTextureMapTypeTexture, 0x2, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap1Texture(static_cast<GFXTexture*>(r)); }},
        {M::kSlotEffectMap1, M::kTextureMapTypeTextureClip, 0x40000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap1TextureClip(static_cast<GFXTextureClip*>(r)); }},
        {M::kSlotEffectMap1, M::kTextureMapTypeRenderMap, 0x4000000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap1RenderMap(static_cast<GFXRenderMap*>(r)); }},
        {M::kSlotEffectMap1, M::kTextureMapTypePixelMap, 0, 0x8,
         [](GFXMaterial& m, Resource* r) { m.SetEffectMap1PixelMap(static_cast<GFXPixelMap*>(r)); }},
        {M::kSlotNormalMap, M::kTextureMapTypeTexture, 0x4, 0,
         [](GFXMaterial& m, Resource* r) { m.SetNormalMapTexture(static_cast<GFXTexture*>(r)); }},
        {M::kSlotNormalMap, M::kTextureMapTypeTextureClip, 0x100000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetNormalMapTextureClip(static_cast<GFXTextureClip*>(r)); }},
        {M::kSlotSpecularMap, M::kTextureMapTypeTexture, 0x8, 0,
         [](GFXMaterial& m, Resource* r) { m.SetSpecularMapTexture(static_cast<GFXTexture*>(r)); }},
        {M::kSlotSpecularMap, M::kTextureMapTypeTextureClip, 0x200000, 0,
         [](GFXMaterial& m, Resource* r) { m.SetSpecularMapTextureClip(static_cast<GFXTextureClip*>(r)); }},
    };
    // The fixture's source of each kind.
    auto source = [this](GFXMaterial::TextureMapType type) -> Resource* {
        // The lambda names its return type because the branches yield different pointer types. The
        // default branch stands for the pixel map, so a new kind needs its own case.
        switch (type) {
            case M::kTextureMapTypeTexture:
                return aTextures[0];
            case M::kTextureMapTypeTextureClip:
                return pClip;
            case M::kTextureMapTypeRenderMap:
                return pRenderMap;
            default:
                return pPixelMap;
        }
    };
    GFXMaterial& m = *pMaterial;
    for (u8 slot = 0; slot < 4; ++slot) {
        // Holds pointers into the kinds table, in table order. For effect map 0 the sequence
        // becomes texture, clip, render map, pixel map, texture; for the normal map it is texture,
        // clip, texture.
        std::vector<const Kind*> slotKinds;
        for (const Kind& kind : kinds) {
            if (kind.eSlot == slot) slotKinds.push_back(&kind);
        }
        // Each kind after each other kind, and back to the first.
        slotKinds.push_back(slotKinds.front());
        const Kind* previous = nullptr;
        for (const Kind* kind : slotKinds) {
            SCOPED_TRACE(testing::Message() << "slot " << int(slot) << " kind " << int(kind->eType));
            kind->fSet(m, source(kind->eType));
            // The repeated call must not take a second reference; the count check below expects 2,
            // not 3.
            kind->fSet(m, source(kind->eType));
            EXPECT_EQ(m.GetMapSource(kind->eSlot), source(kind->eType));
            EXPECT_EQ(m.GetMapSourceType(kind->eSlot), kind->eType);
            EXPECT_EQ(m.GetMainFlags(), 0x20u | kind->iMain);
            EXPECT_EQ(m.GetExtraFlags(), 0x101u | kind->iExtra);
            // Only the current source is above 1, which proves that the source of the previous
            // kind was given back.
            for (Resource* other : Sources()) EXPECT_EQ(other->GetRefCount(), other == source(kind->eType) ? 2u : 1u);
            // Skipped on the first pass, when there is no previous kind. On the second pass for
            // effect map 0, the slot holds the clip and SetEffectMap0Texture(nullptr) has to empty
            // it.
            if (previous && previous->eType != kind->eType) {
                // A null setter of another kind empties the slot as well.
                previous->fSet(m, nullptr);
                EXPECT_EQ(m.GetMapSource(kind->eSlot), nullptr);
                EXPECT_EQ(m.GetMapSourceType(kind->eSlot), M::kTextureMapTypeNone);
                EXPECT_EQ(source(kind->eType)->GetRefCount(), 1u);
                EXPECT_EQ(m.GetMainFlags(), 0x20u);
                EXPECT_EQ(m.GetExtraFlags(), 0x101u);
                // The source is put back so that the next kind again replaces an occupied slot
                // rather than filling an empty one.
                kind->fSet(m, source(kind->eType));
            }
            previous = kind;
        }
        // Empties the slot before the next one is tried, since the flag checks compare whole words
        // and would see a leftover kind bit.
        previous->fSet(m, nullptr);
    }
    for (Resource* other : Sources()) EXPECT_EQ(other->GetRefCount(), 1u);

    // The frame-buffer copy ends a source of any kind, and any source ends it.
    m.SetEffectMap0RenderMap(pRenderMap);
    m.SetEffectMap0UseFramebuffer(true);
    EXPECT_EQ(pRenderMap->GetRefCount(), 1u);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), nullptr);
    // The frame-buffer copy has no source type of its own, so the slot reports none even though
    // the copy is on.
    EXPECT_EQ(m.GetMapSourceType(M::kSlotEffectMap0), M::kTextureMapTypeNone);
    m.SetEffectMap0PixelMap(pPixelMap);
    // The exact value 0x103 shows both that the pixel map bit is on and that the frame-buffer bit
    // went off.
    EXPECT_EQ(m.GetExtraFlags(), 0x101u | 0x2u);

    // Every source the material holds goes back when it is destroyed.
    m.SetEffectMap1TextureClip(pClip);
    m.SetNormalMapTextureClip(pClip);
    m.SetSpecularMapTexture(aTextures[0]);
    // The clip sits in effect map 1 and in the normal map: 1 + 2 = 3.
    EXPECT_EQ(pClip->GetRefCount(), 3u);
    pMaterial->Release();
    pMaterial = nullptr;
    for (Resource* other : Sources()) EXPECT_EQ(other->GetRefCount(), 1u);
}

// What each slot shows: a clip's frame at the time (its first frame for the normal and specular
// maps), a render map's colour texture, a pixel map's texture.
TEST_F(GFXMaterialSourceKindsTest, SlotsShowTheTextureOfTheirSourceAtATime) {
    GFXMaterial& m = *pMaterial;
    m.SetEffectMap0TextureClip(pClip);
    m.SetNormalMapTextureClip(pClip);
    EXPECT_EQ(m.GetEffectMap0Texture(0.0f), nullptr);  // a clip without frames
    EXPECT_EQ(m.GetNormalMapTexture(), nullptr);
    // The frames are added after the clip was put into two slots, so those slots must look into
    // the clip when asked and not keep an earlier answer.
    ASSERT_TRUE(pClip->AddTexture(aTextures[1]));
    ASSERT_TRUE(pClip->AddTexture(aTextures[2]));
    pClip->SetDuration(2.0f);
    m.SetEffectMap1TextureClip(pClip);
    m.SetSpecularMapTextureClip(pClip);
    // Two frames over a duration of 2.0 take 1.0 each, so 0.9 shows the first and 1.5 the second.
    // Times outside the range wrap around: -0.5 becomes 1.5 and shows the second frame, and 2.2
    // becomes 0.2 and shows the first.
    const struct {
        float fTime;
        GFXTexture* pEffectFrame;
    } times[] = {
        {0.0f, aTextures[1]}, {0.9f, aTextures[1]}, {1.5f, aTextures[2]}, {-0.5f, aTextures[2]}, {2.2f, aTextures[1]}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.fTime);
        EXPECT_EQ(m.GetEffectMap0Texture(t.fTime), t.pEffectFrame);
        EXPECT_EQ(m.GetEffectMap1Texture(t.fTime), t.pEffectFrame);
        // These getters take no time, so the first frame is expected on each pass, also when the
        // effect maps show the second.
        EXPECT_EQ(m.GetNormalMapTexture(), aTextures[1]);
        EXPECT_EQ(m.GetSpecularMapTexture(), aTextures[1]);
    }
    m.SetEffectMap0RenderMap(pRenderMap);
    m.SetEffectMap1PixelMap(pPixelMap);
    EXPECT_EQ(m.GetEffectMap0Texture(3.0f), pRenderMap->GetColorTexture());
    EXPECT_EQ(m.GetEffectMap1Texture(3.0f), pPixelMap->GetTexture());
    // The two kinds are swapped between the effect maps so that each map is seen with both a
    // render map and a pixel map.
    m.SetEffectMap0PixelMap(pPixelMap);
    m.SetEffectMap1RenderMap(pRenderMap);
    EXPECT_EQ(m.GetEffectMap0Texture(3.0f), pPixelMap->GetTexture());
    EXPECT_EQ(m.GetEffectMap1Texture(3.0f), pRenderMap->GetColorTexture());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
