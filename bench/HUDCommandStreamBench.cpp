// Writing a HUD action's command stream in the running demo game, on the default user's HUD: 10^5
// commands of a begin, four pushes (true, 2.5, "ab" and the runtime value of register 0) and an
// end, from a Lua loop run as the model Hero's handler and through the rows' native slots from a
// C++ loop, against appending the same 19 bytes a command to a Buffer in the same six pieces. The
// action is destroyed after each round, outside the timing. Items are commands.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "bench/HUDBenchSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kCommands = 100000;
// Type; true; 2.5; "ab" with its count and NUL; register 0; the end.
constexpr u32 kCommandBytes = 1 + 2 + 5 + 8 + 2 + 1;

const std::string kWrite =
    "function benchHUDCommands ( ) local h = application.getCurrentUser ( ) "
    "local a = hud.newAction ( h, 'bench' ) for i = 1, " +
    std::to_string(kCommands) +
    " do hud.beginActionCommand ( a, 7 ) hud.pushActionCommandArgument ( a, true ) "
    "hud.pushActionCommandArgument ( a, 2.5 ) hud.pushActionCommandArgument ( a, 'ab' ) "
    "hud.pushActionCommandRuntimeArgument ( a, 14 ) hud.endActionCommand ( a ) end "
    "return " +
    std::to_string(kCommands) + " end";

// The size of the benchmark's action's stream, destroying the action; 0 without one.
u32 TakeStream(HUDTree& tree) {
    HUDAction* action = tree.GetAction("bench");
    const u32 size = action ? action->GetCommandStream().GetSize() : 0;
    if (action) tree.DestroyAction(action);
    return size;
}

void BM_HUDCommandStreamScript(benchmark::State& bench) {
    Velmora::Bench::HUDBenchSetup setup;
    if (!setup.User() || !setup.Define(kWrite) || setup.Demo().CallAsHero("benchHUDCommands") != kCommands ||
        TakeStream(*setup.User()->GetHUDTree()) != kCommands * kCommandBytes)
        return bench.SkipWithError("the loop does not write the commands");
    for (auto _ : bench) {
        benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchHUDCommands"));
        bench.PauseTiming();
        TakeStream(*setup.User()->GetHUDTree());
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCommands);
}

void BM_HUDCommandStreamNative(benchmark::State& bench) {
    Velmora::Bench::HUDBenchSetup setup;
    const KVEX::AINativeFunction begin = setup.User() ? setup.Slot("beginActionCommand") : nullptr;
    const KVEX::AINativeFunction push = setup.User() ? setup.Slot("pushActionCommandArgument") : nullptr;
    const KVEX::AINativeFunction pushRuntime = setup.User() ? setup.Slot("pushActionCommandRuntimeArgument") : nullptr;
    const KVEX::AINativeFunction end = setup.User() ? setup.Slot("endActionCommand") : nullptr;
    if (!begin || !push || !pushRuntime || !end) return bench.SkipWithError("the hud rows have no slots");
    HUDTree& tree = *setup.User()->GetHUDTree();
    AIStack* stack = setup.Stack();
    for (auto _ : bench) {
        KVEX::AIVariable action[2] = {};
        action[0].SetHandleValue(
            stack->CreateTemporaryHandle(AIStack::kHandleHUDAction, tree.CreateAction("bench"), false));
        KVEX::AIVariable type[2] = {action[0]}, flag[2] = {action[0]}, number[2] = {action[0]}, text[2] = {action[0]},
                         runtime[2] = {action[0]};
        type[1].SetNumberValue(7.0f);
        flag[1].SetBooleanValue(true);
        number[1].SetNumberValue(2.5f);
        text[1].SetStringValue("ab");
        runtime[1].SetNumberValue(14.0f);
        for (int i = 0; i < kCommands; ++i) {
            begin(2, type, nullptr);
            push(2, flag, nullptr);
            push(2, number, nullptr);
            push(2, text, nullptr);
            pushRuntime(2, runtime, nullptr);
            end(1, action, nullptr);
        }
        bench.PauseTiming();
        stack->ClearTemporaryHandles();
        if (TakeStream(tree) != kCommands * kCommandBytes) bench.SkipWithError("the slots do not write the commands");
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCommands);
}

// The same bytes, as the action appends them, to a bare Buffer.
void BM_HUDCommandStreamBuffer(benchmark::State& bench) {
    const u8 type = 7, flag[2] = {1, 1}, end = 0xFF, runtime[2] = {11, 14};
    u8 number[5] = {8}, text[8] = {9, 3, 0, 0, 0, 'a', 'b', 0};
    const float value = 2.5f;
    std::memcpy(number + 1, &value, 4);
    const auto append = [](Buffer& buffer, u32 size, const void* bytes) {
        buffer.ReserveGeometric(buffer.GetSize() + size);
        buffer.AddData(size, bytes);
    };
    for (auto _ : bench) {
        Buffer buffer;
        for (int i = 0; i < kCommands; ++i) {
            append(buffer, 1, &type);
            append(buffer, 2, flag);
            append(buffer, 5, number);
            append(buffer, 8, text);
            append(buffer, 2, runtime);
            append(buffer, 1, &end);
        }
        if (buffer.GetSize() != kCommands * kCommandBytes) bench.SkipWithError("the bytes are not all there");
        benchmark::DoNotOptimize(buffer.GetData());
    }
    bench.SetItemsProcessed(bench.iterations() * kCommands);
}

}  // namespace

BENCHMARK(BM_HUDCommandStreamScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDCommandStreamNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDCommandStreamBuffer)->Unit(benchmark::kMillisecond);
