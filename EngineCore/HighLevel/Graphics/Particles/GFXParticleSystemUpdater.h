// The particle updater thread: emitters hand it their update for the frame, and it runs them off
// the main thread. Requests go into one of two queues while the worker empties the other; the two
// swap under a lock. The worker pauses after 10 s without work and wakes with the next request.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXParticleSystemInstance;

class GFXParticleSystemUpdater : public Thread {
public:
    // One request: the emitter to update and the step in seconds (what else the update reads was
    // copied by the emitter when it handed the update over).
    struct ParticleSystemInfo {
        GFXParticleSystemInstance* pParticleSystemInstance;
        float fTimeStep;
    };

    // Requests each queue holds before it grows.
    static constexpr u32 kInitialQueueCapacity = 512;
    // Seconds without a request after which the worker pauses.
    static constexpr double kIdleSeconds = 10.0;

    // A monotonic clock in seconds, for the idle pause.
    typedef double (*IdleClock)();

    // Not started: the first request starts the worker.
    GFXParticleSystemUpdater();
    // Stops the worker after its current batch; requests still queued are dropped, their emitters'
    // updates ended without running.
    ~GFXParticleSystemUpdater() override;

    // Queues the emitter's update, starting or waking the worker. False when the worker cannot be
    // started or the queue cannot grow.
    bool PushParticleSystem(GFXParticleSystemInstance* emitter, float timeStep);
    // Waits, in 1 ms sleeps, until every queued update has run; at once when the worker never ran.
    void Flush();

    // Replaces the idle pause's clock (null: the monotonic clock).
    void SetIdleClock(IdleClock clock);

protected:
    int Run() override;

private:
    double Now() const;
    // Wakes a worker that paused or is about to.
    void WakeUp();
    bool AreQueuesEmpty();

    // Guards the two queues and the two indices.
    Thread::Mutex oMutex;
    Array<ParticleSystemInfo, Memory::kCategoryParticles> aQueues[2];
    // The queue the worker empties, without the lock: only the worker changes this index, and
    // requests only ever go to the other queue.
    u32 iWorkingIndex;
    u32 iFillingIndex;
    std::atomic<IdleClock> pIdleClock;
};

}  // namespace EngineCore
}  // namespace Velmora
