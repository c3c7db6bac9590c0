// Test fixture for the particle updater thread: the emitter fixture with asynchronous systems and
// the kernel's updater on a clock that tests set by hand, and that can hold the worker between two
// batches, inside its clock reading, so that updates handed over meanwhile stay queued and in
// progress until the test lets go. Also makes force fields as their owner does.
#pragma once

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "tests/support/ParticleEmitterFixture.h"

namespace Velmora {
namespace Test {

class ParticleUpdaterClock {
public:
    // Puts the clock at 0, not held, into the updater.
    static void Install(EngineCore::GFXParticleSystemUpdater& updater) {
        Now().store(0.0);
        Held().store(false);
        updater.SetIdleClock(&Read);
    }
    static std::atomic<double>& Now() {
        static std::atomic<double> now{0.0};
        return now;
    }
    // Returns once the running worker waits in its clock reading.
    static void Hold() {
        Held().store(true);
        while (!Waiting().load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void Release() { Held().store(false); }
    // Polls for up to a minute; whether the condition came true.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // Waits until the running worker has read the clock twice more, so that it has seen the clock
    // as it now stands; whether it did within a minute.
    static bool WaitForTheWorkerToReadIt() {
        const unsigned readings = Readings().load();
        return WaitFor([readings] { return Readings().load() >= readings + 2; });
    }

private:
    static std::atomic<bool>& Held() {
        static std::atomic<bool> held{false};
        return held;
    }
    static std::atomic<bool>& Waiting() {
        static std::atomic<bool> waiting{false};
        return waiting;
    }
    static std::atomic<unsigned>& Readings() {
        static std::atomic<unsigned> readings{0};
        return readings;
    }
    static double Read() {
        ++Readings();
        if (Held().load()) {
            Waiting().store(true);
            while (Held().load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Waiting().store(false);
        }
        return Now().load();
    }
};

// Holds the worker for the life of the scope. Declared after the emitters it holds, so that it lets
// go before they wait for their updates on destruction.
class ParticleUpdaterHold {
public:
    ParticleUpdaterHold() { ParticleUpdaterClock::Hold(); }
    ~ParticleUpdaterHold() { ParticleUpdaterClock::Release(); }
    ParticleUpdaterHold(const ParticleUpdaterHold&) = delete;
    ParticleUpdaterHold& operator=(const ParticleUpdaterHold&) = delete;
};

}  // namespace Test

namespace EngineCore {

class ParticleUpdaterFixture : public ParticleEmitterFixture {
protected:
    void SetUp() override {
        ParticleEmitterFixture::SetUp();
        pUpdater = Kernel::GetInstance()->GetParticleSystemUpdater();
        ASSERT_NE(pUpdater, nullptr);
        Velmora::Test::ParticleUpdaterClock::Install(*pUpdater);
        pSystem->SetSystemUseSynchronousUpdate(false);
    }
    void TearDown() override {
        Velmora::Test::ParticleUpdaterClock::Release();
        ParticleEmitterFixture::TearDown();
    }
    // A field of the owner's kind with one reference, as the owner makes it.
    template <typename T, typename... Args>
    static T* NewField(Args... args) {
        void* block = Memory::OptimizedMalloc(sizeof(T), Memory::kCategoryParticles, "tests", __LINE__);
        return block ? new (block) T(args...) : nullptr;
    }
    static bool IsUpdating(const GFXParticleSystemInstance& emitter) {
        return emitter.HasState(GFXParticleSystemInstance::kStateUpdating) &&
               !emitter.HasState(GFXParticleSystemInstance::kStateUpdateFinished);
    }

    GFXParticleSystemUpdater* pUpdater = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
