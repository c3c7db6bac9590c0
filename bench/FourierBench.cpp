// The engine's inverse 2D FFT and audio magnitude FFT against FFTW's single-precision transforms.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/FFTransform.h"
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"

using namespace Velmora::EngineCore;

namespace {

// The fixed seed gives the same values on every call, so for one size the engine and FFTW
// transform identical input.
std::vector<float> RandomFloats(size_t count) {
    std::mt19937 random(9);
    std::normal_distribution<float> normal;
    std::vector<float> values(count);
    for (float& v : values) v = normal(random);
    return values;
}

// Two random bytes for each sample, so the samples spread over the whole signed 16-bit range.
std::vector<u8> RandomSamples16(size_t count) {
    std::mt19937 random(5);
    std::vector<u8> bytes(2 * count);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

void BM_EngineInverse2D(benchmark::State& state) {
    const s32 n = static_cast<s32>(state.range(0));
    // Each complex point is a real and an imaginary float side by side, which is what lets the
    // array be read as Vector2: n = 64 takes 8192 floats for 4096 points.
    const std::vector<float> grid = RandomFloats(2 * n * n);
    IFFTransform transform;
    transform.Initialize(n);
    transform.SetSource(reinterpret_cast<const Vector2*>(grid.data()));
    for (auto _ : state) {
        transform.Execute();
        benchmark::DoNotOptimize(transform.GetValue(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_EngineInverse2D)->Arg(64)->Arg(128)->Arg(256);

// FFTW's complex backward 2D transform, out of place like the engine's (source kept intact).
void BM_FftwInverse2D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> grid = RandomFloats(2 * n * n);
    fftwf_complex* in = fftwf_alloc_complex(n * n);
    fftwf_complex* out = fftwf_alloc_complex(n * n);
    // Planning with FFTW_MEASURE runs trial transforms that overwrite both arrays, so the input
    // must be filled after this line, not before.
    fftwf_plan plan = fftwf_plan_dft_2d(n, n, in, out, FFTW_BACKWARD, FFTW_MEASURE);
    for (int i = 0; i < n * n; ++i) {
        in[i][0] = grid[2 * i];
        in[i][1] = grid[2 * i + 1];
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_FftwInverse2D)->Arg(64)->Arg(128)->Arg(256);

void BM_EngineAudioMagnitude(benchmark::State& state) {
    const s32 n = static_cast<s32>(state.range(0));
    const std::vector<u8> bytes = RandomSamples16(n);
    FFTransform transform;
    transform.Init(44100, 2048);
    for (auto _ : state) {
        // Built anew for each pass, so every transform starts from the same state at the first
        // sample, whatever the call does to the block.
        FFTSampleIter block{0, bytes.data(), static_cast<s32>(bytes.size()), 2, 0, 0};
        transform.fftTransformMag(block, false);
        benchmark::DoNotOptimize(transform.GetOutput()[1]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineAudioMagnitude)->Arg(1024);

// The same job with FFTW: convert the 16-bit samples, real-to-complex transform, scaled magnitudes.
void BM_FftwAudioMagnitude(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<u8> bytes = RandomSamples16(n);
    float* in = fftwf_alloc_real(n);
    // A real transform of n samples yields n / 2 + 1 bins, 513 for 1024. The output must hold them
    // all, though the last one is not turned into a magnitude.
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    std::vector<float> magnitudes(n / 2);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        // Joins the bytes low first and reinterprets the result as signed: 0x34, 0x12 becomes
        // 4660, and 0xFF, 0xFF becomes -1. The conversion lies inside the timed loop, and it also
        // replaces what planning left in the input.
        for (int i = 0; i < n; ++i) in[i] = static_cast<s16>(static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        fftwf_execute(plan);
        // Bin 0 has no mirrored partner, so it is divided by n alone. The other bins are doubled
        // for the half of the spectrum that is not stored: a cosine of amplitude A on bin k gives
        // A * n / 2, which scales back to A.
        magnitudes[0] = std::hypot(out[0][0], out[0][1]) / n;
        for (int k = 1; k < n / 2; ++k)
            magnitudes[k] = 2 * std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) / n;
        benchmark::DoNotOptimize(magnitudes[1]);
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_FftwAudioMagnitude)->Arg(1024);

}  // namespace
