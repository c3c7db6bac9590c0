// The force of one particle field as a particle update applies it: a copy of the field's switches,
// parameters and placement, taken when the update is handed over, so that the field's owner may
// write the next frame's values while the update runs on another thread.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleField;

struct GFXParticleFieldForce {
    // Copies the field: its local vectors when the particles live in the object's space, its world
    // vectors otherwise.
    void Capture(const GFXParticleField& field, bool objectSpace);
    // Adds what the field does to the velocity of a particle at position over timeStep; nothing
    // while the field is switched off, nor for an attractor of a shape other than the point.
    void Apply(const Vector3& position, float timeStep, Vector3& velocity) const;

    u8 iKind;
    u8 iShapeType;
    u16 iFlags;
    float fStrength;
    // The attractor's point, the vortex's centre or the turbulence's position.
    Vector3 vPosition;
    // The vortex's axis.
    Vector3 vAxis;
    float fRadialPull;
    float fRadialPullDamping;
    float fAxialDrop;
    float fAxialDropDamping;
    float fOrbitalSpeed;
    float fOrbitalSpeedDamping;
    float fFrequency;
};

}  // namespace EngineCore
}  // namespace Velmora
