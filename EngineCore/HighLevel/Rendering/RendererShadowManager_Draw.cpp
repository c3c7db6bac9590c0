// The shadow pass of one camera: the receivers, casters and lights the renderer adds, the checks
// that decide whether shadows are drawn, the shadow frustum, and the device state the pass puts
// back on every exit.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kEmptyBoxExtent = 999999.0f;
// The scene's fog flag of distance fog, and the least fog density of the receiver passes.
const u8 kDrawSceneDistanceFogFlag = 0x1;
const float kDrawMinFogDensity = 0.001f;

// The device state the shadow passes change, put back when the pass ends.
class SavedDeviceState {
public:
    explicit SavedDeviceState(GFXDevice& device)
        : oDevice(device),
          pTarget(device.oInput.pCurrentRenderTarget),
          mProjection(device.oInput.mProjection),
          mView(device.oInput.mView),
          mInverseView(device.oInput.mInverseView) {
        for (int i = 0; i < 4; ++i) aViewport[i] = pTarget ? pTarget->aViewport[i] : 0.0f;
    }
    ~SavedDeviceState() {
        oDevice.SetViewMatrix(&mView, &mInverseView);
        oDevice.oInput.mProjection = mProjection;
        if (pTarget)
            for (int i = 0; i < 4; ++i) pTarget->aViewport[i] = aViewport[i];
    }
    SavedDeviceState(const SavedDeviceState&) = delete;
    SavedDeviceState& operator=(const SavedDeviceState&) = delete;

private:
    GFXDevice& oDevice;
    GFXRenderTarget* pTarget;
    float aViewport[4];
    Matrix44 mProjection;
    Matrix44 mView;
    Matrix44 mInverseView;
};

bool IsWhite(GFXColor color) { return color.GetRed() == 0xFF && color.GetGreen() == 0xFF && color.GetBlue() == 0xFF; }

// The light's clip rectangle lies wholly off the screen (or the object is no light).
bool IsClippedAway(const Object* light) {
    const ObjectLightAttributes* attributes =
        light ? static_cast<const ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight)) : nullptr;
    if (!attributes) return true;
    float minX, minY, maxX, maxY;
    attributes->GetShadowClipRect(minX, minY, maxX, maxY);
    return minX >= 1.0f || minY >= 1.0f || maxX <= -1.0f || maxY <= -1.0f;
}
}  // namespace

void RendererShadowManager::AddShadowReceiver(Object* object) {
    if (bEnabled) aReceivers.Add(object);
}

void RendererShadowManager::AddShadowCaster(Object* object, u16 lightMask, bool terrain) {
    if (!bEnabled) return;
    const ShadowCaster caster = {object, 0.0f, lightMask, terrain};
    aCasters.Add(caster);
}

void RendererShadowManager::AddShadowLight(Object* light) {
    if (bEnabled) aLights.Add(light);
}

bool RendererShadowManager::Draw(Object* camera) {
    GFXDevice* device = GetDevice();
    Scene* scene = pRenderer ? pRenderer->GetScene() : nullptr;
    const ObjectCameraAttributes* attributes = CameraAttributes(camera);
    // With a white shadow colour the shadows would not show: none are computed.
    if (!bEnabled || !device || !device->oCaps.bHardwareRendering || !device->oCaps.bShadowComparison) return false;
    if (aCasters.IsEmpty() || aReceivers.IsEmpty() || aLights.IsEmpty() || !attributes) return false;
    if (!scene || IsWhite(scene->oShadowAmbientColor)) return false;

    pCamera = camera;
    oViewFrustum = attributes->GetFrustum();
    vCameraPosition = camera->GetGlobalPosition();
    const Vector3 z = camera->GetTransform().GetZAxis(kGlobalSpace);
    vCameraDirection = Vector3(-z.x, -z.y, -z.z);

    // The far plane pulled in to the shadow distance, keeping what lies nearer.
    const float nearClip = attributes->GetNearDistance();
    const float farClip = attributes->GetFarDistance();
    const float distance = farClip < nearClip + fMaxShadowDistance ? farClip : nearClip + fMaxShadowDistance;
    const Vector3 point = vCameraPosition + vCameraDirection * distance;
    oShadowFrustum = oViewFrustum;
    oShadowFrustum.SetPlane(Frustum::kPlaneFar, Plane(z.x, z.y, z.z, -z.Dot(point)));

    if (!SetupBestShadowingMethod()) return false;

    const SavedDeviceState saved(*device);
    ComputeShadowReceiversBoundingBox();
    PrepareShadowCasters();
    if (!BuildShadowLightList()) return false;
    if (!PrepareShadowSources()) return false;

    // The receiver passes fade their shadows with distance through white fog, and draw unlit.
    GFXDevice::DrawInputs& draw = device->oDraw;
    const float sceneDensity = scene->fFogDensity;
    const float density = (scene->iFogFlags & kDrawSceneDistanceFogFlag) ? sceneDensity : kDrawMinFogDensity;
    draw.fFogDensity = density > kDrawMinFogDensity ? density : kDrawMinFogDensity;
    draw.aFogParams[0] = nearClip;
    draw.aFogParams[1] = farClip;
    draw.cFogColor = GFXColor(0xFFFFFFFFu);
    draw.bFog = 0;
    draw.bHeightFog = 0;
    device->EmptyLightLists();
    device->oInput.cShadowColor = scene->oShadowAmbientColor;
    PrepareSoftShadows();

    // Every prepared source draws its maps, then lays them on its receivers, in order.
    bool drawn = true;
    for (u32 i = 0; i < nPreparedSources; ++i) {
        const u8 kind = aSources[i].iKind;
        if (kind == ShadowSource::kKindPointFace)
            drawn = PSM_Draw(i) && drawn;
        else if (kind == ShadowSource::kKindDirectional)
            drawn = CSM_Draw(i) && drawn;
        DrawShadowReceivers(i);
    }
    ApplySoftShadows(0.0f, 0.0f);
    draw.fFogDensity = sceneDensity;
    draw.aFogParams[0] = nearClip;
    draw.aFogParams[1] = farClip;
    draw.cFogColor = scene->oFogColor;
    return drawn;
}

bool RendererShadowManager::ComputeShadowReceiversBoundingBox() {
    oReceiversBox = Box(Vector3(kEmptyBoxExtent, kEmptyBoxExtent, kEmptyBoxExtent),
                        Vector3(-kEmptyBoxExtent, -kEmptyBoxExtent, -kEmptyBoxExtent));
    for (const Object* receiver : aReceivers) {
        const ObjectShapeAttributes* shape =
            static_cast<const ObjectShapeAttributes*>(receiver->GetAttributes(Object::kTypeShape));
        if (!shape) continue;
        oReceiversBox.Extend(shape->GetWorldBox().min);
        oReceiversBox.Extend(shape->GetWorldBox().max);
    }
    return true;
}

bool RendererShadowManager::PrepareShadowCasters() {
    const ObjectCameraAttributes* attributes = CameraAttributes(pCamera);
    if (!attributes) return false;
    for (ShadowCaster& caster : aCasters)
        caster.fScreenSize = attributes->ComputeScreenSize(caster.pObject->GetBoundingBox());
    return true;
}

bool RendererShadowManager::BuildShadowLightList() {
    u32 kept = 0;
    for (u32 i = 0; i < aLights.GetCount(); ++i)
        if (!IsClippedAway(aLights[i])) aLights[kept++] = aLights[i];
    aLights.RemoveAt(kept, aLights.GetCount() - kept);
    return kept > 0;
}

}  // namespace EngineCore
}  // namespace Velmora
