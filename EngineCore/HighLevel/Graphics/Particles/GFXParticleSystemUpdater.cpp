// The particle updater thread: the request queues, the worker's loop, its idle pause and flush.
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"

#include <chrono>
#include <thread>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"

namespace Velmora {
namespace EngineCore {

namespace {
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
}  // namespace

GFXParticleSystemUpdater::GFXParticleSystemUpdater() : iWorkingIndex(0), iFillingIndex(1), pIdleClock(nullptr) {
    SetName("GFXParticleSystemUpdaterThread");
    SetProcessor(2);
    SetPriority(-0.1f);
    aQueues[0].Grow(kInitialQueueCapacity);
    aQueues[1].Grow(kInitialQueueCapacity);
}

GFXParticleSystemUpdater::~GFXParticleSystemUpdater() {
    SetWantStop();
    while (IsRunning()) SleepOneMillisecond();
    // What the worker left queued will not run; its emitters would otherwise wait for it for ever.
    for (const Array<ParticleSystemInfo, Memory::kCategoryParticles>& queue : aQueues) {
        for (const ParticleSystemInfo& info : queue) info.pParticleSystemInstance->AbandonUpdate();
    }
    aQueues[0].RemoveAll(true);
    aQueues[1].RemoveAll(true);
}

double GFXParticleSystemUpdater::Now() const {
    const IdleClock clock = pIdleClock.load();
    return clock ? clock() : MonotonicSeconds();
}

void GFXParticleSystemUpdater::SetIdleClock(IdleClock clock) { pIdleClock.store(clock); }

void GFXParticleSystemUpdater::WakeUp() {
    // The pause request is read before the paused state: the worker sets the second before it
    // clears the first, so one of the two is seen while it pauses.
    if (GetWantPause() || IsPaused()) Resume();
}

bool GFXParticleSystemUpdater::PushParticleSystem(GFXParticleSystemInstance* emitter, float timeStep) {
    if (!IsRunning() && !Start()) return false;
    const ParticleSystemInfo info = {emitter, timeStep};
    oMutex.Lock();
    const bool queued = aQueues[iFillingIndex].Add(info) != kInvalidIndex;
    oMutex.Unlock();
    if (!queued) return false;
    WakeUp();
    return true;
}

bool GFXParticleSystemUpdater::AreQueuesEmpty() {
    Thread::ScopedLock lock(oMutex);
    return aQueues[0].IsEmpty() && aQueues[1].IsEmpty();
}

void GFXParticleSystemUpdater::Flush() {
    if (!IsRunning()) return;
    WakeUp();
    while (IsRunning() && !AreQueuesEmpty()) SleepOneMillisecond();
}

int GFXParticleSystemUpdater::Run() {
    if (GetWantStop()) return 0;
    double idleSince = Now();
    while (!GetWantStop()) {
        Array<ParticleSystemInfo, Memory::kCategoryParticles>& working = aQueues[iWorkingIndex];
        if (working.IsEmpty()) SleepOneMillisecond();
        for (const ParticleSystemInfo& info : working)
            info.pParticleSystemInstance->UpdateParticles(info.fTimeStep, false);

        oMutex.Lock();
        working.RemoveAll(false);
        iWorkingIndex = iFillingIndex;
        iFillingIndex = 1 - iWorkingIndex;
        const bool busy = !aQueues[iWorkingIndex].IsEmpty();
        oMutex.Unlock();

        const double now = Now();
        if (busy) {
            idleSince = now;
        } else if (now - idleSince > kIdleSeconds) {
            // Asked under the lock and only while nothing came meanwhile, so that a request queued
            // from here on sees the pause coming and wakes the worker.
            oMutex.Lock();
            if (aQueues[iFillingIndex].IsEmpty()) SetWantPause();
            oMutex.Unlock();
        }
        CheckWantPause();
    }
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
