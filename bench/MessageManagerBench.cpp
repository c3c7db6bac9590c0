// AI messages: delivery of 10,000 events (handler name and one number) per flush to 100 objects
// whose model's "onPing" handler is empty, and the same messages to a model no object runs (the
// message manager's own share of the work); the engine allocations per message during the flush
// are counted. Then record building (push three arguments, send) and record reading, in bytes per
// second against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "bench/BenchAIModel.h"
#include "bench/BenchAgentWorld.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kAgentCount = 100;
constexpr u32 kMessagesPerFlush = 10000;

std::atomic<u64> gAllocations{0};
bool CountAllocation(u32) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// A started kernel with a current game and kAgentCount active objects running the model "Ping",
// whose one handler "onPing" does nothing.
class PingWorld : public Velmora::Bench::AgentWorld {
public:
    PingWorld() : AgentWorld("msgbench") {
        ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
        Resource* script = resources->CreatePersistantResource(Resource::kTypeScript, String("Ping_Handler_onPing"));
        static_cast<Script*>(script)->SetSourceText(String("function Ping.onPing ( n )\nend"));
        Resource* model = Velmora::Bench::WriteModelFile(GetFolder(), "Ping", "onPing")
                              ? resources->GetResource(Resource::kTypeAIModel, String("Ping"), String(), false)
                              : nullptr;
        Adopt(static_cast<AIModel*>(model), script);
        pPlain = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
        if (!pPlain || !AddAgents(kAgentCount, pPlain)) return;
        for (Object* object : GetAgents()) object->SetState(object->GetState() | Object::kStateActive);
    }
    ~PingWorld() override {
        if (pPlain) pPlain->Release();
    }

private:
    ObjectModel* pPlain = nullptr;
};

// Sends kMessagesPerFlush events round the objects, then flushes them, counting the engine's
// allocations during the flush.
void RunDelivery(benchmark::State& state, const char* model) {
    PingWorld world;
    if (!world.ReadyOrSkip(state)) return;
    MessageManager* messages = world.GetMessages();
    u64 allocations = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kMessagesPerFlush; ++i) {
            messages->PushMessageArgument("onPing");
            messages->PushMessageArgument(static_cast<float>(i));
            messages->SendAIMessage(world.GetAgents()[i % kAgentCount], model, MessageManager::ObjectEvent);
        }
        gAllocations.store(0);
        Memory::SetFailureHook(&CountAllocation);
        messages->FlushAIMessages();
        Memory::SetFailureHook(nullptr);
        allocations += gAllocations.load();
    }
    const double delivered = static_cast<double>(state.iterations()) * kMessagesPerFlush;
    state.SetItemsProcessed(static_cast<int64_t>(delivered));
    state.counters["allocs_per_message"] = static_cast<double>(allocations) / delivered;
}

// A queue of records as a sender builds them: an event with its name, a number and a text.
void BuildRecords(MessageManager* messages, Object* target, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        messages->PushMessageArgument("onPing");
        messages->PushMessageArgument(1.0f);
        messages->PushMessageArgument("payload");
        messages->SendAIMessage(target, "Ping", MessageManager::ObjectEvent);
    }
}

}  // namespace

static void BM_MessageDeliveryToEmptyHandlers(benchmark::State& state) { RunDelivery(state, "Ping"); }
BENCHMARK(BM_MessageDeliveryToEmptyHandlers)->Unit(benchmark::kMillisecond);

static void BM_MessageDeliveryToNoInstance(benchmark::State& state) { RunDelivery(state, "Nobody"); }
BENCHMARK(BM_MessageDeliveryToNoInstance)->Unit(benchmark::kMillisecond);

static void BM_MessageRecordBuild(benchmark::State& state) {
    PingWorld world;
    if (!world.ReadyOrSkip(state)) return;
    MessageManager* messages = world.GetMessages();
    for (auto _ : state) {
        messages->Reset();
        BuildRecords(messages, world.GetAgents()[0], kMessagesPerFlush);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * messages->GetMainQueue().GetSize());
}
BENCHMARK(BM_MessageRecordBuild)->Unit(benchmark::kMicrosecond);

static void BM_MessageRecordParse(benchmark::State& state) {
    PingWorld world;
    if (!world.ReadyOrSkip(state)) return;
    BuildRecords(world.GetMessages(), world.GetAgents()[0], kMessagesPerFlush);
    const CommandBuffer& queue = world.GetMessages()->GetMainQueue();
    for (auto _ : state) {
        MessageRecord record;
        u32 arguments = 0;
        for (u32 at = 0; at < queue.GetSize() && record.Parse(queue.GetData() + at, queue.GetSize() - at);
             at += record.iSize)
            arguments += record.iArgumentCount;
        benchmark::DoNotOptimize(arguments);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * queue.GetSize());
}
BENCHMARK(BM_MessageRecordParse)->Unit(benchmark::kMicrosecond);

// The same bytes as the two above, copied record by record.
static void BM_MessageRecordMemcpy(benchmark::State& state) {
    PingWorld world;
    if (!world.ReadyOrSkip(state)) return;
    BuildRecords(world.GetMessages(), world.GetAgents()[0], kMessagesPerFlush);
    const CommandBuffer& queue = world.GetMessages()->GetMainQueue();
    const u32 recordSize = queue.GetSize() / kMessagesPerFlush;
    std::vector<u8> copy(queue.GetSize());
    for (auto _ : state) {
        for (u32 at = 0; at < queue.GetSize(); at += recordSize)
            std::memcpy(copy.data() + at, queue.GetData() + at, recordSize);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * queue.GetSize());
}
BENCHMARK(BM_MessageRecordMemcpy)->Unit(benchmark::kMicrosecond);
