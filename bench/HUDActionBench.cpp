// HUD actions: commands run per second on a stream of 10,000 instant commands (timer starts,
// pauses and stops), against a bare scan that decodes the same bytes without running anything,
// and one tree frame with 100 running actions, each re-reading its sleep.
#include <benchmark/benchmark.h>

#include <cstring>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kInstantCommandCount = 10000;
constexpr u32 kRunningActionCount = 100;

struct BenchTree {
    HUDTree* pTree = nullptr;
    BenchTree() { Alloc(pTree, true, "bench/HUDAction", __LINE__, Memory::kCategoryHUD); }
    ~BenchTree() { pTree->Release(); }
};

// An action of instant timer commands, cycling start, pause and stop over one timer.
HUDAction* MakeInstantAction(HUDTree* tree) {
    HUDTimer* timer = tree->CreateTimer(nullptr);
    HUDAction* action = tree->CreateAction(nullptr);
    const HUDAction::CommandType types[] = {HUDAction::kCommandTypeStartTimer, HUDAction::kCommandTypePauseTimer,
                                            HUDAction::kCommandTypeStopTimer};
    for (u32 i = 0; i < kInstantCommandCount; ++i) {
        action->BeginCommand(types[i % 3]);
        action->PushCommandArgument(timer);
        action->EndCommand();
    }
    return action;
}

void BM_HUDActionInstantCommands(benchmark::State& state) {
    BenchTree bench;
    HUDAction* action = MakeInstantAction(bench.pTree);
    for (auto _ : state) {
        bench.pTree->CallAction(action);
        bench.pTree->RunOneFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kInstantCommandCount);
}
BENCHMARK(BM_HUDActionInstantCommands);

// The yardstick: each command's type, argument kind, token and terminator decoded, nothing run.
void BM_HUDActionRawScan(benchmark::State& state) {
    BenchTree bench;
    const CommandBuffer& stream = MakeInstantAction(bench.pTree)->GetCommandStream();
    const u8* bytes = stream.GetData();
    const u32 size = stream.GetSize();
    for (auto _ : state) {
        u32 sum = 0;
        for (u32 at = 0; at + 7 <= size; at += 7) {
            u32 token;
            std::memcpy(&token, bytes + at + 2, 4);
            sum += bytes[at] + bytes[at + 1] + token + bytes[at + 6];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInstantCommandCount);
}
BENCHMARK(BM_HUDActionRawScan);

void BM_HUDTreeFrameHundredActions(benchmark::State& state) {
    BenchTree bench;
    for (u32 i = 0; i < kRunningActionCount; ++i) {
        HUDAction* action = bench.pTree->CreateAction(nullptr);
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(1e9f);
        action->EndCommand();
        bench.pTree->CallAction(action);
    }
    for (auto _ : state) bench.pTree->RunOneFrame(1.0f / 60.0f);
    state.counters["running"] = static_cast<double>(bench.pTree->GetRunningActions().GetCount());
}
BENCHMARK(BM_HUDTreeFrameHundredActions)->Unit(benchmark::kMicrosecond);

}  // namespace
