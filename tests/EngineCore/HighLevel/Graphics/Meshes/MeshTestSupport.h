// The mesh tests' bench: skinned vertices of format 2, meshes freed at the end of the scope, and a
// started kernel with a work folder holding mesh and skeleton files, with one mesh to load them
// into.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshFileWriter.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/SkeletonTestSupport.h"

namespace Velmora {
namespace Test {

// One vertex of format 2 (position, normal, texture coordinates, four weights, four joint slots).
struct SkinnedVertex {
    float p[3];
    float n[3];
    float uv[2];
    EngineCore::u8 weights[4];
    EngineCore::u8 joints[4];
};
static_assert(sizeof(SkinnedVertex) == 40, "format 2 layout");

inline EngineCore::GFXVertexBuffer* MakeSkinnedVB(const std::vector<SkinnedVertex>& vertices) {
    EngineCore::GFXVertexBuffer* buffer = nullptr;
    EXPECT_TRUE(EngineCore::GFXVertexBuffer::Create(EngineCore::GFXVertexBuffer::kFormatPositionNormalTexSkin,
                                                    EngineCore::GFXVertexBuffer::kUsageStatic, 0,
                                                    static_cast<EngineCore::u32>(vertices.size()), &buffer));
    if (buffer->Lock(EngineCore::GFXVertexBuffer::kLockWrite, 0, 0, EngineCore::GFXVertexBuffer::kLockOptionNone))
        std::memcpy(buffer->GetLockPointer(), vertices.data(), vertices.size() * sizeof(SkinnedVertex));
    buffer->Unlock();
    return buffer;
}

inline std::vector<SkinnedVertex> ReadSkinnedVertices(EngineCore::GFXVertexBuffer* buffer) {
    std::vector<SkinnedVertex> vertices(buffer->GetVertexCount());
    if (buffer->Lock(EngineCore::GFXVertexBuffer::kLockRead, 0, 0, EngineCore::GFXVertexBuffer::kLockOptionNone))
        std::memcpy(vertices.data(), buffer->GetLockPointer(), vertices.size() * sizeof(SkinnedVertex));
    buffer->Unlock();
    return vertices;
}

// A mesh destroyed at the end of the scope.
struct HeldMesh {
    HeldMesh() { EXPECT_TRUE(EngineCore::GFXMesh::Create(&p)); }
    ~HeldMesh() {
        if (p) p->Release();
    }
    HeldMesh(const HeldMesh&) = delete;
    HeldMesh& operator=(const HeldMesh&) = delete;
    EngineCore::GFXMesh* operator->() const { return p; }
    EngineCore::GFXMesh& operator*() const { return *p; }
    // A new subset of mesh holding buffers made from the vertices and indices (none when empty).
    static EngineCore::GFXMeshSubset* AddTo(EngineCore::GFXMesh& mesh, const std::vector<MeshVertex>& vertices,
                                            const std::vector<EngineCore::u32>& indices = {},
                                            EngineCore::u8 indexSize = 2) {
        EngineCore::GFXMeshSubset* subset = mesh.CreateSubset();
        EngineCore::GFXVertexBuffer* vb = MakeVB(vertices);
        subset->SetVB(vb);
        vb->Release();
        if (!indices.empty()) {
            EngineCore::GFXIndexBuffer* ib = MakeIB(indices, indexSize);
            subset->SetIB(ib);
            ib->Release();
        }
        return subset;
    }
    EngineCore::GFXMeshSubset* Add(const std::vector<MeshVertex>& vertices, const std::vector<EngineCore::u32>& indices = {},
                                   EngineCore::u8 indexSize = 2) {
        return AddTo(*p, vertices, indices, indexSize);
    }

    EngineCore::GFXMesh* p = nullptr;
};

// A skeleton fixture whose work folder also takes mesh files, with a mesh named "Rock".
class MeshFixture : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        ASSERT_TRUE(EngineCore::GFXMesh::Create(&pMesh));
        pMesh->SetName(EngineCore::String("Rock"));
    }
    void TearDown() override {
        if (pMesh) pMesh->Release();
        SkeletonFixture::TearDown();
    }
    void WriteMesh(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/Meshes/" + name + ".msh", std::string(bytes.Get().begin(), bytes.Get().end()));
    }
    // Writes the file under the mesh's name and loads it.
    bool LoadMesh(const RecordBytes& bytes) {
        WriteMesh("Rock", bytes);
        return pMesh->Load();
    }
    std::string MeshPath(const std::string& name) const { return oFolder / ("Resources/Meshes/" + name + ".msh"); }

    EngineCore::GFXMesh* pMesh = nullptr;
};

}  // namespace Test
}  // namespace Velmora
