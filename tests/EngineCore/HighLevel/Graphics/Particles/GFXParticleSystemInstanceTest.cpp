// Particle emitters: disabled particles, the first frames, the play state, the capacity and its
// limits, the pre-run of a negative delay, auto idle, the low-rate slots, the bounding box, the
// object-file record and the game options that reach them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "tests/support/ParticleEmitterFixture.h"
#include "tests/support/ParticleFileWriter.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordBytes;

// Each test drives emitters by hand through RunOneFrame, mostly by way of the fixture's Run, and
// reads back counts, times, state flags and boxes. The settings come from the shared pSystem,
// changed before the frames that must see them. The first frame of a started emitter is spent on
// the restart, so a test that wants particles needs at least two. Several tests also write static
// members of GFXParticleSystemInstance, such as the particle limit or the frame index, which act
// on all emitters at once, and Now() sets the clock that decides how long an emitter has been
// unseen.
typedef ParticleEmitterFixture ParticleEmitterTest;

TEST_F(ParticleEmitterTest, DisabledParticlesLeaveTheEmitterUntouched) {
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    GFXParticleSystemInstance::bParticlesEnabled = 0;
    // Five frames would be enough to restart and emit the burst, so a capacity, time and state
    // still at 0 show that the switch stops a frame before the restart.
    EXPECT_FALSE(Run(emitter, 5, 0.1f));
    EXPECT_EQ(emitter.GetCapacity(), 0);
    EXPECT_EQ(emitter.GetElapsedTime(), 0.0f);
    EXPECT_EQ(emitter.GetStateFlags(), 0);

    // The switch goes back on first, so that the missing system is the only thing left that can
    // stop the second emitter.
    GFXParticleSystemInstance::bParticlesEnabled = 1;
    GFXParticleSystemInstance empty;
    EXPECT_FALSE(Run(empty, 2, 0.1f));  // no system
    EXPECT_EQ(empty.GetCapacity(), 0);
}

TEST_F(ParticleEmitterTest, RestartsOnTheFirstFrameAndEmitsFromTheSecond) {
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);  // defaults: capacity 128, half of it alive at once
    // The restart frame makes the lists but simulates nothing, and its 0.1 s is dropped: after the
    // second frame the elapsed time is 0.1, not 0.2.
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_EQ(emitter.GetCapacity(), 128);
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_EQ(emitter.GetElapsedTime(), 0.0f);
    EXPECT_EQ(emitter.GetEmissionStart(), 0.0f);

    EXPECT_TRUE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_EQ(emitter.GetParticleCount(), 64);  // trunc(128 x 128 / 255)
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateBurstDone | GFXParticleSystemInstance::kStateStarted));
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateFrontRefreshed));
    EXPECT_FLOAT_EQ(emitter.GetElapsedTime(), 0.1f);
    EXPECT_EQ(emitter.GetPendingTime(), 0.0f);
}

TEST_F(ParticleEmitterTest, StopThenPlayRestartsAndPauseThenPlayResumes) {
    pSystem->SetParticleLifeTime(1.0f);
    // Without randomness the burst shares one life time. It has to outlast the paused frames,
    // since a death there would change the count that must stay equal to running.
    pSystem->SetParticleLifeTimeRandom(0.0f);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    Run(emitter, 5, 0.1f);
    const u16 running = emitter.GetParticleCount();
    // More than the 64 of the burst means that steady generation was at work before the pause;
    // without that, the equal count while paused would prove little.
    ASSERT_GT(running, 64);

    emitter.Pause();
    // Pausing drops the part of a particle gathered so far, so that it is not carried over to the
    // next Play.
    EXPECT_EQ(emitter.GetEmissionAccumulator(), 0.0f);
    EXPECT_TRUE(Run(emitter, 3, 0.1f));
    EXPECT_EQ(emitter.GetParticleCount(), running);  // living particles go on, no new ones
    const float elapsed = emitter.GetElapsedTime();
    emitter.Play();
    Run(emitter, 3, 0.1f);
    EXPECT_GT(emitter.GetParticleCount(), running);
    // All three frames count here. A restart would have set the time to 0 and used up the first
    // frame, leaving 0.2.
    EXPECT_FLOAT_EQ(emitter.GetElapsedTime(), elapsed + 0.3f);  // no restart

    emitter.Stop();
    // Unlike Pause, Stop removes the living particles at once, without waiting for a frame.
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_FALSE(Run(emitter, 3, 0.1f));  // frozen
    emitter.Play();
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));  // the restart
    EXPECT_EQ(emitter.GetElapsedTime(), 0.0f);
    // The restart has to clear this flag, or the next step would take the burst as done and the 64
    // particles would not come back.
    EXPECT_FALSE(emitter.HasState(GFXParticleSystemInstance::kStateBurstDone));
    EXPECT_TRUE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_EQ(emitter.GetParticleCount(), 64);  // the burst again

    // A system that does not start on its own stops the emitter it is given to.
    GFXParticleSystem* manual = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&manual));
    manual->SetSystemUseAutoStart(false);
    emitter.SetParticleSystem(manual);
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateFrozen));
    // One reference belongs to this test and one to the emitter. Giving the emitter another system
    // returns the second, which leaves the test's own for the Release below.
    EXPECT_EQ(manual->GetRefCount(), 2u);
    emitter.SetParticleSystem(pSystem);
    EXPECT_EQ(manual->GetRefCount(), 1u);
    manual->Release();
}

// The capacity is the smallest of the system's maximum, the emitter's own limit and the limit
// shared by all emitters: min(500, 100) = 100, then min(500, 200) = 200, then 50 once the shared
// limit drops below both.
TEST_F(ParticleEmitterTest, CapacityFollowsTheLimitsAndRestarts) {
    pSystem->SetParticleMaxCount(500);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    emitter.SetMaxCountLimit(100);
    Run(emitter, 3, 0.1f);
    EXPECT_EQ(emitter.GetCapacity(), 100);
    EXPECT_GT(emitter.GetParticleCount(), 0);

    emitter.SetMaxCountLimit(200);
    // The new limit is noticed by the next frame, which makes the lists again and restarts: the
    // old particles are gone, and the frame returns false like a first one.
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_EQ(emitter.GetCapacity(), 200);
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_EQ(emitter.GetElapsedTime(), 0.0f);

    GFXParticleSystemInstance::iParticlesMaxCountLimit = 50;
    // One frame goes to the new capacity and its restart, the second emits into it.
    Run(emitter, 2, 0.1f);
    EXPECT_EQ(emitter.GetCapacity(), 50);
    EXPECT_LE(emitter.GetParticleCount(), 50);

    // A capacity of 0 makes no lists and draws nothing, frame after frame.
    pSystem->SetParticleMaxCount(0);
    EXPECT_FALSE(Run(emitter, 4, 0.1f));
    EXPECT_EQ(emitter.GetCapacity(), 0);
    EXPECT_EQ(emitter.GetParticles(), nullptr);
}

TEST_F(ParticleEmitterTest, NegativeDelaysPreRunOnTheFirstStep) {
    const struct {
        float fDelay;
        float fPreRun;  // seconds simulated before the frame's own step
    } cases[] = {
        {-1.0f, 1.0f},
        {-0.25f, 0.2f},   // two steps of 0.1: the rest is not run
        {-0.05f, 0.05f},  // one step of the whole delay
        {-1e6f, 1000.0f}, // capped at 10,000 steps of 0.1
        {-std::numeric_limits<float>::infinity(), 1000.0f},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        pSystem->SetParticleGenerationInitialDelay(c.fDelay);
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(pSystem);
        // A small capacity keeps the capped cases cheap, as they run 10,000 steps each.
        emitter.SetMaxCountLimit(16);
        emitter.RunOneFrame(0.01f, false, nullptr);
        // The first call restarts; this one does the pre-run and then its own step. For a delay of
        // -0.25 that is 2 x 0.1 + 0.01 = 0.21 s.
        emitter.RunOneFrame(0.01f, false, nullptr);
        // The tolerance grows with the pre-run because rounding errors add up over the steps:
        // about 0.001 s without a pre-run and about 1 s for the 1000 s cases.
        EXPECT_NEAR(emitter.GetElapsedTime(), c.fPreRun + 0.01f, 1e-3f * (1.0f + c.fPreRun)) << c.fDelay;
        if (c.fDelay < 0.0f) {
            EXPECT_GT(emitter.GetParticleCount(), 0) << c.fDelay;
        }
    }
}

TEST_F(ParticleEmitterTest, AutoIdleEmittersSkipUnseenFramesUnlessForced) {
    pSystem->SetSystemUseAutoIdle(true);
    pSystem->SetSystemAutoIdleVisibilityDelay(2.0f);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    Run(emitter, 2, 0.1f);
    const u16 count = emitter.GetParticleCount();

    Now() = 3.0f;  // unseen for 3 s
    // A true result does not mean that the frame was simulated: the idle emitter keeps its
    // particles and its time.
    EXPECT_TRUE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateIdle));
    EXPECT_FLOAT_EQ(emitter.GetElapsedTime(), 0.1f);  // not simulated
    EXPECT_EQ(emitter.GetParticleCount(), count);

    EXPECT_TRUE(emitter.RunOneFrame(0.1f, true, nullptr));
    // Only the forced step's own 0.1 s is added. Time skipped while idle is not made up later.
    EXPECT_FLOAT_EQ(emitter.GetElapsedTime(), 0.2f);

    // This marks the emitter as seen at the present time, so the next unforced frame finds it
    // within the 2 s delay and wakes it.
    emitter.UpdateRenderingTime();
    emitter.RunOneFrame(0.1f, false, nullptr);
    EXPECT_FALSE(emitter.HasState(GFXParticleSystemInstance::kStateIdle));
    EXPECT_FLOAT_EQ(emitter.GetElapsedTime(), 0.3f);
}

TEST_F(ParticleEmitterTest, UnseenEmittersUpdateOnTheFramesOfTheirSlot) {
    // Slots are dealt out at construction from this shared counter, so the order of the
    // declarations below decides them: 1, 2, 3, then 0.
    GFXParticleSystemInstance::iNextLowUpdateRateModulo = 1;
    GFXParticleSystemInstance other;
    GFXParticleSystemInstance emitter;
    EXPECT_EQ(other.GetLowRateSlot(), 1);
    EXPECT_EQ(emitter.GetLowRateSlot(), 2);
    GFXParticleSystemInstance third, fourth;
    EXPECT_EQ(fourth.GetLowRateSlot(), 0);  // the counter wraps after 3

    emitter.SetParticleSystem(pSystem);
    Run(emitter, 2, 0.1f);
    Now() = 0.5f;  // unseen for 0.5 s
    // Slot 2 updates on frames 2 and 6. Frames 0 and 1 gather 0.1 and 0.2, frame 2 spends the
    // whole 0.3 and leaves 0; frames 3 to 5 gather 0.3 again and frame 6 spends 0.4.
    const float expectedPending[] = {0.1f, 0.2f, 0.0f, 0.1f, 0.2f, 0.3f, 0.0f, 0.1f};
    for (u32 frame = 0; frame < 8; ++frame) {
        GFXParticleSystemInstance::iFrameIndex = frame;
        emitter.RunOneFrame(0.1f, false, nullptr);
        EXPECT_NEAR(emitter.GetPendingTime(), expectedPending[frame], 1e-6f) << "frame " << frame;
        EXPECT_EQ(emitter.HasState(GFXParticleSystemInstance::kStateFrontRefreshed), frame % 4 == 2) << frame;
    }
    // A forced step does not wait for its slot.
    GFXParticleSystemInstance::iFrameIndex = 0;
    // The last loop frame left 0.1 s pending and frame 0 is not in slot 2, so an unforced call
    // would have raised it to 0.2.
    emitter.RunOneFrame(0.1f, true, nullptr);
    EXPECT_EQ(emitter.GetPendingTime(), 0.0f);
}

TEST_F(ParticleEmitterTest, AForcedStepOfAnAsynchronousSystemRunsAtOnce) {
    pSystem->SetSystemUseSynchronousUpdate(false);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_TRUE(emitter.RunOneFrame(0.1f, true, nullptr));
    // The burst can be read as soon as the call returns, with no Flush, although the system asks
    // for asynchronous updates.
    EXPECT_EQ(emitter.GetParticleCount(), 64);
    EXPECT_EQ(emitter.GetPendingTime(), 0.0f);
    EXPECT_FALSE(emitter.HasState(GFXParticleSystemInstance::kStateUpdating));
    EXPECT_FALSE(Kernel::GetInstance()->GetParticleSystemUpdater()->IsRunning());
}

TEST_F(ParticleEmitterTest, TheBoxFollowsTheParticlesAndShrinksToTheEmitter) {
    MakePlain();
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleGenerationInitialDelay(0.0f);
    pSystem->SetParticleMaxCount(8);
    pSystem->SetParticleLifeTime(1.0f);
    pSystem->SetParticleInitialSpeed(0.0f);
    pSystem->SetEmitterType(GFXParticleSystem::kEmitterTypeSegment);
    pSystem->SetEmitterParam(1, 4.0f);
    Transform transform;
    transform.SetTranslation(Vector3(10.0f, 20.0f, 30.0f), kParentSpace);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    emitter.SetTransform(&transform);
    // The local offset is added to the transform's translation, which puts the emitter at (10, 21,
    // 30) in the world.
    emitter.SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    // The box starts as a point at the origin and closes in on the particles frame by frame.
    Run(emitter, 100, 0.1f);
    ASSERT_EQ(emitter.GetParticleCount(), 8);
    const Box& box = emitter.GetBoundingBox();
    const float margin = 1.44f;  // scale x 1.44 x uniform scale x the largest size key
    // Places along the segment vary, so x is only held within bounds: 10 - 4 - 1.44 = 4.56 on the
    // left and 15.44 on the right. The segment has no extent in y and z, where the sides are
    // known: 21 - 1.44 = 19.56 and 30 + 1.44 = 31.44.
    EXPECT_GE(box.min.x, 10.0f - 4.0f - margin - 0.01f);
    EXPECT_LE(box.max.x, 10.0f + 4.0f + margin + 0.01f);
    EXPECT_NEAR(box.min.y, 21.0f - margin, 0.01f);
    EXPECT_NEAR(box.max.z, 30.0f + margin, 0.01f);
    for (u32 i = 0; i < emitter.GetParticleCount(); ++i) {
        EXPECT_GE(emitter.GetParticles()[i].vPosition.x, box.min.x);
        EXPECT_LE(emitter.GetParticles()[i].vPosition.x, box.max.x);
        EXPECT_EQ(emitter.GetParticles()[i].vPosition.y, 21.0f);  // placed in world space
    }

    // Every particle leaves the kill box: the box becomes the emitter's world position.
    emitter.SetKillBox(Box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)));
    emitter.SetUseKillBox(true);
    Run(emitter, 1, 0.1f);
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    // With no particles left the box is not smoothed: a single step of 0.1 s lands exactly on the
    // emitter's position.
    EXPECT_EQ(emitter.GetBoundingBox().min, Vector3(10.0f, 21.0f, 30.0f));
    EXPECT_EQ(emitter.GetBoundingBox().max, Vector3(10.0f, 21.0f, 30.0f));
}

TEST_F(ParticleEmitterTest, TheBoxGrowsAtOnceAndShrinksBySmoothing) {
    MakePlain();
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleMaxCount(1);
    pSystem->SetParticleInitialSpeed(0.0f);
    pSystem->SetParticleGenerationInitialDelay(0.0f);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    Run(emitter, 2, 1.0f);  // a smoothing of 1 takes the first box at once
    ASSERT_EQ(emitter.GetParticleCount(), 1);
    const float margin = 1.44f;
    EXPECT_FLOAT_EQ(emitter.GetBoundingBox().max.x, margin);
    pSystem->SetParticleScale(0.5f);
    // Called directly, this measures the same resting particle with the new scale, without a
    // simulation step in between.
    emitter.UpdateBoundingBox(0.25f);
    // A shrinking side covers the given fraction of the way: 1.44 + (0.72 - 1.44) x 0.25 = 1.26.
    EXPECT_FLOAT_EQ(emitter.GetBoundingBox().max.x, margin + (0.5f * margin - margin) * 0.25f);
    EXPECT_FLOAT_EQ(emitter.GetBoundingBox().min.x, -margin + (-0.5f * margin + margin) * 0.25f);
    pSystem->SetParticleScale(4.0f);
    emitter.UpdateBoundingBox(0.25f);
    // A growing side goes the whole way to 5.76 whatever the fraction is, as a box lagging behind
    // would not enclose the particle.
    EXPECT_FLOAT_EQ(emitter.GetBoundingBox().max.x, 4.0f * margin);
}

TEST_F(ParticleEmitterTest, RecordsNameTheirSystem) {
    MakePlain();
    pSystem->SetSystemUseAutoStart(false);
    pSystem->SetName(String("Sparks"));
    oFolder.WriteFile("Resources/Particles/Sparks.par", "");
    ASSERT_TRUE(pSystem->Save(String()));

    const struct {
        std::string sName;
        bool bFound;
    } cases[] = {{"Sparks", true}, {"", false}, {"Missing", false}};
    for (const auto& c : cases) {
        RecordBytes record;
        // The first byte is 7 here while saving writes 1, and Load takes the record all the same.
        // The number after End lies outside the section and shows where reading stopped.
        record.Begin().U8(7).Str(c.sName).Vec3(1.0f, 2.0f, 3.0f).Quat(0.0f, 0.6f, 0.0f, 0.8f).End().U32(0xCAFE);
        Velmora::Test::MemoryRecordFile memory;
        ASSERT_TRUE(memory.IsOpened());
        memory.Load(record.Get());
        File& file = memory.Get();
        GFXParticleSystemInstance emitter;
        // A name that leads to no system makes Load return false, yet the position and orientation
        // are still taken and the section is read to its end, so that whatever follows in the file
        // stays readable.
        EXPECT_EQ(emitter.Load(file), c.bFound) << c.sName;
        EXPECT_EQ(emitter.GetPosition(), Vector3(1.0f, 2.0f, 3.0f)) << c.sName;
        EXPECT_EQ(emitter.GetOrientation(), Quaternion(0.0f, 0.6f, 0.0f, 0.8f)) << c.sName;
        u32 after = 0;
        file >> after;
        EXPECT_EQ(after, 0xCAFEu) << c.sName;  // the section is left whole
        EXPECT_EQ(emitter.GetParticleSystem() != nullptr, c.bFound);
        // The system does not start on its own: the loaded emitter waits for Play.
        EXPECT_EQ(emitter.HasState(GFXParticleSystemInstance::kStateFrozen), c.bFound) << c.sName;
        if (!c.bFound) continue;

        ResourceRefList list;
        EXPECT_TRUE(emitter.SearchReferencedResources(Resource::kTypeParticleSystem, list, false));
        // The system is in the list by now, so the second search adds nothing and returns false.
        EXPECT_FALSE(emitter.SearchReferencedResources(Resource::kTypeAll, list, false));
        ASSERT_EQ(list.GetCount(), 1u);

        RecordBytes expected;
        expected.Begin().U8(1).Str("Sparks").Vec3(1.0f, 2.0f, 3.0f).Quat(0.0f, 0.6f, 0.0f, 0.8f).End();
        EXPECT_EQ(Velmora::Test::SavedBytes(emitter), expected.Get());
    }
}

TEST_F(ParticleEmitterTest, GameOptionsReachEveryEmitter) {
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    const struct {
        u32 iOption, iValue;
        u8 iEnabled, iRotations;
        u16 iLimit;
    } cases[] = {
        {Game::kOptionParticlesEnabled, 0, 0, 1, 8192},
        {Game::kOptionParticlesEnabled, 5, 1, 1, 8192},
        {Game::kOptionParticlesRotationEnabled, 0, 1, 0, 8192},
        {Game::kOptionMaxParticlesPerEmitter, 300, 1, 0, 300},
        {Game::kOptionMaxParticlesPerEmitter, 100000, 1, 0, 8192},
    };
    for (const auto& c : cases) {
        game->SetOption(c.iOption, c.iValue, true);
        EXPECT_EQ(GFXParticleSystemInstance::bParticlesEnabled, c.iEnabled);
        EXPECT_EQ(GFXParticleSystemInstance::bRotationsEnabled, c.iRotations);
        EXPECT_EQ(GFXParticleSystemInstance::iParticlesMaxCountLimit, c.iLimit);
    }
    game->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
