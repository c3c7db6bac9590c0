// Periodic function of time (constant, sine, triangle, square, sawtooth, noisy sine) with base,
// amplitude, phase and frequency; HUD elements and materials animate with it.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct Wave {
    enum ShapeType : u8 {
        kWaveTypeConstant = 0,
        kWaveTypeSinus = 1,
        kWaveTypeTriangle = 2,
        kWaveTypeSquare = 3,
        kWaveTypeSawtooth = 4,
        kWaveTypeSawtoothInv = 5,
        kWaveTypeSinusNoise = 6
    };

    u8 type = kWaveTypeConstant;
    // Stored and loaded as they are; nothing else reads them.
    u8 reserved0 = 0;
    u16 reserved1 = 0;
    float base = 0.0f;
    float amplitude = 0.0f;
    float phase = 0.0f;
    float frequency = 0.0f;

    // shape(fmod(frequency * time + phase, 1)) * amplitude + base; an unknown shape gives 0.
    float Evaluate(float time) const;
};

}  // namespace EngineCore
}  // namespace Velmora
