// Mesh generator: flat shapes (the quad, planes cut into cells, the perspective correction grid
// and the disk).
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A remainder of a plane's side shorter than this gets no cell of its own.
const float kCellRemainder = 1e-6f;
// More cells than fill one buffer's vertex count.
const u64 kMaxPlaneVertices = 0xFFFFFFFFull / 32;

// The number of cells along a side: whole cells plus one shorter cell for a remainder.
u64 CellCount(float side, float cell) {
    const double whole = std::floor(double(side) / cell);
    const double remainder = double(side) - whole * cell;
    return u64(whole) + (remainder >= kCellRemainder ? 1 : 0);
}

}  // namespace

bool GFXMeshGenerator::GenerateQuad(GFXMesh* mesh) {
    if (!mesh) return false;
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset) return false;
    return GeneratePlane(subset, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 1.0f, 1.0f, 1.0f);
}

bool GFXMeshGenerator::GeneratePlane(GFXMeshSubset* subset, const Vector3& origin, const Vector3& U, const Vector3& V,
                                     float width, float height, float cellSize) {
    if (!subset) return false;
    // Also refuses sizes that are not numbers.
    if (!(width > 0.0f && height > 0.0f && cellSize > 0.0f)) return false;
    const float cell = std::fmin(std::fmin(width, height), cellSize);
    const u64 columns = CellCount(width, cell), rows = CellCount(height, cell);
    if (columns == 0 || rows == 0 || columns * rows > kMaxPlaneVertices / 12) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, u32(columns * rows * 12));
    if (!buffer) return false;
    const Vector3 u = U.GetNormalized(), v = V.GetNormalized();
    const Vector3 start = origin - u * (width * 0.5f) - v * (height * 0.5f);
    u32 index = 0;
    for (u64 row = 0; row < rows; ++row) {
        const float v0 = float(row) * cell, v1 = std::fmin(float(row + 1) * cell, height);
        for (u64 column = 0; column < columns; ++column) {
            const float u0 = float(column) * cell, u1 = std::fmin(float(column + 1) * cell, width);
            // The corners counter-clockwise from (u0, v0), seen with U to the right and V up.
            const Vector3 corners[4] = {start + u * u0 + v * v0, start + u * u1 + v * v0, start + u * u1 + v * v1,
                                        start + u * u0 + v * v1};
            static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
            const Vector3 middle = (corners[0] + corners[2]) * 0.5f;
            for (u32 k = 0; k < 4; ++k) {
                const u32 next = (k + 1) & 3;
                WriteVertex(*buffer, index++, middle, Vector3(), 0.5f, 0.5f);
                WriteVertex(*buffer, index++, corners[k], Vector3(), kU[k], kV[k]);
                WriteVertex(*buffer, index++, corners[next], Vector3(), kU[next], kV[next]);
            }
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsFlat);
    return true;
}

bool GFXMeshGenerator::GeneratePerspectiveCorrectionPlane(GFXMesh* mesh) {
    if (!mesh) return false;
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset) return false;
    const u32 kCells = 16;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, kCells * kCells * 6);
    if (!buffer) return false;
    // Grid line k (0 to 16) lies at j + sin(j * 2pi / 16) for j = k - 8, in x and in y.
    float lines[kCells + 1];
    for (u32 k = 0; k <= kCells; ++k) {
        const float j = float(int(k) - int(kCells / 2));
        lines[k] = j + std::sin(j * kTwoPi / float(kCells));
    }
    u32 index = 0;
    for (u32 row = 0; row < kCells; ++row) {
        for (u32 column = 0; column < kCells; ++column) {
            // Corners (column, row), (column + 1, row), (column + 1, row + 1), (column, row + 1).
            static const u32 kCorners[6] = {0, 1, 2, 0, 2, 3};
            for (u32 k : kCorners) {
                const u32 c = column + (k == 1 || k == 2), r = row + (k >= 2);
                WriteVertex(*buffer, index++, Vector3(lines[c], lines[r], 0.0f), Vector3(), float(c) / kCells,
                            1.0f - float(r) / kCells);
            }
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsFlat);
    return true;
}

bool GFXMeshGenerator::GenerateDisk(GFXMeshSubset* subset, float radius) {
    if (!subset) return false;
    const u32 kSteps = 32;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, kSteps * 3);
    if (!buffer) return false;
    u32 index = 0;
    for (u32 k = 0; k < kSteps; ++k) {
        const float a0 = float(k) * kTwoPi / kSteps, a1 = float(k + 1) * kTwoPi / kSteps;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        WriteVertex(*buffer, index++, Vector3(), Vector3(), 0.5f, 0.5f);
        WriteVertex(*buffer, index++, Vector3(radius * c0, radius * s0, 0.0f), Vector3(), 0.5f + 0.5f * c0,
                    0.5f + 0.5f * s0);
        WriteVertex(*buffer, index++, Vector3(radius * c1, radius * s1, 0.0f), Vector3(), 0.5f + 0.5f * c1,
                    0.5f + 0.5f * s1);
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsFlat);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
