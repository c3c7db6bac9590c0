// Base of the engine's worker threads (a detached thread with a cooperative pause/resume/stop
// protocol) and Thread::Mutex, the engine's one lock type.
#pragma once

#include <pthread.h>

#include <atomic>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Thread {
public:
    // Non-recursive lock: a thread that locks a mutex it already holds blocks for ever.
    class Mutex {
    public:
        constexpr Mutex() : oMutex(PTHREAD_MUTEX_INITIALIZER) {}
        ~Mutex() { pthread_mutex_destroy(&oMutex); }
        Mutex(const Mutex&) = delete;
        Mutex& operator=(const Mutex&) = delete;

        void Lock() { pthread_mutex_lock(&oMutex); }
        void Unlock() { pthread_mutex_unlock(&oMutex); }
        bool TryLock() { return pthread_mutex_trylock(&oMutex) == 0; }
        pthread_mutex_t* GetNative() { return &oMutex; }

    private:
        pthread_mutex_t oMutex;
    };

    // Holds a mutex for the lifetime of a scope.
    class ScopedLock {
    public:
        explicit ScopedLock(Mutex& mutex) : rMutex(mutex) { rMutex.Lock(); }
        ~ScopedLock() { rMutex.Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        Mutex& rMutex;
    };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the worker unless it runs already; false when the system refused the thread.
    bool Start();
    void SetWantPause();
    void Resume();
    void SetWantStop();

    bool IsRunning() const { return bRunning.load(std::memory_order_acquire); }
    bool IsPaused() const { return bPaused.load(std::memory_order_acquire); }
    bool GetWantPause() const { return bWantPause.load(std::memory_order_acquire); }
    bool GetWantStop() const { return bWantStop.load(std::memory_order_acquire); }

    void SetName(const char* name);
    const char* GetName() const { return aName; }
    void SetPriority(float priority);
    float GetPriority() const { return fPriority; }
    void SetProcessor(u32 processor) { iProcessor = processor; }
    u32 GetProcessor() const { return iProcessor; }
    void SetStackSize(u32 size) { iStackSize = size; }
    u32 GetStackSize() const { return iStackSize; }

    static u32 GetRunningThreadCount();
    static void* GetCallingThreadID();

protected:
    // The worker's body: return at once when a stop is already requested, else loop over units of
    // work, calling CheckWantPause between them, until GetWantStop.
    virtual int Run() = 0;
    // Blocks the worker while a pause is requested (and no stop).
    void CheckWantPause();

private:
    static void* EntryPoint(void* argument);
    void ExitThread();

    std::atomic<bool> bRunning;
    std::atomic<bool> bPaused;
    std::atomic<bool> bWantPause;
    std::atomic<bool> bWantStop;
    Mutex oMutex;
    pthread_cond_t oCondition;
    float fPriority;
    char aName[64];
    u32 iProcessor;
    u32 iStackSize;
};

}  // namespace EngineCore
}  // namespace Velmora
