// HUD timer: the frame step.
#include "EngineCore/HighLevel/HUD/HUDTimer.h"

namespace Velmora {
namespace EngineCore {

bool HUDTimer::RunOneFrame(float dt) {
    if (!IsRunning()) return false;
    fElapsed += dt;
    if (fElapsed < fTickTime) return false;
    fElapsed = 0.0f;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
