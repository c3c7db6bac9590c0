// Occlusion queries submitted in one go: the current draw repeated per instance by the current
// context, each copy counted by a query of its own.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

bool GFXDevice::SubmitInstancedOcclusionQueries(u32 count, const Matrix44* matrices, const u32* queries) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context || !context->BeginInstancedDraw(count, matrices, queries)) return false;
    Matrix44 identity;
    identity.CreateIdentity();
    SetModelMatrix(&identity, &identity);
    const bool drawn = Draw(false, false, false, 1.0f, 0.0f, 1.0f);
    context->EndInstancedDraw();
    return drawn;
}

}  // namespace EngineCore
}  // namespace Velmora
