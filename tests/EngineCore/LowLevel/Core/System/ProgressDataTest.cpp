/*
 * Checks how ProgressData records steps, notifies its callbacks and passes stop requests between a
 * parent and its children. A request goes to the last child added and returns to the parent when
 * that child is removed. The work itself has to poll IsStopRequested, which another thread may
 * set.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "EngineCore/LowLevel/Core/System/ProgressData.h"

using namespace Velmora::EngineCore;

namespace {

// A work that reports its steps the way the owners of records do.
class Work : public ProgressData {
public:
    void Step(u32 step, u32 count) { SetProgress(step, count, 1); }
    void Describe(const char* text) { SetStepText(String(text)); }
};

// The callbacks are plain functions without a context, so they leave their results in globals; the
// count is set to 0 before use.
int gProgressCalls = 0;
u32 gLastUserData = 0;
void OnProgress() { ++gProgressCalls; }
void OnProgressData(u32 userData) { gLastUserData = userData; }

TEST(ProgressData, StopReachesTheLastChildAndComesBackOnRemoval) {
    // The children outlive their parent, whose destruction stops its last child.
    Work first, second;
    Work outer;
    outer.AddProgressChild(&first);
    outer.AddProgressChild(&second);
    EXPECT_EQ(second.GetParentProgress(), &outer);
    outer.StopProgress();
    EXPECT_TRUE(second.IsStopRequested());
    EXPECT_FALSE(first.IsStopRequested());
    EXPECT_FALSE(outer.IsStopRequested());
    outer.RemoveProgressChild();
    EXPECT_TRUE(outer.IsStopRequested());
    EXPECT_EQ(outer.GetChildCount(), 1u);

    Work lonely;
    // Removing from a work without children changes nothing.
    lonely.RemoveProgressChild();
    EXPECT_FALSE(lonely.IsStopRequested());
    lonely.StopProgress();
    EXPECT_TRUE(lonely.IsStopRequested());
}

TEST(ProgressData, ResetKeepsParentAndHooks) {
    Work work;
    Work parent;
    parent.AddProgressChild(&work);
    work.SetProgressCallbacks(OnProgress, OnProgressData, 42);
    gProgressCalls = 0;
    work.Step(3, 10);
    work.Describe("loading");
    // Step and Describe notify once each.
    EXPECT_EQ(gProgressCalls, 2);
    EXPECT_EQ(gLastUserData, 42u);
    EXPECT_EQ(work.GetCurrentStep(), 3u);
    work.StopProgress();
    // A reset clears the steps and the stop request but keeps parent and callbacks, so the next
    // Step raises the count to 3.
    work.ResetProgress();
    EXPECT_EQ(work.GetCurrentStep(), 0u);
    EXPECT_EQ(work.GetStepCount(), 0u);
    EXPECT_FALSE(work.IsStopRequested());
    EXPECT_EQ(work.GetParentProgress(), &parent);
    work.Step(1, 2);
    EXPECT_EQ(gProgressCalls, 3);
}

TEST(ProgressData, AnotherThreadStopsALongWork) {
    Work work;
    std::atomic<u32> steps{0};
    std::thread worker([&] {
        // The full loop sleeps for at least 10 seconds (100000 times 100 microseconds), which
        // leaves ample time for the stop; the bound still ends the thread if no stop arrives.
        for (u32 i = 0; i < 100000 && !work.IsStopRequested(); ++i) {
            work.Step(i, 100000);
            ++steps;
            usleep(100);
        }
    });
    while (steps < 5) usleep(100);
    work.StopProgress();
    worker.join();
    EXPECT_LT(steps.load(), 100000u);
}

}  // namespace
