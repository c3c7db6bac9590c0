// The circle constants the engine's geometry and drawing code share, in single precision.
#pragma once

namespace Velmora {
namespace EngineCore {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;

}  // namespace EngineCore
}  // namespace Velmora
