// Mesh instance overrides: the flag rules of every setter, clamps and the 0.000001 limits, records
// made up to the subset's, each map kind through its getter, and clearing.
#include <gtest/gtest.h>

#include <functional>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Checks the per-subset override records of a mesh instance: a setter stores its value in the
// record, and a bit in iFlags tells whether that value is in force. Most tests walk a table of
// member pointers or small functions, call a setter on pInstance and read the result back through
// Record. The flag word is mostly compared as a whole, so a table has to leave its flag cleared
// before the next setter is tried. The map tests also count references, because a record holds its
// source until it is replaced or cleared.
typedef GFXMeshInstance I;
typedef I::OverriddenParams P;

class GFXMeshInstanceOverridesTest : public MeshInstanceFixture {
protected:
    // Returns a reference, so it needs something to refer to even when the subset has no record:
    // the failure is reported and the static default record stands in. ASSERT_NE cannot be used,
    // since it returns without a value. Tests call this again after each setter instead of keeping
    // the reference.
    const P& Record(u32 subset) const {
        const P* params = pInstance->GetOverriddenParams(subset);
        EXPECT_NE(params, nullptr);
        static const P none;
        return params ? *params : none;
    }
};

// The lowest byte of iRGBA acts as the weight: 0x10203001 ends in 01 and sets the flag, 0xFFFFFF00
// ends in 00 and clears it, though its other bytes are full.
TEST_F(GFXMeshInstanceOverridesTest, ColorsAreInForceWithANonZeroWeight) {
    struct Setter {
        void (I::*pSet)(u32, GFXColor);
        GFXColor P::*pField;
        u16 iFlag;
    };
    const Setter setters[] = {{&I::SetOverriddenEmissive, &P::cEmissive, I::kOverrideEmissive},
                              {&I::SetOverriddenAmbient, &P::cAmbient, I::kOverrideAmbient},
                              {&I::SetOverriddenDiffuse, &P::cDiffuse, I::kOverrideDiffuse},
                              {&I::SetOverriddenSpecular, &P::cSpecular, I::kOverrideSpecular}};
    // The .* operator needs an object, not a pointer, to apply a member pointer from the table.
    I& instance = *pInstance;
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.iFlag);
        (instance.*s.pSet)(0, GFXColor(0x10203001u));
        EXPECT_EQ((Record(0).*s.pField).iRGBA, 0x10203001u);
        EXPECT_EQ(Record(0).iFlags & s.iFlag, s.iFlag);
        (instance.*s.pSet)(0, GFXColor(0xFFFFFF00u));
        EXPECT_EQ((Record(0).*s.pField).iRGBA, 0xFFFFFF00u) << "stored without weight";
        EXPECT_EQ(Record(0).iFlags & s.iFlag, 0);
    }
    // The loop has left all four color flags cleared, yet the instance still reports overrides:
    // its flag records that a setter ran, not that a value is in force.
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagHasOverrides);

    // Fresnel has no flag at all, so even a non-zero lowest byte leaves iFlags at 0. Its factor is
    // not clamped either: 2.5 comes back as 2.5.
    pInstance->SetOverriddenFresnel(0, GFXColor(0x01020304u), 2.5f);
    EXPECT_EQ(Record(0).cFresnel.iRGBA, 0x01020304u);
    EXPECT_EQ(Record(0).fFresnelFactor, 2.5f) << "stored unchanged";
    EXPECT_EQ(Record(0).iFlags, 0);
}

TEST_F(GFXMeshInstanceOverridesTest, ValuesWithFactorsAreClampedAndFlaggedAboveTheLimit) {
    struct Case {
        const char* szName;
        void (I::*pSet)(u32, float, float);
        float P::*pValue;
        float P::*pFactor;
        // A 0 here marks a setter without a flag; the test then expects iFlags to stay 0 whatever
        // the factor.
        u16 iFlag;
    };
    const Case setters[] = {
        {"opacity", &I::SetOverriddenOpacity, &P::fOpacity, &P::fOpacityFactor, I::kOverrideOpacity},
        {"alpha reference", &I::SetOverriddenAlphaRef, &P::fAlphaRef, &P::fAlphaRefFactor, I::kOverrideAlphaRef},
        {"effect intensity", &I::SetOverriddenEffectIntensity, &P::fEffectIntensity, &P::fEffectIntensityFactor, 0},
        {"normal map intensity", &I::SetOverriddenNormalMapIntensity, &P::fNormalMapIntensity,
         &P::fNormalMapIntensityFactor, 0},
    };
    struct Values {
        float fValue, fFactor;
        float fStoredValue, fStoredFactor;
        bool bInForce;
    };
    // Both numbers are clamped to 0..1 first, and the clamped factor is then compared with the
    // limit: -3 and 7 become 0 and 1, in force, while 2 and -1 become 1 and 0, not in force. A
    // factor of exactly 0.000001 is still too small. The last row has to be one that is not in
    // force, because it clears the flag before the next setter uses the same record.
    const Values values[] = {
        {0.5f, 0.0f, 0.5f, 0.0f, false},          {0.5f, 0.000001f, 0.5f, 0.000001f, false},
        {0.5f, 0.000002f, 0.5f, 0.000002f, true}, {-3.0f, 7.0f, 0.0f, 1.0f, true},
        {2.0f, -1.0f, 1.0f, 0.0f, false},
    };
    I& instance = *pInstance;
    for (const Case& c : setters) {
        for (const Values& v : values) {
            SCOPED_TRACE(std::string(c.szName) + " " + std::to_string(v.fValue) + " " + std::to_string(v.fFactor));
            (instance.*c.pSet)(1, v.fValue, v.fFactor);
            EXPECT_EQ(Record(1).*c.pValue, v.fStoredValue);
            EXPECT_EQ(Record(1).*c.pFactor, v.fStoredFactor);
            EXPECT_EQ(Record(1).iFlags, v.bInForce ? c.iFlag : 0);
        }
    }

    // Shininess is stored in bytes, truncated.
    const struct {
        float fValue, fFactor;
        u8 iValue, iFactor;
    } shininess[] = {{1.5f, -0.2f, 255, 0}, {0.5f, 1.0f, 127, 255}, {0.999f, 0.004f, 254, 1}};
    // Clamping comes before the scaling by 255, and the fraction is dropped: 0.5 gives 127.5 and
    // is stored as 127, 0.999 gives 254.745 and 254, 0.004 gives 1.02 and 1. A full factor sets no
    // flag here.
    for (const auto& s : shininess) {
        pInstance->SetOverriddenShininess(0, s.fValue, s.fFactor);
        EXPECT_EQ(Record(0).iShininess, s.iValue) << s.fValue;
        EXPECT_EQ(Record(0).iShininessFactor, s.iFactor) << s.fFactor;
        EXPECT_EQ(Record(0).iFlags, 0);
    }
}

TEST_F(GFXMeshInstanceOverridesTest, TextureCoordinateChangesAreInForceAwayFromNeutral) {
    // The setters take a Vector2 or a Vector3, so wrapping them as functions of two floats lets
    // one table drive them all.
    typedef std::function<void(I&, float, float)> Set;
    struct Case {
        const char* szName;
        Set fSet;
        // The value that changes nothing: 0 for an offset or an angle, 1 for a scale.
        float fNeutral;
        u16 iFlag;
    };
    const Case cases[] = {
        {"base offset", [](I& i, float x, float y) { i.SetAdditionalBaseMapUVOffset(0, Vector2(x, y)); }, 0.0f,
         I::kOverrideBaseMapUVOffset},
        {"base scale", [](I& i, float x, float y) { i.SetAdditionalBaseMapUVScale(0, Vector2(x, y)); }, 1.0f,
         I::kOverrideBaseMapUVScale},
        {"effect offset", [](I& i, float x, float y) { i.SetAdditionalEffectMapUVOffset(0, Vector2(x, y)); }, 0.0f,
         I::kOverrideEffectMapUVOffset},
        {"effect scale", [](I& i, float x, float y) { i.SetAdditionalEffectMapUVScale(0, Vector2(x, y)); }, 1.0f,
         I::kOverrideEffectMapUVScale},
        // The rotation's centre never counts, only its angle (the second value here).
        {"base rotation", [](I& i, float x, float y) { i.SetAdditionalBaseMapUVRotation(0, Vector3(x + 0.5f, 0.5f, y)); },
         0.0f, I::kOverrideBaseMapUVRotation},
    };
    for (const Case& c : cases) {
        // The distance from neutral is what counts, in either direction: 0.0000005 is within the
        // limit, while 0.00001 above or below is outside it. The step of 2 in x is in force for
        // offsets and scales, but for the rotation it only moves the centre. The last step goes
        // back to neutral, which shows that the flag can be cleared again and leaves the record
        // ready for the next case.
        const struct {
            float fX, fY;
            bool bInForce;
        } steps[] = {{c.fNeutral, c.fNeutral, false},
                     {c.fNeutral, c.fNeutral + 0.0000005f, false},
                     {c.fNeutral, c.fNeutral + 0.00001f, true},
                     {c.fNeutral, c.fNeutral - 0.00001f, true},
                     {c.fNeutral + 2.0f, c.fNeutral, c.iFlag != I::kOverrideBaseMapUVRotation},
                     {c.fNeutral, c.fNeutral, false}};
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(c.szName) + " " + std::to_string(s.fX) + " " + std::to_string(s.fY));
            c.fSet(*pInstance, s.fX, s.fY);
            EXPECT_EQ(Record(0).iFlags, s.bInForce ? c.iFlag : 0);
        }
    }
    // A value too close to neutral to be in force is still stored as given, and so is a rotation
    // centre whose angle is 0.
    pInstance->SetAdditionalBaseMapUVScale(0, Vector2(1.0f, 1.0000005f));
    EXPECT_EQ(Record(0).vBaseMapUVScale.y, 1.0000005f);
    pInstance->SetAdditionalBaseMapUVRotation(0, Vector3(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(Record(0).vBaseMapUVRotation.y, 0.25f);
    pInstance->SetAdditionalEffectMapUVRotation(0, Vector3(0.5f, 0.5f, 3.0f));
    EXPECT_EQ(Record(0).vEffectMapUVRotation.z, 3.0f);
    EXPECT_EQ(Record(0).iFlags, 0) << "the effect map rotation has no flag";
}

// Setting subset 5 on an instance without records makes six: five defaults and the one that was
// asked for.
TEST_F(GFXMeshInstanceOverridesTest, ASetterMakesTheRecordsBeforeItsSubset) {
    pInstance->SetOverriddenDiffuse(5, GFXColor(0xFF0000FFu));
    ASSERT_EQ(pInstance->GetOverriddenParamsCount(), 6u);
    const P defaults = P();
    for (u32 s = 0; s < 5; ++s)
        EXPECT_EQ(std::memcmp(pInstance->GetOverriddenParams(s), &defaults, sizeof(P)), 0) << s;
    EXPECT_EQ(Record(5).cDiffuse.iRGBA, 0xFF0000FFu);
    // Reading past the last record gives null and does not add one; only setters and the set-up
    // call do.
    EXPECT_EQ(pInstance->GetOverriddenParams(6), nullptr);

    // The argument is a subset index, not a count: 7 leads to 8 records. Index 2 is already
    // covered, so the call succeeds and the list keeps its 6 records instead of shrinking.
    EXPECT_TRUE(pInstance->SetupMissingMaterialsOverriddes(2));
    EXPECT_EQ(pInstance->GetOverriddenParamsCount(), 6u);
    EXPECT_TRUE(pInstance->SetupMissingMaterialsOverriddes(7));
    EXPECT_EQ(pInstance->GetOverriddenParamsCount(), 8u);
}

// Adds one source of each kind that a map can show. The tests expect a count of 1 on a source that
// no record holds.
class GFXMeshInstanceMapOverridesTest : public GFXMeshInstanceOverridesTest {
protected:
    void SetUp() override {
        // The base set-up runs first, since the lines after it use NewTexture and aHeld from the
        // base fixture.
        GFXMeshInstanceOverridesTest::SetUp();
        ASSERT_TRUE(GFXTextureClip::Create(&pClip));
        aHeld.push_back(pClip);
        pClipFrame = NewTexture();
        ASSERT_TRUE(pClip->AddTexture(pClipFrame));
        // The two frames share a duration of 2, so times 0.5 and 1.5 show different textures,
        // which the map test depends on.
        pClip->SetDuration(2.0f);
        ASSERT_TRUE(pClip->AddTexture(NewTexture()));
        ASSERT_TRUE(GFXRenderMap::Create(&pRenderMap));
        aHeld.push_back(pRenderMap);
        ASSERT_TRUE(GFXPixelMap::Create(&pPixelMap));
        aHeld.push_back(pPixelMap);
        ASSERT_TRUE(MOVMovie::Create(&pMovie));
        aHeld.push_back(pMovie);
        pTexture = NewTexture();
    }

    GFXTexture* pTexture = nullptr;
    GFXTexture* pClipFrame = nullptr;
    GFXTextureClip* pClip = nullptr;
    GFXRenderMap* pRenderMap = nullptr;
    GFXPixelMap* pPixelMap = nullptr;
    MOVMovie* pMovie = nullptr;
};

// Each map, with its setters by source kind, its getter and its flag.
struct MapCase {
    const char* szName;
    I::Map eMap;
    u16 iFlag;
    GFXTexture* (I::*pGet)(u32, float) const;
    // The setters of a map share one name, so a row repeats it five times; the parameter type of
    // each field picks the overload.
    void (I::*pTexture)(u32, GFXTexture*);
    void (I::*pClip)(u32, GFXTextureClip*);
    void (I::*pRenderMap)(u32, GFXRenderMap*);
    void (I::*pPixelMap)(u32, GFXPixelMap*);
    void (I::*pMovie)(u32, MOVMovie*);
};

// Gives subset 1 each kind of source in turn, without clearing in between, so each step also tests
// the replacement of the one before. The closing null texture empties the map, so the next map
// starts with no flag set and no source held.
TEST_F(GFXMeshInstanceMapOverridesTest, EveryKindOfSourceShowsItsTexture) {
    const MapCase maps[] = {
        {"base", I::kMapBase, I::kOverrideBaseMap, &I::GetOverriddenBaseMapTexture, &I::SetOverriddenBaseMap,
         &I::SetOverriddenBaseMap, &I::SetOverriddenBaseMap, &I::SetOverriddenBaseMap, &I::SetOverriddenBaseMap},
        {"effect", I::kMapEffect, I::kOverrideEffectMap, &I::GetOverriddenEffectMapTexture, &I::SetOverriddenEffectMap,
         &I::SetOverriddenEffectMap, &I::SetOverriddenEffectMap, &I::SetOverriddenEffectMap, &I::SetOverriddenEffectMap},
        {"normal", I::kMapNormal, I::kOverrideNormalMap, &I::GetOverriddenNormalMapTexture, &I::SetOverriddenNormalMap,
         &I::SetOverriddenNormalMap, &I::SetOverriddenNormalMap, &I::SetOverriddenNormalMap, &I::SetOverriddenNormalMap},
        {"specular", I::kMapSpecular, I::kOverrideSpecularMap, &I::GetOverriddenSpecularMapTexture,
         &I::SetOverriddenSpecularMap, &I::SetOverriddenSpecularMap, &I::SetOverriddenSpecularMap,
         &I::SetOverriddenSpecularMap, &I::SetOverriddenSpecularMap},
    };
    for (const MapCase& m : maps) {
        SCOPED_TRACE(m.szName);
        I& i = *pInstance;
        struct Kind {
            std::function<void()> fSet;
            Resource* pSource;
            u8 iType;
            // What the getter should return at time 0.5. It can be null while the flag is set, as
            // with the movie, so a set flag does not promise a texture.
            GFXTexture* pShown;
        };
        const Kind kinds[] = {
            {[&] { (i.*m.pTexture)(1, pTexture); }, pTexture, I::kMapTypeTexture, pTexture},
            {[&] { (i.*m.pClip)(1, pClip); }, pClip, I::kMapTypeTextureClip, pClip->GetTextureAtTime(0.5f)},
            {[&] { (i.*m.pRenderMap)(1, pRenderMap); }, pRenderMap, I::kMapTypeRenderMap, pRenderMap->GetColorTexture()},
            {[&] { (i.*m.pPixelMap)(1, pPixelMap); }, pPixelMap, I::kMapTypePixelMap, pPixelMap->GetTexture()},
            // A movie that has not been loaded has no frame to show yet.
            {[&] { (i.*m.pMovie)(1, pMovie); }, pMovie, I::kMapTypeMovie, nullptr},
        };
        Resource* previous = nullptr;
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.iType);
            // Taken just before the setter runs, so the check asks for exactly one more reference,
            // whatever the source had already.
            const u32 held = k.pSource->GetRefCount();
            k.fSet();
            EXPECT_EQ(k.pSource->GetRefCount(), held + 1);
            if (previous) {
                EXPECT_EQ(previous->GetRefCount(), 1u) << "the former source is released";
            }
            EXPECT_EQ(Record(1).aMapTypes[m.eMap], k.iType);
            EXPECT_EQ(Record(1).aMapSources[m.eMap], k.pSource);
            EXPECT_EQ(Record(1).iFlags, m.iFlag);
            EXPECT_EQ((i.*m.pGet)(1, 0.5f), k.pShown);
            EXPECT_EQ((i.*m.pGet)(0, 0.5f), nullptr) << "a default record has no map";
            EXPECT_EQ((i.*m.pGet)(2, 0.5f), nullptr) << "past the records";
            previous = k.pSource;
        }
        // If both times showed the same frame, the next check would pass even with a getter that
        // ignores the time, so this is made sure of first.
        ASSERT_NE(pClip->GetTextureAtTime(0.5f), pClip->GetTextureAtTime(1.5f));
        (i.*m.pClip)(1, pClip);
        EXPECT_EQ((i.*m.pGet)(1, 1.5f), pClip->GetTextureAtTime(1.5f)) << "a clip shows its frame at the time";

        (i.*m.pTexture)(1, static_cast<GFXTexture*>(nullptr));
        // A null source counts as removal: the clip is released, the type goes back to unknown and
        // the flag is cleared.
        EXPECT_EQ(pClip->GetRefCount(), 1u);
        EXPECT_EQ(Record(1).aMapTypes[m.eMap], I::kMapTypeUnknown);
        EXPECT_EQ(Record(1).iFlags, 0);
        EXPECT_EQ((i.*m.pGet)(1, 0.0f), nullptr);
    }
}

TEST_F(GFXMeshInstanceMapOverridesTest, ClearingDropsTheRecordsAndTheirSources) {
    pInstance->SetOverriddenBaseMap(0, pTexture);
    pInstance->SetOverriddenEffectMap(0, pRenderMap);
    pInstance->SetOverriddenNormalMap(3, pTexture);
    pInstance->SetOverriddenSpecularMap(2, pPixelMap);
    pInstance->SetOverriddenBaseMap(2, pTexture);
    // The fixture's own reference plus three records, base 0, normal 3 and base 2, make 4.
    EXPECT_EQ(pTexture->GetRefCount(), 4u);
    // Giving a map the source it holds keeps it.
    pInstance->SetOverriddenBaseMap(0, pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 4u);
    EXPECT_EQ(pInstance->GetOverriddenBaseMapTexture(0, 0.0f), pTexture);

    // Clearing removes the records themselves, not just their flags, so the count drops to 0 and
    // each source is back to the one reference it had before.
    pInstance->ClearOverrides();
    EXPECT_EQ(pInstance->GetOverriddenParamsCount(), 0u);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    EXPECT_EQ(pRenderMap->GetRefCount(), 1u);
    EXPECT_EQ(pPixelMap->GetRefCount(), 1u);
    // After clearing, this flag no longer proves that a record exists, so code that finds it set
    // still has to check for a null record.
    EXPECT_EQ(pInstance->GetFlags(), I::kFlagHasOverrides) << "the flag stays";
    // Subsets 0 to 3 had records before, subset 1 just a default one; now the getters have to
    // return null for them as for any subset past the end.
    for (u32 s = 0; s < 4; ++s) {
        EXPECT_EQ(pInstance->GetOverriddenBaseMapTexture(s, 0.0f), nullptr);
        EXPECT_EQ(pInstance->GetOverriddenSpecularMapTexture(s, 0.0f), nullptr);
    }
}

}  // namespace
