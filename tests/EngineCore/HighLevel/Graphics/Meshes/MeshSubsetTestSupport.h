// The mesh subset tests' bench: vertices of the position, normal and texture layout, buffers made
// from them and read back, a subset freed at the end of the scope, and the writer of subset
// records field by field for mesh file versions 1 to 10.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

// One vertex of format 1 (position, normal, texture coordinates), 32 bytes as stored.
struct MeshVertex {
    float p[3];
    float n[3];
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 32, "format 1 layout");

inline MeshVertex Vertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1, float u = 0, float v = 0) {
    return MeshVertex{{x, y, z}, {nx, ny, nz}, {u, v}};
}

inline bool SameVertex(const MeshVertex& a, const MeshVertex& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// A vertex buffer of format 1 holding the vertices; the caller releases it.
inline EngineCore::GFXVertexBuffer* MakeVB(const std::vector<MeshVertex>& vertices) {
    EngineCore::GFXVertexBuffer* buffer = nullptr;
    EXPECT_TRUE(EngineCore::GFXVertexBuffer::Create(EngineCore::GFXVertexBuffer::kFormatPositionNormalTex,
                                                    EngineCore::GFXVertexBuffer::kUsageStatic, 0,
                                                    static_cast<EngineCore::u32>(vertices.size()), &buffer));
    if (!vertices.empty() && buffer->Lock(EngineCore::GFXVertexBuffer::kLockWrite, 0, 0,
                                          EngineCore::GFXVertexBuffer::kLockOptionNone)) {
        std::memcpy(buffer->GetLockPointer(), vertices.data(), vertices.size() * sizeof(MeshVertex));
    }
    buffer->Unlock();
    return buffer;
}

inline EngineCore::GFXIndexBuffer* MakeIB(const std::vector<EngineCore::u32>& indices, EngineCore::u8 size = 2) {
    EngineCore::GFXIndexBuffer* buffer = nullptr;
    EXPECT_TRUE(EngineCore::GFXIndexBuffer::Create(size, EngineCore::GFXIndexBuffer::kUsageStatic, 0,
                                                   static_cast<EngineCore::u32>(indices.size()), &buffer));
    if (!indices.empty() &&
        buffer->Lock(EngineCore::GFXIndexBuffer::kLockWrite, 0, 0, EngineCore::GFXIndexBuffer::kLockOptionNone)) {
        for (size_t i = 0; i < indices.size(); ++i) buffer->SetLockedIndex(static_cast<EngineCore::u32>(i), indices[i]);
    }
    buffer->Unlock();
    return buffer;
}

// The vertices of a format 1 buffer (none for an absent one).
inline std::vector<MeshVertex> ReadVertices(EngineCore::GFXVertexBuffer* buffer) {
    std::vector<MeshVertex> vertices;
    if (!buffer || buffer->GetVertexCount() == 0) return vertices;
    EXPECT_EQ(buffer->GetStride(), 32);
    if (buffer->Lock(EngineCore::GFXVertexBuffer::kLockRead, 0, 0, EngineCore::GFXVertexBuffer::kLockOptionNone)) {
        vertices.resize(buffer->GetVertexCount());
        std::memcpy(vertices.data(), buffer->GetLockPointer(), vertices.size() * sizeof(MeshVertex));
    }
    buffer->Unlock();
    return vertices;
}

inline std::vector<EngineCore::u32> ReadIndices(EngineCore::GFXIndexBuffer* buffer) {
    std::vector<EngineCore::u32> indices;
    if (!buffer || buffer->GetIndexCount() == 0) return indices;
    if (buffer->Lock(EngineCore::GFXIndexBuffer::kLockRead, 0, 0, EngineCore::GFXIndexBuffer::kLockOptionNone)) {
        for (EngineCore::u32 i = 0; i < buffer->GetIndexCount(); ++i) indices.push_back(buffer->GetLockedIndex(i));
    }
    buffer->Unlock();
    return indices;
}

// A subset destroyed at the end of the scope.
struct HeldSubset {
    HeldSubset() { EXPECT_TRUE(EngineCore::GFXMeshSubset::Create(&p)); }
    ~HeldSubset() { EngineCore::GFXMeshSubset::Destroy(p); }
    EngineCore::GFXMeshSubset* operator->() const { return p; }
    EngineCore::GFXMeshSubset& operator*() const { return *p; }
    // Gives the subset the buffers made from these vertices and indices (none when empty).
    void Fill(const std::vector<MeshVertex>& vertices, const std::vector<EngineCore::u32>& indices = {},
              EngineCore::u8 indexSize = 2) {
        EngineCore::GFXVertexBuffer* vb = MakeVB(vertices);
        p->SetVB(vb);
        vb->Release();
        if (indices.empty()) return;
        EngineCore::GFXIndexBuffer* ib = MakeIB(indices, indexSize);
        p->SetIB(ib);
        ib->Release();
    }
    std::vector<MeshVertex> Vertices() const { return ReadVertices(p->GetVB()); }
    std::vector<EngineCore::u32> Indices() const { return ReadIndices(p->GetIB()); }

    EngineCore::GFXMeshSubset* p = nullptr;
};

// The vertex buffer record as files store it: version 2, raw vertices of format 1.
inline void WriteVBRecord(RecordBytes& bytes, const std::vector<MeshVertex>& vertices) {
    bytes.U32(0xFFFFFFFFu).U8(2).U32(static_cast<EngineCore::u32>(vertices.size())).U8(32).U8(1).U8(0);
    for (const MeshVertex& v : vertices) {
        bytes.Vec3(v.p[0], v.p[1], v.p[2]).Vec3(v.n[0], v.n[1], v.n[2]).Vec2(v.uv[0], v.uv[1]);
    }
}

// The tangent buffer record: format 4, one four-component tangent per vertex.
inline void WriteTangentRecord(RecordBytes& bytes, EngineCore::u32 count) {
    bytes.U32(0xFFFFFFFFu).U8(2).U32(count).U8(16).U8(4).U8(0);
    for (EngineCore::u32 i = 0; i < count; ++i) bytes.Quat(1, 0, 0, 1);
}

inline void WriteIBRecord(RecordBytes& bytes, const std::vector<EngineCore::u32>& indices, EngineCore::u8 size = 2) {
    bytes.U32(0xFFFFFFFFu).U8(1).U32(static_cast<EngineCore::u32>(indices.size())).U8(size);
    for (EngineCore::u32 index : indices) size == 2 ? bytes.U16(index) : bytes.U32(index);
}

// One subset record, each block written when its flag and the version call for it.
struct SubsetRecord {
    EngineCore::u32 iFlags = 0;
    EngineCore::u32 iPrimitiveType = 0;
    std::vector<MeshVertex> aVertices;
    std::vector<EngineCore::u32> aIndices;
    // Version 1 only.
    std::string sDiscarded = "ignored";
    EngineCore::u32 iTangentCount = 0;
    struct LOD {
        float fThreshold;
        std::vector<EngineCore::u32> aIndices;
    };
    std::vector<LOD> aLODs;
    // The count written, when not the list's.
    long long iLODCount = -1;
    std::vector<std::string> aJoints;
    long long iJointCount = -1;
    float aBox[6] = {-1, -2, -3, 4, 5, 6};

    RecordBytes Write(unsigned version) const {
        RecordBytes bytes;
        bytes.U32(iFlags).U32(iPrimitiveType);
        WriteVBRecord(bytes, aVertices);
        if (iFlags & 0x01) WriteIBRecord(bytes, aIndices);
        if (version == 1) bytes.Str(sDiscarded);
        if (version >= 8 && (iFlags & 0x10)) WriteTangentRecord(bytes, iTangentCount);
        if (iFlags & 0x02) {
            bytes.U32(iLODCount < 0 ? static_cast<EngineCore::u32>(aLODs.size()) : static_cast<EngineCore::u32>(iLODCount));
            for (const LOD& lod : aLODs) {
                bytes.F32(lod.fThreshold);
                WriteIBRecord(bytes, lod.aIndices);
            }
        }
        if (version >= 6 && (iFlags & 0x04)) {
            bytes.U32(iJointCount < 0 ? static_cast<EngineCore::u32>(aJoints.size())
                                      : static_cast<EngineCore::u32>(iJointCount));
            for (const std::string& joint : aJoints) {
                if (version >= 7)
                    bytes.U32(EngineCore::Crc32::Compute(joint.c_str()));
                else
                    bytes.Str(joint);
            }
        }
        if (version >= 9) bytes.Vec3(aBox[0], aBox[1], aBox[2]).Vec3(aBox[3], aBox[4], aBox[5]);
        return bytes;
    }
};

// A triangle and a full record around it: indexed, one level of detail, two joints, tangents.
inline SubsetRecord FullRecord() {
    SubsetRecord record;
    record.iFlags = 0x01 | 0x02 | 0x04 | 0x10 | 0x100;
    record.aVertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    record.aIndices = {0, 1, 2};
    record.iTangentCount = 3;
    record.aLODs = {{0.5f, {0, 2, 1}}};
    record.aJoints = {"Hip", "Knee"};
    return record;
}

}  // namespace Test
}  // namespace Velmora
