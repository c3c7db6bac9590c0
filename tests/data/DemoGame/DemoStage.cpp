// Writes the demo game's "Stage" scene with the engine's own savers: the plain TGA textures, the
// two materials, the block and floor meshes, the scene with its objects and sky box, and the
// model of a crate like the block.
#include "tests/data/DemoGame/DemoStage.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"

namespace Velmora {
namespace Test {
namespace DemoStage {

namespace {

using namespace EngineCore;
using DemoScene::Fail;
using DemoScene::WriteMesh;
using DemoScene::WriteTexture;

// Fixes the colours that the block and the floor share, so the two differ only in their texture.
GFXMaterial* WriteMaterial(const char* name, GFXTexture* texture) {
    return DemoScene::WriteMaterial(name, texture, MaterialAmbient(), MaterialDiffuse());
}

// The model "StageCrate": a copy of the block at the origin, in Models/.
bool WriteCrateModel(const Object* block) {
    // The type has to match the object copied below, which AddShape creates as a shape.
    ObjectModel* model = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeShape);
    if (!model) return Fail("model", CrateModelName());
    model->SetName(String(CrateModelName()));
    // Nothing is saved unless the model has taken over the block; a failure of either step ends in
    // the one message below, after the release.
    const bool written = model->UpdateDefaultObject(block) && model->SaveToDisk(String());
    model->Release();
    return written || Fail("model", CrateModelName());
}

// Needs the running kernel that WriteWithKernel provides. Resources are made first, then the scene
// that uses them, and every path ends in the releases at the bottom.
bool WriteScene(const std::string& folder) {
    GFXTexture* blockTexture = WriteTexture(folder, BlockName(), BlockTexel());
    GFXTexture* floorTexture = WriteTexture(folder, FloorName(), FloorTexel());
    GFXTexture* sky[6] = {};
    // The face number picks the name and the colour here and is cast to the scene's face type
    // later, so all three must keep the same order.
    for (unsigned face = 0; face < 6; ++face) sky[face] = WriteTexture(folder, SkyFaceName(face), SkyFaceTexel(face));
    // Without its texture a material is not attempted; the null is carried on to the common check
    // below.
    GFXMaterial* blockMaterial = blockTexture ? WriteMaterial(BlockName(), blockTexture) : nullptr;
    GFXMaterial* floorMaterial = floorTexture ? WriteMaterial(FloorName(), floorTexture) : nullptr;
    GFXMeshGenerator* generator = GFXMeshGenerator::GetInstance();
    // The box is 2 units high with its centre at y = 1, so it reaches from y = 0 to y = 2 and
    // stands on the floor.
    GFXMesh* block = WriteMesh(
        BlockName(), [&](GFXMeshSubset* subset) { return generator->GenerateBox(subset, BlockSize(), BlockCentre()); });
    // With a thickness of 0.5 the centre lies at y = -0.25, so the slab reaches from y = -0.5 up
    // to y = 0, and from -20 to 20 along x and z.
    GFXMesh* floor = WriteMesh(FloorName(), [&](GFXMeshSubset* subset) {
        // A thin slab whose top face is the floor.
        return generator->GenerateBox(subset, Vector3(kFloorSize, kFloorThickness, kFloorSize),
                                      Vector3(0.0f, -0.5f * kFloorThickness, 0.0f));
    });

    // One missing resource, a sky face included, is enough to keep the scene from being created.
    bool written = blockMaterial && floorMaterial && block && floor;
    for (GFXTexture* texture : sky) written = written && texture;
    Scene* scene = written
                       ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String())
                       : nullptr;
    if (scene) {
        scene->oAmbientColor = SceneAmbient();
        scene->SetSkyBoxColor(SkyBoxColor());
        for (unsigned face = 0; face < 6; ++face) scene->SetSkyBoxTexture(Scene::SkyBoxFace(face), sky[face]);
        written = DemoScene::AddShape(scene, floor, floorMaterial);
        Object* blockObject = written ? DemoScene::AddShape(scene, block, blockMaterial) : nullptr;
        // The crate model is taken only now because AddShape has by then given the block its mesh
        // and material and updated it, and the copy is to have them.
        written = blockObject && WriteCrateModel(blockObject);

        // The light and the camera are added even if a shape failed; the check after them joins
        // all results, so an incomplete scene is never saved.
        Object* light =
            DemoScene::AddDirectionalLight(scene, Vector3(0.0f, 10.0f, 0.0f), LightRotation(), LightColor());
        Object* camera = DemoScene::AddCamera(scene, CameraPosition(), CameraRotation(), kCameraFar);
        written = written && light && camera && scene->Save(String());
        if (!written) Fail("scene", SceneName());
        // The scene is released while this function still holds its references to the meshes,
        // materials and textures in it.
        scene->Release();
    }

    // Serves success and failure alike: whatever was not made is null and is skipped, and the
    // shared base type lets one loop release materials, meshes and textures.
    for (Resource* resource :
         std::initializer_list<Resource*>{blockMaterial, floorMaterial, block, floor, blockTexture, floorTexture})
        if (resource) resource->Release();
    for (GFXTexture* texture : sky)
        if (texture) texture->Release();
    return written;
}

}  // namespace

// The "Walk" scene looks up this scene's floor mesh and both materials by name, so this has to run
// first for the same game folder.
bool Write(const std::string& gameFolder) { return DemoScene::WriteWithKernel(gameFolder, SceneName(), WriteScene); }

}  // namespace DemoStage
}  // namespace Test
}  // namespace Velmora
