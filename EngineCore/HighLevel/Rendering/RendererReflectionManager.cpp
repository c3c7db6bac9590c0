// RendererReflectionManager: the view camera, the frame's update and the gathering of the
// reflectors the main view can see.
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kReflectionEpsilon = 1e-6f;

ObjectReflectorAttributes* ReflectorBlockOf(const Object* object) {
    return object ? static_cast<ObjectReflectorAttributes*>(object->GetAttributes(Object::kTypeReflector)) : nullptr;
}

// The object and every parent are visible, and none of them clips by distance with its fade gone.
bool IsReflectorShown(const Object* object) {
    for (; object; object = object->GetParent()) {
        const u32 flags = object->GetFlags();
        if ((flags & Object::kFlagVisible) == 0) return false;
        if ((flags & Object::kFlagDistanceClipping) && object->GetClippingOpacity() < kReflectionEpsilon) return false;
    }
    return true;
}

// A map the views can draw into: it exists and has its colour texture.
GFXRenderMap* DrawableMap(GFXRenderMap* map) { return map && map->GetColorTexture() ? map : nullptr; }
}  // namespace

RendererReflectionManager::RendererReflectionManager()
    : pRenderer(nullptr),
      pViewCamera(Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0)) {}

RendererReflectionManager::~RendererReflectionManager() {
    if (pViewCamera) pViewCamera->Release();
    aReflectors.RemoveAll(true);
}

bool RendererReflectionManager::Update() {
    // The list never outlives the frame: it would point into scenes that may be gone.
    aReflectors.RemoveAll(false);
    Scene* scene = pRenderer ? pRenderer->GetScene() : nullptr;
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!scene || !device || !device->oCaps.bHardwareRendering || !pViewCamera) return true;
    Object* mainCamera = scene->GetActiveCamera();
    const ObjectCameraAttributes* mainAttributes = CameraAttributes(mainCamera);
    u16 width = 0, height = 0;
    if (!mainAttributes || !pRenderer->GetDrawingSize(width, height)) return true;
    // A scene without reflectors costs the frame nothing here, not even the marking of sectors.
    const bool oceanReflector = scene->HasOcean() && ReflectorBlockOf(scene->GetOceanReflector());
    if (!oceanReflector && scene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kReflectors).GetCount() == 0)
        return true;

    // The visibility tests judge against the main view, its sectors included: the last pass that
    // marked them may have been another camera's.
    pRenderer->SetFrustum(mainAttributes->GetFrustum());
    if (SceneSectorManager* sectors = scene->GetSectorManager()) sectors->MarkSectorsInFrustum(pRenderer->GetFrustum());
    const float* viewport = device->oInput.pCurrentRenderTarget->aViewport;
    const float viewportWidth = viewport[2], viewportHeight = viewport[3];
    const bool narrow = viewportWidth > -kReflectionEpsilon && viewportWidth < kReflectionEpsilon;
    const float directAspect = narrow ? 0.0f : viewportHeight / viewportWidth;
    const float copyAspect =
        viewportWidth > 0.0f ? (float(height) * viewportHeight) / (float(width) * viewportWidth) : 1.0f;

    GatherReflectors(*mainAttributes);
    // This device keeps the frame's colour while drawing into textures: no copy of the frame
    // around the views.
    for (Object* object : aReflectors) {
        const ObjectReflectorAttributes& reflector = *ReflectorBlockOf(object);
        if (GFXRenderMap* map = DrawableMap(reflector.GetReflectionRenderMap()))
            DrawView(kViewReflection, reflector, map, mainCamera, directAspect, copyAspect);
        if (GFXRenderMap* map = DrawableMap(reflector.GetRefractionRenderMap()))
            DrawView(kViewRefraction, reflector, map, mainCamera, directAspect, copyAspect);
        pRenderer->SetFrustum(mainAttributes->GetFrustum());
    }
    return true;
}

void RendererReflectionManager::GatherReflectors(const ObjectCameraAttributes& mainCamera) {
    const Scene& scene = *pRenderer->GetScene();
    // The ocean covers the whole horizon: its reflector is drawn whatever the tests would say.
    Object* ocean = scene.HasOcean() ? scene.GetOceanReflector() : nullptr;
    if (ReflectorBlockOf(ocean)) aReflectors.Add(ocean);
    const Scene::ObjectFastAccessCache::ObjectSet& table =
        scene.GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kReflectors);
    for (u32 i = 0; i < table.GetCount(); ++i) {
        Object* object = static_cast<Object*>(table.GetKeyAt(i));
        if (IsReflectorVisible(object, mainCamera)) aReflectors.Add(object);
    }
}

bool RendererReflectionManager::IsReflectorVisible(const Object* object,
                                                   const ObjectCameraAttributes& mainCamera) const {
    if (!object || (object->GetType() & Object::kTypeReflector) == 0 || !ReflectorBlockOf(object)) return false;
    if (!IsReflectorShown(object) || !pRenderer->IsInFrustum(object)) return false;
    // The hidden counts are those of the main camera's earlier passes.
    const RendererOcclusionManager* occlusion = pRenderer->GetOcclusionManager();
    return !occlusion || !occlusion->IsCulled(&mainCamera, object);
}

bool RendererReflectionManager::GetViewPlanes(View view, const Plane& plane, float maxReflectedDistance, Plane& first,
                                              Plane& second) {
    if (view == kViewRefraction) {
        first = Plane(-plane.a, -plane.b, -plane.c, -plane.d);
        return false;
    }
    first = plane;
    second = Plane(-plane.a, -plane.b, -plane.c, maxReflectedDistance - plane.d);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
