// The hud package's text rows in the running demo game, on 1,000 labels of the default user's HUD:
// setLabelText giving each label a new text twice a round (each call stores the text), or the
// text it already has (each call only compares), from a Lua loop run as the model Hero's handler
// and through the row's native slot from a C++ loop. Items are calls.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kLabels = 1000;

using HUDTextSetup = Velmora::Bench::HUDBenchSetup;

const std::string kLabelTexts =
    "function benchTextFill ( ) local h = application.getCurrentUser ( ) for i = 1, " + std::to_string(kLabels) +
    " do hud.newComponent ( h, hud.kComponentTypeLabel ) end return hud.getComponentCount ( h ) end "
    "local function setAll ( a, b ) local h = application.getCurrentUser ( ) for i = 0, " +
    std::to_string(kLabels - 1) +
    " do local l = hud.getComponentAt ( h, i ) hud.setLabelText ( l, a ) hud.setLabelText ( l, b ) end "
    "return hud.getLabelText ( hud.getComponentAt ( h, 0 ) ) == b and 1 or 0 end "
    "function benchTextChanged ( ) return setAll ( 'Score: 1200', 'Score: 1250' ) end "
    "function benchTextSame ( ) return setAll ( 'Score: 1250', 'Score: 1250' ) end";

void RunScript(benchmark::State& bench, const char* function) {
    HUDTextSetup setup;
    if (!setup.User() || !setup.Define(kLabelTexts) ||
        setup.Demo().CallAsHero("benchTextFill") != static_cast<double>(kLabels) ||
        setup.Demo().CallAsHero(function) != 1.0)
        return bench.SkipWithError("the rows do not reach the labels");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero(function));
    bench.SetItemsProcessed(bench.iterations() * 2 * kLabels);
}

void BM_HUDSetLabelTextChangedScript(benchmark::State& bench) { RunScript(bench, "benchTextChanged"); }
void BM_HUDSetLabelTextSameScript(benchmark::State& bench) { RunScript(bench, "benchTextSame"); }

void BM_HUDSetLabelTextChangedNative(benchmark::State& bench) {
    HUDTextSetup setup;
    const KVEX::AINativeFunction set = setup.User() ? setup.Slot("setLabelText") : nullptr;
    if (!set || !setup.Define(kLabelTexts) || setup.Demo().CallAsHero("benchTextFill") != static_cast<double>(kLabels))
        return bench.SkipWithError("hud.setLabelText has no slot");
    HUDTree* tree = setup.User()->GetHUDTree();
    AIStack* stack = setup.Stack();
    // The two texts copied into the native string pool once.
    KVEX::AIVariable first[2] = {}, second[2] = {};
    first[1].SetStringValue("Score: 1200");
    second[1].SetStringValue("Score: 1250");
    for (auto _ : bench) {
        for (u32 i = 0; i < tree->GetElementCount(); ++i) {
            first[0].SetHandleValue(
                stack->CreateTemporaryHandle(AIStack::kHandleHUDComponent, tree->GetElementAt(i), false));
            second[0] = first[0];
            set(2, first, nullptr);
            set(2, second, nullptr);
        }
        stack->ClearTemporaryHandles();
    }
    if (tree->GetElementAt(0)->GetText() != String("Score: 1250")) bench.SkipWithError("the texts were not set");
    bench.SetItemsProcessed(bench.iterations() * 2 * kLabels);
}

}  // namespace

BENCHMARK(BM_HUDSetLabelTextChangedScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDSetLabelTextSameScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDSetLabelTextChangedNative)->Unit(benchmark::kMicrosecond);
