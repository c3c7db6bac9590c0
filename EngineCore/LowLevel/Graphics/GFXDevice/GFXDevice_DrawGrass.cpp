// The grass draw path: DrawGrassBegin fixes the state every grass run shares (the grass buffer as
// the draw's streams, alpha-tested blending, flat shading, the grass programs or texture stage,
// clamped sampling), each DrawGrass writes one quad per entity anchor into the grass buffer in
// batches, its top swayed by the wind on the processor or in the vertex program, and
// DrawGrassEnd closes the run.
#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef Context::TextureUnit Unit;
typedef GFXVertexBuffer VB;

// The wind vertex program, and the fragment programs of texture times vertex colour.
constexpr u64 kVertexGrass = 0;
constexpr u64 kFragmentGrass = 98;
constexpr u64 kFragmentGrassAlternative = 44;

// The wind vertex program's locals: the wind time and amplitude, then the coefficients of the
// sine and cosine series (the sine's odd terms from a^3 after the cosine's constant 1, the
// cosine's even terms from a^2), each the exact -1^k / k!.
constexpr u32 kWindLocal = 0;
constexpr float kSineSeries[4] = {1.0f, -0.16666667f, 0.0083333333f, -0.00019841270f};
constexpr float kCosineSeries[4] = {-0.5f, 0.041666664f, -0.0013888889f, 0.000024801588f};

// The unit quad's corners: bottom left, bottom right, top right, top left.
const Vector3 kUnitQuad[4] = {Vector3(-0.5f, 0.0f, 0.0f), Vector3(0.5f, 0.0f, 0.0f), Vector3(0.5f, 1.0f, 0.0f),
                              Vector3(-0.5f, 1.0f, 0.0f)};
// The corners of one entity in the order they are written: a quad, or two triangles.
const u32 kQuadOrder[4] = {0, 1, 2, 3};
const u32 kTriangleOrder[6] = {0, 1, 2, 3, 0, 2};

// Minification and magnification of a filtering mode, its mipmapped minification (used where
// the texture has mipmaps) and its plain one.
struct GrassFilter {
    u32 eMipmapped;
    u32 ePlain;
    u32 eMagnification;
};
const GrassFilter kGrassFilters[5] = {
    {Context::kMinNearestMipmapNearest, Context::kMinNearest, Context::kMagNearest},
    {Context::kMinLinearMipmapNearest, Context::kMinLinear, Context::kMagLinear},
    {Context::kMinLinearMipmapLinear, Context::kMinLinear, Context::kMagLinear},
    {Context::kMinNearest, Context::kMinNearest, Context::kMagNearest},
    {Context::kMinLinear, Context::kMinLinear, Context::kMagLinear},
};

}  // namespace

void GFXDevice::ComputeGrassWind(Vector3& topRight, Vector3& topLeft, float amplitude, float time) {
    const float right = amplitude * std::cos(topRight.x + time) * std::sin(topRight.z + time);
    const float left = amplitude * std::sin(topLeft.x + time) * std::cos(topLeft.z + time);
    topRight = topRight + Vector3(right, right, right);
    topLeft = topLeft + Vector3(left, left, left);
}

bool GFXDevice::DrawGrassBegin() {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    if (!CheckGrassBuffer(kGrassBufferVertexCount)) return false;
    SetCurrentIndexBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentVertexBuffer(oInternal.pGrassBuffer);
    SetCurrentColorBuffer(oInternal.pGrassBuffer);
    SetupViewport(1.0f, nullptr);
    SetupRS();
    SetupVPU_Streams();

    if (context) {
        context->SetState(Context::kBitFillMode, &State::eFillMode, u32(Context::kFillSolid));
        context->SetState(Context::kBitDepthTest, &State::bDepthTest, 1u);
        context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 1u);
        context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
        context->SetState(Context::kBitBlend, &State::bBlend, 1u);
        context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, u32(Context::kBlendSrcAlpha));
        context->SetState(Context::kBitBlendDst, &State::eBlendDst, u32(Context::kBlendInvSrcAlpha));
        context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 1u);
        context->SetState(Context::kBitAlphaFunc, &State::eAlphaFunc, u32(Context::kCompareGreater));
        context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);
        context->SetState(Context::kBitLighting, &State::bLighting, 0u);
        context->SetState(Context::kBitNormalize, &State::bNormalize, 0u);
        context->SetState(Context::kBitShadeModel, &State::eShadeModel, u32(Context::kShadeFlat));
        context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, 0u);
    }

    if (oInput.bProgrammableVertex && oInput.bProgrammableFragment) {
        if (!SetupSpecialLinkedProgram(kVertexGrass,
                                       bAlternativeGrassFragmentProgram ? kFragmentGrassAlternative : kFragmentGrass))
            return false;
    } else {
        // This platform's back ends all offer the fixed-function pipeline: the texture stage.
        SetupEffectTextureStage();
    }
    const bool edgeClamp = oCaps.bEdgeClamping != 0;
    SetupEffectUnitSampling(edgeClamp ? Context::kWrapClampToEdge : Context::kWrapClampToBorder,
                            Context::kMinLinearMipmapNearest);
    if (context && !edgeClamp)
        context->SetUnitState(0, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToBorder));
    oDraw.bGrassRange = 1;
    return true;
}

bool GFXDevice::DrawGrass(const GFXEntityAnchor* anchors, u32 count, const GFXRenderTexture* texture,
                          float alphaReference, float windAmplitude, float windSpeed, u8 filteringMode) {
    // Outside a run the draw would take the whole buffer: nothing is drawn.
    if (!anchors || count == 0 || !oDraw.bGrassRange || !oInternal.pGrassBuffer) return true;
    Context* context = Context::GetCurrent();
    if (context) {
        GFXTextureBinding::BindTexture(*context, 0, texture);
        context->SetState(Context::kBitAlphaRef, &State::fAlphaRef, alphaReference);
        if (filteringMode < 5) {
            // A texture without mipmaps would not be complete with a mipmapped filter.
            const GrassFilter& filter = kGrassFilters[filteringMode];
            const bool mipmapped = texture && texture->iLevelCount > 1;
            context->SetUnitState(0, Unit::kBitMinFilter, &Unit::eMinFilter,
                                  mipmapped ? filter.eMipmapped : filter.ePlain);
            context->SetUnitState(0, Unit::kBitMagFilter, &Unit::eMagFilter, filter.eMagnification);
        }
    }

    GFXVertexBuffer* buffer = oInternal.pGrassBuffer;
    const bool quads = oCaps.bQuadPrimitives != 0;
    const u32 perEntity = quads ? 4 : 6;
    const u32* order = quads ? kQuadOrder : kTriangleOrder;
    const u32 capacity = buffer->GetVertexCount();
    const u32 perBatch = capacity / perEntity;
    if (perBatch == 0) return true;

    // The sway runs in the vertex program where the device draws through its special programs
    // (the pair of the run bound again), else on the processor; without wind no vertex program is
    // bound.
    const float time = windSpeed * GetTime();
    const bool wind = windAmplitude > 0.0f;
    bool programWind = false;
    if (context) {
        programWind = wind && bGrassWindInVertexProgram && oInput.bProgrammableVertex && oInput.bProgrammableFragment &&
                      SetupSpecialLinkedProgram(
                          kVertexGrass, bAlternativeGrassFragmentProgram ? kFragmentGrassAlternative : kFragmentGrass);
        if (programWind) {
            using GFXDeviceSfxPass::SetVertexLocal;
            SetVertexLocal(*context, kWindLocal, time, windAmplitude, 0.0f, 1.0f);
            SetVertexLocal(*context, kWindLocal + 1, kSineSeries[0], kSineSeries[1], kSineSeries[2], kSineSeries[3]);
            SetVertexLocal(*context, kWindLocal + 2, kCosineSeries[0], kCosineSeries[1], kCosineSeries[2],
                           kCosineSeries[3]);
        } else {
            context->pVertexProgram = nullptr;
        }
    }
    const bool processorWind = wind && !programWind;

    const u32 stride = buffer->GetStride();
    const u32 positionOffset = u32(buffer->GetOffset(VB::kPosition));
    const u32 colorOffset = u32(buffer->GetOffset(VB::kColor));
    const bool swapRedBlue = oCaps.bAlternativeColorByteOrder != 0;
    u32 remaining = count;
    while (remaining > 0) {
        const u32 n = remaining < perBatch ? remaining : perBatch;
        const u32 vertices = n * perEntity;
        const bool append = u64(oInternal.nGrassNextVertex) + vertices <= capacity;
        const u32 start = append ? oInternal.nGrassNextVertex : 0;
        if (buffer->Lock(VB::kLockWrite, start, vertices,
                         append ? VB::kLockOptionNoOverwrite : VB::kLockOptionDiscard)) {
            const bool write = !buffer->UsesFixedPointValues();
            u8* out = buffer->GetLockPointer();
            for (u32 e = 0; write && e < n; ++e) {
                const GFXEntityAnchor& anchor = anchors[e];
                Vector3 corners[4];
                for (u32 c = 0; c < 4; ++c) corners[c] = anchor.mPlacement.TransformVector34(kUnitQuad[c]);
                if (processorWind) ComputeGrassWind(corners[2], corners[3], windAmplitude, time);
                const GFXColor color = anchor.cColor;
                const u8 bytes[4] = {swapRedBlue ? color.GetBlue() : color.GetRed(), color.GetGreen(),
                                     swapRedBlue ? color.GetRed() : color.GetBlue(), color.GetAlpha()};
                for (u32 v = 0; v < perEntity; ++v) {
                    u8* vertex = out + (e * perEntity + v) * stride;
                    const Vector3& p = corners[order[v]];
                    const float xyz[3] = {p.x, p.y, p.z};
                    std::memcpy(vertex + positionOffset, xyz, sizeof(xyz));
                    std::memcpy(vertex + colorOffset, bytes, 4);
                }
            }
            buffer->Unlock();
            if (write) {
                oInternal.nGrassBaseVertex = start;
                oInternal.nGrassNextVertex = start + vertices;
                oDraw.iPrimitiveType = quads ? kPrimitiveQuadList : kPrimitiveTriangleList;
                DrawPrimitives();
            }
        }
        remaining -= n;
        anchors += n;
    }
    return true;
}

bool GFXDevice::DrawGrassEnd() {
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    oDraw.bGrassRange = 0;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
