// The "camera" package's projection rows: the lens settings, the up-to-date step for the current
// output, points mapped to the screen and back under the viewport rotation, and frustum tests.
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Handles a camera's lens settings and answers questions that depend on its matrices. Setters only
// store values; the matrices are recomputed when a projection or frustum query runs, through
// UpToDateCamera and AIScriptAPI_Camera_EnsureCameraIsUpToDate. That step takes the output size
// and viewport rotation from the graphics device, and the point mappings read the same rotation
// again to turn their results or inputs. A new query that uses the matrices must start from
// UpToDateCamera, or it may work with stale ones.
const float kDegreesToRadians = 0.0174532924f;
// The inverse of the factor above, to float precision: 60 degrees is stored as about 1.0472 and
// read back as about 60.
const float kRadiansToDegrees = 57.2957802f;
// The viewport width is a divisor in the aspect, so tiny values are refused along with zero.
const float kMinimumViewportWidth = 0.001f;

// The four lens setters: a value equal to the stored one changes nothing, so the matrices are not
// rebuilt for a script that sets the same value every frame; NaN never compares equal.
template <float (ObjectCameraAttributes::*Get)() const, void (ObjectCameraAttributes::*Set)(float)>
void SetLens(Object* object, float value) {
    ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object);
    if (camera && !((camera->*Get)() == value)) (camera->*Set)(value);
}
template <float (ObjectCameraAttributes::*Get)() const>
float GetLens(Object* object) {
    const ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object);
    // The fallback of 0 suits the angle and the distances; the aspect-ratio scale has its own
    // getter because its fallback is 1.
    return camera ? (camera->*Get)() : 0.0f;
}

// Screen results turned by the viewport rotation, and screen inputs turned back.
Vector3 Rotated(const Vector3& p, s16 rotation) {
    // At 90, (0.5, 0.2) becomes (-0.2, 0.5). Depth is left alone, and an angle not listed returns
    // the point unturned.
    switch (rotation) {
        case 90: return Vector3(-p.y, p.x, p.z);
        case 180: return Vector3(-p.x, -p.y, p.z);
        case -90: return Vector3(p.y, -p.x, p.z);
        default: return p;
    }
}
Vector3 Unrotated(const Vector3& p, s16 rotation) {
    // Must stay the exact inverse of Rotated: at 90, (-0.2, 0.5) comes back as (0.5, 0.2). The 90
    // and -90 cases are therefore swapped, while 180 is its own inverse.
    switch (rotation) {
        case 90: return Vector3(p.y, -p.x, p.z);
        case 180: return Vector3(-p.x, -p.y, p.z);
        case -90: return Vector3(-p.y, p.x, p.z);
        default: return p;
    }
}

s16 DeviceRotation() {
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    return device ? device->oInput.iViewportRotation : 0;
}

// The camera, brought up to date; null for an object that is not one.
ObjectCameraAttributes* UpToDateCamera(Object* object) {
    ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object);
    // The update may find no usable output and leave the matrices alone. The camera is returned
    // all the same, so queries then answer from the matrices it already has.
    if (camera) AIScriptAPI_Camera_EnsureCameraIsUpToDate(object);
    return camera;
}
}  // namespace

void AIScriptAPI_Camera_EnsureCameraIsUpToDate(Object* object) {
    ObjectCameraAttributes* camera = AIScriptAPICamera::GetCamera(object);
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!camera || !device) return;
    const s16 rotation = device->oInput.iViewportRotation;
    // Decided before the main render target is looked at, so a camera with a render map is updated
    // even when there is no usable target.
    if (camera->GetRenderMap()) {
        camera->ComputeMatrices(1.0f, rotation);
        return;
    }
    const GFXRenderTarget* target = device->GetMainRenderTarget();
    if (!target) return;
    // The target's current context wins; the main one is only the fallback.
    const GFXDeviceContext* surface = target->pCurrentContext ? target->pCurrentContext : target->pMainContext;
    if (!surface || surface->iWidth == 0 || surface->iHeight == 0) return;
    const float* viewport = target->aViewport;
    // Written as a negated comparison so that a NaN width is refused too.
    if (!(viewport[2] >= kMinimumViewportWidth)) return;
    // A device that never set its pixel aspect has square pixels.
    const float pixelAspect = device->oInternal.fPixelAspectRatio > 0.0f ? device->oInternal.fPixelAspectRatio : 1.0f;
    // Aspect here is height over width. A viewport with 1 in both entries on a 1920 x 1080 surface
    // gives 1080 / 1920 = 0.5625; halving the viewport width doubles it to 1.125. A pixel aspect
    // of 2 would halve either result.
    const float aspect = (viewport[3] * surface->iHeight) / (viewport[2] * surface->iWidth) / pixelAspect;
    camera->ComputeMatrices(aspect, rotation);
}

ObjectCameraAttributes* AIScriptAPICamera::GetCamera(Object* object) {
    // The type is a set of bits, so the camera bit is tested by itself and other bits do not
    // matter. The cast below relies on this test.
    if (!object || !(object->GetType() & Object::kTypeCamera)) return nullptr;
    return static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
}

void AIScriptAPICamera::SetFieldOfView(Object* object, float degrees) {
    // Converted before the call, so the check for an unchanged value compares radians with
    // radians.
    SetLens<&ObjectCameraAttributes::GetFieldOfView, &ObjectCameraAttributes::SetFieldOfView>(
        object, degrees * kDegreesToRadians);
}
float AIScriptAPICamera::GetFieldOfView(Object* object) {
    return GetLens<&ObjectCameraAttributes::GetFieldOfView>(object) * kRadiansToDegrees;
}
void AIScriptAPICamera::SetMinViewDistance(Object* object, float distance) {
    SetLens<&ObjectCameraAttributes::GetNearDistance, &ObjectCameraAttributes::SetNearDistance>(object, distance);
}
float AIScriptAPICamera::GetMinViewDistance(Object* object) {
    return GetLens<&ObjectCameraAttributes::GetNearDistance>(object);
}
void AIScriptAPICamera::SetMaxViewDistance(Object* object, float distance) {
    SetLens<&ObjectCameraAttributes::GetFarDistance, &ObjectCameraAttributes::SetFarDistance>(object, distance);
}
float AIScriptAPICamera::GetMaxViewDistance(Object* object) {
    return GetLens<&ObjectCameraAttributes::GetFarDistance>(object);
}
void AIScriptAPICamera::SetAspectRatioScale(Object* object, float scale) {
    SetLens<&ObjectCameraAttributes::GetAspectRatioScale, &ObjectCameraAttributes::SetAspectRatioScale>(object, scale);
}
float AIScriptAPICamera::GetAspectRatioScale(Object* object) {
    const ObjectCameraAttributes* camera = GetCamera(object);
    return camera ? camera->GetAspectRatioScale() : 1.0f;
}

void AIScriptAPICamera::SetFrustumMargins(Object* object, float left, float right, float top, float bottom) {
    // Unlike the lens setters, this passes the margins on without comparing them with the current
    // ones.
    if (ObjectCameraAttributes* camera = GetCamera(object)) camera->SetFrustumMargins(left, right, top, bottom);
}

Vector3 AIScriptAPICamera::ProjectPoint(Object* object, float x, float y, float z) {
    const ObjectCameraAttributes* camera = UpToDateCamera(object);
    if (!camera) return Vector3(0.0f, 0.0f, 0.0f);
    // The rotation is applied last, to the screen result, and not to the world point.
    return Rotated(camera->GetViewProjection().TransformVector44(Vector3(x, y, z)), DeviceRotation());
}

Vector3 AIScriptAPICamera::UnprojectPoint(Object* object, float x, float y, float z) {
    const ObjectCameraAttributes* camera = UpToDateCamera(object);
    if (!camera) return Vector3(0.0f, 0.0f, 0.0f);
    // Runs the steps of ProjectPoint backwards: the screen point is first turned back, then taken
    // through the inverse matrix. Swapping the two would rotate a world position instead.
    return camera->GetInverseViewProjection().TransformVector44(Unrotated(Vector3(x, y, z), DeviceRotation()));
}

bool AIScriptAPICamera::IsPointInFrustum(Object* object, float x, float y, float z) {
    const ObjectCameraAttributes* camera = UpToDateCamera(object);
    if (!camera) return false;
    const Vector3 p(x, y, z);
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) {
        // A NaN distance is not below 0: it counts as inside.
        if (camera->GetFrustum().GetPlane(i).GetDistance(p) < 0.0f) return false;
    }
    // Reached only when no plane has the point on its negative side; one such plane is enough to
    // reject it.
    return true;
}

bool AIScriptAPICamera::IsSphereInFrustum(Object* object, float x, float y, float z, float radius) {
    const ObjectCameraAttributes* camera = UpToDateCamera(object);
    if (!camera) return false;
    const Vector3 p(x, y, z);
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) {
        // With radius 2, a centre at distance -2 is rejected and one at -1.9 is kept. A radius of
        // 0 rejects a point lying on a plane, which IsPointInFrustum accepts. Planes are tested
        // one at a time, so a large sphere near a corner can pass without touching the frustum.
        if (camera->GetFrustum().GetPlane(i).GetDistance(p) <= -radius) return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
