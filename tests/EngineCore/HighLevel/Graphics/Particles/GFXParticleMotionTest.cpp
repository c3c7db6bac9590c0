// Particle emission and motion: the steady rate and the burst, lives and the life time factor, the
// colour and size keys, the packed list after deaths, spin, gravity, custom force and kill box, and
// where and in which direction every emitter shape places its particles, and the order of a new
// particle's random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/ParticleEmitterFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// The value a setter stores as byte n.
float Byte(u32 n) { return (n + 0.5f) / 255.0f; }

// The base fixture supplies pSystem, and oEmitter plays it in most cases. Where a setting or
// factor needs a start of its own, a test builds a local emitter on the same system, so changing
// pSystem reaches both.
class ParticleMotionTest : public ParticleEmitterFixture {
protected:
    void SetUp() override {
        ParticleEmitterFixture::SetUp();
        MakePlain();
        oEmitter.SetParticleSystem(pSystem);
    }
    void TearDown() override {
        // oEmitter is a member and outlives TearDown, so it lets go of the system before the base
        // fixture takes its own things down.
        oEmitter.SetParticleSystem(nullptr);
        ParticleEmitterFixture::TearDown();
    }
    // A burst of count particles that live long and start still, at the next step.
    void Burst(u32 count) {
        // The whole capacity starts alive, so the count is set through the maximum. It must fit 16
        // bits.
        pSystem->SetParticleMaxCount(static_cast<u16>(count));
        pSystem->SetParticleInitialyAlive(1.0f);
        pSystem->SetParticleInitialSpeed(0.0f);
        pSystem->SetParticleGenerationInitialDelay(0.0f);  // a burst needs no random start
    }
    // The index is not checked: i must be below the current particle count, which is why callers
    // assert the count first.
    const GFXParticle& At(u32 i) const { return oEmitter.GetParticles()[i]; }

    GFXParticleSystemInstance oEmitter;
};

// At full rate a capacity of 100 gives 100 particles per second, which is one per step of 0.01 s.
TEST_F(ParticleMotionTest, RateEmitsTheCapacityPerSecondAndNeverMore) {
    pSystem->SetParticleMaxCount(100);
    pSystem->SetParticleGenerationRate(1.0f);
    Run(oEmitter, 1, 0.01f);  // the restart
    u32 most = 0;
    // 300 steps are three seconds, enough for about 300 particles, so the capacity is reached
    // early and has to hold for the rest of the run. The maximum is taken after each step to catch
    // a passing overshoot.
    for (u32 step = 1; step <= 300; ++step) {
        oEmitter.RunOneFrame(0.01f, false, nullptr);
        most = std::max<u32>(most, oEmitter.GetParticleCount());
        // The first step only starts the emission clock.
        if (step == 51) {
            // 51 steps less the one that starts the clock leave 50 x 0.01 s x 100 per second = 50.
            // The margin of one allows for rounding in the summed time.
            EXPECT_NEAR(oEmitter.GetParticleCount(), 50, 1);
        }
    }
    EXPECT_EQ(most, 100u);
    EXPECT_EQ(oEmitter.GetParticleCount(), 100);

    // Half the rate factor, half the particles per second.
    GFXParticleSystemInstance slower;
    slower.SetParticleSystem(pSystem);
    slower.SetGenerationRateFactor(0.5f);
    // 102 steps are the restart, the step that starts the clock and 100 emitting steps, or one
    // second: 100 x 0.5 = 50.
    Run(slower, 102, 0.01f);
    EXPECT_NEAR(slower.GetParticleCount(), 50, 1);
}

TEST_F(ParticleMotionTest, BurstIsTheInitiallyAliveShareClampedToTheCapacity) {
    // The burst is byte / 255 x factor x capacity, cut to a whole number. Byte 128 with factor 2
    // gives 100.4, held to 100; with factor 1 it gives 50.2, so 50; byte 51 gives exactly a fifth,
    // 20. A zero on either side gives no burst.
    const struct {
        float fInitiallyAlive, fCountFactor;
        u16 iBurst;
    } cases[] = {{Byte(128), 2.0f, 100}, {Byte(128), 1.0f, 50}, {Byte(51), 1.0f, 20}, {1.0f, 0.0f, 0}, {0.0f, 5.0f, 0}};
    pSystem->SetParticleMaxCount(100);
    for (const auto& c : cases) {
        pSystem->SetParticleInitialyAlive(c.fInitiallyAlive);
        // The burst belongs to an emitter's start, so each case gets a fresh emitter after the
        // share is set.
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        emitter.SetInitialCountFactor(c.fCountFactor);
        Run(emitter, 3, 0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), c.iBurst) << c.fInitiallyAlive << " x " << c.fCountFactor;
    }
}

TEST_F(ParticleMotionTest, LivesLastLifeEighthsOfASecondTimesTheFactor) {
    Burst(1);
    pSystem->SetParticleLifeTime(Byte(40));
    // Byte 40 is 40 eighths, or 5 s, which is 50 steps; factor 2 makes it 100. The counts stand
    // one step either side of the end, because summing 0.1 s in floats does not land on it
    // reliably.
    const struct {
        float fFactor;
        u32 iAliveSteps, iDeadSteps;  // steps of 0.1 s
    } cases[] = {{1.0f, 49, 51}, {2.0f, 99, 101}};
    for (const auto& c : cases) {
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        emitter.SetLifeTimeFactor(c.fFactor);
        // The restart step is run apart so that the step counts below measure the particle's age
        // alone.
        Run(emitter, 1, 0.1f);
        Run(emitter, c.iAliveSteps, 0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 1) << c.fFactor;
        Run(emitter, c.iDeadSteps - c.iAliveSteps, 0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 0) << c.fFactor;
    }
}

TEST_F(ParticleMotionTest, KeysAtAThirdAndTwoThirdsOfTheLifeAreExact) {
    Burst(1);
    // Ages are counted in eighths of a second like lives, so this life is 30 units and its thirds
    // fall at ages 10 and 20. A step of 0.25 s adds exactly 2 units, which floats hold without
    // rounding, so the ages can be compared for equality.
    pSystem->SetParticleLifeTime(Byte(30));
    pSystem->SetParticleColor0(GFXColor(0x10203040u));
    pSystem->SetParticleColor1(GFXColor(0x90A0B0C0u));
    pSystem->SetParticleColor2(GFXColor(0x00000000u));
    pSystem->SetParticleColor3(GFXColor(0xFFFFFFFFu));
    pSystem->SetParticleSize0(0.5f);
    pSystem->SetParticleSize1(2.0f);
    pSystem->SetParticleSize2(3.0f);
    pSystem->SetParticleSize3(1.0f);
    Run(oEmitter, 1, 0.25f);
    // At age 2 each channel has gone 51 / 255 of the 0x80 between the first two keys: 25.6, cut to
    // 25, so 0x10 becomes 0x29. The size is 0.5 + 1.5 x 0.2 = 0.8.
    const struct {
        float fAge;
        u32 iColor;
        float fSize;
    } keys[] = {
        {2.0f, 0x29394959u, 0.8f},   // a fifth of the way from key 0 to key 1: w = 51
        {10.0f, 0x90A0B0C0u, 2.0f},  // a third of the life: key 1
        {20.0f, 0x00000000u, 3.0f},  // two thirds: key 2
    };
    // One particle is followed through all the rows, so their ages must rise and be multiples of
    // 2.
    for (const auto& k : keys) {
        while (oEmitter.GetParticleCount() == 0 || At(0).fAge < k.fAge) oEmitter.RunOneFrame(0.25f, false, nullptr);
        ASSERT_EQ(At(0).fAge, k.fAge);
        EXPECT_EQ(At(0).oColor.iRGBA, k.iColor) << k.fAge;
        EXPECT_FLOAT_EQ(At(0).fSize, k.fSize) << k.fAge;
    }
    // Scale and uniform scale multiply the size.
    pSystem->SetParticleScale(2.0f);
    oEmitter.SetUniformScale(1.5f);
    oEmitter.RunOneFrame(0.25f, false, nullptr);
    // One more step brings the age to 22, a fifth of the way from key 2 to key 3. The size is 3 -
    // 2 x 0.2 = 2.6, times 2 x 1.5 = 7.8.
    EXPECT_NEAR(At(0).fSize, 3.0f * 3.0f + (1.0f - 3.0f) * 3.0f * (2.0f / 10.0f), 1e-3f);
}

TEST_F(ParticleMotionTest, SceneAmbientModulatesTheColourKeys) {
    Burst(1);
    // The first two keys are equal, so the colour stays constant over the first third of the life
    // and the exact age does not matter.
    pSystem->SetParticleColor0(GFXColor(0xFF8040C8u));
    pSystem->SetParticleColor1(GFXColor(0xFF8040C8u));
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    scene->oAmbientColor = GFXColor(0x80FF00FFu);
    // Modulation needs both the setting and a scene; with either one absent the key colour comes
    // through unchanged. In the first row 0xFF x 0x80 / 255 gives 0x80, and the zero ambient
    // channel wipes out 0x40.
    const struct {
        bool bModulate;
        const Scene* pScene;
        u32 iColor;
    } cases[] = {
        {true, scene, 0x808000C8u},  // each channel x ambient / 255, alpha included
        {true, nullptr, 0xFF8040C8u},
        {false, scene, 0xFF8040C8u},
    };
    for (const auto& c : cases) {
        pSystem->SetSystemModulateColorBySceneAmbient(c.bModulate);
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        // The first step is the restart; the particle is there to read after the second.
        emitter.RunOneFrame(0.1f, false, c.pScene);
        emitter.RunOneFrame(0.1f, false, c.pScene);
        ASSERT_EQ(emitter.GetParticleCount(), 1);
        EXPECT_EQ(emitter.GetParticles()[0].oColor.iRGBA, c.iColor) << c.bModulate << " " << (c.pScene != nullptr);
    }
    // The test holds the reference from CreateTemporaryScene and gives it up after the loop, when
    // the emitters that were handed the scene are gone.
    scene->Release();
}

TEST_F(ParticleMotionTest, DeadParticlesAreReplacedByTheLastOne) {
    Burst(8);
    pSystem->SetParticleLifeTime(Byte(200));
    pSystem->SetParticleLifeTimeRandom(0.5f);  // lives of 100 to 200
    pSystem->SetSystemUseRandomInitialOrientation(true);  // the angles tell particles apart
    Run(oEmitter, 2, 0.1f);
    ASSERT_EQ(oEmitter.GetParticleCount(), 8);
    // These two lists model the emitter's packed list: the same removals are made here, and the
    // order must then agree index by index.
    std::vector<u16> ids;
    std::vector<u8> lives;
    for (u32 i = 0; i < 8; ++i) {
        ids.push_back(At(i).iAngle);
        lives.push_back(At(i).iLife);
    }
    bool middleDied = false;
    while (oEmitter.GetParticleCount() != 0) {
        oEmitter.RunOneFrame(0.5f, false, nullptr);
        // All particles of the burst were born together, so the first one's age stands for all.
        // Once the emitter is empty there is none to read, and the huge age clears the model too.
        const float age = oEmitter.GetParticleCount() ? At(0).fAge : 1e9f;
        // The index stays put after a removal, because the particle moved into the gap may be dead
        // as well. With A B C D and B dead the list becomes A D C, and D is examined next.
        for (u32 i = 0; i < ids.size();) {
            if (lives[i] < age) {
                middleDied |= i + 1 < ids.size();
                ids[i] = ids.back();
                lives[i] = lives.back();
                ids.pop_back();
                lives.pop_back();
            } else {
                ++i;
            }
        }
        ASSERT_EQ(oEmitter.GetParticleCount(), ids.size());
        for (u32 i = 0; i < ids.size(); ++i) EXPECT_EQ(At(i).iAngle, ids[i]) << "index " << i;
    }
    // If the deaths had all fallen at the end of the list, no particle would have been moved and
    // the order check would prove nothing.
    EXPECT_TRUE(middleDied);
}

TEST_F(ParticleMotionTest, SpinTurnsAnglesOnlyWhileRotationsAreEnabled) {
    Burst(16);
    pSystem->SetParticleRotationSpeed(1.0f);
    for (const u8 enabled : {0, 1}) {
        // The switch is static and so acts on all emitters; the loop ends with it on.
        GFXParticleSystemInstance::bRotationsEnabled = enabled;
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        Run(emitter, 2, 0.1f);
        std::vector<u16> angles;
        for (u32 i = 0; i < 16; ++i) angles.push_back(emitter.GetParticles()[i].iAngle);
        Run(emitter, 3, 0.1f);
        u32 changed = 0;
        for (u32 i = 0; i < 16; ++i) {
            const GFXParticle& p = emitter.GetParticles()[i];
            EXPECT_TRUE(p.iSpin == 127 || p.iSpin == -127 || p.iSpin == 0);
            // Angles are compared for inequality alone, since spin may go either way and the
            // 16-bit angle may wrap. With rotations on, all 16 must have moved; with them off,
            // none.
            changed += p.iAngle != angles[i];
        }
        EXPECT_EQ(changed, enabled ? 16u : 0u);
    }
}

TEST_F(ParticleMotionTest, GravityCustomForceAndKillBox) {
    Burst(4);
    pSystem->SetParticleGravity(1.0f);
    Run(oEmitter, 11, 0.1f);  // the restart, then one second
    // A gravity of 1 is stored as 127 and counts in 32nds, so one second of fall gives 127 / 32 =
    // 3.97 units per second downwards.
    EXPECT_NEAR(At(0).vVelocity.y, -127.0f / 32.0f, 1e-4f);
    EXPECT_EQ(At(0).vVelocity.x, 0.0f);

    // Both emitters share the system, so gravity is cleared to leave the custom force as the sole
    // push.
    pSystem->SetParticleGravity(0.0f);
    GFXParticleSystemInstance pushed;
    pushed.SetParticleSystem(pSystem);
    pushed.SetCustomForce(Vector3(0.0f, 0.0f, 2.0f));
    pushed.SetUseCustomForce(true);
    Run(pushed, 11, 0.1f);
    EXPECT_NEAR(pushed.GetParticles()[0].vVelocity.z, 2.0f, 1e-4f);
    EXPECT_EQ(pushed.GetParticles()[0].iCustomForceFactor, 255);

    pushed.SetKillBox(Box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)));
    pushed.SetUseKillBox(true);
    // A step tests the box first, then moves by the velocity from before the step. After ten steps
    // z is 0.02 x (0 + 1 + ... + 9) = 0.9, so this step passes the test and then adds 0.2; the
    // next one finds 1.1 and removes the particles.
    Run(pushed, 1, 0.1f);
    EXPECT_EQ(pushed.GetParticleCount(), 4);  // at z = 0.9, then moved to 1.1
    Run(pushed, 1, 0.1f);
    EXPECT_EQ(pushed.GetParticleCount(), 0);  // found outside the box
}

TEST_F(ParticleMotionTest, EveryShapePlacesAndAimsItsParticles) {
    const float tolerance = 0.01f;
    enum Check { kPoint, kCone, kDisc, kCircle, kSphere, kSegment, kUnknown };
    // Where it is checked, fP0 is an angle from -Z in radians. fP1 is the radius of the disc,
    // circle and sphere, and the segment's reach to each side. Type 9 matches no shape.
    const struct {
        u8 iType;
        float fP0, fP1;
        Vector3 vOrigin;
        Check eCheck;
    } cases[] = {
        {0, 0.0f, 0.0f, Vector3(1.0f, 2.0f, 3.0f), kPoint},   {1, 0.5f, 0.0f, Vector3(0.0f, 0.0f, 0.0f), kCone},
        {2, 0.3f, 3.0f, Vector3(0.0f, 1.0f, 0.0f), kDisc},    {3, 0.3f, 2.0f, Vector3(0.0f, 0.0f, 0.0f), kCircle},
        {4, 1.0f, 2.0f, Vector3(5.0f, 0.0f, 0.0f), kSphere},  {5, 0.3f, 4.0f, Vector3(0.0f, 0.0f, 1.0f), kSegment},
        {9, 0.3f, 4.0f, Vector3(2.0f, 0.0f, 0.0f), kUnknown},
    };
    pSystem->SetParticleMaxCount(64);
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleGenerationInitialDelay(0.0f);
    pSystem->SetParticleInitialSpeed(1.0f);  // 8 units per second
    for (const auto& c : cases) {
        pSystem->SetEmitterType(static_cast<GFXParticleSystem::EmitterType>(c.iType));
        pSystem->SetEmitterParam(0, c.fP0);
        pSystem->SetEmitterParam(1, c.fP1);
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        emitter.SetPosition(c.vOrigin);
        // At 8 units per second, steps this short move a particle by less than 0.001, so the
        // positions read below are still the starting ones within the tolerance.
        Run(emitter, 2, 1e-5f);
        ASSERT_EQ(emitter.GetParticleCount(), 64) << int(c.iType);
        for (u32 i = 0; i < 64; ++i) {
            const GFXParticle& p = emitter.GetParticles()[i];
            const Vector3 offset = p.vPosition - c.vOrigin;
            // Dividing by the speed of 8 leaves the bare direction, which must have length 1.
            const Vector3 d = p.vVelocity * (1.0f / 8.0f);
            const float planar = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            if (c.eCheck != kUnknown) {
                EXPECT_NEAR(d.GetLength(), 1.0f, 1e-4f) << int(c.iType);
            }
            switch (c.eCheck) {
                case kPoint:
                    EXPECT_LT(offset.GetLength(), tolerance);
                    break;
                case kCone:
                    EXPECT_LT(offset.GetLength(), tolerance);
                    // The direction may lie anywhere within the angle around -Z: for 0.5 radians,
                    // -d.z is at least 0.878 less the tolerance.
                    EXPECT_GE(-d.z, std::cos(c.fP0) - tolerance);
                    break;
                case kDisc:
                case kCircle:
                    if (c.eCheck == kDisc) {
                        // A disc is filled, so its radius is an upper bound, while a circle places
                        // its particles on the rim.
                        EXPECT_LE(planar, c.fP1 + tolerance);
                    }
                    if (c.eCheck == kCircle) {
                        EXPECT_NEAR(planar, c.fP1, 4 * tolerance);
                    }
                    EXPECT_NEAR(offset.z, 0.0f, tolerance);
                    EXPECT_NEAR(d.z, -std::cos(c.fP0), tolerance);
                    // Aimed outwards, away from the centre.
                    if (planar > 0.1f) {
                        EXPECT_GT(d.x * offset.x + d.y * offset.y, 0.0f);
                    }
                    break;
                case kSphere: {
                    EXPECT_NEAR(offset.GetLength(), c.fP1, 4 * tolerance);
                    // The direction is the start position itself, the emitter's included.
                    const Vector3 expected = p.vPosition.GetNormalized();
                    // With the emitter at x = 5 and radius 2, a particle at (5, 2, 0) flies along
                    // (0.93, 0.37, 0), not straight out from the emitter's centre along Y.
                    EXPECT_NEAR(d.Dot(expected), 1.0f, 1e-3f);
                    break;
                }
                case kSegment:
                    EXPECT_LE(std::fabs(offset.x), c.fP1 + tolerance);
                    EXPECT_NEAR(offset.y, 0.0f, tolerance);
                    EXPECT_NEAR(offset.z, 0.0f, tolerance);
                    // Unlike the cone, the segment gives all its particles one direction, tilted
                    // from -Z towards +Y: for 0.3 radians (0, 0.296, -0.955).
                    EXPECT_NEAR(d.y, std::sin(c.fP0), tolerance);
                    EXPECT_NEAR(d.z, -std::cos(c.fP0), tolerance);
                    break;
                case kUnknown:
                    // An unknown type leaves the particle exactly on the emitter and at rest, so
                    // these comparisons need no tolerance.
                    EXPECT_EQ(p.vPosition, c.vOrigin);
                    EXPECT_EQ(p.vVelocity, Vector3(0.0f, 0.0f, 0.0f));
                    break;
            }
        }
    }
}

TEST_F(ParticleMotionTest, ASeededPointEmitterDrawsDirectionAngleSpreadAndSignInTurn) {
    Burst(1);
    pSystem->SetParticleInitialSpeed(1.0f);
    pSystem->SetSystemUseRandomInitialOrientation(true);
    pSystem->SetParticleRotationSpeed(1.0f);
    pSystem->SetParticleRotationSpeedRandom(1.0f);
    GFXParticleSystemInstance::bRotationsEnabled = 0;  // the angle stays as drawn
    // Read back from the stored byte, so that the expected spin carries the same rounding as the
    // setting.
    const float spread = pSystem->GetSettings().iRotationSpeedRandom / 255.0f;
    for (const int seed : {1234, 98765, 424242}) {
        // The generator's next six values, then the seed again: the new particle takes them first.
        Math::SetRandomSeed(seed);
        float r[6];
        for (float& draw : r) draw = Math::Rand();
        // From here until the particle is born nothing else may draw, or the values would shift
        // against r. That is why Burst sets the initial delay to zero.
        Math::SetRandomSeed(seed);

        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        Run(emitter, 2, 1e-5f);
        ASSERT_EQ(emitter.GetParticleCount(), 1) << seed;
        const GFXParticle& p = emitter.GetParticles()[0];
        // Three draws from 0 to 1 are spread over -1 to 1, one per axis. Their length varies, so
        // both sides are normalized before comparing.
        const Vector3 direction(2.0f * r[0] - 1.0f, 2.0f * r[1] - 1.0f, 2.0f * r[2] - 1.0f);
        EXPECT_TRUE(Velmora::Test::VectorsNear(p.vVelocity.GetNormalized(), direction.GetNormalized(), 1e-5f)) << seed;
        EXPECT_EQ(p.iAngle, static_cast<u16>(r[3] * 65535.0f)) << seed;
        // The fifth draw takes away up to the spread's share of 127: with a full spread and a draw
        // of 0.25, 127 x 0.75 = 95.25, cut to 95. The sixth draw gives the sign, positive above
        // one half.
        const s32 magnitude = static_cast<s32>(127.0f * (1.0f - spread * r[4]));
        EXPECT_EQ(p.iSpin, 2.0f * r[5] - 1.0f > 0.0f ? magnitude : -magnitude) << seed;
    }
}

TEST_F(ParticleMotionTest, OrientationTurnsPositionsAboutTheEmitterAndVelocities) {
    Burst(8);
    pSystem->SetParticleInitialSpeed(1.0f);
    pSystem->SetEmitterType(GFXParticleSystem::kEmitterTypeSegment);
    pSystem->SetEmitterParam(0, 0.0f);  // straight down -Z
    pSystem->SetEmitterParam(1, 2.0f);
    Quaternion quarter;
    // A quarter turn about Y swaps the X and Z axes and leaves heights alone, so y must stay at
    // the emitter's 5.
    quarter.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    oEmitter.SetPosition(Vector3(0.0f, 5.0f, 0.0f));
    oEmitter.SetOrientation(quarter);
    Run(oEmitter, 2, 1e-5f);
    ASSERT_EQ(oEmitter.GetParticleCount(), 8);
    for (u32 i = 0; i < 8; ++i) {
        // The segment along X now lies along Z, and the direction along X.
        EXPECT_NEAR(At(i).vPosition.x, 0.0f, 0.01f);
        EXPECT_NEAR(At(i).vPosition.y, 5.0f, 0.01f);
        // The absolute value accepts either sense of the turn; the speed of 8 must be kept whole.
        EXPECT_NEAR(std::fabs(At(i).vVelocity.x), 8.0f, 0.01f);
        EXPECT_NEAR(At(i).vVelocity.z, 0.0f, 0.01f);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
