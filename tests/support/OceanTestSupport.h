// Helpers of the ocean tests: the grid's vertex buffer and vertices, and the device switch that
// makes the ocean build its grid with normals and a normal map.
#pragma once

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace Test {

inline EngineCore::GFXMeshSubset* OceanSubset(const EngineCore::Scene& scene) {
    const EngineCore::GFXMeshInstance* instance = scene.GetOceanMeshInstance();
    const EngineCore::GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    return mesh && mesh->GetSubsetCount() ? mesh->GetSubsetAt(0) : nullptr;
}

inline EngineCore::GFXVertexBuffer* OceanVertices(const EngineCore::Scene& scene) {
    EngineCore::GFXMeshSubset* subset = OceanSubset(scene);
    return subset ? subset->GetVB() : nullptr;
}

// The positions of every grid vertex, row by row.
inline std::vector<EngineCore::Vector3> OceanPositions(const EngineCore::Scene& scene) {
    std::vector<EngineCore::Vector3> positions;
    EngineCore::GFXVertexBuffer* vertices = OceanVertices(scene);
    if (!vertices ||
        !vertices->Lock(EngineCore::GFXVertexBuffer::kLockRead, 0, 0, EngineCore::GFXVertexBuffer::kLockOptionNone))
        return positions;
    for (EngineCore::u32 i = 0; i < vertices->GetVertexCount(); ++i)
        positions.push_back(
            *vertices->GetLockedComponent<EngineCore::Vector3>(EngineCore::GFXVertexBuffer::kPosition, i));
    vertices->Unlock();
    return positions;
}

// Whether the kernel's graphics device says it runs vertex and fragment programs.
inline void SetDevicePrograms(bool programs) {
    EngineCore::GFXDevice* device = EngineCore::Kernel::GetInstance()->GetGFXDevice();
    device->oInput.bProgrammableVertex = programs;
    device->oInput.bProgrammableFragment = programs;
}

}  // namespace Test
}  // namespace Velmora
