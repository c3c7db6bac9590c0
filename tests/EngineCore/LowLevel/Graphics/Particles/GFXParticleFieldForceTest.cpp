// The attractor, vortex and turbulence forces at known points, against the formulas worked out
// here; what is copied of each field, and which fields do nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Perlin.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleFieldForce.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVortexField.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::VectorsNear;

// What the field adds to a velocity of start at position over dt, placed by its world vectors.
Vector3 Push(const GFXParticleField& field, const Vector3& position, float dt,
             const Vector3& start = Vector3(0, 0, 0)) {
    GFXParticleFieldForce force;
    force.Capture(field, false);
    Vector3 velocity = start;
    force.Apply(position, dt, velocity);
    return velocity;
}

TEST(GFXParticleFieldForceTest, AttractorPullsTowardsItsPointLessWithDistance) {
    GFXParticleAttractorField attractor(GFXParticleAttractorField::kShapeTypePoint);
    attractor.aWorldVectors[0] = Vector3(1, 2, 3);
    attractor.fStrength = 2.0f;
    struct Case {
        Vector3 position;
        Vector3 expected;
    };
    // (c - p) x strength x dt / (|p - c|^2 + 1), with dt 0.5.
    const Case cases[] = {
        {Vector3(4, 6, 3), Vector3(-3, -4, 0) * (1.0f / 26.0f)},
        {Vector3(1, 2, 3), Vector3(0, 0, 0)},
        {Vector3(1, 2, 2), Vector3(0, 0, 1) * 0.5f},
        {Vector3(-9, 2, 3), Vector3(10, 0, 0) * (1.0f / 101.0f)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(
            VectorsNear(Push(attractor, c.position, 0.5f, Vector3(1, 1, 1)), c.expected + Vector3(1, 1, 1), 1e-6f))
            << c.position.x;

    // Line and plane shapes, and a field switched off, add nothing.
    attractor.iShapeType = 1;
    EXPECT_EQ(Push(attractor, Vector3(4, 6, 3), 0.5f), Vector3(0, 0, 0));
    attractor.iShapeType = 2;
    EXPECT_EQ(Push(attractor, Vector3(4, 6, 3), 0.5f), Vector3(0, 0, 0));
    attractor.iShapeType = 0;
    attractor.iFlags = 0;
    EXPECT_EQ(Push(attractor, Vector3(4, 6, 3), 0.5f), Vector3(0, 0, 0));
}

TEST(GFXParticleFieldForceTest, VortexSwirlsAroundItsAxis) {
    GFXParticleVortexField vortex;
    // Defaults: pulls 1, dampings 0.05, centre at the origin, axis +Y. At p = (2, 1, 0): d = p,
    // D = 5, r = (2, 0, 0), Q = 4, n = (-1, 0, 0), each coefficient 1 / 1.25 = 0.8, A x n =
    // (0, 0, 1): push = 0.8 A + 0.8 (0.8 (-2, 0, 0) + (0, 0, 1)) = (-1.28, 0.8, 0.8), over Q + 1.
    EXPECT_TRUE(VectorsNear(Push(vortex, Vector3(2, 1, 0), 0.1f), Vector3(-1.28f, 0.8f, 0.8f) * (0.1f / 5.0f), 1e-6f));

    // Moved and with their own coefficients: centre (1, 0, 0), axis (0, 0, 2) (not normalised),
    // strength 3, axial 2 damped 0, radial 0.5 damped 1, orbital 4 damped 0.5. At p = (1, 1, 1):
    // d = (0, 1, 1), D = 2, d.A = 2, r = d - 2 A = (0, 1, -3), Q = 10, n = -r / sqrt(10),
    // axial 2, radial 0.5 / 3, orbital 4 / 2 = 2.
    vortex.vWorldPosition = Vector3(1, 0, 0);
    vortex.vWorldAxis = Vector3(0, 0, 2);
    vortex.fStrength = 3.0f;
    vortex.fAxialDrop = 2.0f;
    vortex.fAxialDropDamping = 0.0f;
    vortex.fRadialPull = 0.5f;
    vortex.fRadialPullDamping = 1.0f;
    vortex.fOrbitalSpeed = 4.0f;
    vortex.fOrbitalSpeedDamping = 0.5f;
    const Vector3 r(0, 1, -3);
    const Vector3 n = r * (-1.0f / std::sqrt(10.0f));
    const Vector3 axis(0, 0, 2);
    const Vector3 push = axis * 2.0f + (r * (-0.5f / 3.0f) + axis.Cross(n)) * 2.0f;
    EXPECT_TRUE(VectorsNear(Push(vortex, Vector3(1, 1, 1), 0.25f), push * (3.0f / 11.0f * 0.25f), 1e-5f));
}

TEST(GFXParticleFieldForceTest, AParticleOnTheVortexAxisGetsOnlyTheAxialPush) {
    GFXParticleVortexField vortex;
    vortex.fStrength = 2.0f;
    // D = 9 on the axis: axial = 1 / (0.05 x 9 + 1), nothing across.
    const Vector3 velocity = Push(vortex, Vector3(0, 3, 0), 0.5f);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(velocity.y, 2.0f * 0.5f / 1.45f);
    EXPECT_EQ(Push(vortex, Vector3(0, 0, 0), 0.5f), Vector3(0, 1, 0));
}

TEST(GFXParticleFieldForceTest, TurbulenceTakesEachAxisFromTheOtherTwo) {
    ASSERT_TRUE(Perlin::Init());
    GFXParticleTurbulenceField turbulence;
    turbulence.vWorldPosition = Vector3(0.5f, -1.0f, 2.0f);
    turbulence.fFrequency = 4.0f;
    turbulence.fStrength = 3.0f;
    const Vector3 p(3.3f, 1.7f, -0.6f);
    const Vector3 d = p - turbulence.vWorldPosition;
    const Vector3 expected(Perlin::Turbulence(d.y, d.z, 4.0f), Perlin::Turbulence(d.x, d.z, 4.0f),
                           Perlin::Turbulence(d.x, d.y, 4.0f));
    ASSERT_NE(expected, Vector3(0, 0, 0));
    EXPECT_TRUE(VectorsNear(Push(turbulence, p, 0.2f, Vector3(1, 2, 3)), expected * 0.6f + Vector3(1, 2, 3), 1e-6f));
}

TEST(GFXParticleFieldForceTest, CaptureTakesLocalVectorsForParticlesInObjectSpace) {
    GFXParticleAttractorField attractor(0);
    attractor.aLocalVectors[0] = Vector3(1, 0, 0);
    attractor.aWorldVectors[0] = Vector3(9, 0, 0);
    GFXParticleVortexField vortex;
    vortex.vLocalPosition = Vector3(0, 0, 1);
    vortex.vLocalAxis = Vector3(1, 0, 0);
    GFXParticleTurbulenceField turbulence;
    turbulence.vLocalPosition = Vector3(2, 2, 2);
    turbulence.vWorldPosition = Vector3(3, 3, 3);
    turbulence.fFrequency = 7.0f;

    GFXParticleFieldForce force;
    for (const bool objectSpace : {true, false}) {
        force.Capture(attractor, objectSpace);
        EXPECT_EQ(force.vPosition, objectSpace ? Vector3(1, 0, 0) : Vector3(9, 0, 0));
        force.Capture(vortex, objectSpace);
        EXPECT_EQ(force.vPosition, objectSpace ? Vector3(0, 0, 1) : Vector3(0, 0, 0));
        EXPECT_EQ(force.vAxis, objectSpace ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        EXPECT_EQ(force.fOrbitalSpeedDamping, 0.05f);
        force.Capture(turbulence, objectSpace);
        EXPECT_EQ(force.vPosition, objectSpace ? Vector3(2, 2, 2) : Vector3(3, 3, 3));
        EXPECT_EQ(force.fFrequency, 7.0f);
    }
    // The copy stays as it was when the field changes afterwards.
    force.Capture(attractor, false);
    attractor.aWorldVectors[0] = Vector3(100, 0, 0);
    attractor.fStrength = 50.0f;
    Vector3 velocity(0, 0, 0);
    force.Apply(Vector3(8, 0, 0), 1.0f, velocity);
    EXPECT_TRUE(VectorsNear(velocity, Vector3(0.5f, 0, 0), 1e-6f));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
