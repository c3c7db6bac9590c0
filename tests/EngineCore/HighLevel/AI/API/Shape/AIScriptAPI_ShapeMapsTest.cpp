// The "shape" package's map rows: their edge cases as one table through both twins, each case
// reading what the rows answered and what the mesh instance and the movies then hold, and subset
// indices past the mesh that must neither store nor allocate anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"
#include "tests/support/LargestAllocation.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other tests in a unity build.
namespace ShapeMapsTest {

using Record = GFXMeshInstance::OverriddenParams;

// Public, for the cases' checks.
class AIScriptAPI_ShapeMapsTest : public ShapeScriptFixture {
public:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"shape"})));
        pHollow = Held<GFXMesh>(Resource::kTypeMesh, "Hollow");
        // "Wood" is only a texture, "Flames" only a clip.
        pWood = Held<GFXTexture>(Resource::kTypeTexture, "Wood");
        pFlames = Held<GFXTextureClip>(Resource::kTypeTextureClip, "Flames");
        pReel = Held<MOVMovie>(Resource::kTypeMovie, "Reel");
        pTrailer = Held<MOVMovie>(Resource::kTypeMovie, "Trailer");
        pDye = Material("Dye");
        pScreen = Material("Screen");
        ASSERT_TRUE(pHollow && pWood && pFlames && pReel && pTrailer && pDye && pScreen);
        pScreen->SetEffectMap0Movie(pTrailer);
        // r3 ( ... ): each number rounded to thousandths.
        ASSERT_TRUE(
            RunCommand("function r3 ( ... )\n"
                       " local t = { }\n"
                       " for i = 1, select ( '#', ... ) do\n"
                       "  local v = select ( i, ... ) * 1000 + 0.5\n"
                       "  t [ i ] = ( v - v % 1 ) / 1000\n"
                       " end\n"
                       " return unpack ( t )\n"
                       "end"));
    }
    // New objects for a case: "c" shows the crate with "Dye" on subset 0 and "Screen" (which plays
    // "Trailer") on subset 1, "hollow" a mesh without subsets, "bare" no mesh. The movies start
    // unpaused, without a colour key.
    void Reset() {
        pCrateShape = AddShape("c", pCrate);
        InstanceOf(pCrateShape)->SetMaterial(0, pDye);
        InstanceOf(pCrateShape)->SetMaterial(1, pScreen);
        pHollowShape = AddShape("hollow", pHollow);
        pBareShape = AddShape("bare", nullptr);
        for (MOVMovie* movie : {pReel, pTrailer}) {
            movie->Play();
            movie->DisableTransparentColorKey();
        }
    }
    std::string RunThrough(const char* twins, const std::string& statements) {
        return RunThroughTwins(
            twins, "local S, c, hollow, bare = twins.shape, obj ( 'c' ), obj ( 'hollow' ), obj ( 'bare' )", statements);
    }
    const Record* RecordOf(u32 subset) const { return InstanceOf(pCrateShape)->GetOverriddenParams(subset); }

    GFXMesh* pHollow = nullptr;
    GFXTexture* pWood = nullptr;
    GFXTextureClip* pFlames = nullptr;
    MOVMovie* pReel = nullptr;
    MOVMovie* pTrailer = nullptr;
    GFXMaterial* pDye = nullptr;
    GFXMaterial* pScreen = nullptr;
    Object* pCrateShape = nullptr;
    Object* pHollowShape = nullptr;
    Object* pBareShape = nullptr;
};

TEST_F(AIScriptAPI_ShapeMapsTest, EdgeCasesThroughBothTwins) {
    using Self = AIScriptAPI_ShapeMapsTest;
    const struct {
        const char* szStatements;
        const char* szTrace;
        std::function<void(const Self&)> check;
    } cases[] = {
        // Without the kind (and with one argument too many) the name is looked up as a texture,
        // which the factory makes for any name: "Flames" then names an empty texture. With exactly
        // four arguments kind 2 finds the clip.
        {"S.overrideMeshSubsetMaterialEffectMap0 ( c, 0, 'Wood' ) "
         "S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Flames' ) "
         "S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Flames', 2, 0 ) "
         "local before = showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 1 ) ) "
         "S.overrideMeshSubsetMaterialEffectMap1 ( c, 1, 'Flames', 2 ) "
         "trace = showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 0 ) ) .. ' ' .. before .. ' ' .. "
         "S.getMeshSubsetMaterialEffectMap1Override ( c, 1 )",
         "Wood,1 Flames,1 Flames",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(1), nullptr);
             EXPECT_EQ(t.RecordOf(0)->aMapSources[GFXMeshInstance::kMapBase], t.pWood);
             EXPECT_TRUE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideBaseMap);
             const Resource* texture = t.RecordOf(1)->aMapSources[GFXMeshInstance::kMapBase];
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->GetType(), Resource::kTypeTexture);
             EXPECT_EQ(t.RecordOf(1)->aMapSources[GFXMeshInstance::kMapEffect], t.pFlames);
             EXPECT_EQ(t.RecordOf(1)->aMapTypes[GFXMeshInstance::kMapEffect], GFXMeshInstance::kMapTypeTextureClip);
         }},
        // Only the low 8 bits of the kind count: 0, 6 and 256 change nothing, 257 and 258 read 1 and 2.
        {"S.overrideMeshSubsetMaterialNormalMap ( c, 0, 'Wood', 0 ) "
         "S.overrideMeshSubsetMaterialNormalMap ( c, 0, 'Wood', 6 ) "
         "S.overrideMeshSubsetMaterialNormalMap ( c, 0, 'Wood', 256 ) "
         "local before = S.getMeshSubsetMaterialNormalMapOverride ( c, 0 ) "
         "S.overrideMeshSubsetMaterialEffectMap0 ( c, 0, 'Wood', 257 ) "
         "S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Flames', 258 ) "
         "trace = '[' .. before .. '] ' .. showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 1 ) )",
         "[] Wood,1 Flames,2",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(1), nullptr);
             EXPECT_EQ(t.RecordOf(0)->aMapSources[GFXMeshInstance::kMapNormal], nullptr);
             EXPECT_EQ(t.RecordOf(1)->aMapTypes[GFXMeshInstance::kMapBase], GFXMeshInstance::kMapTypeTextureClip);
         }},
        // An empty name (or no text at all) removes the override whatever the kind; a name that
        // names no movie keeps the one before.
        {"S.overrideMeshSubsetMaterialNormalMap ( c, 0, 'Wood' ) S.overrideMeshSubsetMaterialNormalMap ( c, 0, '', 0 ) "
         "S.overrideMeshSubsetMaterialSpecularMap ( c, 0, 'Wood' ) "
         "S.overrideMeshSubsetMaterialSpecularMap ( c, 0, nil, 77 ) "
         "S.overrideMeshSubsetMaterialEffectMap1 ( c, 0, 'Wood' ) S.overrideMeshSubsetMaterialEffectMap1 ( c, 0, 'Nothing', 4 ) "
         "trace = '[' .. S.getMeshSubsetMaterialNormalMapOverride ( c, 0 ) .. '] [' .. "
         "S.getMeshSubsetMaterialSpecularMapOverride ( c, 0 ) .. '] ' .. S.getMeshSubsetMaterialEffectMap1Override ( c, 0 )",
         "[] [] Wood",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(0), nullptr);
             EXPECT_EQ(t.RecordOf(0)->aMapTypes[GFXMeshInstance::kMapNormal], 0u);
             EXPECT_FALSE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideNormalMap);
             EXPECT_FALSE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideSpecularMap);
             EXPECT_TRUE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideEffectMap);
         }},
        // EffectMap0's override answers two results, the other maps' one; subset 1 overridden with
        // a movie leaves a new record for subset 0, which reads "" and 0.
        {"S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Reel', 4 ) "
         "trace = select ( '#', S.getMeshSubsetMaterialEffectMap0Override ( c, 0 ) ) .. "
         "select ( '#', S.getMeshSubsetMaterialEffectMap1Override ( c, 0 ) ) .. "
         "select ( '#', S.getMeshSubsetMaterialNormalMapOverride ( c, 0 ) ) .. "
         "select ( '#', S.getMeshSubsetMaterialSpecularMapOverride ( c, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 1 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0Override ( bare, 0 ) )",
         "2111 Reel,4 ,0 ,0", [](const Self& t) { EXPECT_EQ(InstanceOf(t.pCrateShape)->GetOverriddenParamsCount(), 2u); }},
        // Whole-mesh forms: every subset, looked up once; nothing for kind 0, without subsets or a
        // mesh; with one argument too many the kind is not read (a texture).
        {"S.overrideMeshMaterialSpecularMap ( c, 'Wood', 0 ) local before = S.getMeshSubsetMaterialSpecularMapOverride ( c, 0 ) "
         "S.overrideMeshMaterialSpecularMap ( c, 'Wood' ) S.overrideMeshMaterialEffectMap0 ( c, 'Reel', 4 ) "
         "S.overrideMeshMaterialEffectMap0 ( c, 'Flames', 2, 1 ) S.overrideMeshMaterialNormalMap ( hollow, 'Wood' ) "
         "S.overrideMeshMaterialEffectMap1 ( bare, 'Wood' ) "
         "trace = '[' .. before .. '] ' .. S.getMeshSubsetMaterialSpecularMapOverride ( c, 0 ) .. ' ' .. "
         "S.getMeshSubsetMaterialSpecularMapOverride ( c, 1 ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0Override ( c, 1 ) )",
         "[] Wood Wood Flames,1",
         [](const Self& t) {
             EXPECT_EQ(InstanceOf(t.pCrateShape)->GetOverriddenParamsCount(), 2u);
             EXPECT_EQ(InstanceOf(t.pHollowShape)->GetOverriddenParamsCount(), 0u);
             EXPECT_EQ(InstanceOf(t.pBareShape)->GetOverriddenParamsCount(), 0u);
         }},
        // Turns go in and come out in degrees and are kept in radians; only the angle converts.
        {"S.setMeshSubsetMaterialEffectMap0AdditionalUVRotation ( c, 0, 0.5, 0.5, 90 ) "
         "S.setMeshSubsetMaterialEffectMap1AdditionalUVRotation ( c, 1, 2, -1, -45 ) "
         "trace = showAll ( r3 ( S.getMeshSubsetMaterialEffectMap0AdditionalUVRotation ( c, 0 ) ) ) .. ' ' .. "
         "showAll ( r3 ( S.getMeshSubsetMaterialEffectMap1AdditionalUVRotation ( c, 1 ) ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap1AdditionalUVRotation ( c, 0 ) )",
         "0.5,0.5,90 2,-1,-45 0,0,0",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(1), nullptr);
             EXPECT_FLOAT_EQ(t.RecordOf(0)->vBaseMapUVRotation.z, 1.5707963f);
             EXPECT_FLOAT_EQ(t.RecordOf(0)->vBaseMapUVRotation.x, 0.5f);
             EXPECT_TRUE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideBaseMapUVRotation);
         }},
        // Offsets and scales as given; a record made for a later subset reads the neutral values,
        // and so do a shape without records and no shape at all.
        {"local first = showAll ( S.getMeshSubsetMaterialEffectMap1AdditionalUVScale ( c, 0 ) ) "
         "S.setMeshSubsetMaterialEffectMap0AdditionalUVOffset ( c, 1, 0.5, 0 ) "
         "S.setMeshSubsetMaterialEffectMap1AdditionalUVScale ( c, 1, 2, 3 ) "
         "trace = first .. ' ' .. showAll ( S.getMeshSubsetMaterialEffectMap1AdditionalUVScale ( c, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0AdditionalUVOffset ( c, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0AdditionalUVOffset ( c, 1 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap1AdditionalUVScale ( c, 1 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap0AdditionalUVScale ( bare, 0 ) ) .. ' ' .. "
         "showAll ( S.getMeshSubsetMaterialEffectMap1AdditionalUVOffset ( nil, 0 ) )",
         "1,1 1,1 0,0 0.5,0 2,3 1,1 0,0",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(1), nullptr);
             EXPECT_TRUE(t.RecordOf(1)->iFlags & GFXMeshInstance::kOverrideBaseMapUVOffset);
             EXPECT_FALSE(t.RecordOf(0)->iFlags & GFXMeshInstance::kOverrideBaseMapUVOffset);
         }},
        // The movie getters: the material's movie (not loaded: 0), none at the material count, on
        // a subset whose material has no movie, without a shape or an object.
        {"trace = showAll ( S.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( c, 1 ), "
         "S.getMeshSubsetMaterialEffectMap0MovieBufferingProgress ( c, 1 ), "
         "S.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress ( c, 2 ), "
         "S.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( c, 2 ), "
         "S.getMeshSubsetMaterialEffectMap0MovieBufferingProgress ( c, 0 ), "
         "S.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor ( bare, 0 ), "
         "S.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress ( nil, 1 ) )",
         "0,0,-1,-1,-1,-1,-1", [](const Self&) {}},
        // A movie override wins over the material's movie; a texture override leaves the material's.
        {"S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Reel', 4 ) S.stopMeshSubsetMaterialEffectMap0Movie ( c, 1 ) "
         "S.overrideMeshSubsetMaterialEffectMap0 ( c, 0, 'Wood' ) S.pauseMeshSubsetMaterialEffectMap0Movie ( c, 0 ) "
         "S.stopMeshSubsetMaterialEffectMap0Movie ( c, 2 )",
         "",
         [](const Self& t) {
             EXPECT_TRUE(t.pReel->IsPaused());
             EXPECT_TRUE(t.pReel->GetFlags() & MOVMovie::kFlagStopRequested);
             EXPECT_FALSE(t.pTrailer->IsPaused());
         }},
        {"S.overrideMeshSubsetMaterialEffectMap0 ( c, 1, 'Wood' ) S.stopMeshSubsetMaterialEffectMap0Movie ( c, 1 )", "",
         [](const Self& t) {
             EXPECT_TRUE(t.pTrailer->IsPaused());
             EXPECT_FALSE(t.pReel->IsPaused());
         }},
        // The transparent colour: channel bytes of the numbers as given (2 gives 255, -0.5 gives
        // 0), the tolerance 0.1 the byte 25; a tolerance below 0 turns the key off.
        {"S.setMeshSubsetMaterialEffectMap0MovieTransparentColor ( c, 1, 2, -0.5, 1, 0.1 )", "",
         [](const Self& t) {
             EXPECT_TRUE(t.pTrailer->GetFlags() & MOVMovie::kFlagColorKey);
             EXPECT_EQ(t.pTrailer->GetTransparentColorKey(), GFXColor(255, 0, 255, 25));
         }},
        {"S.setMeshSubsetMaterialEffectMap0MovieTransparentColor ( c, 1, 0, 1, 0, 0.1 ) "
         "S.setMeshSubsetMaterialEffectMap0MovieTransparentColor ( c, 1, 1, 1, 1, -0.1 )",
         "", [](const Self& t) { EXPECT_FALSE(t.pTrailer->GetFlags() & MOVMovie::kFlagColorKey); }},
        // The material rows' natives answer as their script twins.
        {"S.setMeshSubsetMaterial ( c, 0, 'Screen' ) S.setMeshMaterial ( c, 'Nothing' ) "
         "trace = showAll ( S.getMeshSubsetCount ( c ), S.getMeshSubsetMaterialName ( c, 0 ), "
         "S.getMeshSubsetMaterialEffectMap0 ( c, 1 ) ) .. ' ' .. showAll ( S.getMeshSubsetMaterialEffectMap1 ( c, 0 ) ) .. "
         "' ' .. showAll ( S.getMeshSubsetMaterialNormalMap ( c, 0 ), S.getMeshSubsetMaterialSpecularMap ( bare, 0 ) )",
         "2,Screen,Trailer,4 ,0 ,,0", [](const Self&) {}},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            c.check(*this);
        }
    }
}

// A subset index at the mesh's subset count or past it (-1 reads as 0xFFFFFFFF) is refused before
// the instance grows its records.
TEST_F(AIScriptAPI_ShapeMapsTest, SubsetIndicesPastTheMeshStoreAndAllocateNothing) {
    using S = AIScriptAPIShape;
    Reset();
    const std::function<void(Object*, u32)> setters[] = {
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialEffectMap0(o, i, StringView("Wood", 4), 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialEffectMap1(o, i, StringView(), 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialNormalMap(o, i, StringView("Flames", 6), 2); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialSpecularMap(o, i, StringView("Reel", 4), 4); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap0AdditionalUVOffset(o, i, 1, 1); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap0AdditionalUVScale(o, i, 2, 2); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap0AdditionalUVRotation(o, i, 0, 0, 9); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap1AdditionalUVOffset(o, i, 1, 1); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap1AdditionalUVScale(o, i, 2, 2); },
        [](Object* o, u32 i) { S::SetMeshSubsetMaterialEffectMap1AdditionalUVRotation(o, i, 0, 0, 9); },
    };
    for (const u32 index : {2u, 0xFFFFFFFFu, 0x7FFFFFFFu, 65536u}) {
        for (const auto& setter : setters) {
            const LargestAllocation largest;
            setter(pCrateShape, index);
            EXPECT_EQ(largest.Get(), 0u) << index;
        }
    }
    EXPECT_EQ(InstanceOf(pCrateShape)->GetOverriddenParamsCount(), 0u);
    EXPECT_EQ(InstanceOf(pCrateShape)->GetFlags() & GFXMeshInstance::kFlagHasOverrides, 0u);
}

}  // namespace ShapeMapsTest
