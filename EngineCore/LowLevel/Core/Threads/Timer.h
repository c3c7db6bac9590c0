// Seconds elapsed since the last reset, from the monotonic clock.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Timer {
public:
    Timer();

    static void Calibrate();
    // Starts a new measurement.
    void Reset();
    // Measures the seconds since the last Reset into GetElapsed (never less than 1e-10).
    void Update();
    float GetElapsed() const { return fElapsed; }

private:
    float fElapsed;
    u64 iStartTicks;
};

}  // namespace EngineCore
}  // namespace Velmora
