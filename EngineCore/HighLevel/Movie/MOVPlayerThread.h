// The worker that advances every registered movie about every millisecond: its clock, its sound
// and its next frame. It starts with the first registration and ends on a pass that finds none.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

class MOVMovie;

class MOVPlayerThread : public Thread {
public:
    // Not started.
    MOVPlayerThread();
    // Stops the thread, waits for it and empties the registry.
    ~MOVPlayerThread() override;

    // Adds the movie once and starts the thread when it is not running.
    void RegisterMovie(MOVMovie* movie);
    // Removes the movie; nothing for a movie that is not registered.
    void UnregisterMovie(MOVMovie* movie);
    bool IsMovieRegistered(MOVMovie* movie);
    u32 GetMovieCount();

    // One pass over the registry, dt seconds after the previous one; false when it was empty,
    // and the thread then ends.
    bool RunOneFrame(float dt);

protected:
    int Run() override;

private:
    Thread::Mutex oRegistryLock;
    Array<MOVMovie*> aRegistry;
    // Set under the registry lock by a pass that found nothing and is ending the thread.
    std::atomic<bool> bStopping;
};

}  // namespace EngineCore
}  // namespace Velmora
