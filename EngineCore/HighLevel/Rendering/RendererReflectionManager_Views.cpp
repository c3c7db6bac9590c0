// RendererReflectionManager: one reflection or refraction view of a reflector, drawn through the
// view camera into the reflector's map with the view's own clear colour, fog and clip planes.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The main camera must be further than this in front of the plane for a view to be drawn.
const float kViewMinimumEyeDistance = 1e-6f;
// This is compared with a squared length, so the limit on the length itself is 1e-5.
const float kViewMinSqrLength = 1e-10f;

// v mirrored in the plane through the origin of normal n, normalised (null when too short).
Vector3 MirroredAxis(const Vector3& n, const Vector3& v) {
    // The formula needs a unit normal. With n = (0, 1, 0) and v = (0.6, 0.8, 0) the dot product is
    // 0.8, and v - (0, 1.6, 0) gives (0.6, -0.8, 0), the same length as v.
    const Vector3 mirrored = v - n * (2.0f * n.Dot(v));
    return mirrored.GetSqrLength() > kViewMinSqrLength ? mirrored.GetNormalized() : Vector3(0.0f, 0.0f, 0.0f);
}
}  // namespace

void RendererReflectionManager::GetMirroredPlacement(const Plane& plane, const Vector3& eye, const Vector3& xAxis,
                                                     const Vector3& yAxis, const Vector3& zAxis, Vector3& position,
                                                     Quaternion& rotation) {
    const Vector3 n = plane.GetNormal();
    // Twice the signed distance along the normal: an eye 5 above the plane y = 0 lands at 5 - 10 =
    // -5.
    position = eye - n * (2.0f * plane.GetDistance(eye));
    // Mirroring all three axes flips their handedness, which no rotation can express; negating y
    // undoes the flip. For the plane y = 0 and unturned axes, y becomes -y and is negated back, so
    // the rotation is the identity.
    rotation.SetAxis(MirroredAxis(n, xAxis), -MirroredAxis(n, yAxis), MirroredAxis(n, zAxis));
}

// A reflection gets its placement from GetMirroredPlacement; a refraction keeps the main camera's
// own eye and rotation. The near distance is not copied from the main camera, so DrawView reads
// the view camera's own.
void RendererReflectionManager::SetupViewCamera(View view, const Plane& plane, Object* mainCamera,
                                                float aspectRatioScale, float maxViewDistance) {
    const Transform& eyeTransform = mainCamera->GetTransform();
    const Vector3 eyePosition = mainCamera->GetGlobalPosition();
    Vector3 position = eyePosition;
    Quaternion rotation;
    if (view == kViewReflection)
        GetMirroredPlacement(plane, eyePosition, eyeTransform.GetXAxis(kGlobalSpace),
                             eyeTransform.GetYAxis(kGlobalSpace), eyeTransform.GetZAxis(kGlobalSpace), position,
                             rotation);
    else
        rotation = eyeTransform.ComputeGlobalRotation();
    Transform& transform = pViewCamera->GetTransform();
    transform.SetTranslation(position, kGlobalSpace);
    transform.SetRotation(rotation, kGlobalSpace);
    // Comes after both transform writes, so that the update sees the finished placement.
    pViewCamera->Update(true);

    // Each write marks the matrices out of date: only what changed is written.
    const ObjectCameraAttributes& eye = *CameraAttributes(mainCamera);
    ObjectCameraAttributes& camera = *CameraAttributes(pViewCamera);
    // Exact float comparison is enough here, since an unchanged main camera hands over the very
    // same value.
    if (camera.GetFieldOfView() != eye.GetFieldOfView()) camera.SetFieldOfView(eye.GetFieldOfView());
    if (camera.GetAspectRatioScale() != aspectRatioScale) camera.SetAspectRatioScale(aspectRatioScale);
    // The far distance is the reflector's clip distance for this view, not the main camera's far
    // distance.
    if (camera.GetFarDistance() != maxViewDistance) camera.SetFarDistance(maxViewDistance);
    if (camera.GetStereoEyeOffset() != eye.GetStereoEyeOffset() ||
        camera.GetStereoConvergenceDistance() != eye.GetStereoConvergenceDistance())
        camera.SetStereo(eye.GetStereoEyeOffset(), eye.GetStereoConvergenceDistance());
}

// Saves the viewport, opens a route into the map, places the camera, draws with temporary fog and
// flags, then undoes the route and the viewport. Each step relies on the one before it, so keep
// the order.
void RendererReflectionManager::DrawView(View view, const ObjectReflectorAttributes& reflector, GFXRenderMap* map,
                                         Object* mainCamera, float directAspect, float copyAspect) {
    const Plane plane = reflector.GetPlane();
    // Written as a negated comparison so that a distance that is not a number also ends here,
    // before any device state has changed.
    if (!(plane.GetDistance(mainCamera->GetGlobalPosition()) > kViewMinimumEyeDistance)) return;
    GFXDevice* device = pRenderer->GetDevice();
    GFXRenderTarget* target = device->oInput.pCurrentRenderTarget;
    float savedViewport[4];
    for (int i = 0; i < 4; ++i) savedViewport[i] = target->aViewport[i];
    const Renderer::RenderMapRoute route = pRenderer->BeginRenderMapRoute(map);
    if (route == Renderer::kRenderMapUnusable) return;
    const bool direct = route == Renderer::kRenderMapDirect;

    const bool reflection = view == kViewReflection;
    const float mainScale = CameraAttributes(mainCamera)->GetAspectRatioScale();
    // For a full viewport on a 1280x720 surface, Update passes a directAspect of 1 and a
    // copyAspect of 720 / 1280 = 0.5625.
    SetupViewCamera(view, plane, mainCamera, mainScale * (direct ? directAspect : copyAspect),
                    reflection ? reflector.fReflectionClipDistance : reflector.fRefractionClipDistance);

    device->oInput.cClearColor = reflection ? reflector.oReflectionClearColor : reflector.oRefractionClearColor;
    if (device->BeginScene(true, true, true)) {
        device->oDraw.bVerticalFlip = device->oCaps.bOriginAtTop;
        ObjectCameraAttributes& camera = *CameraAttributes(pViewCamera);
        // The view's fog, kept by the camera pass: distance fog, or height fog when the reflector
        // asks for it, over the view camera's range.
        const float heightFogLevel = reflection ? reflector.fReflectionFogParameter : reflector.fRefractionFogParameter;
        device->oDraw.fFogDensity = reflection ? reflector.fReflectionFogDensity : reflector.fRefractionFogDensity;
        device->oDraw.aFogParams[0] = camera.GetNearDistance();
        // This is the clip distance SetupViewCamera has just set, so the fog range ends where the
        // view does.
        device->oDraw.aFogParams[1] = camera.GetFarDistance();
        device->oDraw.cFogColor = reflection ? reflector.oReflectionFogColor : reflector.oRefractionFogColor;
        device->oStageInput.fHeightFogReference = heightFogLevel;
        device->oStageInput.fDistanceFogOffset = 0.0f;
        const u32 heightFogFlag =
            reflection ? ObjectReflectorAttributes::kFlagReflection : ObjectReflectorAttributes::kFlagRefraction;
        pRenderer->bHeightFog = (reflector.iFlags & heightFogFlag) != 0;
        // Exactly one of the two fogs is on for a view.
        pRenderer->bDistanceFog = !pRenderer->bHeightFog;
        pRenderer->bCombinedFog = false;
        pRenderer->fHeightFogLevel = heightFogLevel;
        pRenderer->fHeightFogDensityFactor = 1.0f;
        pRenderer->fDistanceFogStart = 0.0f;
        pRenderer->bFogAlreadySet = true;
        // Bound to the chosen flag once, so that the reset after the draw clears the same flag
        // that was raised.
        bool& drawing = reflection ? pRenderer->bDrawingReflection : pRenderer->bDrawingRefraction;
        drawing = true;

        Plane first, second;
        // With the plane y = 0 and a clip offset of 50, a reflection keeps heights from 0 to 50. A
        // refraction ignores the offset and leaves second unset, hence the null pointer below.
        const bool twoPlanes = GetViewPlanes(view, plane, reflector.fReflectionClipOffset, first, second);
        // The camera holds the map just for this draw; it is cleared afterwards so that no pointer
        // to the reflector's map stays behind.
        camera.SetRenderMap(map);
        pRenderer->Draw(pViewCamera, &first, twoPlanes ? &second : nullptr);
        camera.SetRenderMap(nullptr);

        pRenderer->bFogAlreadySet = false;
        drawing = false;
        device->oDraw.bVerticalFlip = 0;
        device->EndScene();
        // The copy waits for the end of the scene and is skipped when the scene could not begin,
        // which leaves the map's earlier contents.
        if (!direct) target->CopyToTexture(map->GetColorTexture());
    }
    // Outside the scene's branch, because the direct route has to be closed even when BeginScene
    // failed.
    if (direct) device->DisableRenderToTexture();
    for (int i = 0; i < 4; ++i) target->aViewport[i] = savedViewport[i];
}

}  // namespace EngineCore
}  // namespace Velmora
