// QMBIN frames: 10,000 M frames of 64-byte user records built (BuildAIMessage) and split and routed
// to the game's local user (SplitWorkingBuffer), in frames per second; the "ratio" counter is that
// time over a memcpy of the same bytes. Then bursts of 1k, 10k and 100k frames split at once, whose
// time must grow linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchQMBINClient.h"

using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;

namespace {

constexpr u32 kRecordSize = 64;

// A client with a game whose local user 1 receives the messages.
struct QMBINWorld : BenchQMBINClient {
    QMBINWorld() {
        pConnection = pManager->GetLocalMessageRequest();
        // "Model" and a handler name of 40 characters make a 64-byte record.
        MessageManager* messages = pGame->GetMessageManager();
        messages->PushMessageArgument(std::string(40, 'h').c_str());
        messages->SendAIMessage(pGame->GetPlayer(1), "Model", MessageManager::UserEvent);
        const CommandBuffer& queue = messages->GetMainQueue();
        sRecord.assign(reinterpret_cast<const char*>(queue.GetData()), queue.GetSize());
        messages->Reset();
    }
    // count records back to back.
    CommandBuffer Records(u32 count) const {
        CommandBuffer records;
        records.Reserve(count * kRecordSize);
        for (u32 i = 0; i < count; ++i) records.AddData(kRecordSize, sRecord.data());
        return records;
    }

    QMBINRequest* pConnection = nullptr;
    std::string sRecord;
};

QMBINWorld& World() {
    static QMBINWorld world;
    return world;
}

void BM_QMBINBuildAndSplit(benchmark::State& state) {
    QMBINWorld& world = World();
    if (world.sRecord.size() != kRecordSize) {
        state.SkipWithError("the record is not 64 bytes");
        return;
    }
    constexpr u32 kFrames = 10000;
    CommandBuffer records = world.Records(kFrames);
    Buffer frames, copy;
    frames.Reserve(kFrames * (kRecordSize + 17));
    copy.Reserve(kFrames * (kRecordSize + 17));
    CommandBuffer ai, system;
    ai.Reserve(kFrames * kRecordSize);
    double ours = 0.0, reference = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        records.SetReadOffset(0);
        frames.SetDataSize(0);
        ai.SetDataSize(0);
        for (u32 i = 0; i < kFrames; ++i) world.pManager->BuildAIMessage(&records, 1, 1, &frames);
        const u32 consumed = world.pConnection->SplitWorkingBuffer(&frames, &ai, &system, nullptr);
        benchmark::DoNotOptimize(consumed);
        const auto middle = std::chrono::steady_clock::now();
        std::memcpy(copy.GetData(), frames.GetData(), frames.GetSize());
        benchmark::DoNotOptimize(copy.GetData());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        reference += std::chrono::duration<double>(end - middle).count();
        if (ai.GetSize() != kFrames * kRecordSize) state.SkipWithError("records were lost");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
    state.counters["ratio"] = reference > 0.0 ? ours / reference : 0.0;
}
BENCHMARK(BM_QMBINBuildAndSplit)->Unit(benchmark::kMillisecond);

void BM_QMBINSplitBurst(benchmark::State& state) {
    QMBINWorld& world = World();
    const u32 count = static_cast<u32>(state.range(0));
    CommandBuffer records = world.Records(count);
    Buffer frames;
    for (u32 i = 0; i < count; ++i) world.pManager->BuildAIMessage(&records, 1, 1, &frames);
    CommandBuffer ai, system;
    ai.Reserve(count * kRecordSize);
    for (auto _ : state) {
        ai.SetDataSize(0);
        benchmark::DoNotOptimize(world.pConnection->SplitWorkingBuffer(&frames, &ai, &system, nullptr));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_QMBINSplitBurst)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
