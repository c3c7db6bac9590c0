// The hud package's component rows per frame in the running demo game, on the default user's HUD
// of 1,000 components: setComponentPosition on each of them for 10 frames, from a Lua loop run as
// the model Hero's handler (the handles read once per call), through the row's native slot from a
// C++ loop (the handles made once per round and cleared after it, as the end of a script call
// clears them), and HUDElement's setter called directly. Items are positions set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kPlacedComponents = 1000;
constexpr int kPlacingFrames = 10;

// The demo's default user's HUD filled with pictures.
class HUDComponentSetup : public Velmora::Bench::HUDBenchSetup {
public:
    HUDComponentSetup() {
        HUDTree* tree = User() ? User()->GetHUDTree() : nullptr;
        for (int i = 0; tree && i < kPlacedComponents; ++i) {
            if (HUDElement* component = tree->CreateElement(HUDElement::kTypePicture, nullptr))
                aComponents.push_back(component);
        }
    }
    // False when the HUD could not be filled.
    bool IsFilled() const { return aComponents.size() == size_t(kPlacedComponents); }
    const std::vector<HUDElement*>& Components() const { return aComponents; }

private:
    std::vector<HUDElement*> aComponents;
};

// Returns the last x position read back, which the frames leave at 10 + frames - 1.
const std::string kPlaceScript =
    "function benchHUDPlace ( ) local h = application.getCurrentUser ( ) local n = hud.getComponentCount ( h ) "
    "local t = { } for i = 1, n do t[i] = hud.getComponentAt ( h, i - 1 ) end for f = 1, " +
    std::to_string(kPlacingFrames) +
    " do for i = 1, n do hud.setComponentPosition ( t[i], 10 + f - 1, i * 0.05 ) end end "
    "return hud.getComponentPosition ( t[n] ) end";

void BM_HUDSetComponentPositionScript(benchmark::State& bench) {
    HUDComponentSetup setup;
    const double last = 10 + kPlacingFrames - 1;
    if (!setup.IsFilled() || !setup.Define(kPlaceScript) ||
        std::fabs(setup.Demo().CallAsHero("benchHUDPlace") - last) > 1e-3)
        return bench.SkipWithError("the loop does not place the default user's components");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchHUDPlace"));
    bench.SetItemsProcessed(bench.iterations() * kPlacingFrames * kPlacedComponents);
}

void BM_HUDSetComponentPositionNative(benchmark::State& bench) {
    HUDComponentSetup setup;
    const KVEX::AINativeFunction place = setup.IsFilled() ? setup.Slot("setComponentPosition") : nullptr;
    if (!place) return bench.SkipWithError("hud.setComponentPosition has no slot");
    AIStack* stack = setup.Stack();
    std::vector<u32> handles(kPlacedComponents);
    for (auto _ : bench) {
        for (int i = 0; i < kPlacedComponents; ++i)
            handles[i] = stack->CreateTemporaryHandle(AIStack::kHandleHUDComponent, setup.Components()[i], false);
        KVEX::AIVariable args[3] = {};
        for (int f = 0; f < kPlacingFrames; ++f) {
            args[1].SetNumberValue(float(10 + f));
            for (int i = 0; i < kPlacedComponents; ++i) {
                args[0].SetHandleValue(handles[i]);
                args[2].SetNumberValue(float(i + 1) * 0.05f);
                place(3, args, nullptr);
            }
        }
        stack->ClearTemporaryHandles();
    }
    if (setup.Components().back()->GetPosition().x != AIScriptAPIHUDUnits::PositionToHUD(10 + kPlacingFrames - 1))
        bench.SkipWithError("the components were not placed");
    bench.SetItemsProcessed(bench.iterations() * kPlacingFrames * kPlacedComponents);
}

void BM_HUDSetComponentPositionDirect(benchmark::State& bench) {
    HUDComponentSetup setup;
    if (!setup.IsFilled()) return bench.SkipWithError("the default user's HUD is not filled");
    for (auto _ : bench) {
        for (int f = 0; f < kPlacingFrames; ++f) {
            for (int i = 0; i < kPlacedComponents; ++i)
                setup.Components()[i]->SetPosition(
                    AIScriptAPIHUDUnits::PointToHUD(float(10 + f), float(i + 1) * 0.05f));
        }
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kPlacingFrames * kPlacedComponents);
}

}  // namespace

BENCHMARK(BM_HUDSetComponentPositionScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDSetComponentPositionNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDSetComponentPositionDirect)->Unit(benchmark::kMillisecond);
