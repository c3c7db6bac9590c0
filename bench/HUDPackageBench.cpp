// The hud package in the running demo game, on the default user's HUD: 1,000 and 10,000 tagged
// components (and 16,000 from the script) made and then destroyed one by one in one call, and 10^5
// lookups of a component by its tag among 1,000, each from a Lua loop run as the model Hero's
// handler and through the rows' native slots from a C++ loop (its handles cleared after each
// round, as the end of a script call clears them). Both sides take their tags from a list made
// beforehand; the script's make-and-destroy loop also runs building each tag as it goes
// ('c' .. i), beside the same loop without its hud calls. Last, among 1,000 and 10,000 components
// on the tree itself, the oldest destroyed and a new one made. Items are calls (tags for the
// loop without hud calls, replacements for the last).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kComponents = 1000;
constexpr int kLookups = 100000;

using HUDPackageSetup = Velmora::Bench::HUDBenchSetup;

// Defines benchHUDTags<count>, which fills the global benchTags<count> with the tags c1 to
// c<count>, and benchHUDMake<count>, which makes count components tagged from that list and
// destroys them, returning how many the destruction took away.
std::string MakeAndDestroy(int count) {
    const std::string n = std::to_string(count);
    return "function benchHUDTags" + n + " ( ) benchTags" + n + " = { } for i = 1, " + n + " do benchTags" + n +
           "[i] = 'c' .. i end return " + n + " end function benchHUDMake" + n +
           " ( ) local h = application.getCurrentUser ( ) local tags = benchTags" + n + " local t = { } for i = 1, " +
           n + " do t[i] = hud.newComponent ( h, 2, tags[i] ) end local n = hud.getComponentCount ( h ) for i = 1, " +
           n + " do hud.destroyComponent ( t[i] ) end return n - hud.getComponentCount ( h ) end";
}

// Defines benchHUDMakeFormatting<count>, the same loop building each tag as it goes, and
// benchHUDFormat<count>, that loop without its hud calls (the tags kept in the table instead).
std::string MakeAndDestroyFormatting(int count) {
    const std::string n = std::to_string(count);
    return "function benchHUDMakeFormatting" + n +
           " ( ) local h = application.getCurrentUser ( ) local t = { } for i = 1, " + n +
           " do t[i] = hud.newComponent ( h, 2, 'c' .. i ) end local n = hud.getComponentCount ( h ) for i = 1, " + n +
           " do hud.destroyComponent ( t[i] ) end return n - hud.getComponentCount ( h ) end function benchHUDFormat" +
           n + " ( ) local t = { } for i = 1, " + n + " do t[i] = 'c' .. i end local n = 0 for i = 1, " + n +
           " do if t[i] then n = n + 1 end end return n end";
}

// Runs the script function, which returns count, as the Hero's handler once a round.
void RunScriptRounds(benchmark::State& bench, const HUDPackageSetup& setup, const std::string& function, int count,
                     int callsPerTag) {
    if (setup.Demo().CallAsHero(function.c_str()) != static_cast<double>(count))
        return bench.SkipWithError("the loop does not reach the default user's HUD");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero(function.c_str()));
    bench.SetItemsProcessed(bench.iterations() * callsPerTag * count);
}

void BM_HUDComponentsMadeAndDestroyedScript(benchmark::State& bench) {
    const int count = static_cast<int>(bench.range(0));
    const std::string n = std::to_string(count);
    HUDPackageSetup setup;
    if (!setup.User() || !setup.Define(MakeAndDestroy(count)) ||
        setup.Demo().CallAsHero(("benchHUDTags" + n).c_str()) != static_cast<double>(count))
        return bench.SkipWithError("the tags are not made");
    RunScriptRounds(bench, setup, "benchHUDMake" + n, count, 2);
}

// Runs function<count> of the loops that build their tags as they go.
void RunFormattingRounds(benchmark::State& bench, const std::string& function, int callsPerTag) {
    const int count = static_cast<int>(bench.range(0));
    HUDPackageSetup setup;
    if (!setup.User() || !setup.Define(MakeAndDestroyFormatting(count)))
        return bench.SkipWithError("the loop does not run");
    RunScriptRounds(bench, setup, function + std::to_string(count), count, callsPerTag);
}

void BM_HUDComponentsMadeAndDestroyedScriptFormattingTags(benchmark::State& bench) {
    RunFormattingRounds(bench, "benchHUDMakeFormatting", 2);
}

void BM_HUDTagsFormattedScript(benchmark::State& bench) { RunFormattingRounds(bench, "benchHUDFormat", 1); }

void BM_HUDComponentsMadeAndDestroyedNative(benchmark::State& bench) {
    const int count = static_cast<int>(bench.range(0));
    HUDPackageSetup setup;
    const KVEX::AINativeFunction make = setup.User() ? setup.Slot("newComponent") : nullptr;
    const KVEX::AINativeFunction destroy = setup.User() ? setup.Slot("destroyComponent") : nullptr;
    if (!make || !destroy) return bench.SkipWithError("the hud rows have no slots");
    AIStack* stack = setup.Stack();
    std::vector<std::string> tags;
    for (int i = 1; i <= count; ++i) tags.push_back("c" + std::to_string(i));
    std::vector<KVEX::AIVariable> made(count);
    for (auto _ : bench) {
        KVEX::AIVariable args[3] = {};
        args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleUser, setup.User(), false));
        args[1].SetNumberValue(2.0f);
        for (int i = 0; i < count; ++i) {
            args[2].SetStringValue(tags[i].c_str());
            make(3, args, &made[i]);
        }
        for (int i = 0; i < count; ++i) destroy(1, &made[i], nullptr);
        stack->ClearTemporaryHandles();
    }
    if (setup.User()->GetHUDTree()->GetElementCount() != 0) bench.SkipWithError("components were left");
    bench.SetItemsProcessed(bench.iterations() * 2 * count);
}

// Among count components of the user's HUD, the oldest destroyed and a new one made, 1,000 times a
// round, on the tree itself: a list whose first item goes as a new one comes in.
void BM_HUDComponentReplaced(benchmark::State& bench) {
    const int count = static_cast<int>(bench.range(0));
    HUDPackageSetup setup;
    HUDTree* tree = setup.User() ? setup.User()->GetHUDTree() : nullptr;
    if (!tree) return bench.SkipWithError("the default user has no HUD");
    std::vector<HUDElement*> made(count);
    for (HUDElement*& component : made) component = tree->CreateElement(HUDElement::kTypeButton, nullptr);
    size_t oldest = 0;
    for (auto _ : bench) {
        for (int i = 0; i < 1000; ++i) {
            tree->DestroyElement(made[oldest]);
            made[oldest] = tree->CreateElement(HUDElement::kTypeButton, nullptr);
            oldest = (oldest + 1) % made.size();
        }
    }
    if (tree->GetElementCount() != static_cast<u32>(count) ||
        tree->GetTopLevelElements().GetCount() != static_cast<u32>(count))
        bench.SkipWithError("the count changed");
    bench.SetItemsProcessed(bench.iterations() * 1000);
}

const std::string kLookup =
    "function benchHUDFill ( ) local h = application.getCurrentUser ( ) for i = 1, " + std::to_string(kComponents) +
    " do hud.newComponent ( h, 2, 'c' .. i ) end return hud.getComponentCount ( h ) end "
    "function benchHUDLookup ( ) local h = application.getCurrentUser ( ) local found = 0 for i = 1, " +
    std::to_string(kLookups) + " do if hud.getComponent ( h, 'c500' ) then found = found + 1 end end return found end";

void BM_HUDComponentLookupScript(benchmark::State& bench) {
    HUDPackageSetup setup;
    if (!setup.User() || !setup.Define(kLookup) ||
        setup.Demo().CallAsHero("benchHUDFill") != static_cast<double>(kComponents) ||
        setup.Demo().CallAsHero("benchHUDLookup") != static_cast<double>(kLookups))
        return bench.SkipWithError("the lookups do not find the component");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchHUDLookup"));
    bench.SetItemsProcessed(bench.iterations() * kLookups);
}

void BM_HUDComponentLookupNative(benchmark::State& bench) {
    HUDPackageSetup setup;
    const KVEX::AINativeFunction lookup = setup.User() ? setup.Slot("getComponent") : nullptr;
    if (!lookup || !setup.Define(kLookup) ||
        setup.Demo().CallAsHero("benchHUDFill") != static_cast<double>(kComponents))
        return bench.SkipWithError("hud.getComponent has no slot");
    AIStack* stack = setup.Stack();
    for (auto _ : bench) {
        KVEX::AIVariable args[2] = {};
        args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleUser, setup.User(), false));
        args[1].SetStringValue("c500");
        KVEX::AIVariable found = {};
        for (int i = 0; i < kLookups; ++i) {
            lookup(2, args, &found);
            benchmark::DoNotOptimize(found);
        }
        stack->ClearTemporaryHandles();
        if (found.GetHandleValue() == 0) return bench.SkipWithError("the lookups do not find the component");
    }
    bench.SetItemsProcessed(bench.iterations() * kLookups);
}

}  // namespace

BENCHMARK(BM_HUDComponentsMadeAndDestroyedScript)->Arg(1000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDComponentsMadeAndDestroyedNative)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDComponentsMadeAndDestroyedScriptFormattingTags)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDComponentReplaced)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDTagsFormattedScript)->Arg(1000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDComponentLookupScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDComponentLookupNative)->Unit(benchmark::kMillisecond);
