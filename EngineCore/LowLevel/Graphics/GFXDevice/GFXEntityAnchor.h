// One grass entity as the terrain keeps it per chunk and the device's grass draw reads it: where
// its unit quad stands in the world and its tint.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"

namespace Velmora {
namespace EngineCore {

struct GFXEntityAnchor {
    // Maps the unit quad, (-0.5, 0, 0) to (0.5, 1, 0) standing on its origin, to world space.
    Matrix44 mPlacement;
    // Tint and alpha of every corner.
    GFXColor cColor;
};

}  // namespace EngineCore
}  // namespace Velmora
