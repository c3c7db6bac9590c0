// Test fixture for static collision geometry: collider shapes of the scene made of box subsets or of
// subsets written vertex by vertex, with their geometry built.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/support/SceneDynamicsFixture.h"

namespace Velmora {
namespace EngineCore {

class SceneStaticGeomFixture : public SceneDynamicsFixture {
protected:
    // One subset's buffers: no vertex buffer when bVertexBuffer is false, an empty one when the
    // positions are empty; no index buffer when bIndexBuffer is false, an empty one when the
    // indices are.
    struct SubsetData {
        std::vector<Vector3> aPositions;
        std::vector<u32> aIndices;
        bool bVertexBuffer = true;
        bool bIndexBuffer = true;
    };

    // A collider shape whose mesh holds one box subset of the size given per centre.
    Object* AddColliderBoxes(const std::vector<Vector3>& centres, const Vector3& size,
                             u32 type = Object::kTypeShape | Object::kTypeCollider) {
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        for (const Vector3& c : centres) EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), size, c));
        return AddColliderMesh(mesh, type);
    }
    // A collider shape whose mesh holds the subsets given.
    Object* AddColliderSubsets(const std::vector<SubsetData>& subsets) {
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        for (const SubsetData& data : subsets) FillSubset(mesh->CreateSubset(), data);
        return AddColliderMesh(mesh, Object::kTypeShape | Object::kTypeCollider);
    }
    static ObjectColliderAttributes* Collider(Object* object) {
        return static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider));
    }

private:
    // Takes the mesh's reference.
    Object* AddColliderMesh(GFXMesh* mesh, u32 type) {
        mesh->ComputeBoundingVolumes();
        Object* object = pScene->CreateObject(type);
        auto* shape = static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
        EXPECT_TRUE(shape->CreateMeshInstance(mesh));
        mesh->Release();
        object->Update(true);
        if (ObjectColliderAttributes* collider = Collider(object)) collider->UpdateSceneStaticGeomData();
        return object;
    }
    static void FillSubset(GFXMeshSubset* subset, const SubsetData& data) {
        if (data.bVertexBuffer) {
            GFXVertexBuffer* vb = nullptr;
            const u32 count = u32(data.aPositions.size());
            EXPECT_TRUE(count ? GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex,
                                                        GFXVertexBuffer::kUsageSystemMemory, 0, count, &vb)
                              : GFXVertexBuffer::CreateEmpty(&vb));
            if (count && vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
                for (u32 v = 0; v < count; ++v) {
                    float* p = vb->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
                    p[0] = data.aPositions[v].x;
                    p[1] = data.aPositions[v].y;
                    p[2] = data.aPositions[v].z;
                }
                vb->Unlock();
            }
            subset->SetVB(vb);
            vb->Release();
        }
        if (data.bIndexBuffer) {
            GFXIndexBuffer* ib = nullptr;
            const u32 count = u32(data.aIndices.size());
            EXPECT_TRUE(count ? GFXIndexBuffer::Create(4, GFXIndexBuffer::kUsageSystemMemory, 0, count, &ib)
                              : GFXIndexBuffer::CreateEmpty(&ib));
            if (count && ib->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
                for (u32 k = 0; k < count; ++k) ib->SetLockedIndex(k, data.aIndices[k]);
                ib->Unlock();
            }
            subset->SetIB(ib);
            ib->Release();
        }
    }
};

}  // namespace EngineCore
}  // namespace Velmora
