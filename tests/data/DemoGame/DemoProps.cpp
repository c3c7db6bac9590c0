// Writes the demo game's "Props" scene with the engine's own scene saver, and the files of the
// models "Mover", "Tailor", "Herald", "Echo" and "Cameraman" that its props run, with the test-side writer of the
// model format.
#include "tests/data/DemoGame/DemoProps.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace Test {
namespace DemoProps {

namespace {

using namespace EngineCore;

using DemoScene::Fail;
using DemoScene::RunsModel;
using DemoScene::WriteModel;

// "Coat": a shape at (-10, 0, 0) showing the Stage's block in its material, running "Tailor".
bool AddCoat(Scene* scene) {
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    auto* mesh =
        static_cast<GFXMesh*>(resources->GetResource(Resource::kTypeMesh, String("StageBlock"), String(), false));
    auto* material = static_cast<GFXMaterial*>(
        resources->GetResource(Resource::kTypeMaterial, String("StageBlock"), String(), false));
    Object* coat = mesh && material ? scene->CreateObject(Object::kTypeShape) : nullptr;
    auto* shape = coat ? static_cast<ObjectShapeAttributes*>(coat->GetAttributes(Object::kTypeShape)) : nullptr;
    const bool made = shape && shape->CreateMeshInstance(mesh);
    if (made) {
        shape->GetMeshInstance()->SetMaterial(0, material);
        coat->GetTransform().SetTranslation(Vector3(-10.0f, 0.0f, 0.0f), kGlobalSpace);
    }
    if (mesh) mesh->Release();
    if (material) material->Release();
    return made && RunsModel(coat, TailorModelName());
}

AimVariable Variable(const char* name, u32 type) {
    AimVariable variable;
    variable.sName = name;
    variable.iType = type;
    return variable;
}

// "Mover", "Tailor" and "Cameraman": no variables, functions or states; their onInit does all they
// show.
// "Herald" counts the calls its echo answers; "Echo" keeps what it heard and a name.
bool WriteModels(const std::string& folder) {
    AimModel mover;
    mover.aHandlers = {{"onInit", 0}};
    AimModel herald;
    herald.aVariables = {Variable("count", AimLayout::kNumber)};
    herald.aHandlers = {{"onInit", 0}, {"onReply", 0}};
    AimModel echo;
    echo.aVariables = {Variable("heard", AimLayout::kNumber), Variable("name", AimLayout::kString)};
    echo.aHandlers = {{"onCall", 0}};
    return WriteModel(folder, MoverModelName(), mover) && WriteModel(folder, TailorModelName(), mover) &&
           WriteModel(folder, "Herald", herald) && WriteModel(folder, "Echo", echo) &&
           WriteModel(folder, CameramanModelName(), mover);
}

// A prop under the base, placed in the base's frame.
Object* AddProp(Scene* scene, Object* base, const Vector3& position) {
    Object* prop = scene->CreateObject(0);
    if (!prop || !base->GetGroupAttributes()->AddSubObject(prop, false, kInvalidIndex)) return nullptr;
    prop->GetTransform().SetTranslation(position, kParentSpace);
    return prop;
}

bool WriteScene() {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String());
    if (!scene) return Fail("scene", SceneName());
    // The base at (10, 0, 0), turned so that its Z axis points along the world's X axis.
    Object* base = scene->CreateObject(Object::kTypeGroup);
    if (base) {
        base->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
        base->GetTransform().SetRotation(Quaternion(0.0f, -0.70710677f, 0.0f, 0.70710677f), kGlobalSpace);
    }
    Object* mover = base ? AddProp(scene, base, Vector3(0.0f, 0.0f, 2.0f)) : nullptr;
    Object* crate = base ? AddProp(scene, base, Vector3(3.0f, 0.0f, 0.0f)) : nullptr;
    if (crate) crate->GetTransform().SetScale(Vector3(2.0f, 2.0f, 2.0f));
    const bool runs = RunsModel(mover, MoverModelName()) && AddCoat(scene);
    // The herald apart at (0, 0, -20), its echo 5 away from it.
    Object* herald = scene->CreateObject(Object::kTypeGroup);
    if (herald) herald->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -20.0f), kGlobalSpace);
    Object* echo = herald ? AddProp(scene, herald, Vector3(3.0f, 4.0f, 0.0f)) : nullptr;
    const bool heralds = echo && RunsModel(herald, "Herald");
    // The camera behind everything, looking down -Z.
    Object* camera = scene->CreateObject(Object::kTypeCamera);
    if (camera) camera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 40.0f), kGlobalSpace);
    const bool films = RunsModel(camera, CameramanModelName());
    const bool written = runs && heralds && films && crate && scene->Save(String());
    scene->Release();
    return written || Fail("scene", SceneName());
}

}  // namespace

bool Write(const std::string& gameFolder) {
    if (!WriteModels(gameFolder)) return false;
    Kernel* kernel = Kernel::GetInstance();
    if (!kernel->Init(Kernel::kModeRuntime)) return Fail("scene", SceneName());
    kernel->SetWorkPath(String((gameFolder + "/").c_str()));
    const bool written = WriteScene();
    kernel->SetWorkPath(String(""));
    kernel->Shutdown();
    return written;
}

}  // namespace DemoProps
}  // namespace Test
}  // namespace Velmora
