// Timer over CLOCK_MONOTONIC. Ticks are nanoseconds; the tick ratio is re-read every 201 updates
// as the engine has always done, which costs nothing here.
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

#include <time.h>

#include <atomic>

namespace Velmora {
namespace EngineCore {

namespace {
std::atomic<bool> gProcessorCalibrated{false};
std::atomic<double> gScale{0.0};
std::atomic<int> gScaleResampleCounter{0};

u64 CurrentTicks() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<u64>(now.tv_sec) * 1000000000ull + static_cast<u64>(now.tv_nsec);
}

// Numerator and denominator of the tick-to-nanosecond ratio of CurrentTicks.
void ReadTimebase(u32& numerator, u32& denominator) {
    numerator = 1;
    denominator = 1;
}
}  // namespace

Timer::Timer() : fElapsed(0.0f), iStartTicks(0) {
    if (!gProcessorCalibrated.load(std::memory_order_relaxed)) Calibrate();
    Reset();
}

void Timer::Calibrate() { gProcessorCalibrated.store(true, std::memory_order_relaxed); }

void Timer::Reset() {
    iStartTicks = CurrentTicks();
    fElapsed = 0.0f;
}

void Timer::Update() {
    if (gScaleResampleCounter.fetch_sub(1, std::memory_order_relaxed) - 1 < 0) {
        u32 numerator, denominator;
        ReadTimebase(numerator, denominator);
        gScale.store(static_cast<double>(numerator) / static_cast<double>(denominator) * 1e-9,
                     std::memory_order_relaxed);
        gScaleResampleCounter.store(200, std::memory_order_relaxed);
    }
    const double elapsed =
        static_cast<double>(CurrentTicks() - iStartTicks) * gScale.load(std::memory_order_relaxed);
    fElapsed = static_cast<float>(elapsed > 1e-10 ? elapsed : 1e-10);
}

}  // namespace EngineCore
}  // namespace Velmora
