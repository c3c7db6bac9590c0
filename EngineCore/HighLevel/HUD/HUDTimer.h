// A HUD timer: calls an action of its tree at a fixed period. The tree creates and destroys it,
// advances it once per frame before it runs its actions, and calls the action when it ticks.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDTree;

class HUDTimer {
public:
    enum Flags : u32 { kFlagRunning = 0x1, kFlagPaused = 0x2 };

    // Stopped, with a period of 1 s and no action.
    HUDTimer() : fElapsed(0.0f), iFlags(0), fTickTime(1.0f), pOnTickAction(nullptr), pTree(nullptr) {}

    HUDTree* GetTree() const { return pTree; }
    bool IsRunning() const { return (iFlags & kFlagRunning) != 0; }
    bool IsPaused() const { return (iFlags & kFlagPaused) != 0; }
    float GetElapsed() const { return fElapsed; }

    // A paused timer resumes with the time it had; a stopped or running one counts from 0.
    void Start() {
        if (!IsPaused()) fElapsed = 0.0f;
        iFlags = kFlagRunning;
    }
    void Pause() { iFlags = kFlagPaused; }
    void Stop() { iFlags = 0; }

    // The period in seconds, unchecked: 0 or less ticks every frame it runs.
    float GetTickTime() const { return fTickTime; }
    void SetTickTime(float seconds) { fTickTime = seconds; }
    // Not owned; the tree ignores one it no longer has.
    HUDAction* GetOnTickAction() const { return pOnTickAction; }
    // The timer becomes one of the action's holders.
    void SetOnTickAction(HUDAction* action);

    // Advances a running timer by dt; true when its period elapsed, the time beyond it dropped.
    bool RunOneFrame(float dt);

private:
    friend class HUDTree;

    float fElapsed;
    u32 iFlags;
    float fTickTime;
    HUDAction* pOnTickAction;
    HUDTree* pTree;
};

}  // namespace EngineCore
}  // namespace Velmora
