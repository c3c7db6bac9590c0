// The ocean updater thread: the request ring, the worker's loop and its stop.
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"

#include <chrono>
#include <thread>

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
}  // namespace

SceneOceanUpdater::SceneOceanUpdater() : aRequests(), iHead(0), iCount(0) {
    SetName("SceneOceanUpdaterThread");
    SetProcessor(3);
    SetPriority(-0.3f);
}

SceneOceanUpdater::~SceneOceanUpdater() {
    SetWantStop();
    while (IsRunning()) SleepOneMillisecond();
    // Whatever is left will not run; its scenes would otherwise wait for it for ever.
    const u32 count = iCount.load(std::memory_order_acquire);
    for (u32 i = 0; i < count; ++i) aRequests[(iHead + i) % kCapacity].pScene->SetOceanBusy(false);
    iCount.store(0, std::memory_order_release);
    iHead = 0;
}

bool SceneOceanUpdater::PushScene(Scene* scene, const Vector3& cameraPosition) {
    if (!IsRunning() && !Start()) return false;
    if (iCount.load(std::memory_order_acquire) == kCapacity) return false;
    Thread::ScopedLock lock(oMutex);
    const u32 count = iCount.load(std::memory_order_relaxed);
    if (count == kCapacity) return false;
    // The flag goes up before the worker can see the request, so that its clearing at the end of
    // the step cannot come first.
    scene->SetOceanBusy(true);
    aRequests[(iHead + count) % kCapacity] = {scene, cameraPosition};
    iCount.store(count + 1, std::memory_order_release);
    return true;
}

void SceneOceanUpdater::Flush() {
    while (IsRunning() && iCount.load(std::memory_order_acquire) != 0) SleepOneMillisecond();
}

int SceneOceanUpdater::Run() {
    if (GetWantStop()) return 0;
    while (!GetWantStop()) {
        if (iCount.load(std::memory_order_acquire) != 0) {
            oMutex.Lock();
            const Request request = aRequests[iHead];
            oMutex.Unlock();
            request.pScene->UpdateOceanPrimaryData(request.vCameraPosition);
            oMutex.Lock();
            const u32 count = iCount.load(std::memory_order_relaxed);
            if (count != 0) {
                iHead = (iHead + 1) % kCapacity;
                iCount.store(count - 1, std::memory_order_release);
            }
            oMutex.Unlock();
            std::this_thread::yield();
        } else {
            SleepOneMillisecond();
        }
        CheckWantPause();
    }
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
