// The shadow sources of a pass: one per directional light and one per cube face of a point light,
// each with the light's clip rectangle turned with the display and the shadow frustum narrowed to
// it.
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const u32 kNoBuffer = 0xFFFFFFFFu;
// Squared lengths up to this count as a zero view-space direction.
const float kMinSquaredLength = 1e-10f;
// Only these drivers draw the cube faces of point lights.
bool DrawsPointLightFaces(u8 driver) { return driver == 1 || driver == 8; }

Quaternion GlobalRotation(const Object* object) {
    const Transform& transform = object->GetTransform();
    return transform.IsOutOfDate() ? transform.ComputeGlobalRotation() : transform.GetGlobalRotation();
}

Vector3 NegatedGlobalZ(const Object* object) {
    const Vector3 z = object->GetTransform().GetZAxis(kGlobalSpace);
    return Vector3(-z.x, -z.y, -z.z);
}

// The plane through the eye and the edge a-b, its normal turned to the side of like.
Plane EdgePlane(const Vector3& eye, const Vector3& a, const Vector3& b, const Plane& like) {
    Vector3 normal = (a - eye).GetNormalized().Cross((b - eye).GetNormalized()).GetNormalized();
    if (normal.Dot(like.GetNormal()) < 0.0f) normal = Vector3(-normal.x, -normal.y, -normal.z);
    return Plane(normal.x, normal.y, normal.z, -normal.Dot(eye));
}

// The shadow frustum whose four side planes pass through the eye and the edges of the clip
// rectangle (taken to the world at the near clip depth).
Frustum ComputeViewSpaceClipRectFrustum(const float rect[4], const Vector3& eye, const Frustum& shadowFrustum,
                                        float nearClip, const Matrix44& inverseViewProjection) {
    Frustum result = shadowFrustum;
    const Vector3 topLeft = inverseViewProjection.TransformVector44(Vector3(rect[0], rect[3], nearClip));
    const Vector3 topRight = inverseViewProjection.TransformVector44(Vector3(rect[2], rect[3], nearClip));
    const Vector3 bottomLeft = inverseViewProjection.TransformVector44(Vector3(rect[0], rect[1], nearClip));
    const Vector3 bottomRight = inverseViewProjection.TransformVector44(Vector3(rect[2], rect[1], nearClip));
    result.SetPlane(Frustum::kPlaneRight,
                    EdgePlane(eye, topRight, bottomRight, shadowFrustum.GetPlane(Frustum::kPlaneRight)));
    result.SetPlane(Frustum::kPlaneLeft,
                    EdgePlane(eye, topLeft, bottomLeft, shadowFrustum.GetPlane(Frustum::kPlaneLeft)));
    result.SetPlane(Frustum::kPlaneBottom,
                    EdgePlane(eye, bottomLeft, bottomRight, shadowFrustum.GetPlane(Frustum::kPlaneBottom)));
    result.SetPlane(Frustum::kPlaneTop, EdgePlane(eye, topLeft, topRight, shadowFrustum.GetPlane(Frustum::kPlaneTop)));
    return result;
}
}  // namespace

void RendererShadowManager::RotateClipRect(const float rect[4], s16 rotation, float out[4]) {
    const float minX = rect[0], minY = rect[1], maxX = rect[2], maxY = rect[3];
    float turned[4] = {minX, minY, maxX, maxY};
    switch (rotation) {
        case 90:
        case 450:
        case -270:
            turned[0] = minY, turned[1] = -maxX, turned[2] = maxY, turned[3] = -minX;
            break;
        case 180:
        case 540:
        case -180:
            turned[0] = -maxX, turned[1] = -maxY, turned[2] = -minX, turned[3] = -minY;
            break;
        case 270:
        case -90:
        case -450:
            turned[0] = -maxY, turned[1] = minX, turned[2] = -minY, turned[3] = maxX;
            break;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) out[i] = turned[i];
}

void RendererShadowManager::ComputePointLightFaces(const Quaternion& rotation,
                                                   Quaternion rotations[kFacesPerPointLight],
                                                   Vector3 directions[kFacesPerPointLight]) {
    Quaternion running = rotation;
    for (u32 face = 0; face < kFacesPerPointLight; ++face) {
        // Each turn is made in the previous face's own frame (q first, then the running rotation),
        // so faces 4 and 5 look along the light's Y axis after the four faces around it.
        Quaternion q;
        if (face >= 1 && face <= 3)
            q.SetAngles(0.0f, kHalfPi, 0.0f);
        else if (face == 4)
            q.SetAngles(kHalfPi, 0.0f, 0.0f);
        else if (face == 5)
            q.SetAngles(kPi, 0.0f, 0.0f);
        running = q * running;
        rotations[face] = running;
        // The face looks down its own negated Z axis, as the light does.
        const Vector3 z = Transform::RotateVector(running, Vector3(0.0f, 0.0f, 1.0f));
        directions[face] = Vector3(-z.x, -z.y, -z.z);
    }
}

void RendererShadowManager::SetupClipping(ShadowSource& source, Object* light, s16 rotation) const {
    float rect[4];
    LightAttributes(light)->GetShadowClipRect(rect[0], rect[1], rect[2], rect[3]);
    RotateClipRect(rect, rotation, source.aClipRect);
    const ObjectCameraAttributes* camera = CameraAttributes(pCamera);
    source.oClipFrustum =
        ComputeViewSpaceClipRectFrustum(source.aClipRect, vCameraPosition, oShadowFrustum, camera->GetNearDistance(),
                                        camera->GetInverseViewProjection());
}

void RendererShadowManager::FillDirectionalSource(ShadowSource& source, Object* light) const {
    const ObjectCameraAttributes* camera = CameraAttributes(pCamera);
    source.pLight = light;
    source.iKind = ShadowSource::kKindDirectional;
    source.fRange = LightAttributes(light)->GetRange();
    source.vDirection = NegatedGlobalZ(light);
    Vector3 viewDirection = camera->GetView().TransformVector33(source.vDirection);
    const float squared = viewDirection.GetSqrLength();
    source.vViewSpaceDirection =
        squared <= kMinSquaredLength ? Vector3(0.0f, 0.0f, 0.0f) : viewDirection * (1.0f / std::sqrt(squared));
    source.vPosition = light->GetGlobalPosition();
    source.qRotation = GlobalRotation(light);
    source.iMapCount = 1;
    source.aBufferIndices[0] = kNoBuffer;
}

void RendererShadowManager::FillPointFaceSources(Object* light) {
    Quaternion rotations[kFacesPerPointLight];
    Vector3 directions[kFacesPerPointLight];
    ComputePointLightFaces(GlobalRotation(light), rotations, directions);
    const ObjectCameraAttributes* camera = CameraAttributes(pCamera);
    const GFXDevice* device = GetDevice();
    for (u32 face = 0; face < kFacesPerPointLight; ++face) {
        ShadowSource& source = aSources[nPreparedSources];
        source.pLight = light;
        source.iKind = ShadowSource::kKindPointFace;
        source.fRange = LightAttributes(light)->GetRange();
        source.vPosition = light->GetGlobalPosition();
        source.vViewSpacePosition = camera->GetView().TransformVector44(source.vPosition);
        SetupClipping(source, light, device->oInput.iViewportRotation);
        source.vDirection = directions[face];
        source.qRotation = rotations[face];
        source.iMapCount = 1;
        source.aBufferIndices[0] = kNoBuffer;
        // A face without casters whose shadow reaches the view is left for the next face.
        if (PSM_Prepare(nPreparedSources)) ++nPreparedSources;
    }
}

bool RendererShadowManager::PrepareShadowSources() {
    const GFXDevice* device = GetDevice();
    if (!device || !CameraAttributes(pCamera)) return false;
    const s16 rotation = device->oInput.iViewportRotation;
    const u32 wanted = kFacesPerPointLight * aLights.GetCount();
    if (aSources.GetCount() < wanted && aSources.AddEmpty(wanted, true) == kInvalidIndex) return false;
    nPreparedSources = 0;
    if (aLights.IsEmpty()) return false;

    for (Object* light : aLights) {
        const ObjectLightAttributes* attributes = LightAttributes(light);
        if (!attributes) continue;
        if (attributes->GetType() == ObjectLightAttributes::kTypeDirectional) {
            ShadowSource& source = aSources[nPreparedSources];
            FillDirectionalSource(source, light);
            SetupClipping(source, light, rotation);
            if (CSM_Prepare(nPreparedSources)) ++nPreparedSources;
        } else if (attributes->GetType() == ObjectLightAttributes::kTypePoint &&
                   DrawsPointLightFaces(device->GetDriver())) {
            FillPointFaceSources(light);
        }
    }
    if (nPreparedSources == 0 || !SetupShadowBuffers()) return false;
    return BuildShadowReceiversRenderInfos();
}

}  // namespace EngineCore
}  // namespace Velmora
