// Rotation curves read at random frame positions: a 1,000-key curve's interval search and blend,
// the baked read of the same curve (one key per frame, read by index), and a bare loop of glm's
// slerp over the same key pairs and fractions as the yardstick of the blend alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimCurve.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kKeyCount = 1000;
constexpr u32 kFrameStep = 4;
constexpr u32 kLastFrame = (kKeyCount - 1) * kFrameStep;
constexpr size_t kPositionCount = 4096;

struct RotationCurves {
    AnimCurve oCurve;
    AnimCurve oBaked;
    std::vector<float> aPositions;

    RotationCurves() {
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        oCurve.SetKeyType(AnimCurve::kKeyTypeQuaternion);
        oCurve.ReserveKeys(kKeyCount);
        for (u32 i = 0; i < kKeyCount; ++i) {
            const float x = unit(engine), y = unit(engine), z = unit(engine), w = unit(engine);
            oCurve.AddKey(i * kFrameStep, Quaternion(x, y, z, w));
        }
        oBaked.SetKeyType(AnimCurve::kKeyTypeQuaternion);
        oBaked.ReserveKeys(kLastFrame + 1);
        for (u32 frame = 0; frame <= kLastFrame; ++frame) {
            Quaternion q;
            oCurve.EvaluateInternal(float(frame), q);
            oBaked.AddKey(frame, q);
        }
        oBaked.SetBaked(0, kLastFrame);
        std::uniform_real_distribution<float> position(0.0f, float(kLastFrame));
        for (size_t i = 0; i < kPositionCount; ++i) aPositions.push_back(position(engine));
    }
};

const RotationCurves& Curves() {
    static const RotationCurves curves;
    return curves;
}

// Reads the curve at the random positions, one per iteration.
void ReadAtRandomPositions(benchmark::State& state, const AnimCurve& curve) {
    const std::vector<float>& positions = Curves().aPositions;
    size_t i = 0;
    for (auto _ : state) {
        Quaternion q;
        curve.EvaluateInternal(positions[i++ & (kPositionCount - 1)], q);
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AnimCurveEvaluate(benchmark::State& state) { ReadAtRandomPositions(state, Curves().oCurve); }
BENCHMARK(BM_AnimCurveEvaluate);

void BM_AnimCurveEvaluateBaked(benchmark::State& state) { ReadAtRandomPositions(state, Curves().oBaked); }
BENCHMARK(BM_AnimCurveEvaluateBaked);

// The same key pairs and fractions as the curve's reads, found beforehand: the blend without search.
void BM_GlmSlerpSameKeyPairs(benchmark::State& state) {
    const RotationCurves& curves = Curves();
    struct Pair {
        glm::quat a, b;
        float s;
    };
    std::vector<Pair> pairs;
    for (const float t : curves.aPositions) {
        const u32 lower = std::min(u32(t) / kFrameStep, kKeyCount - 2);
        Quaternion a, b;
        curves.oCurve.GetKeyValueAt(lower, a);
        curves.oCurve.GetKeyValueAt(lower + 1, b);
        const float s = (t - float(lower * kFrameStep)) / float(kFrameStep);
        pairs.push_back({glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), s});
    }
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ & (kPositionCount - 1)];
        glm::quat q = glm::slerp(p.a, p.b, p.s);
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlmSlerpSameKeyPairs);

}  // namespace
