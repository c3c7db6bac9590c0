// The vertex stage of a mesh pass: the vertex program configuration, where the mesh is skinned,
// the height-fog constants of the programmable path, the binding of the draw's streams, and
// after the fragment stage the generic program pair.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceStageTerms;

namespace {

// Each mesh pass first derives a vertex configuration from the lights, material and buffers of the
// draw, then skins the mesh if needed and points the context's streams at its vertex data. The
// programmable path sends its height-fog constants before joining the same skinning and stream
// steps as the fixed path. The configuration comes first because it also decides bSkinning and
// bSkinningInVP, which choose the skinning routine and the source buffer. Linking the program pair
// is a separate, later call, since its identifiers pack both the vertex and the fragment
// configuration.
typedef GFXVertexBuffer VB;
typedef GFXDeviceContext::StreamSet Streams;

// Vertex program constants of the height fog.
const u32 kHeightFogRowSlot = 0;
const u8 kHeightFogRowSemantic = 11;
const u32 kHeightFogParamsSlot = 1;
const u8 kHeightFogParamsSemantic = 36;

// Binds a component of the buffer to the stream: its GPU copy when it has one, else its system
// copy. A component the buffer lacks leaves the stream empty.
void BindComponent(Streams& streams, Streams::Stream stream, const GFXVertexBuffer* buffer, VB::Component component,
                   bool addBaseOffset) {
    if (!buffer->HasComponent(component)) return;
    const u32 offset = u32(buffer->GetOffset(component));
    // With a hardware handle the offset counts from the start of the GL buffer, otherwise from the
    // system memory pointer. The stride and offset are the same in both cases.
    if (const GFXHardwareHandle handle = buffer->GetHardwareHandle())
        streams.SetBuffer(stream, reinterpret_cast<const GFXHardwareObject*>(handle)->aGLNames, buffer->GetStride(),
                          offset, addBaseOffset);
    else
        streams.SetPointer(stream, buffer->GetVertexData(), buffer->GetStride(), offset, addBaseOffset);
}

}  // namespace

bool GFXDevice::SetupVPU() {
    SetupVPUConfig();
    return oInput.bProgrammableVertex ? SetupVPU_PFP() : SetupVPU_FFP();
}

bool GFXDevice::SetupVPUConfig() {
    const GFXStageInputs& in = oStageInput;
    const DrawInputs& draw = oDraw;
    GFXVPUConfig& config = oVPUConfig;
    const u32 d = oInput.aPassDirectionalLights.GetCount();
    const u32 p = oInput.aPassPointLights.GetCount();
    const u32 q = oInput.aPassSecondPointLights.GetCount();

    const bool colors = HasColorComponent(draw.pColorBuffer);
    config.bPreLitColors = IsPreLitByColors(*this) && colors;
    config.bVertexColorOpacity = IsColorOpacity(*this) && colors;

    // One light in any of the three lists makes the pass lit. Per-pixel lighting then also needs
    // the programmable fragment path, the material's flag and the draw's permission; if one is
    // missing, the lights fall back to the vertex stage.
    const bool lit = d + p + q > 0;
    config.bPerPixelLighting = lit && oInput.bProgrammableFragment &&
                               HasMaterialFlag(*this, DrawMaterial::kFlagPerPixelDynLighting) &&
                               draw.bPerPixelLightingAllowed;
    const bool perVertex = lit && !config.bPerPixelLighting;
    // The vertex stage gets light counts only when it does the lighting itself. With 1 directional
    // and 2 point lights, per-vertex lighting stores 1, 2 and 0, per-pixel lighting 0, 0 and 0.
    config.nDirLights = u8(perVertex ? d : 0);
    config.nPntLights = u8(perVertex ? p : 0);
    config.nPntLights2 = u8(perVertex ? q : 0);

    const bool effect10 = GetTextureEffectType(*this) == 10 && IsEffectMap1Present(*this);
    if (effect10) {
        config.bTangents = draw.pTangentBuffer != nullptr;
    } else {
        const float amount = OverrideAmount(*this, MaterialOverrides::kValueNormalStrength);
        const float value = OverrideValue(*this, MaterialOverrides::kValueNormalStrength);
        // A normal map drops out only when the override applies fully and its strength is not
        // above zero. Amount 1 with value 0 turns it off, while amount 0.5 with value 0 keeps it
        // in use.
        const bool normalMapInUse = HasNormalMap(*this) && !(amount >= 1.0f && !(value > 0.0f));
        // Lights of the second point list don't count here: with d and p both 0 the tangents stay
        // off even if q is above 0. The effect 10 branch needs only the tangent buffer, with no
        // lights or normal map.
        config.bTangents = draw.pTangentBuffer && d + p > 0 && config.bPerPixelLighting && normalMapInUse;
    }

    config.bLightMapCoords = (IsPreLitByLightMap(*this) || IsLightMapEveryPass(*this)) &&
                             draw.pLightMapCoordBuffer && draw.pLightMapTexture && oCaps.iMaxTextureUnits > 1;

    const bool fog = draw.bFog && draw.fFogDensity > 0.0f;
    config.bHeightFogPlane = fog && in.bHeightFogPlane;
    config.bHeightFog = fog && draw.bHeightFog;
    // The option depends on both height-fog terms, so it stays 0 when either one is off, and
    // therefore whenever the fog density is 0.
    config.bHeightFogOption = config.bHeightFogPlane && config.bHeightFog && in.bHeightFogOption;

    config.bTexCoord1 = draw.pVertexBuffer && draw.pVertexBuffer->HasComponent(VB::kTexCoord1);
    // The shadow caster pass overrides all three reasons for a view position. For per-pixel
    // lighting only point lights ask for it; directional lights alone do not.
    config.bViewPosition =
        (effect10 || in.bShadowReceiverPass || (config.bPerPixelLighting && p + q > 0)) && !in.bShadowCasterPass;
    config.bShadowCasterPass = in.bShadowCasterPass;
    const bool viewVectorSource = HasMaterialFlag(*this, DrawMaterial::kFlagFresnelOpacity) ||
                                  (nPassFresnelColor.GetAlpha() != 0 && !draw.bExtraLightPass);
    config.bViewVector = viewVectorSource || (in.bShadowReceiverPass && in.bShadowAttenuation) || in.bDepthNormalPass;
    config.bVertexSpecular = d + p > 0 && HasRGB(nPassSpecularColor) && !config.bPerPixelLighting;
    if (perVertex) {
        config.nPntLightsFront = CountFrontLights(oInput.aPassPointLights, config.nPntLights);
        config.nPntLights2Front = CountFrontLights(oInput.aPassSecondPointLights, config.nPntLights2);
    }

    const VB* buffer = draw.pVertexBuffer;
    bSkinning = buffer && buffer->HasComponent(VB::kSkinningWeights);
    const u32 joints = in.aJointMatrices.GetCount();
    // The order of these tests matters: bSkinning already implies a non-null buffer, so the
    // palette checks and the weight count below can use it. If a test fails, the mesh is still
    // skinned, but by SetupVPU_SkinningC.
    bSkinningInVP = bSkinning && oInput.bProgrammableVertex && !oCaps.bCPUSkinning && IsSkinningPaletteUsable(joints) &&
                    IsSkinningPaletteCovering(buffer, joints);
    config.nSkinningWeights = bSkinningInVP ? buffer->GetSkinningMaxWeights() : 0;
    return true;
}

// Also the tail of the programmable path, which is how the vertex program branch can be reached
// here: bSkinningInVP requires bProgrammableVertex. Skinning goes before the streams because these
// read the skinning buffer and base vertex from oInternal.
bool GFXDevice::SetupVPU_FFP() {
    if (bSkinning) {
        if (bSkinningInVP)
            SetupVPU_SkinningVP();
        else
            SetupVPU_SkinningC();
    }
    return SetupVPU_Streams();
}

bool GFXDevice::SetupVPU_PFP() {
    const GFXStageInputs& in = oStageInput;
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (context && (oVPUConfig.bHeightFog || oVPUConfig.bHeightFogPlane)) {
        float reference = 0.0f;
        if (oVPUConfig.bHeightFog) {
            // Takes every fourth element from m[1], one row of four instead of the whole matrix.
            // Its dot product with (x, y, z, 1) is x*m[1] + y*m[5] + z*m[9] + m[13].
            const float* m = oInput.mModel.m;
            const float row[4] = {m[1], m[5], m[9], m[13]};
            context->SetVertexProgramConstant(kHeightFogRowSlot, row, kHeightFogRowSemantic);
            reference = in.fHeightFogReference;
        }
        // The parameters are sent for either fog term, but the reference stays 0 when only the
        // plane term is on. The distance-fog offset goes in negated.
        const float params[4] = {reference, in.fHeightFogDensity, -in.fDistanceFogOffset, 0.0f};
        context->SetVertexProgramConstant(kHeightFogParamsSlot, params, kHeightFogParamsSemantic);
    }
    return SetupVPU_FFP();
}

bool GFXDevice::SetupVPU2() { return oInput.bProgrammableVertex ? SetupVPU2_PFP() : true; }

bool GFXDevice::SetupVPU2_PFP() {
    // Must run after the fragment stage has filled oFPUConfig, because the pair is chosen from
    // both records.
    return SetupGenericLinkedProgram(GetGenericVertexProgramID(oVPUConfig), GetGenericFragmentProgramID(oFPUConfig));
}

bool GFXDevice::SetupVPU_Streams() {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context) return true;
    const DrawInputs& draw = oDraw;
    Streams& streams = context->oStreams;
    // Starts from empty streams, so a component this draw lacks can't keep the binding of an
    // earlier draw.
    streams = Streams();

    const bool colors = HasColorComponent(draw.pColorBuffer);
    bool bindColor = false;
    if (draw.pVertexBuffer) {
        const bool processorSkinned = bSkinning && !bSkinningInVP;
        const VB* source = processorSkinned ? oInternal.pSkinningBuffer : draw.pVertexBuffer;
        if (source) {
            // Processor-skinned vertices may start inside a shared buffer, so the base is a byte
            // offset: stride 32 and base vertex 100 give 3200. Unskinned and program-skinned draws
            // start at 0.
            streams.iBaseOffset = processorSkinned ? source->GetStride() * oInternal.nSkinningBaseVertex : 0;
            BindComponent(streams, Streams::Position, source, VB::kPosition, true);
            BindComponent(streams, Streams::Normal, source, VB::kNormal, true);
            BindComponent(streams, Streams::TexCoord0, source, VB::kTexCoord0, true);
            if (!processorSkinned) BindComponent(streams, Streams::TexCoord1, source, VB::kTexCoord1, true);
            if (bSkinning && bSkinningInVP) {
                BindComponent(streams, Streams::SkinWeights, source, VB::kSkinningWeights, true);
                BindComponent(streams, Streams::SkinIndices, source, VB::kSkinningJoints, true);
            }
        }
        if (oInput.bProgrammableFragment && draw.pTangentBuffer && oVPUConfig.bTangents)
            BindComponent(streams, Streams::Tangent, draw.pTangentBuffer, VB::kTangent,
                          draw.pTangentBuffer == draw.pVertexBuffer);
        // The two type tests differ in the extra light pass: the first still binds light map
        // coordinates there, the second does not.
        if (draw.pLightMapCoordBuffer && draw.pLightMapTexture &&
            (IsPreLightingType(*this, 3, 4) || (IsPreLightingType(*this, 2, 4) && !draw.bExtraLightPass))) {
            // The coordinates may be stored as either set of their buffer, but they are bound to
            // the TexCoord2 stream in both cases.
            const VB::Component set = draw.pLightMapCoordBuffer->GetLightmapTexCoordSet() ? VB::kTexCoord1 : VB::kTexCoord0;
            BindComponent(streams, Streams::TexCoord2, draw.pLightMapCoordBuffer, set, false);
        }
        // The programmable path binds colors whenever they exist. The fixed path leaves them out
        // of extra light passes, and when they carry opacity it binds them only for materials with
        // the pre-lighting receiver flag.
        if (oInput.bProgrammableVertex)
            bindColor = colors;
        else if (draw.bExtraLightPass)
            bindColor = false;
        else if (IsColorOpacity(*this))
            bindColor = colors && HasMaterialFlag(*this, DrawMaterial::kFlagPreLightingReceiver);
        else
            bindColor = colors;
    }
    if (bindColor)
        BindComponent(streams, Streams::Color, draw.pColorBuffer, VB::kColor, draw.pColorBuffer == draw.pVertexBuffer);
    bVertexColorStream = bindColor;
    // Color material follows the bound stream exactly, so a draw without colors also switches off
    // what an earlier draw turned on.
    context->SetState(GFXDeviceContext::kBitColorMaterial, &GFXDeviceContext::State::bColorMaterial,
                      u32(bindColor ? 1 : 0));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
