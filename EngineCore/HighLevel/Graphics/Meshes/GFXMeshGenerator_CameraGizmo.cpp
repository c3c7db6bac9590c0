// Mesh generator: the camera gizmo, one vertex per triangle corner of the camera model's tables.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The model is drawn at twice its size, lifted to stand on the ground.
const float kGizmoScale = 2.0f;
const float kGizmoLift = 0.3f;

}  // namespace

bool GFXMeshGenerator::GenerateCameraGizmo(GFXMesh* mesh) {
    if (!mesh) return false;
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, kCameraGizmoTriangleCount * 3);
    if (!buffer) return false;
    u32 index = 0;
    for (const u8* triangle : aCameraGizmoTriangles) {
        for (u32 k = 0; k < 3; ++k) {
            const float* p = aCameraGizmoPositions[triangle[k]];
            const float* n = aCameraGizmoNormals[triangle[3 + k]];
            const float* t = aCameraGizmoTexCoords[triangle[6 + k]];
            WriteVertex(*buffer, index++,
                        Vector3(p[0] * kGizmoScale, p[1] * kGizmoScale + kGizmoLift, p[2] * kGizmoScale),
                        Vector3(n[0], n[1], n[2]), t[0], t[1]);
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsNone);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
