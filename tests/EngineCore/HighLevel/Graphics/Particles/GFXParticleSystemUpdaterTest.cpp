// The particle updater thread: updates handed over on one frame and shown on the next, the first
// request starting the worker, a frame of 600 requests, Flush, the idle pause and the wake-up, and
// destruction with requests still queued; an update reads the owner's placement and the
// emitter's settings as they were at its hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Object/Transform.h"
#include "tests/support/ParticleUpdaterFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::ParticleUpdaterClock;
using Velmora::Test::ParticleUpdaterHold;

typedef ParticleUpdaterFixture ParticleUpdaterTest;

TEST_F(ParticleUpdaterTest, AnUpdateHandedOverShowsOnTheNextFrame) {
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));  // the restart
    EXPECT_FALSE(pUpdater->IsRunning());

    // The first request starts the worker; the frame shows nothing yet.
    EXPECT_FALSE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_TRUE(pUpdater->IsRunning());
    EXPECT_EQ(emitter.GetPendingTime(), 0.0f);
    pUpdater->Flush();
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateUpdateFinished));
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_EQ(emitter.GetBackParticleCount(), 64);

    // The next frame shows it, and hands the next update over.
    EXPECT_TRUE(emitter.RunOneFrame(0.1f, false, nullptr));
    EXPECT_EQ(emitter.GetParticleCount(), 64);
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateFrontRefreshed));
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateUpdating));
}

TEST_F(ParticleUpdaterTest, FramesWhileAnUpdateIsOutAddToThePendingTime) {
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    Run(emitter, 2, 0.1f);
    pUpdater->Flush();
    {
        ParticleUpdaterHold hold;
        emitter.RunOneFrame(0.1f, false, nullptr);  // shows update 1, hands update 2 over
        ASSERT_TRUE(IsUpdating(emitter));
        Run(emitter, 3, 0.05f);
        EXPECT_FLOAT_EQ(emitter.GetPendingTime(), 0.15f);
        EXPECT_EQ(emitter.GetParticleCount(), 64);
    }
    pUpdater->Flush();
    // Update 2 shows; the time of the held frames goes with update 3.
    emitter.RunOneFrame(0.05f, false, nullptr);
    EXPECT_EQ(emitter.GetPendingTime(), 0.0f);
    EXPECT_TRUE(IsUpdating(emitter));
}

TEST_F(ParticleUpdaterTest, SixHundredRequestsInOneFrameAllRun) {
    GFXParticleSystemInstance starter;
    starter.SetParticleSystem(pSystem);
    Run(starter, 2, 0.1f);
    std::vector<std::unique_ptr<GFXParticleSystemInstance>> emitters;
    for (u32 i = 0; i < 600; ++i) {
        emitters.emplace_back(new GFXParticleSystemInstance());
        emitters.back()->SetParticleSystem(pSystem);
        emitters.back()->RunOneFrame(0.1f, false, nullptr);
    }
    {
        // Every request of the frame waits in the same queue, beyond its first 512 places.
        ParticleUpdaterHold hold;
        for (auto& emitter : emitters) {
            emitter->RunOneFrame(0.1f, false, nullptr);
            ASSERT_TRUE(IsUpdating(*emitter));
        }
    }
    pUpdater->Flush();
    u32 shown = 0;
    for (auto& emitter : emitters) {
        emitter->RunOneFrame(0.1f, false, nullptr);
        if (emitter->GetParticleCount() == 64) ++shown;
    }
    EXPECT_EQ(shown, 600u);
    pUpdater->Flush();
}

TEST_F(ParticleUpdaterTest, FlushWaitsForEveryQueuedUpdate) {
    // A worker that never ran has nothing to wait for.
    GFXParticleSystemUpdater idle;
    idle.Flush();
    EXPECT_FALSE(idle.IsRunning());

    GFXParticleSystemInstance a, b, c;
    for (GFXParticleSystemInstance* emitter : {&a, &b, &c}) {
        emitter->SetParticleSystem(pSystem);
        emitter->RunOneFrame(0.1f, false, nullptr);
    }
    a.RunOneFrame(0.1f, false, nullptr);
    pUpdater->Flush();  // nothing else queued: returns once a's update ran
    EXPECT_FALSE(IsUpdating(a));

    ParticleUpdaterClock::Hold();
    b.RunOneFrame(0.1f, false, nullptr);
    c.RunOneFrame(0.1f, false, nullptr);
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ParticleUpdaterClock::Release();
    });
    pUpdater->Flush();
    EXPECT_FALSE(IsUpdating(b));
    EXPECT_FALSE(IsUpdating(c));
    release.join();
}

TEST_F(ParticleUpdaterTest, TheWorkerPausesAfterTenIdleSecondsAndTheNextRequestWakesIt) {
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    Run(emitter, 2, 0.1f);
    pUpdater->Flush();
    ParticleUpdaterClock::Now().store(9.5);
    ASSERT_TRUE(ParticleUpdaterClock::WaitForTheWorkerToReadIt());
    EXPECT_FALSE(pUpdater->IsPaused() || pUpdater->GetWantPause());
    ParticleUpdaterClock::Now().store(10.5);
    ASSERT_TRUE(ParticleUpdaterClock::WaitFor([this] { return pUpdater->IsPaused(); }));

    EXPECT_TRUE(emitter.RunOneFrame(0.1f, false, nullptr));  // shows update 1, hands update 2 over
    pUpdater->Flush();
    EXPECT_FALSE(pUpdater->IsPaused());
    EXPECT_TRUE(emitter.HasState(GFXParticleSystemInstance::kStateUpdateFinished));
    EXPECT_TRUE(pUpdater->IsRunning());

    // Paused again, a flush wakes it and returns.
    ParticleUpdaterClock::Now().store(30.0);
    ASSERT_TRUE(ParticleUpdaterClock::WaitFor([this] { return pUpdater->IsPaused(); }));
    pUpdater->Flush();
    EXPECT_TRUE(pUpdater->IsRunning());
}

TEST_F(ParticleUpdaterTest, DestructionDropsTheQueuedRequestsAfterTheCurrentBatch) {
    // Both emitters shown once by a synchronous update, so that their two lists are alike.
    pSystem->SetSystemUseSynchronousUpdate(true);
    GFXParticleSystemInstance done, dropped;
    for (GFXParticleSystemInstance* emitter : {&done, &dropped}) {
        emitter->SetParticleSystem(pSystem);
        Run(*emitter, 2, 0.1f);
        ASSERT_EQ(emitter->GetParticleCount(), 64);
    }
    std::unique_ptr<GFXParticleSystemUpdater> updater(new GFXParticleSystemUpdater());
    ParticleUpdaterClock::Install(*updater);
    ASSERT_TRUE(updater->PushParticleSystem(&done, 0.1f));
    updater->Flush();
    // One eighth of a second at life time factor 1 is one unit of age.
    EXPECT_FLOAT_EQ(done.GetBackParticles()[0].fAge, done.GetParticles()[0].fAge + 0.8f);

    ParticleUpdaterClock::Hold();
    ASSERT_TRUE(updater->PushParticleSystem(&dropped, 0.1f));
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ParticleUpdaterClock::Release();
    });
    updater.reset();
    release.join();
    // Never run, yet ended: its frame step does not wait for it.
    EXPECT_EQ(dropped.GetBackParticles()[0].fAge, dropped.GetParticles()[0].fAge);
    EXPECT_TRUE(dropped.HasState(GFXParticleSystemInstance::kStateUpdateFinished));
}

TEST_F(ParticleUpdaterTest, AnUpdateUsesWhatItsHandOverSaw) {
    GFXParticleSystemInstance starter;
    starter.SetParticleSystem(pSystem);
    Run(starter, 2, 0.1f);
    pUpdater->Flush();

    MakePlain();
    pSystem->SetParticleInitialyAlive(1.0f);
    pSystem->SetParticleInitialSpeed(0.0f);
    pSystem->SetParticleGravity(0.0f);
    pSystem->SetParticleMaxCount(16);
    Transform owner;
    owner.SetTranslation(Vector3(10.0f, 20.0f, 30.0f), kParentSpace);
    owner.SetRotation(Quaternion(0.0f, 0.38268343f, 0.0f, 0.92387953f), kParentSpace);
    owner.SetScale(Vector3(2.0f, 3.0f, 0.5f));
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(pSystem);
    emitter.SetTransform(&owner);
    emitter.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    Vector3 expected(1.0f, 2.0f, 3.0f);
    owner.LocalToGlobal(expected, true, true, true, true);
    {
        ParticleUpdaterHold hold;
        Run(emitter, 1, 0.1f);  // the restart
        emitter.RunOneFrame(0.1f, false, nullptr);
        ASSERT_TRUE(IsUpdating(emitter));
        // Everything the queued update reads changes before it runs.
        owner.SetTranslation(Vector3(-50.0f, 0.0f, 0.0f), kParentSpace);
        owner.SetScale(Vector3(1.0f, 1.0f, 1.0f));
        emitter.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
        emitter.SetInitialCountFactor(0.0f);
        emitter.SetKillBox(Box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)));
        emitter.SetUseKillBox(true);
        emitter.SetUseCustomForce(true);
        emitter.SetCustomForce(Vector3(0.0f, 1000.0f, 0.0f));
    }
    pUpdater->Flush();
    emitter.RunOneFrame(0.1f, false, nullptr);
    ASSERT_EQ(emitter.GetParticleCount(), 16);
    for (u32 i = 0; i < 16; ++i) {
        const GFXParticle& p = emitter.GetParticles()[i];
        EXPECT_NEAR(p.vPosition.x, expected.x, 1e-4f);
        EXPECT_NEAR(p.vPosition.y, expected.y, 1e-4f);
        EXPECT_NEAR(p.vPosition.z, expected.z, 1e-4f);
        EXPECT_EQ(p.vVelocity, Vector3(0.0f, 0.0f, 0.0f));
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
