// Growth benchmarks of the hud package at scale, at 4k and 32k items (cases named BM_Growth*, read
// by bench/growth_table.sh), each a Lua loop run as the demo's Hero handler on the default user's
// HUD: actions called by tag, each checked running, then stopped one by one or all at once;
// actions destroyed among as many buttons, each button holding one of them; the selection of a
// list whose rows are all selected walked in order; and one component moved into a container of
// that many children and back to a top level of as many components. What a loop needs is made
// before the timed part, and the results are checked after each run. Items are actions, rows or
// moves.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/GrowthCase.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::SetCounters;

namespace {

// The setup with the script functions defined; null tree when something does not run.
class HUDGrowthSetup : public Velmora::Bench::HUDBenchSetup {
public:
    HUDGrowthSetup(benchmark::State& state, const std::string& functions) {
        if (!User() || !Define(functions)) {
            state.SkipWithError("the demo or the loop does not run");
            return;
        }
        pTree = User()->GetHUDTree();
    }
    HUDTree* Tree() const { return pTree; }
    double Call(const char* name) const { return Demo().CallAsHero(name); }

private:
    HUDTree* pTree = nullptr;
};

// benchMakeActions ( ) makes the actions a1 to a<n>, each a sleep of 10^6 ms, and keeps their tags
// in benchActionTags; benchCallActions ( ) calls and checks each by its tag, then stops them with
// stop, returning how many ran.
std::string ActionFunctions(u32 count, const std::string& stop) {
    const std::string n = std::to_string(count);
    return "function benchMakeActions ( ) local u = application.getCurrentUser ( ) benchActionTags = { } "
           "for i = 1, " +
           n +
           " do benchActionTags[i] = 'a' .. i local a = hud.newAction ( u, benchActionTags[i] ) "
           "hud.beginActionCommand ( a, hud.kCommandTypeSleep ) hud.pushActionCommandArgument ( a, 1000000 ) "
           "hud.endActionCommand ( a ) end return 1 end "
           "function benchCallActions ( ) local u = application.getCurrentUser ( ) local tags = benchActionTags "
           "local ran = 0 for i = 1, " +
           n + " do hud.callAction ( u, tags[i] ) if hud.isActionRunning ( u, tags[i] ) then ran = ran + 1 end end " +
           stop + " return ran end";
}

void RunActionLoop(benchmark::State& state, const std::string& stop) {
    const u32 count = static_cast<u32>(state.range(0));
    HUDGrowthSetup setup(state, ActionFunctions(count, stop));
    HUDTree* tree = setup.Tree();
    if (!tree || setup.Call("benchMakeActions") != 1.0) return state.SkipWithError("the actions were not made");
    for (auto _ : state) {
        double ran = 0.0;
        Measured([&] { ran = setup.Call("benchCallActions"); });
        if (ran != double(count) || tree->GetRunningActions().GetCount() != 0)
            state.SkipWithError("the actions did not run and stop");
    }
    SetCounters(state);
}

}  // namespace

static void BM_GrowthHUDActionsStoppedOneByOne(benchmark::State& state) {
    RunActionLoop(state, "for i = 1, " + std::to_string(state.range(0)) + " do hud.stopAction ( u, tags[i] ) end");
}
BENCHMARK(BM_GrowthHUDActionsStoppedOneByOne)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthHUDActionsStoppedAll(benchmark::State& state) {
    RunActionLoop(state, "hud.stopAllActions ( u )");
}
BENCHMARK(BM_GrowthHUDActionsStoppedAll)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthHUDActionsDestroyedAmongButtons(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    HUDGrowthSetup setup(
        state, "function benchMakeButtons ( ) local u = application.getCurrentUser ( ) for i = 1, " + n +
                   " do local a = hud.newAction ( u, 'd' .. i ) local b = hud.newComponent ( u, "
                   "hud.kComponentTypeButton, 'b' .. i ) hud.setButtonOnClickAction ( b, a ) end return 1 end "
                   "function benchDestroyActions ( ) local u = application.getCurrentUser ( ) for i = 1, " +
                   n + " do hud.destroyAction ( hud.getAction ( u, 'd' .. i ) ) end return hud.getActionCount ( u ) end "
                       "function benchDestroyButtons ( ) local u = application.getCurrentUser ( ) for i = 1, " +
                   n + " do hud.destroyComponent ( hud.getComponent ( u, 'b' .. i ) ) end return 1 end");
    HUDTree* tree = setup.Tree();
    if (!tree) return;
    const u32 actions = tree->GetActionCount();
    for (auto _ : state) {
        state.PauseTiming();
        const bool made = setup.Call("benchMakeButtons") == 1.0 && tree->GetActionCount() == actions + u32(state.range(0));
        state.ResumeTiming();
        double left = 0.0;
        Measured([&] { left = setup.Call("benchDestroyActions"); });
        state.PauseTiming();
        const HUDElement* button = tree->GetElement("b1");
        if (!made || left != double(actions) || !button || button->GetFirstAction() ||
            setup.Call("benchDestroyButtons") != 1.0 || tree->GetElementCount() != 0)
            state.SkipWithError("the actions were not destroyed");
        state.ResumeTiming();
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthHUDActionsDestroyedAmongButtons)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthHUDListSelectionWalk(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    HUDGrowthSetup setup(state,
                         "function benchMakeList ( ) local u = application.getCurrentUser ( ) local l = "
                         "hud.newComponent ( u, hud.kComponentTypeList, 'L' ) for i = 1, " +
                             n +
                             " do hud.addListItem ( l, 'row' ) end hud.selectListAllItems ( l, true ) return "
                             "hud.getListSelectedItemCount ( l ) end "
                             "function benchWalkSelection ( ) local l = hud.getComponent ( "
                             "application.getCurrentUser ( ), 'L' ) local sum = 0 for i = 0, "
                             "hud.getListSelectedItemCount ( l ) - 1 do sum = sum + hud.getListSelectedItemAt ( l, "
                             "i ) end return sum end");
    if (!setup.Tree() || setup.Call("benchMakeList") != double(state.range(0)))
        return state.SkipWithError("the list was not made");
    const double sum = double(state.range(0)) * double(state.range(0) - 1) / 2.0;
    for (auto _ : state) {
        double walked = 0.0;
        Measured([&] { walked = setup.Call("benchWalkSelection"); });
        if (walked != sum) state.SkipWithError("the walk did not find every row");
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthHUDListSelectionWalk)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthHUDContainerMoves(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    HUDGrowthSetup setup(state,
                         "function benchMakeContainer ( ) local u = application.getCurrentUser ( ) local p = "
                         "hud.newComponent ( u, hud.kComponentTypeContainer, 'P' ) for i = 1, " +
                             n +
                             " do hud.setComponentContainer ( hud.newComponent ( u, hud.kComponentTypeLabel ), p ) "
                             "hud.newComponent ( u, hud.kComponentTypeLabel ) end hud.newComponent ( u, "
                             "hud.kComponentTypeLabel, 'C' ) return hud.getComponentCount ( u ) end "
                             "function benchMoveComponent ( ) local u = application.getCurrentUser ( ) local p = "
                             "hud.getComponent ( u, 'P' ) local c = hud.getComponent ( u, 'C' ) for i = 1, " +
                             n +
                             " do hud.setComponentContainer ( c, p ) hud.setComponentContainer ( c, nil ) end "
                             "return 1 end");
    HUDTree* tree = setup.Tree();
    if (!tree || setup.Call("benchMakeContainer") != double(2 * state.range(0) + 2))
        return state.SkipWithError("the components were not made");
    const HUDElement* container = tree->GetElement("P");
    const HUDElement* moved = tree->GetElement("C");
    const u32 topLevel = tree->GetTopLevelElements().GetCount();
    for (auto _ : state) {
        double ran = 0.0;
        Measured([&] { ran = setup.Call("benchMoveComponent"); });
        if (ran != 1.0 || moved->GetParent() || container->GetChildCount() != u32(state.range(0)) ||
            tree->GetTopLevelElements().GetCount() != topLevel)
            state.SkipWithError("the component did not move");
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthHUDContainerMoves)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
