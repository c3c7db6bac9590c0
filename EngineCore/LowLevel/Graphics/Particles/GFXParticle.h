// One particle as emitters write it and the particle draw and the scripts read it.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXParticle {
    // Eighths of a second at a life time factor of 1.
    float fAge;
    // World space, or the object's space for systems that use the object transform.
    Vector3 vPosition;
    float fSize;
    GFXColor oColor;
    // Units per second.
    Vector3 vVelocity;
    // The age at which the particle dies.
    u8 iLife;
    // The velocity's y changes by -gravity / 32 units per second squared.
    s8 iGravity;
    // A full turn is 65535.
    u16 iAngle;
    s8 iSpin;
    // Per-particle multipliers, / 255.
    u8 iSizeFactor;
    u8 iCustomForceFactor;
};

}  // namespace EngineCore
}  // namespace Velmora
