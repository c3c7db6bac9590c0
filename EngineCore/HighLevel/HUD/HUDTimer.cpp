// HUD timer: the frame step and its action slot.
#include "EngineCore/HighLevel/HUD/HUDTimer.h"

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

bool HUDTimer::RunOneFrame(float dt) {
    if (!IsRunning()) return false;
    fElapsed += dt;
    if (fElapsed < fTickTime) return false;
    fElapsed = 0.0f;
    return true;
}

void HUDTimer::SetOnTickAction(HUDAction* action) {
    if (pOnTickAction == action) return;
    // Only the tree's own actions keep their holders: the slot may name one destroyed meanwhile.
    if (pOnTickAction && pTree && pTree->IsActionRegistered(pOnTickAction)) pOnTickAction->RemoveHolder(this);
    pOnTickAction = action;
    if (action && pTree && pTree->IsActionRegistered(action)) action->AddHolder(this);
}

}  // namespace EngineCore
}  // namespace Velmora
