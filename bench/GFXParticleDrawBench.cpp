// Particle and trail vertex generation: nanoseconds per particle of each orientation writing the
// quads (96 bytes a particle) or triangle pairs (144 bytes) of 16384 particles, against a memcpy of
// the same bytes; and trail vertices per second through the device's trail draw on the null back
// end (the walk of the ring, colour ramp and width into the trail buffer, no GPU).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVertices.h"
#include "EngineCore/LowLevel/Graphics/Trails/GFXTrailDrawView.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kParticleCount = 16384;

const std::vector<GFXParticle>& BenchParticles() {
    static const std::vector<GFXParticle> particles = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        std::vector<GFXParticle> out(kParticleCount);
        for (GFXParticle& p : out) {
            p = GFXParticle();
            p.fAge = value(random) + 10.0f;
            p.vPosition = Vector3(value(random), value(random), value(random));
            p.fSize = 0.5f + value(random) * 0.01f;
            p.oColor = GFXColor(u32(random()));
            p.vVelocity = Vector3(value(random), value(random), value(random));
            p.iLife = u8(20 + random() % 200);
            p.iAngle = u16(random());
        }
        return out;
    }();
    return particles;
}

// Arguments: orientation (GFXParticleVertices::Orientation), 1 for quads or 0 for triangles.
void BM_ParticleVertices(benchmark::State& state) {
    GFXParticleVertices::Setup setup = {};
    Vector3 right, up, forward;
    GFXParticleVertices::ComputeAxes(Vector3(0.8f, 0, 0.6f), Vector3(0, 1, 0), Vector3(-0.6f, 0, 0.8f), false,
                                     Vector3(0, 1, 0), nullptr, setup.vRight, setup.vUp, setup.vForward);
    GFXParticleVertices::ComputeAspectFactors(1.5f, setup.fWidth, setup.fHeight);
    setup.fOpacity = 0.75f;
    setup.fMaxVelocityScale = 4.0f;
    setup.eOrientation = u8(state.range(0));
    setup.bQuads = state.range(1) != 0;
    const u32 bytes = kParticleCount * (setup.bQuads ? 4 : 6) * GFXParticleVertices::kVertexBytes;
    std::vector<u8> out(bytes);
    const std::vector<GFXParticle>& particles = BenchParticles();
    for (auto _ : state) {
        GFXParticleVertices::Write(setup, particles.data(), kParticleCount, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] = benchmark::Counter(
        double(kParticleCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ParticleVertices)
    ->ArgNames({"orientation", "quads"})
    ->Args({GFXParticleVertices::kBillboard, 1})
    ->Args({GFXParticleVertices::kRotated, 1})
    ->Args({GFXParticleVertices::kVelocityOriented, 1})
    ->Args({GFXParticleVertices::kVelocityScaled, 1})
    ->Args({GFXParticleVertices::kBillboard, 0})
    ->Args({GFXParticleVertices::kRotated, 0});

// The same bytes copied: the floor of writing the vertices. Argument: 1 for quads, 0 for triangles.
void BM_ParticleVerticesMemcpy(benchmark::State& state) {
    const u32 bytes = kParticleCount * (state.range(0) ? 4 : 6) * GFXParticleVertices::kVertexBytes;
    std::vector<u8> source(bytes, 0x5A), out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] = benchmark::Counter(
        double(kParticleCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ParticleVerticesMemcpy)->ArgName("quads")->Arg(1)->Arg(0);

// A trail of the argument's segments (2 vertices each) drawn on the null back end.
void BM_TrailVertices(benchmark::State& state) {
    GFXDevice device;
    Log::Enable(false);
    const bool ready = device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true);
    Log::Enable(true);
    if (!ready || !device.DrawTrailBegin()) {
        state.SkipWithError("the null device cannot start a trail run");
        return;
    }
    const u16 count = u16(state.range(0));
    std::vector<GFXPolygonTrailSegment> segments(count);
    for (u32 i = 0; i < count; ++i)
        segments[i] = {u8(0), float(i) * 0.01f, Vector3(float(i), 0, 0), Vector3(float(i), 1, 0.5f)};
    GFXTrailDrawView view = {};
    view.pSegments = segments.data();
    view.iCapacity = count;
    view.iFirst = u16(count / 3);
    view.iCount = count;
    view.iFlags = GFXTrailDrawView::kFlagTextureWrapping;
    view.oStartColor = GFXColor(0xFF8040FFu);
    view.oMiddleColor = GFXColor(0x40FF80C0u);
    view.oEndColor = GFXColor(0x2040FF00u);
    view.fEndSpacing = 0.2f;
    view.fLifeTime = float(count) * 0.01f;
    view.iMiddleTime = 100;
    for (auto _ : state) benchmark::DoNotOptimize(device.DrawTrail(view, 0.8f));
    device.DrawTrailEnd();
    device.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * count);
}
BENCHMARK(BM_TrailVertices)->ArgName("segments")->Arg(32)->Arg(1500);

}  // namespace
