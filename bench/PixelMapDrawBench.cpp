// Pixel map drawing on the null graphics device: drawRectangle filling a locked 1024 x 1024 map
// with a half-transparent colour under each blend mode (0 decal to 5 decal lowering alpha),
// against a plain loop writing the same 4 MiB of canvas entries.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u16 kSide = 1024;
constexpr u32 kFill = 0xC8643280u;  // R 200, G 100, B 50, A 128

// A started kernel with a null device and a locked kSide x kSide pixel map.
class LockedPixelMap {
public:
    LockedPixelMap() {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime) &&
                 kernel->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true);
        if (!bReady) return;
        kernel->GetGFXDevice()->oCaps.iMaxTextureSize = kSide;
        bReady = GFXPixelMap::Create(&pMap) && pMap->Resize(kSide, kSide) && pMap->Lock();
    }
    ~LockedPixelMap() {
        if (pMap) pMap->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool Ready() const { return bReady; }
    GFXPixelMap& Map() { return *pMap; }

private:
    bool bReady = false;
    GFXPixelMap* pMap = nullptr;
};

}  // namespace

static void BM_PixelMapFillPlainLoop(benchmark::State& state) {
    std::vector<u32> canvas(static_cast<size_t>(kSide) * kSide);
    // The canvas escapes, so that the stores are kept.
    benchmark::DoNotOptimize(canvas.data());
    for (auto _ : state) {
        for (u32& entry : canvas) entry = __builtin_bswap32(kFill);  // the canvas keeps red lowest
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(canvas.size() * sizeof(u32)));
}
BENCHMARK(BM_PixelMapFillPlainLoop)->Unit(benchmark::kMillisecond);

// The argument is the blend mode.
static void BM_PixelMapDrawRectangle(benchmark::State& state) {
    LockedPixelMap setup;
    if (!setup.Ready()) {
        state.SkipWithError("no pixel map on the null device");
        return;
    }
    GFXPixelMap& map = setup.Map();
    map.SetBlendMode(static_cast<u8>(state.range(0)));
    map.SetPenMode(0);
    map.SetFillMode(1);
    map.SetFillColor(GFXColor(kFill));
    for (auto _ : state) {
        map.DrawRectangle(0, 0, kSide - 1, kSide - 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * sizeof(u32));
}
BENCHMARK(BM_PixelMapDrawRectangle)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
