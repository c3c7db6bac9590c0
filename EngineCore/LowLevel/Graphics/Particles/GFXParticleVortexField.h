// Vortex force field: swirls particles around an axis with radial, axial and orbital terms that
// fade with the squared distance by their damping factors.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleField.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleVortexField : public GFXParticleField {
public:
    GFXParticleVortexField()
        : GFXParticleField(kKindVortex),
          fRadialPull(1.0f),
          fRadialPullDamping(0.05f),
          fAxialDrop(1.0f),
          fAxialDropDamping(0.05f),
          fOrbitalSpeed(1.0f),
          fOrbitalSpeedDamping(0.05f),
          vLocalPosition(0.0f, 0.0f, 0.0f),
          vLocalAxis(0.0f, 1.0f, 0.0f),
          vWorldPosition(0.0f, 0.0f, 0.0f),
          vWorldAxis(0.0f, 1.0f, 0.0f) {}
    void Release() override { ReleaseObject(this); }

    float fRadialPull;
    float fRadialPullDamping;
    float fAxialDrop;
    float fAxialDropDamping;
    float fOrbitalSpeed;
    float fOrbitalSpeedDamping;
    Vector3 vLocalPosition;
    // Not normalised.
    Vector3 vLocalAxis;
    Vector3 vWorldPosition;
    Vector3 vWorldAxis;
};

}  // namespace EngineCore
}  // namespace Velmora
