// The scene "Survey" that the model "Surveyor" (tests/data/lua50/scene3) casts its rays into,
// written with the engine's own savers into the kernel's work folder: a terrain of two chunks
// whose ground rises evenly along x, a box collider tagged "Crate" and an object tagged "Beacon"
// carrying two sphere sensors. Every distance and point of scene3.expected follows from the
// geometry below (see that folder's README).
#pragma once

#include <filesystem>
#include <string>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"

namespace Velmora {
namespace Test {
namespace SurveyScene {

using EngineCore::Vector3;

inline const char* SceneName() { return "Survey"; }

// The terrain: chunks 0 and 1 side by side along x, each 32 units a side with 33 x 33 samples one
// unit apart, covering x 0..64 and z 0..32; every sample lies on the plane y = x / 4, so the
// bilinear height, the triangles of the collision geometry and the plane agree everywhere. The
// chunks give collision geometry. One grass layer.
constexpr unsigned kChunkSamples = 33;
constexpr float kChunkExtent = 32.0f;
constexpr float kSlope = 0.25f;

// The crate: a 2-unit box centred at CrateCentre(), its subset's material carrying collision
// surface 7, so that it spans x 7..9, y 11..13 and z 7..9.
inline const char* CrateName() { return "SurveyCrate"; }
inline Vector3 CrateCentre() { return Vector3(8.0f, 12.0f, 8.0f); }
constexpr float kCrateSize = 2.0f;
constexpr unsigned kCrateSurface = 7;

// The beacon at BeaconPosition(): sensor 3 a sphere of radius 2 at its origin, sensor 0 a sphere
// of radius 1 six units further along z.
inline Vector3 BeaconPosition() { return Vector3(40.0f, 20.0f, 24.0f); }

// Writes Scenes/Survey.scn with the crate's mesh and material under the work folder; false when a
// piece cannot be made or saved.
inline bool Write(const std::string& workFolder) {
    using namespace EngineCore;
    for (const char* folder : {"Scenes", "Resources/Meshes", "Resources/Materials"})
        std::filesystem::create_directories(workFolder + "/" + folder);
    Kernel* kernel = Kernel::GetInstance();
    auto* material = static_cast<GFXMaterial*>(
        kernel->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMaterial, String(CrateName())));
    auto* mesh = static_cast<GFXMesh*>(
        kernel->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMesh, String(CrateName())));
    Scene* scene = kernel->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String());
    bool written = material && mesh && scene;
    if (written) {
        material->SetExtraByte2(u8(kCrateSurface));
        const Vector3 size(kCrateSize, kCrateSize, kCrateSize);
        written = material->Save(String()) &&
                  GFXMeshGenerator::GetInstance()->GenerateBox(mesh->CreateSubset(), size, Vector3(0.0f, 0.0f, 0.0f)) &&
                  mesh->Save(String());
    }
    Object* crate = written ? scene->CreateObject(Object::kTypeShape | Object::kTypeCollider) : nullptr;
    auto* shape = crate ? static_cast<ObjectShapeAttributes*>(crate->GetAttributes(Object::kTypeShape)) : nullptr;
    written = shape && shape->CreateMeshInstance(mesh);
    if (written) {
        shape->GetMeshInstance()->SetMaterial(0, material);
        crate->GetTransform().SetTranslation(CrateCentre(), kGlobalSpace);
        crate->Update(true);
    }
    Object* beacon = written ? scene->CreateObject(Object::kTypeSensor) : nullptr;
    auto* sensors = beacon ? static_cast<ObjectSensorAttributes*>(beacon->GetAttributes(Object::kTypeSensor)) : nullptr;
    u32 near = 0, far = 0;
    written = sensors && sensors->CreateSensor(near) && sensors->CreateSensor(far);
    if (written) {
        sensors->SetSensorLocalSphereAt(near, Sphere(Vector3(0.0f, 0.0f, 0.0f), 2.0f));
        sensors->SetSensorIDAt(near, 3);
        sensors->SetSensorLocalSphereAt(far, Sphere(Vector3(0.0f, 0.0f, 6.0f), 1.0f));
        sensors->SetSensorIDAt(far, 0);
        beacon->GetTransform().SetTranslation(BeaconPosition(), kGlobalSpace);
        beacon->Update(true);
        written = scene->AddObjectTag(String("Crate"), crate->GetID()) &&
                  scene->AddObjectTag(String("Beacon"), beacon->GetID()) && scene->CreateTerrain();
    }
    Terrain* terrain = written ? scene->GetTerrain() : nullptr;
    // Every sample on the plane: columns run along z, rows along x.
    for (u32 column = 0; terrain && written && column < 2; ++column) {
        const Vector3 corner(kChunkExtent * float(column), 0.0f, 0.0f);
        written = DemoScene::AddSampledTerrainChunk(*terrain, corner, kChunkExtent, kChunkSamples,
                                                    [&](unsigned, unsigned r) { return kSlope * (corner.x + float(r)); });
    }
    u32 layer = 0;
    if (terrain && written) {
        terrain->SetFlags(SceneDynamicsManager::kTerrainFlagStaticGeom);
        written = terrain->RebuildChunkTree() && terrain->AddVegetationLayer(layer);
    }
    written = written && scene->Save(String());
    if (scene) scene->Release();
    if (mesh) mesh->Release();
    if (material) material->Release();
    return written;
}

}  // namespace SurveyScene
}  // namespace Test
}  // namespace Velmora
