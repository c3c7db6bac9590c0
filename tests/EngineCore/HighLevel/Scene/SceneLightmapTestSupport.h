// The lightmap tests' bench: a started kernel whose graphics device runs on the null back end (or
// on Mesa's llvmpipe), a scene, and shapes with meshes made from vertex lists, with lightmap
// coordinates and colour buffers per subset when asked.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshInstanceTestSupport.h"
#include "tests/support/SceneTestFixture.h"

namespace Velmora {
namespace EngineCore {

typedef std::vector<::Velmora::Test::MeshVertex> VertexList;

class LightmapFixture : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        ASSERT_TRUE(StartDevice(UsesNullDevice()));
    }
    // Mesa's llvmpipe for fixtures that say no.
    virtual bool UsesNullDevice() const { return true; }
    void TearDown() override {
        if (pScene) pScene->Release();
        pScene = nullptr;
        for (GFXMesh* mesh : aMeshes) mesh->Release();
        for (Resource* resource : aHeld) resource->Release();
        aMeshes.clear();
        aHeld.clear();
        SceneTestFixture::TearDown();
    }
    static GFXDevice& Device() { return *Kernel::GetInstance()->GetGFXDevice(); }
    static bool StartDevice(bool nullDriver) {
        return Device().Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, nullDriver);
    }
    SceneLightmapManager& Lightmaps() { return *pScene->GetLightmapManager(); }
    static ObjectShapeAttributes* Shape(const Object* object) {
        return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    }
    static GFXMeshInstance* Instance(const Object* object) { return Shape(object)->GetMeshInstance(); }

    // A mesh with one subset per vertex list, released with the test.
    GFXMesh* MakeMesh(const std::vector<VertexList>& subsets) {
        GFXMesh* mesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&mesh));
        for (const VertexList& vertices : subsets) {
            GFXVertexBuffer* vb = ::Velmora::Test::MakeVB(vertices);
            mesh->CreateSubset()->SetVB(vb);
            vb->Release();
        }
        mesh->ComputeBoundingVolumes();
        aMeshes.push_back(mesh);
        return mesh;
    }
    // A shape of the scene showing the mesh; with coordinates, each subset gets lightmap
    // coordinates (u = v = vertex index).
    Object* AddShape(Scene* scene, GFXMesh* mesh, bool coordinates, u32 type = Object::kTypeShape) {
        Object* object = scene->CreateObject(type);
        EXPECT_TRUE(Shape(object)->CreateMeshInstance(mesh));
        for (u32 s = 0; coordinates && s < mesh->GetSubsetCount(); ++s) {
            std::vector<float> uvs;
            for (u32 v = 0; v < mesh->GetSubsetAt(s)->GetVB()->GetVertexCount(); ++v) {
                uvs.push_back(float(v));
                uvs.push_back(float(v + s));
            }
            GFXVertexBuffer* buffer = ::Velmora::Test::MakeLightMapVB(uvs);
            Instance(object)->SetLightMapVB(s, buffer);
            buffer->Release();
        }
        object->Update(true);
        return object;
    }
    Object* AddShape(bool coordinates = true) {
        return AddShape(pScene,
                        MakeMesh({{::Velmora::Test::Vertex(0, 0, 0), ::Velmora::Test::Vertex(1, 0, 0),
                                   ::Velmora::Test::Vertex(0, 1, 0)}}),
                        coordinates);
    }
    GFXMaterial* NewMaterial() {
        GFXMaterial* material = nullptr;
        EXPECT_TRUE(GFXMaterial::Create(&material));
        aHeld.push_back(material);
        return material;
    }
    GFXTexture* NewTexture() {
        GFXTexture* texture = nullptr;
        EXPECT_TRUE(GFXTexture::CreateEmpty(&texture));
        aHeld.push_back(texture);
        return texture;
    }

    std::vector<GFXMesh*> aMeshes;
    std::vector<Resource*> aHeld;
};

}  // namespace EngineCore
}  // namespace Velmora
