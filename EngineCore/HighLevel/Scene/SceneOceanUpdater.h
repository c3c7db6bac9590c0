// The ocean updater thread: scenes hand it the next wave step of their ocean, and it computes the
// steps one after the other off the main thread. Requests wait in a ring of four; a scene's ocean
// busy flag stays set from the moment its request is queued until its step is done.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class SceneOceanUpdater : public Thread {
public:
    static constexpr u32 kCapacity = 4;

    // Idle: the first request starts the worker.
    SceneOceanUpdater();
    // Stops the worker once its current step is done. The scenes of requests still queued get their
    // busy flag back clear, their step not run.
    ~SceneOceanUpdater() override;

    // Queues the scene's next wave step and sets its busy flag. False, the flag left alone, when the
    // worker cannot be started or four steps are already queued or running.
    bool PushScene(Scene* scene, const Vector3& cameraPosition);
    // Waits, in 1 ms sleeps, while the worker runs and a step is queued or running.
    void Flush();

    u32 GetQueuedCount() const { return iCount.load(std::memory_order_acquire); }

protected:
    int Run() override;

private:
    struct Request {
        Scene* pScene;
        Vector3 vCameraPosition;
    };

    // Guards the slots and the head; the count is also read without it.
    Thread::Mutex oMutex;
    Request aRequests[kCapacity];
    u32 iHead;
    // A slot stays taken while its step runs: the count drops only after the computation.
    std::atomic<u32> iCount;
};

}  // namespace EngineCore
}  // namespace Velmora
