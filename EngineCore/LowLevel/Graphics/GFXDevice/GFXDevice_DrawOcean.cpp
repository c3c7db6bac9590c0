// The ocean draw path: one subset of the ocean surface with the ocean programs (the normal and foam
// maps scrolled over the surface, the projective reflection and refraction, Fresnel mixing, the
// surface colour near the eye, crest and shore foam, fog, and the water's thickness from the
// frame's depth copy), or, without programs, the first texture projected on the screen.
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXOceanDrawView.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef Context::TextureUnit Unit;

// The vertex programs without and with the depth outputs; the fragment programs without depth,
// with depth, and with depth refracting the frame's colour copy.
constexpr u64 kVertexOcean = 3;
constexpr u64 kVertexOceanDepth = 4;
constexpr u64 kFragmentOcean = 38;
constexpr u64 kFragmentOceanDepth = 39;
constexpr u64 kFragmentOceanDepthRefraction = 56;
// The vertex program's locals: the rows of the reflection and refraction projections, then the
// customs.
constexpr u32 kReflectionRowsLocal = 0;
constexpr u32 kRefractionRowsLocal = 4;
constexpr u32 kVertexCustomLocal = 8;
// log2(e): the programs' exp2(-x k) is exp(-x density) with k = density x log2(e).
constexpr float kLog2E = 1.442695f;
constexpr u32 kMaxOceanAnisotropy = 16;
constexpr float kMinCrestAmplitude = 1e-6f;
constexpr float kMinCrestScale = 0.001f;
constexpr float kMinDepthAttenuation = 1e-6f;
constexpr float kOpaqueThicknessScale = 9999.0f;
constexpr float kNoDistanceFog = -99999.0f;

// The matrix whose rows are given, row by row.
Matrix44 FromRows(const float rows[16]) {
    Matrix44 out;
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c) out.m[4 * c + r] = rows[4 * r + c];
    return out;
}

// Clip space to the projective coordinates of a picture: x and y from -1..1 to 0..1, the
// reflection's image mirrored in y.
const float kReflectionBias[16] = {0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};
const float kRefractionBias[16] = {0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};

void Row(const Matrix44& m, u32 r, float out[4]) {
    for (u32 c = 0; c < 4; ++c) out[c] = m.m[4 * c + r];
}

u8 VertexSemantic(const char* name, u32 offset) {
    return u8(Context::GetVertexProgramConstantSemanticFromName(name) + s32(offset));
}

// The four rows of m into the vertex program locals from first, named "uVPTexGen<n>Row<r>".
void SetRowLocals(Context& context, u32 first, const Matrix44& m, const char* rowZeroName) {
    // The semantic table runs the generators' rows with a stride of 4 ("uVPTexGen0Row0",
    // "uVPTexGen1Row0", ... "uVPTexGen0Row1").
    const s32 rowZero = Context::GetVertexProgramConstantSemanticFromName(rowZeroName);
    for (u32 r = 0; r < 4; ++r) {
        float row[4];
        Row(m, r, row);
        context.SetVertexProgramConstant(first + r, row, u8(rowZero + s32(4 * r)));
    }
}

void SetVertexCustom(Context& context, u32 custom, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    context.SetVertexProgramConstant(kVertexCustomLocal + custom, value, VertexSemantic("uVPCustom0", custom));
}

float Channel(u8 value) { return float(value) / 255.0f; }

// A unit's wrap modes, filters and anisotropy.
void SetSampling(Context& context, u32 unit, u32 wrap, u32 minFilter, u32 magFilter, u32 anisotropy) {
    context.SetUnitState(unit, Unit::kBitWrapU, &Unit::eWrapU, wrap);
    context.SetUnitState(unit, Unit::kBitWrapV, &Unit::eWrapV, wrap);
    context.SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter, minFilter);
    context.SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter, magFilter);
    context.SetUnitState(unit, Unit::kBitMaxAnisotropy, &Unit::iMaxAnisotropy, anisotropy);
}

// Eye-linear coordinate generation on the unit with the matrix's rows as planes.
void SetEyeLinearPlanes(Context& context, u32 unit, const Matrix44& m) {
    Unit& record = context.aTextureUnits[unit];
    float planes[4][4];
    for (u32 r = 0; r < 4; ++r) Row(m, r, planes[r]);
    if (std::memcmp(record.aTexGenPlanes, planes, sizeof(planes)) != 0) {
        std::memcpy(record.aTexGenPlanes, planes, sizeof(planes));
        record.iUnitDirty |= 1u << Unit::kBitTexGen;
        if (context.iTextureUnitsToApply < unit + 1) context.iTextureUnitsToApply = unit + 1;
    }
    context.SetUnitState(unit, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenEyeLinear));
}

}  // namespace

bool GFXDevice::DrawOcean(const GFXOceanDrawView& ocean) {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    oDraw.bWireframe = ocean.bWireframe ? 1 : 0;
    oDraw.bInvertedCulling = 0;
    oDraw.fDepthBias = 0.0f;
    SetupViewport(1.0f, nullptr);
    SetupRS();
    SetupVPU_Streams();
    if (!context) return true;

    const bool depth = ocean.pDepth != nullptr;
    context->SetState(Context::kBitBlend, &State::bBlend, u32(depth));
    if (depth) {
        context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, u32(Context::kBlendSrcAlpha));
        context->SetState(Context::kBitBlendDst, &State::eBlendDst, u32(Context::kBlendInvSrcAlpha));
    }
    context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
    context->SetState(Context::kBitDepthTest, &State::bDepthTest, 1u);
    context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 1u);
    context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
    context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);

    // The textures on consecutive units, an absent one taking none: depth, normal map, foam map
    // (never absent), reflection, refraction.
    const u32 anisotropy = oCaps.iMaxAnisotropy < kMaxOceanAnisotropy
                               ? (oCaps.iMaxAnisotropy ? oCaps.iMaxAnisotropy : 1)
                               : kMaxOceanAnisotropy;
    const GFXRenderTexture* foam = ocean.pFoamMap ? ocean.pFoamMap : DescribeOwnTexture(oInternal.pDummyTexture);
    const GFXRenderTexture* first = nullptr;
    u32 unit = 0;
    const auto bind = [&](const GFXRenderTexture* texture, u32 wrap, u32 minFilter, u32 magFilter, u32 maxAnisotropy) {
        if (!texture) return;
        if (!first) first = texture;
        GFXTextureBinding::BindTexture(*context, unit, texture);
        SetSampling(*context, unit, wrap, minFilter, magFilter, maxAnisotropy);
        ++unit;
    };
    const auto mapFilter = [](const GFXRenderTexture* texture) {
        return u32(texture && texture->iLevelCount >= 2 ? Context::kMinLinearMipmapLinear : Context::kMinLinear);
    };
    const bool edgeClamp = oCaps.bEdgeClamping != 0;
    const u32 clamp = edgeClamp ? Context::kWrapClampToEdge : Context::kWrapClampToBorder;
    const u32 mirrored = oCaps.bMirroredRepeat ? Context::kWrapMirroredRepeat : Context::kWrapRepeat;
    bind(ocean.pDepth, clamp, Context::kMinNearest, Context::kMagNearest, 1);
    bind(ocean.pNormalMap, Context::kWrapRepeat, mapFilter(ocean.pNormalMap), Context::kMagLinear, anisotropy);
    bind(foam, Context::kWrapRepeat, mapFilter(foam), Context::kMagLinear, 1);
    bind(ocean.pReflection, mirrored, Context::kMinLinear, Context::kMagLinear, anisotropy);
    bind(ocean.pRefraction, ocean.pRefraction && ocean.pRefraction->bRectangle ? clamp : mirrored, Context::kMinLinear,
         Context::kMagLinear, anisotropy);
    const u32 unitCount =
        oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits : Context::kTextureUnitCount;
    ClearTextureUnitsFrom(unit, unitCount);

    const u64 vertexProgram = depth ? kVertexOceanDepth : kVertexOcean;
    const u64 fragmentProgram = !depth                         ? kFragmentOcean
                                : ocean.bFramebufferRefraction ? kFragmentOceanDepthRefraction
                                                               : kFragmentOceanDepth;
    const bool programs = oInput.bProgrammableVertex && oInput.bProgrammableFragment &&
                          CreateSpecialVertexProgram(vertexProgram, nullptr) &&
                          CreateSpecialFragmentProgram(fragmentProgram, nullptr);
    oDraw.iPrimitiveType = kPrimitiveTriangleList;
    if (!programs) {
        // Unit 0 keeps the first texture, projected on the screen, mixed into the vertex colour by
        // the vertex colour; the alpha is the vertex alpha.
        context->pVertexProgram = nullptr;
        context->pFragmentProgram = nullptr;
        GFXMaterialTypes::TextureMappingModifier screen;
        screen.iMappingType = 5;
        SetupTextureMappingModifier(&screen, Vector2(0.0f, 1.0f), Vector2(1.0f, -1.0f), Vector3(0.0f, 0.0f, 0.0f), 0);
        context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpInterpolate));
        context->SetUnitState(0, Unit::kBitColorArg0, &Unit::eColorArg0, u32(Context::kArgTexture));
        context->SetUnitState(0, Unit::kBitColorArg1, &Unit::eColorArg1, u32(Context::kArgPrimaryColor));
        context->SetUnitState(0, Unit::kBitColorArg2, &Unit::eColorArg2, u32(Context::kArgPrimaryColor));
        context->SetUnitState(0, Unit::kBitAlphaOp, &Unit::eAlphaOp, u32(Context::kOpReplace));
        context->SetUnitState(0, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, u32(Context::kArgPrimaryColor));
        ClearTextureUnitsFrom(first ? 1 : 0, unitCount);
        DrawPrimitives();
        return true;
    }
    if (!SetupSpecialLinkedProgram(vertexProgram, fragmentProgram)) {
        // Where programs are linked and the pair cannot be: drawn with the state set so far.
        DrawPrimitives();
        return true;
    }

    // Model transform first, then view, projection, the picture's bias and the tile.
    Matrix44 tile;
    tile.CreateIdentity();
    tile.m[0] = oInput.aTileScale[0];
    tile.m[5] = oInput.aTileScale[1];
    tile.m[12] = oInput.aTileOffset[0];
    tile.m[13] = oInput.aTileOffset[1];
    const Matrix44 modelViewProjection = oInput.mProjection * oInput.mView * oInput.mModel;
    const Matrix44 reflection = tile * FromRows(kReflectionBias) * modelViewProjection;
    const Matrix44 refraction = tile * FromRows(kRefractionBias) * modelViewProjection;
    SetEyeLinearPlanes(*context, 0, reflection);
    SetEyeLinearPlanes(*context, 1, refraction);

    SetRowLocals(*context, kReflectionRowsLocal, reflection, "uVPTexGen0Row0");
    SetRowLocals(*context, kRefractionRowsLocal, refraction, "uVPTexGen1Row0");
    const float* model = oInput.mModel.m;
    const float w = model[15] != 0.0f ? model[15] : 1.0f;
    const float halfAmplitude = ocean.fWavesAmplitude * 0.5f;
    float crest = kMinCrestScale;
    if (halfAmplitude >= kMinCrestAmplitude || halfAmplitude <= -kMinCrestAmplitude) {
        const float scale = 2.0f / ocean.fWavesAmplitude;
        crest = scale > kMinCrestScale ? scale : kMinCrestScale;
    }
    SetVertexCustom(*context, 0, model[12] / w, model[13] / w, model[14] / w, crest);
    SetVertexCustom(*context, 1, ocean.fNormalMapTiling, ocean.fFoamMapTiling, 0.0f, 1.0f);
    SetVertexCustom(*context, 2, -ocean.vNormalMapOffset.x, -ocean.vNormalMapOffset.y, 0.0f, 0.0f);
    SetVertexCustom(*context, 3, -ocean.vFoamMapOffset.x, -ocean.vFoamMapOffset.y, 0.0f, 0.0f);
    // The renderer's fog switches of the draw: height fog, distance fog (the height fog's depth
    // plane) and both combined.
    const GFXStageInputs& stage = oStageInput;
    SetVertexCustom(*context, 4, stage.fHeightFogReference, oDraw.bHeightFog ? stage.fHeightFogDensity : 0.0f,
                    stage.bHeightFogPlane ? -stage.fDistanceFogOffset : kNoDistanceFog,
                    stage.bHeightFogOption ? 1.0f : 0.0f);

    using GFXDeviceSfxPass::SafeInverse;
    using GFXDeviceSfxPass::SetFragmentLocal;
    const Vector3& eye = oInput.vEyePosition;
    SetFragmentLocal(*context, 0, eye.x, eye.y, eye.z, 1.0f);
    const GFXColor surface = ocean.cSurfaceColor;
    SetFragmentLocal(*context, 1, Channel(surface.GetRed()), Channel(surface.GetGreen()), Channel(surface.GetBlue()),
                     1.0f - Channel(surface.GetAlpha()));
    SetFragmentLocal(*context, 2, ocean.fFresnelPower, ocean.fFresnelBias, ocean.fSurfaceColorMaxDistance, 1.0f);
    SetFragmentLocal(*context, 3, ocean.fReflectionNoiseScale,
                     ocean.fRefractionNoiseScale * (ocean.bFramebufferRefraction ? 2.0f : 1.0f), 0.0f, 1.0f);
    const float n = ocean.fNear, f = ocean.fFar;
    SetFragmentLocal(
        *context, 4, SafeInverse(n), -(f - n) * SafeInverse(f * n), SafeInverse(f - n),
        ocean.fDepthAttenuation > kMinDepthAttenuation ? 1.0f / ocean.fDepthAttenuation : kOpaqueThicknessScale);
    if (depth) {
        const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
        const float vx = target ? target->aViewport[0] : 0.0f, vy = target ? target->aViewport[1] : 0.0f;
        const float vw = target ? target->aViewport[2] : 1.0f, vh = target ? target->aViewport[3] : 1.0f;
        // A rectangle texture is addressed in texels where the device does not normalise them.
        const bool texels = ocean.pDepth->bRectangle && !oCaps.bNonPowerOfTwoTextures;
        const float bw = texels ? float(ocean.pDepth->iWidth) : 1.0f;
        const float bh = texels ? float(ocean.pDepth->iHeight) : 1.0f;
        SetFragmentLocal(*context, 5, (vx + vw * 0.5f) * bw, (vy + vh * 0.5f) * bh, 0.0f, 0.0f);
        SetFragmentLocal(*context, 6, vw * 0.5f * bw, vh * 0.5f * bh, 1.0f, 1.0f);
        if (ocean.bFramebufferRefraction) {
            const GFXColor fog = ocean.cUnderwaterFogColor;
            SetFragmentLocal(*context, 7, Channel(fog.GetRed()), Channel(fog.GetGreen()), Channel(fog.GetBlue()),
                             ocean.fUnderwaterFogDensity * kLog2E);
        }
    }
    const GFXColor fog = oDraw.cFogColor;
    SetFragmentLocal(*context, 8, Channel(fog.GetRed()), Channel(fog.GetGreen()), Channel(fog.GetBlue()),
                     oDraw.bFog ? oDraw.fFogDensity * kLog2E : 0.0f);

    DrawPrimitives();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
