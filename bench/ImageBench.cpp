// Pixel conversion and mip-level halving of a 4096x4096 image against a plain memcpy of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/ImageUtils.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kSide = 4096;

std::vector<u8> MakeImage(u32 bytesPerPixel) {
    std::vector<u8> image(static_cast<size_t>(kSide) * kSide * bytesPerPixel);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 2654435761u >> 24);
    return image;
}
}  // namespace

static void BM_ImageMemcpy(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    std::vector<u8> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMillisecond);

static void BM_ImageConvertRGBToBGRA(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(3);
    std::vector<u8> destination(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        ImageUtils::Convert(kSide, kSide, source.data(), ImageUtils::kPixelFormatR8G8B8, destination.data(),
                            ImageUtils::kPixelFormatB8G8R8A8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(destination.size()));
}
BENCHMARK(BM_ImageConvertRGBToBGRA)->Unit(benchmark::kMillisecond);

static void BM_ImageConvertARGBToRGBA(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    std::vector<u8> destination(source.size());
    for (auto _ : state) {
        ImageUtils::Convert(kSide, kSide, source.data(), ImageUtils::kPixelFormatA8R8G8B8, destination.data(),
                            ImageUtils::kPixelFormatR8G8B8A8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(destination.size()));
}
BENCHMARK(BM_ImageConvertARGBToRGBA)->Unit(benchmark::kMillisecond);

static void BM_ImageResampleHalving(benchmark::State& state) {
    const std::vector<u8> source = MakeImage(4);
    std::vector<u8> destination(source.size() / 4);
    for (auto _ : state) {
        ImageUtils::Resample(kSide, kSide, 4, source.data(), kSide / 2, kSide / 2, destination.data(), 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ImageResampleHalving)->Unit(benchmark::kMillisecond);
