// Turbulence force field: shakes particles with noise of a given frequency around a position.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleField.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleTurbulenceField : public GFXParticleField {
public:
    GFXParticleTurbulenceField()
        : GFXParticleField(kKindTurbulence),
          fFrequency(1.0f),
          vLocalPosition(0.0f, 0.0f, 0.0f),
          vWorldPosition(0.0f, 0.0f, 0.0f) {}
    void Release() override { ReleaseObject(this); }

    float fFrequency;
    Vector3 vLocalPosition;
    Vector3 vWorldPosition;
};

}  // namespace EngineCore
}  // namespace Velmora
