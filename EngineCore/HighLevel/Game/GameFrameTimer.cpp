// Game: the frame timer. Each frame measures the time since the previous one, scaled by the time
// factor, sleeps up to the minimum step, clamps the step and keeps a trimmed mean of the recent
// steps (the smallest and the largest left out).
#include <unistd.h>

#include <cfloat>

#include "EngineCore/HighLevel/Game/Game.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kLowestMinFrameTime = 0.0001f;
const float kHighestMaxFrameTime = 1.0f;
const u32 kFewestSamples = 3;
const u32 kMostSamples = 64;
}  // namespace

void Game::SetMinFrameTime(float seconds) {
    // No step is longer than the highest maximum, and a minimum that is no number is none.
    if (seconds != seconds) return;
    if (seconds > kHighestMaxFrameTime) seconds = kHighestMaxFrameTime;
    fMinFrameTime = seconds > kLowestMinFrameTime ? seconds : kLowestMinFrameTime;
}

void Game::SetMaxFrameTime(float seconds) {
    fMaxFrameTime = seconds < kHighestMaxFrameTime ? seconds : kHighestMaxFrameTime;
}

void Game::SetTotalFrameTime(float seconds) { fTotalFrameTime = seconds > 0.0f ? seconds : 0.0f; }

void Game::SetFrameTimeFactor(float factor) { fFrameTimeFactor = factor > 0.0f ? factor : 0.0f; }

void Game::SetUseAverageFrameTime(bool use) {
    iFrameTimeFlags = use ? (iFrameTimeFlags | kFrameTimeFlagUseAverage)
                          : (iFrameTimeFlags & static_cast<u8>(~kFrameTimeFlagUseAverage));
}

void Game::ResetAverageFrameTimeSampleQueue(u32 capacity) {
    if (capacity > kMostSamples) capacity = kMostSamples;
    if (capacity < kFewestSamples) capacity = kFewestSamples;
    qFrameTimeSamples.SetCapacity(capacity);
}

void Game::SetFrameClock(FrameClock clock, FrameSleep sleep, void* owner) {
    oFrameClock.Set(clock, owner);
    oFrameSleep.Set(sleep, owner);
    RestartFrameTimer();
}

float Game::MeasureFrameTime() {
    if (oFrameClock) return static_cast<float>(oFrameClock() - fFrameClockStart);
    oFrameTimer.Update();
    return oFrameTimer.GetElapsed();
}

void Game::RestartFrameTimer() {
    if (oFrameClock)
        fFrameClockStart = oFrameClock();
    else
        oFrameTimer.Reset();
}

void Game::UpdateFrameTimer() {
    const float measured = MeasureFrameTime() * fFrameTimeFactor;
    fFrameTime = measured;
    if (fMinFrameTime > measured) {
        const u32 milliseconds = static_cast<u32>((fMinFrameTime - measured) * 1000.0f);
        if (oFrameSleep)
            oFrameSleep(milliseconds);
        else
            usleep(static_cast<useconds_t>(u64(milliseconds) * 1000));
    }
    // The minimum is applied last: it wins when the bounds cross.
    const float bounded = measured < fMaxFrameTime ? measured : fMaxFrameTime;
    fFrameTime = bounded > fMinFrameTime ? bounded : fMinFrameTime;
    fTotalFrameTime += fFrameTime;
    RestartFrameTimer();
    if (qFrameTimeSamples.GetCapacity() != 0) {
        if (qFrameTimeSamples.IsFull()) qFrameTimeSamples.Pop();
        qFrameTimeSamples.Push(fFrameTime);
    }
    ComputeAverageFrameTime();
    if (iFrameTimeFlags & kFrameTimeFlagUseAverage) fFrameTime = fAverageFrameTime;
}

void Game::ComputeAverageFrameTime() {
    const u32 count = qFrameTimeSamples.GetCount();
    fAverageFrameTime = fFrameTime;
    if (qFrameTimeSamples.GetCapacity() == 0 || count == 0) return;
    // The first occurrence of the smallest and of the largest sample are left out (both may be
    // the same sample).
    float lowest = FLT_MAX, highest = FLT_MIN;
    u32 lowestIndex = kInvalidIndex, highestIndex = kInvalidIndex;
    for (u32 i = 0; i < count; ++i) {
        const float sample = *qFrameTimeSamples.ItemAt(i);
        if (sample < lowest) {
            lowest = sample;
            lowestIndex = i;
        }
        if (sample > highest) {
            highest = sample;
            highestIndex = i;
        }
    }
    float sum = 0.0f;
    u32 kept = 0;
    for (u32 i = 0; i < count; ++i) {
        if (i == lowestIndex || i == highestIndex) continue;
        sum += *qFrameTimeSamples.ItemAt(i);
        ++kept;
    }
    if (kept != 0) fAverageFrameTime = sum / static_cast<float>(kept);
}

}  // namespace EngineCore
}  // namespace Velmora
