// The demo scenes' shared writers: textures, materials and placed objects.
#include "tests/data/DemoGame/DemoSceneWriters.h"

#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace Test {
namespace DemoScene {

using namespace EngineCore;

GFXTexture* WriteTexture(const std::string& folder, const char* name, GFXColor texel) {
    // Three bytes per texel give 8 x 8 x 3 = 192 bytes, so the loop steps through 64 texels; the
    // alpha of the colour is dropped.
    std::vector<u8> pixels(kTextureSize * kTextureSize * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = texel.GetRed();
        pixels[i + 1] = texel.GetGreen();
        pixels[i + 2] = texel.GetBlue();
    }
    const std::string path = folder + "/Resources/Textures/" + name + ".tga";
    // The image goes to disk before the resource of the same name is created, so a failed write
    // returns null without leaving a resource that has no image.
    if (!ImageUtils::WriteTGA(path.c_str(), kTextureSize, kTextureSize, 3, pixels.data(), false, false)) {
        Fail("texture", name);
        return nullptr;
    }
    // The caller holds the returned reference and has to release it, as the scene writers do at
    // their end.
    return static_cast<GFXTexture*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeTexture, String(name)));
}

GFXMaterial* WriteMaterial(const char* name, GFXTexture* texture, GFXColor ambient, GFXColor diffuse) {
    GFXMaterial* material = static_cast<GFXMaterial*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMaterial, String(name)));
    if (!material) return nullptr;
    material->SetEmissiveColor(GFXColor(0x000000FFu));
    material->SetAmbientColor(ambient);
    material->SetDiffuseColor(diffuse);
    material->SetSpecularColor(GFXColor(0x000000FFu));
    material->SetDynLightingReceiver(true);
    material->SetEffectMap0Texture(texture);
    if (!material->Save(String())) Fail("material", name);
    return material;
}

Object* AddObject(Scene* scene, u32 type, const Vector3& position, const Quaternion& rotation) {
    Object* object = scene->CreateObject(type);
    if (!object) return nullptr;
    // Adds the visible flag to those the object already has, so none of them is lost.
    object->SetFlags(object->GetFlags() | Object::kFlagVisible);
    object->GetTransform().SetTranslation(position, kGlobalSpace);
    object->GetTransform().SetRotation(rotation, kGlobalSpace);
    // Has to follow both transform setters, since it brings the object up to date with the place
    // and rotation just given.
    object->Update(true);
    return object;
}

// Null can also mean that the object was added but got no mesh instance. It then stays in the
// scene, so the caller must not save that scene.
Object* AddShape(Scene* scene, GFXMesh* mesh, GFXMaterial* material) {
    Object* object =
        AddObject(scene, Object::kTypeShape, Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    // A missing object gives null attributes, so the one test below covers both cases.
    auto* shape = object ? static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
    if (!shape || !shape->CreateMeshInstance(mesh)) return nullptr;
    // Only subset 0 gets a material here; a mesh with more subsets needs the others set by the
    // caller, as the walker's legs are.
    shape->GetMeshInstance()->SetMaterial(0, material);
    // AddObject updated the object before it had a mesh, so it is updated again now that there is
    // something to measure.
    object->Update(true);
    return object;
}

Object* AddDirectionalLight(Scene* scene, const Vector3& position, const Quaternion& rotation, GFXColor color) {
    Object* light = AddObject(scene, Object::kTypeLight, position, rotation);
    auto* attributes = light ? static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight)) : nullptr;
    if (!attributes) return nullptr;
    attributes->SetType(ObjectLightAttributes::kTypeDirectional);
    attributes->SetFlags(ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive);
    attributes->SetColor(color);
    return light;
}

Object* AddCamera(Scene* scene, const Vector3& position, const Quaternion& rotation, float far) {
    Object* camera = AddObject(scene, Object::kTypeCamera, position, rotation);
    auto* attributes =
        camera ? static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    if (!attributes) return nullptr;
    attributes->SetFarDistance(far);
    // Reached only with valid attributes, so a camera that failed never becomes the active one; a
    // later call for the same scene replaces it.
    scene->SetActiveCamera(camera);
    return camera;
}

bool WriteBytes(const std::string& path, const std::string& bytes, const char* what, const char* name) {
    // Binary mode keeps newline bytes in the data from being translated on platforms that do so;
    // an existing file is overwritten.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail(what, name);
    // Empty input counts as written, since 0 bytes out of 0 match.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the test so that the file is closed even after a short write, and
    // because buffered data may fail only when it is flushed there. Fail returns false, so it both
    // reports and gives the result.
    return (std::fclose(file) == 0 && written) || Fail(what, name);
}

bool WriteModel(const std::string& folder, const char* name, const AimModel& model) {
    return WriteBytes(folder + "/Resources/AIModels/" + name + ".aim", AsString(AimFile(model, 10)), "model", name);
}

// May be called several times for one object: the first call creates the controller, and later
// ones add their models to it.
bool RunsModel(Object* object, const char* name) {
    AIModel* model = static_cast<AIModel*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeAIModel, String(name)));
    const bool runs = object && model && (object->GetAIController() || object->CreateAIController()) &&
                      object->GetAIController()->AddAIInstance(model);
    // Gives back the reference taken above whether or not the model was added.
    if (model) model->Release();
    return runs;
}

bool WriteWithKernel(const std::string& gameFolder, const char* sceneName, bool (*write)(const std::string&)) {
    Kernel* kernel = Kernel::GetInstance();
    if (!kernel->Init(Kernel::kModeRuntime)) return Fail("scene", sceneName);
    // Set after the kernel has started and before the callback runs, because the callback saves
    // its resources by name into this folder.
    kernel->SetWorkPath(String((gameFolder + "/").c_str()));
    // The result is kept rather than returned at once, so that the kernel is shut down after a
    // failure too. The callback must release its resources before it returns.
    const bool written = write(gameFolder);
    kernel->SetWorkPath(String(""));
    kernel->Shutdown();
    return written;
}

}  // namespace DemoScene
}  // namespace Test
}  // namespace Velmora
