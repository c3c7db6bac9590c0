// The "shape" package's override rows: their edge cases as one table through both twins, each case
// reading what the rows answered and what the mesh instance then holds, and subset indices past
// the mesh that must neither store nor allocate anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"
#include "tests/support/LargestAllocation.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other tests in a unity build.
namespace ShapeOverridesTest {

using Record = GFXMeshInstance::OverriddenParams;

// Public, for the cases' checks.
class AIScriptAPI_ShapeOverridesTest : public ShapeScriptFixture {
public:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        AddUnlistedNative("shape.setMeshSubsetAdditionalEmissive",
                          KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalEmissive);
        AddUnlistedNative("shape.setMeshSubsetAdditionalAmbient",
                          KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalAmbient);
        AddUnlistedNative("shape.setMeshSubsetAdditionalDiffuse",
                          KVEX_AIScriptAPI_shape_setMeshSubsetAdditionalDiffuse);
        AddUnlistedNative("shape.setMeshAdditionalEmissive", KVEX_AIScriptAPI_shape_setMeshAdditionalEmissive);
        AddUnlistedNative("shape.setMeshAdditionalAmbient", KVEX_AIScriptAPI_shape_setMeshAdditionalAmbient);
        AddUnlistedNative("shape.setMeshAdditionalDiffuse", KVEX_AIScriptAPI_shape_setMeshAdditionalDiffuse);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"shape"})));
        // Three subsets, and none.
        pTriple = Held<GFXMesh>(Resource::kTypeMesh, "Triple");
        pHollow = Held<GFXMesh>(Resource::kTypeMesh, "Hollow");
        ASSERT_TRUE(pTriple && pHollow);
        for (int i = 0; i < 3; ++i) AddSubset(pTriple, 3, 0);
        pDye = Material("Dye");
        pGrey = Material("Grey");
        ASSERT_TRUE(pDye && pGrey);
        pDye->SetDiffuseColor(GFXColor(200, 10, 10, 255));
        pGrey->SetDiffuseColor(GFXColor(127, 127, 127, 255));
        pGrey->SetEmissiveColor(GFXColor(250, 0, 5, 0));
        // showEach ( { ... }, { ... } ): each table's values as showAll shows them, apart.
        ASSERT_TRUE(
            RunCommand("function showEach ( ... )\n"
                       " local s = ''\n"
                       " for i = 1, select ( '#', ... ) do\n"
                       "  s = s .. ( i > 1 and ' ' or '' ) .. showAll ( unpack ( ( select ( i, ... ) ) ) )\n"
                       " end\n"
                       " return s\n"
                       "end"));
    }
    // New objects for a case: "c" shows the crate with "Dye" on subset 0 and "Grey" on subset 1,
    // "t" the three subsets without materials, "hollow" a mesh without subsets, "bare" no mesh.
    void Reset() {
        pCrateShape = AddShape("c", pCrate);
        InstanceOf(pCrateShape)->SetMaterial(0, pDye);
        InstanceOf(pCrateShape)->SetMaterial(1, pGrey);
        pTripleShape = AddShape("t", pTriple);
        pHollowShape = AddShape("hollow", pHollow);
        pBareShape = AddShape("bare", nullptr);
    }
    std::string RunThrough(const char* twins, const std::string& statements) {
        return RunThroughTwins(
            twins,
            "local S, c, t, hollow, bare = twins.shape, obj ( 'c' ), obj ( 't' ), obj ( 'hollow' ), obj ( 'bare' )",
            statements);
    }
    static const Record* RecordOf(Object* object, u32 subset) {
        return InstanceOf(object)->GetOverriddenParams(subset);
    }

    GFXMesh* pTriple = nullptr;
    GFXMesh* pHollow = nullptr;
    GFXMaterial* pDye = nullptr;
    GFXMaterial* pGrey = nullptr;
    Object* pCrateShape = nullptr;
    Object* pTripleShape = nullptr;
    Object* pHollowShape = nullptr;
    Object* pBareShape = nullptr;
};

TEST_F(AIScriptAPI_ShapeOverridesTest, EdgeCasesThroughBothTwins) {
    using Self = AIScriptAPI_ShapeOverridesTest;
    const struct {
        const char* szStatements;
        const char* szTrace;
        std::function<void(const Self&)> check;
    } cases[] = {
        // A colour: channel bytes of the components, the factor in the fourth byte.
        {"S.overrideMeshSubsetMaterialDiffuse ( c, 0, 1, 0.5, 0, 1 ) "
         "trace = showAll ( S.getMeshSubsetMaterialDiffuseOverride ( c, 0 ) )",
         "1,0.49803924560547,0,1",
         [](const Self& t) {
             const Record* record = t.RecordOf(t.pCrateShape, 0);
             ASSERT_NE(record, nullptr);
             EXPECT_EQ(record->cDiffuse, GFXColor(255, 127, 0, 255));
             EXPECT_TRUE(record->iFlags & GFXMeshInstance::kOverrideDiffuse);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 1), nullptr);
         }},
        // An override of subset 2 makes the records of 0 and 1 too, which read as new records.
        {"local before = showEach ( { S.getMeshSubsetMaterialOpacityOverride ( t, 0 ) }, "
         "{ S.getMeshSubsetMaterialEffectIntensityOverride ( t, 0 ) }, "
         "{ S.getMeshSubsetMaterialShininessOverride ( t, 0 ) } ) "
         "S.overrideMeshSubsetMaterialEmissive ( t, 2, 1, 1, 1, 1 ) "
         "trace = before .. ' / ' .. showEach ( { S.getMeshSubsetMaterialOpacityOverride ( t, 0 ) }, "
         "{ S.getMeshSubsetMaterialEffectIntensityOverride ( t, 1 ) }, "
         "{ S.getMeshSubsetMaterialShininessOverride ( t, 0 ) }, "
         "{ S.getMeshSubsetMaterialEmissiveOverride ( t, 1 ) }, { S.getMeshSubsetMaterialEmissiveOverride ( t, 2 ) } )",
         "1,0 1,0 0,0 / 0,0 0,0 0,0 0,0,0,0 1,1,1,1",
         [](const Self& t) { EXPECT_EQ(InstanceOf(t.pTripleShape)->GetOverriddenParamsCount(), 3u); }},
        // Fresnel: the intensity in the fourth byte, the factor apart and clamped.
        {"S.overrideMeshSubsetMaterialFresnel ( c, 0, 0, 0, 1, 0.5, 2 ) "
         "trace = showAll ( S.getMeshSubsetMaterialFresnelOverride ( c, 0 ) )",
         "0,0,1,0.49803924560547,1",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(t.pCrateShape, 0), nullptr);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->cFresnel, GFXColor(0, 0, 255, 127));
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->fFresnelFactor, 1.0f);
         }},
        // Shininess and its factor as channel bytes; the values the instance clamps, NaN to 0.
        {"S.overrideMeshSubsetMaterialShininess ( c, 0, 3, 0.5 ) S.overrideMeshSubsetMaterialOpacity ( c, 1, 0.5, 1 ) "
         "S.overrideMeshSubsetMaterialOpacityThreshold ( c, 0, 2, -1 ) "
         "S.overrideMeshSubsetMaterialEffectIntensity ( c, 1, -4, 7 ) "
         "S.overrideMeshSubsetMaterialOpacity ( t, 0, 0 / 0, 0 / 0 ) "
         "trace = showEach ( { S.getMeshSubsetMaterialShininessOverride ( c, 0 ) }, "
         "{ S.getMeshSubsetMaterialOpacityOverride ( c, 1 ) }, "
         "{ S.getMeshSubsetMaterialOpacityThresholdOverride ( c, 0 ) }, "
         "{ S.getMeshSubsetMaterialEffectIntensityOverride ( c, 1 ) }, "
         "{ S.getMeshSubsetMaterialOpacityOverride ( t, 0 ) } )",
         "1,0.49803924560547 0.5,1 1,0 0,1 0,0",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(t.pCrateShape, 1), nullptr);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->iShininess, 255);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->iShininessFactor, 127);
             EXPECT_TRUE(t.RecordOf(t.pCrateShape, 1)->iFlags & GFXMeshInstance::kOverrideOpacity);
             EXPECT_FALSE(t.RecordOf(t.pCrateShape, 0)->iFlags & GFXMeshInstance::kOverrideAlphaRef);
         }},
        // A factor below 1/255 keeps the colour but leaves the override off; components out of
        // range are clamped first (1.5 would otherwise be 382, -0.2 would be -51).
        {"S.overrideMeshSubsetMaterialSpecular ( c, 1, 0.2, 0.4, 0.6, 0.001 ) "
         "S.overrideMeshSubsetMaterialAmbient ( c, 0, 1.5, -0.2, 0 / 0, 300 ) "
         "trace = showEach ( { S.getMeshSubsetMaterialSpecularOverride ( c, 1 ) }, "
         "{ S.getMeshSubsetMaterialAmbientOverride ( c, 0 ) } )",
         "0.20000001788139,0.40000003576279,0.60000002384186,0 1,0,0,1",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(t.pCrateShape, 1), nullptr);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 1)->cSpecular, GFXColor(51, 102, 153, 0));
             EXPECT_FALSE(t.RecordOf(t.pCrateShape, 1)->iFlags & GFXMeshInstance::kOverrideSpecular);
             EXPECT_TRUE(t.RecordOf(t.pCrateShape, 0)->iFlags & GFXMeshInstance::kOverrideAmbient);
         }},
        // Whole-mesh forms: every subset of the mesh; nothing without a mesh or subsets.
        {"S.overrideMeshMaterialEmissive ( hollow, 1, 1, 1, 1 ) S.overrideMeshMaterialFresnel ( bare, 1, 1, 1, 1, 1 ) "
         "S.overrideMeshMaterialDiffuse ( t, 0, 1, 0, 1 ) S.overrideMeshMaterialFresnel ( c, 1, 0, 0, 1, 0.25 ) "
         "trace = showEach ( { S.getMeshSubsetMaterialDiffuseOverride ( t, 2 ) }, "
         "{ S.getMeshSubsetMaterialFresnelOverride ( c, 1 ) }, "
         "{ S.getMeshSubsetMaterialEmissiveOverride ( hollow, 0 ) } )",
         "0,1,0,1 1,0,0,1,0.25 0,0,0,0",
         [](const Self& t) {
             EXPECT_EQ(InstanceOf(t.pHollowShape)->GetOverriddenParamsCount(), 0u);
             EXPECT_EQ(InstanceOf(t.pBareShape)->GetOverriddenParamsCount(), 0u);
             EXPECT_EQ(InstanceOf(t.pTripleShape)->GetOverriddenParamsCount(), 3u);
             EXPECT_EQ(InstanceOf(t.pCrateShape)->GetOverriddenParamsCount(), 2u);
         }},
        // Additional colours: the material's bytes plus the given ones up to 255, factor 255,
        // the same however often; black without a material.
        {"S.setMeshSubsetAdditionalDiffuse ( c, 0, 0.5, 0, 0 ) S.setMeshSubsetAdditionalDiffuse ( c, 0, 0.5, 0, 0 ) "
         "S.setMeshSubsetAdditionalDiffuse ( c, 1, 0.5, 0.5, 0.5 ) S.setMeshAdditionalDiffuse ( t, 0.5, 2, -1 ) "
         "S.setMeshAdditionalEmissive ( c, 0.02, 1, 0 ) S.setMeshSubsetAdditionalAmbient ( c, 1, 1, 1, 1 )",
         "",
         [](const Self& t) {
             ASSERT_NE(t.RecordOf(t.pCrateShape, 1), nullptr);
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->cDiffuse, GFXColor(255, 10, 10, 255));
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 1)->cDiffuse, GFXColor(254, 254, 254, 255));
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 1)->cAmbient, GFXColor(255, 255, 255, 255));
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 0)->cEmissive, GFXColor(5, 255, 0, 255));
             EXPECT_EQ(t.RecordOf(t.pCrateShape, 1)->cEmissive, GFXColor(255, 255, 5, 255));
             EXPECT_TRUE(t.RecordOf(t.pCrateShape, 1)->iFlags & GFXMeshInstance::kOverrideEmissive);
             // The shared materials keep their own colours.
             EXPECT_EQ(t.pDye->GetDiffuseColor(), GFXColor(200, 10, 10, 255));
             EXPECT_EQ(t.pGrey->GetEmissiveColor(), GFXColor(250, 0, 5, 0));
             for (u32 subset = 0; subset < 3; ++subset) {
                 ASSERT_NE(t.RecordOf(t.pTripleShape, subset), nullptr);
                 EXPECT_EQ(t.RecordOf(t.pTripleShape, subset)->cDiffuse, GFXColor(127, 255, 0, 255));
             }
         }},
        // Mask bits truncate; 20 lies outside the 16-bit mask. Options: any bit given reads true.
        {"S.setMeshLightMaskBit ( c, 3.9, true ) S.setMeshLightMaskBit ( c, 20, true ) "
         "S.setMeshProjectorMaskBit ( c, 0, false ) S.setMeshOption ( c, 4, true ) "
         "trace = showAll ( S.getMeshLightMaskBit ( c, 3 ), S.getMeshLightMaskBit ( c, 3.9 ), "
         "S.getMeshLightMaskBit ( c, 20 ), S.getMeshProjectorMaskBit ( c, 0 ), S.getMeshOption ( c, 5 ), "
         "S.getMeshOption ( c, 1 ) )",
         "true,true,false,false,true,false",
         [](const Self& t) {
             EXPECT_EQ(InstanceOf(t.pCrateShape)->GetLightMask(), 0x0009u);
             EXPECT_EQ(InstanceOf(t.pCrateShape)->GetMeshOptions(), 4u);
         }},
        // Material names compare exactly; an index at the material count has none.
        {"trace = showAll ( S.compareMeshSubsetMaterial ( c, 0, 'Dye' ), S.compareMeshSubsetMaterial ( c, 0, 'dye' ), "
         "S.compareMeshSubsetMaterial ( c, 2, 'Dye' ), S.compareMeshSubsetMaterial ( t, 0, '' ) )",
         "true,false,false,false", [](const Self&) {}},
        // Frustum culling: an index buffer per subset, dropped again.
        {"S.enableMeshFrustumCulling ( c, true ) S.enableMeshFrustumCulling ( bare, true )", "",
         [](const Self& t) {
             EXPECT_NE(InstanceOf(t.pCrateShape)->GetRuntimeDynamicIB(0), nullptr);
             EXPECT_NE(InstanceOf(t.pCrateShape)->GetRuntimeDynamicIB(1), nullptr);
         }},
        // Without a shape every getter gives its default, shininess (1, 0); an instance without
        // records gives (0, 0) for it. Indices past the mesh store nothing.
        {"S.overrideMeshSubsetMaterialDiffuse ( c, 2, 1, 1, 1, 1 ) S.overrideMeshSubsetMaterialOpacity ( c, -1, 1, 1 ) "
         "S.setMeshSubsetAdditionalDiffuse ( c, -1, 1, 1, 1 ) S.overrideMeshSubsetMaterialShininess ( bare, 0, 1, 1 ) "
         "S.overrideMeshMaterialDiffuse ( nil, 1, 1, 1, 1 ) "
         "trace = showEach ( { S.getMeshSubsetMaterialShininessOverride ( nil, 0 ) }, "
         "{ S.getMeshSubsetMaterialShininessOverride ( c, 0 ) }, "
         "{ S.getMeshSubsetMaterialOpacityOverride ( nil, 0 ) }, "
         "{ S.getMeshSubsetMaterialOpacityThresholdOverride ( c, 0 ) }, "
         "{ S.getMeshSubsetMaterialEffectIntensityOverride ( scene ( ), 0 ) }, "
         "{ S.getMeshSubsetMaterialFresnelOverride ( c, 0 ) }, { S.getMeshSubsetMaterialDiffuseOverride ( bare, 0 ) }, "
         "{ S.getMeshLightMaskBit ( nil, 0 ), S.getMeshOption ( nil, 1 ), "
         "S.compareMeshSubsetMaterial ( nil, 0, 'Dye' ) } )",
         "1,0 0,0 1,0 0,0 1,0 0,0,0,0,0 0,0,0,0 false,false,false",
         [](const Self& t) {
             EXPECT_EQ(InstanceOf(t.pCrateShape)->GetOverriddenParamsCount(), 0u);
             EXPECT_EQ(InstanceOf(t.pBareShape)->GetOverriddenParamsCount(), 0u);
         }},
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
TEST_F(AIScriptAPI_ShapeOverridesTest, SubsetIndicesPastTheMeshStoreAndAllocateNothing) {
    using S = AIScriptAPIShape;
    Reset();
    const std::function<void(Object*, u32)> setters[] = {
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialEmissive(o, i, 1, 1, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialAmbient(o, i, 1, 1, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialDiffuse(o, i, 1, 1, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialSpecular(o, i, 1, 1, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialFresnel(o, i, 1, 1, 1, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialShininess(o, i, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialOpacity(o, i, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialOpacityThreshold(o, i, 1, 1); },
        [](Object* o, u32 i) { S::OverrideMeshSubsetMaterialEffectIntensity(o, i, 1, 1); },
        [](Object* o, u32 i) { S::SetMeshSubsetAdditionalEmissive(o, i, 1, 1, 1); },
        [](Object* o, u32 i) { S::SetMeshSubsetAdditionalAmbient(o, i, 1, 1, 1); },
        [](Object* o, u32 i) { S::SetMeshSubsetAdditionalDiffuse(o, i, 1, 1, 1); },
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
    EXPECT_EQ(RunScript("shape.overrideMeshSubsetMaterialOpacity", "obj ( 'c' ), -1, 1, 1").sResults, "0:");
    EXPECT_EQ(InstanceOf(pCrateShape)->GetOverriddenParamsCount(), 0u);
}

}  // namespace ShapeOverridesTest
