// The attractor, vortex and turbulence forces on one particle.
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleFieldForce.h"

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Perlin.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVortexField.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Below this squared distance a particle is on the vortex axis and has no direction across it.
const float kOnAxis = 1e-10f;
}  // namespace

// Turns a particle field into a flat force record, then adds that force to one particle's velocity
// at a time. Capture first sets every parameter to a neutral value, then fills in those the
// field's kind has, choosing between local and world vectors once. Apply reads only this record
// and branches on iKind and iFlags, so Capture must have run before it. Clearing iFlags is how an
// unknown kind is made inert, since Apply tests the enabled flag first.
void GFXParticleFieldForce::Capture(const GFXParticleField& field, bool objectSpace) {
    iKind = field.iKind;
    iShapeType = 0;
    iFlags = field.iFlags;
    fStrength = field.fStrength;
    vPosition = Vector3(0.0f, 0.0f, 0.0f);
    vAxis = Vector3(0.0f, 1.0f, 0.0f);
    fRadialPull = fRadialPullDamping = fAxialDrop = fAxialDropDamping = 0.0f;
    fOrbitalSpeed = fOrbitalSpeedDamping = 0.0f;
    fFrequency = 1.0f;
    switch (field.iKind) {
        case GFXParticleField::kKindAttractor: {
            const GFXParticleAttractorField& attractor = static_cast<const GFXParticleAttractorField&>(field);
            iShapeType = attractor.iShapeType;
            vPosition = objectSpace ? attractor.aLocalVectors[0] : attractor.aWorldVectors[0];
            break;
        }
        case GFXParticleField::kKindVortex: {
            const GFXParticleVortexField& vortex = static_cast<const GFXParticleVortexField&>(field);
            vPosition = objectSpace ? vortex.vLocalPosition : vortex.vWorldPosition;
            vAxis = objectSpace ? vortex.vLocalAxis : vortex.vWorldAxis;
            fRadialPull = vortex.fRadialPull;
            fRadialPullDamping = vortex.fRadialPullDamping;
            fAxialDrop = vortex.fAxialDrop;
            fAxialDropDamping = vortex.fAxialDropDamping;
            fOrbitalSpeed = vortex.fOrbitalSpeed;
            fOrbitalSpeedDamping = vortex.fOrbitalSpeedDamping;
            break;
        }
        case GFXParticleField::kKindTurbulence: {
            const GFXParticleTurbulenceField& turbulence = static_cast<const GFXParticleTurbulenceField&>(field);
            vPosition = objectSpace ? turbulence.vLocalPosition : turbulence.vWorldPosition;
            fFrequency = turbulence.fFrequency;
            break;
        }
        default:
            // An unknown kind acts on nothing.
            iFlags = 0;
            break;
    }
}

void GFXParticleFieldForce::Apply(const Vector3& position, float timeStep, Vector3& velocity) const {
    if (!(iFlags & GFXParticleField::kFlagEnabled)) return;
    switch (iKind) {
        case GFXParticleField::kKindAttractor: {
            if (iShapeType != GFXParticleAttractorField::kShapeTypePoint) return;
            const Vector3 toPoint = vPosition - position;
            // The + 1 keeps the divisor from reaching zero, and at the point itself toPoint is
            // zero, so nothing is added. With strength 10, timeStep 0.1 and distance 3, the change
            // is 3 * 1 / (9 + 1) = 0.3. The pull is strongest at distance 1.
            velocity += toPoint * (fStrength * timeStep / (toPoint.Dot(toPoint) + 1.0f));
            return;
        }
        case GFXParticleField::kKindVortex: {
            const Vector3 d = position - vPosition;
            const float distance2 = d.Dot(d);
            const Vector3 across = d - vAxis * d.Dot(vAxis);
            const float across2 = across.Dot(across);
            // Unit vector from the particle towards the axis; the zero vector on the axis avoids
            // dividing by a vanishing length and leaves no swirl there.
            const Vector3 inwards =
                across2 > kOnAxis ? across * (-1.0f / std::sqrt(across2)) : Vector3(0.0f, 0.0f, 0.0f);
            const float axial = fAxialDrop / (fAxialDropDamping * distance2 + 1.0f);
            const float radial = fRadialPull / (fRadialPullDamping * distance2 + 1.0f);
            const float orbital = fOrbitalSpeed / (fOrbitalSpeedDamping * distance2 + 1.0f);
            // The orbital term scales the radial pull as well as the swirl, so an orbital speed of
            // 0 leaves only the axial push. With the axis (0, 1, 0), d = (2, 0, 0) and the field's
            // default factors, each term is 1 / 1.2 = 0.833 and push is about (-1.389, 0.833,
            // 0.833).
            const Vector3 push = vAxis * axial + (across * -radial + vAxis.Cross(inwards)) * orbital;
            // This second fall-off uses the distance from the axis, while the damping above uses
            // the distance from the centre.
            velocity += push * (fStrength / (across2 + 1.0f) * timeStep);
            return;
        }
        case GFXParticleField::kKindTurbulence: {
            const Vector3 d = position - vPosition;
            const float scale = fStrength * timeStep;
            // All three are taken before any is added.
            const float x = Perlin::Turbulence(d.y, d.z, fFrequency);
            const float y = Perlin::Turbulence(d.x, d.z, fFrequency);
            const float z = Perlin::Turbulence(d.x, d.y, fFrequency);
            velocity += Vector3(x, y, z) * scale;
            return;
        }
        default:
            return;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
