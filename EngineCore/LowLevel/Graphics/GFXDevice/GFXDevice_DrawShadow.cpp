// The shadow receiver pass: DrawShadowBegin fixes the state the receivers of one shadow source
// share (the source's clip rectangle as viewport, the blend of hard or soft shadows, white fog,
// one texture stage per map), DrawShadow draws one receiver subset through the receiver program
// its maps, filtering, light and fade call for (falling back to simpler programs, and finally to
// the texture stages' depth comparison; maps of packed depth have no program and no fallback), and
// DrawShadowEnd turns the comparison off again.
#include <cmath>

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Sets up and draws shadow receivers from up to four maps held in the slots of oShadow. The maps
// are placed in the slots first, since DrawShadowBegin, DrawShadow and DrawShadowEnd read them
// from there to configure texture units, choose a program and undo the depth comparison. Between
// begin and end, a DrawShadow call loads the map matrices into the units' texture coordinate
// planes, then picks a program by map count, filtering and light. The chosen program id alone
// determines the layout of its constants, so the id tables, the family lookup and the constant
// upload have to change together.
typedef GFXDeviceContext Context;
typedef Context::State State;
typedef Context::TextureUnit Unit;

// The eye-linear kind of the vertex configuration's coordinate generation.
constexpr u8 kDrawShadowEyeLinearCode = 3;
// Below this PCF spacing the maps are read without filtering.
constexpr float kDrawShadowMinSpacing = 1e-10f;

// Receiver programs: several maps without filtering (plain, with the facing term).
constexpr u64 kShadowTwoMaps[2] = {15, 26};
constexpr u64 kShadowThreeMaps[2] = {18, 29};
constexpr u64 kShadowFourMaps[2] = {21, 32};
constexpr u64 kShadowFourMapsPCF4[2] = {22, 33};
constexpr u64 kShadowFourMapsPCF8[2] = {23, 34};
constexpr u64 kShadowPointFace[2] = {14, 25};
// One map, by filtering (PCF8, PCF4, none), facing term, then fade and packing: faded depth map,
// faded packed map, depth map without fade, packed map without fade.
constexpr u64 kShadowOneMap[3][2][4] = {
    {{48, 70, 84, 90}, {50, 72, 86, 92}},
    {{47, 69, 83, 89}, {49, 71, 85, 91}},
    {{13, 67, 81, 87}, {24, 68, 82, 88}},
};
// The values are the first index into kShadowOneMap, so their order has to match its rows.
enum DrawShadowFiltering : u32 { kDrawShadowPCF8 = 0, kDrawShadowPCF4 = 1, kDrawShadowNoPCF = 2 };

// The program's family, for its locals.
enum DrawShadowFamily : u8 {
    kDrawShadowFamilySeveral = 0,
    kDrawShadowFamilyFourPCF4,
    kDrawShadowFamilyFourPCF8,
    kDrawShadowFamilyOne,
    kDrawShadowFamilyOnePCF4,
    kDrawShadowFamilyOnePCF8,
    kDrawShadowFamilyPointFace
};

// Recovers the constant layout from the id alone. The ids of several maps and of the point light
// are listed by hand; one-map ids are searched in the filtered rows of kShadowOneMap. Id 91 is not
// in the switch, is found in the PCF4 row with facing 1 and kind 3, and gives
// kDrawShadowFamilyOnePCF4. A new several-map id must be added to the switch.
DrawShadowFamily DrawShadowFamilyOf(u64 program) {
    switch (program) {
        case 22:
        case 33:
            return kDrawShadowFamilyFourPCF4;
        case 23:
        case 34:
            return kDrawShadowFamilyFourPCF8;
        case 14:
        case 25:
            return kDrawShadowFamilyPointFace;
        case 15:
        case 18:
        case 21:
        case 26:
        case 29:
        case 32:
            return kDrawShadowFamilySeveral;
        default:
            break;
    }
    for (u32 facing = 0; facing < 2; ++facing) {
        for (u32 kind = 0; kind < 4; ++kind) {
            if (kShadowOneMap[kDrawShadowPCF8][facing][kind] == program) return kDrawShadowFamilyOnePCF8;
            if (kShadowOneMap[kDrawShadowPCF4][facing][kind] == program) return kDrawShadowFamilyOnePCF4;
        }
    }
    // Whatever was not found above counts as one unfiltered map, so an id missing from the tables
    // ends here without any error.
    return kDrawShadowFamilyOne;
}

float DrawShadowChannel(u8 value) { return float(value) / 255.0f; }

// Determinant of the upper left 3x3 part, whose sign tells whether the matrix mirrors. A scale of
// (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1, because two mirrored axes amount to a rotation.
float DrawShadowDeterminant33(const Matrix44& m) {
    return m.m[0] * (m.m[5] * m.m[10] - m.m[6] * m.m[9]) - m.m[1] * (m.m[4] * m.m[10] - m.m[6] * m.m[8]) +
           m.m[2] * (m.m[4] * m.m[9] - m.m[5] * m.m[8]);
}

// Nearest filtering keeps neighbouring texels from being averaged: a mean of two depths is the
// depth of neither surface, and packed channels cannot be averaged one by one.
void DrawShadowSampling(Context& context, u32 unit, u32 wrap) {
    context.SetUnitState(unit, Unit::kBitWrapU, &Unit::eWrapU, wrap);
    context.SetUnitState(unit, Unit::kBitWrapV, &Unit::eWrapV, wrap);
    context.SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter, u32(Context::kMinNearest));
    context.SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagNearest));
}

// Alpha gets a single argument, so alphaOp has to be an operation that needs no second one; the
// callers here pass replace.
void DrawShadowCombine(Context& context, u32 unit, u32 colorOp, u32 colorArg0, u32 colorArg1, u32 alphaOp,
                       u32 alphaArg0) {
    context.SetUnitState(unit, Unit::kBitColorOp, &Unit::eColorOp, colorOp);
    context.SetUnitState(unit, Unit::kBitColorArg0, &Unit::eColorArg0, colorArg0);
    context.SetUnitState(unit, Unit::kBitColorArg1, &Unit::eColorArg1, colorArg1);
    context.SetUnitState(unit, Unit::kBitAlphaOp, &Unit::eAlphaOp, alphaOp);
    context.SetUnitState(unit, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, alphaArg0);
}

// Exchanges a counted reference.
void DrawShadowExchange(RefCounter*& slot, RefCounter* texture) {
    // The new reference is taken before the old one is dropped. If the slot already holds this
    // texture and owns its last reference, the reverse order would destroy it before it is stored
    // again.
    if (texture) texture->AddRef();
    if (slot) slot->Release();
    slot = texture;
}

}  // namespace

// The slot owns a reference to the texture but keeps the description as a plain pointer, so the
// caller has to keep the description alive as long as the slot is set. A null texture empties the
// slot and drops the description too. Slots from 4 on are ignored.
void GFXDevice::SetShadowDepthTexture(u32 slot, RefCounter* texture, const GFXRenderTexture* description) {
    if (slot >= 4) return;
    DrawShadowExchange(oShadow.aDepthTextures[slot], texture);
    oShadow.aDepthDescriptions[slot] = texture ? description : nullptr;
}

void GFXDevice::SetShadowColorTexture(u32 slot, RefCounter* texture, const GFXRenderTexture* description) {
    if (slot >= 4) return;
    DrawShadowExchange(oShadow.aColorTextures[slot], texture);
    oShadow.aColorDescriptions[slot] = texture ? description : nullptr;
}

// Passing null to both setters gives back the references the slots hold and clears their
// descriptions.
void GFXDevice::ReleaseShadowTextures() {
    for (u32 slot = 0; slot < 4; ++slot) {
        SetShadowDepthTexture(slot, nullptr, nullptr);
        SetShadowColorTexture(slot, nullptr, nullptr);
    }
}

// Counts filled slots from 0 up to the first one with neither a depth nor a colour texture. With
// slots 0 and 2 filled and slot 1 empty the result is 1, so maps have to be set without gaps.
u32 GFXDevice::GetShadowMapCount() const {
    u32 count = 0;
    while (count < 4 && (oShadow.aDepthTextures[count] || oShadow.aColorTextures[count])) ++count;
    return count;
}

// Soft shadows are added to the target (source times one plus target times one). Hard shadows
// multiply it: with the factors zero and source colour, a target of 0.8 under a shadow value of
// 0.25 becomes 0.2, and a value of 1 leaves it unchanged.
bool GFXDevice::DrawShadowBegin(bool soft, const Vector4* clip) {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    SetupViewport(1.0f, clip);
    if (context) {
        // Projection and view are fixed here for the whole pass; the model matrix follows with
        // each DrawShadow, so a camera change between receivers would not reach the context
        // through this code.
        context->mProjection = oInput.mProjection;
        context->mView = oInput.mView;
        context->SetState(Context::kBitFillMode, &State::eFillMode, u32(Context::kFillSolid));
        context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, 1u);
        // A negative offset lowers the depth values a little, so that a receiver drawn again over
        // its own surface does not flicker against the depth already stored there.
        context->SetState(Context::kBitPolygonOffsetValue, &State::fPolygonOffset, -1.0f);
        context->SetState(Context::kBitPolygonOffsetSlope, &State::bPolygonOffsetSlope,
                          u32(oDraw.bSlopeScaledDepthBias ? 1 : 0));
        context->SetState(Context::kBitCullFace, &State::bCullFace, 1u);
        context->SetState(Context::kBitNormalize, &State::bNormalize, 0u);
        context->SetState(Context::kBitBlend, &State::bBlend, 1u);
        context->SetState(Context::kBitBlendSrc, &State::eBlendSrc,
                          u32(soft ? Context::kBlendOne : Context::kBlendZero));
        context->SetState(Context::kBitBlendDst, &State::eBlendDst,
                          u32(soft ? Context::kBlendOne : Context::kBlendSrcColor));
        context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
        context->SetState(Context::kBitAlphaRef, &State::fAlphaRef, 0.0f);
        // The pass only changes colour; the depth buffer stays as it was.
        context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 0u);
        context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, 1u);
        context->SetState(Context::kBitFogColor, &State::cFogColor, oDraw.cFogColor);
        context->SetState(Context::kBitFogDensity, &State::fFogDensity, oDraw.fFogDensity);
        context->SetState(Context::kBitLighting, &State::bLighting, 0u);
        context->SetState(Context::kBitShadeModel, &State::eShadeModel, u32(Context::kShadeFlat));
        // Opaque black, with alpha in the lowest byte. The depth and colour map stages take their
        // alpha from this colour, so it comes out as 1.
        context->SetState(Context::kBitCurrentColor, &State::cCurrentColor, GFXColor(0x000000FFu));
    }
    // The slots must be set up in ascending order. A depth map also claims the unit after its own
    // for the shadow colour and clears the units behind it; the next map then takes that unit
    // over, so only the last map keeps its colour stage. The loop stops at the first empty slot,
    // as GetShadowMapCount does.
    for (u32 slot = 0; slot < 4; ++slot) {
        if (oShadow.aDepthTextures[slot])
            SetupShadowDepthTexture(u8(slot), slot);
        else if (oShadow.aColorTextures[slot])
            SetupShadowColorTexture(u8(slot), slot);
        else
            break;
    }
    // These flags stay set until DrawShadowEnd clears them, and the facing term is copied once, so
    // a change of bNormalAttenuation during the pass does not reach oStageInput.
    oShadow.bDrawingShadows = true;
    oStageInput.bShadowReceiverPass = 1;
    oStageInput.bShadowAttenuation = oShadow.bNormalAttenuation ? 1 : 0;
    return true;
}

// Makes the unit output the result of the depth comparison as colour and, where a further unit
// exists, adds the shadow colour in that one. Returns true even when there is no context or the
// stage or slot is out of range, so the result does not tell whether anything was set.
bool GFXDevice::SetupShadowDepthTexture(u8 stage, u32 slot) {
    Context* context = Context::GetCurrent();
    if (!context || stage >= Context::kTextureUnitCount || slot >= 4) return true;
    const u32 units =
        oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits : Context::kTextureUnitCount;
    GFXTextureBinding::BindTexture(*context, stage, oShadow.aDepthDescriptions[slot]);
    DrawShadowSampling(*context, stage, Context::kWrapClampToBorder);
    context->SetUnitState(stage, Unit::kBitMaxAnisotropy, &Unit::iMaxAnisotropy, 1u);
    // Without combiners the comparison result cannot be joined with the shadow colour, so the map
    // stays the only texture and the units after it are cleared.
    if (!oCaps.bTextureEnvCombine) {
        ClearTextureUnitsFrom(stage + 1u, units);
        return true;
    }
    context->SetUnitState(stage, Unit::kBitDepthCompare, &Unit::bDepthCompare, 1u);
    context->SetUnitState(stage, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenEyeLinear));
    DrawShadowCombine(*context, stage, Context::kOpReplace, Context::kArgTexture, Context::kArgTexture,
                      Context::kOpReplace, Context::kArgPrimaryColor);
    const u32 colorStage = stage + 1u;
    if (colorStage < units) {
        // The combiner of this stage reads only the previous result and the constant, never this
        // texture; the dummy just gives the unit something bound.
        GFXTextureBinding::BindTexture(*context, colorStage, DescribeOwnTexture(oInternal.pDummyTexture));
        GFXColor constant = oInput.cShadowColor;
        constant.iRGBA |= 0xFFu;
        context->SetState(Context::kBitTextureConstant, &State::cTextureConstant, constant);
        // The sum saturates at 1. With a shadow colour of 0.25, a comparison result of 0 gives
        // 0.25 and a result of 1 gives 1.25, clamped to 1, which the multiplying blend of hard
        // shadows leaves without effect.
        DrawShadowCombine(*context, colorStage, Context::kOpAdd, Context::kArgPrevious, Context::kArgConstant,
                          Context::kOpReplace, Context::kArgPrevious);
        DrawShadowSampling(*context, colorStage, Context::kWrapClampToEdge);
        context->SetUnitState(colorStage, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenNone));
        ClearTextureUnitsFrom(colorStage + 1u, units);
    }
    return true;
}

// Binds a map kept in a colour texture. Unlike the depth variant it sets no comparison and no
// colour stage, so the stages by themselves would output the raw texel.
bool GFXDevice::SetupShadowColorTexture(u8 stage, u32 slot) {
    Context* context = Context::GetCurrent();
    if (!context || stage >= Context::kTextureUnitCount || slot >= 4) return true;
    const u32 units =
        oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits : Context::kTextureUnitCount;
    GFXTextureBinding::BindTexture(*context, stage, oShadow.aColorDescriptions[slot]);
    DrawShadowSampling(*context, stage, Context::kWrapClampToBorder);
    context->SetUnitState(stage, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenEyeLinear));
    DrawShadowCombine(*context, stage, Context::kOpReplace, Context::kArgTexture, Context::kArgTexture,
                      Context::kOpReplace, Context::kArgPrimaryColor);
    ClearTextureUnitsFrom(stage + 1u, units);
    return true;
}

bool GFXDevice::DrawShadowEnd() {
    if (Context* context = Context::GetCurrent()) {
        // The comparison is turned off only for slots that still hold a depth texture. Call this
        // before ReleaseShadowTextures or before emptying a slot, or the comparison stays on in
        // that unit.
        for (u32 slot = 0; slot < 4; ++slot) {
            if (oShadow.aDepthTextures[slot])
                context->SetUnitState(slot, Unit::kBitDepthCompare, &Unit::bDepthCompare, 0u);
        }
    }
    oShadow.bDrawingShadows = false;
    oStageInput.bShadowReceiverPass = 0;
    oStageInput.bShadowAttenuation = 0;
    return true;
}

// Tries programs from the most to the least demanding and returns the id of the one that was
// bound, or 0 if none was. Filtering needs a spacing above the minimum and a sample count of
// exactly 8 or 4, and exists only for four maps or for one map with a direction; two and three
// maps are read unfiltered.
u64 GFXDevice::BindShadowFragmentProgram(u32 n, float spacing, bool packed, const Vector3* direction,
                                         const Vector3* position, float range, bool fade) {
    const u32 a = oShadow.bNormalAttenuation ? 1 : 0;
    const bool filtered = spacing > kDrawShadowMinSpacing;
    u32 p = oShadow.iPCFSampleCount;
    auto bind = [&](u64 id) { return SetupSpecialFragmentProgram(id); };
    if (n == 4) {
        if (filtered && p == 8) {
            if (bind(kShadowFourMapsPCF8[a])) return kShadowFourMapsPCF8[a];
            // When the eight-sample program cannot be bound, the count drops to 4 so that the next
            // test tries the four-sample one.
            p = 4;
        }
        if (filtered && p == 4 && bind(kShadowFourMapsPCF4[a])) return kShadowFourMapsPCF4[a];
        return bind(kShadowFourMaps[a]) ? kShadowFourMaps[a] : 0;
    }
    if (n == 3) return bind(kShadowThreeMaps[a]) ? kShadowThreeMaps[a] : 0;
    if (n == 2) return bind(kShadowTwoMaps[a]) ? kShadowTwoMaps[a] : 0;
    if (n != 1) return 0;
    // Column of kShadowOneMap: 0 or 1 with fade, 2 or 3 without, the odd ones for packed maps. No
    // fade and a packed map give 3; with PCF4 and the facing term that selects id 91.
    const u32 kind = (fade ? 0 : 2) + (packed ? 1 : 0);
    if (direction && filtered && p == 8) {
        if (bind(kShadowOneMap[kDrawShadowPCF8][a][kind])) return kShadowOneMap[kDrawShadowPCF8][a][kind];
        p = 4;
    }
    if (direction && filtered && p == 4 && bind(kShadowOneMap[kDrawShadowPCF4][a][kind]))
        return kShadowOneMap[kDrawShadowPCF4][a][kind];
    // A position with a positive range selects the point light program, whatever fade and packing
    // say. Filtered programs were tried before, so with a direction and working filtering the
    // position is not considered.
    const u64 plain = position && range > 0.0f ? kShadowPointFace[a] : kShadowOneMap[kDrawShadowNoPCF][a][kind];
    return bind(plain) ? plain : 0;
}

// Uploads the constants in the layout of the program's family, so it has to run after the bind and
// with the id that was really bound, not the one first wanted.
void GFXDevice::SetupShadowProgramLocals(u64 program, const Vector3* direction, const Vector3* position, float range,
                                         float depthBias) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    using GFXDeviceSfxPass::SetFragmentLocal;
    const RefCounter* first = oShadow.aDepthTextures[0] ? oShadow.aDepthTextures[0] : oShadow.aColorTextures[0];
    const GFXRenderTexture* map =
        oShadow.aDepthTextures[0] ? oShadow.aDepthDescriptions[0] : oShadow.aColorDescriptions[0];
    // A missing map or a width of 0 gives size 0, and the texel and spacing values below become 0
    // instead of dividing by zero.
    const float size = first && map && map->iWidth ? float(map->iWidth) : 0.0f;
    const float t = size > 0.0f ? 1.0f / size : 0.0f;
    // The sample spacing in map coordinates, the same quotient DrawShadow passes on to choose the
    // filtering. A spacing of 1.5 on a map 1024 wide gives about 0.00146.
    const float m = size > 0.0f ? oShadow.fPCFSpacing / size : 0.0f;
    const float spread = oShadow.fMaxDistance - oShadow.fFadeDistance;
    // Scale that takes the distance past the fade start to 0..1. Fade at 80 and maximum at 100
    // give 1/20 = 0.05, so distance 90 comes to 10 * 0.05 = 0.5. The lower limit of 0.001 keeps
    // equal or swapped distances from giving an infinite or negative scale.
    const float k = 1.0f / (spread > 0.001f ? spread : 0.001f);
    // The kernel unit of this back end's programs is one texel step of the spacing.
    const float q = 1.0f;
    const GFXColor color = oInput.cShadowColor;
    const float c[4] = {DrawShadowChannel(color.GetRed()), DrawShadowChannel(color.GetGreen()),
                        DrawShadowChannel(color.GetBlue()), 1.0f};
    const float* s = oShadow.aSplitDistances;
    const float f[4] = {oShadow.fFadeDistance, k, 0.0f, depthBias};
    const bool facing = oShadow.bNormalAttenuation;
    // Looked up once: the name table is searched by name.
    static const s32 lightSemantic = Context::GetFragmentProgramConstantSemanticFromName("uFPLight0Dir");
    // The direction is negated, so it points towards the light. Nothing is written without the
    // facing term or without a direction.
    auto light = [&](u32 local) {
        if (!facing || !direction) return;
        const float value[4] = {-direction->x, -direction->y, -direction->z, 0.0f};
        context->SetFragmentProgramConstant(local, value, u8(lightSemantic < 0 ? 0 : lightSemantic));
    };
    // The filtering kernel from the first local on (spacing, its scale and bias, the texel; then
    // the sample steps, four more for eight samples), followed by the light's direction.
    auto kernel = [&](u32 first, bool eight) {
        SetFragmentLocal(*context, first, m, 2.0f, -1.0f, t);
        SetFragmentLocal(*context, first + 1, q, q, 0.0f, 0.0f);
        SetFragmentLocal(*context, first + 2, -q, q, 0.0f, 0.0f);
        if (eight) {
            SetFragmentLocal(*context, first + 3, 2.0f * q, 0.0f, 0.0f, 0.0f);
            SetFragmentLocal(*context, first + 4, 0.0f, 2.0f * q, 0.0f, 0.0f);
        }
        // The light follows directly after the kernel, which takes three locals for four samples
        // and five for eight. Starting at local 3, the light lands in local 6 or 8; starting at 2,
        // in 5 or 7.
        light(first + (eight ? 5 : 3));
    };
    SetFragmentLocal(*context, 0, c[0], c[1], c[2], c[3]);
    switch (DrawShadowFamilyOf(program)) {
        case kDrawShadowFamilySeveral:
            SetFragmentLocal(*context, 1, s[0], s[1], s[2], s[3]);
            SetFragmentLocal(*context, 2, f[0], f[1], f[2], f[3]);
            SetFragmentLocal(*context, 3, 1.0f, 0.0f, 0.1f, -0.5f);
            light(4);
            break;
        case kDrawShadowFamilyFourPCF4:
        case kDrawShadowFamilyFourPCF8:
            // Split distances are sent only to programs with several maps. They move the fade
            // values and the kernel up by one local compared with the one-map families.
            SetFragmentLocal(*context, 1, s[0], s[1], s[2], s[3]);
            SetFragmentLocal(*context, 2, f[0], f[1], f[2], f[3]);
            kernel(3, DrawShadowFamilyOf(program) == kDrawShadowFamilyFourPCF8);
            break;
        case kDrawShadowFamilyOne:
            SetFragmentLocal(*context, 1, f[0], f[1], f[2], f[3]);
            SetFragmentLocal(*context, 2, 1.0f, 0.001f, 0.1f, -0.5f);
            light(3);
            break;
        case kDrawShadowFamilyOnePCF4:
        case kDrawShadowFamilyOnePCF8:
            SetFragmentLocal(*context, 1, f[0], f[1], f[2], f[3]);
            kernel(2, DrawShadowFamilyOf(program) == kDrawShadowFamilyOnePCF8);
            break;
        case kDrawShadowFamilyPointFace:
            SetFragmentLocal(*context, 1, f[0], f[1], f[2], f[3]);
            // The range travels in the fourth component. This family is only chosen with a
            // position, so the test merely guards the pointer.
            if (position) SetFragmentLocal(*context, 2, position->x, position->y, position->z, range);
            SetFragmentLocal(*context, 3, 1.0f, 0.00005f, 0.1f, -0.5f);
            break;
    }
}

// Draws one receiver from the matrices in oInput. It returns true on each path, including those
// that draw nothing; iLastShadowProgram tells only which program was used, and 0 there stands for
// a draw through the stages as well as for no draw.
bool GFXDevice::DrawShadow(bool fixedFunction, const Vector3* direction, const Vector3* position, float range,
                           float depthBias, bool fade) {
    // Cleared first, so that an early return does not leave the id of the previous receiver.
    iLastShadowProgram = 0;
    Context* context = Context::GetCurrent();
    if (context) context->mModel = oInput.mModel;
    const u32 n = GetShadowMapCount();
    for (u32 slot = 0; slot < n; ++slot) {
        if (!context) break;
        // The planes are the rows of the transposed layout: object space to map space.
        const Matrix44& shadow = oInput.aShadowMatrices[slot];
        Unit& record = context->aTextureUnits[slot];
        bool changed = false;
        for (u32 r = 0; r < 4; ++r) {
            for (u32 c = 0; c < 4; ++c) {
                const float value = shadow.m[4 * r + c];
                // Planes are compared element by element, so a receiver whose matrices equal the
                // previous ones does not mark the unit dirty again.
                changed = changed || record.aTexGenPlanes[r][c] != value;
                record.aTexGenPlanes[r][c] = value;
            }
        }
        if (changed) {
            // The planes are written straight into the record, past SetUnitState, so the dirty bit
            // and the number of units to apply have to be updated by hand. Without that the new
            // matrix would not be announced as a change.
            record.iUnitDirty |= 1u << Unit::kBitTexGen;
            if (context->iTextureUnitsToApply < slot + 1) context->iTextureUnitsToApply = slot + 1;
        }
        context->SetUnitState(slot, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenEyeLinear));
        oVPUConfig.*GFXDeviceStageTerms::kTexCoordGenEntries[slot] = kDrawShadowEyeLinearCode;
    }
    // Without maps there is nothing for a program to read; only a caller that asks for the
    // fixed-function path still gets its draw.
    if (n == 0 && !fixedFunction) return true;

    if (context) {
        // A mirroring model matrix reverses the winding of its triangles, so the culled side is
        // swapped to keep the same faces visible.
        const bool mirrored = DrawShadowDeterminant33(oInput.mModel) < 0.0f;
        context->SetState(Context::kBitCullMode, &State::eCullMode,
                          u32(mirrored ? Context::kCullFront : Context::kCullBack));
    }

    const bool distanceFog = oDraw.bFog && oDraw.fFogDensity > 0.0f && !oDraw.bHeightFog;
    // If this fails, the method leaves without cleanup; after it succeeds, each later exit calls
    // PostDrawCleanup, and a new early return has to do the same.
    if (!SetupVPU()) return true;
    if (!oCaps.bLinkedProgramsSupported && (!SetupVPU2() || !distanceFog)) {
        PostDrawCleanup();
        return true;
    }

    // Slot 0 decides for the whole receiver: a depth texture there means plain depth, even if a
    // later slot holds a colour map.
    const bool packed = !oShadow.aDepthTextures[0] && oShadow.aColorTextures[0];
    u64 program = 0;
    if (oInput.bProgrammableFragment && !fixedFunction) {
        const RefCounter* first = oShadow.aDepthTextures[0] ? oShadow.aDepthTextures[0] : oShadow.aColorTextures[0];
        const GFXRenderTexture* map =
            oShadow.aDepthTextures[0] ? oShadow.aDepthDescriptions[0] : oShadow.aColorDescriptions[0];
        const float spacing = first && map && map->iWidth ? oShadow.fPCFSpacing / float(map->iWidth) : 0.0f;
        program = BindShadowFragmentProgram(n, spacing, packed, direction, position, range, fade);
        if (program) SetupShadowProgramLocals(program, direction, position, range, depthBias);
    }
    if (context && !program && oInput.bProgrammableFragment) {
        // Drops the program a previous draw may have left in the context, which would otherwise
        // run in place of the stages.
        context->pFragmentProgram = nullptr;
        context->iFragmentProgramDescriptor = 0;
    }
    // No back end of this platform links program pairs: where they would be needed, the draw goes
    // through the fixed-function stages.
    if (context && oCaps.bLinkedProgramsSupported) {
        context->pVertexProgram = nullptr;
        context->pFragmentProgram = nullptr;
        program = 0;
    }
    // No program reads maps of depth packed into colour, and the fixed-function stages would show
    // the packed colour itself: such a receiver is not drawn.
    if (packed && !program && !fixedFunction) {
        PostDrawCleanup();
        return true;
    }
    // The programs read the stored depth itself and compare it; a depth texture sampled with the
    // comparison on gives them undefined values.
    if (context && oCaps.bTextureEnvCombine) {
        // Set again for each receiver, because one may use a program and the next fall back to the
        // stages within the same pass. Slots with colour maps are skipped, as they have no
        // comparison to switch.
        for (u32 slot = 0; slot < n; ++slot) {
            if (oShadow.aDepthTextures[slot])
                context->SetUnitState(slot, Unit::kBitDepthCompare, &Unit::bDepthCompare, program ? 0u : 1u);
        }
    }
    // Stored only now, after the steps above that can still reset the choice to 0.
    iLastShadowProgram = program;
    DrawPrimitives();
    PostDrawCleanup();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
