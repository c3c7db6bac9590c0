// HUD action: the interpreter that runs the stream a frame at a time, the rule of commands that
// take time with its interpolation curves, and Finish.
#include <cmath>

#include "EngineCore/HighLevel/HUD/HUDAction.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr float kTimedCommandEpsilon = 0.000001f;
constexpr float kSecondsPerMillisecond = 0.001f;
constexpr float kFinishFrameTime = 9999.0f;
}  // namespace

bool HUDAction::RunOneFrame(float dt) {
    if (oStream.GetSize() == 0) return true;
    if (bPaused) return false;
    bInFrame = 1;
    const bool done = RunCommands(dt);
    bInFrame = 0;
    return done;
}

bool HUDAction::RunCommands(float dt) {
    for (;;) {
        const u32 start = oStream.GetReadOffset();
        if (start >= oStream.GetSize()) {
            fElapsed = 0.0f;
            oStream.SetReadOffset(0);
            return true;
        }
        const u8 type = oStream.GetData()[start];
        oStream.SetReadOffset(start + 1);
        // Terminators and bytes that are no command are stepped over one at a time.
        if (type < kCommandTypeCallAction || type > kCommandTypeFinishAction) continue;
        if (RunCommand(type, start, dt)) return false;
    }
}

bool HUDAction::RunCommand(u8 type, u32 start, float dt) {
    switch (type) {
        case kCommandTypeSleep: return RunSleep(start, dt);
        case kCommandTypeRestart: return RunRestart();
        case kCommandTypeCallAction: return RunCallAction(start);
        case kCommandTypeStopAction: RunStopAction(false); return false;
        case kCommandTypeFinishAction: RunStopAction(true); return false;
        case kCommandTypeStartTimer:
        case kCommandTypePauseTimer:
        case kCommandTypeStopTimer: RunTimerCommand(type); return false;
        default: break;
    }
    if (RunPropertyCommand(type) || RunTextCommand(type) || RunCursorAndMatchCommand(type) ||
        RunRegisterCommand(type) || RunMediaCommand(type) || RunEventCommand(type))
        return false;
    bool yielded = false;
    if (RunInterpolation(type, start, dt, yielded)) return yielded;
    // A command this player does not run is stepped over with its arguments.
    SkipCommandArguments();
    return false;
}

bool HUDAction::Yield(u32 start, u8 type) {
    oStream.SetReadOffset(start);
    iYieldedCommand = type;
    return true;
}

bool HUDAction::StepTimedCommand(float durationMs, u32 interpolator, bool atTarget, float dt, float& factor) {
    const float duration = durationMs * kSecondsPerMillisecond;
    if (duration > fElapsed + kTimedCommandEpsilon && !atTarget) {
        const float next = std::fmin(fElapsed + dt, duration);
        factor = ComputeDeltaFactor(interpolator, fElapsed, next, duration);
        fElapsed = next;
        return true;
    }
    fElapsed = 0.0f;
    factor = 1.0f;
    return false;
}

float HUDAction::EvaluateCurve(u32 interpolator, float x) {
    switch (interpolator) {
        case kInterpolatorTypeLinear: return x;
        case kInterpolatorTypePower2: return std::pow(x, 2.0f);
        case kInterpolatorTypePower3: return std::pow(x, 3.0f);
        case kInterpolatorTypePower4: return std::pow(x, 4.0f);
        case kInterpolatorTypeRoot2: return std::pow(x, 0.5f);
        case kInterpolatorTypeRoot3: return std::pow(x, 0.33333334f);
        case kInterpolatorTypeRoot4: return std::pow(x, 0.25f);
        default: break;
    }
    if (interpolator < kInterpolatorTypeSpring1 || interpolator > kInterpolatorTypeSpring6) return 0.0f;
    // Damped springs, faster for the higher numbers.
    const float k = 10.0f * static_cast<float>(interpolator - kInterpolatorTypeSpring1 + 1);
    const float wave = (std::sin(k * x) + std::cos(k * x)) * std::pow(10.0f, -5.0f * x);
    return 1.0f - std::fmax(-1.0f, std::fmin(1.0f, wave));
}

float HUDAction::ComputeDeltaFactor(u32 interpolator, float a, float b, float c) const {
    const float d = std::fabs(c) < kTimedCommandEpsilon ? 0.0f : 1.0f / c;
    const float from = EvaluateCurve(interpolator, a * d);
    const float to = EvaluateCurve(interpolator, b * d);
    const float left = 1.0f - from;
    return std::fabs(left) < kTimedCommandEpsilon ? 0.0f : (to - from) * (1.0f / left);
}

void HUDAction::Finish() {
    if (bInFrame) return;
    bPaused = 0;
    // A restart or a call that waits for another action (which does not run meanwhile) would
    // never end: finishing stops there.
    for (u32 step = 0; step < kFinishStepLimit; ++step) {
        iYieldedCommand = 0;
        if (RunOneFrame(kFinishFrameTime)) break;
        if (iYieldedCommand == kCommandTypeRestart || (iYieldedCommand == kCommandTypeCallAction && bWaiting)) break;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
