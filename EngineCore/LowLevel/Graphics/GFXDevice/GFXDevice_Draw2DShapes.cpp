// The shapes of the 2D frame: rectangles (with the cached unit quad where nothing is cropped or
// turned), rounded rectangles, ellipses and elliptic arcs, filled or outlined (one-pixel frames of
// triangles on a device without lines), and lines. Their vertices stream through the 2D rendering
// buffer.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXVertexBuffer VB;

const float kTiny = 0.000001f;
// The factor 0.03125 in Draw2DEllipse is 1/32 and has to change together with this count.
const u32 kEllipseSegments = 32;
// Nine points make eight steps of 0.19634955 (pi / 16), which is a quarter turn. The step in
// ComputeRoundPoints and the 4 * 60 outline vertices of Draw2DRoundRectangle depend on this value.
const u32 kCornerPoints = 9;
const u32 kRoundPoints = 4 * kCornerPoints;

// The pixel formats whose texels carry alpha.
bool FormatHasAlpha(u8 format) {
    // A format that is not listed counts as having no alpha, and Prepare2DShape may then switch
    // blending off for its textures.
    static const u8 kFormats[] = {3, 5, 7, 9, 12, 13, 20, 21, 26, 27, 28, 30, 31, 33, 36, 37};
    for (const u8 f : kFormats) {
        if (f == format) return true;
    }
    return false;
}

// The bounds may come in either order, as they do for a mirrored box or a negative texture scale:
// Clamp(0.5, 1, 0) gives 0.5.
float Clamp(float value, float a, float b) {
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    return value < low ? low : (value > high ? high : value);
}

// The box less its crops, and the texture range that belongs to it.
struct CropBox {
    float fLeft, fRight, fBottom, fTop;
    float fULow, fUHigh, fVLow, fVHigh;

    // Points outside the box are moved onto its edge, not cut off, so the vertex count stays the
    // same and triangles outside collapse to no area. The grow arguments leave room for the outer
    // edge of an outline, one pixel beyond the box.
    Vector2 ClampPoint(float x, float y, float grow = 0.0f, float growY = 0.0f) const {
        return Vector2(Clamp(x, fLeft - grow, fRight + grow), Clamp(y, fBottom - growY, fTop + growY));
    }
    // Position and texture coordinate are related linearly on each axis, so clamping both to
    // matching limits keeps the texture in place at a cropped edge.
    Vector2 ClampUV(float u, float v) const { return Vector2(Clamp(u, fULow, fUHigh), Clamp(v, fVLow, fVHigh)); }
};

// Filled by position from the Draw2D functions. The crops are fractions of the box, in the order
// left, right, top, bottom; nearly all members are floats, so a changed order would still compile.
struct ShapeArgs {
    Vector2 vP0, vP1;
    float fCropLeft, fCropRight, fCropTop, fCropBottom;
    float fOffsetU, fOffsetV, fScaleU, fScaleV;
};

// A box from 0 to 2 in x with a left crop of 0.25 starts at 0.5, and with scale 1 and offset 0 its
// u starts at 0.25. V rises with y, so the bottom crop moves the low v and the top crop the high
// v.
CropBox MakeCropBox(const ShapeArgs& a, const GFXRenderTexture* texelTexture) {
    const float w = a.vP1.x - a.vP0.x, h = a.vP1.y - a.vP0.y;
    CropBox box;
    box.fLeft = a.vP0.x + a.fCropLeft * w;
    box.fRight = a.vP1.x - a.fCropRight * w;
    box.fBottom = a.vP0.y + a.fCropBottom * h;
    box.fTop = a.vP1.y - a.fCropTop * h;
    box.fULow = a.fCropLeft * a.fScaleU + a.fOffsetU;
    box.fUHigh = (1.0f - a.fCropRight) * a.fScaleU + a.fOffsetU;
    box.fVLow = a.fCropBottom * a.fScaleV + a.fOffsetV;
    box.fVHigh = (1.0f - a.fCropTop) * a.fScaleV + a.fOffsetV;
    // Offset and scale are given as fractions of the texture, so texels come last: 0.25 on a
    // texture 256 wide is 64. The pointer is null for textures addressed from 0 to 1.
    if (texelTexture) {
        box.fULow *= texelTexture->iWidth;
        box.fUHigh *= texelTexture->iWidth;
        box.fVLow *= texelTexture->iHeight;
        box.fVHigh *= texelTexture->iHeight;
    }
    return box;
}

bool NoCrop(const ShapeArgs& a) {
    return std::fabs(a.fCropLeft) < kTiny && std::fabs(a.fCropRight) < kTiny && std::fabs(a.fCropTop) < kTiny &&
           std::fabs(a.fCropBottom) < kTiny;
}

// Writes the locked vertices one after the other.
struct VertexWriter {
    // The index counts from the start of the locked range, not of the buffer. The calls to Put
    // must add up to the count given to Lock2DVertices, since that many vertices are drawn.
    VB* pBuffer;
    u32 iNext;

    void Put(const Vector2& p) {
        float* position = pBuffer->GetLockedComponent<float>(VB::kPosition, iNext++);
        position[0] = p.x;
        position[1] = p.y;
        position[2] = 0.0f;
    }
    void Put(const Vector2& p, const Vector2& uv) {
        // The coordinates are written before Put(p), which advances the index; afterwards they
        // would land on the next vertex.
        float* texture = pBuffer->GetLockedComponent<float>(VB::kTexCoord0, iNext);
        texture[0] = uv.x;
        texture[1] = uv.y;
        Put(p);
    }
    // Two triangles between the inner edge a-b and the outer edge oa-ob.
    void PutBand(const Vector2& a, const Vector2& oa, const Vector2& ob, const Vector2& b) {
        // The triangles a-oa-ob and a-ob-b share the diagonal a-ob and take six vertices. Where a
        // equals b and oa equals ob, both have no area.
        Put(a);
        Put(oa);
        Put(ob);
        Put(a);
        Put(ob);
        Put(b);
    }
};

// The sine approximation of the rounded corners, for x in (-pi, pi].
float ApproxSine(float x) {
    // A parabola through 0, pi / 2 and pi, then a correction. For pi / 6 the first line gives
    // 0.5556 and the second lowers it to 0.5. At 0 and pi / 2 the results are 0 and 1, so the
    // corner arcs end on the straight sides.
    float s = 1.2732395f * x - 0.4052847f * x * std::fabs(x);
    s += 0.225f * (s * std::fabs(s) - s);
    return s;
}

float ApproxCosine(float x) {
    // Cosine is sine a quarter turn ahead; the wrap keeps the argument inside the range for which
    // ApproxSine holds.
    float shifted = x + kPi / 2.0f;
    if (shifted > kPi) shifted -= kTwoPi;
    return ApproxSine(shifted);
}

// The 36 corner points of a rounded rectangle, counter-clockwise from the top-right corner's
// first point (p1.x, p1.y - ry).
void ComputeRoundPoints(const Vector2& p0, const Vector2& p1, float rx, float ry, Vector2* points) {
    // The order is top right, top left, bottom left, bottom right.
    const Vector2 centres[4] = {Vector2(p1.x - rx, p1.y - ry), Vector2(p0.x + rx, p1.y - ry),
                                Vector2(p0.x + rx, p0.y + ry), Vector2(p1.x - rx, p0.y + ry)};
    for (u32 corner = 0; corner < 4; ++corner) {
        const Vector2& c = centres[corner];
        for (u32 i = 0; i < kCornerPoints; ++i) {
            const float theta = float(i) * 0.19634955f;
            const float cs = ApproxCosine(theta), sn = ApproxSine(theta);
            Vector2& p = points[corner * kCornerPoints + i];
            // Each case turns the same quarter arc by another 90 degrees. The last point of one
            // corner and the first of the next lie on the same side of the box, so joining them
            // draws the straight side.
            switch (corner) {
                case 0:
                    p = Vector2(c.x + rx * cs, c.y + ry * sn);
                    break;
                case 1:
                    p = Vector2(c.x - rx * sn, c.y + ry * cs);
                    break;
                case 2:
                    p = Vector2(c.x - rx * cs, c.y - ry * sn);
                    break;
                default:
                    p = Vector2(c.x + rx * sn, c.y - ry * cs);
                    break;
            }
        }
    }
}

// The steps every area shape takes before its geometry: world matrix, texture, blending (off for
// an opaque fill), modulate stage, colour and programs.
bool Prepare2DShape(GFXDevice& device, const Vector2& p0, const Vector2& p1, float rotation, bool filled,
                    GFXColor color, u8 blendMode, const GFXRenderTexture* texture, u8 wrapU, u8 wrapV, u8 filter) {
    // The matrix is stored before SetupRS_Matrices, which takes it over for the draw.
    device.oInput.mModel = GFXDevice::Compute2DWorldMatrix(p0, p1, rotation, device.fViewportAspect);
    device.SetupRS_Matrices();
    device.Setup2DTexture(texture, wrapU, wrapV, filter);
    // Skipping the blend is correct just when the fill would replace the target anyway: default
    // mode, full alpha and no alpha in the texture. Outlines keep blending, which smoothed lines
    // need for their soft edges.
    const bool opaque = filled && blendMode == GFXDevice::kBlend2DDefault && color.GetAlpha() == 255 &&
                        (!texture || !FormatHasAlpha(texture->iFormat));
    device.Setup2DBlending(blendMode, opaque);
    device.Setup2DModulateStage(blendMode);
    device.Setup2DColor(color);
    return device.Setup2DPrograms(
        GFXDevice::Get2DFragmentProgram(blendMode, device.Is2DTexelAddressed(texture), false));
}

// Draws a cached unit quad or disk over the box for one draw, then gives the 2D rendering buffer
// back to the streams.
void DrawCachedShape(GFXDevice& device, GFXVertexBuffer* buffer, const Vector2& p0, const Vector2& p1,
                     u8 primitiveType) {
    device.SetCurrentVertexBuffer(buffer);
    // The streams are set up again after each change of buffer, here and at the end; otherwise the
    // draw would still read the previous one.
    device.SetupVPU_Streams();
    Matrix44& world = device.oInput.mModel;
    // Replaces the matrix from Prepare2DShape, so this path is for shapes without rotation. The
    // unit shape is scaled to the box and moved to p0: for p0 (-0.5, -0.5) and p1 (0.5, 0) the
    // scale is 1 by 0.5, and the unit corner (1, 1) lands on (0.5, 0).
    world.CreateIdentity();
    world.m[0] = p1.x - p0.x;
    world.m[5] = p1.y - p0.y;
    world.m[12] = p0.x;
    world.m[13] = p0.y;
    device.SetupRS_Matrices();
    device.oDraw.iPrimitiveType = primitiveType;
    device.DrawPrimitives();
    // Shapes that stream their vertices expect this buffer to be current.
    device.SetCurrentVertexBuffer(device.oInternal.p2DRenderingBuffer);
    device.SetupVPU_Streams();
}

}  // namespace

// Returns false when the programs cannot be set up. If no vertices can be locked, nothing is drawn
// and the result is still true.
bool GFXDevice::Draw2DRectangle(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                                u8 blendMode, const GFXRenderTexture* texture, float cropLeft, float cropRight,
                                float cropTop, float cropBottom, float offsetU, float offsetV, float scaleU,
                                float scaleV, u8 wrapU, u8 wrapV, u8 filter) {
    if (!Prepare2DShape(*this, p0, p1, rotation, filled, color, blendMode, texture, wrapU, wrapV, filter)) return false;
    const ShapeArgs args = {p0, p1, cropLeft, cropRight, cropTop, cropBottom, offsetU, offsetV, scaleU, scaleV};
    const bool texels = Is2DTexelAddressed(texture);
    const bool lines = Can2DDrawLines();

    // The cached quad holds the whole box with coordinates from 0 to 1, so rotation, crops and
    // texel addressing all have to stream. An outline can use it where the device draws lines; if
    // no quad is available, the code below takes over.
    if (std::fabs(rotation) < kTiny && NoCrop(args) && !texels && (filled || lines)) {
        if (GFXVertexBuffer* quad = Get2DQuadBuffer(offsetU, offsetV, scaleU, scaleV)) {
            // One buffer serves both uses: four vertices for the fan, or five for a line strip
            // that returns to its start.
            const u32 count = filled ? 4 : 5;
            quad->SetDrawCount(count < quad->GetVertexCount() ? count : quad->GetVertexCount());
            DrawCachedShape(*this, quad, p0, p1, filled ? kPrimitiveTriangleFan : kPrimitiveLineStrip);
            return true;
        }
    }

    const CropBox box = MakeCropBox(args, texels ? texture : nullptr);
    const Vector2 lb(box.fLeft, box.fBottom), rb(box.fRight, box.fBottom);
    const Vector2 rt(box.fRight, box.fTop), lt(box.fLeft, box.fTop);
    // Without lines the outline is four bands of six vertices each, 24 in all.
    const u32 count = filled ? 4 : (lines ? 5 : 24);
    VertexWriter out = {Lock2DVertices(count, true), 0};
    if (!out.pBuffer) return true;
    if (filled) {
        out.Put(lb, Vector2(box.fULow, box.fVLow));
        out.Put(rb, Vector2(box.fUHigh, box.fVLow));
        out.Put(rt, Vector2(box.fUHigh, box.fVHigh));
        out.Put(lt, Vector2(box.fULow, box.fVHigh));
    } else if (lines) {
        for (const Vector2& p : {lb, rb, rt, lt, lb}) out.Put(p);
    } else {
        // One pixel in 2D units, as the viewport is 2 units wide and high: 0.0025 at a width of
        // 800. The frame lies outside the box, and neighbouring bands share their corner points,
        // so there are no gaps or overlaps.
        const float px = 2.0f * fViewportInvWidth, py = 2.0f * fViewportInvHeight;
        const Vector2 olb(lb.x - px, lb.y - py), orb(rb.x + px, rb.y - py);
        const Vector2 ort(rt.x + px, rt.y + py), olt(lt.x - px, lt.y + py);
        out.PutBand(lb, olb, orb, rb);
        out.PutBand(rb, orb, ort, rt);
        out.PutBand(rt, ort, olt, lt);
        out.PutBand(lt, olt, olb, lb);
    }
    Draw2DVertices(count, filled ? kPrimitiveTriangleFan : (lines ? kPrimitiveLineStrip : kPrimitiveTriangleList));
    return true;
}

bool GFXDevice::Draw2DRoundRectangle(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                                     u8 blendMode, const GFXRenderTexture* texture, float cropLeft, float cropRight,
                                     float cropTop, float cropBottom, float offsetU, float offsetV, float scaleU,
                                     float scaleV, u8 wrapU, u8 wrapV, u8 filter, float radius) {
    if (!Prepare2DShape(*this, p0, p1, rotation, filled, color, blendMode, texture, wrapU, wrapV, filter)) return false;
    const float w = p1.x - p0.x, h = p1.y - p0.y;
    // A box with no size, or with p1 left of or below p0, draws nothing and counts as success.
    // This also protects the divisions by w and h in the texture coordinates below.
    if (w < kTiny || h < kTiny) return true;
    const ShapeArgs args = {p0, p1, cropLeft, cropRight, cropTop, cropBottom, offsetU, offsetV, scaleU, scaleV};
    const GFXRenderTexture* texelTexture = Is2DTexelAddressed(texture) ? texture : nullptr;
    const CropBox box = MakeCropBox(args, texelTexture);
    // A size of 1 leaves coordinates from 0 to 1 unchanged, so the formulas below serve both kinds
    // of texture.
    const float uSize = texelTexture ? float(texelTexture->iWidth) : 1.0f;
    const float vSize = texelTexture ? float(texelTexture->iHeight) : 1.0f;

    const float a = fViewportAspect;
    // The radius is given in vertical units, and rx is scaled by the aspect so that corners look
    // circular. With aspect 0.75, a box of 1 by 0.5 and radius 0.1, the limit is 0.25, ry is 0.1
    // and rx is 0.075; at 800 by 600 both are 30 pixels.
    const float limit = (a * w < h ? a * w : h) / 2.0f;
    float rx, ry;
    if (w > h) {
        ry = radius < limit ? radius : limit;
        rx = a * ry;
    } else {
        rx = a * radius < limit ? a * radius : limit;
        ry = a != 0.0f ? rx / a : rx;
    }
    Vector2 points[kRoundPoints];
    ComputeRoundPoints(p0, p1, rx, ry, points);
    // Clamped before the texture coordinates are taken, so uvOf works on the final positions and a
    // crop hides part of the texture without shifting it.
    for (Vector2& p : points) p = box.ClampPoint(p.x, p.y);
    const auto uvOf = [&](const Vector2& p) {
        return box.ClampUV(((p.x - p0.x) / w * scaleU + offsetU) * uSize,
                           ((p.y - p0.y) / h * scaleV + offsetV) * vSize);
    };

    const bool lines = Can2DDrawLines();
    // Filled: the centre, 36 points and the first again, 38. Lines: 36 points and the first again,
    // 37. Triangles: 60 vertices per corner, which is nine bands at its points and one along the
    // side that follows, six vertices each.
    const u32 count = filled ? kRoundPoints + 2 : (lines ? kRoundPoints + 1 : 4 * 60);
    VertexWriter out = {Lock2DVertices(count, true), 0};
    if (!out.pBuffer) return true;
    if (filled) {
        // The centre has to be written first, because the fan spans its triangles from the first
        // vertex.
        out.Put(box.ClampPoint((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f),
                box.ClampUV((0.5f * scaleU + offsetU) * uSize, (0.5f * scaleV + offsetV) * vSize));
        for (const Vector2& p : points) out.Put(p, uvOf(p));
        out.Put(points[0], uvOf(points[0]));
    } else if (lines) {
        for (const Vector2& p : points) out.Put(p);
        out.Put(points[0]);
    } else {
        const float px = 2.0f * fViewportInvWidth, py = 2.0f * fViewportInvHeight;
        Vector2 outer[kRoundPoints];
        // Box and radii grow by the same pixel, so the corner centres stay where they are: (p1.x +
        // px) - (rx + px) is p1.x - rx. The outer edge thus keeps its distance around the corners
        // too.
        ComputeRoundPoints(Vector2(p0.x - px, p0.y - py), Vector2(p1.x + px, p1.y + py), rx + px, ry + py, outer);
        for (Vector2& p : outer) p = box.ClampPoint(p.x, p.y, px, py);
        for (u32 corner = 0; corner < 4; ++corner) {
            const u32 first = corner * kCornerPoints;
            for (u32 i = 0; i < kCornerPoints; ++i) {
                // The first band of a corner joins a point to itself and has no area; it keeps the
                // number of bands at nine, as the locked count expects.
                const u32 from = i == 0 ? first : first + i - 1;
                out.PutBand(points[from], outer[from], outer[first + i], points[first + i]);
            }
            // The side after the corner. For the last corner, (27 + 9) % 36 is 0, which closes the
            // frame on its first point.
            const u32 last = first + kCornerPoints - 1, next = (first + kCornerPoints) % kRoundPoints;
            out.PutBand(points[last], outer[last], outer[next], points[next]);
        }
    }
    Draw2DVertices(count, filled ? kPrimitiveTriangleFan : (lines ? kPrimitiveLineStrip : kPrimitiveTriangleList));
    return true;
}

bool GFXDevice::Draw2DEllipse(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                              u8 blendMode, const GFXRenderTexture* texture, float cropLeft, float cropRight,
                              float cropTop, float cropBottom, float offsetU, float offsetV, float scaleU, float scaleV,
                              u8 wrapU, u8 wrapV, u8 filter, float startAngle, float endAngle) {
    if (!Prepare2DShape(*this, p0, p1, rotation, filled, color, blendMode, texture, wrapU, wrapV, filter)) return false;
    const ShapeArgs args = {p0, p1, cropLeft, cropRight, cropTop, cropBottom, offsetU, offsetV, scaleU, scaleV};
    const GFXRenderTexture* texelTexture = Is2DTexelAddressed(texture) ? texture : nullptr;
    // The cached disk is a whole, filled, uncropped ellipse from 0 to two pi. Arcs, outlines,
    // turned ellipses and texel-addressed textures are streamed, as is the disk itself if no
    // buffer is available.
    if (std::fabs(rotation) < kTiny && std::fabs(startAngle) < kTiny && std::fabs(endAngle - kTwoPi) < kTiny &&
        NoCrop(args) && !texelTexture && filled) {
        if (GFXVertexBuffer* disk = Get2DDiskBuffer(offsetU, offsetV, scaleU, scaleV, kEllipseSegments)) {
            DrawCachedShape(*this, disk, p0, p1, kPrimitiveTriangleFan);
            return true;
        }
    }

    const CropBox box = MakeCropBox(args, texelTexture);
    const float uSize = texelTexture ? float(texelTexture->iWidth) : 1.0f;
    const float vSize = texelTexture ? float(texelTexture->iHeight) : 1.0f;
    const float cx = (p0.x + p1.x) * 0.5f, cy = (p0.y + p1.y) * 0.5f;
    const float rx = (p1.x - p0.x) * 0.5f, ry = (p1.y - p0.y) * 0.5f;
    const float step = 0.03125f * (endAngle - startAngle);
    const u32 pointCount = kEllipseSegments + 1;
    Vector2 points[kEllipseSegments + 1];
    Vector2 uvs[kEllipseSegments + 1];
    // 33 points for 32 segments, both ends included. For a whole ellipse the last point falls on
    // the first, so the fan closes without a repeated vertex.
    for (u32 i = 0; i < pointCount; ++i) {
        const float theta = startAngle + float(i) * step;
        const float cs = std::cos(theta), sn = std::sin(theta);
        points[i] = box.ClampPoint(cx + rx * cs, cy + ry * sn);
        // Cosine and sine run from -1 to 1 and are mapped to 0 to 1: the rightmost point gets u =
        // 1 and v = 0.5 before scale and offset.
        uvs[i] = box.ClampUV(((cs * 0.5f + 0.5f) * scaleU + offsetU) * uSize,
                             ((sn * 0.5f + 0.5f) * scaleV + offsetV) * vSize);
    }

    const bool lines = Can2DDrawLines();
    // Tests the span and not the start, so a full turn from any angle counts as closed.
    const bool closed = std::fabs(endAngle - startAngle - kTwoPi) < kTiny;
    const u32 count = filled ? pointCount + 1 : (lines ? pointCount + (closed ? 1 : 0) : pointCount * 6);
    VertexWriter out = {Lock2DVertices(count, true), 0};
    if (!out.pBuffer) return true;
    if (filled) {
        // The fan starts at the centre, so a filled arc becomes a pie slice, while an outlined one
        // follows the curve without the two straight sides.
        out.Put(box.ClampPoint(cx, cy),
                box.ClampUV((0.5f * scaleU + offsetU) * uSize, (0.5f * scaleV + offsetV) * vSize));
        for (u32 i = 0; i < pointCount; ++i) out.Put(points[i], uvs[i]);
    } else if (lines) {
        for (u32 i = 0; i < pointCount; ++i) out.Put(points[i]);
        // A whole ellipse closes on its first point.
        if (closed) out.Put(points[0]);
    } else {
        const float px = 2.0f * fViewportInvWidth, py = 2.0f * fViewportInvHeight;
        Vector2 outer[kEllipseSegments + 1];
        for (u32 i = 0; i < pointCount; ++i) {
            const float theta = startAngle + float(i) * step;
            // The same angles with both radii one pixel larger, so point i here faces point i of
            // the inner edge. The crop limits grow by the same pixel, otherwise the frame would
            // vanish along a cropped side.
            outer[i] = box.ClampPoint(cx + (rx + px) * std::cos(theta), cy + (ry + py) * std::sin(theta), px, py);
        }
        for (u32 i = 0; i < pointCount; ++i) {
            // The first band has no area, which keeps the count at one band per point.
            const u32 from = i == 0 ? 0 : i - 1;
            out.PutBand(points[from], outer[from], outer[i], points[i]);
        }
    }
    Draw2DVertices(count, filled ? kPrimitiveTriangleFan : (lines ? kPrimitiveLineStrip : kPrimitiveTriangleList));
    return true;
}

// Returns false, before any state is touched, on a device that cannot draw lines; unlike the
// outlines above there is no version made of triangles. The end points are used as given, without
// rotation or crop.
bool GFXDevice::Draw2DLine(const Vector2& p0, const Vector2& p1, GFXColor color, u8 blendMode) {
    if (!Can2DDrawLines()) return false;
    oInput.mModel.CreateIdentity();
    SetupRS_Matrices();
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) {
        const GFXRenderTexture* dummy = DescribeOwnTexture(oInternal.pDummyTexture);
        const u32* names = dummy && dummy->hHardware
                               ? reinterpret_cast<const GFXHardwareObject*>(dummy->hHardware)->aGLNames
                               : nullptr;
        // Unit 0 gets the dummy texture so that the picture of the preceding shape does not colour
        // the line. The names are null if there is no dummy texture or it has no hardware object.
        context->SetUnitTexture(0, names, 0);
        // Raises the count to cover unit 0 but never lowers it, as higher units may still be
        // waiting to be applied.
        if (context->iTextureUnitsToApply < 1) context->iTextureUnitsToApply = 1;
    }
    Setup2DBlending(blendMode, false);
    Setup2DColor(color);
    // Without the append check, lines continue behind the last vertices even where the device does
    // not report the append capability; the area shapes pass true and restart at 0 there.
    VertexWriter out = {Lock2DVertices(2, false), 0};
    if (!out.pBuffer) return true;
    out.Put(p0, Vector2(0.0f, 0.0f));
    out.Put(p1, Vector2(0.0f, 0.0f));
    Draw2DVertices(2, kPrimitiveLineList);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
