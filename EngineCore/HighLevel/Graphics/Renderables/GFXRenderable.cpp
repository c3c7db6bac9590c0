// GFXRenderable: drawing times from the kernel timer or the clock put in its place.
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

GFXRenderable::Clock GFXRenderable::pClock = nullptr;

GFXRenderable::GFXRenderable() : fLastRenderingTime(GetCurrentTime()), iRenderableFlags(0) {}

float GFXRenderable::GetCurrentTime() {
    if (pClock) return pClock();
    const Timer* timer = Kernel::GetInstance()->GetTimer();
    return timer ? timer->GetElapsed() : 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
