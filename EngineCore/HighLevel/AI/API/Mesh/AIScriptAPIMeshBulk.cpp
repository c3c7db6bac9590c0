// AIScriptAPIMesh: positions, normals and texture coordinates of many vertices written at once from
// a plug-in's memory through a lock the plug-in holds.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIVertexBlock.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Texture coordinate sets a vertex format may carry.
const u32 kBulkTexCoordSets = 3;

// Common path of the three bulk setters, which differ in the component they name and in the floats
// per vertex. It takes no lock itself, so the caller's lock must already be in place.
void WriteSubsetBlock(GFXMesh* mesh, u32 subset, GFXVertexBuffer::Component component, u32 first, u32 count, u32 stride,
                      const void* source, u32 floats) {
    GFXMeshSubset* s = AIScriptAPIMesh::GetSubset(mesh, subset);
    AIScriptAPIVertexBlock block;
    block.iFirst = first;
    block.iCount = count;
    block.iStride = stride;
    block.pSource = source;
    // Size of one vertex's element: 12 bytes for three floats, 8 for two. The stride is passed
    // separately.
    block.iElementBytes = floats * sizeof(float);
    // A missing subset and a subset without a vertex buffer look the same to the writer: both
    // arrive as a null buffer.
    AIScriptAPIWriteVertexBlock(s ? s->GetVB() : nullptr, component, block);
}
}  // namespace

void AIScriptAPIMesh::SetSubsetVertexPositions(GFXMesh* mesh, u32 subset, u32 first, u32 count, u32 stride,
                                               const void* positions) {
    WriteSubsetBlock(mesh, subset, GFXVertexBuffer::kPosition, first, count, stride, positions, 3);
}

void AIScriptAPIMesh::SetSubsetVertexNormals(GFXMesh* mesh, u32 subset, u32 first, u32 count, u32 stride,
                                             const void* normals) {
    WriteSubsetBlock(mesh, subset, GFXVertexBuffer::kNormal, first, count, stride, normals, 3);
}

void AIScriptAPIMesh::SetSubsetVertexTexCoords(GFXMesh* mesh, u32 subset, u32 set, u32 first, u32 count, u32 stride,
                                               const void* texCoords) {
    // Lets sets 0 to 2 through; a larger one would turn into a component beyond the texture
    // coordinates in the sum below.
    if (set >= kBulkTexCoordSets) return;
    // Relies on the texture coordinate components being consecutive in the enum, so that set 2 is
    // kTexCoord0 + 2.
    const auto component = GFXVertexBuffer::Component(GFXVertexBuffer::kTexCoord0 + set);
    WriteSubsetBlock(mesh, subset, component, first, count, stride, texCoords, 2);
}

}  // namespace EngineCore
}  // namespace Velmora
