// Mesh generator: the environment's inside cube, the box and the box corner marks.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// One corner of a face: the signs of the half size on the two axes of the face's plane (or on x,
// y and z for the box) and the texture coordinates.
struct CubeCorner {
    s8 a, b;
    float u, v;
};
struct CubeFace {
    // The axis the face is perpendicular to and the sign of its coordinate; the corners run over
    // the other two axes in order (y and z, x and z, or x and y).
    u8 axis;
    s8 side;
    // Vertices 0, 1, 2 and 4; vertex 3 repeats 2 and vertex 5 repeats 0.
    CubeCorner corners[4];
};

const CubeFace kVRCubeFaces[6] = {
    {2, -1, {{1, 1, 1, 1}, {-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}}},
    {0, 1, {{1, 1, 1, 1}, {1, -1, 0, 1}, {-1, -1, 0, 0}, {-1, 1, 1, 0}}},
    {2, 1, {{1, 1, 0, 1}, {1, -1, 0, 0}, {-1, -1, 1, 0}, {-1, 1, 1, 1}}},
    {0, -1, {{1, 1, 0, 1}, {-1, 1, 0, 0}, {-1, -1, 1, 0}, {1, -1, 1, 1}}},
    {1, 1, {{1, 1, 1, 1}, {-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}}},
    {1, -1, {{1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}, {-1, 1, 0, 0}}},
};

struct BoxVertex {
    s8 x, y, z;
    float u, v;
};

const BoxVertex kBoxVertices[36] = {
    // +y
    {1, 1, 1, 1, 0}, {1, 1, -1, 1, 1}, {-1, 1, -1, 0, 1}, {-1, 1, -1, 0, 1}, {-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0},
    // -y
    {1, -1, 1, 1, 1}, {-1, -1, -1, 0, 0}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}, {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1},
    // -x
    {-1, 1, 1, 1, 1}, {-1, 1, -1, 0, 1}, {-1, -1, -1, 0, 0}, {-1, -1, -1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, 1, 1, 1, 1},
    // +x
    {1, 1, 1, 0, 1}, {1, -1, -1, 1, 0}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, 1, 1, 0, 1}, {1, -1, 1, 0, 0},
    // +z
    {1, 1, 1, 1, 1}, {-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1},
    // -z
    {1, 1, -1, 0, 1}, {1, -1, -1, 0, 0}, {-1, -1, -1, 1, 0}, {-1, -1, -1, 1, 0}, {-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1},
};

const Vector3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace

void GFXMeshGenerator::WriteVRCubeFace(GFXVertexBuffer& locked, u32 first, u32 face, const Vector3& halfSize) {
    if (face >= 6) return;
    const CubeFace& table = kVRCubeFaces[face];
    // The two in-plane axes in order.
    const u8 axisA = table.axis == 0 ? 1 : 0;
    const u8 axisB = table.axis == 2 ? 1 : 2;
    static const u8 kCornerOfVertex[6] = {0, 1, 2, 2, 3, 0};
    for (u32 k = 0; k < 6; ++k) {
        const CubeCorner& corner = table.corners[kCornerOfVertex[k]];
        Vector3 position;
        position[table.axis] = table.side * halfSize[table.axis];
        position[axisA] = corner.a * halfSize[axisA];
        position[axisB] = corner.b * halfSize[axisB];
        WriteVertex(locked, first + k, position, Vector3(), corner.u, corner.v);
    }
}

void GFXMeshGenerator::WriteBoxVertices(GFXVertexBuffer& locked, const Vector3& size, const Vector3& centre) {
    const Vector3 half = size * 0.5f;
    for (u32 k = 0; k < 36; ++k) {
        const BoxVertex& vertex = kBoxVertices[k];
        const Vector3 position(centre.x + vertex.x * half.x, centre.y + vertex.y * half.y, centre.z + vertex.z * half.z);
        WriteVertex(locked, k, position, Vector3(), vertex.u, vertex.v);
    }
}

bool GFXMeshGenerator::GenerateVRCube(GFXMesh* mesh, const Vector3& size) {
    if (!mesh) return false;
    GFXMeshSubset* subsets[6];
    for (u32 face = 0; face < 6; ++face) {
        subsets[face] = mesh->CreateSubset();
        if (!subsets[face]) return false;
    }
    GFXVertexBuffer* buffers[6] = {};
    for (u32 face = 0; face < 6; ++face) {
        buffers[face] = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, 6);
        if (!buffers[face]) {
            for (GFXVertexBuffer* buffer : buffers) {
                if (buffer) buffer->Release();
            }
            return false;
        }
    }
    const Vector3 half = size * 0.5f;
    for (u32 face = 0; face < 6; ++face) {
        WriteVRCubeFace(*buffers[face], 0, face, half);
        buffers[face]->Unlock();
    }
    for (u32 face = 0; face < 6; ++face) {
        subsets[face]->SetVB(buffers[face]);
        subsets[face]->SetPrimitiveType(GFXMeshSubset::kPrimitiveTriangleList);
        buffers[face]->Release();
    }
    for (GFXMeshSubset* subset : subsets) subset->ComputeNormals();
    for (GFXMeshSubset* subset : subsets) subset->BuildIB();
    for (GFXMeshSubset* subset : subsets) subset->OptimizeIB();
    return true;
}

bool GFXMeshGenerator::GenerateBox(GFXMeshSubset* subset, const Vector3& size, const Vector3& centre) {
    if (!subset) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, 36);
    if (!buffer) return false;
    WriteBoxVertices(*buffer, size, centre);
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveTriangleList, kNormalsFlat);
    return true;
}

bool GFXMeshGenerator::GenerateBoxCorners(GFXMeshSubset* subset, const Vector3& size, const Vector3& centre) {
    if (!subset) return false;
    GFXVertexBuffer* buffer = CreateLockedVB(GFXVertexBuffer::kFormatPositionNormalTex, 48);
    if (!buffer) return false;
    const Vector3 half = size * 0.5f;
    const Vector3 quarter = size * 0.25f;
    u32 index = 0;
    for (u32 c = 0; c < 8; ++c) {
        // Corner signs from the bits of c; each mark points back towards the middle.
        const Vector3 sign((c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f);
        const Vector3 corner(centre.x + sign.x * half.x, centre.y + sign.y * half.y, centre.z + sign.z * half.z);
        for (u32 axis = 0; axis < 3; ++axis) {
            Vector3 end = corner;
            end[axis] -= sign[axis] * quarter[axis];
            WriteVertex(*buffer, index++, corner, kUp, 0.0f, 0.0f);
            WriteVertex(*buffer, index++, end, kUp, 0.0f, 0.0f);
        }
    }
    Finish(subset, buffer, GFXMeshSubset::kPrimitiveLineList, kNormalsNone);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
