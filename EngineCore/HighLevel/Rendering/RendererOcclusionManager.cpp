#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"

namespace Velmora {
namespace EngineCore {

RendererOcclusionManager::RendererOcclusionManager()
    : pRenderer(nullptr),
      bEnabled(true),
      bDebugDraw(false),
      iCullThreshold(1),
      fOccludeeMaxSize(9999.0f),
      pBoxMesh(nullptr),
      pBoxMaterial(nullptr) {}

RendererOcclusionManager::~RendererOcclusionManager() {}

void RendererOcclusionManager::EnableDebugDraw(bool enable) { bDebugDraw = enable; }

bool RendererOcclusionManager::IsCulled(const ObjectCameraAttributes* camera, const Object* object) const {
    if (!bEnabled || !camera) return false;
    const PointerHashTable<u32>& hidden = camera->GetOcclusionData().oHiddenObjects;
    u32 index = 0;
    return hidden.SearchIndex(object, index) && hidden.GetValueAt(index) > iCullThreshold;
}

void RendererOcclusionManager::AddQuery(ObjectCameraAttributes*, Object*) const {}
void RendererOcclusionManager::SubmitQueries(ObjectCameraAttributes*) {}
void RendererOcclusionManager::CollectResults(ObjectCameraAttributes*) {}
void RendererOcclusionManager::DrawObjectAABox(Object*) {}

}  // namespace EngineCore
}  // namespace Velmora
