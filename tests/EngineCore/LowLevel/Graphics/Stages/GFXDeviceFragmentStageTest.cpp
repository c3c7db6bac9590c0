// The fragment stage: the fragment program configuration case by case, the texture units of the
// programmable path and its constant slots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Feeds the fragment stage one set of inputs at a time and checks the configuration
// SetupFPUConfig() derives, the units AssignFragmentProgramUnits() hands out, and the textures and
// constants SetupFPU_PFP() writes to the context. The configuration test resets the shared device,
// material and context, lets a row's lambda change them through the fixture's helpers and compares
// the result by field name. The other tests skip that derivation and fill oFPUConfig by hand, so
// their counts and flags have to agree with the lights and maps they add.
typedef std::map<std::string, double> Fields;
typedef GFXMaterialTypes::TextureMappingModifier Modifier;

// The configuration's fields away from their neutral value (0, or 1 for the two factors).
Fields NonNeutral(const GFXFPUConfig& c) {
    // A field added to the configuration has to be listed here too, or no case can notice it. The
    // two factors are stored minus 1, so a factor of 0.75 shows as -0.25 and an untouched one as
    // 0, which the filter below removes.
    const Fields all = {{"nDirLights", c.nDirLights},
                        {"nPntLights", c.nPntLights},
                        {"nPntLights2", c.nPntLights2},
                        {"nPntLightsFront", c.nPntLightsFront},
                        {"nPntLights2Front", c.nPntLights2Front},
                        {"eTextureEffect", c.eTextureEffect},
                        {"bVertexColor", c.bVertexColor},
                        {"bVertexColorOpacity", c.bVertexColorOpacity},
                        {"bFog", c.bFog},
                        {"bAlphaTest", c.bAlphaTest},
                        {"bSpecularMap", c.bSpecularMap},
                        {"bNormalMap", c.bNormalMap},
                        {"bNormalMapAlpha", c.bNormalMapAlpha},
                        {"bLightMapPreLit", c.bLightMapPreLit},
                        {"bSharpLighting", c.bSharpLighting},
                        {"bPerPixelSpecular", c.bPerPixelSpecular},
                        {"bNormalMapEM0Coords", c.bNormalMapEM0Coords},
                        {"bSpecularMapEM0Coords", c.bSpecularMapEM0Coords},
                        {"bEffectMap0AlphaMode2", c.bEffectMap0AlphaMode2},
                        {"bFresnelOpacity", c.bFresnelOpacity},
                        {"bFresnelColor", c.bFresnelColor},
                        {"bFresnelInverse", c.bFresnelInverse},
                        {"bFresnelColor2", c.bFresnelColor2},
                        {"bEffectMap1Fade", c.bEffectMap1Fade},
                        {"bNormalMapFade", c.bNormalMapFade},
                        {"bEffectMap0Modifier5", c.bEffectMap0Modifier5},
                        {"bEffectMap1Modifier5", c.bEffectMap1Modifier5},
                        {"bFramebufferRect", c.bFramebufferRect},
                        {"bEffectMap0AlphaMode3", c.bEffectMap0AlphaMode3},
                        {"bNormalAsColor", c.bNormalAsColor},
                        {"bDepthNormalPass", c.bDepthNormalPass},
                        {"bShadowCasterPass", c.bShadowCasterPass},
                        {"fEffectMap1Factor", c.fEffectMap1Factor - 1.0},
                        {"fNormalMapFactor", c.fNormalMapFactor - 1.0},
                        {"bLightMapEveryPass", c.bLightMapEveryPass}};
    Fields set;
    for (const auto& field : all)
        if (field.second != 0) set.insert(field);
    // The maps are compared exactly, without tolerance, which works because the cases use factors
    // such as 0.25 and 0.5 that floating point holds exactly.
    return set;
}

// The members are public because the cases' lambdas reach them through a reference to this class.
// The test body belongs to a derived class, and C++ refuses protected access through a base
// reference. The helpers build on each other: a later one adds to the material state an earlier
// one set.
class GFXDeviceFragmentStage : public GFXDeviceStageTest {
public:
    typedef GFXDevice::MaterialOverrides Overrides;

    void Map(GFXStageMaterial::Slot slot, u8 type = GFXMaterialTypes::kTextureMapTypeTexture) {
        UseMaterial();
        oMaterial.aMapTypes[slot] = type;
    }
    // Effect map 0 is given in each case, since without it the effect type is ignored; effect map
    // 1 is the choice that separates the two-map effects from their fall-back to the base map.
    void Effect(u8 type, bool effectMap1) {
        Map(GFXStageMaterial::kSlotEffectMap0);
        oMaterial.iTextureEffectType = type;
        if (effectMap1) Map(GFXStageMaterial::kSlotEffectMap1);
    }
    // Sets the conditions for per-pixel lights together: the material flag, the draw's permission
    // and a diffuse colour that is not black. The lights themselves are left to the caller.
    void PerPixel() {
        UseMaterial();
        SetMaterialFlag(GFXDevice::DrawMaterial::kFlagPerPixelDynLighting);
        oDevice.oDraw.bPerPixelLightingAllowed = 1;
        oDevice.nPassDiffuseColor = GFXColor(0xFFFFFFFFu);
    }
    // The least a normal map needs: per-pixel lighting with one directional light, the map itself
    // and a tangent stream. Later cases take away one condition and expect bNormalMap to vanish.
    void NormalMapped() {
        PerPixel();
        AddPassLights(1, 0, 0);
        Map(GFXStageMaterial::kSlotNormalMap);
        oDevice.SetCurrentTangentBuffer(MakeBuffer(VB::kFormatTangent, 3));
    }
    // An override is a pair of target value and blend amount: amount 0 keeps the material's value,
    // 1 replaces it and 0.5 lands halfway.
    void Override(Overrides::Value value, float v, float amount) {
        oDevice.oInput.oOverrides.aValues[value][0] = v;
        oDevice.oInput.oOverrides.aValues[value][1] = amount;
    }
    // Gathers the conditions for a lightmap: receiver flag, lighting type, coordinate stream,
    // texture, and the vertex stage's flag for the coordinates.
    void LightMapped(u8 type) {
        UseMaterial();
        SetMaterialFlag(GFXDevice::DrawMaterial::kFlagPreLightingReceiver);
        oMaterial.iPreLightingType = type;
        oDevice.SetCurrentLightMapCoordBuffer(MakeBuffer(VB::kFormatTex, 3));
        UseLightMapTexture();
        // The fragment configuration reads this result of the vertex stage, so the helper sets it
        // by hand; the test never runs the vertex set-up.
        oDevice.oVPUConfig.bLightMapCoords = 1;
    }
    // Runs before each configuration case because all of them share one fixture. It undoes what
    // the lambdas change outside the draw as well: capabilities, overrides, light lists and the
    // alpha test, which lives in the context and not in the device.
    void ResetInputs() {
        oDevice.oFPUConfig = GFXFPUConfig();
        oDevice.oVPUConfig = GFXVPUConfig();
        ResetDraw();
        oMaterial.iTextureEffectType = 0;
        oDevice.oInput.oOverrides = Overrides();
        oDevice.oCaps.iMaxTextureUnits = 8;
        oDevice.oCaps.bRectangleTextures = 0;
        oDevice.oInput.bProgrammableFragment = 1;
        for (Array<GFXLight*>* list : {&oDevice.oInput.aPassDirectionalLights, &oDevice.oInput.aPassPointLights,
                                       &oDevice.oInput.aPassSecondPointLights})
            list->RemoveAll(false);
        oContext.oDesired.bAlphaTestEnabled = 0;
    }

    // The material keeps pointers to these, so they are members that outlive the lambda.
    // ResetInputs() leaves their contents alone; a case that uses one sets its mapping type first.
    Modifier oModifiers[2];
};

TEST_F(GFXDeviceFragmentStage, ConfigurationCases) {
    typedef GFXDeviceFragmentStage F;
    // One normal map case uses this type to show that a clip texture counts as a map just as a
    // plain texture does.
    const u8 kClip = GFXMaterialTypes::kTextureMapTypeTextureClip;
    struct Case {
        const char* szName;
        std::function<void(F&)> fSetup;
        Fields oExpected;
    };
    // Rows list only the fields that leave their neutral value. bVertexColor is in each of them
    // because even a draw without material sets it.
    const Case cases[] = {
        {"a draw without material", [](F&) {}, {{"bVertexColor", 1}}},
        {"no effect map 0 whatever the effect type",
         [](F& f) {
             // Only the second slot is filled, so type 9 has no base map to work with and the
             // effect stays 0.
             f.Map(GFXStageMaterial::kSlotEffectMap1);
             f.oMaterial.iTextureEffectType = 9;
         },
         {{"bVertexColor", 1}}},
        {"base map alone", [](F& f) { f.Effect(1, false); },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"the frame-buffer copy is a base map",
         [](F& f) {
             // No map type is set for slot 0: the frame-buffer flag alone has to make effect map 0
             // present.
             f.UseMaterial();
             f.oMaterial.bEffectMap0Framebuffer = 1;
             f.oMaterial.iTextureEffectType = 1;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"an effect map 0 override is a base map",
         [](F& f) {
             f.UseMaterial();
             f.oMaterial.iTextureEffectType = 1;
             // The slot in the material stays empty here too; the override's map type stands in
             // for it.
             f.oDevice.oInput.oOverrides.aMapTypes[Overrides::kMapEffectMap0] = GFXMaterialTypes::kTextureMapTypeMovie;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"modulate with effect map 1", [](F& f) { f.Effect(2, true); },
         {{"bVertexColor", 1}, {"eTextureEffect", 2}}},
        {"modulate without effect map 1", [](F& f) { f.Effect(2, false); },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"effect map 1 needs a second unit",
         [](F& f) {
             // One unit holds the base map only, so the two-map effect 10 is reduced to 1.
             f.Effect(10, true);
             f.oDevice.oCaps.iMaxTextureUnits = 1;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"vertex alpha blend with the colour stream",
         [](F& f) {
             // Effect 3 blends by vertex alpha and so depends on the colour stream. The next row
             // leaves the stream out and gets the base map alone.
             f.Effect(3, true);
             f.oDevice.bVertexColorStream = true;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 3}, {"bVertexColorOpacity", 1}}},
        {"vertex alpha blend without it", [](F& f) { f.Effect(3, true); },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"burst in the first light pass", [](F& f) { f.Effect(7, true); },
         {{"bVertexColor", 1}, {"eTextureEffect", 7}}},
        {"burst in an extra light pass",
         [](F& f) {
             // The same effect as in the row before; only the extra light pass turns it into the
             // base map.
             f.Effect(7, true);
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}}},
        {"types past 10 pass through", [](F& f) { f.Effect(12, false); },
         {{"bVertexColor", 1}, {"eTextureEffect", 12}}},
        {"alpha mode 2 drops effect map 1 on fixed function",
         [](F& f) {
             f.Effect(2, true);
             f.oDevice.oDraw.oMaterial.iEffectMap0AlphaMode = 2;
             // The factor belongs to effect map 1. Its absence from the expected fields shows that
             // it stays at 1 when the map is dropped.
             f.oMaterial.fEffectMap1Factor = 0.5f;
             f.oDevice.oInput.bProgrammableFragment = 0;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}, {"bEffectMap0AlphaMode2", 1}}},
        {"alpha mode 2 keeps it on programs",
         [](F& f) {
             f.Effect(2, true);
             f.oDevice.oDraw.oMaterial.iEffectMap0AlphaMode = 2;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 2}, {"bEffectMap0AlphaMode2", 1}}},
        {"alpha mode 3", [](F& f) {
             f.Effect(1, false);
             f.oDevice.oDraw.oMaterial.iEffectMap0AlphaMode = 3;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 1}, {"bEffectMap0AlphaMode3", 1}}},
        {"effect map 1 factor mixed with its override",
         [](F& f) {
             f.Effect(2, true);
             f.oMaterial.fEffectMap1Factor = 0.5f;
             // The material's 0.5 blended halfway to 1.0 gives 0.75, listed as -0.25. A factor
             // other than 1 also raises bEffectMap1Fade.
             f.Override(Overrides::kValueEffectMap1Factor, 1.0f, 0.5f);
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 2}, {"fEffectMap1Factor", -0.25}, {"bEffectMap1Fade", 1}}},
        {"lights per pixel",
         [](F& f) {
             f.PerPixel();
             f.oMaterial.bSharpDynLighting = 1;
             // This light carries the first-in-list flag and is counted twice: in nPntLights,
             // together with the one added below, and in nPntLightsFront.
             f.AddPassLight(GFXLight::kTypePoint, GFXLight::kFlagFirstInList);
             f.AddPassLights(1, 1, 2);
             // Colours are written red, green, blue, alpha, so this is green with zero alpha; one
             // channel is enough to switch specular on.
             f.oDevice.nPassSpecularColor = GFXColor(0x00FF0000u);
         },
         {{"bVertexColor", 1},
          {"nDirLights", 1},
          {"nPntLights", 2},
          {"nPntLightsFront", 1},
          {"nPntLights2", 2},
          {"bSharpLighting", 1},
          {"bPerPixelSpecular", 1}}},
        {"lights without diffuse or specular colour",
         [](F& f) {
             f.PerPixel();
             f.AddPassLights(1, 0, 0);
             // Only alpha is set. Black diffuse and no specular would make the light invisible, so
             // it is not counted at all.
             f.oDevice.nPassDiffuseColor = GFXColor(0x000000FFu);
         },
         {{"bVertexColor", 1}}},
        {"second point lights are not specular",
         [](F& f) {
             f.PerPixel();
             f.AddPassLights(0, 0, 1);
             // Even a white specular colour leaves bPerPixelSpecular at 0 when the pass has
             // nothing but second point lights.
             f.oDevice.nPassSpecularColor = GFXColor(0xFFFFFFFFu);
         },
         {{"bVertexColor", 1}, {"nPntLights2", 1}}},
        {"normal map with alpha on effect map 0 coordinates",
         [](F& f) {
             f.NormalMapped();
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotNormalMap] = kClip;
             // Format 5 sets bNormalMapAlpha, while the next row's format 4 does not.
             f.oMaterial.iNormalMapPixelFormat = 5;
             f.oMaterial.bNormalMapUseEffectMap0UVs = 1;
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}, {"bNormalMap", 1}, {"bNormalMapAlpha", 1},
          {"bNormalMapEM0Coords", 1}}},
        {"normal map without alpha", [](F& f) {
             f.NormalMapped();
             f.oMaterial.iNormalMapPixelFormat = 4;
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}, {"bNormalMap", 1}}},
        {"normal map weakened by its override",
         [](F& f) {
             f.NormalMapped();
             // Halfway from full strength to 0 gives a factor of 0.5, listed as -0.5, and the map
             // stays with its fade flag.
             f.Override(Overrides::kValueNormalStrength, 0.0f, 0.5f);
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}, {"bNormalMap", 1}, {"fNormalMapFactor", -0.5}, {"bNormalMapFade", 1}}},
        {"normal map removed by its override",
         [](F& f) {
             f.NormalMapped();
             // At amount 1 the factor reaches 0 and bNormalMap goes, but the factor and the fade
             // flag are still reported.
             f.Override(Overrides::kValueNormalStrength, 0.0f, 1.0f);
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}, {"fNormalMapFactor", -1.0}, {"bNormalMapFade", 1}}},
        {"normal map without tangents",
         [](F& f) {
             f.NormalMapped();
             f.oDevice.SetCurrentTangentBuffer(nullptr);
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}}},
        {"normal map with two units",
         [](F& f) {
             f.NormalMapped();
             // Two units are too few for a normal map, even though no other map is in use here.
             f.oDevice.oCaps.iMaxTextureUnits = 2;
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}}},
        {"specular map",
         [](F& f) {
             f.PerPixel();
             f.AddPassLights(1, 0, 0);
             f.Map(GFXStageMaterial::kSlotSpecularMap);
             f.oMaterial.bSpecularMapUseEffectMap0UVs = 1;
             // The smallest colour that is not black still counts as specular, which the specular
             // map depends on.
             f.oDevice.nPassSpecularColor = GFXColor(0x010101FFu);
         },
         {{"bVertexColor", 1}, {"nDirLights", 1}, {"bPerPixelSpecular", 1}, {"bSpecularMap", 1},
          {"bSpecularMapEM0Coords", 1}}},
        {"lightmap pre-lit", [](F& f) { f.LightMapped(2); },
         {{"bVertexColor", 1}, {"bLightMapPreLit", 1}}},
        {"lightmap pre-lit and in every pass", [](F& f) { f.LightMapped(4); },
         {{"bVertexColor", 1}, {"bLightMapPreLit", 1}, {"bLightMapEveryPass", 1}}},
        {"lightmap in every pass, extra light pass",
         [](F& f) {
             f.LightMapped(4);
             // In an extra light pass type 4 loses its pre-lit flag and keeps only the every-pass
             // one.
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {{"bVertexColor", 1}, {"bLightMapEveryPass", 1}}},
        {"lightmap without its coordinates in the vertex stage",
         [](F& f) {
             f.LightMapped(2);
             // Undoes the last step of LightMapped(): stream, texture and flag are still there,
             // yet no lightmap is configured.
             f.oDevice.oVPUConfig.bLightMapCoords = 0;
         },
         {{"bVertexColor", 1}}},
        {"screen-projected effect maps and the rectangle frame-buffer copy",
         [](F& f) {
             f.Effect(5, true);
             // Effect() has just filled this slot. Emptying it again leaves the frame-buffer copy
             // as the source of effect map 0, which bFramebufferRect needs besides the rectangle
             // capability.
             f.oMaterial.aMapTypes[GFXStageMaterial::kSlotEffectMap0] = 0;
             f.oMaterial.bEffectMap0Framebuffer = 1;
             f.oModifiers[0].iMappingType = f.oModifiers[1].iMappingType = 5;
             f.oMaterial.aModifiers[0] = &f.oModifiers[0];
             f.oMaterial.aModifiers[1] = &f.oModifiers[1];
             f.oDevice.oCaps.bRectangleTextures = 1;
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 5}, {"bEffectMap0Modifier5", 1}, {"bEffectMap1Modifier5", 1},
          {"bFramebufferRect", 1}}},
        {"planar modifiers are not projective",
         [](F& f) {
             f.Effect(2, true);
             // Mapping type 2 must not raise the Modifier5 flags that type 5 raises in the row
             // before.
             f.oModifiers[0].iMappingType = 2;
             f.oMaterial.aModifiers[0] = &f.oModifiers[0];
         },
         {{"bVertexColor", 1}, {"eTextureEffect", 2}}},
        {"fresnel",
         [](F& f) {
             f.UseMaterial();
             f.SetMaterialFlag(GFXDevice::DrawMaterial::kFlagFresnelOpacity);
             f.oMaterial.bFresnelInvOpacity = 1;
             // Only alpha is non-zero, and that is enough for bFresnelColor, unlike the diffuse
             // colour, where alpha alone does not count.
             f.oDevice.nPassFresnelColor = GFXColor(0x00000001u);
         },
         {{"bVertexColor", 1}, {"bFresnelOpacity", 1}, {"bFresnelInverse", 1}, {"bFresnelColor", 1}}},
        {"fresnel colour in an extra light pass",
         [](F& f) {
             f.oDevice.nPassFresnelColor = GFXColor(0xFFFFFFFFu);
             f.oDevice.oDraw.bExtraLightPass = 1;
         },
         {{"bVertexColor", 1}}},
        {"fog, alpha test and pass kinds",
         [](F& f) {
             f.oDevice.oDraw.bFog = 1;
             // The fog flag alone is not enough; the last row leaves the density out and gets no
             // bFog.
             f.oDevice.oDraw.fFogDensity = 0.1f;
             f.oDevice.oStageInput.bDepthNormalPass = f.oDevice.oStageInput.bShadowCasterPass = 1;
             f.oContext.oDesired.bAlphaTestEnabled = 1;
         },
         {{"bVertexColor", 1}, {"bFog", 1}, {"bAlphaTest", 1}, {"bDepthNormalPass", 1}, {"bShadowCasterPass", 1}}},
        {"fog without density", [](F& f) { f.oDevice.oDraw.bFog = 1; }, {{"bVertexColor", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The order matters: reset, then the row's changes, then the derivation, so that nothing
        // from an earlier row reaches the comparison.
        ResetInputs();
        c.fSetup(*this);
        ASSERT_TRUE(oDevice.SetupFPUConfig());
        EXPECT_EQ(NonNeutral(oDevice.oFPUConfig), c.oExpected);
    }
}

// Units are handed out without gaps: lightmap first, then base and effect, then normal and
// specular. Effects 5 and 10 put the effect map before the base map, so effect 10 with a lightmap
// gives lightmap 0, effect 1, base 2. The second half checks the textures that follow from such a
// layout.
TEST_F(GFXDeviceFragmentStage, ProgramTextureUnits) {
    typedef GFXDevice D;
    struct Case {
        u8 eEffect;
        bool bLightMap;
        bool bNormalMap;
        bool bSpecularMap;
        std::vector<D::StageMap> aMaps;
    };
    const Case cases[] = {
        {0, false, false, false, {}},
        {1, false, false, false, {D::kStageMapBase}},
        {1, true, true, true, {D::kStageMapLightMap, D::kStageMapBase, D::kStageMapNormal, D::kStageMapSpecular}},
        {2, false, false, false, {D::kStageMapBase, D::kStageMapEffect}},
        {9, true, false, true, {D::kStageMapLightMap, D::kStageMapBase, D::kStageMapEffect, D::kStageMapSpecular}},
        {5, false, true, false, {D::kStageMapEffect, D::kStageMapBase, D::kStageMapNormal}},
        {10, true, false, false, {D::kStageMapLightMap, D::kStageMapEffect, D::kStageMapBase}},
        {11, false, true, false, {D::kStageMapNormal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.eEffect));
        oDevice.oFPUConfig = GFXFPUConfig();
        oDevice.oFPUConfig.eTextureEffect = c.eEffect;
        // The lightmap column drives the every-pass flag; the pre-lit flag stays 0 throughout this
        // test.
        oDevice.oFPUConfig.bLightMapEveryPass = c.bLightMap;
        oDevice.oFPUConfig.bNormalMap = c.bNormalMap;
        oDevice.oFPUConfig.bSpecularMap = c.bSpecularMap;
        ASSERT_EQ(oDevice.AssignFragmentProgramUnits(), c.aMaps.size());
        // All units are checked, not just those handed out: the third row fills four and the next
        // only two, so units 2 and 3 must be emptied again.
        for (u32 unit = 0; unit < D::kStageUnitCount; ++unit)
            EXPECT_EQ(oDevice.aStageMaps[unit], unit < c.aMaps.size() ? c.aMaps[unit] : D::kStageMapNone) << unit;
    }

    // The units used get their maps' textures; those past them lose the textures they still hold.
    const u32 names[2] = {7, 8};
    // Leaves a texture on a unit that will be used and on two that will not, with a gap between
    // them.
    for (u32 unit : {0u, 2u, 5u}) oContext.SetUnitTexture(unit, &names[0], 1);
    // Cleared so that the count read at the end comes from SetupFPU_PFP() and not from the
    // assignments above.
    oContext.iTextureUnitsToApply = 0;
    GFXHardwareObject base = {{9}, 0};
    GFXRenderTexture baseTexture = {};
    baseTexture.hHardware = reinterpret_cast<GFXHardwareHandle>(&base);
    // Only the base map gets a texture. Effect 2 also uses unit 1, which therefore has to end up
    // null.
    oDevice.oDraw.aMapTextures[GFXStageMaterial::kSlotEffectMap0] = &baseTexture;
    oDevice.oFPUConfig = GFXFPUConfig();
    oDevice.oFPUConfig.eTextureEffect = 2;
    ASSERT_TRUE(oDevice.SetupFPU_PFP());
    // The texture is a local, so the device must not keep its address after the test.
    oDevice.oDraw.aMapTextures[GFXStageMaterial::kSlotEffectMap0] = nullptr;
    EXPECT_EQ(oContext.aTextureUnits[0].pTextureNames, base.aGLNames);
    EXPECT_EQ(oContext.aTextureUnits[1].pTextureNames, nullptr);
    EXPECT_EQ(oContext.aTextureUnits[2].pTextureNames, nullptr);
    EXPECT_EQ(oContext.aTextureUnits[2].iTargetFlags, 0);
    EXPECT_EQ(oContext.aTextureUnits[5].pTextureNames, nullptr);
    // Clearing unit 5 is the furthest change, so the number of units to apply is 5 + 1.
    EXPECT_EQ(oContext.iTextureUnitsToApply, 6u);
}

// Slots 0 to 3 are fixed and slot 4 is kept for fresnel. The lights follow from slot 5: three
// slots for a directional light, two for each point light, which makes 5 + 3 + 2 * 2 = 12 as the
// end of the dirty range.
TEST_F(GFXDeviceFragmentStage, ConstantSlotsOfOneDirectionalAndTwoPointLights) {
    GFXDevice::DrawInputs& draw = oDevice.oDraw;
    UseMaterial();
    draw.oMaterial.iShininess = 0;
    oDevice.nPassDiffuseColor = GFXColor(0x80FF40FFu);
    oDevice.nPassSpecularColor = GFXColor(0xFF000000u);
    oDevice.fPassOpacity = 0.5f;
    draw.cFogColor = GFXColor(0xFF8000FFu);
    draw.fFogDensity = 2.0f;
    oDevice.oInput.mView.CreateIdentity();
    // Element 12 shifts x by 10, which shows that point lights are moved into view space: x = 1
    // becomes 11 and x = -1 becomes 9.
    oDevice.oInput.mView.m[12] = 10.0f;
    // The length of 2 and the minus sign are deliberate inputs: the constant is expected
    // normalised and reversed, as (0, 0, 1).
    AddPassLight(GFXLight::kTypeDirectional, 0, 0xFFFFFFFFu, Vector3(0.0f, 0.0f, -2.0f));
    AddPassLight(GFXLight::kTypePoint, 0, 0xFF0000FFu, Vector3(1.0f, 2.0f, 3.0f), 0.25f);
    AddPassLight(GFXLight::kTypePoint, 0, 0x00FF00FFu, Vector3(-1.0f, 0.0f, 0.0f), 0.5f);
    // These counts have to match the lights added above, because SetupFPUConfig() is not run here
    // to derive them.
    oDevice.oFPUConfig.nDirLights = 1;
    oDevice.oFPUConfig.nPntLights = 2;
    oDevice.oFPUConfig.fEffectMap1Factor = 0.5f;
    oDevice.oFPUConfig.fNormalMapFactor = 0.75f;
    ASSERT_TRUE(oDevice.SetupFPU_PFP());

    const float r = 128.0f / 255.0f, b = 64.0f / 255.0f;
    struct Slot {
        u32 iSlot;
        u8 iSemantic;
        std::vector<float> aValue;
    };
    // Light colours are products with the pass diffuse colour: the red light keeps r = 128/255 and
    // the green one 1.0. The last argument of a point light comes back in w of both its slots. In
    // slot 1 the effect factor appears with both signs, followed by 1 and the normal map factor.
    const Slot slots[] = {
        {0, 2, {0, 0, 0, 0.5f}},
        {1, 0, {0.5f, -0.5f, 1.0f, 0.75f}},
        {2, 1, {1.0f, 128.0f / 255.0f, 0.0f, 2.0f * 1.442695f}},
        {3, 3, {1.0f, 0.0f, 0.0f, 1.0f}},
        // uFPLight0Dir, Half and Color.
        {5, 15, {0, 0, 1, 0}},
        {6, 16, {0, 0, 1, 0}},
        {7, 17, {r, 1.0f, b, 0}},
        // uFPLight1Pos and Color, uFPLight2Pos and Color.
        {8, 22, {11, 2, 3, 0.25f}},
        {9, 21, {r, 0, 0, 0.25f}},
        {10, 26, {9, 0, 0, 0.5f}},
        {11, 25, {0, 1.0f, 0, 0.5f}},
    };
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.iSlot);
        // The semantic identifies the constant and the slot only its place, so the two numbers
        // differ: slot 8 carries semantic 22 and slot 9 semantic 21.
        EXPECT_EQ(oContext.aFPConstantSemantics[slot.iSlot], slot.iSemantic);
        for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(FragmentConstant(slot.iSlot)[i], slot.aValue[i], 1e-5) << i;
    }
    // No fresnel constant, nothing after the last light.
    EXPECT_FALSE(oContext.aFPDirtySlots[0] & (1u << 4));
    EXPECT_EQ(oContext.iFPEndDirtySlot, 12u);
}

// Varies the inputs of constants 1 to 4 one at a time; fog colour, density, effect factor and
// viewport stay the same, so a changed value can be traced to the row's own setting.
TEST_F(GFXDeviceFragmentStage, FogShininessFresnelAndEffectConstants) {
    GFXDevice::DrawInputs& draw = oDevice.oDraw;
    struct Case {
        const char* szName;
        bool bExtraLightPass;
        u8 iShininess;
        float fShininessValue;
        float fShininessAmount;
        bool bFresnelOpacity;
        u8 eEffect;
        bool bFramebufferRect;
        std::vector<float> aFog;
        float fShininess;
        std::vector<float> aEffect;
    };
    const float kDensity = 0.5f * 1.442695f, kGreen = 128.0f / 255.0f;
    // Shininess is 128 times the value scaled to 0..1, but at least 1: 255 gives 128, and 0 or 1
    // gives 1. The override takes 1.0 halfway to 0.5, so 0.75 * 128 = 96. An extra light pass
    // blackens the fog colour and keeps its density.
    const Case cases[] = {
        {"first pass", false, 255, 0, 0, false, 1, false, {1, kGreen, 0, kDensity}, 128.0f, {0.5f, -0.5f, 1, 1}},
        {"extra light pass: black fog", true, 0, 0, 0, false, 1, false, {0, 0, 0, kDensity}, 1.0f, {0.5f, -0.5f, 1, 1}},
        {"shininess override", false, 255, 0.5f, 0.5f, true, 1, false, {1, kGreen, 0, kDensity}, 96.0f,
         {0.5f, -0.5f, 1, 1}},
        {"distortion of the rectangle copy", false, 1, 0, 0, false, 5, true, {1, kGreen, 0, kDensity}, 1.0f,
         {160.0f, -60.0f, 1, 1}},
        {"parallax of the rectangle copy", false, 1, 0, 0, false, 10, true, {1, kGreen, 0, kDensity}, 1.0f,
         {160.0f, -30.0f, 1, 1}},
        {"rectangle copy of another effect", false, 1, 0, 0, false, 2, true, {1, kGreen, 0, kDensity}, 1.0f,
         {0.5f, -0.5f, 1, 1}},
    };
    // For a rectangle copy the effect factors are scaled to pixels: effect 5 gives 0.5 * 320 = 160
    // and -0.5 * 120 = -60, and effect 10 halves the vertical one to -30. Effect 2 stays unscaled.
    // The unequal sides would reveal swapped axes.
    oContext.oDesired.iViewportWidth = 320;
    oContext.oDesired.iViewportHeight = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        UseMaterial();
        draw.bExtraLightPass = c.bExtraLightPass;
        draw.cFogColor = GFXColor(0xFF8000FFu);
        draw.fFogDensity = 0.5f;
        oDevice.nPassFresnelColor = GFXColor(0x10203040u);
        draw.oMaterial.iShininess = c.iShininess;
        oDevice.oInput.oOverrides.fShininess = c.fShininessValue;
        oDevice.oInput.oOverrides.fShininessAmount = c.fShininessAmount;
        oDevice.oFPUConfig = GFXFPUConfig();
        oDevice.oFPUConfig.bFresnelOpacity = c.bFresnelOpacity;
        oDevice.oFPUConfig.eTextureEffect = c.eEffect;
        oDevice.oFPUConfig.bFramebufferRect = c.bFramebufferRect;
        oDevice.oFPUConfig.fEffectMap1Factor = 0.5f;
        oDevice.oFPUConfig.fNormalMapFactor = 1.0f;
        // Without this, slot 4 would still look written in the rows after the one that uses
        // fresnel.
        for (u32& word : oContext.aFPDirtySlots) word = 0;
        ASSERT_TRUE(oDevice.SetupFPU_PFP());
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_NEAR(FragmentConstant(2)[i], c.aFog[i], 1e-5);
            // A wider tolerance than for the fog, because these values reach 160, where a float's
            // steps are coarser.
            EXPECT_NEAR(FragmentConstant(1)[i], c.aEffect[i], 1e-4);
        }
        EXPECT_NEAR(FragmentConstant(3)[3], c.fShininess, 1e-4);
        // Bit 4 stands for slot 4. The fresnel colour is set in every row, so the bit shows that
        // the configuration flag alone decides whether it is written.
        EXPECT_EQ((oContext.aFPDirtySlots[0] >> 4) & 1u, c.bFresnelOpacity ? 1u : 0u);
        if (c.bFresnelOpacity) {
            EXPECT_EQ(oContext.aFPConstantSemantics[4], 4);
            // Red 0x10 and alpha 0x40 are checked as 16/255 and 64/255.
            EXPECT_NEAR(FragmentConstant(4)[0], 16.0f / 255.0f, 1e-6);
            EXPECT_NEAR(FragmentConstant(4)[3], 64.0f / 255.0f, 1e-6);
        }
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
