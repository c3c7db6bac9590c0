// Mesh generator: line shapes (the circle strip, the unit segment and the axis cross).
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {


// Writes the points into a locked position and texture-coordinate buffer (texture coordinates
// stay 0).
void WritePoints(GFXVertexBuffer* buffer, const Vector3* points, u32 count) {
    // The buffer must have been made with at least count vertices; nothing here checks it.
    for (u32 k = 0; k < count; ++k) {
        float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, k);
        p[0] = points[k].x;
        p[1] = points[k].y;
        p[2] = points[k].z;
    }
}

}  // namespace

// Traces the circle in the xy plane about the origin as 32 chords. A line strip does not join its
// end to its start, so it takes 33 vertices, the last on top of the first. With radius 2, point 8
// has the angle 8 * 2pi / 32, a quarter turn, and lands on (0, 2, 0) within rounding.
bool GFXMeshGenerator::GenerateCircle(GFXMeshSubset* subset, float radius) {
    if (!subset) return false;
    const u32 kSteps = 32;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionColor, kSteps + 1);
    if (!buffer) return false;
    for (u32 k = 0; k <= kSteps; ++k) {
        // The last point closes the circle exactly where it began.
        const float angle = k == kSteps ? 0.0f : float(k) * kTwoPi / kSteps;
        float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, k);
        p[0] = radius * std::cos(angle);
        p[1] = radius * std::sin(angle);
        p[2] = 0.0f;
        *buffer->GetLockedComponent<u32>(GFXVertexBuffer::kColor, k) = 0xFF000000u;
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveLineStrip, kNormalsNone);
    return true;
}

// The float parameter has no effect: the segment runs from the origin to (1, 1, 1) whatever is
// passed.
bool GFXMeshGenerator::GenerateLine(GFXMeshSubset* subset, float) {
    if (!subset) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionTex, 2);
    if (!buffer) return false;
    const Vector3 points[2] = {Vector3(0, 0, 0), Vector3(1, 1, 1)};
    WritePoints(buffer, points, 2);
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveLineList, kNormalsNone);
    return true;
}

// Three segments of length 2 crossing at the origin, one along each axis; the float is ignored
// here too. A line list takes its vertices in pairs, so the two ends of an axis must stay next to
// each other in points.
bool GFXMeshGenerator::GenerateCross(GFXMeshSubset* subset, float) {
    if (!subset) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionTex, 6);
    if (!buffer) return false;
    const Vector3 points[6] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0),
                               Vector3(0, 1, 0),  Vector3(0, 0, -1), Vector3(0, 0, 1)};
    WritePoints(buffer, points, 6);
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveLineList, kNormalsNone);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
