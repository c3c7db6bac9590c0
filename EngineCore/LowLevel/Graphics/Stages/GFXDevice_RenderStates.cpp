// The fixed render state of a mesh pass in the current context: matrices, fill mode and depth
// bias, culling, blending with the alpha and depth tests, fog, the colours of fixed-function
// lighting and its lights; on the way the pass colours and opacity that the stages read.
#include <cmath>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef GFXDevice::DrawMaterial Material;
using GFXDeviceStageTerms::MixOverride;

// Alpha is the lowest byte, so this is black with full alpha.
const GFXColor kOpaqueBlack(0x000000FFu);
const GFXColor kWhite(0xFFFFFFFFu);

// The pixel formats whose texels carry alpha.
bool FormatHasAlpha(u8 format) {
    // The same codes stand in HasAlphaChannel of the fragment stage. A new format with alpha has
    // to go into both lists, or blending and normal map alpha will treat it differently.
    static const u8 kFormats[] = {3, 5, 7, 9, 12, 13, 20, 21, 26, 27, 28, 30, 31, 33, 36, 37};
    for (const u8 f : kFormats) {
        if (f == format) return true;
    }
    return false;
}

u8 Channel(u32 rgba, u32 shift) { return u8(rgba >> shift); }

// Per channel, saturating at 255: a + b x scale / 255 (scale null: a + b).
GFXColor AddColors(GFXColor a, GFXColor b, const GFXColor* scale) {
    u32 rgba = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        s32 term = Channel(b.iRGBA, shift);
        // The product is cut down to a whole number, not rounded: 200 scaled by 128 is 100.39 and
        // becomes 100.
        if (scale) term = s32(float(term) / 255.0f * float(Channel(scale->iRGBA, shift)) / 255.0f * 255.0f);
        const s32 sum = Channel(a.iRGBA, shift) + (term < 0 ? 0 : (term > 255 ? 255 : term));
        rgba |= u32(sum > 255 ? 255 : sum) << shift;
    }
    return GFXColor(rgba);
}

// Red, green and blue doubled, saturating at 255; alpha kept.
GFXColor Doubled(GFXColor c) {
    // With its alpha cleared the second operand adds nothing to the alpha of the first: 0x80402010
    // becomes 0xFF804010, red having hit the limit.
    const GFXColor rgb(c.iRGBA & 0xFFFFFF00u);
    return AddColors(c, rgb, nullptr);
}

// Determinant of the upper 3 x 3 part. Its sign shows whether the model mirrors, its size how much
// it scales volume.
float Determinant33(const Matrix44& m) {
    return m.m[0] * (m.m[5] * m.m[10] - m.m[9] * m.m[6]) - m.m[4] * (m.m[1] * m.m[10] - m.m[9] * m.m[2]) +
           m.m[8] * (m.m[1] * m.m[6] - m.m[5] * m.m[2]);
}

}  // namespace

// SetupRS_AlphaBlending has to run before SetupRS_Material, which reads the pass diffuse and
// specular colours mixed there. Each step does nothing when there is no current context, and the
// result is true all the same.
bool GFXDevice::SetupRS() {
    SetupRS_Matrices();
    SetupRS_FillMode();
    SetupRS_CullMode();
    SetupRS_AlphaBlending();
    SetupRS_Fog();
    SetupRS_Material();
    SetupRS_Lights();
    return true;
}

bool GFXDevice::SetupRS_Matrices() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    // The flip below changes the context's copy only; oInput keeps the projection as it was given.
    context->mProjection = oInput.mProjection;
    // Mirrors the image vertically.
    if (oDraw.bVerticalFlip) {
        // Elements 4 to 6 change sign, so an m[5] of 1.5 becomes -1.5. Mirroring also reverses the
        // winding of triangles, which SetupRS_CullMode makes up for.
        for (u32 i = 4; i < 7; ++i) context->mProjection.m[i] = -context->mProjection.m[i];
    }
    context->mView = oInput.mView;
    context->mModel = oInput.mModel;
    return true;
}

bool GFXDevice::SetupRS_FillMode() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    context->SetState(Context::kBitLineWidth, &State::fLineWidth, oDraw.fLineWidth);
    // Wireframe enables the offset even if the bias is 0; a solid draw needs a bias of at least
    // kEpsilon in either direction.
    const bool offset = oDraw.bWireframe || std::fabs(oDraw.fDepthBias) >= kEpsilon;
    context->SetState(Context::kBitFillMode, &State::eFillMode,
                      u32(oDraw.bWireframe ? Context::kFillLines : Context::kFillSolid));
    context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, u32(offset));
    // The value returns to 0 along with the switch, so no bias of an earlier draw stays in the
    // state.
    context->SetState(Context::kBitPolygonOffsetValue, &State::fPolygonOffset, offset ? oDraw.fDepthBias : 0.0f);
    if (offset)
        context->SetState(Context::kBitPolygonOffsetSlope, &State::bPolygonOffsetSlope,
                          u32(oDraw.bSlopeScaledDepthBias != 0));
    return true;
}

bool GFXDevice::SetupRS_CullMode() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    const Material* material = oDraw.pMaterial ? &oDraw.oMaterial : nullptr;
    const bool inverted = oDraw.bInvertedCulling != 0;
    // Double-sided materials are drawn without culling, except under inverted culling, which needs
    // one side removed in any case.
    const bool cull = !(material && (material->iFlags & Material::kFlagDoubleSided) && !inverted);
    float d = Determinant33(oInput.mModel);
    if (oDraw.bVerticalFlip) d = -d;
    // Mirroring and inversion each swap the culled side, and two swaps cancel out. A model scaled
    // by (-1, 1, 1) has d = -1 and culls front faces; with a vertical flip added, d is 1 and back
    // faces are culled again.
    const bool back = (d >= 0.0f) != inverted;
    // Doubling a model in all directions gives a determinant of 8, so it counts as scaled, and
    // fixed-function lighting then has its normals brought back to unit length.
    bScaledModel = std::fabs(d - 1.0f) >= kEpsilon;
    context->SetState(Context::kBitCullFace, &State::bCullFace, u32(cull));
    context->SetState(Context::kBitCullMode, &State::eCullMode, u32(back ? Context::kCullBack : Context::kCullFront));
    context->SetState(Context::kBitNormalize, &State::bNormalize, u32(!oInput.bProgrammableVertex && bScaledModel));
    return true;
}

// Besides the depth, blend and alpha test states this works out the pass colours, the pass opacity
// and the blending flags, which the later steps and the fragment stage read.
bool GFXDevice::SetupRS_AlphaBlending() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    const Material* material = oDraw.pMaterial ? &oDraw.oMaterial : nullptr;
    const MaterialOverrides& overrides = oInput.oOverrides;
    const bool extraPass = oDraw.bExtraLightPass != 0;

    // Depth: read when allowed and wanted; written when allowed, wanted and not adding light.
    const bool read = oInput.bDepthTest && (!material || (material->iFlags & Material::kFlagDepthTest));
    const bool write =
        oInput.bDepthWrite && (!material || ((material->iFlags & Material::kFlagDepthWrite) && !extraPass));
    // With the depth test disabled OpenGL writes no depth either. A material that writes without
    // testing therefore gets the test enabled with a comparison that always passes.
    context->SetState(Context::kBitDepthTest, &State::bDepthTest, u32(material ? read || write : read));
    context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, u32(write));
    context->SetState(Context::kBitDepthFunc, &State::eDepthFunc,
                      u32(material && write && !read ? Context::kCompareAlways : Context::kCompareLessEqual));

    bool blend = false, alphaTest = false;
    u32 source = Context::kBlendSrcAlpha, destination = Context::kBlendInvSrcAlpha;
    float reference = 0.0f;
    if (!material) {
        fPassOpacity = 1.0f;
        bPassBlending = false;
        bBaseTextureAlpha = false;
    } else {
        const u32 flags = material->iFlags;
        // The override's alpha serves as its weight: 51 means 51 / 255, a share of 0.2.
        nPassDiffuseColor =
            MixOverride(material->cDiffuse, overrides.aColors[2], overrides.aColors[2].GetAlpha() / 255.0f);
        nPassSpecularColor =
            MixOverride(material->cSpecular, overrides.aColors[3], overrides.aColors[3].GetAlpha() / 255.0f);
        // Fresnel has a separate amount because its alpha is a value in its own right: the
        // fragment stage tests it and sends it to the program.
        nPassFresnelColor = MixOverride(material->cFresnel, overrides.cFresnelColor, overrides.fFresnelAmount);
        const float* opacity = overrides.aValues[MaterialOverrides::kValueOpacity];
        // Mixes the material's opacity with the override and then applies the draw's multiplier:
        // opacity byte 255, override 0.5 at weight 0.5 and multiplier 0.8 give 0.75 * 0.8 = 0.6.
        fPassOpacity =
            (material->iOpacity / 255.0f * (1.0f - opacity[1]) + opacity[1] * opacity[0]) * oDraw.fOpacityMultiplier;
        const bool baseAlpha = FormatHasAlpha(material->iBaseTextureFormat);
        // Texture alpha acts as opacity in alpha mode 0 only. In mode 1 it can feed the alpha test
        // further down.
        bBaseTextureAlpha = baseAlpha && material->iEffectMap0AlphaMode == 0;
        bPassBlending = fPassOpacity < 1.0f || bBaseTextureAlpha ||
                        (flags & (Material::kFlagFresnelOpacity | Material::kFlagVertexAlphaOpacity));

        const bool tested = (flags & Material::kFlagAlphaTest) != 0;
        const bool additive = (flags & Material::kFlagAdditiveBlending) != 0;
        if (tested) {
            const float* override = overrides.aValues[MaterialOverrides::kValueAlphaReference];
            reference = material->iAlphaReference / 255.0f;
            // Byte 51 gives 0.2; an override of 0.6 at weight 0.5 moves the reference to 0.1 + 0.3
            // = 0.4.
            if (override[1] > 0.0f) reference = reference * (1.0f - override[1]) + override[1] * override[0];
        }
        if (bPassBlending || extraPass) {
            blend = true;
            // The source factor remains source alpha, so the added light is still weighted by
            // opacity.
            if (additive || extraPass) destination = Context::kBlendOne;
            // With a reference near 0 the test only rejects pixels of zero alpha. Those add
            // nothing to a blended image but would still write depth, so the test is worth having
            // only when depth is written.
            alphaTest = tested && (reference >= kEpsilon || write);
        } else if (additive) {
            blend = true;
            // No opacity is involved on this branch, so the colour is added in full.
            source = destination = Context::kBlendOne;
        } else if (baseAlpha && material->iEffectMap0AlphaMode == 1) {
            // The test runs here even without the material's alpha test flag. The reference is
            // then 0, and any pixel with alpha above 0 passes.
            alphaTest = true;
        }
    }
    context->SetState(Context::kBitBlend, &State::bBlend, u32(blend));
    // Factors matter only while blending is on, so an opaque pass leaves them as they are and
    // saves state changes.
    if (blend) {
        context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, source);
        context->SetState(Context::kBitBlendDst, &State::eBlendDst, destination);
    }
    context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, u32(alphaTest));
    if (alphaTest) {
        context->SetState(Context::kBitAlphaFunc, &State::eAlphaFunc, u32(Context::kCompareGreater));
        context->SetState(Context::kBitAlphaRef, &State::fAlphaRef, reference);
    }
    return true;
}

bool GFXDevice::SetupRS_Fog() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    // Height fog is available on the programmable vertex path only; on the fixed path such a draw
    // gets no fog at all.
    const bool fog = oDraw.bFog && oDraw.fFogDensity > 0.0f && (!oDraw.bHeightFog || oInput.bProgrammableVertex);
    context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, u32(fog));
    if (!fog) return true;
    context->SetState(Context::kBitFogDensity, &State::fFogDensity, oDraw.fFogDensity);
    // In a pass that adds light, a coloured fog would be added to the image once per light pass.
    // Black only weakens the light with distance.
    context->SetState(Context::kBitFogColor, &State::cFogColor, oDraw.bExtraLightPass ? kOpaqueBlack : oDraw.cFogColor);
    context->SetState(Context::kBitFogParam0, &State::fFogParam0, oDraw.aFogParams[0]);
    context->SetState(Context::kBitFogParam1, &State::fFogParam1, oDraw.aFogParams[1]);
    return true;
}

bool GFXDevice::SetupRS_Material() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    const Material* material = oDraw.pMaterial ? &oDraw.oMaterial : nullptr;
    const bool lit = oInput.aPassDirectionalLights.GetCount() + oInput.aPassPointLights.GetCount() +
                         oInput.aPassSecondPointLights.GetCount() >
                     0;
    // Flat shading is enough for a draw with neither material nor lights, as it has one constant
    // colour.
    context->SetState(Context::kBitShadeModel, &State::eShadeModel,
                      u32(material || lit ? Context::kShadeSmooth : Context::kShadeFlat));
    if (!material) {
        if (!lit) {
            context->SetState(Context::kBitCurrentColor, &State::cCurrentColor, GFXColor(0x808080FFu));
            return true;
        }
        // Lights without a material act on plain white, and with emission and ambient at black
        // they are the only source of brightness.
        context->SetState(Context::kBitEmissive, &State::cEmissive, kOpaqueBlack);
        context->SetState(Context::kBitAmbient, &State::cAmbient, kOpaqueBlack);
        context->SetState(Context::kBitDiffuse, &State::cDiffuse, kWhite);
        context->SetState(Context::kBitSpecular, &State::cSpecular, kWhite);
        context->SetState(Context::kBitShininess, &State::iShininess, s32(1));
        return true;
    }

    const MaterialOverrides& overrides = oInput.oOverrides;
    // Pre-lit colours or lightmaps replace the emission.
    const bool preLit = (material->iFlags & Material::kFlagPreLightingReceiver) != 0;
    // A lightmap counts only if both its texture and its coordinates are there.
    const bool lightMapped = oDraw.pLightMapTexture && oDraw.pLightMapCoordBuffer;
    GFXColor emission(0u);
    // A receiver of pre-lighting keeps its normal emission as long as the draw brings neither a
    // colour buffer nor a complete lightmap; otherwise it would come out black where no light
    // reaches it.
    if (!preLit || (!oDraw.pColorBuffer && !lightMapped)) {
        const GFXColor emissive =
            MixOverride(material->cEmissive, overrides.aColors[0], overrides.aColors[0].GetAlpha() / 255.0f);
        const GFXColor ambient =
            MixOverride(material->cAmbient, overrides.aColors[1], overrides.aColors[1].GetAlpha() / 255.0f);
        // Scene ambient is folded into the emission, which is why the ambient state is set to 0
        // further down.
        emission = AddColors(emissive, ambient, &oInput.cSceneAmbient);
    }
    GFXColor diffuse = nPassDiffuseColor;
    // Without a way to scale texels by 2 the lighting colours are doubled instead.
    if (!oCaps.bTextureEnvCombine && !oCaps.bTextureEnvModulate2x && !oCaps.bFragmentPrograms) {
        emission = Doubled(emission);
        diffuse = Doubled(diffuse);
    }
    context->SetState(Context::kBitEmissive, &State::cEmissive, emission);
    if (!lit) {
        // With lighting off the current colour is what gets drawn, so it takes over the emission.
        context->SetState(Context::kBitCurrentColor, &State::cCurrentColor, emission);
        return true;
    }
    const float amount = overrides.fShininessAmount;
    // Cut to a whole number in 0..128: byte 128 without an override gives 64.25 and so 64. Results
    // below 1 are raised to 1 when the state is set.
    const s32 shininess =
        s32(128.0f * (material->iShininess / 255.0f * (1.0f - amount) + overrides.fShininess * amount));
    context->SetState(Context::kBitAmbient, &State::cAmbient, GFXColor(0u));
    context->SetState(Context::kBitDiffuse, &State::cDiffuse, diffuse);
    // The driver takes the specular colour without its alpha (where an override's fade leaves its
    // weight): colours that differ only there are one state, not sent again.
    context->SetState(Context::kBitSpecular, &State::cSpecular, GFXColor(nPassSpecularColor.iRGBA & 0xFFFFFF00u));
    context->SetState(Context::kBitShininess, &State::iShininess, shininess < 1 ? s32(1) : shininess);
    context->SetState(Context::kBitCurrentColor, &State::cCurrentColor, diffuse);
    return true;
}

bool GFXDevice::SetupRS_Lights() {
    Context* context = Context::GetCurrent();
    if (!context) return true;
    const Material* material = oDraw.pMaterial ? &oDraw.oMaterial : nullptr;
    const bool lit = oInput.aPassDirectionalLights.GetCount() + oInput.aPassPointLights.GetCount() +
                         oInput.aPassSecondPointLights.GetCount() >
                     0;
    const bool perPixel = oInput.bProgrammableFragment && material &&
                          (material->iFlags & Material::kFlagPerPixelDynLighting) && oDraw.bPerPixelLightingAllowed;
    // Per-pixel lights are handled by the fragment program; leaving fixed-function lighting on
    // would apply the same lights a second time.
    context->SetState(Context::kBitLighting, &State::bLighting, u32(lit && !perPixel));
    // The context's light lists are left alone here and may still hold lights of an earlier pass,
    // which the disabled lighting state ignores.
    if (!lit || perPixel) return true;

    // In the object's own space.
    const Matrix44& inverse = oInput.mInverseModel;
    context->aDirLights.RemoveAll(false);
    context->aPntLights.RemoveAll(false);
    for (u32 i = 0; i < oInput.aPassDirectionalLights.GetCount(); ++i) {
        const GFXLight* light = oInput.aPassDirectionalLights[i];
        // A directional light's position vector is its direction.
        const Vector3 direction = inverse.TransformVector33(light->vPosition);
        // Turned around so that the vector points from the surface to the light.
        context->aDirLights.Add({light->cColor, Vector3(-direction.x, -direction.y, -direction.z)});
    }
    // Both point lists end up in one context list, the first list's lights ahead of the second's.
    for (const Array<GFXLight*>* list : {&oInput.aPassPointLights, &oInput.aPassSecondPointLights}) {
        for (u32 i = 0; i < list->GetCount(); ++i) {
            const GFXLight* light = (*list)[i];
            // The inverse model matrix takes the light into object space: for a model moved by
            // (10, 0, 0) a light at (12, 0, 0) is stored at (2, 0, 0).
            context->aPntLights.Add({light->cColor, inverse.TransformVector34(light->vPosition), light->fInvRange});
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
