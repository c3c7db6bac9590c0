// A renderer over a test scene: shapes whose meshes are boxes, lights, projectors and effect
// objects made to measure, the camera at the origin looking down -Z with its frustum set up, and
// every resource the test made released with the scene.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {

class RendererSceneFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        // The frame stores the scene that the display lists read; the camera gives the frustum.
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    }
    void TearDown() override {
        // A child holds a reference on its parent: the links go before the scene.
        for (u32 i = 0; pScene && i < pScene->GetObjectCount(); ++i)
            if (pScene->GetObjectAt(i)->GetParent()) pScene->GetObjectAt(i)->SetParent(nullptr, false);
        for (Resource* resource : aResources) resource->Release();
        aResources.clear();
        RendererFixture::TearDown();
    }

    static ObjectShapeAttributes& Shape(const Object* object) {
        return *static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    }
    static GFXMeshInstance& Instance(const Object* object) { return *Shape(object).GetMeshInstance(); }
    static ObjectLightAttributes& Light(const Object* object) {
        return *static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
    }
    static ObjectProjectorAttributes& Projector(const Object* object) {
        return *static_cast<ObjectProjectorAttributes*>(object->GetAttributes(Object::kTypeProjector));
    }

    // A temporary resource of the type, released by TearDown.
    template <typename T>
    T* NewResource(Resource::Type type) {
        Resource* resource = Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(type);
        EXPECT_NE(resource, nullptr);
        if (resource) aResources.push_back(resource);
        return static_cast<T*>(resource);
    }
    GFXMaterial* NewMaterial() { return NewResource<GFXMaterial>(Resource::kTypeMaterial); }

    // A vertex buffer of count vertices spread over the corners of the unit cube around centre.
    static GFXVertexBuffer* CubeVertices(
        u32 count, const Vector3& centre,
        GFXVertexBuffer::VertexFormat format = GFXVertexBuffer::kFormatPositionNormalTex) {
        GFXVertexBuffer* buffer = nullptr;
        EXPECT_TRUE(GFXVertexBuffer::Create(format, GFXVertexBuffer::kUsageStatic, 0, count, &buffer));
        if (!buffer || !buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
            return buffer;
        const Box cube(centre - Vector3(0.5f, 0.5f, 0.5f), centre + Vector3(0.5f, 0.5f, 0.5f));
        for (u32 i = 0; i < count; ++i)
            *buffer->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i) = cube.GetCorner(i % 8);
        buffer->Unlock();
        return buffer;
    }
    // A mesh of one unit-cube subset per entry of centres, each of count vertices.
    GFXMesh* CubeMesh(const std::vector<Vector3>& centres, u32 count = 36,
                      GFXVertexBuffer::VertexFormat format = GFXVertexBuffer::kFormatPositionNormalTex) {
        GFXMesh* mesh = NewResource<GFXMesh>(Resource::kTypeMesh);
        for (const Vector3& centre : centres) {
            GFXVertexBuffer* buffer = CubeVertices(count, centre, format);
            mesh->CreateSubset()->SetVB(buffer);
            if (buffer) buffer->Release();
        }
        mesh->ComputeBoundingVolumes();
        return mesh;
    }
    // A visible shape showing the mesh (a unit cube by default) at the position, every subset
    // with the material when one is given.
    Object* AddShape(const Vector3& at, GFXMesh* mesh = nullptr, GFXMaterial* material = nullptr) {
        Object* object = pScene->CreateObject(Object::kTypeShape);
        object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        GFXMesh* shown = mesh ? mesh : CubeMesh({Vector3(0.0f, 0.0f, 0.0f)});
        EXPECT_TRUE(Shape(object).CreateMeshInstance(shown));
        for (u32 i = 0; material && i < shown->GetSubsetCount(); ++i) Instance(object).SetMaterial(i, material);
        MoveTo(object, at);
        return object;
    }
    // A visible, dynamic and active light.
    Object* AddLight(ObjectLightAttributes::LightType type, const Vector3& at, float range = 1.0f,
                     GFXColor color = GFXColor(0xFFFFFFFFu)) {
        Object* object = pScene->CreateObject(Object::kTypeLight);
        object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        ObjectLightAttributes& light = Light(object);
        light.SetType(type);
        light.SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive);
        light.SetColor(color);
        light.SetRange(range);
        MoveTo(object, at);
        return object;
    }
    // A visible projector casting a texture, looking down -Z from the position.
    Object* AddProjector(const Vector3& at, GFXColor color = GFXColor(0xFFFFFFFFu)) {
        Object* object = pScene->CreateObject(Object::kTypeProjector);
        object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        Projector(object).SetMap(ObjectProjectorAttributes::kMapKindTexture,
                                 NewResource<GFXTexture>(Resource::kTypeTexture));
        Projector(object).SetColor(color);
        MoveTo(object, at);
        return object;
    }
    // Makes child a child of parent, keeping its place.
    static void Adopt(Object* parent, Object* child) {
        ASSERT_TRUE(child->SetParent(parent, true));
        child->Update(true);
    }
    // Takes the object out of its parent and out of the scene.
    void Remove(Object* object) {
        if (object->GetParent()) object->SetParent(nullptr, false);
        pScene->RemoveObject(object, false);
    }
    // Turns distance clipping on with the given fade (0 to 1) reached.
    static void SetClippingFade(Object* object, float fade) {
        object->SetFlags(object->GetFlags() | Object::kFlagDistanceClipping);
        object->SetClipping(10.0f, 20.0f, 1.0f);
        if (fade > 0.0f) object->UpdateDistanceClipping(0.0f, fade);
    }

    std::vector<Resource*> aResources;
};

}  // namespace EngineCore
}  // namespace Velmora
