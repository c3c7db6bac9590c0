// The fragment stage of a mesh pass: the fragment program configuration, and on the programmable
// path the texture units the program samples and its constants (effect, opacity, fog, specular,
// fresnel and up to 32 lights).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceStageTerms;

namespace {

// Fragment program constants: slot and semantic.
enum : u8 {
    // Semantic numbers and slot numbers differ. SetupFPU_PFP writes alpha to slot 0 with semantic
    // 2, the effect parameters to slot 1 with semantic 0 and fog to slot 2 with semantic 1, so
    // neither number can stand in for the other.
    kSemanticEffectParams = 0,
    kSemanticFogParams = 1,
    kSemanticAlphaParams = 2,
    kSemanticSpecular = 3,
    kSemanticFresnel = 4,
    // Each light owns four semantics from here on: light 2 has 23 to 26, its colour being 15 + 4 *
    // 2 + 2 = 25. The last of 32 lights ends at 142, which still fits the u8.
    kSemanticFirstLight = 15
};
// Offsets inside a light's four semantics. Directional lights use the first three and point lights
// the last two, so a program can tell from the semantics which kind a light is.
enum LightConstant : u8 { kLightDir = 0, kLightHalf = 1, kLightColor = 2, kLightPos = 3 };
// Slots 0 to 4 belong to the fixed constants. The fresnel slot 4 stays reserved even in a pass
// that doesn't set it.
const u32 kFirstLightSlot = 5;
const u32 kMaxProgramLights = 32;
// 1 / ln 2. Scaling the fog density by it turns a power of e into a power of 2: e^(-d * z) equals
// 2^(-d * kLog2E * z).
const float kLog2E = 1.442695f;

// Pixel formats of the texture codes that carry alpha.
bool HasAlphaChannel(u8 format) {
    // Codes are matched one by one, and a code that isn't listed counts as having no alpha.
    static const u8 kFormats[] = {3, 5, 7, 9, 12, 13, 20, 21, 26, 27, 28, 30, 31, 33, 36, 37};
    for (u8 withAlpha : kFormats)
        if (format == withAlpha) return true;
    return false;
}

// False without a material or when the map has no modifier, so callers need no null check of their
// own. The map index is 0 or 1, for effect map 0 or 1.
bool HasModifierOfType(const GFXDevice& device, u32 map, u8 type) {
    const GFXStageMaterial& material = device.oStageInput.oMaterial;
    return GetMaterial(device) && material.aModifiers[map] && material.aModifiers[map]->iMappingType == type;
}

// A light's colour tinted by the pass diffuse colour, each channel in 0..1.
void TintedColor(GFXColor light, GFXColor diffuse, float w, float out[4]) {
    // Two bytes multiply to at most 65025, and this factor brings the product back to 0..1: 255 *
    // 128 * k is about 0.502.
    const float k = 1.0f / (255.0f * 255.0f);
    out[0] = float(light.GetRed()) * float(diffuse.GetRed()) * k;
    out[1] = float(light.GetGreen()) * float(diffuse.GetGreen()) * k;
    out[2] = float(light.GetBlue()) * float(diffuse.GetBlue()) * k;
    out[3] = w;
}

// The slot is taken by reference and moves on with each call, so light constants lie packed
// without gaps, while the semantic depends only on the light's number and the kind of constant.
void SetLightConstant(GFXDeviceContext* context, u32& slot, u32 light, LightConstant which, const float value[4]) {
    context->SetFragmentProgramConstant(slot++, value, u8(kSemanticFirstLight + 4 * light + which));
}

}  // namespace

// The configuration comes first because the programmable path takes its texture units, light
// counts and factors from oFPUConfig.
bool GFXDevice::SetupFPU() {
    SetupFPUConfig();
    return oInput.bProgrammableFragment ? SetupFPU_PFP() : SetupFPU_FFP();
}

// Decides once per pass what the fragment stage does; AssignFragmentProgramUnits and SetupFPU_PFP
// then follow the flags without testing the inputs again. It reads the pass colours and the alpha
// test that SetupRS_AlphaBlending sets and the lightmap flag of oVPUConfig, so both must be up to
// date for this pass.
bool GFXDevice::SetupFPUConfig() {
    const DrawInputs& draw = oDraw;
    const GFXStageInputs& in = oStageInput;
    const GFXStageMaterial& stage = in.oMaterial;
    const DrawMaterial* material = GetMaterial(*this);
    GFXFPUConfig& config = oFPUConfig;
    const u32 d = oInput.aPassDirectionalLights.GetCount();
    const u32 p = oInput.aPassPointLights.GetCount();
    const u32 q = oInput.aPassSecondPointLights.GetCount();
    const u32 units = oCaps.iMaxTextureUnits;

    const bool lit = d + p + q > 0 && HasRGB(nPassDiffuseColor);
    // The second point list is left out here: a pass lit by that list alone gets diffuse light but
    // neither per-pixel specular nor a specular map.
    const bool specularLit = d + p > 0 && HasRGB(nPassSpecularColor);
    const bool perPixel = (lit || specularLit) && HasMaterialFlag(*this, DrawMaterial::kFlagPerPixelDynLighting) &&
                          draw.bPerPixelLightingAllowed;
    // Without per-pixel lighting the counts are 0, which makes the light loops in SetupFPU_PFP
    // send nothing.
    config.nDirLights = u8(perPixel ? d : 0);
    config.nPntLights = u8(perPixel ? p : 0);
    config.nPntLights2 = u8(perPixel ? q : 0);
    config.bSharpLighting = perPixel && stage.bSharpDynLighting;
    config.bVertexColorOpacity = bVertexColorStream && IsColorOpacity(*this);
    config.bFog = draw.bFog && draw.fFogDensity > 0.0f;
    const GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    config.bAlphaTest = context && context->oDesired.bAlphaTestEnabled;

    // The map only scales the specular term of per-pixel lights, so it takes a texture unit only
    // when there is such a term.
    config.bSpecularMap = (IsOverridden(*this, MaterialOverrides::kMapSpecularMap) ||
                           HasMap(*this, GFXStageMaterial::kSlotSpecularMap)) &&
                          units >= 3 && perPixel && specularLit;
    config.bSpecularMapEM0Coords = config.bSpecularMap && stage.bSpecularMapUseEffectMap0UVs;

    // Tangents are required because the normal read from the map has to be brought into the space
    // of the lights.
    const bool normalCandidate = HasNormalMap(*this) && units >= 3 && perPixel && draw.pTangentBuffer;
    config.bNormalMapEM0Coords = normalCandidate && stage.bNormalMapUseEffectMap0UVs;
    const float normalAmount = OverrideAmount(*this, MaterialOverrides::kValueNormalStrength);
    bool normalMap = normalCandidate;
    config.fNormalMapFactor = 1.0f;
    if (normalCandidate && normalAmount > 0.0f) {
        // Fades from full strength 1 towards the override's value by its amount: amount 0.5 and
        // value 0.2 give 0.5 * 0.2 + 0.5 = 0.6.
        config.fNormalMapFactor = normalAmount * OverrideValue(*this, MaterialOverrides::kValueNormalStrength) +
                                  (1.0f - normalAmount);
        // A strength of 0 switches the map off altogether, so it takes no texture unit.
        normalMap = config.fNormalMapFactor > 0.0f;
    }
    config.bNormalMap = normalMap;
    config.bNormalMapAlpha = normalMap && HasNormalMapTexture(*this) && HasAlphaChannel(stage.iNormalMapPixelFormat);
    config.bPerPixelSpecular = perPixel && specularLit;

    // Effect map 0 can come from an override, from the material's own texture or from the
    // framebuffer; the last needs no texture in the slot.
    const bool effectMap0Used = IsOverridden(*this, MaterialOverrides::kMapEffectMap0) ||
                                HasMap(*this, GFXStageMaterial::kSlotEffectMap0) ||
                                (material && stage.bEffectMap0Framebuffer);
    const u8 alphaMode = material ? material->iEffectMap0AlphaMode : 0;
    config.bEffectMap0AlphaMode2 = effectMap0Used && alphaMode == 2;
    config.bEffectMap0AlphaMode3 = effectMap0Used && alphaMode == 3;

    const bool effectMap1Used = IsEffectMap1Present(*this) && units > 1;
    // On the fixed-function path alpha mode 2 of effect map 0 rules out effect map 1, and the
    // effects below that need both maps then fall back.
    const bool effectMap1InUse =
        effectMap1Used && !(config.bEffectMap0AlphaMode2 && !oInput.bProgrammableFragment);
    config.fEffectMap1Factor = 1.0f;
    if (effectMap1InUse) {
        const float amount = OverrideAmount(*this, MaterialOverrides::kValueEffectMap1Factor);
        float factor = material ? stage.fEffectMap1Factor : 1.0f;
        // An override with amount 0 leaves the material's factor alone. With factor 0.8, amount
        // 0.25 and value 0.4 the result is 0.6 + 0.1 = 0.7.
        if (amount > 0.0f)
            factor = factor * (1.0f - amount) + amount * OverrideValue(*this, MaterialOverrides::kValueEffectMap1Factor);
        config.fEffectMap1Factor = factor;
    }

    config.bLightMapPreLit = false;
    config.bLightMapEveryPass = false;
    // A lightmap can only be sampled if the vertex stage passes its coordinates on, so the vertex
    // configuration decides first.
    if (oVPUConfig.bLightMapCoords) {
        const bool resources = draw.pLightMapTexture && draw.pLightMapCoordBuffer;
        // Left out of extra light passes: these add onto the image, and the baked light would be
        // counted again. The every-pass flag below has no such limit.
        config.bLightMapPreLit = resources && units >= 2 && IsPreLightingType(*this, 2, 4) && !draw.bExtraLightPass;
        config.bLightMapEveryPass = resources && IsPreLightingType(*this, 3, 4);
    }

    u8 effect = effectMap0Used ? GetTextureEffectType(*this) : 0;
    // Each listed effect combines effect map 0 with effect map 1. If its inputs are missing it
    // drops to effect 1, for which AssignFragmentProgramUnits binds the base map alone.
    switch (effect) {
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
            if (!effectMap1InUse) effect = 1;
            break;
        case 3:
            // Effect 3 also needs a vertex colour stream, not just the second map.
            if (!(bVertexColorStream && effectMap1InUse)) effect = 1;
            break;
        case 7:
            if (!(effectMap1InUse && !draw.bExtraLightPass)) effect = 1;
            break;
        default:
            break;
    }
    config.eTextureEffect = effect;

    config.bEffectMap0Modifier5 = effectMap0Used && HasModifierOfType(*this, 0, 5);
    config.bEffectMap1Modifier5 = IsEffectMap1Present(*this) && units > 1 && HasModifierOfType(*this, 1, 5);
    config.bFramebufferRect = effectMap0Used && material && stage.bEffectMap0Framebuffer && oCaps.bRectangleTextures;

    config.bFresnelOpacity = HasMaterialFlag(*this, DrawMaterial::kFlagFresnelOpacity);
    config.bFresnelInverse = material && stage.bFresnelInvOpacity;
    // The fresnel colour belongs to the base pass; each extra light pass would add it once more.
    config.bFresnelColor = nPassFresnelColor.GetAlpha() != 0 && !draw.bExtraLightPass;
    // Factors from 0.99 up count as unfaded: 0.995 leaves the flag off and 0.9 sets it. The exact
    // factor still reaches the program through the effect constant.
    config.bEffectMap1Fade = config.fEffectMap1Factor < 0.99f;
    config.bNormalMapFade = config.fNormalMapFactor < 0.99f;
    config.bDepthNormalPass = in.bDepthNormalPass;
    config.bShadowCasterPass = in.bShadowCasterPass;
    config.bVertexColor = true;
    config.bFresnelColor2 = 0;
    config.bNormalAsColor = 0;
    if (perPixel) {
        config.nPntLightsFront = CountFrontLights(oInput.aPassPointLights, config.nPntLights);
        config.nPntLights2Front = CountFrontLights(oInput.aPassSecondPointLights, config.nPntLights2);
    }
    return true;
}

// Fills aStageMaps from unit 0 without gaps and returns how many units are in use, at most five.
// The order is lightmap, base and effect, normal, specular, and the program has to sample in the
// same order. A lightmap, effect 5 and a normal map give lightmap 0, effect 1, base 2, normal 3,
// and the result 4.
u32 GFXDevice::AssignFragmentProgramUnits() {
    const FPUConfig& config = oFPUConfig;
    // Entries of the previous pass are wiped first, as this pass may fill fewer units.
    for (StageMap& map : aStageMaps) map = kStageMapNone;
    u32 count = 0;
    // Both lightmap modes share a single unit, so the later maps move up by one at most.
    if (config.bLightMapPreLit || config.bLightMapEveryPass) aStageMaps[count++] = kStageMapLightMap;
    switch (config.eTextureEffect) {
        case 1:
            aStageMaps[count++] = kStageMapBase;
            break;
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
            aStageMaps[count++] = kStageMapBase;
            aStageMaps[count++] = kStageMapEffect;
            break;
        // These two effects take the effect map before the base map. They are also the ones whose
        // effect constant SetupFPU_PFP scales to the viewport.
        case 5:
        case 10:
            aStageMaps[count++] = kStageMapEffect;
            aStageMaps[count++] = kStageMapBase;
            break;
        default:
            break;
    }
    if (config.bNormalMap) aStageMaps[count++] = kStageMapNormal;
    if (config.bSpecularMap) aStageMaps[count++] = kStageMapSpecular;
    return count;
}

void GFXDevice::ClearTextureUnitsFrom(u32 first, u32 unitCount) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context) return;
    // The device may report more units than the context keeps track of, so the smaller number
    // bounds the loop.
    const u32 end = unitCount < GFXDeviceContext::kTextureUnitCount ? unitCount : GFXDeviceContext::kTextureUnitCount;
    for (u32 unit = first; unit < end; ++unit) {
        // Units that hold nothing are passed over and don't raise the count of units to apply.
        if (!context->aTextureUnits[unit].pTextureNames) continue;
        context->SetUnitTexture(unit, nullptr, 0);
        // The count must reach past the highest cleared unit, or that unit's change would lie
        // outside the range to apply. It is only ever raised here: clearing unit 4 makes it at
        // least 5.
        if (context->iTextureUnitsToApply < unit + 1) context->iTextureUnitsToApply = unit + 1;
    }
}

bool GFXDevice::SetupFPU_PFP() {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context) return true;
    const DrawInputs& draw = oDraw;
    const FPUConfig& config = oFPUConfig;

    // The limits for fixed-function units and program image units can differ. Clearing up to the
    // larger one also reaches textures left behind by a pass on the other path.
    const u32 units = oCaps.iMaxTextureUnits > oCaps.iFPMaxImageUnits ? oCaps.iMaxTextureUnits : oCaps.iFPMaxImageUnits;
    const u32 used = AssignFragmentProgramUnits();
    SetupStageTextures(used);
    ClearTextureUnitsFrom(used, units);

    // Only w carries a value, the opacity worked out by SetupRS_AlphaBlending.
    const float alpha[4] = {0.0f, 0.0f, 0.0f, fPassOpacity};
    context->SetFragmentProgramConstant(0, alpha, kSemanticAlphaParams);

    float sx = 1.0f, sy = 1.0f;
    // Rectangle textures are addressed in texels instead of 0..1, so the offset is scaled to the
    // viewport. With 1280 x 720, effect 10 and factor 0.5, sy is halved to 360 and the constant
    // starts with 640, -180.
    if ((config.eTextureEffect == 5 || config.eTextureEffect == 10) && config.bFramebufferRect) {
        sx = float(context->oDesired.iViewportWidth);
        sy = float(context->oDesired.iViewportHeight);
        if (config.eTextureEffect == 10) sy *= 0.5f;
    }
    const float effect[4] = {sx * config.fEffectMap1Factor, -sy * config.fEffectMap1Factor, 1.0f,
                             config.fNormalMapFactor};
    context->SetFragmentProgramConstant(1, effect, kSemanticEffectParams);

    // Extra light passes fade to black: the base pass has already put the fog colour into the
    // image, so here fog may only dim the added light.
    const GFXColor fogColor = draw.bExtraLightPass ? GFXColor(0x000000FFu) : draw.cFogColor;
    const float fog[4] = {fogColor.GetRed() / 255.0f, fogColor.GetGreen() / 255.0f, fogColor.GetBlue() / 255.0f,
                          draw.fFogDensity * kLog2E};
    context->SetFragmentProgramConstant(2, fog, kSemanticFogParams);

    const MaterialOverrides& overrides = oInput.oOverrides;
    const DrawMaterial* material = GetMaterial(*this);
    const float shininessByte = material ? float(material->iShininess) : 0.0f;
    // Material byte and override are mixed in 0..1 and then scaled to 0..128. Byte 51 (0.2) with
    // override 1.0 at amount 0.5 gives 128 * (0.1 + 0.5) = 76.8. The constant below never goes
    // under 1.
    const float shininess = 128.0f * (shininessByte / 255.0f * (1.0f - overrides.fShininessAmount) +
                                      overrides.fShininess * overrides.fShininessAmount);
    const float specular[4] = {nPassSpecularColor.GetRed() / 255.0f, nPassSpecularColor.GetGreen() / 255.0f,
                               nPassSpecularColor.GetBlue() / 255.0f, shininess > 1.0f ? shininess : 1.0f};
    context->SetFragmentProgramConstant(3, specular, kSemanticSpecular);

    if (config.bFresnelColor || config.bFresnelOpacity || config.bFresnelInverse) {
        const GFXColor f = nPassFresnelColor;
        const float fresnel[4] = {f.GetRed() / 255.0f, f.GetGreen() / 255.0f, f.GetBlue() / 255.0f,
                                  f.GetAlpha() / 255.0f};
        context->SetFragmentProgramConstant(4, fresnel, kSemanticFresnel);
    }

    // Slots and light numbers run on through all three lists. Two directional lights and one point
    // light take slots 5 to 7, 8 to 10 and 11 to 12; the point light is number 2, so its position
    // has semantic 26.
    u32 slot = kFirstLightSlot;
    u32 light = 0;
    const Matrix44& view = oInput.mView;
    // The limit of 32 covers all lists together. Directional lights are served first, and whatever
    // exceeds the limit at the end is dropped.
    for (u32 i = 0; i < config.nDirLights && light < kMaxProgramLights; ++i, ++light) {
        const GFXLight* source = oInput.aPassDirectionalLights[i];
        // For a directional light vPosition holds the direction, so it is only rotated into view
        // space, without the translation.
        const Vector3 d = view.TransformVector33(source->vPosition).GetNormalized();
        // In view space the viewer lies along +z, and -d points to the light. The half vector is
        // their normalized sum: d = (0, -1, 0) gives about (0, 0.707, 0.707).
        const Vector3 h = (Vector3(0.0f, 0.0f, 1.0f) - d).GetNormalized();
        const float dir[4] = {-d.x, -d.y, -d.z, 0.0f};
        const float half[4] = {h.x, h.y, h.z, 0.0f};
        float color[4];
        TintedColor(source->cColor, nPassDiffuseColor, 0.0f, color);
        SetLightConstant(context, slot, light, kLightDir, dir);
        SetLightConstant(context, slot, light, kLightHalf, half);
        SetLightConstant(context, slot, light, kLightColor, color);
    }
    const Array<GFXLight*>* lists[2] = {&oInput.aPassPointLights, &oInput.aPassSecondPointLights};
    const u32 counts[2] = {config.nPntLights, config.nPntLights2};
    for (u32 list = 0; list < 2; ++list) {
        for (u32 i = 0; i < counts[list] && light < kMaxProgramLights; ++i, ++light) {
            const GFXLight* source = (*lists[list])[i];
            // Point lights need the full transform with translation, as this is a place and not a
            // direction.
            const Vector3 p = view.TransformVector34(source->vPosition);
            const float position[4] = {p.x, p.y, p.z, source->fInvRange};
            float color[4];
            TintedColor(source->cColor, nPassDiffuseColor, source->fInvRange, color);
            SetLightConstant(context, slot, light, kLightPos, position);
            SetLightConstant(context, slot, light, kLightColor, color);
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
