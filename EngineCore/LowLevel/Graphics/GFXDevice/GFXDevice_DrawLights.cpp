// The lit passes of a mesh draw: the lights of one set split over as few passes as the per-pass
// limits allow, each pass after the first added over it without emission, additive per-pixel
// passes of point lights limited to the lights' screen area, and the fallback to fewer lights
// per pass when a pass cannot be set up.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceStageTerms;

namespace {

typedef GFXDeviceContext Context;

// Where the limits of each lighting mode start in the device's lights per pass, and the total's
// place among them.
const u32 kVertexLimits = 0;
const u32 kPixelLimits = 4;
const u32 kTotal = 3;
const GFXColor kBlackOverride(0x000000FFu);
const float kFarCorner = 999999.0f;

u32 Min(u32 a, u32 b) { return a < b ? a : b; }
u32 Max(u32 a, u32 b) { return a > b ? a : b; }

// The scissor rectangle of the context with its four dirty bits.
struct SavedScissor {
    s32 aValues[4];
    bool aDirty[4];
};
const Context::StateBit kScissorBits[4] = {Context::kBitScissorX, Context::kBitScissorY, Context::kBitScissorWidth,
                                           Context::kBitScissorHeight};
s32 Context::State::*const kScissorFields[4] = {&Context::State::iScissorX, &Context::State::iScissorY,
                                                &Context::State::iScissorWidth, &Context::State::iScissorHeight};

void SaveScissor(const Context* context, SavedScissor& saved) {
    if (!context) return;
    for (u32 i = 0; i < 4; ++i) {
        saved.aValues[i] = context->oDesired.*kScissorFields[i];
        saved.aDirty[i] = context->IsDirty(kScissorBits[i]);
    }
}

// A field is dirty again where it differs from what the passes applied, or where it was dirty and
// no application has sent it since.
void RestoreScissor(Context* context, const SavedScissor& saved) {
    if (!context) return;
    for (u32 i = 0; i < 4; ++i) {
        context->oDesired.*kScissorFields[i] = saved.aValues[i];
        const bool unsent = saved.aDirty[i] && context->IsDirty(kScissorBits[i]);
        const bool dirty = unsent || context->oApplied.*kScissorFields[i] != saved.aValues[i];
        const u32 mask = 1u << (kScissorBits[i] & 31);
        u32& word = context->aDirtyMask[kScissorBits[i] >> 5];
        word = dirty ? word | mask : word & ~mask;
    }
}

// Appends up to count lights of the list from start.
void Append(Array<GFXLight*>& pass, const Array<GFXLight*>& list, u32 start, u32 count) {
    for (u32 i = 0; i < count; ++i) pass.Add(list[start + i]);
}

// Grows the rectangle by the screen area a point light can reach.
void UnitePointLights(const Array<GFXLight*>& lights, const Matrix44& worldToScreen, Vector4& rectangle) {
    for (u32 i = 0; i < lights.GetCount(); ++i) {
        const GFXLight* light = lights[i];
        const float inverse = light->fInvRange;
        const float r = (inverse < kEpsilon && inverse > -kEpsilon) ? 0.0f : 1.0f / inverse;
        const Vector4 area = GFXDevice::ComputeAABoxScreenClipRect(worldToScreen, light->vPosition, Vector3(r, r, r));
        rectangle.x = area.x < rectangle.x ? area.x : rectangle.x;
        rectangle.y = area.y < rectangle.y ? area.y : rectangle.y;
        rectangle.z = area.z > rectangle.z ? area.z : rectangle.z;
        rectangle.w = area.w > rectangle.w ? area.w : rectangle.w;
    }
}

}  // namespace

bool GFXDevice::PlanLightPasses(u32 lightSet, bool earlierDrawn, LightPassPlan& plan) const {
    plan = LightPassPlan();
    const u32 set = lightSet ? 1 : 0;
    plan.aCounts[0] = oInput.aDirectionalLights[set].GetCount();
    plan.aCounts[1] = oInput.aPointLights[set].GetCount();
    plan.aCounts[2] = oInput.aSecondPointLights[set].GetCount();
    plan.nLights = plan.aCounts[0] + plan.aCounts[1] + plan.aCounts[2];
    if (plan.nLights == 0 && earlierDrawn) return false;

    const DrawMaterial* material = GetMaterial(*this);
    if (plan.nLights > 0 && material) {
        const GFXColor* overrides = oInput.oOverrides.aColors;
        const GFXColor diffuse = MixOverride(material->cDiffuse, overrides[2], overrides[2].GetAlpha() / 255.0f);
        const GFXColor specular = MixOverride(material->cSpecular, overrides[3], overrides[3].GetAlpha() / 255.0f);
        plan.bLit = HasRGB(diffuse) || HasRGB(specular);
    }
    // The second set is always lit per vertex.
    const bool perPixelAllowed = set == 0 && oDraw.bPerPixelLightingAllowed;
    plan.bPerPixel = plan.bLit && oInput.bProgrammableFragment && perPixelAllowed &&
                     HasMaterialFlag(*this, DrawMaterial::kFlagPerPixelDynLighting);
    const u32* limits = oInternal.aLightsPerPass + (plan.bPerPixel ? kPixelLimits : kVertexLimits);
    // A total of 0 (the game options allow it) would leave every light out: it counts as 1.
    plan.nPassTotal = Max(limits[kTotal], 1);
    for (u32 kind = 0; kind < 3; ++kind) plan.aMaxima[kind] = Min(limits[kind], plan.nPassTotal);

    plan.nPasses = 1;
    if (plan.bLit) {
        u32 passes = (plan.nLights - 1) / plan.nPassTotal;
        for (u32 kind = 0; kind < 3; ++kind) {
            if (plan.aCounts[kind] > 0 && plan.aMaxima[kind] > 0)
                passes = Max(passes, (plan.aCounts[kind] - 1) / plan.aMaxima[kind]);
        }
        plan.nPasses = passes + 1;
    }
    plan.bPreLitPass = !earlierDrawn && HasColorComponent(oDraw.pColorBuffer) && IsPreLightingType(*this, 1, 3) &&
                       !oInput.bProgrammableVertex;
    if (plan.bPreLitPass) ++plan.nPasses;
    return true;
}

void GFXDevice::FillPassLights(const LightPassPlan& plan, u32 lightSet, bool lightsThisPass, u32 starts[3]) {
    oInput.aPassDirectionalLights.RemoveAll(false);
    oInput.aPassPointLights.RemoveAll(false);
    oInput.aPassSecondPointLights.RemoveAll(false);
    if (!lightsThisPass) return;
    const u32 set = lightSet ? 1 : 0;
    const Array<GFXLight*>* lists[3] = {&oInput.aDirectionalLights[set], &oInput.aPointLights[set],
                                        &oInput.aSecondPointLights[set]};
    Array<GFXLight*>* passes[3] = {&oInput.aPassDirectionalLights, &oInput.aPassPointLights,
                                   &oInput.aPassSecondPointLights};
    const u32 total = plan.nPassTotal;
    u32 taken = 0;
    for (u32 kind = 0; kind < 3; ++kind) {
        const u32 end = Min(plan.aCounts[kind], starts[kind] + plan.aMaxima[kind]);
        if (starts[kind] >= end || taken >= total) continue;
        const u32 count = Min(end - starts[kind], total - taken);
        Append(*passes[kind], *lists[kind], starts[kind], count);
        taken += count;
        starts[kind] += count;
    }
}

bool GFXDevice::Draw_Lights(void* contextPointer, float depthBias, u32 lightSet, bool earlierDrawn) {
    LightPassPlan plan;
    if (!PlanLightPasses(lightSet, earlierDrawn, plan)) return false;
    Context* context = static_cast<Context*>(contextPointer);
    MaterialOverrides& overrides = oInput.oOverrides;

    const u8 savedPerPixel = oDraw.bPerPixelLightingAllowed;
    if (lightSet == 1) oDraw.bPerPixelLightingAllowed = 0;
    SavedScissor savedScissor = {};
    SaveScissor(context, savedScissor);
    const GFXColor savedEmissive = overrides.aColors[0];
    const GFXColor savedAmbient = overrides.aColors[1];
    const Matrix44 worldToScreen = oInput.mProjection * oInput.mView;

    u32 starts[3] = {0, 0, 0};
    bool failed = false;
    for (u32 pass = 0; pass < plan.nPasses && !failed; ++pass) {
        const bool additive = earlierDrawn || pass > 0;
        oDraw.bExtraLightPass = additive;
        oDraw.fDepthBias = -depthBias - (additive ? 1.0f : 0.0f);
        // What the first pass drew already holds the emission.
        if (additive) overrides.aColors[0] = overrides.aColors[1] = kBlackOverride;
        FillPassLights(plan, lightSet, plan.bLit && (additive || !plan.bPreLitPass), starts);

        const bool pointLightsOnly = oInput.aPassDirectionalLights.GetCount() == 0 &&
                                     oInput.aPassPointLights.GetCount() + oInput.aPassSecondPointLights.GetCount() > 0;
        if (additive && plan.bPerPixel && pointLightsOnly) {
            Vector4 area(kFarCorner, kFarCorner, -kFarCorner, -kFarCorner);
            UnitePointLights(oInput.aPassPointLights, worldToScreen, area);
            UnitePointLights(oInput.aPassSecondPointLights, worldToScreen, area);
            SetScissorFromScreenRect(area);
        }

        failed = !(SetupRS() && SetupVPU() && SetupFPU() && SetupVPU2());
        if (!failed) DrawPrimitives();
        PostDrawCleanup();
    }

    oDraw.bExtraLightPass = 0;
    overrides.aColors[0] = savedEmissive;
    overrides.aColors[1] = savedAmbient;
    oDraw.bPerPixelLightingAllowed = savedPerPixel;
    RestoreScissor(context, savedScissor);

    if (!failed) {
        oStatistics.aLightPasses[0] += plan.nLights;
        oStatistics.aLightPasses[1] = Max(oStatistics.aLightPasses[1], plan.nLights);
        return true;
    }
    if (!plan.bLit) return false;
    u32& total = oInternal.aLightsPerPass[(plan.bPerPixel ? kPixelLimits : kVertexLimits) + kTotal];
    const u32 current = Max(total, 1);
    if (current < 2) return false;
    total = current - 1;
    Log::WarningF(Log::kCategoryRendering,
                  plan.bPerPixel ? "Falling back to max %d pixel light(s) per pass"
                                 : "Falling back to max %d vertex light(s) per pass",
                  int(total));
    return Draw_Lights(contextPointer, depthBias, lightSet, earlierDrawn);
}

}  // namespace EngineCore
}  // namespace Velmora
