// Worker thread base: creation, the running count and the pause/resume/stop protocol.
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

namespace {
// Runs a subclass's Run on a detached thread and steers it by flags. Pause and stop are requests:
// the owner raises them, and the worker obeys when it calls CheckWantPause or reads GetWantStop.
// The pause and stop requests are changed under oMutex, which also guards the wait on oCondition.
// Since nothing joins the thread, the owner must keep the object alive until IsRunning gives
// false.
Thread::Mutex gRunningThreadsMutex;
std::atomic<u32> gRunningThreadsCount{0};
}  // namespace

Thread::Thread()
    : bRunning(false), bPaused(false), bWantPause(false), bWantStop(false), fPriority(0.0f), iProcessor(0),
      iStackSize(0) {
    aName[0] = 0;
    pthread_cond_init(&oCondition, nullptr);
}

Thread::~Thread() { pthread_cond_destroy(&oCondition); }

bool Thread::Start() {
    if (bRunning.load(std::memory_order_acquire)) return true;
    bPaused.store(false);
    bWantPause.store(false);
    bWantStop.store(false);
    // Raised before the thread exists: a short Run could end and clear it before pthread_create
    // returns, and a later store would leave it true for ever.
    bRunning.store(true, std::memory_order_release);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, &Thread::EntryPoint, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        bRunning.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::SetWantPause() {
    ScopedLock lock(oMutex);
    if (!bPaused.load() && !bWantStop.load()) bWantPause.store(true);
}

void Thread::Resume() {
    ScopedLock lock(oMutex);
    bWantPause.store(false);
    if (bPaused.load()) {
        bPaused.store(false);
        pthread_cond_signal(&oCondition);
    }
}

void Thread::SetWantStop() {
    oMutex.Lock();
    bWantStop.store(true);
    bWantPause.store(false);
    // Released first, because Resume locks the same non-recursive mutex. A worker that has not
    // paused yet sees bWantStop in CheckWantPause and does not wait.
    oMutex.Unlock();
    if (bPaused.load() || bWantPause.load()) Resume();
}

// The wait releases oMutex while it sleeps, so Resume can get in; looping on bPaused sends a
// spurious wake-up back to waiting.
void Thread::CheckWantPause() {
    ScopedLock lock(oMutex);
    if (bWantStop.load() || !bWantPause.load() || bPaused.load()) return;
    bPaused.store(true);
    bWantPause.store(false);
    while (bPaused.load()) pthread_cond_wait(&oCondition, oMutex.GetNative());
}

void Thread::SetName(const char* name) {
    if (!name) name = "";
    std::strncpy(aName, name, sizeof(aName) - 1);
    aName[sizeof(aName) - 1] = 0;
}

void Thread::SetPriority(float priority) {
    fPriority = priority < -1.0f ? -1.0f : (priority > 1.0f ? 1.0f : priority);
}

u32 Thread::GetRunningThreadCount() { return gRunningThreadsCount.load(std::memory_order_relaxed); }

void* Thread::GetCallingThreadID() { return reinterpret_cast<void*>(pthread_self()); }

void* Thread::EntryPoint(void* argument) {
    if (!argument) return nullptr;
    Thread* thread = static_cast<Thread*>(argument);
    gRunningThreadsMutex.Lock();
    gRunningThreadsCount.fetch_add(1, std::memory_order_relaxed);
    gRunningThreadsMutex.Unlock();

    const int result = thread->Run();

    gRunningThreadsMutex.Lock();
    gRunningThreadsCount.fetch_sub(1, std::memory_order_relaxed);
    gRunningThreadsMutex.Unlock();
    // The last use of the object, which may be gone afterwards; the result is already in a local.
    thread->ExitThread();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

// Clears the flags; bRunning goes last because the owner may destroy the object as soon as it
// reads false.
void Thread::ExitThread() {
    oMutex.Lock();
    bPaused.store(false);
    bWantPause.store(false);
    bWantStop.store(false);
    // Unlocked before bRunning falls, since the mutex belongs to the object the owner may then
    // destroy.
    oMutex.Unlock();
    bRunning.store(false, std::memory_order_release);
}

}  // namespace EngineCore
}  // namespace Velmora

