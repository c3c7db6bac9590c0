// Scene: construction, destruction, clearing and the active camera.
#include "EngineCore/HighLevel/Scene/Scene.h"

#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Velmora {
namespace EngineCore {

Scene::Scene() : iSceneID(0), iNextObjectID(1), pActiveCamera(nullptr), iFlags(0) {}

Scene::~Scene() {
    Clear();
    if (!sName.IsEmpty()) Log::MessageF(Log::kCategoryNone, "Closed Scene '%s'", sName.GetText());
    SceneFactory* factory = GetFactory();
    if (factory) factory->RemoveScene(this);
}

void Scene::Release() { ReleaseObject(this); }

SceneFactory* Scene::GetFactory() { return Kernel::GetInstance()->GetSceneFactory(); }

String Scene::GetDataProfileName() const { return Kernel::GetInstance()->GetStartupDataProfileName(); }

void Scene::Clear() {
    DestroyAllActivationZones();
    RemoveAllPlayers();
    SetActiveCamera(nullptr);
    RemoveAllObjects();
    ClearFastAccessCacheForObject();
    iNextObjectID = 1;
    aScratch.RemoveAll(true);
    SceneFactory* factory = GetFactory();
    if ((iFlags & kFlagLoaded) && factory) factory->OnSceneUnloaded(this);
    iFlags = 0;
}

void Scene::SetActiveCamera(Object* camera) {
    if (camera == pActiveCamera) return;
    if (pActiveCamera) pActiveCamera->Release();
    pActiveCamera = camera;
    if (!camera) return;
    camera->AddRef();
    ForceDistanceClippingHardUpdate();
}

void Scene::ForceDistanceClippingHardUpdate() {
    if (!pActiveCamera) return;
    const u32 clippedTypes = Object::kTypeGroup | Object::kTypeLight | Object::kTypeSfx | Object::kTypeShape |
                             Object::kTypeReflector | Object::kTypeProjector;
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (!(object->GetType() & clippedTypes) || !(object->GetFlags() & Object::kFlagDistanceClipping)) continue;
        object->UpdateDistanceClipping(ComputeActiveCameraDistance(object), kHardUpdateTimeStep);
    }
}

float Scene::ComputeActiveCameraDistance(const Object* object) const {
    const Vector3 eye = pActiveCamera->GetTransform().ComputeGlobalTranslation();
    return (object->GetBoundingSphere().center - eye).GetLength();
}

}  // namespace EngineCore
}  // namespace Velmora
