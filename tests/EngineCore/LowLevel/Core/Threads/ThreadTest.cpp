/*
 * Runs Thread, its Mutex and Timer against real threads and the real clock. CountingWorker counts
 * turns until a stop is requested and offers one pause point per turn, so a request takes effect
 * only when its loop next looks. The test thread therefore issues requests and polls the outcome
 * through WaitFor rather than expecting it at once. Workers live on the test's stack, so a test
 * that starts one waits for its end before returning.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

using namespace Velmora::EngineCore;

namespace {

// Polls a condition every millisecond for up to a minute.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        usleep(1000);
    }
    // One last look after the deadline, so a change during the final sleep still counts.
    return condition();
}

// A worker that counts its loop turns and its runs.
class CountingWorker : public Thread {
public:
    std::atomic<int> iTurns{0};
    std::atomic<int> iRuns{0};

protected:
    int Run() override {
        ++iRuns;
        // A stop already pending on entry ends the run with 0 and no turn counted.
        if (GetWantStop()) return 0;
        while (!GetWantStop()) {
            ++iTurns;
            usleep(100);
            // A paused worker is held here, between two increments, which is why iTurns stands
            // still during a pause.
            CheckWantPause();
        }
        return 7;
    }
};

// A failed ASSERT leaves only this helper; the calling test carries on.
void StopAndWait(Thread& thread) {
    thread.SetWantStop();
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
}

TEST(Thread, StartPauseResumeStopAndStartAgain) {
    CountingWorker worker;
    // Taken before the start, so the later checks hold whatever other threads are running.
    const u32 runningBefore = Thread::GetRunningThreadCount();
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return worker.iTurns > 0; }));
    EXPECT_TRUE(worker.Start());  // already running: no second thread
    EXPECT_EQ(Thread::GetRunningThreadCount(), runningBefore + 1);

    worker.SetWantPause();
    ASSERT_TRUE(WaitFor([&] { return worker.IsPaused(); }));
    EXPECT_FALSE(worker.GetWantPause());
    const int pausedAt = worker.iTurns;
    // At roughly 100 microseconds a turn, 20 ms is time for many turns, so a worker that had not
    // really paused would show.
    usleep(20000);
    EXPECT_EQ(worker.iTurns, pausedAt);

    worker.Resume();
    ASSERT_TRUE(WaitFor([&] { return worker.iTurns > pausedAt; }));
    EXPECT_FALSE(worker.IsPaused());

    worker.SetWantPause();
    ASSERT_TRUE(WaitFor([&] { return worker.IsPaused(); }));
    StopAndWait(worker);  // a stop wakes a paused worker
    EXPECT_FALSE(worker.IsPaused());
    EXPECT_FALSE(worker.GetWantPause());
    // A stop request left over here would make the next Run return at its first check.
    EXPECT_FALSE(worker.GetWantStop());
    EXPECT_EQ(worker.iRuns, 1);
    // Polled because the count may drop slightly later than IsRunning does.
    EXPECT_TRUE(WaitFor([&] { return Thread::GetRunningThreadCount() == runningBefore; }));

    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(WaitFor([&] { return worker.iRuns == 2; }));
    StopAndWait(worker);
}

TEST(Thread, PauseRequestIgnoredOnceStopIsRequested) {
    CountingWorker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(WaitFor([&] { return worker.iTurns > 0; }));
    worker.SetWantStop();
    worker.SetWantPause();
    EXPECT_FALSE(worker.GetWantPause());
    ASSERT_TRUE(WaitFor([&] { return !worker.IsRunning(); }));
    EXPECT_FALSE(worker.IsPaused());
}

TEST(Thread, RecordedSettings) {
    CountingWorker worker;
    worker.SetName(std::string(100, 'n').c_str());
    EXPECT_EQ(std::string(worker.GetName()), std::string(63, 'n'));
    // Priorities are clamped to -1..1: 2 becomes 1, -5 becomes -1, and -0.5 is kept.
    worker.SetPriority(2.0f);
    EXPECT_EQ(worker.GetPriority(), 1.0f);
    worker.SetPriority(-5.0f);
    EXPECT_EQ(worker.GetPriority(), -1.0f);
    worker.SetPriority(-0.5f);
    EXPECT_EQ(worker.GetPriority(), -0.5f);
    worker.SetProcessor(3);
    EXPECT_EQ(worker.GetProcessor(), 3u);
}

TEST(ThreadMutex, TryLockFailsWhileAnotherThreadHoldsIt) {
    Thread::Mutex mutex;
    mutex.Lock();
    bool took = true;
    // The attempt needs a second thread, since a recursive lock would let its owner in again.
    std::thread other([&] { took = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(took);
    mutex.Unlock();
    std::thread again([&] {
        took = mutex.TryLock();
        if (took) mutex.Unlock();
    });
    again.join();
    EXPECT_TRUE(took);
}

TEST(Thread, CallingThreadIdentity) {
    void* mainId = Thread::GetCallingThreadID();
    void* otherId = nullptr;
    std::thread other([&] { otherId = Thread::GetCallingThreadID(); });
    other.join();
    EXPECT_EQ(mainId, Thread::GetCallingThreadID());
    EXPECT_NE(mainId, otherId);
}

TEST(Timer, ElapsedIsPositiveAndGrowsFromTheSameStart) {
    Timer timer;
    timer.Reset();
    timer.Update();
    EXPECT_GE(timer.GetElapsed(), 1e-10f);
    const float first = timer.GetElapsed();
    usleep(2000);
    timer.Update();
    // Update measures from the last Reset, not from the previous Update, so the 2 ms sleep adds to
    // the first reading.
    EXPECT_GT(timer.GetElapsed(), first);
    EXPECT_GE(timer.GetElapsed(), 0.0019f);
    for (int i = 0; i < 500; ++i) timer.Update();  // past a re-read of the tick ratio
    EXPECT_GE(timer.GetElapsed(), 0.0019f);
    EXPECT_LT(timer.GetElapsed(), 60.0f);
    timer.Reset();
    EXPECT_EQ(timer.GetElapsed(), 0.0f);
}

}  // namespace
