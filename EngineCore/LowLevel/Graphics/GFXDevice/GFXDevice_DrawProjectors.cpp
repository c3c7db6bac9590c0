// The projector passes of a mesh draw: once per projector the mesh is drawn again with the
// projector material, its projected map placed by coordinates generated from the positions and
// faded out before the near and beyond the far distance by the falloff texture, blended over the
// frame by the projector's mode inside the screen area of its box.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceMaterialDescriber.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;

// The rotation of a quarter turn about x.
const float kQuarterTurn = 1.5707964f;

// Row r of the matrix as the plane that gives coordinate r.
void PlanesOf(const Matrix44& g, float planes[4][4]) {
    for (u32 r = 0; r < 4; ++r) {
        for (u32 c = 0; c < 4; ++c) planes[r][c] = g.m[4 * c + r];
    }
}

void SetPlanes(Context& context, u32 unit, const float planes[4][4]) {
    Unit& record = context.aTextureUnits[unit];
    bool changed = false;
    for (u32 r = 0; r < 4; ++r) {
        for (u32 c = 0; c < 4; ++c) {
            changed = changed || record.aTexGenPlanes[r][c] != planes[r][c];
            record.aTexGenPlanes[r][c] = planes[r][c];
        }
    }
    if (!changed) return;
    record.iUnitDirty |= 1u << Unit::kBitTexGen;
    if (context.iTextureUnitsToApply < unit + 1) context.iTextureUnitsToApply = unit + 1;
}

}  // namespace

bool GFXDevice::GetProjectorBlend(u8 mode, ProjectorBlend& blend) {
    static const ProjectorBlend kModes[4] = {
        {8, true, true, GFXColor(0u), Context::kBlendSrcAlpha, Context::kBlendInvSrcAlpha, 0},
        {9, false, false, GFXColor(0xFFFFFFFFu), Context::kBlendZero, Context::kBlendSrcColor, 0},
        {2, true, false, GFXColor(0x000000FFu), Context::kBlendSrcAlpha, Context::kBlendOne, 0},
        {9, false, false, GFXColor(0x7F7F7FFFu), Context::kBlendDstColor, Context::kBlendSrcColor, 1}};
    if (mode > 3) return false;
    blend = kModes[mode];
    return true;
}

void GFXDevice::ComputeProjectorPlanes(const Matrix44& model, const GFXProjector& projector, u32 falloffWidth,
                                       float projection[4][4], float falloff[4][4]) {
    // Texture space: x and y from -1..1 to 0..1.
    Matrix44 bias;
    bias.CreateIdentity();
    bias.m[0] = bias.m[5] = 0.5f;
    bias.m[12] = bias.m[13] = 0.5f;
    PlanesOf(bias * projector.mProjection * projector.mWorld * model, projection);

    // The distance along the projector's axis, from the near to the far distance, onto the
    // falloff texture's rows, its transparent first and last rows outside.
    Quaternion turn;
    turn.SetAngles(kQuarterTurn, 0.0f, 0.0f);
    Matrix44 rotation;
    rotation.CreateRotation(turn);
    const float width = float(falloffWidth);
    const float span = projector.fMaxClip - projector.fMinClip;
    const float denominator = span * (1.0f + 2.0f / width);
    const float k = std::fabs(denominator) < kEpsilon ? 0.0f : 1.0f / denominator;
    Matrix44 distance;
    distance.CreateIdentity();
    distance.m[5] = -k;
    distance.m[13] = -(projector.fMinClip - span / width) * k;
    PlanesOf(distance * rotation * projector.mWorld * model, falloff);
}

bool GFXDevice::Draw_Projectors(void* contextPointer, float depthBias) {
    Context* context = static_cast<Context*>(contextPointer);
    if (!oDraw.bProjectorsEnabled || !oCaps.bProjectors || !CheckProjectorMaterial() ||
        oInput.aProjectors.GetCount() == 0)
        return true;
    // The projector material and the maps come from the layer that holds them.
    if (!context || !oInternal.pProjectorMaterial || !pMaterialDescriber) return true;

    MaterialDescription saved;
    GetCurrentMaterialDescription(saved);
    oDraw.bExtraLightPass = 1;
    oDraw.fDepthBias = -1.0f - depthBias;
    oInput.aPassDirectionalLights.RemoveAll(false);
    oInput.aPassPointLights.RemoveAll(false);
    oInput.aPassSecondPointLights.RemoveAll(false);

    MaterialDescription projectorMaterial;
    pMaterialDescriber->DescribeMaterial(oInternal.pProjectorMaterial, fTime, projectorMaterial);
    SetCurrentMaterialDescription(projectorMaterial);
    ResetMaterialOverrides();
    MaterialOverrides& overrides = oInput.oOverrides;
    const Matrix44 worldToScreen = oInput.mProjection * oInput.mView;
    const u32 border = oCaps.bBorderClamping ? u32(Context::kWrapClampToBorder) : u32(Context::kWrapClampToEdge);

    for (u32 i = 0; i < oInput.aProjectors.GetCount(); ++i) {
        const GFXProjector& projector = oInput.aProjectors[i];
        ProjectorBlend blend = {};
        const bool known = GetProjectorBlend(projector.iBlendMode, blend);

        overrides.aMapTypes[MaterialOverrides::kMapEffectMap0] = projector.iMapType;
        oDraw.aMapTextures[GFXStageMaterial::kSlotEffectMap0] = pMaterialDescriber->DescribeMapSource(
            projector.iMapType, projector.pMap, fTime, oDraw.aMapsWithoutMipmaps[GFXStageMaterial::kSlotEffectMap0]);
        if (known) {
            overrides.aMapTypes[MaterialOverrides::kMapEffectMap1] = GFXMaterialTypes::kTextureMapTypeTexture;
            oDraw.aMapTextures[GFXStageMaterial::kSlotEffectMap1] =
                DescribeOwnTexture(oInternal.aProjectorTextures[blend.iFalloffTexture]);
            oDraw.aMapsWithoutMipmaps[GFXStageMaterial::kSlotEffectMap1] = 1;
            oStageInput.oMaterial.iTextureEffectType = blend.iEffectType;
        }
        GFXColor color = projector.cColor;
        if (known && blend.bOpaqueColor) color = GFXColor((color.iRGBA & 0xFFFFFF00u) | 0xFFu);
        overrides.aColors[0] = color;
        overrides.aValues[MaterialOverrides::kValueOpacity][0] = projector.cColor.GetAlpha() / 255.0f;
        overrides.aValues[MaterialOverrides::kValueOpacity][1] = 1.0f;

        if (!(SetupRS() && SetupVPU() && SetupFPU() && SetupVPU2())) {
            PostDrawCleanup();
            continue;
        }

        context->SetState(Context::kBitBlend, &Context::State::bBlend, 1u);
        context->SetState(Context::kBitAlphaTestEnabled, &Context::State::bAlphaTestEnabled, 1u);
        context->SetState(Context::kBitAlphaFunc, &Context::State::eAlphaFunc, u32(Context::kCompareGreater));
        context->SetState(Context::kBitAlphaRef, &Context::State::fAlphaRef, 0.0f);
        context->SetState(Context::kBitDepthWrite, &Context::State::bDepthWrite, 0u);
        if (known) {
            context->SetState(Context::kBitFogColor, &Context::State::cFogColor,
                              blend.bDrawFogColor ? oDraw.cFogColor : blend.cFogColor);
            context->SetState(Context::kBitBlendSrc, &Context::State::eBlendSrc, blend.eBlendSrc);
            context->SetState(Context::kBitBlendDst, &Context::State::eBlendDst, blend.eBlendDst);
        }

        const Vector3 low = projector.oBox.min, high = projector.oBox.max;
        const Vector3 centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
        const Vector3 half(std::fabs(high.x - low.x) * 0.5f, std::fabs(high.y - low.y) * 0.5f,
                           std::fabs(high.z - low.z) * 0.5f);
        SetScissorFromScreenRect(ComputeAABoxScreenClipRect(worldToScreen, centre, half));

        float projection[4][4], falloff[4][4];
        ComputeProjectorPlanes(oInput.mModel, projector, kProjectorTextureSize, projection, falloff);
        context->SetUnitState(0, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenEyeLinear));
        SetPlanes(*context, 0, projection);
        context->SetUnitState(0, Unit::kBitWrapU, &Unit::eWrapU, border);
        context->SetUnitState(0, Unit::kBitWrapV, &Unit::eWrapV, border);
        context->SetUnitState(1, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenObjectLinear));
        SetPlanes(*context, 1, falloff);
        context->SetUnitState(1, Unit::kBitMinFilter, &Unit::eMinFilter, u32(Context::kMinNearest));
        context->SetUnitState(1, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagNearest));

        DrawPrimitives();
        PostDrawCleanup();
    }

    SetCurrentMaterialDescription(saved);
    ResetMaterialOverrides();
    // The maps placed for the passes hold no reference: the reset leaves their types.
    overrides.aMapTypes[MaterialOverrides::kMapEffectMap0] = GFXMaterialTypes::kTextureMapTypeNone;
    overrides.aMapTypes[MaterialOverrides::kMapEffectMap1] = GFXMaterialTypes::kTextureMapTypeNone;
    // Later draw paths read the flag in their render states: the passes end as the lit ones do.
    oDraw.bExtraLightPass = 0;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
