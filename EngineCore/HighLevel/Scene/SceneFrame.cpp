// Scene frame: once per game frame, steps the dynamics world, decides which objects are active
// (by distance to the active camera with hysteresis, by the camera's frustum and by activation
// zones), runs the active ones and the camera, collects the active sensors, advances the
// colour-grading crossfade and updates the ocean; the music runs last, paused or not.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Any of these flags puts the object's activity under the camera's rules.
const u32 kActivationRuleFlags = Object::kFlagDistanceActivation | Object::kFlagDistanceClipping |
                                 Object::kFlagFrustumActivation | Object::kFlagZoneActivation;
// With a camera, only objects with an sfx block or one of these controllers are run.
const u32 kRunControllerFlags = Object::kFlagHasAIController | Object::kFlagHasAnimController |
                                Object::kFlagHasNAVController | Object::kFlagHasSoundController;
}  // namespace

void Scene::RunOneFrame(float timeStep, u32 frame) {
    if (frame != 0xFFFFFFFFu) {
        if (frame == iLastFrame) return;
        iLastFrame = frame;
    }
    if (Kernel::GetInstance()->GetWillShutdown()) return;
    if (iFlags & kFlagPaused) {
        // The first paused frame keeps the messages queued for objects until the scene resumes.
        if (iFlags & kFlagBackupPending) {
            const Game* game = Kernel::GetInstance()->GetCurrentGame();
            if (MessageManager* messages = game ? game->GetMessageManager() : nullptr)
                messages->BackupObjectAIMessages(&oAIMessageBackup);
            iFlags &= ~kFlagBackupPending;
        }
        // The music plays on while the scene is paused.
        if (pSoundManager) pSoundManager->RunOneFrame(timeStep);
        return;
    }
    if (pDynamicsManager) pDynamicsManager->RunOneFrame(timeStep * fDynamicsTimeFactor);
    aActiveSensorObjects.RemoveAll(false);
    if (pActiveCamera)
        RunObjectsWithCamera(timeStep);
    else
        RunObjectsWithoutCamera(timeStep);

    if (fColorGradingLUTCrossfadeTime > fColorGradingLUTCrossfadeElapsed) {
        const float elapsed = fColorGradingLUTCrossfadeElapsed + timeStep;
        fColorGradingLUTCrossfadeElapsed =
            elapsed < fColorGradingLUTCrossfadeTime ? elapsed : fColorGradingLUTCrossfadeTime;
    }
    UpdateSensors();
    UpdateOcean(timeStep);
    if (pSoundManager) pSoundManager->RunOneFrame(timeStep);
}

void Scene::RunObjectsWithCamera(float timeStep) {
    Object* camera = pActiveCamera;
    const Vector3 eye = camera->GetTransform().ComputeGlobalTranslation();
    // Objects may leave the scene while others run: the walk stops at the table's current end,
    // and each object is held while its scripts run, since they may destroy it.
    const u32 count = oObjects.GetCount();
    for (u32 i = 0; i < count && i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (object->GetState() & Object::kStateBeingDestroyed) continue;
        object->AddRef();
        if (object != camera) {
            const u32 flags = object->GetFlags();
            const bool wasActive = (object->GetState() & Object::kStateActive) != 0;
            const float distance = (flags & (Object::kFlagDistanceActivation | Object::kFlagDistanceClipping))
                                       ? (object->GetBoundingSphere().center - eye).GetLength()
                                       : 0.0f;
            const bool active = ComputeActivity(object, wasActive, distance);
            if (flags & Object::kFlagDistanceClipping) object->UpdateDistanceClipping(distance, timeStep);
            SetObjectActivity(object, active);
            if (active && ((object->GetType() & Object::kTypeSfx) || (flags & kRunControllerFlags)))
                object->RunOneFrame(timeStep, camera);
        }
        CollectActiveSensor(object);
        object->Release();
    }
    camera->RunOneFrame(timeStep, nullptr);
    Object* root = camera;
    while ((root->GetFlags() & Object::kFlagHasParent) && root->GetParent()) root = root->GetParent();
    root->Update(true);
    if (pSectorManager) pSectorManager->UpdateObject(camera, nullptr);
}

void Scene::RunObjectsWithoutCamera(float timeStep) {
    const u32 count = oObjects.GetCount();
    for (u32 i = 0; i < count && i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (object->GetState() & Object::kStateBeingDestroyed) continue;
        object->AddRef();
        const bool active = !(object->GetFlags() & Object::kFlagNeverActive);
        SetObjectActivity(object, active);
        if (active) object->RunOneFrame(timeStep, nullptr);
        CollectActiveSensor(object);
        object->Release();
    }
}

bool Scene::ComputeActivity(const Object* object, bool wasActive, float distance) const {
    const u32 flags = object->GetFlags();
    if (flags & Object::kFlagNeverActive) return false;
    if (!(flags & kActivationRuleFlags)) return true;
    if ((flags & Object::kFlagFrustumActivation) && !IsInActiveCameraFrustum(object)) return false;
    if ((flags & Object::kFlagZoneActivation) && !IsObjectInsideActivationZone(object)) return false;
    if (!(flags & Object::kFlagDistanceActivation)) return true;
    return distance < (wasActive ? object->GetDeactivationDistance() : object->GetActivationDistance());
}

bool Scene::IsInActiveCameraFrustum(const Object* object) const {
    const ObjectCameraAttributes* camera =
        static_cast<const ObjectCameraAttributes*>(pActiveCamera->GetAttributes(Object::kTypeCamera));
    // An active camera without a lens has no frustum to leave.
    if (!camera) return true;
    const Frustum& frustum = camera->GetFrustum();
    const Sphere& sphere = object->GetBoundingSphere();
    for (u32 i = 0; i < Frustum::kPlaneCount; ++i) {
        if (frustum.GetPlane(i).GetDistance(sphere.center) <= -sphere.radius) return false;
    }
    return frustum.IntersectFast(object->GetBoundingBox());
}

bool Scene::IsObjectInsideActivationZone(const Object* object) const {
    const Box& box = object->GetBoundingBox();
    for (u32 i = 0; i < oActivationZones.GetCount(); ++i) {
        const ActivationZone& zone = oActivationZones.GetValueAt(i);
        if (!(zone.iFlags & ActivationZone::kFlagEnabled)) continue;
        if (box.max.x >= zone.vMin.x && box.min.x <= zone.vMax.x && box.max.y >= zone.vMin.y &&
            box.min.y <= zone.vMax.y && box.max.z >= zone.vMin.z && box.min.z <= zone.vMax.z)
            return true;
    }
    return false;
}

void Scene::SetObjectActivity(Object* object, bool active) {
    const u32 state = object->GetState();
    const bool wasActive = (state & Object::kStateActive) != 0;
    if (active == wasActive) return;
    object->SetState(active ? (state | Object::kStateActive) : (state & ~Object::kStateActive));
    if (active)
        object->OnActivate();
    else
        object->OnDeactivate();
}

void Scene::CollectActiveSensor(Object* object) {
    // An object its scripts took out of the scene is not collected.
    if (object->GetScene() != this) return;
    if (!(object->GetType() & Object::kTypeSensor) || !(object->GetState() & Object::kStateActive)) return;
    const ObjectSensorAttributes* sensors =
        static_cast<const ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor));
    if (sensors && (sensors->GetFlags() & ObjectSensorAttributes::kFlagHasActiveSensor))
        aActiveSensorObjects.Add(object);
}

void Scene::ForceDistanceClippingHardUpdate() {
    if (!pActiveCamera) return;
    const u32 clippedTypes = Object::kTypeGroup | Object::kTypeLight | Object::kTypeSfx | Object::kTypeShape |
                             Object::kTypeReflector | Object::kTypeProjector;
    const Vector3 eye = pActiveCamera->GetTransform().ComputeGlobalTranslation();
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (!(object->GetType() & clippedTypes) || !(object->GetFlags() & Object::kFlagDistanceClipping)) continue;
        object->UpdateDistanceClipping((object->GetBoundingSphere().center - eye).GetLength(), kHardUpdateTimeStep);
    }
}

float Scene::ComputeActiveCameraDistance(const Object* object) const {
    const Vector3 eye = pActiveCamera->GetTransform().ComputeGlobalTranslation();
    return (object->GetBoundingSphere().center - eye).GetLength();
}

}  // namespace EngineCore
}  // namespace Velmora
