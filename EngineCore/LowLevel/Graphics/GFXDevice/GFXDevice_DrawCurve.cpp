// The curve draw path: DrawCurveBegin fixes the state every curve of a pass shares (the curve
// buffer as the draw's streams, depth-tested alpha blending without textures, the curve programs),
// each DrawCurve writes one curve's line strip with its colour ramp behind the last one in the
// curve buffer and draws it, and DrawCurveEnd closes the run.
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef GFXVertexBuffer VB;

// The vertex colour pass-through pair of the special programs.
constexpr u64 kVertexCurve = 52;
constexpr u64 kFragmentCurve = 41;

// A channel value in byte units as a byte: truncated toward zero, clamped to 0..255.
u8 ChannelByte(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 255.0 ? u8(255) : u8(value);
}

// The channel of a vertex of the ramp from start to end, the change scaled: in byte units, with
// the change computed from whole numbers so that the ramp's ends come out exact.
u8 RampChannel(u32 start, u32 end, u32 vertex, u32 lastVertex, double scale) {
    const double change = (double(end) - double(start)) * double(vertex) / double(lastVertex);
    return ChannelByte(double(start) + change * scale);
}

// Writes one vertex: position, then the colour bytes red, green, blue, alpha (blue and red swapped
// where the device takes vertex colours that way).
void PutCurveVertex(u8* vertex, u32 positionOffset, u32 colorOffset, const Vector3& position, const u8 rgba[4],
                    bool swapRedBlue) {
    const float xyz[3] = {position.x, position.y, position.z};
    std::memcpy(vertex + positionOffset, xyz, sizeof(xyz));
    const u8 bytes[4] = {swapRedBlue ? rgba[2] : rgba[0], rgba[1], swapRedBlue ? rgba[0] : rgba[2], rgba[3]};
    std::memcpy(vertex + colorOffset, bytes, 4);
}

}  // namespace

bool GFXDevice::DrawCurveBegin() {
    if (!CheckCurveBuffer(kCurveBufferVertexCount)) return false;
    oDraw.bCurveRange = 1;
    SetCurrentIndexBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentVertexBuffer(oInternal.pCurveBuffer);
    SetCurrentColorBuffer(oInternal.pCurveBuffer);
    oDraw.bInvertedCulling = 0;
    oDraw.fLineWidth = 1.0f;
    SetupViewport(1.0f, nullptr);
    SetupRS();
    SetupVPU_Streams();

    if (Context* context = Context::GetCurrent()) {
        ClearTextureUnitsFrom(0, oCaps.iMaxTextureUnits < Context::kTextureUnitCount ? oCaps.iMaxTextureUnits
                                                                                     : Context::kTextureUnitCount);
        context->SetState(Context::kBitDepthTest, &State::bDepthTest, 1u);
        context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 1u);
        context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
        context->SetState(Context::kBitLighting, &State::bLighting, 0u);
        context->SetState(Context::kBitBlend, &State::bBlend, 1u);
        context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, u32(Context::kBlendSrcAlpha));
        context->SetState(Context::kBitBlendDst, &State::eBlendDst, u32(Context::kBlendInvSrcAlpha));
        context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);
        context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, 0u);
    }
    if (oInput.bProgrammableVertex && oInput.bProgrammableFragment)
        return SetupSpecialLinkedProgram(kVertexCurve, kFragmentCurve);
    return true;
}

bool GFXDevice::DrawCurve(Curve3& curve, GFXColor startColor, GFXColor endColor, u32 segments, float alphaScale) {
    const u32 n = curve.points.GetCount();
    // Outside a run the draw would take the whole buffer: nothing is drawn.
    if (!oDraw.bCurveRange || n < 2 || (startColor.GetAlpha() == 0 && endColor.GetAlpha() == 0)) return true;
    SetupRS_Matrices();
    const bool polyline = curve.type == Curve3::kCurveTypePolyLine;
    const u64 wanted = polyline ? u64(n) : u64(segments) * (n - 1) + 1;
    // No segment per span leaves a single vertex: no line to draw.
    if (wanted < 2) return true;
    if (wanted > 0xFFFFFFFFull) return false;
    const u32 count = u32(wanted);

    const u32 capacity = oInternal.pCurveBuffer ? oInternal.pCurveBuffer->GetVertexCount() : 0;
    if (!CheckCurveBuffer(count)) return false;
    GFXVertexBuffer* buffer = oInternal.pCurveBuffer;
    if (buffer->GetVertexCount() != capacity) SetupVPU_Streams();
    const u32 first =
        u64(oInternal.nCurveNextVertex) + count < buffer->GetVertexCount() ? oInternal.nCurveNextVertex : 0;
    oInternal.nCurveBaseVertex = first;
    if (curve.type > Curve3::kCurveTypeCatmullRom) return true;
    if (!buffer->Lock(VB::kLockWrite, first, count, VB::kLockOptionNone)) return true;

    const u32 last = count - 1;
    const u32 stride = buffer->GetStride();
    const u32 positionOffset = u32(buffer->GetOffset(VB::kPosition));
    const u32 colorOffset = u32(buffer->GetOffset(VB::kColor));
    const bool swapRedBlue = oCaps.bAlternativeColorByteOrder != 0;
    u8* out = buffer->GetLockPointer();
    for (u32 i = 0; i < count; ++i) {
        const Vector3 position = polyline ? curve.points[i].position : curve.Evaluate(float(i) / float(last), true);
        // The alpha scale stretches only the change from the start alpha.
        const u8 rgba[4] = {RampChannel(startColor.GetRed(), endColor.GetRed(), i, last, 1.0),
                            RampChannel(startColor.GetGreen(), endColor.GetGreen(), i, last, 1.0),
                            RampChannel(startColor.GetBlue(), endColor.GetBlue(), i, last, 1.0),
                            RampChannel(startColor.GetAlpha(), endColor.GetAlpha(), i, last, alphaScale)};
        PutCurveVertex(out + i * stride, positionOffset, colorOffset, position, rgba, swapRedBlue);
    }
    buffer->Unlock();
    oInternal.nCurveNextVertex = first + count;
    oDraw.iPrimitiveType = kPrimitiveLineStrip;
    DrawPrimitives();
    return true;
}

bool GFXDevice::DrawCurvePoints(const Curve3& curve, GFXColor color, u32) {
    const u32 n = curve.points.GetCount();
    if (!oDraw.bCurveRange || n == 0 || color.GetAlpha() == 0) return true;
    SetupRS_Matrices();
    const u32 capacity = oInternal.pCurveBuffer ? oInternal.pCurveBuffer->GetVertexCount() : 0;
    if (!CheckCurveBuffer(n)) return false;
    GFXVertexBuffer* buffer = oInternal.pCurveBuffer;
    if (buffer->GetVertexCount() != capacity) SetupVPU_Streams();
    const u32 first = u64(oInternal.nCurveNextVertex) + n < buffer->GetVertexCount() ? oInternal.nCurveNextVertex : 0;
    oInternal.nCurveBaseVertex = first;
    if (!buffer->Lock(VB::kLockWrite, first, n, VB::kLockOptionNone)) return true;

    const u8 rgba[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    const u32 stride = buffer->GetStride();
    const u32 positionOffset = u32(buffer->GetOffset(VB::kPosition));
    const u32 colorOffset = u32(buffer->GetOffset(VB::kColor));
    u8* out = buffer->GetLockPointer();
    for (u32 i = 0; i < n; ++i)
        PutCurveVertex(out + i * stride, positionOffset, colorOffset, curve.points[i].position, rgba,
                       oCaps.bAlternativeColorByteOrder != 0);
    buffer->Unlock();
    oInternal.nCurveNextVertex = first + n;
    oDraw.iPrimitiveType = kPrimitivePointList;
    DrawPrimitives();
    return true;
}

bool GFXDevice::DrawCurveEnd() {
    oDraw.bCurveRange = 0;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
