// The trail draw path: DrawTrailBegin fixes the state all trails of a pass share, each DrawTrail
// walks one trail's segment ring oldest first into the trail buffer (colour ramp, narrowing width,
// texture coordinates along the ribbon, the wrapping seam) and draws the strips between its closed
// segments, and DrawTrailEnd closes the run.
#include <cstring>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Trails/GFXTrailDrawView.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef GFXVertexBuffer VB;

constexpr float kTinyLifeTime = 1e-6f;

// Each channel times the factor, clamped to 0..255 and truncated.
u32 ScaleColor(u32 rgba, float factor) {
    u32 out = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const float value = float((rgba >> shift) & 0xFFu) * factor;
        const u32 channel = value >= 255.0f ? 255u : (value > 0.0f ? u32(value) : 0u);
        out |= channel << shift;
    }
    return out;
}

// Channel by channel, saturating at 255.
u32 AddColors(u32 a, u32 b) {
    u32 out = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const u32 sum = ((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu);
        out |= (sum > 255u ? 255u : sum) << shift;
    }
    return out;
}

// What every segment of one trail shares.
struct TrailRamp {
    u32 iStart;
    u32 iMiddle;
    u32 iEnd;
    float fMiddle;
    float fInverseLife;
    bool bNoLife;
    float fEndSpacing;
    float fOpacity;
    bool bSwapRedBlue;
    // Byte offsets in a vertex.
    u32 iStride;
    u32 iPosition;
    u32 iColor;
    u32 iTexCoord;
};

// The segment's colour from the start through the middle to the end colour, at t of its life:
// each key scaled once by its weight, so that the keys themselves come out whole.
u32 RampColor(const TrailRamp& ramp, float t) {
    if (t < ramp.fMiddle) {
        const float w = t / ramp.fMiddle;
        return AddColors(ScaleColor(ramp.iStart, 1.0f - w), ScaleColor(ramp.iMiddle, w));
    }
    // A middle key at the very end leaves the end colour alone there.
    if (ramp.fMiddle >= 1.0f) return ramp.iEnd;
    const float w = (t - ramp.fMiddle) / (1.0f - ramp.fMiddle);
    return AddColors(ScaleColor(ramp.iMiddle, 1.0f - w), ScaleColor(ramp.iEnd, w));
}

void PutVertex(const TrailRamp& ramp, u8* vertex, const Vector3& position, const u8 color[4], float u, float v) {
    const float xyz[3] = {position.x, position.y, position.z};
    const float uv[2] = {u, v};
    std::memcpy(vertex + ramp.iPosition, xyz, sizeof(xyz));
    std::memcpy(vertex + ramp.iColor, color, 4);
    std::memcpy(vertex + ramp.iTexCoord, uv, sizeof(uv));
}

// Writes the pair of one segment at v (a then b) from out on.
void WritePair(const TrailRamp& ramp, const GFXPolygonTrailSegment& segment, float v, u8* out) {
    float t = ramp.bNoLife ? 1.0f : segment.fAge * ramp.fInverseLife;
    t = t < 1.0f ? t : 1.0f;
    t = t > 0.0f ? t : 0.0f;
    const u32 rgba = RampColor(ramp, t);
    const float alpha = float(rgba & 0xFFu) * ramp.fOpacity;
    const u8 r = u8(rgba >> 24), g = u8(rgba >> 16), b = u8(rgba >> 8);
    const u8 color[4] = {ramp.bSwapRedBlue ? b : r, g, ramp.bSwapRedBlue ? r : b,
                         u8(alpha >= 255.0f ? 255 : (alpha > 0.0f ? alpha : 0))};
    // The ribbon keeps its centre; its width becomes s times |B - A|.
    const float s = (1.0f - t) + t * ramp.fEndSpacing;
    const float e = 0.5f - s * 0.5f;
    const Vector3& a = segment.vPoint0;
    const Vector3& bPoint = segment.vPoint1;
    PutVertex(ramp, out, a + (bPoint - a) * e, color, 0.0f, v);
    PutVertex(ramp, out + ramp.iStride, bPoint + (a - bPoint) * e, color, 1.0f, v);
}

}  // namespace

bool GFXDevice::DrawTrailBegin() {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    if (!CheckTrailBuffer(kTrailBufferVertexCount)) return false;
    SetCurrentIndexBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentVertexBuffer(oInternal.pTrailBuffer);
    SetCurrentColorBuffer(oInternal.pTrailBuffer);
    SetupViewport(1.0f, nullptr);
    SetupRS();
    SetupVPU_Streams();
    SetupEffectRunStates(true, true);
    if (context) context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, u32(oInput.bDepthWrite != 0));
    // This platform's back ends all offer the fixed-function pipeline: the texture stage.
    SetupEffectTextureStage();
    SetupEffectUnitSampling(Context::kWrapRepeat, Context::kMinLinear);
    oDraw.bTrailRange = 1;
    return true;
}

bool GFXDevice::DrawTrail(const GFXTrailDrawView& trail, float opacity) {
    const u32 capacity = trail.iCapacity;
    // Outside a run the draw would take the whole buffer: nothing is drawn.
    if (!oDraw.bTrailRange || !trail.pSegments || capacity == 0 || trail.iCount == 0) return true;
    const u32 n = trail.iCount < capacity ? trail.iCount : capacity;
    const u32 first = trail.iFirst % capacity;
    const u32 needed = 2 * n + 2;
    GFXVertexBuffer* buffer = oInternal.pTrailBuffer;
    if (!buffer) return true;
    if (needed > buffer->GetVertexCount()) {
        if (!CheckTrailBuffer(needed)) return true;
        // The grown buffer's device copy is bound again.
        SetupVPU_Streams();
    }
    const bool append = u64(oInternal.nTrailNextVertex) + needed < buffer->GetVertexCount();
    const u32 start = append ? oInternal.nTrailNextVertex : 0;
    if (!buffer->Lock(VB::kLockWrite, start, needed, append ? VB::kLockOptionNoOverwrite : VB::kLockOptionDiscard))
        return true;
    oInternal.nTrailBaseVertex = start;

    SetupRS_Matrices();
    SetupEffectTexture(trail.pTexture);
    Context* context = Context::GetCurrent();
    if (context) {
        ClearTextureUnitsFrom(1, oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits
                                                                                     : Context::kTextureUnitCount);
        const bool additive = (trail.iFlags & GFXTrailDrawView::kFlagAdditiveBlending) != 0;
        context->SetState(Context::kBitBlendDst, &State::eBlendDst,
                          u32(additive ? Context::kBlendOne : Context::kBlendInvSrcAlpha));
    }

    TrailRamp ramp;
    ramp.iStart = trail.oStartColor.iRGBA;
    ramp.iMiddle = trail.oMiddleColor.iRGBA;
    ramp.iEnd = trail.oEndColor.iRGBA;
    ramp.fMiddle = float(trail.iMiddleTime) / 255.0f;
    // A life of at most 1e-6 seconds (or not a number) puts every segment at its end.
    ramp.bNoLife = !(trail.fLifeTime > kTinyLifeTime);
    ramp.fInverseLife = ramp.bNoLife ? 0.0f : 1.0f / trail.fLifeTime;
    ramp.fEndSpacing = trail.fEndSpacing;
    ramp.fOpacity = opacity;
    ramp.bSwapRedBlue = oCaps.bAlternativeColorByteOrder != 0;
    ramp.iStride = buffer->GetStride();
    ramp.iPosition = u32(buffer->GetOffset(VB::kPosition));
    ramp.iColor = u32(buffer->GetOffset(VB::kColor));
    ramp.iTexCoord = u32(buffer->GetOffset(VB::kTexCoord0));

    const bool wrapping = (trail.iFlags & GFXTrailDrawView::kFlagTextureWrapping) != 0;
    const float inverseCapacity = 1.0f / float(capacity), inverseCount = 1.0f / float(n);
    const u32 partOneEnd = first + n < capacity ? first + n : capacity;
    const bool partTwo = first + n > capacity;
    u8* out = buffer->GetLockPointer();
    u32 written = 0;
    aTrailBreaks.RemoveAll(false);
    for (u32 k = 0; k < n; ++k) {
        const u32 slot = first + k < capacity ? first + k : first + k - capacity;
        const GFXPolygonTrailSegment& segment = trail.pSegments[slot];
        const float v = wrapping ? float(slot) * inverseCapacity : float(k) * inverseCount;
        WritePair(ramp, segment, v, out + written * ramp.iStride);
        written += 2;
        const bool closed = segment.iClosed == 1;
        if (closed) aTrailBreaks.Add(written);
        // The texture wraps at v = 1 before the ring restarts at slot 0.
        if (wrapping && partTwo && slot + 1 == partOneEnd && !closed) {
            WritePair(ramp, trail.pSegments[0], 1.0f, out + written * ramp.iStride);
            written += 2;
        }
    }
    buffer->Unlock();

    oDraw.iPrimitiveType = kPrimitiveTriangleStrip;
    u32 from = 0;
    const auto drawStrip = [&](u32 to) {
        if (to - from >= 3) {
            oInternal.nTrailBaseVertex = start + from;
            oInternal.nTrailNextVertex = start + to;
            DrawPrimitives();
        }
        from = to;
    };
    for (u32 i = 0; i < aTrailBreaks.GetCount(); ++i) drawStrip(aTrailBreaks[i]);
    drawStrip(written);
    // The range written last, whole.
    oInternal.nTrailBaseVertex = start;
    oInternal.nTrailNextVertex = start + written;
    return true;
}

bool GFXDevice::DrawTrailEnd() {
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    oDraw.bTrailRange = 0;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
