// Frame conversion of the movie resource at 640 x 480 and 1280 x 720, against libswscale's
// yuv420p to RGBA conversion of the same planes (both full range, no scaling): the ratio of the
// two times is the figure to watch.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <vector>

#include "EngineCore/HighLevel/Movie/MOVFrameConverter.h"

using namespace Velmora::EngineCore;

namespace {

// Times the conversion of one planar YCbCr picture to four bytes a pixel, once through
// MOVFrameConverter and once through libswscale. Both benchmarks build the same Frame from their
// width and height arguments, so they read identical planes and their item rates compare directly.
// The chroma planes are halved by integer division, so the sizes must be even; aCr takes its size
// from aCb and must stay declared after it.
struct Frame {
    int iWidth, iHeight;
    std::vector<u8> aY, aCb, aCr, aOut;
    Frame(int width, int height)
        : iWidth(width),
          iHeight(height),
          aY(static_cast<size_t>(width) * height),
          aCb(static_cast<size_t>(width / 2) * (height / 2)),
          aCr(aCb.size()),
          aOut(static_cast<size_t>(width) * height * 4) {
        // The shifted term changes the pattern every 512 samples: sample 0 gives 0, sample 512
        // gives 1.
        for (size_t i = 0; i < aY.size(); ++i) aY[i] = static_cast<u8>((i * 7) ^ (i >> 9));
        for (size_t i = 0; i < aCb.size(); ++i) {
            aCb[i] = static_cast<u8>(i * 3);
            // The unsigned subtraction wraps below zero and the cast keeps the low byte, so i = 52
            // gives 251.
            aCr[i] = static_cast<u8>(255 - i * 5);
        }
    }
};

void BM_MovieFrameConversion(benchmark::State& state) {
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const MOVFrameConverter::Planes planes = {frame.aY.data(), frame.aCb.data(), frame.aCr.data(), frame.iWidth,
                                              frame.iWidth / 2, 1, 1};
    const MOVFrameConverter::Layout layout = MOVFrameConverter::GetLayout(3, 4);
    for (auto _ : state) {
        MOVFrameConverter::Convert(planes, static_cast<u32>(frame.iWidth), static_cast<u32>(frame.iHeight),
                                   frame.aOut.data(), static_cast<u32>(frame.iWidth) * 4, layout);
        benchmark::DoNotOptimize(frame.aOut.data());
    }
    // Items are pixels: 307,200 an iteration at 640 x 480.
    state.SetItemsProcessed(state.iterations() * frame.iWidth * frame.iHeight);
}
BENCHMARK(BM_MovieFrameConversion)->Args({640, 480})->Args({1280, 720});

void BM_SwscaleFrameConversion(benchmark::State& state) {
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Created before the loop so that its set-up is not timed; the YUVJ format is the full-range
    // one.
    SwsContext* context = sws_getContext(frame.iWidth, frame.iHeight, AV_PIX_FMT_YUVJ420P, frame.iWidth,
                                         frame.iHeight, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!context) {
        state.SkipWithError("libswscale has no context for this conversion");
        return;
    }
    const u8* source[3] = {frame.aY.data(), frame.aCb.data(), frame.aCr.data()};
    // Rows are packed without padding, so each stride equals its plane's width.
    const int sourceStrides[3] = {frame.iWidth, frame.iWidth / 2, frame.iWidth / 2};
    u8* target[1] = {frame.aOut.data()};
    const int targetStrides[1] = {frame.iWidth * 4};
    for (auto _ : state) {
        sws_scale(context, source, sourceStrides, 0, frame.iHeight, target, targetStrides);
        benchmark::DoNotOptimize(frame.aOut.data());
    }
    sws_freeContext(context);
    state.SetItemsProcessed(state.iterations() * frame.iWidth * frame.iHeight);
}
BENCHMARK(BM_SwscaleFrameConversion)->Args({640, 480})->Args({1280, 720});

}  // namespace
