// The game's frame timer with a clock moved by hand: the bounds and their clamps, the sleep up to
// the minimum step, the time factor, and the trimmed mean of the recent steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class GameFrameTimerTest : public GameFrameFixture {};

TEST_F(GameFrameTimerTest, StepsAreClampedToTheBoundsAfterSleepingUpToTheMinimum) {
    struct Case {
        const char* szName;
        float fMin, fMax, fFactor;
        double fElapsed;
        float fStep;
        std::vector<u32> aSleeps;
    };
    const Case cases[] = {
        {"within the bounds", 0.0f, 0.1f, 1.0f, 0.05, 0.05f, {}},
        {"longer than the maximum", 0.0f, 0.1f, 1.0f, 0.5, 0.1f, {}},
        {"shorter than the minimum", 0.02f, 0.1f, 1.0f, 0.0125, 0.02f, {7}},
        {"maximum raised past one second", 0.0f, 5.0f, 1.0f, 3.0, 1.0f, {}},
        {"crossed bounds: the minimum wins", 0.05f, 0.02f, 1.0f, 0.03, 0.05f, {20}},
        {"scaled by the factor", 0.0f, 0.1f, 2.0f, 0.02, 0.04f, {}},
        {"negative factor: no time passes", 0.0f, 0.1f, -3.0f, 0.02, 0.0001f, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        pGame->SetMinFrameTime(c.fMin);
        pGame->SetMaxFrameTime(c.fMax);
        pGame->SetFrameTimeFactor(c.fFactor);
        aSleeps.clear();
        EXPECT_FLOAT_EQ(Step(c.fElapsed), c.fStep);
        EXPECT_EQ(aSleeps, c.aSleeps);
    }
    // The bounds' own clamps.
    pGame->SetMinFrameTime(0.0f);
    EXPECT_FLOAT_EQ(pGame->GetMinFrameTime(), 0.0001f);
    pGame->SetMaxFrameTime(5.0f);
    EXPECT_FLOAT_EQ(pGame->GetMaxFrameTime(), 1.0f);
    pGame->SetFrameTimeFactor(-1.0f);
    EXPECT_FLOAT_EQ(pGame->GetFrameTimeFactor(), 0.0f);
    // A minimum that is no number is refused; one longer than any step is a second, slept once.
    pGame->SetFrameTimeFactor(1.0f);
    pGame->SetMinFrameTime(0.02f);
    pGame->SetMinFrameTime(std::nanf(""));
    EXPECT_FLOAT_EQ(pGame->GetMinFrameTime(), 0.02f);
    for (const float seconds : {INFINITY, 5000.0f, 1e7f}) {
        pGame->SetMinFrameTime(seconds);
        EXPECT_FLOAT_EQ(pGame->GetMinFrameTime(), 1.0f) << seconds;
    }
    aSleeps.clear();
    EXPECT_FLOAT_EQ(Step(0.0), 1.0f);
    EXPECT_EQ(aSleeps, std::vector<u32>{1000});
}

TEST_F(GameFrameTimerTest, EachFrameIsMeasuredFromThePreviousOneAndAddsToTheTotal) {
    pGame->SetTotalFrameTime(-4.0f);
    EXPECT_FLOAT_EQ(pGame->GetTotalFrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(Step(0.01), 0.01f);
    EXPECT_FLOAT_EQ(Step(0.03), 0.03f);
    // A step longer than the maximum counts as the maximum.
    EXPECT_FLOAT_EQ(Step(2.0), 0.1f);
    EXPECT_NEAR(pGame->GetTotalFrameTime(), 0.14f, 1e-6f);
}

TEST_F(GameFrameTimerTest, TheAverageLeavesOutTheSmallestAndTheLargestRecentStep) {
    pGame->SetUseAverageFrameTime(true);
    ASSERT_TRUE(pGame->GetUseAverageFrameTime());
    pGame->ResetAverageFrameTimeSampleQueue(3);
    // With one or two samples nothing is left once both ends are dropped: the step stands.
    EXPECT_FLOAT_EQ(Step(0.01), 0.01f);
    EXPECT_FLOAT_EQ(Step(0.03), 0.03f);
    EXPECT_FLOAT_EQ(Step(0.02), 0.02f);
    EXPECT_FLOAT_EQ(pGame->GetAverageFrameTime(), 0.02f);
    // The oldest sample leaves a full queue: 0.03, 0.02, 0.09 average to 0.03.
    EXPECT_FLOAT_EQ(Step(0.09), 0.03f);
    // Equal samples: only the first is dropped.
    pGame->ResetAverageFrameTimeSampleQueue(4);
    for (int i = 0; i < 4; ++i) Step(0.05);
    EXPECT_FLOAT_EQ(pGame->GetAverageFrameTime(), 0.05f);
    // Without averaging the measured step is used; the average is still kept.
    pGame->SetUseAverageFrameTime(false);
    EXPECT_FLOAT_EQ(Step(0.08), 0.08f);
    EXPECT_FLOAT_EQ(pGame->GetAverageFrameTime(), 0.05f);
}

TEST_F(GameFrameTimerTest, TheSampleQueueKeepsThreeToSixtyFourSteps) {
    const struct {
        u32 iAsked, iCapacity;
    } cases[] = {{0, 3}, {1, 3}, {3, 3}, {16, 16}, {64, 64}, {100, 64}, {0xFFFFFFFF, 64}};
    for (const auto& c : cases) {
        pGame->ResetAverageFrameTimeSampleQueue(c.iAsked);
        EXPECT_EQ(pGame->GetFrameTimeSampleCapacity(), c.iCapacity) << c.iAsked;
    }
}

}  // namespace
