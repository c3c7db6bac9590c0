// Wave evaluation.
#include "EngineCore/LowLevel/Core/Math/Wave.h"

#include <cmath>

namespace Velmora {
namespace EngineCore {

namespace {

// Evaluate reduces time to a phase p, which selects a point on the chosen shape, then scales by
// amplitude and shifts by base. For phases from 0 to 1, sawtooth shapes stay within 0..1, while
// sine, triangle and square span -1..1.
float ShapeValue(u8 type, float p) {
    const float twoPi = 6.2831855f;
    switch (type) {
        case Wave::kWaveTypeConstant: return 1.0f;
        case Wave::kWaveTypeSinus: return std::sin(twoPi * p);
        case Wave::kWaveTypeTriangle: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case Wave::kWaveTypeSquare: return p < 0.5f ? 1.0f : -1.0f;
        case Wave::kWaveTypeSawtooth: return p;
        case Wave::kWaveTypeSawtoothInv: return 1.0f - p;
        case Wave::kWaveTypeSinusNoise:
            return std::sin(twoPi * p) * std::sin(2.0f * twoPi * p) * std::sin(10.0f * twoPi * p);
        default: return 0.0f;
    }
}

}  // namespace

float Wave::Evaluate(float time) const {
    const float p = std::fmod(frequency * time + phase, 1.0f);
    // Triangle at p 0.85 gives 3 - 3.4 = -0.4; amplitude 10 and base 5 make it 1.
    return ShapeValue(type, p) * amplitude + base;
}

}  // namespace EngineCore
}  // namespace Velmora
