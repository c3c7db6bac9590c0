// Writes the demo game's "Boxes" scene with the engine's own savers: the ground's and the unit
// box's meshes, a texture and material per box, and the scene with the ground, the five boxes
// with their dynamics controllers, a light, a camera, the object running "Pitcher", the rig running
// "Rigger" with its tagged mate and the rack running "Mason"; and the models' files with the
// test-side writer of the model format.
#include "tests/data/DemoGame/DemoBoxes.h"

#include <initializer_list>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace Test {
namespace DemoBoxes {

namespace {

using namespace EngineCore;
using DemoScene::Fail;

GFXMaterial* WriteMaterial(const char* name, GFXTexture* texture) {
    return texture ? DemoScene::WriteMaterial(name, texture, DemoStage::MaterialAmbient(), DemoStage::MaterialDiffuse())
                   : nullptr;
}

// A shape showing the mesh at the position, with a box body of the size and these settings.
bool AddBody(Scene* scene, GFXMesh* mesh, GFXMaterial* material, const Vector3& position, const Vector3& size,
             u16 settings, float mass) {
    Object* object = DemoScene::AddShape(scene, mesh, material);
    if (!object || !object->CreateDYNController()) return false;
    object->GetTransform().SetTranslation(position, kGlobalSpace);
    object->Update(true);
    DYNController* body = object->GetDYNController();
    body->SetSettings(settings);
    body->CreateBoxBody(size);
    body->SetMass(mass);
    body->SetLinearDamping(Vector3());
    body->SetAngularDamping(Vector3());
    return true;
}

// The rack and its members, the rack running "Mason" (whose onInit does all it shows).
bool AddRack(Scene* scene, const std::string& folder) {
    Object* rack = scene->CreateObject(Object::kTypeGroup);
    if (!rack) return false;
    rack->GetTransform().SetTranslation(RackPosition(), kGlobalSpace);
    rack->Update(true);
    for (const Vector3& offset : RackMemberOffsets()) {
        Object* member = scene->CreateObject(0);
        if (!member || !rack->GetGroupAttributes()->AddSubObject(member, false, kInvalidIndex)) return false;
        member->GetTransform().SetTranslation(offset, kParentSpace);
        member->Update(true);
    }
    AimModel mason;
    mason.aHandlers = {{"onInit", 0}};
    return DemoScene::RunsModel(rack, MasonModelName()) && DemoScene::WriteModel(folder, MasonModelName(), mason);
}

// A bare object of the scene at the position.
Object* AddBare(Scene* scene, const Vector3& position) {
    Object* object = scene->CreateObject(Object::kTypeDummy);
    if (!object) return nullptr;
    object->GetTransform().SetTranslation(position, kGlobalSpace);
    object->Update(true);
    return object;
}

// The rig running "Rigger" and its mate under the mate's tag.
bool AddRig(Scene* scene) {
    Object* rig = AddBare(scene, RiggerPosition());
    Object* mate = AddBare(scene, RigMatePosition());
    return rig && mate && DemoScene::RunsModel(rig, RiggerModelName()) &&
           scene->AddObjectTag(String(RigMateTag()), mate->GetID());
}

bool WriteScene(const std::string& folder) {
    GFXMeshGenerator* generator = GFXMeshGenerator::GetInstance();
    GFXMesh* ground = DemoScene::WriteMesh(
        GroundName(), [&](GFXMeshSubset* subset) { return generator->GenerateBox(subset, GroundSize(), Vector3()); });
    GFXMesh* box = DemoScene::WriteMesh(BoxName(), [&](GFXMeshSubset* subset) {
        return generator->GenerateBox(subset, Vector3(kBoxSize, kBoxSize, kBoxSize), Vector3());
    });
    GFXTexture* groundTexture = DemoScene::WriteTexture(folder, GroundName(), GroundTexel());
    GFXMaterial* groundMaterial = WriteMaterial(GroundName(), groundTexture);
    GFXTexture* boxTextures[kBoxCount] = {};
    GFXMaterial* boxMaterials[kBoxCount] = {};
    bool written = ground && box && groundMaterial;
    for (unsigned i = 0; i < kBoxCount; ++i) {
        boxTextures[i] = DemoScene::WriteTexture(folder, BoxMaterialName(i).c_str(), BoxTexel(i));
        boxMaterials[i] = WriteMaterial(BoxMaterialName(i).c_str(), boxTextures[i]);
        written = written && boxMaterials[i];
    }

    Scene* scene = written
                       ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String())
                       : nullptr;
    if (scene) {
        scene->oAmbientColor = DemoStage::SceneAmbient();
        const u16 free = DYNController::kSettingDynamics | DYNController::kSettingCollisions |
                         DYNController::kSettingRotations | DYNController::kSettingGravity;
        written = AddBody(scene, ground, groundMaterial, GroundCentre(), GroundSize(),
                          DYNController::kSettingCollisions, DYNController::kInfiniteMass);
        for (unsigned i = 0; i < kBoxCount && written; ++i)
            written = AddBody(scene, box, boxMaterials[i], BoxStart(i), Vector3(kBoxSize, kBoxSize, kBoxSize), free,
                              kBoxMass);
        Object* light = DemoScene::AddDirectionalLight(scene, Vector3(0.0f, 10.0f, 0.0f), LightRotation(),
                                                       DemoStage::LightColor());
        Object* camera = DemoScene::AddCamera(scene, CameraPosition(), CameraRotation(), kCameraFar);
        Object* pitcher = AddBare(scene, PitcherPosition());
        written = written && light && camera && DemoScene::RunsModel(pitcher, PitcherModelName()) &&
                  AddRack(scene, folder) && AddRig(scene) && scene->Save(String());
        if (!written) Fail("scene", SceneName());
        scene->Release();
    }

    for (Resource* resource : std::initializer_list<Resource*>{ground, box, groundTexture, groundMaterial})
        if (resource) resource->Release();
    for (unsigned i = 0; i < kBoxCount; ++i) {
        if (boxTextures[i]) boxTextures[i]->Release();
        if (boxMaterials[i]) boxMaterials[i]->Release();
    }
    return written;
}

}  // namespace

bool Write(const std::string& gameFolder) {
    // Only onInit: the model holds no variables, functions or states.
    AimModel pitcher;
    pitcher.aHandlers = {{"onInit", 0}};
    // The frame count, and the handler that does one thing per frame.
    AimVariable frames;
    frames.sName = "nFrames";
    frames.iType = AimLayout::kNumber;
    AimModel rigger;
    rigger.aVariables = {frames};
    rigger.aHandlers = {{"onEnterFrame", 0}};
    return DemoScene::WriteModel(gameFolder, PitcherModelName(), pitcher) &&
           DemoScene::WriteModel(gameFolder, RiggerModelName(), rigger) &&
           DemoScene::WriteWithKernel(gameFolder, SceneName(), WriteScene);
}

}  // namespace DemoBoxes
}  // namespace Test
}  // namespace Velmora
