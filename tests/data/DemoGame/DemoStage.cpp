// Writes the demo game's "Stage" scene with the engine's own savers: the plain TGA textures, the
// two materials, the block and floor meshes, and the scene with its objects and sky box.
#include "tests/data/DemoGame/DemoStage.h"

#include <cstdio>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

namespace Velmora {
namespace Test {
namespace DemoStage {

namespace {

using namespace EngineCore;

bool Fail(const char* what, const char* name) {
    std::fprintf(stderr, "MakeDemoGame: cannot write %s '%s'\n", what, name);
    return false;
}

// A plain texture file, and the named resource that materials and the scene refer to it by.
GFXTexture* WriteTexture(const std::string& folder, const char* name, GFXColor texel) {
    std::vector<u8> pixels(kTextureSize * kTextureSize * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = texel.GetRed();
        pixels[i + 1] = texel.GetGreen();
        pixels[i + 2] = texel.GetBlue();
    }
    const std::string path = folder + "/Resources/Textures/" + name + ".tga";
    if (!ImageUtils::WriteTGA(path.c_str(), kTextureSize, kTextureSize, 3, pixels.data(), false, false)) {
        Fail("texture", name);
        return nullptr;
    }
    return static_cast<GFXTexture*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeTexture, String(name)));
}

GFXMaterial* WriteMaterial(const char* name, GFXTexture* texture) {
    GFXMaterial* material = static_cast<GFXMaterial*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMaterial, String(name)));
    if (!material) return nullptr;
    material->SetEmissiveColor(GFXColor(0x000000FFu));
    material->SetAmbientColor(MaterialAmbient());
    material->SetDiffuseColor(MaterialDiffuse());
    material->SetSpecularColor(GFXColor(0x000000FFu));
    material->SetDynLightingReceiver(true);
    material->SetEffectMap0Texture(texture);
    if (!material->Save(String())) Fail("material", name);
    return material;
}

// A mesh of one subset made by the generator.
template <typename Generate>
GFXMesh* WriteMesh(const char* name, Generate generate) {
    GFXMesh* mesh = static_cast<GFXMesh*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMesh, String(name)));
    if (!mesh) return nullptr;
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset || !generate(subset) || !mesh->Save(String())) {
        Fail("mesh", name);
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

Object* AddObject(Scene* scene, u32 type, const Vector3& position, const Quaternion& rotation) {
    Object* object = scene->CreateObject(type);
    if (!object) return nullptr;
    object->SetFlags(object->GetFlags() | Object::kFlagVisible);
    object->GetTransform().SetTranslation(position, kGlobalSpace);
    object->GetTransform().SetRotation(rotation, kGlobalSpace);
    object->Update(true);
    return object;
}

Object* AddShape(Scene* scene, GFXMesh* mesh, GFXMaterial* material) {
    Object* object =
        AddObject(scene, Object::kTypeShape, Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    auto* shape = object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    if (!shape || !shape->CreateMeshInstance(mesh)) return nullptr;
    shape->GetMeshInstance()->SetMaterial(0, material);
    object->Update(true);
    return object;
}

bool WriteScene(const std::string& folder) {
    GFXTexture* blockTexture = WriteTexture(folder, BlockName(), BlockTexel());
    GFXTexture* floorTexture = WriteTexture(folder, FloorName(), FloorTexel());
    GFXTexture* sky[6] = {};
    for (unsigned face = 0; face < 6; ++face) sky[face] = WriteTexture(folder, SkyFaceName(face), SkyFaceTexel(face));
    GFXMaterial* blockMaterial = blockTexture ? WriteMaterial(BlockName(), blockTexture) : nullptr;
    GFXMaterial* floorMaterial = floorTexture ? WriteMaterial(FloorName(), floorTexture) : nullptr;
    GFXMeshGenerator* generator = GFXMeshGenerator::GetInstance();
    GFXMesh* block = WriteMesh(
        BlockName(), [&](GFXMeshSubset* subset) { return generator->GenerateBox(subset, BlockSize(), BlockCentre()); });
    GFXMesh* floor = WriteMesh(FloorName(), [&](GFXMeshSubset* subset) {
        // A thin slab whose top face is the floor.
        return generator->GenerateBox(subset, Vector3(kFloorSize, kFloorThickness, kFloorSize),
                                      Vector3(0.0f, -0.5f * kFloorThickness, 0.0f));
    });

    bool written = blockMaterial && floorMaterial && block && floor;
    for (GFXTexture* texture : sky) written = written && texture;
    Scene* scene = written
                       ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String())
                       : nullptr;
    if (scene) {
        scene->oAmbientColor = SceneAmbient();
        scene->SetSkyBoxColor(SkyBoxColor());
        for (unsigned face = 0; face < 6; ++face) scene->SetSkyBoxTexture(Scene::SkyBoxFace(face), sky[face]);
        written = AddShape(scene, floor, floorMaterial) && AddShape(scene, block, blockMaterial);

        Object* light = AddObject(scene, Object::kTypeLight, Vector3(0.0f, 10.0f, 0.0f), LightRotation());
        auto* lightAttributes =
            light ? static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight)) : nullptr;
        if (lightAttributes) {
            lightAttributes->SetType(ObjectLightAttributes::kTypeDirectional);
            lightAttributes->SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive);
            lightAttributes->SetColor(LightColor());
        }
        Object* camera = AddObject(scene, Object::kTypeCamera, CameraPosition(), CameraRotation());
        auto* cameraAttributes =
            camera ? static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
        if (cameraAttributes) cameraAttributes->SetFarDistance(kCameraFar);
        scene->SetActiveCamera(camera);
        written = written && lightAttributes && cameraAttributes && scene->Save(String());
        if (!written) Fail("scene", SceneName());
        scene->Release();
    }

    for (Resource* resource :
         std::initializer_list<Resource*>{blockMaterial, floorMaterial, block, floor, blockTexture, floorTexture})
        if (resource) resource->Release();
    for (GFXTexture* texture : sky)
        if (texture) texture->Release();
    return written;
}

}  // namespace

bool Write(const std::string& gameFolder) {
    Kernel* kernel = Kernel::GetInstance();
    if (!kernel->Init(Kernel::kModeRuntime)) return Fail("scene", SceneName());
    kernel->SetWorkPath(String((gameFolder + "/").c_str()));
    const bool written = WriteScene(gameFolder);
    kernel->SetWorkPath(String(""));
    kernel->Shutdown();
    return written;
}

}  // namespace DemoStage
}  // namespace Test
}  // namespace Velmora
