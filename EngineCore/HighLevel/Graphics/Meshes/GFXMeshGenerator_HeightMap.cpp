// Mesh generator: a height field of byte samples cut into tiles, one subset each, with progress
// reports while it writes the samples and while it finishes the tiles.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// More vertices than one buffer of format 1 can address.
const u64 kMaxVertices = 0xFFFFFFFFull / 32;

// The steps of the second phase.
enum FinishStep : u32 { kStepNormals = 1, kStepAveragedNormals, kStepIndexing, kStepWelding, kFinishStepCount = 4 };

}  // namespace

u32 GFXMeshGenerator::WriteHeightTile(GFXVertexBuffer& locked, const Vector3& scale, u32 width, u32 depth,
                                      const u8* heights, u32 x0, u32 x1, u32 z0, u32 z1) {
    const float left = -0.5f * float(width), back = -0.5f * float(depth);
    const float uScale = 1.0f / float(width - 1), vScale = 1.0f / float(depth - 1);
    u32 index = 0;
    for (u32 z = z0; z < z1; ++z) {
        for (u32 x = x0; x < x1; ++x) {
            // (x, z), (x, z + 1), (x + 1, z), then (x + 1, z), (x, z + 1), (x + 1, z + 1): facing up.
            static const u8 kCorners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (const u8* corner : kCorners) {
                const u32 sx = x + corner[0], sz = z + corner[1];
                const Vector3 position((left + float(sx)) * scale.x, float(heights[u64(sz) * width + sx]) * scale.y,
                                       (back + float(sz)) * scale.z);
                WriteVertex(locked, index++, position, Vector3(), float(sx) * uScale, float(sz) * vScale);
            }
        }
    }
    return index;
}

bool GFXMeshGenerator::GenerateHeightMap(GFXMesh* mesh, const Vector3& scale, u32 width, u32 depth, const u8* heights,
                                         u32 tileSize) {
    if (!mesh || !heights || tileSize == 0 || width < 2 || depth < 2) return false;
    const u64 samples = u64(width) * depth;
    if (samples > 0xFFFFFFFFull) return false;
    // Neighbouring tiles share a row of samples, so a tile covers one cell fewer than its samples.
    const u32 step = tileSize < 2 ? 1 : tileSize - 1;

    ResetProgress();
    SetProgress(0, u32(samples), 0);
    const u32 firstSubset = mesh->GetSubsetCount();
    u32 written = 0;
    for (u32 z0 = 0; z0 + 1 < depth; z0 += step) {
        const u32 z1 = depth - 1 - z0 > step ? z0 + step : depth - 1;
        for (u32 x0 = 0; x0 + 1 < width; x0 += step) {
            const u32 x1 = width - 1 - x0 > step ? x0 + step : width - 1;
            const u64 count = u64(x1 - x0) * (z1 - z0) * 6;
            if (count > kMaxVertices) return false;
            GFXMeshSubset* subset = mesh->CreateSubset();
            if (!subset) return false;
            GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, u32(count));
            if (!buffer) return false;
            WriteHeightTile(*buffer, scale, width, depth, heights, x0, x1, z0, z1);
            buffer->Unlock();
            subset->SetVB(buffer);
            subset->SetPrimitiveType(GFXMeshSubset::kPrimitiveTriangleList);
            buffer->Release();
            // The samples the tile owns: its shared far borders belong to the next tiles, except
            // at the field's edges.
            const u32 columns = x1 - x0 + (x1 == width - 1 ? 1 : 0), rows = z1 - z0 + (z1 == depth - 1 ? 1 : 0);
            written += columns * rows;
            SetProgress(written, u32(samples), 0);
        }
    }

    // Only the tiles made here: subsets the mesh held before keep their normals and indexing.
    const u32 lastSubset = mesh->GetSubsetCount();
    SetProgress(0, kFinishStepCount, 1);
    for (u32 s = firstSubset; s < lastSubset; ++s) mesh->GetSubsetAt(s)->ComputeNormals();
    SetProgress(kStepNormals, kFinishStepCount, 1);
    for (u32 s = firstSubset; s < lastSubset; ++s) mesh->GetSubsetAt(s)->AverageNormals();
    SetProgress(kStepAveragedNormals, kFinishStepCount, 1);
    for (u32 s = firstSubset; s < lastSubset; ++s) mesh->GetSubsetAt(s)->BuildIB();
    SetProgress(kStepIndexing, kFinishStepCount, 1);
    for (u32 s = firstSubset; s < lastSubset; ++s) mesh->GetSubsetAt(s)->OptimizeIB();
    SetProgress(kStepWelding, kFinishStepCount, 1);
    mesh->ComputeBoundingVolumes();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
