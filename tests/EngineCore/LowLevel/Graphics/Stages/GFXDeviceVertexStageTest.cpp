// The vertex stage: the vertex program configuration case by case, the height-fog constants and
// the binding of the draw's streams.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Checks how the device turns the state of a draw into a vertex program configuration, shader
// constants and vertex streams. A test sets lights, material, buffers and pass flags on the
// fixture's device, calls one setup step and reads what that step left behind. SetupVPUConfig
// fills oVPUConfig, while SetupVPU and SetupVPU_Streams write into the current context. Device and
// context live through a whole test, so later steps start from what earlier ones left, and the
// order of the blocks inside a test matters.
typedef std::map<std::string, int> ConfigFields;

// The configuration's fields that are not 0.
ConfigFields NonZero(const GFXVPUConfig& c) {
    // Every field is listed by hand, so a field added to GFXVPUConfig goes unchecked until it gets
    // an entry here. The names must match those in the expected maps, because the maps are
    // compared by key as well as by value.
    const ConfigFields all = {{"nSkinningWeights", c.nSkinningWeights},
                              {"nDirLights", c.nDirLights},
                              {"nPntLights", c.nPntLights},
                              {"nPntLights2", c.nPntLights2},
                              {"nPntLightsFront", c.nPntLightsFront},
                              {"nPntLights2Front", c.nPntLights2Front},
                              {"bPreLitColors", c.bPreLitColors},
                              {"bVertexColorOpacity", c.bVertexColorOpacity},
                              {"bPerPixelLighting", c.bPerPixelLighting},
                              {"bTangents", c.bTangents},
                              {"bLightMapCoords", c.bLightMapCoords},
                              {"bHeightFogPlane", c.bHeightFogPlane},
                              {"bHeightFog", c.bHeightFog},
                              {"bHeightFogOption", c.bHeightFogOption},
                              {"bTexCoord1", c.bTexCoord1},
                              {"bViewPosition", c.bViewPosition},
                              {"bViewVector", c.bViewVector},
                              {"bVertexSpecular", c.bVertexSpecular},
                              {"bShadowCasterPass", c.bShadowCasterPass}};
    ConfigFields set;
    // Dropping the zeros lets a case name just the fields it expects to be set. A field that is
    // set but not named still fails the comparison, since the resulting map then has one entry too
    // many.
    for (const auto& field : all)
        if (field.second != 0) set.insert(field);
    return set;
}

// Holds the recipes the cases combine. Each helper sets up one feature completely, so a case can
// then take away a single condition and show that the feature depends on it.
class GFXDeviceVertexStage : public GFXDeviceStageTest {
public:
    // The plain buffer has one set of texture coordinates and neither colours, tangents nor
    // skinning data. A draw with it yields an all-zero configuration, which makes it the neutral
    // start for the cases.
    void SetUp() override {
        GFXDeviceStageTest::SetUp();
        pPlain = MakeBuffer(VB::kFormatPositionNormalTex, 3);
        oDevice.SetCurrentVertexBuffer(pPlain);
    }
    // Per-pixel lighting needs the material's flag, the pass's permission and programmable
    // fragments. The first two are set here; the third comes from oInput, and the cases switch off
    // the permission and the fragment programs one at a time.
    void PerPixelMaterial() {
        UseMaterial();
        SetMaterialFlag(GFXDevice::DrawMaterial::kFlagPerPixelDynLighting);
        oDevice.oDraw.bPerPixelLightingAllowed = 1;
    }
    // The type selects where the stored light comes from. In the cases below, 1 and 3 read vertex
    // colours, while 2 and 4 read lightmap coordinates; 2 stops in extra light passes and 4
    // carries on. The type alone binds nothing, so ColorBuffer or LightMap has to go with it.
    void PreLit(u8 type) {
        UseMaterial();
        SetMaterialFlag(GFXDevice::DrawMaterial::kFlagPreLightingReceiver);
        oMaterial.iPreLightingType = type;
    }
    // Supplies both halves of a lightmap, the coordinates and the texture. With the texture taken
    // away again, the configuration no longer asks for the coordinates.
    void LightMap() {
        oDevice.SetCurrentLightMapCoordBuffer(MakeBuffer(VB::kFormatTex, 3));
        UseLightMapTexture();
    }
    void ColorBuffer() { oDevice.SetCurrentColorBuffer(MakeBuffer(VB::kFormatColor, 3)); }

    VB* pPlain = nullptr;
};

TEST_F(GFXDeviceVertexStage, ConfigurationCases) {
    typedef GFXDeviceVertexStage F;
    // fSetup receives the fixture as an argument because the lambdas capture nothing; the helpers
    // and the device are reached through f.
    struct Case {
        const char* szName;
        std::function<void(F&)> fSetup;
        ConfigFields oExpected;
    };
    const Case cases[] = {
        {"a bare draw", [](F&) {}, {}},
        {"lights per vertex", [](F& f) { f.AddPassLights(2, 1, 3); },
         {{"nDirLights", 2}, {"nPntLights", 1}, {"nPntLights2", 3}}},
        {"lights per pixel",
         [](F& f) {
             // The light counts drop to 0 once the lighting moves to the pixels, so only the
             // per-pixel flag and the view position remain. The view position comes with the point
             // light: the normal map cases below have just a directional light and do not get it.
             f.AddPassLights(1, 0, 1);
             f.PerPixelMaterial();
         },
         {{"bPerPixelLighting", 1}, {"bViewPosition", 1}}},
        {"per pixel not allowed in the pass",
         [](F& f) {
             f.AddPassLights(1, 0, 0);
             f.PerPixelMaterial();
             f.oDevice.oDraw.bPerPixelLightingAllowed = 0;
         },
         {{"nDirLights", 1}}},
        {"per pixel without fragment programs",
         [](F& f) {
             f.AddPassLights(0, 1, 0);
             f.PerPixelMaterial();
             f.oDevice.oInput.bProgrammableFragment = 0;
         },
         {{"nPntLights", 1}}},
        {"squared-linear lights lead their lists",
         [](F& f) {
             // The front count is the unbroken run of flagged lights at the head of the list.
             // Flagged, unflagged, flagged gives 1 and not 2, because the run ends at the second
             // light. The fourth light carries the second-list flag, so it is counted in
             // nPntLights2 and nPntLights2Front instead.
             f.AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagFirstInList);
             f.AddPassLight(GFXLight::kTypePoint, 0);
             f.AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagFirstInList);
             f.AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagSecondPointList | GFXLight::kFlagFirstInList);
         },
         {{"nPntLights", 3}, {"nPntLightsFront", 1}, {"nPntLights2", 1}, {"nPntLights2Front", 1}}},
        {"pre-lit by colours",
         [](F& f) {
             f.PreLit(3);
             f.ColorBuffer();
         },
         {{"bPreLitColors", 1}}},
        {"pre-lit by colours without a colour buffer", [](F& f) { f.PreLit(1); }, {}},
        {"pre-lit by colours in an extra light pass",
         [](F& f) {
             f.PreLit(1);
             f.ColorBuffer();
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {}},
        {"pre-lit by colours in a shadow receiver pass",
         [](F& f) {
             // A receiver pass drops the pre-lit colours even though type and buffer are both
             // there, and asks for the view position instead.
             f.PreLit(1);
             f.ColorBuffer();
             f.oDevice.oStageInput.bShadowReceiverPass = 1;
         },
         {{"bViewPosition", 1}}},
        {"vertex alpha opacity",
         [](F& f) {
             f.UseMaterial();
             f.SetMaterialFlag(GFXDevice::DrawMaterial::kFlagVertexAlphaOpacity);
             f.ColorBuffer();
         },
         {{"bVertexColorOpacity", 1}}},
        {"effect type 3 is colour opacity",
         [](F& f) {
             // The effect type alone turns on colour opacity here, without the vertex alpha flag
             // on the material.
             f.UseMaterial();
             f.oMaterial.iTextureEffectType = 3;
             f.ColorBuffer();
         },
         {{"bVertexColorOpacity", 1}}},
        {"lightmap pre-lighting",
         [](F& f) {
             f.PreLit(2);
             f.LightMap();
         },
         {{"bLightMapCoords", 1}}},
        {"lightmap pre-lighting in an extra light pass",
         [](F& f) {
             f.PreLit(2);
             f.LightMap();
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {}},
        {"lightmap in every pass",
         [](F& f) {
             f.PreLit(4);
             f.LightMap();
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {{"bLightMapCoords", 1}}},
        {"lightmap with one texture unit",
         [](F& f) {
             f.PreLit(2);
             f.LightMap();
             // Everything else for the lightmap is in place; a single texture unit is enough to
             // drop its coordinates.
             f.oDevice.oCaps.iMaxTextureUnits = 1;
         },
         {}},
        {"lightmap without its texture",
         [](F& f) {
             f.PreLit(2);
             f.LightMap();
             f.oDevice.SetCurrentLightMapTexture(nullptr, nullptr);
         },
         {}},
        {"normal map lit per pixel",
         [](F& f) {
             f.AddPassLights(1, 0, 0);
             f.PerPixelMaterial();
             // Tangents need a normal map, per-pixel lighting and a tangent buffer together. This
             // case uses the clip variant of the texture map type and the next ones the ordinary
             // type, so both are covered as normal maps.
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotNormalMap] = GFXMaterialTypes::kTextureMapTypeTextureClip;
             f.oDevice.SetCurrentTangentBuffer(f.MakeBuffer(VB::kFormatTangent, 3));
         },
         {{"bPerPixelLighting", 1}, {"bTangents", 1}}},
        {"normal map without a tangent buffer",
         [](F& f) {
             f.AddPassLights(1, 0, 0);
             f.PerPixelMaterial();
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotNormalMap] = GFXMaterialTypes::kTextureMapTypeTexture;
         },
         {{"bPerPixelLighting", 1}}},
        {"normal map overridden to nothing",
         [](F& f) {
             f.AddPassLights(1, 0, 0);
             f.PerPixelMaterial();
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotNormalMap] = GFXMaterialTypes::kTextureMapTypeTexture;
             f.oDevice.SetCurrentTangentBuffer(f.MakeBuffer(VB::kFormatTangent, 3));
             // The reference writes straight into the device's overrides. With the pair at 0 and 1
             // the normal map has no effect left, so the tangents are not requested although map
             // and buffer are present.
             float(&strength)[2] = f.oDevice.oInput.oOverrides.aValues[GFXDevice::MaterialOverrides::kValueNormalStrength];
             strength[0] = 0.0f;
             strength[1] = 1.0f;
         },
         {{"bPerPixelLighting", 1}}},
        {"effect type 10 with effect map 1 needs tangents and the view position",
         [](F& f) {
             f.UseMaterial();
             f.oMaterial.iTextureEffectType = 10;
             // Here the tangents are asked for by the effect and not by a normal map: the case has
             // no lights and no per-pixel lighting.
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotEffectMap1] = GFXMaterialTypes::kTextureMapTypeRenderMap;
             f.oDevice.SetCurrentTangentBuffer(f.MakeBuffer(VB::kFormatTangent, 3));
         },
         {{"bTangents", 1}, {"bViewPosition", 1}}},
        {"fog with both height terms combined",
         [](F& f) {
             f.oDevice.oDraw.bFog = 1;
             f.oDevice.oDraw.fFogDensity = 0.5f;
             // bHeightFogOption survives only when the height fog and the plane are both on. The
             // next case leaves out the plane and loses the option, keeping bHeightFog alone.
             f.oDevice.oDraw.bHeightFog = f.oDevice.oStageInput.bHeightFogPlane = f.oDevice.oStageInput.bHeightFogOption = 1;
         },
         {{"bHeightFog", 1}, {"bHeightFogPlane", 1}, {"bHeightFogOption", 1}}},
        {"height fog alone cannot combine",
         [](F& f) {
             f.oDevice.oDraw.bFog = 1;
             f.oDevice.oDraw.fFogDensity = 0.5f;
             f.oDevice.oDraw.bHeightFog = f.oDevice.oStageInput.bHeightFogOption = 1;
         },
         {{"bHeightFog", 1}}},
        {"no fog density",
         [](F& f) {
             // The fog switches are on but no density is given, and that alone keeps all the
             // height fog fields at 0.
             f.oDevice.oDraw.bFog = 1;
             f.oDevice.oDraw.bHeightFog = f.oDevice.oStageInput.bHeightFogPlane = 1;
         },
         {}},
        {"second texture coordinates",
         [](F& f) { f.oDevice.SetCurrentVertexBuffer(f.MakeBuffer(VB::kFormatPositionNormalTex2, 3)); },
         {{"bTexCoord1", 1}}},
        {"shadow caster pass", [](F& f) { f.oDevice.oStageInput.bShadowReceiverPass = f.oDevice.oStageInput.bShadowCasterPass = 1; },
         {{"bShadowCasterPass", 1}}},
        {"shadow receiver with attenuation",
         [](F& f) { f.oDevice.oStageInput.bShadowReceiverPass = f.oDevice.oStageInput.bShadowAttenuation = 1; },
         {{"bViewPosition", 1}, {"bViewVector", 1}}},
        {"depth and normal pass", [](F& f) { f.oDevice.oStageInput.bDepthNormalPass = 1; }, {{"bViewVector", 1}}},
        {"fresnel opacity",
         [](F& f) {
             f.UseMaterial();
             f.SetMaterialFlag(GFXDevice::DrawMaterial::kFlagFresnelOpacity);
         },
         {{"bViewVector", 1}}},
        {"fresnel colour in the first light pass", [](F& f) { f.oDevice.nPassFresnelColor = GFXColor(0x01); },
         {{"bViewVector", 1}}},
        {"fresnel colour in an extra light pass",
         [](F& f) {
             f.oDevice.nPassFresnelColor = GFXColor(0xFFFFFF01u);
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {}},
        {"specular per vertex",
         [](F& f) {
             f.AddPassLights(0, 1, 0);
             // The lowest byte does not count for the specular test. 0x000100FF has a 1 above it
             // and turns specular on, while 0x000000FF in the next case has nothing above it and
             // leaves specular off.
             f.oDevice.nPassSpecularColor = GFXColor(0x000100FFu);
         },
         {{"nPntLights", 1}, {"bVertexSpecular", 1}}},
        {"specular without colour",
         [](F& f) {
             f.AddPassLights(0, 1, 0);
             f.oDevice.nPassSpecularColor = GFXColor(0x000000FFu);
         },
         {{"nPntLights", 1}}},
        {"specular of the second point list only",
         [](F& f) {
             // Lights of the second point list do not turn on vertex specular by themselves, even
             // with every bit of the colour set.
             f.AddPassLights(0, 0, 1);
             f.oDevice.nPassSpecularColor = GFXColor(0xFFFFFFFFu);
         },
         {{"nPntLights2", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Puts back what an earlier case may have changed, since all cases share one device. The
        // configuration has to be cleared by hand because the front counts outlive a per-pixel
        // setup, as the next test shows. The texture units, the fragment switch and the vertex
        // buffer are each altered by some case, and the lights would otherwise pile up from case
        // to case.
        oDevice.oVPUConfig = GFXVPUConfig();
        ResetDraw();
        oDevice.SetCurrentVertexBuffer(pPlain);
        oDevice.oCaps.iMaxTextureUnits = 8;
        oDevice.oInput.bProgrammableFragment = 1;
        for (Array<GFXLight*>* list : {&oDevice.oInput.aPassDirectionalLights, &oDevice.oInput.aPassPointLights,
                                       &oDevice.oInput.aPassSecondPointLights})
            list->RemoveAll(false);
        c.fSetup(*this);
        ASSERT_TRUE(oDevice.SetupVPUConfig());
        EXPECT_EQ(NonZero(oDevice.oVPUConfig), c.oExpected);
    }
}

// The per-pixel path zeroes the light counts but does not touch the front counts, so the values of
// the previous setup stay. Code reading a front count must therefore look at the matching light
// count first.
TEST_F(GFXDeviceVertexStage, PerPixelPassesKeepTheFrontCountsOfThePassBefore) {
    AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagFirstInList);
    AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagSecondPointList | GFXLight::kFlagFirstInList);
    ASSERT_TRUE(oDevice.SetupVPUConfig());
    ASSERT_EQ(oDevice.oVPUConfig.nPntLightsFront, 1);
    ASSERT_EQ(oDevice.oVPUConfig.nPntLights2Front, 1);
    PerPixelMaterial();
    // With its flag cleared, a fresh count of the first list would give 0. The 1 expected below
    // can thus only be the value left by the first setup.
    oDevice.oInput.aPassPointLights[0]->iFlags = 0;
    ASSERT_TRUE(oDevice.SetupVPUConfig());
    EXPECT_EQ(oDevice.oVPUConfig.nPntLights, 0);
    EXPECT_EQ(oDevice.oVPUConfig.nPntLightsFront, 1);
    EXPECT_EQ(oDevice.oVPUConfig.nPntLights2Front, 1);
}

TEST_F(GFXDeviceVertexStage, HeightFogConstants) {
    GFXStageInputs& in = oDevice.oStageInput;
    GFXDevice::DrawInputs& draw = oDevice.oDraw;
    draw.bFog = 1;
    draw.fFogDensity = 1.0f;
    in.fHeightFogReference = 12.0f;
    in.fHeightFogDensity = 0.25f;
    in.fDistanceFogOffset = 3.0f;
    // Numbering the elements 1 to 16 makes each one recognisable in the result. The expected 2, 6,
    // 10, 14 are m[1], m[5], m[9] and m[13], every fourth element from the second on.
    for (u32 i = 0; i < 16; ++i) oDevice.oInput.mModel.m[i] = float(i + 1);

    // Height fog: the model matrix row that gives world height, and the reference.
    draw.bHeightFog = 1;
    ASSERT_TRUE(oDevice.SetupVPU());
    EXPECT_EQ(VertexConstant(0), (std::vector<float>{2, 6, 10, 14}));
    EXPECT_EQ(oContext.aVPConstantSemantics[0], 11);
    // The order is reference, density, negated distance offset and 0: the offset 3 arrives as -3.
    EXPECT_EQ(VertexConstant(1), (std::vector<float>{12.0f, 0.25f, -3.0f, 0.0f}));
    EXPECT_EQ(oContext.aVPConstantSemantics[1], 36);

    // Distance fog alone: reference 0 and no matrix row.
    Context fresh;
    // A new context starts without dirty slots, so the range it records belongs to this setup
    // alone. A first dirty slot of 1 shows that slot 0, the matrix row, was not written.
    Context::__pCurrentGFXDeviceContext = &fresh;
    draw.bHeightFog = 0;
    in.bHeightFogPlane = 1;
    ASSERT_TRUE(oDevice.SetupVPU());
    EXPECT_EQ(fresh.iVPFirstDirtySlot, 1u);
    EXPECT_EQ(std::vector<float>(fresh.aVPConstants[1], fresh.aVPConstants[1] + 4),
              (std::vector<float>{0.0f, 0.25f, -3.0f, 0.0f}));

    // Neither, or the fixed-function path: nothing.
    Context untouched;
    Context::__pCurrentGFXDeviceContext = &untouched;
    in.bHeightFogPlane = 0;
    ASSERT_TRUE(oDevice.SetupVPU());
    draw.bHeightFog = 1;
    oDevice.oInput.bProgrammableVertex = 0;
    ASSERT_TRUE(oDevice.SetupVPU());
    EXPECT_EQ(untouched.iVPEndDirtySlot, 0u);
}

TEST_F(GFXDeviceVertexStage, StreamsOfADrawBuffer) {
    typedef Context::StreamSet S;
    const VB* mesh = MakeBuffer(VB::kFormatPositionNormalColorTex2Skin, 3);
    oDevice.SetCurrentVertexBuffer(const_cast<VB*>(mesh));
    // With both flags set the vertex program does the skinning, so weights and joint indices are
    // bound from the draw buffer along with the rest.
    oDevice.bSkinning = oDevice.bSkinningInVP = true;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    const S& s = oContext.oStreams;
    const struct {
        S::Stream eStream;
        VB::Component eComponent;
    } bound[] = {{S::Position, VB::kPosition},        {S::Normal, VB::kNormal},
                 {S::TexCoord0, VB::kTexCoord0},      {S::TexCoord1, VB::kTexCoord1},
                 {S::SkinWeights, VB::kSkinningWeights}, {S::SkinIndices, VB::kSkinningJoints}};
    for (const auto& b : bound) {
        EXPECT_EQ(s.aPointers[b.eStream], mesh->GetVertexData()) << b.eStream;
        EXPECT_EQ(s.aOffsets[b.eStream], u32(mesh->GetOffset(b.eComponent))) << b.eStream;
        EXPECT_EQ(s.aStrides[b.eStream], mesh->GetStride());
        // iBaseOffsetStreams holds one bit per stream, set for those that move with iBaseOffset.
        EXPECT_TRUE(s.iBaseOffsetStreams & (1u << b.eStream));
    }
    EXPECT_EQ(s.iBaseOffset, 0u);
    // The draw buffer's own colours are not the instance colours.
    EXPECT_FALSE(s.IsPresent(S::Color));
    EXPECT_FALSE(s.IsPresent(S::Tangent));
    EXPECT_FALSE(s.IsPresent(S::TexCoord2));
    EXPECT_FALSE(oDevice.bVertexColorStream);
    EXPECT_EQ(oContext.oDesired.bColorMaterial, 0u);
}

TEST_F(GFXDeviceVertexStage, StreamsOfProcessorSkinningReadTheSkinningRange) {
    typedef Context::StreamSet S;
    oDevice.SetCurrentVertexBuffer(MakeBuffer(VB::kFormatPositionNormalTex2Skin, 3));
    ASSERT_TRUE(oDevice.CheckSkinningBuffer(16));
    const VB* skinned = oDevice.oInternal.pSkinningBuffer;
    // The base vertex becomes a byte offset: vertex 5 begins five strides into the skinning
    // buffer.
    oDevice.oInternal.nSkinningBaseVertex = 5;
    oDevice.bSkinning = true;
    oDevice.bSkinningInVP = false;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    const S& s = oContext.oStreams;
    EXPECT_EQ(s.iBaseOffset, 5u * skinned->GetStride());
    for (S::Stream stream : {S::Position, S::Normal, S::TexCoord0}) EXPECT_EQ(s.aPointers[stream], skinned->GetVertexData());
    // The skinned vertices are already blended, so weights and indices are not bound, and neither
    // is the second coordinate set the draw buffer does have.
    for (S::Stream stream : {S::TexCoord1, S::SkinWeights, S::SkinIndices}) EXPECT_FALSE(s.IsPresent(stream));

    // Without a skinning buffer nothing of it is bound.
    oDevice.DestroySkinningBuffer();
    // The setup still succeeds, and it does not fall back to the unskinned positions of the draw
    // buffer.
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_FALSE(oContext.oStreams.IsPresent(S::Position));
}

TEST_F(GFXDeviceVertexStage, ColourTangentAndLightmapStreams) {
    typedef Context::StreamSet S;
    GFXDevice::DrawInputs& draw = oDevice.oDraw;
    struct Case {
        const char* szName;
        bool bProgrammableVertex;
        bool bMaterial;
        bool bColorOpacity;
        bool bReceiver;
        bool bExtraLightPass;
        bool bColor;
    };
    // With a vertex program the colours are bound in both passes. Fixed function drops them in an
    // extra light pass, and also when the material uses them for opacity without being a
    // pre-lighting receiver.
    const Case cases[] = {
        {"programmable, no material", true, false, false, false, false, true},
        {"programmable, extra light pass", true, false, false, false, true, true},
        {"fixed function, no material", false, false, false, false, false, true},
        {"fixed function, extra light pass", false, false, false, false, true, false},
        {"fixed function, colour opacity of a non-receiver", false, true, true, false, false, false},
        {"fixed function, colour opacity of a receiver", false, true, true, true, false, true},
        {"fixed function, material without colour opacity", false, true, false, false, false, true},
    };
    ColorBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        oDevice.oInput.bProgrammableVertex = c.bProgrammableVertex;
        oDevice.SetCurrentMaterial(c.bMaterial ? &oMaterialObject : nullptr, &draw.oMaterial);
        draw.oMaterial.iFlags = (c.bColorOpacity ? u32(GFXDevice::DrawMaterial::kFlagVertexAlphaOpacity) : 0u) |
                                (c.bReceiver ? u32(GFXDevice::DrawMaterial::kFlagPreLightingReceiver) : 0u);
        draw.bExtraLightPass = c.bExtraLightPass;
        ASSERT_TRUE(oDevice.SetupVPU_Streams());
        EXPECT_EQ(oContext.oStreams.IsPresent(S::Color), c.bColor);
        EXPECT_EQ(oDevice.bVertexColorStream, c.bColor);
        EXPECT_EQ(oContext.oDesired.bColorMaterial, c.bColor ? 1u : 0u);
    }
    oDevice.SetCurrentMaterial(nullptr, nullptr);

    // A colour buffer without colours binds nothing.
    oDevice.SetCurrentColorBuffer(MakeBuffer(VB::kFormatTangent, 3));
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_FALSE(oContext.oStreams.IsPresent(S::Color));

    // Tangents: programmable fragments and the configuration asks for them.
    oDevice.SetCurrentTangentBuffer(MakeBuffer(VB::kFormatTangent, 3));
    // Set by hand because the stream setup reads the configuration and does not work it out. The
    // table's last row left bProgrammableVertex false, so tangents hinge on the fragment switch
    // and not on the vertex one.
    oDevice.oVPUConfig.bTangents = 1;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_EQ(oContext.oStreams.aPointers[S::Tangent], draw.pTangentBuffer->GetVertexData());
    EXPECT_FALSE(oContext.oStreams.iBaseOffsetStreams & (1u << S::Tangent));
    oDevice.oInput.bProgrammableFragment = 0;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_FALSE(oContext.oStreams.IsPresent(S::Tangent));

    // Lightmap coordinates: the buffer's lightmap set, never offset by the base.
    PreLit(2);
    LightMap();
    VB* coords = MakeBuffer(VB::kFormatPositionNormalTex2, 3);
    // Choosing set 1 makes the stream start at the offset of kTexCoord1 rather than at the first
    // set.
    coords->SetLightmapTexCoordSet(1);
    oDevice.SetCurrentLightMapCoordBuffer(coords);
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_EQ(oContext.oStreams.aPointers[S::TexCoord2], coords->GetVertexData());
    EXPECT_EQ(oContext.oStreams.aOffsets[S::TexCoord2], u32(coords->GetOffset(VB::kTexCoord1)));
    EXPECT_FALSE(oContext.oStreams.iBaseOffsetStreams & (1u << S::TexCoord2));
    draw.bExtraLightPass = 1;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_FALSE(oContext.oStreams.IsPresent(S::TexCoord2));
    oMaterial.iPreLightingType = 4;
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_TRUE(oContext.oStreams.IsPresent(S::TexCoord2));

    // Without a draw buffer nothing is bound at all.
    oDevice.SetCurrentVertexBuffer(nullptr);
    ASSERT_TRUE(oDevice.SetupVPU_Streams());
    EXPECT_EQ(oContext.oStreams.iBaseOffsetStreams, 0u);
    EXPECT_FALSE(oContext.oStreams.IsPresent(S::TexCoord2));
    EXPECT_FALSE(oDevice.bVertexColorStream);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
