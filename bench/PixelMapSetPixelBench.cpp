// pixelmap.setPixel over every pixel of a locked 512 x 512 map on the null graphics device: through
// the native binding's slot in a filled native API table, through its script twin in a Lua loop, and
// as GFXPixelMap::SetPixel called directly with the converted values.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;

namespace {

// The Lua loop in the script twin spells its bounds out as 511; change them together with this.
constexpr u16 kSetPixelSide = 512;
constexpr int kSetPixelCount = kSetPixelSide * kSetPixelSide;

// A running game with its native table, and a locked map held by a pixel map handle.
class PixelMapHandleSetup {
public:
    // oNative is a member, so it is constructed before this body asks the kernel for its device.
    // Any early return leaves oHandle zeroed, which IsReady reports.
    PixelMapHandleSetup() {
        GFXDevice& device = *Kernel::GetInstance()->GetGFXDevice();
        if (!oNative.Stack() || !device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
            return;
        // Set after the device's Init and before Resize asks for a map of this side.
        device.oCaps.iMaxTextureSize = kSetPixelSide;
        if (!GFXPixelMap::Create(&pMap) || !pMap->Resize(kSetPixelSide, kSetPixelSide) || !pMap->Lock()) return;
        oHandle = oNative.Handle(AIStack::kHandlePixelMap, pMap);
    }
    // This body runs before the members are destroyed, so the map is released while oNative still
    // exists. pMap stays null if creation failed.
    ~PixelMapHandleSetup() {
        if (pMap) pMap->Release();
    }
    // The handle is made last, so its tag shows that every earlier step succeeded.
    bool IsReady() const { return oHandle.iTag == KVEX::AIVariable::kTagHandle; }
    const Velmora::Bench::NativeSetup& Native() const { return oNative; }
    const KVEX::AIVariable& GetHandle() const { return oHandle; }
    GFXPixelMap& Map() { return *pMap; }

private:
    Velmora::Bench::NativeSetup oNative;
    GFXPixelMap* pMap = nullptr;
    KVEX::AIVariable oHandle = {};
};

void BM_PixelMapSetPixelThroughSlot(benchmark::State& bench) {
    PixelMapHandleSetup setup;
    const KVEX::AINativeFunction setPixel = setup.Native().Find("pixelmap", "setPixel");
    if (!setup.IsReady() || !setPixel) return bench.SkipWithError("no pixel map or no slot");
    // Argument order is handle, x, y, then red, green, blue and alpha, 7 in all. The handle and
    // colour are set once; the loops rewrite only slots 1 and 2.
    KVEX::AIVariable args[7] = {setup.GetHandle()};
    const float colour[4] = {200.0f, 100.0f, 50.0f, 255.0f};
    for (int i = 0; i < 4; ++i) args[3 + i].SetNumberValue(colour[i]);
    for (auto _ : bench) {
        for (int y = 0; y < kSetPixelSide; ++y) {
            args[2].SetNumberValue(static_cast<float>(y));
            for (int x = 0; x < kSetPixelSide; ++x) {
                // The slot takes its numbers as floats, so the conversion of x is part of the
                // measured cost, and that of y is paid once per row.
                args[1].SetNumberValue(static_cast<float>(x));
                setPixel(7, args, nullptr);
            }
        }
        benchmark::ClobberMemory();
    }
    // One item is one pixel set, 512 * 512 = 262,144 per pass, in all three cases, so their rates
    // compare directly.
    bench.SetItemsProcessed(bench.iterations() * kSetPixelCount);
}
BENCHMARK(BM_PixelMapSetPixelThroughSlot)->Unit(benchmark::kMillisecond);

void BM_PixelMapSetPixelScriptTwin(benchmark::State& bench) {
    PixelMapHandleSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no pixel map");
    // Only the handle's number goes into the Lua state; setup owns the map and must outlive the
    // loop.
    lua_State* state = Velmora::Bench::NewHandleCallState(AIScriptAPI_pixelmap_setPixel, setup.GetHandle().iHandle);
    Velmora::Bench::RunCallLoop(bench, state,
                                "local f, h = f, h for y = 0, 511 do for x = 0, 511 do"
                                " f ( h, x, y, 200, 100, 50, 255 ) end end",
                                kSetPixelCount);
}
BENCHMARK(BM_PixelMapSetPixelScriptTwin)->Unit(benchmark::kMillisecond);

void BM_PixelMapSetPixelDirect(benchmark::State& bench) {
    PixelMapHandleSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no pixel map");
    GFXPixelMap& map = setup.Map();
    // The colour is built once outside the loop, so this case leaves out argument conversion and
    // handle lookup and gives the floor for the other two.
    const GFXColor colour(200, 100, 50, 255);
    for (auto _ : bench) {
        for (u16 y = 0; y < kSetPixelSide; ++y)
            for (u16 x = 0; x < kSetPixelSide; ++x) map.SetPixel(x, y, colour);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kSetPixelCount);
}
BENCHMARK(BM_PixelMapSetPixelDirect)->Unit(benchmark::kMillisecond);

}  // namespace
