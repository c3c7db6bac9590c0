// Particle emitter simulation: particles born by emitter shape, the burst and steady emission, and
// one step of motion, ageing, colour and size keys, spin, field forces, collisions with colliders
// and the terrain, and death over the back list.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The spin wraps modulo this value, so 65535 means the same angle as 0 and a wrapped angle still
// fits its 16 bits.
constexpr u32 kFullTurn = 65535;

// The parabolic sine of emission directions, for x in [-pi, pi].
float FastSin(float x) {
    // The parabola alone meets the sine at 0, pi/2 and pi; the next line bends it closer in
    // between. At pi/6 it gives 0.556, and the correction brings that to 0.5. Beyond pi either way
    // the curve keeps falling away, so callers must bring the angle into range first.
    const float y = 1.2732395f * x - 0.4052847f * x * std::fabs(x);
    return y + 0.225f * (y * std::fabs(y) - y);
}

float FastCos(float x) {
    // The quarter turn can push the angle past pi, where FastSin no longer holds. One subtraction
    // is enough as long as x itself lies in [-pi, pi].
    float a = x + kHalfPi;
    if (a > kPi) a -= kTwoPi;
    return FastSin(a);
}

float RandomAngle() { return Math::Rand() * kTwoPi - kPi; }

// value x (1 - spread x rand), the spread being a byte / 255; a spread of 0 draws nothing.
float Spread(float value, u8 spreadByte) {
    // A byte of 51 is a spread of 0.2, so with a draw from 0 to 1 a value of 200 comes out between
    // 160 and 200. The value is only ever reduced, which callers rely on to stay within a byte.
    const float spread = spreadByte / 255.0f;
    if (std::fabs(spread) < kEpsilon) return value;
    return value * (1.0f - spread * Math::Rand());
}

// Truncation saturated to [0, high]; not-a-number gives 0.
u32 Truncate(float x, u32 high) {
    // Written as a negated comparison because every comparison with not-a-number is false; testing
    // x <= 0 would let it through to the cast.
    if (!(x > 0.0f)) return 0;
    // The bound is tested before the cast, since converting a float that does not fit the integer
    // type is undefined.
    return x >= static_cast<float>(high) ? high : static_cast<u32>(x);
}

// A w of -1 is the same rotation as a w of 1. The comparison is exact, so a nearly identical
// rotation still takes the matrix path in CreateOneParticle.
bool IsIdentity(const Quaternion& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && std::fabs(q.w) == 1.0f; }

u8 Channel(u32 rgba, u32 shift) { return static_cast<u8>(rgba >> shift); }

// a + (b - a) x w / 255 per channel, the division truncating towards zero.
GFXColor Blend(GFXColor a, GFXColor b, s32 w) {
    u32 rgba = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const s32 from = Channel(a.iRGBA, shift), to = Channel(b.iRGBA, shift);
        // Signed arithmetic, as a channel may fall: from 200 to 100 with w 128 gives -12800 / 255
        // = -50, so 150. With w in 0 to 255 the result stays between the two ends and cannot spill
        // into the next channel.
        rgba |= static_cast<u32>(from + ((to - from) * w) / 255) << shift;
    }
    return GFXColor(rgba);
}

GFXColor Modulate(GFXColor color, GFXColor ambient) {
    u32 rgba = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        // Both channels are taken as fractions of 255: 128 with 128 gives 0.252, which truncates
        // to 64.
        const float product = Channel(color.iRGBA, shift) / 255.0f * (Channel(ambient.iRGBA, shift) / 255.0f);
        rgba |= Truncate(product * 255.0f, 255) << shift;
    }
    return GFXColor(rgba);
}

// What one update step applies to every particle.
struct StepValues {
    float fTimeStep;
    float fFriction;
    // Angle units per second at full spin; 0 switches the turning off for all particles.
    u32 iSpinRate;
    // Angle units for each unit of a particle's iSpin over this step.
    float fSpinStep;
    float fAgeStep;
    float fSizeScale;
    // The fractions of a life at which the second and third keys are reached.
    float fTime1, fTime2;
    GFXColor aColors[GFXParticleSystem::kKeyCount];
    float aSizes[GFXParticleSystem::kKeyCount];
    bool bCustomForce;
    Vector3 vCustomForce;
};

// The colour and size keys of the particle's life fraction.
void ApplyKeys(GFXParticle& p, const StepValues& v) {
    // The key times are fractions of this particle's own life. With life 200 and fractions 0.2 and
    // 0.8 the keys lie at ages 40 and 160, so age 100 falls between keys 1 and 2 with u = 0.5.
    const float life = p.iLife;
    const float f1 = v.fTime1 * life, f2 = v.fTime2 * life;
    u32 key = 0;
    float u = 0.0f;
    // Ages start at 0 and grow, so reaching this branch means f1 is above zero and the division
    // needs no guard. If the second time is not later than the first, the middle stretch is
    // skipped.
    if (p.fAge < f1) {
        u = p.fAge / f1;
    } else if (p.fAge < f2) {
        key = 1;
        u = (p.fAge - f1) / (f2 - f1 + kEpsilon);
    } else {
        key = 2;
        // When the second time is the full life, f2 equals life and the epsilon keeps the divisor
        // above zero.
        u = (p.fAge - f2) / (life - f2 + kEpsilon);
    }
    const GFXColor a = v.aColors[key], b = v.aColors[key + 1];
    if (u < kEpsilon)
        p.oColor = a;
    else if (u > 0.999999f)
        p.oColor = b;
    else
        p.oColor = Blend(a, b, static_cast<s32>(Truncate(255.0f * u, 255)));
    const float size = v.aSizes[key] + u * (v.aSizes[key + 1] - v.aSizes[key]);
    // The size factor was drawn at birth and 255 means full size, so each particle keeps its own
    // proportion across all the keys.
    p.fSize = size * p.iSizeFactor * v.fSizeScale / 255.0f;
}

void UpdateOneParticle(GFXParticle& p, const StepValues& v) {
    // The position moves with the velocity of the previous step; gravity, friction and forces
    // below change only the next move.
    p.vPosition += p.vVelocity * v.fTimeStep;
    // The factor is -1/32, so a gravity byte of 127 pulls down by about 3.97 units per second
    // squared and a negative byte lifts the particle.
    if (p.iGravity != 0) p.vVelocity.y += p.iGravity * v.fTimeStep * -0.03125f;
    // Friction grows with age: with fFriction 0.2 a particle halfway through its life loses a
    // tenth of its velocity in this step. UpdateParticles has already removed those older than
    // their life, so the share never exceeds fFriction.
    if (std::fabs(v.fFriction) > kEpsilon) p.vVelocity -= p.vVelocity * (p.fAge / p.iLife * v.fFriction);
    ApplyKeys(p, v);
    if (v.iSpinRate != 0) {
        u32 delta = Truncate(std::fabs(static_cast<float>(p.iSpin)) * v.fSpinStep, 0xFFFFFFFFu);
        // Without this a slow spin would truncate to no turn at all on short steps and stand
        // still.
        if (delta == 0) delta = 1;
        delta %= kFullTurn;
        // A backward turn adds a full turn before subtracting, so the unsigned sum cannot go below
        // zero: angle 100 less 300 gives 65335.
        p.iAngle = static_cast<u16>(p.iSpin > 0 ? (p.iAngle + delta) % kFullTurn
                                                : (p.iAngle + kFullTurn - delta) % kFullTurn);
    }
    if (v.bCustomForce) p.vVelocity += v.vCustomForce * (p.iCustomForceFactor / 255.0f * v.fTimeStep);
}

// axes[0] x v.x + axes[1] x v.y + axes[2] x v.z.
Vector3 MapAxes(const Vector3 (&axes)[3], const Vector3& v) { return axes[0] * v.x + axes[1] * v.y + axes[2] * v.z; }

// (axes[0] . v, axes[1] . v, axes[2] . v): a world direction taken into the owner's rotation.
Vector3 DotAxes(const Vector3 (&axes)[3], const Vector3& v) {
    // For unit axes at right angles to each other this undoes the rotation that MapAxes applies.
    return Vector3(axes[0].Dot(v), axes[1].Dot(v), axes[2].Dot(v));
}

bool IsOutside(const Vector3& p, const Box& box) {
    for (u32 axis = 0; axis < 3; ++axis) {
        if (p[axis] < box.min[axis] || p[axis] > box.max[axis]) return true;
    }
    return false;
}
}  // namespace

// Fills the first free slot of the back list and raises the count last. The caller must make sure
// that iBackCount is below iCapacity, as nothing here checks it.
void GFXParticleSystemInstance::CreateOneParticle() {
    const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
    const UpdateInputs& u = oUpdate;
    GFXParticle& p = pBackList[iBackCount];
    // Their meaning depends on the shape: p0 is an angle for the cone, disc, circle and segment
    // but a factor for the sphere, and p1 is a radius or half a length.
    const float p0 = s.aEmitterParams[0], p1 = s.aEmitterParams[1];
    p.vPosition = u.vPosition;
    Vector3 direction(0.0f, 0.0f, 0.0f);
    switch (s.iEmitterType) {
        case GFXParticleSystem::kEmitterTypePoint:
            // One draw a statement: a seeded game gets the same particles from every compiler.
            direction.x = 2.0f * Math::Rand() - 1.0f;
            direction.y = 2.0f * Math::Rand() - 1.0f;
            direction.z = 2.0f * Math::Rand() - 1.0f;
            break;
        case GFXParticleSystem::kEmitterTypeCone: {
            // The angle away from the -z axis, up to p0; at 0 the particle leaves straight along
            // -z.
            const float m = p0 * Math::Rand();
            const float a = RandomAngle();
            direction = Vector3(FastSin(a) * FastSin(m), FastCos(a) * FastSin(m), -FastCos(m));
            break;
        }
        case GFXParticleSystem::kEmitterTypeDisc:
        case GFXParticleSystem::kEmitterTypeCircle: {
            // The disc draws its radius evenly, so particles lie denser towards the centre. The
            // circle uses the rim and takes one random number fewer.
            const float radius = s.iEmitterType == GFXParticleSystem::kEmitterTypeDisc ? p1 * Math::Rand() : p1;
            const float a = RandomAngle();
            p.vPosition += Vector3(radius * FastCos(a), radius * FastSin(a), 0.0f);
            // The angle that placed the particle also steers it, so it leans outwards from its own
            // point, tilted by p0 from -z.
            direction = Vector3(FastCos(a) * FastSin(p0), FastSin(a) * FastSin(p0), -FastCos(p0));
            break;
        }
        case GFXParticleSystem::kEmitterTypeSphere: {
            const float a = RandomAngle();
            const float b = RandomAngle();
            p.vPosition += Vector3(FastCos(a) * FastCos(b), FastSin(a) * FastCos(b), FastSin(b)) * p1;
            direction = p.vPosition * p0;
            break;
        }
        case GFXParticleSystem::kEmitterTypeSegment: {
            // The draw covers the whole length and the next line shifts it by half, giving -p1 to
            // p1 along x. A segment without length draws nothing.
            const float v = std::fabs(2.0f * p1) < kEpsilon ? 0.0f : 2.0f * p1 * Math::Rand();
            p.vPosition.x += v - p1;
            direction = Vector3(0.0f, FastSin(p0), -FastCos(p0));
            break;
        }
        default:
            break;
    }
    p.fAge = 0.0f;
    // Life is counted in the units of fAgeStep, eight to the second at a life time factor of 1, so
    // a life of 80 lasts ten seconds.
    p.iLife = static_cast<u8>(Truncate(Spread(s.iLifeTime, s.iLifeTimeRandom), 255));
    const float gravity = Spread(s.iGravity / 127.0f * 127.0f, s.iGravityRandom);
    // Within -128 .. 127: the spread only shrinks the byte.
    p.iGravity = static_cast<s8>(static_cast<s32>(gravity));
    const float speed =
        Spread(u.fInitialSpeedFactor * s.fInitialSpeedFactor * s.iInitialSpeed / 255.0f, s.iInitialSpeedRandom);
    p.vVelocity = direction.GetNormalized() * speed;
    p.iSizeFactor = static_cast<u8>(Truncate(Spread(255.0f, s.iScaleRandom), 255));
    // UpdateParticles runs its loop right after the births, so ApplyKeys replaces this size and
    // the colour below within the same step for a particle that survives it.
    p.fSize = p.iSizeFactor * s.aSizes[0] / 255.0f;
    p.oColor = s.aColors[0];
    p.iAngle = (s.iFlags & GFXParticleSystem::kFlagRandomInitialOrientation)
                   ? static_cast<u16>(Truncate(Math::Rand() * 65535.0f, 65535))
                   : 0;
    p.iSpin = 0;
    // Without a rotation speed neither the spread nor the sign is drawn, which leaves the random
    // sequence untouched.
    if (s.iRotationSpeed / 255.0f > kEpsilon) {
        // The spread is drawn before the sign.
        const s32 magnitude = static_cast<s32>(Truncate(Spread(127.0f, s.iRotationSpeedRandom), 127));
        const float sign = 2.0f * Math::Rand() - 1.0f;
        p.iSpin = static_cast<s8>(sign > 0.0f ? magnitude : (sign < 0.0f ? -magnitude : 0));
    }
    // The factor is set only at birth here, so a particle born while the option is off keeps 0 and
    // does not feel a custom force switched on later.
    p.iCustomForceFactor =
        (u.iOptionFlags & kOptionCustomForce) ? static_cast<u8>(Truncate(Spread(255.0f, s.iCustomForceRandom), 255)) : 0;

    // The turn is about the emitter's own position, so it must come before the move to world
    // space; the offset from the centre is rotated, not the whole position.
    if (!IsIdentity(u.qOrientation)) {
        Matrix44 rotation;
        rotation.CreateRotation(u.qOrientation);
        p.vPosition = u.vPosition + rotation.TransformVector33(p.vPosition - u.vPosition);
        p.vVelocity = rotation.TransformVector33(p.vVelocity);
    }
    if (u.bToWorld) {
        // Positions take the world origin and axes; velocities are directions, so they take no
        // origin and have axes of their own.
        p.vPosition = u.vWorldOrigin + MapAxes(u.aWorldAxes, p.vPosition);
        p.vVelocity = MapAxes(u.aVelocityAxes, p.vVelocity);
    }
    ++iBackCount;
}

void GFXParticleSystemInstance::CreateSomeParticles(float timeStep) {
    const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
    // The burst runs once, until the state is cleared, and steady emission then fills what room is
    // left.
    if (!HasState(kStateBurstDone)) {
        float fraction = s.iInitiallyAlive / 255.0f * oUpdate.fInitialCountFactor;
        fraction = fraction < 1.0f ? fraction : 1.0f;
        const u32 room = static_cast<u32>(iCapacity - iBackCount);
        // With capacity 200 and a fraction of 0.502 the burst is 100 particles, cut to the free
        // slots if there are fewer.
        const u32 burst = Truncate(iCapacity * fraction, room);
        for (u32 i = 0; i < burst; ++i) CreateOneParticle();
        SetState(kStateBurstDone);
    }
    if (iBackCount < iCapacity) {
        const float rate = s.iGenerationRate / 255.0f * oUpdate.fGenerationRateFactor;
        if (rate > kEpsilon) {
            // Seconds between births: at a rate of 1 a whole capacity is born each second, and
            // capacity 100 at rate 0.5 gives 0.02 s. An accumulator of 0.05 then makes two
            // particles and carries 0.01 over.
            const float interval = 1.0f / (rate * iCapacity);
            while (fEmissionAccumulator > interval && iBackCount < iCapacity) {
                CreateOneParticle();
                fEmissionAccumulator -= interval;
            }
        }
    }
    // Added after the loop, so the time of this step pays for births in the next call.
    fEmissionAccumulator += timeStep;
}

// Returns true when the particle must die. Call it only with colliders present and their mutex
// held, as UpdateParticles does. It looks along the coming step before the particle moves, so a
// hit changes the velocity in time.
bool GFXParticleSystemInstance::CollideWithColliders(GFXParticle& p, float timeStep) const {
    const UpdateInputs& u = oUpdate;
    Vector3 origin = p.vPosition;
    Vector3 displacement = p.vVelocity * timeStep;
    if (u.bObjectSpace) {
        origin = u.vWorldOrigin + MapAxes(u.aWorldAxes, origin);
        displacement = MapAxes(u.aWorldAxes, displacement);
    }
    const float length = displacement.GetLength();
    // A particle at rest has no direction to cast along, and dividing by its length would fail.
    if (!(length > kEpsilon)) return false;
    Vector3 normal;
    if (!u.pColliderDynamics->LaunchRayOnObjectStaticGeomFastLocked(origin, displacement * (1.0f / length), length,
                                                                    normal))
        return false;
    if (u.bDestroyOnCollision) return true;
    // The ray was cast in world space, so the normal must be brought back to the space of the
    // velocity.
    if (u.bObjectSpace) normal = DotAxes(u.aRotationAxes, normal);
    // Takes away the part of the velocity along the normal, so the particle slides and does not
    // bounce: (3, -4, 0) against a normal of (0, 1, 0) becomes (3, 0, 0).
    p.vVelocity -= normal * p.vVelocity.Dot(normal);
    return false;
}

// Returns true when the particle must die. Unlike the collider test it runs after the move and
// corrects a position already under the ground.
bool GFXParticleSystemInstance::CollideWithTerrain(GFXParticle& p) const {
    const UpdateInputs& u = oUpdate;
    const Vector3 world = u.bObjectSpace ? u.vWorldOrigin + MapAxes(u.aWorldAxes, p.vPosition) : p.vPosition;
    float height = 0.0f;
    Vector3 normal;
    if (!u.pTerrain->GetHeightAndNormal(world.x, world.z, height, normal) || !(height > world.y)) return false;
    if (u.bDestroyOnCollision) return true;
    if (u.bObjectSpace) {
        // Object-space particles are lifted along the world's up axis and slide along the normal,
        // both taken into the object's rotation.
        p.vPosition += DotAxes(u.aRotationAxes, Vector3(0.0f, height - world.y, 0.0f));
        normal = DotAxes(u.aRotationAxes, normal);
    } else {
        p.vPosition.y = height;
    }
    p.vVelocity -= normal * p.vVelocity.Dot(normal);
    return false;
}

void GFXParticleSystemInstance::UpdateParticles(float timeStep, bool force) {
    const GFXParticleSystem::Settings& s = pParticleSystem->GetSettings();
    const UpdateInputs& u = oUpdate;
    const bool useDuration = (s.iFlags & GFXParticleSystem::kFlagGenerationUseDuration) != 0;
    // Stopping emission only prevents births; living particles still move and age below. With
    // start 2 and duration 3, births happen while the elapsed time is strictly between 2 and 5.
    if ((force || !HasState(kStateEmissionStopped)) && u.fElapsed > fEmissionStart &&
        (!useDuration || u.fElapsed < fEmissionStart + s.fGenerationDuration))
        CreateSomeParticles(timeStep);

    StepValues v;
    v.fTimeStep = timeStep;
    float friction = s.iFriction / 127.0f * timeStep * 16.0f;
    // Limited to 1 so that friction can at most stop a particle and never reverse it. A byte of
    // 127 reaches the limit at a step of 0.0625 s.
    v.fFriction = friction < -1.0f ? -1.0f : (friction > 1.0f ? 1.0f : friction);
    v.iSpinRate = u.bRotationsEnabled ? Truncate(s.iRotationSpeed / 255.0f * 65535.0f, 65535) : 0;
    v.fSpinStep = v.iSpinRate / 127.0f * timeStep;
    // A life time factor of 2 halves the ageing and so doubles every life; the factor must not be
    // 0.
    v.fAgeStep = 8.0f * timeStep / u.fLifeTimeFactor;
    v.fSizeScale = u.fSizeScale;
    v.fTime1 = s.iTime1 / 255.0f;
    v.fTime2 = s.iTime2 / 255.0f;
    for (u32 i = 0; i < GFXParticleSystem::kKeyCount; ++i) {
        // Tinting the keys once per step saves doing it for every particle.
        v.aColors[i] = u.bModulateByAmbient ? Modulate(s.aColors[i], u.oAmbientColor) : s.aColors[i];
        v.aSizes[i] = s.aSizes[i];
    }
    v.bCustomForce = (u.iOptionFlags & kOptionCustomForce) != 0;
    v.vCustomForce = u.vCustomForce;
    const bool killBox = (u.iOptionFlags & kOptionKillBox) != 0;

    // The physics step and the colliders' changes wait for the whole loop.
    if (u.pColliderDynamics) u.pColliderDynamics->GetMutex().Lock();
    // The index has no step here: after a removal the same slot holds another particle, which must
    // be handled too.
    for (u32 i = 0; i < iBackCount;) {
        GFXParticle& p = pBackList[i];
        p.fAge += v.fAgeStep;
        // The cheap tests come first, so a ray is cast only for particles that are still alive.
        // The kill box sees the position before this step's move.
        if (p.fAge > p.iLife || (killBox && IsOutside(p.vPosition, u.oKillBox)) ||
            (u.pColliderDynamics && CollideWithColliders(p, timeStep))) {
            // The list stays packed: the last particle takes the dead one's place.
            pBackList[i] = pBackList[iBackCount - 1];
            --iBackCount;
            continue;
        }
        UpdateOneParticle(p, v);
        // Fields act on the new position and change the velocity used by the next move.
        for (const GFXParticleFieldForce& field : aUpdateForces) field.Apply(p.vPosition, timeStep, p.vVelocity);
        if (u.pTerrain && CollideWithTerrain(p)) {
            pBackList[i] = pBackList[iBackCount - 1];
            --iBackCount;
            continue;
        }
        ++i;
    }
    if (u.pColliderDynamics) u.pColliderDynamics->GetMutex().Unlock();
    SetState(kStateUpdateFinished);
}

}  // namespace EngineCore
}  // namespace Velmora
