// The hud package's list selection rows in the running demo game, on a 10,000-item list of the
// default user's HUD: selecting then deselecting every item with two calls of selectListAllItems
// against 20,000 calls of selectListItemAt doing the same, each from a Lua loop run as the model
// Hero's handler and through the rows' native slots from a C++ loop; and selectListAllItems on a
// single-selection list, which ends with the last item alone selected in one pass. Items are
// list items visited.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kItems = 10000;

using HUDListSetup = Velmora::Bench::HUDBenchSetup;

const std::string kList =
    "function benchListFill ( bSingle ) local h = application.getCurrentUser ( ) "
    "local l = hud.newComponent ( h, hud.kComponentTypeList, 'Bag' ) hud.enableListSingleSelection ( l, bSingle ) "
    "for i = 1, " +
    std::to_string(kItems) +
    " do hud.addListItem ( l, 'item' ) end return hud.getListItemCount ( l ) end "
    "function benchListFillMultiple ( ) return benchListFill ( false ) end "
    "function benchListFillSingle ( ) return benchListFill ( true ) end "
    "function benchListAll ( ) local l = hud.getComponent ( application.getCurrentUser ( ), 'Bag' ) "
    "hud.selectListAllItems ( l, true ) local n = hud.getListSelectedItemCount ( l ) "
    "hud.selectListAllItems ( l, false ) return n end "
    "function benchListEach ( ) local l = hud.getComponent ( application.getCurrentUser ( ), 'Bag' ) "
    "for i = 0, " +
    std::to_string(kItems - 1) +
    " do hud.selectListItemAt ( l, i, true ) end "
    "local n = hud.getListSelectedItemCount ( l ) "
    "for i = 0, " +
    std::to_string(kItems - 1) + " do hud.selectListItemAt ( l, i, false ) end return n end";

// The setup with the list filled; false when the demo or the rows do not run.
bool FillBag(const HUDListSetup& setup, bool single) {
    return setup.User() && setup.Define(kList) &&
           setup.Demo().CallAsHero(single ? "benchListFillSingle" : "benchListFillMultiple") ==
               static_cast<double>(kItems);
}

void BM_HUDListSelectAllScript(benchmark::State& bench) {
    HUDListSetup setup;
    if (!FillBag(setup, false) || setup.Demo().CallAsHero("benchListAll") != static_cast<double>(kItems))
        return bench.SkipWithError("the rows do not select the list's items");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchListAll"));
    bench.SetItemsProcessed(bench.iterations() * 2 * kItems);
}

void BM_HUDListSelectEachScript(benchmark::State& bench) {
    HUDListSetup setup;
    if (!FillBag(setup, false) || setup.Demo().CallAsHero("benchListEach") != static_cast<double>(kItems))
        return bench.SkipWithError("the rows do not select the list's items");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchListEach"));
    bench.SetItemsProcessed(bench.iterations() * 2 * kItems);
}

void BM_HUDListSelectAllSingleScript(benchmark::State& bench) {
    HUDListSetup setup;
    if (!FillBag(setup, true) || setup.Demo().CallAsHero("benchListAll") != 1.0)
        return bench.SkipWithError("selecting all does not leave the last item alone");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchListAll"));
    bench.SetItemsProcessed(bench.iterations() * 2 * kItems);
}

// The native rows on the list: select all then none, or each item on and off.
void RunNative(benchmark::State& bench, bool each) {
    HUDListSetup setup;
    const KVEX::AINativeFunction all = setup.User() ? setup.Slot("selectListAllItems") : nullptr;
    const KVEX::AINativeFunction one = setup.User() ? setup.Slot("selectListItemAt") : nullptr;
    const KVEX::AINativeFunction count = setup.User() ? setup.Slot("getListSelectedItemCount") : nullptr;
    if (!all || !one || !count || !FillBag(setup, false)) return bench.SkipWithError("the list rows have no slots");
    HUDElement* list = setup.User()->GetHUDTree()->GetElement("Bag");
    AIStack* stack = setup.Stack();
    for (auto _ : bench) {
        KVEX::AIVariable args[3] = {};
        args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleHUDComponent, list, false));
        KVEX::AIVariable selected = {};
        for (const bool select : {true, false}) {
            if (each) {
                args[2].SetBooleanValue(select);
                for (int i = 0; i < kItems; ++i) {
                    args[1].SetNumberValue(static_cast<float>(i));
                    one(3, args, nullptr);
                }
            } else {
                args[1].SetBooleanValue(select);
                all(2, args, nullptr);
            }
            if (select) count(1, args, &selected);
        }
        stack->ClearTemporaryHandles();
        if (selected.GetNumberValue() != static_cast<float>(kItems))
            return bench.SkipWithError("the rows do not select the list's items");
    }
    bench.SetItemsProcessed(bench.iterations() * 2 * kItems);
}

void BM_HUDListSelectAllNative(benchmark::State& bench) { RunNative(bench, false); }
void BM_HUDListSelectEachNative(benchmark::State& bench) { RunNative(bench, true); }

}  // namespace

BENCHMARK(BM_HUDListSelectAllScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDListSelectEachScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDListSelectAllSingleScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDListSelectAllNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDListSelectEachNative)->Unit(benchmark::kMicrosecond);
