// The per-draw setup of one mesh subset of the opaque or alpha queue: the state of the draw
// handed to the device field by field, with the level of detail, the lightmap's unindexed
// fallback and the fading of normal mapping and specular light on small objects.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Readies the device for one queue entry and leaves the draw call itself to the caller.
// SetupShapeDraw chooses buffers, lights, projectors, fog and material, and returns false for an
// entry that cannot be drawn. The material overrides are built in a fixed order: reset, the
// instance's values, the faded specular colour, then the attenuated normal strength, as the later
// steps replace or rescale what the earlier ones wrote. This state lives in the device and carries
// over from entry to entry, so ReleaseShapeDrawState has to follow the last draw of a queue.
const float kShapeEpsilon = 1e-6f;
const float kAlmostOne = 0.999999f;

typedef GFXDevice::MaterialOverrides Overrides;
typedef GFXMeshInstance::OverriddenParams Params;

// A divisor near zero gives 0. Both fades divide by fadeSize - minSize, which is zero when a scene
// sets the two sizes alike; a shape exactly at that size then counts as fully faded.
float GuardedShapeRatio(float a, float b) { return std::fabs(b) < kShapeEpsilon ? 0.0f : a / b; }

u8 Channel(u32 rgba, u32 shift) { return u8(rgba >> shift); }

// Each colour channel of a moved towards b by w / 255, integer arithmetic.
GFXColor Towards(GFXColor a, GFXColor b, u32 w) {
    u32 out = 0;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        // Signed, so that y - x may be negative: from 200 towards 100 with w = 128, -100 * 128 /
        // 255 gives -50 and the channel becomes 150.
        const s32 x = Channel(a.iRGBA, shift), y = Channel(b.iRGBA, shift);
        out |= u32(u8(x + (y - x) * s32(w) / 255)) << shift;
    }
    // The alpha of a is kept; that of b has already served the caller as the weight w.
    return GFXColor(out | a.GetAlpha());
}

// Binds only what differs from the current binding.
template <typename Buffer>
void Bind(GFXDevice& device, Buffer* current, Buffer* wanted, void (GFXDevice::*set)(Buffer*)) {
    if (current != wanted) (device.*set)(wanted);
}

// An instance can bring a normal map to a material that has none, so its override counts too, but
// only with both the flag and a map source present.
bool NeedsTangents(const GFXMaterial* material, const Params* params) {
    if (Renderer::MaterialNeedsTangents(material)) return true;
    return params && (params->iFlags & GFXMeshInstance::kOverrideNormalMap) &&
           params->aMapSources[GFXMeshInstance::kMapNormal];
}

// The instance's overrides of one subset as the device's overrides (after a reset).
void FillOverrides(Overrides& out, const Params& in) {
    const u16 flags = in.iFlags;
    // This is the slot order of aColors. SetupShapeDraw relies on it when it writes the faded
    // specular colour to slot 3.
    const u16 colourFlags[4] = {GFXMeshInstance::kOverrideEmissive, GFXMeshInstance::kOverrideAmbient,
                                GFXMeshInstance::kOverrideDiffuse, GFXMeshInstance::kOverrideSpecular};
    const GFXColor colours[4] = {in.cEmissive, in.cAmbient, in.cDiffuse, in.cSpecular};
    for (u32 i = 0; i < 4; ++i)
        if (flags & colourFlags[i]) out.aColors[i] = colours[i];
    // No flag is tested for these: each value goes over together with its amount. Bytes are
    // brought to the range 0 to 1, so 51 becomes 0.2.
    out.cFresnelColor = in.cFresnel;
    out.fFresnelAmount = in.fFresnelFactor;
    out.fShininess = in.iShininess / 255.0f;
    out.fShininessAmount = in.iShininessFactor / 255.0f;

    // Indexed by map like aMapSources, so a new map kind needs its flag added here before
    // kMapCount may grow past four.
    const u16 mapFlags[4] = {GFXMeshInstance::kOverrideBaseMap, GFXMeshInstance::kOverrideEffectMap,
                             GFXMeshInstance::kOverrideNormalMap, GFXMeshInstance::kOverrideSpecularMap};
    for (u32 map = 0; map < GFXMeshInstance::kMapCount; ++map) {
        Resource* source = in.aMapSources[map];
        if (!(flags & mapFlags[map]) || !source || in.aMapTypes[map] == GFXMeshInstance::kMapTypeUnknown) continue;
        // The overrides hold a reference of their own, which ClearColourAndMapOverrides gives back
        // when it empties the slot. Storing the pointer without it would release a reference the
        // instance still counts on.
        source->AddRef();
        out.aMaps[map] = source;
        out.aMapTypes[map] = in.aMapTypes[map];
    }

    // In aValues the first number is the value and the second its weight.
    if (flags & GFXMeshInstance::kOverrideOpacity) {
        out.aValues[Overrides::kValueOpacity][0] = in.fOpacity;
        out.aValues[Overrides::kValueOpacity][1] = in.fOpacityFactor;
    }
    if (flags & GFXMeshInstance::kOverrideAlphaRef) {
        out.aValues[Overrides::kValueAlphaReference][0] = in.fAlphaRef;
        out.aValues[Overrides::kValueAlphaReference][1] = in.fAlphaRefFactor;
    }
    // These pairs are copied whatever the flags say. For the normal strength a factor of 0 makes
    // the value count for nothing in AttenuateNormalMapping.
    out.aValues[Overrides::kValueEffectMap1Factor][0] = in.fEffectIntensity;
    out.aValues[Overrides::kValueEffectMap1Factor][1] = in.fEffectIntensityFactor;
    out.aValues[Overrides::kValueNormalStrength][0] = in.fNormalMapIntensity;
    out.aValues[Overrides::kValueNormalStrength][1] = in.fNormalMapIntensityFactor;

    // Effect map 0 is the scripts' base map, effect map 1 their effect map.
    const struct {
        // Flags and values side by side, so that one loop serves both maps; an iRotation of 0
        // marks the map whose rotation has no flag.
        u16 iOffset, iScale, iRotation;
        const Vector2 *pOffset, *pScale;
        const Vector3* pRotation;
    } mappings[2] = {{GFXMeshInstance::kOverrideBaseMapUVOffset, GFXMeshInstance::kOverrideBaseMapUVScale,
                      GFXMeshInstance::kOverrideBaseMapUVRotation, &in.vBaseMapUVOffset, &in.vBaseMapUVScale,
                      &in.vBaseMapUVRotation},
                     {GFXMeshInstance::kOverrideEffectMapUVOffset, GFXMeshInstance::kOverrideEffectMapUVScale, 0,
                      &in.vEffectMapUVOffset, &in.vEffectMapUVScale, &in.vEffectMapUVRotation}};
    for (u32 map = 0; map < 2; ++map) {
        if (flags & mappings[map].iOffset) {
            out.aMappingOffsets[map][0] = mappings[map].pOffset->x;
            out.aMappingOffsets[map][1] = mappings[map].pOffset->y;
            out.aMappingInUse[map][Overrides::kInUseOffset] = 1;
        }
        if (flags & mappings[map].iScale) {
            out.aMappingScales[map][0] = mappings[map].pScale->x;
            out.aMappingScales[map][1] = mappings[map].pScale->y;
            out.aMappingInUse[map][Overrides::kInUseScale] = 1;
        }
        // The effect map's turn has no flag: its angle says whether it is in force.
        const Vector3& rotation = *mappings[map].pRotation;
        const bool rotated =
            mappings[map].iRotation ? (flags & mappings[map].iRotation) != 0 : std::fabs(rotation.z) > kShapeEpsilon;
        if (rotated) {
            out.aMappingRotations[map][0] = rotation.x;
            out.aMappingRotations[map][1] = rotation.y;
            out.aMappingRotations[map][2] = rotation.z;
            out.aMappingInUse[map][Overrides::kInUseRotation] = 1;
        }
    }
}

// Folds the attenuation into the normal strength override: what is left of the normal mapping
// is scaled by 1 - attenuation.
void AttenuateNormalMapping(Overrides& out, float attenuation) {
    // At full size the pair stays exactly as the reset or FillOverrides left it.
    if (attenuation <= 0.0f) return;
    float* strength = out.aValues[Overrides::kValueNormalStrength];
    const float amount = strength[1], value = strength[0];
    // The pair is read as a blend from the material's strength to the value by the amount, and
    // both parts must shrink alike. With amount 0.5, value 0.6 and attenuation 0.5, combined is
    // 0.75 and the new value 0.15 / 0.75 = 0.2. A material strength of 1 gave 0.8 before and gives
    // 0.25 + 0.15 = 0.4 now, which is half.
    const float combined = amount + (1.0f - amount) * attenuation;
    // An amount from 0 to 1 with an attenuation above 0 keeps combined above 0; the test guards
    // the division for amounts outside that range.
    strength[0] = combined > 0.0f ? amount * value * (1.0f - attenuation) / combined : 0.0f;
    strength[1] = combined;
}
}  // namespace

bool Renderer::MaterialNeedsTangents(const GFXMaterial* material) {
    const u32 normalMap = GFXMaterial::kFlagNormalMapTexture | GFXMaterial::kFlagNormalMapTextureClip;
    return material &&
           ((material->GetMainFlags() & normalMap) || material->GetTextureEffectType() == GFXMaterial::kEffectParallax);
}

// Here 1 means no normal mapping left and 0 means all of it. With minSize 0.1 and fadeSize 0.3, a
// size of 0.15 is a quarter of the way up and gives 0.75.
float Renderer::ComputeNormalMapAttenuation(float screenSize, float minSize, float fadeSize) {
    if (screenSize < minSize) return 1.0f;
    if (screenSize > fadeSize) return 0.0f;
    return 1.0f - GuardedShapeRatio(screenSize - minSize, fadeSize - minSize);
}

// Returns the fade as a specular override whose alpha is its weight, so the material itself stays
// unchanged. On false, result is not written and the instance's own override remains in force.
bool Renderer::ComputeSpecularFade(float screenSize, float minSize, float fadeSize, GFXColor material,
                                   GFXColor instanceOverride, GFXColor& result) {
    if (screenSize > fadeSize) return false;
    const float c = screenSize < minSize ? 0.0f : GuardedShapeRatio(screenSize - minSize, fadeSize - minSize);
    if (c >= kAlmostOne) return false;
    const float kept = 1.0f - c;
    const u32 v = u32(kept * 255.0f);
    // Without an instance override, black with weight v is enough. Sizes 0.1 to 0.3 and a screen
    // size of 0.25 give c = 0.75 and v = 63, which moves the material's colour about a quarter of
    // the way to black.
    if (instanceOverride.GetAlpha() == 0) {
        result = GFXColor(v > 255 ? 255u : v);
        return true;
    }
    const float weight = instanceOverride.GetAlpha() / 255.0f;
    // One override slot cannot hold both the instance's colour and the fade to black. The
    // instance's colour is therefore blended with the material's here, darkened below and returned
    // at full weight.
    GFXColor moved = material;
    if (weight > kAlmostOne)
        moved = instanceOverride;
    else if (weight >= kShapeEpsilon)
        moved = Towards(material, instanceOverride, instanceOverride.GetAlpha());
    if (kept > kAlmostOne) {
        result = GFXColor(255u);
        return true;
    }
    u32 out = 0;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const u32 x = Channel(moved.iRGBA, shift);
        // Darkens by v / 255 in integers: 200 with v = 63 loses 12600 / 255 = 49 and becomes 151.
        out |= (x - x * v / 255) << shift;
    }
    result = GFXColor(out | 255u);
    return true;
}

bool Renderer::SetupShapeDraw(Object* camera, const RenderInfo& entry) {
    GFXMeshInstance* instance = entry.pMeshInstance;
    GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    // This return and the one for bad indices come before the first write to the device, so a
    // refused entry leaves the state of the previous one in place.
    if (!mesh || entry.iSubset >= mesh->GetSubsetCount() || !entry.pObject) return false;
    const u32 k = entry.iSubset;
    GFXMeshSubset* subset = mesh->GetSubsetAt(k);
    GFXMaterial* material = entry.pMaterial;
    const float s = entry.fScreenSize;
    // The instance's dynamic indices serve only at a screen size of 1 or more; below that the
    // subset picks its level of detail by the size.
    GFXIndexBuffer* indices =
        (s >= 1.0f && instance->GetRuntimeDynamicIB(k)) ? instance->GetRuntimeDynamicIB(k) : subset->ChooseIB(s);
    // Indices a script wrote past the vertices would have the draw read past them.
    if (subset->IndexesPastVertices(indices)) return false;
    GFXDevice& device = *pDevice;
    GFXDevice::DrawInputs& draw = device.oDraw;
    const Params* params =
        (instance->GetFlags() & GFXMeshInstance::kFlagHasOverrides) ? instance->GetOverriddenParams(k) : nullptr;

    instance->UpdateRenderingTime();
    SetupModelMatrix(camera, entry.pObject, instance);
    SetupSkinning(mesh, instance, subset);

    // Emptied even when the material takes no dynamic light, or the lights of the previous entry
    // would still apply to this one.
    device.EmptyLightLists();
    if (material && (material->GetMainFlags() & GFXMaterial::kFlagDynLightingReceiver))
        SetupLighting(entry.pObject, subset, instance->GetLightMask());
    device.oInput.aProjectors.RemoveAll(false);
    draw.bProjectorsEnabled = SetupProjectors(entry.pObject, nullptr, instance->GetProjectorMask());

    // Fog: the material's switch over the scene's kinds; height fog alone reaches only a subset
    // reaching below the fog level.
    const bool fog = material && (material->GetMainFlags() & GFXMaterial::kFlagFog);
    if (bHeightFog && !bDistanceFog) {
        draw.bFog = draw.bHeightFog = fog && fHeightFogLevel > subset->GetBoundingBox().min.y;
        device.oStageInput.bHeightFogPlane = 0;
        device.oStageInput.bHeightFogOption = 0;
    } else {
        // Also reached with no fog in the scene, where all four switches come out 0. The height
        // fog option needs both kinds of fog and the combined switch.
        draw.bFog = fog && bDistanceFog;
        draw.bHeightFog = fog && bHeightFog;
        device.oStageInput.bHeightFogPlane = fog && bDistanceFog;
        device.oStageInput.bHeightFogOption = fog && bCombinedFog && bHeightFog && bDistanceFog;
    }

    const bool tangents = NeedsTangents(material, params);
    // Built when a draw first needs them, and before the tangent buffer is fetched below.
    if (tangents && !subset->GetTangentVB()) subset->BuildTangentSpace();

    const bool interleaved = device.oCaps.bInterleavedRuntimeVertexBuffers != 0;
    GFXVertexBuffer* vertices = interleaved ? instance->GetRuntimeInterleavedVB(k) : subset->GetVB();
    GFXVertexBuffer* colours = instance->GetColorVB(k);
    GFXVertexBuffer* tangentBuffer = tangents ? subset->GetTangentVB() : nullptr;
    GFXVertexBuffer* lightMapCoords = instance->GetLightMapVB(k);
    GFXTexture* lightMap = instance->GetLightMapTexture();
    // The streams share the interleaved buffer, so a pointer that was set now names it, while null
    // still means the stream is absent. Lightmap coordinates then have the same count as the
    // vertices, so the unindexed fallback below is not taken.
    if (interleaved) {
        if (colours) colours = vertices;
        if (tangentBuffer) tangentBuffer = vertices;
        if (lightMapCoords) lightMapCoords = vertices;
    }
    // Lightmap coordinates that do not run beside the vertices come one per index: the subset is
    // drawn unindexed, or indexed as before when its copies cannot be made.
    if (lightMap && lightMapCoords && vertices && lightMapCoords->GetVertexCount() != vertices->GetVertexCount()) {
        // For example, 24 vertices with 36 indices come with 36 lightmap coordinates. Vertices,
        // tangents and colours must then all switch to copies with one element per index, since a
        // stream left at 24 would no longer match the others.
        if ((subset->GetFlags() & GFXMeshSubset::kFlagHasRuntimeUnindexedData) || subset->BuildRuntimeUnindexedData()) {
            vertices = subset->GetRuntimeUnindexedVB();
            if (tangents) tangentBuffer = subset->GetRuntimeUnindexedTangentVB();
            if (!instance->GetRuntimeUnindexedColorVB(k) && instance->GetColorVB(k))
                instance->BuildRuntimeUnindexedColorVB(k);
            colours = instance->GetRuntimeUnindexedColorVB(k);
            // The copies already follow index order, so applying the indices again would pick the
            // wrong vertices.
            indices = nullptr;
        }
    }

    const Scene* scene = pScene;
    const float attenuation =
        (tangentBuffer && scene)
            ? ComputeNormalMapAttenuation(s, scene->fNormalMappingMinScreenSize, scene->fNormalMappingFadeScreenSize)
            : 0.0f;
    const bool perPixelCapable = device.oInput.bProgrammableVertex && device.oInput.bProgrammableFragment;
    draw.bPerPixelLightingAllowed = scene && s > scene->fPerPixelLightingMinScreenSize && perPixelCapable;

    draw.iPrimitiveType = u8(subset->GetPrimitiveType());
    // The draw fields still hold the previous entry's bindings, so entries sharing buffers cost no
    // device calls. Null is passed on like any buffer, so that a stream only the previous entry
    // had does not stay bound.
    Bind(device, draw.pVertexBuffer, vertices, &GFXDevice::SetCurrentVertexBuffer);
    Bind(device, draw.pIndexBuffer, indices, &GFXDevice::SetCurrentIndexBuffer);
    Bind(device, draw.pColorBuffer, colours, &GFXDevice::SetCurrentColorBuffer);
    Bind(device, draw.pTangentBuffer, tangentBuffer, &GFXDevice::SetCurrentTangentBuffer);
    Bind(device, draw.pLightMapCoordBuffer, lightMapCoords, &GFXDevice::SetCurrentLightMapCoordBuffer);
    if (draw.pLightMapTexture != static_cast<RefCounter*>(lightMap))
        device.SetCurrentLightMapTexture(lightMap, lightMap);

    // FillOverrides writes many fields only when their flag is set, so without the reset the
    // previous entry's values would show through.
    device.ResetMaterialOverrides();
    Overrides& overrides = device.oInput.oOverrides;
    if (params) FillOverrides(overrides, *params);
    if (scene && material) {
        // An alpha of 0 tells ComputeSpecularFade that the instance has no specular override.
        const GFXColor instanceSpecular =
            (params && (params->iFlags & GFXMeshInstance::kOverrideSpecular)) ? params->cSpecular : GFXColor(0u);
        GFXColor faded;
        // The faded colour already includes the instance's specular override, so replacing slot 3
        // loses nothing.
        if (ComputeSpecularFade(s, scene->fSpecularLightingMinScreenSize, scene->fSpecularLightingFadeScreenSize,
                                material->GetSpecularColor(), instanceSpecular, faded))
            overrides.aColors[3] = faded;
    }
    // Has to follow FillOverrides, as it rescales the strength pair written there.
    AttenuateNormalMapping(overrides, attenuation);
    GFXMaterialDescriber::SetCurrentMaterial(device, material);
    return true;
}

void Renderer::ReleaseShapeDrawState() {
    GFXDevice& device = *pDevice;
    // A batch still open here was never drawn (its last entries could not be set up).
    ClearCurrentBatch();
    bBatchOpen = false;
    device.EmptyLightLists();
    device.oInput.aProjectors.RemoveAll(false);
    device.oDraw.bProjectorsEnabled = 0;
    device.oStageInput.aJointMatrices.RemoveAll(false);
    device.ResetMaterialOverrides();
    // Back to what the device is capable of, without the screen size limit that the last entry was
    // tested against.
    device.oDraw.bPerPixelLightingAllowed = device.oInput.bProgrammableVertex && device.oInput.bProgrammableFragment;
    device.ReleaseDrawResources();
}

}  // namespace EngineCore
}  // namespace Velmora
