// The base of the per-object drawable instances: it keeps the time the instance was last drawn,
// so that animation and particle updates can tell how long it has been off screen, and the flags
// its owner marks it with for the renderer.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXRenderable {
public:
    // Seconds of the clock that drawing times are taken from.
    typedef float (*Clock)();
    enum RenderableFlags : u8 {
        // A terrain node's mesh, drawn by the terrain's own pass.
        kRenderableFlagTerrainNode = 0x01
    };

    // Last drawn now.
    GFXRenderable();
    virtual ~GFXRenderable() {}

    // The renderer calls it whenever it draws the instance.
    void UpdateRenderingTime() { fLastRenderingTime = GetCurrentTime(); }
    // Seconds since the instance was last drawn (or made).
    float GetLastRenderingTimeDelta() const { return GetCurrentTime() - fLastRenderingTime; }
    float GetLastRenderingTime() const { return fLastRenderingTime; }
    u8 GetRenderableFlags() const { return iRenderableFlags; }
    void SetRenderableFlags(u8 flags) { iRenderableFlags = flags; }

    // Replaces the kernel timer as the clock (null: the kernel timer again).
    static void SetClock(Clock clock) { pClock = clock; }
    // The clock's time; the kernel timer's elapsed seconds, 0 before the kernel has a timer.
    static float GetCurrentTime();

private:
    float fLastRenderingTime;
    u8 iRenderableFlags;

    static Clock pClock;
};

}  // namespace EngineCore
}  // namespace Velmora
