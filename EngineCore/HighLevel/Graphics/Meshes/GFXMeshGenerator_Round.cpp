// Mesh generator: round shapes (cylinder, cone, sphere, half sphere and torus), wound to face out.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Radians per degree, for WriteSphereRows, which steps its angles in degrees; the other shapes
// here work in radians throughout.
const float kDegrees = 0.017453293f;

// Two unit vectors across the axis, (side, forward, axis) turning right-handed.
void AcrossAxis(const Vector3& axis, Vector3& side, Vector3& forward) {
    // The axis must already have unit length, because forward is not normalized again. The
    // reference switches to x once the axis is nearly parallel to y, where the cross product with
    // y would shrink towards zero and leave no direction to normalize. For the axis (0, 1, 0) this
    // gives side (0, 0, 1) and forward (1, 0, 0).
    const Vector3 reference = std::fabs(axis.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    side = reference.Cross(axis).GetNormalized();
    forward = axis.Cross(side);
}

// The point of the circle of radius about centre at the angle.
Vector3 OnCircle(const Vector3& centre, const Vector3& side, const Vector3& forward, float radius, float angle) {
    // Angle 0 lies on side and a quarter turn on forward, so growing angles turn counter-clockwise
    // when seen from the tip of the axis.
    return centre + side * (radius * std::cos(angle)) + forward * (radius * std::sin(angle));
}

}  // namespace

// Builds the wall segment by segment from the base up, with the cap triangles of a segment written
// straight after its wall quads. The axis only gives a direction, its length drops out. Zero
// stacks is allowed and leaves just the caps; with no caps either there is nothing to build and
// the call fails.
bool GFXMeshGenerator::GenerateCylinder(GFXMeshSubset* subset, float radius, float height, const Vector3& axis,
                                        const Vector3& baseCentre, u8 segments, u8 stacks, bool bottomCap,
                                        bool topCap) {
    if (!subset || segments == 0) return false;
    // Must match what the loops below write: six vertices per wall quad and three per cap
    // triangle. For 8 segments, 2 stacks and both caps that is 96 + 48 = 144. The largest u8
    // arguments give 391680, far within a u32.
    const u32 count = u32(segments) * stacks * 6 + u32(segments) * 3 * (u32(bottomCap) + u32(topCap));
    if (count == 0) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, count);
    if (!buffer) return false;
    const Vector3 up = axis.GetNormalized();
    Vector3 side, forward;
    AcrossAxis(up, side, forward);
    const Vector3 top = baseCentre + up * height;
    const float step = kTwoPi / segments;
    u32 index = 0;
    for (u32 s = 0; s < segments; ++s) {
        const float a0 = s * step, a1 = (s + 1) * step;
        for (u32 t = 0; t < stacks; ++t) {
            const float f0 = float(t) / stacks, f1 = float(t + 1) / stacks;
            const Vector3 c0 = baseCentre + up * (height * f0), c1 = baseCentre + up * (height * f1);
            const Vector3 p00 = OnCircle(c0, side, forward, radius, a0), p10 = OnCircle(c0, side, forward, radius, a1);
            const Vector3 p01 = OnCircle(c1, side, forward, radius, a0), p11 = OnCircle(c1, side, forward, radius, a1);
            const float u0 = a0 / kTwoPi, u1 = a1 / kTwoPi, v0 = 1.0f - f0, v1 = 1.0f - f1;
            // Along the base edge first, then up: the direction of growing angle crossed with up
            // points away from the axis, which makes the wall face out. Swapping two corners would
            // turn it inside out, and uv has to keep the same order.
            const Vector3 corners[4] = {p00, p10, p11, p01};
            const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
            WriteQuad(*buffer, index, corners, uv);
        }
        // Caps fanned from their centres, the bottom one turned to face down the axis.
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        // The rim point at a1 comes before the one at a0, the reverse of the top cap, and that
        // order is what turns the normal down the axis.
        if (bottomCap) {
            WriteVertex(*buffer, index++, baseCentre, Vector3(), 0.5f, 0.5f);
            WriteVertex(*buffer, index++, OnCircle(baseCentre, side, forward, radius, a1), Vector3(), 0.5f + 0.5f * c1,
                        0.5f + 0.5f * s1);
            WriteVertex(*buffer, index++, OnCircle(baseCentre, side, forward, radius, a0), Vector3(), 0.5f + 0.5f * c0,
                        0.5f + 0.5f * s0);
        }
        if (topCap) {
            WriteVertex(*buffer, index++, top, Vector3(), 0.5f, 0.5f);
            WriteVertex(*buffer, index++, OnCircle(top, side, forward, radius, a0), Vector3(), 0.5f + 0.5f * c0,
                        0.5f + 0.5f * s0);
            WriteVertex(*buffer, index++, OnCircle(top, side, forward, radius, a1), Vector3(), 0.5f + 0.5f * c1,
                        0.5f + 0.5f * s1);
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsFlat);
    return true;
}

// Like the cylinder, but the radius shrinks linearly to zero at the apex. Zero stacks is refused
// here: without a cap the unsigned vertex count would wrap below zero. For 8 segments, 3 stacks
// and a cap the count is (18 + 3 - 3) * 8 = 144.
bool GFXMeshGenerator::GenerateCone(GFXMeshSubset* subset, float radius, float height, const Vector3& axis,
                                    const Vector3& baseCentre, u8 segments, u8 stacks, bool cap) {
    if (!subset || segments == 0 || stacks == 0) return false;
    // The top stack closes on the apex with one triangle per segment.
    const u32 count = (u32(stacks) * 6 + u32(cap) * 3 - 3) * segments;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, count);
    if (!buffer) return false;
    const Vector3 up = axis.GetNormalized();
    Vector3 side, forward;
    AcrossAxis(up, side, forward);
    const float step = kTwoPi / segments;
    u32 index = 0;
    for (u32 s = 0; s < segments; ++s) {
        const float a0 = s * step, a1 = (s + 1) * step;
        const float u0 = a0 / kTwoPi, u1 = a1 / kTwoPi;
        for (u32 t = 0; t < stacks; ++t) {
            const float f0 = float(t) / stacks, f1 = float(t + 1) / stacks;
            const Vector3 c0 = baseCentre + up * (height * f0), c1 = baseCentre + up * (height * f1);
            // With radius 2 and 4 stacks, the second stack (t = 1) narrows from 1.5 to 1.
            const float r0 = radius * (1.0f - f0), r1 = radius * (1.0f - f1);
            const Vector3 p00 = OnCircle(c0, side, forward, r0, a0), p10 = OnCircle(c0, side, forward, r0, a1);
            const float v0 = 1.0f - f0, v1 = 1.0f - f1;
            // At the apex both upper corners would fall on one point, so a single triangle
            // replaces the quad; this is the 3 subtracted in count. The apex takes the u midway
            // across the segment, since no single u fits every segment meeting there: with 4
            // segments the first one uses 0.125, between 0 and 0.25.
            if (t + 1 == stacks) {
                WriteVertex(*buffer, index++, p00, Vector3(), u0, v0);
                WriteVertex(*buffer, index++, p10, Vector3(), u1, v0);
                WriteVertex(*buffer, index++, c1, Vector3(), (u0 + u1) * 0.5f, v1);
                continue;
            }
            const Vector3 p01 = OnCircle(c1, side, forward, r1, a0), p11 = OnCircle(c1, side, forward, r1, a1);
            const Vector3 corners[4] = {p00, p10, p11, p01};
            const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
            WriteQuad(*buffer, index, corners, uv);
        }
        // Outside the stack loop, so a segment adds one base triangle however many stacks there
        // are. Its rim runs from a1 to a0 to face away from the apex.
        if (cap) {
            WriteVertex(*buffer, index++, baseCentre, Vector3(), 0.5f, 0.5f);
            WriteVertex(*buffer, index++, OnCircle(baseCentre, side, forward, radius, a1), Vector3(),
                        0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
            WriteVertex(*buffer, index++, OnCircle(baseCentre, side, forward, radius, a0), Vector3(),
                        0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsSmoothed);
    return true;
}

// Writes the top rows of a sphere that has n rows from pole to pole and n columns around, starting
// at vertex 0, and returns the number of vertices written. The buffer needs room for rows * n * 6
// of them, and n must not be zero; both callers refuse that first.
u32 GFXMeshGenerator::WriteSphereRows(GFXVertexBuffer& locked, const Vector3& centre, float radius, u8 n, u32 rows) {
    // Latitude from the top pole down, longitude around the y axis.
    const float longitudeStep = 360.0f / n, latitudeStep = 180.0f / n;
    u32 index = 0;
    for (u32 row = 0; row < rows; ++row) {
        const float t0 = row * latitudeStep, t1 = (row + 1) * latitudeStep;
        for (u32 column = 0; column < n; ++column) {
            const float l0 = column * longitudeStep, l1 = (column + 1) * longitudeStep;
            const float lat[2] = {t0, t1}, lon[2] = {l0, l1};
            Vector3 p[2][2];
            // i picks the upper or lower latitude and j the longitude. For n = 4, row 1 and column
            // 0 cover 45 to 90 degrees down and 0 to 90 around, so p[1][0] is centre + (radius, 0,
            // 0), u runs from 0 to 0.25 and v from 0.75 to 0.5.
            for (u32 i = 0; i < 2; ++i) {
                for (u32 j = 0; j < 2; ++j) {
                    const float theta = lat[i] * kDegrees, phi = lon[j] * kDegrees;
                    p[i][j] = centre + Vector3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                               std::sin(theta) * std::sin(phi)) * radius;
                }
            }
            const float u0 = l0 / 360.0f, u1 = l1 / 360.0f, v0 = 1.0f - t0 / 180.0f, v1 = 1.0f - t1 / 180.0f;
            // In the row at the pole the first two corners coincide, so one triangle of the quad
            // has no area. It is still written, which keeps the count at six vertices per cell.
            const Vector3 corners[4] = {p[0][0], p[0][1], p[1][1], p[1][0]};
            const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
            WriteQuad(locked, index, corners, uv);
        }
    }
    return index;
}

bool GFXMeshGenerator::GenerateSphere(GFXMeshSubset* subset, const Vector3& centre, float radius, u8 n) {
    if (!subset || n == 0) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, u32(n) * n * 6);
    if (!buffer) return false;
    WriteSphereRows(*buffer, centre, radius, n, n);
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsAveraged);
    return true;
}

// The surface stays open below, with no disk to close it. Its v does not stretch to the half: it
// runs from 1 at the pole to 0.5 at the equator, as on the full sphere.
bool GFXMeshGenerator::GenerateDemiSphere(GFXMeshSubset* subset, const Vector3& centre, float radius, u8 n) {
    if (!subset || n == 0) return false;
    // The rows above the equator; an odd n takes the row across it too.
    const u32 rows = (u32(n) + 1) / 2;
    // For n = 8 there are 4 rows of 22.5 degrees, ending on the equator; for n = 5 there are 3
    // rows of 36, ending 18 degrees below it.
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, rows * n * 6);
    if (!buffer) return false;
    WriteSphereRows(*buffer, centre, radius, n, rows);
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsAveraged);
    return true;
}

// The ring lies in the plane through centre across the y axis, and radius reaches to the middle of
// the tube, not to its outer edge.
bool GFXMeshGenerator::GenerateTorus(GFXMeshSubset* subset, const Vector3& centre, float radius, float tubeRadius,
                                     u8 segments, u8 sides) {
    if (!subset || segments == 0 || sides == 0) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, u32(segments) * sides * 6);
    if (!buffer) return false;
    const float ringStep = kTwoPi / segments, tubeStep = kTwoPi / sides;
    u32 index = 0;
    for (u32 s = 0; s < segments; ++s) {
        for (u32 t = 0; t < sides; ++t) {
            // p[i][j]: around the ring by i, around the tube by j.
            Vector3 p[2][2];
            for (u32 i = 0; i < 2; ++i) {
                for (u32 j = 0; j < 2; ++j) {
                    const float ring = (s + i) * ringStep, tube = (t + j) * tubeStep;
                    // Distance from the y axis through centre: with radius 3 and tubeRadius 1 it
                    // is 4 on the outside of the tube, 3 at its top and 2 on the inside.
                    const float r = radius + tubeRadius * std::cos(tube);
                    p[i][j] = centre + Vector3(r * std::cos(ring), tubeRadius * std::sin(tube), r * std::sin(ring));
                }
            }
            const float u0 = float(s) / segments, u1 = float(s + 1) / segments;
            const float v0 = float(t) / sides, v1 = float(t + 1) / sides;
            const Vector3 corners[4] = {p[0][0], p[0][1], p[1][1], p[1][0]};
            // The second corner steps around the tube, not along the ring, so v changes before u
            // here, unlike in the other shapes.
            const float uv[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
            WriteQuad(*buffer, index, corners, uv);
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsAveraged);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
