// ObjectCameraAttributes: the camera's occlusion-query bookkeeping, cleared with the queries it
// created when the camera changes scene or goes away.
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

void ObjectCameraAttributes::ClearOcclusionData() {
    OcclusionData& data = oOcclusionData;
    if (data.aQueryPool.GetCount()) {
        if (GFXDevice* device = Kernel::GetInstance()->GetGFXDevice()) {
            for (const uintptr_t query : data.aQueryPool) device->DestroyOcclusionQuery(query);
        }
    }
    data.aQueryPool.RemoveAll(true);
    data.aCandidates.RemoveAll(true);
    data.oHiddenObjects.RemoveAll(true);
    data.oSubmittedQueries.RemoveAll(true);
    data.bOccludersInView = false;
    data.bCollecting = false;
    data.iResumeIndex = 0;
}

void ObjectCameraAttributes::OnObjectSceneChanged() { ClearOcclusionData(); }

}  // namespace EngineCore
}  // namespace Velmora
