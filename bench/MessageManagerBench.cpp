// AI messages: delivery of 10,000 events (handler name and one number) per flush to 100 objects
// whose model's "onPing" handler is empty, and the same messages to a model no object runs (the
// message manager's own share of the work); the engine allocations per message during the flush
// are counted. Then record building (push three arguments, send) and record reading, in bytes per
// second against a memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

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
class PingWorld {
public:
    PingWorld() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        char folderName[] = "/tmp/velmora-msgbench-XXXXXX";
        sFolder = mkdtemp(folderName);
        kernel->SetWorkPath(String(sFolder.c_str()));
        ResourceFactory* resources = kernel->GetResourceFactory();
        pScript = resources->CreatePersistantResource(Resource::kTypeScript, String("Ping_Handler_onPing"));
        static_cast<Script*>(pScript)->SetSourceText(String("function Ping.onPing ( n )\nend"));
        if (WriteModel()) pModel = resources->GetResource(Resource::kTypeAIModel, String("Ping"), String(), false);
        pGame = Game::Create();
        pPlain = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
        if (!pModel || !pGame || !pPlain) return;
        kernel->SetCurrentGame(pGame);
        for (u32 i = 0; i < kAgentCount; ++i) {
            Object* object = pGame->CreateRuntimeObject(pPlain, Object::kRuntimeIDFlag);
            if (!object) return;
            object->CreateAIController();
            object->GetAIController()->AddAIInstance(static_cast<AIModel*>(pModel));
            object->SetState(object->GetState() | Object::kStateActive);
            aAgents.push_back(object);
        }
    }
    ~PingWorld() {
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        if (pPlain) pPlain->Release();
        if (pModel) pModel->Release();
        if (pScript) pScript->Release();
        Kernel::GetInstance()->SetWorkPath(String());
        std::error_code error;
        std::filesystem::remove_all(sFolder, error);
        Kernel::GetInstance()->Shutdown();
    }
    bool IsReady() const { return aAgents.size() == kAgentCount; }
    MessageManager* GetMessages() const { return pGame->GetMessageManager(); }
    // Runtime objects of the game, which holds them.
    const std::vector<Object*>& GetAgents() const { return aAgents; }

private:
    // The model file of "Ping": no variable, function or state, the handler "onPing".
    bool WriteModel() const {
        File file;
        const std::string folder = sFolder + "/Resources/AIModels";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !file.OpenForSave((folder + "/Ping.aim").c_str(), true, 256)) return false;
        file << String("WbX") << static_cast<u8>(AIModel::kFileVersion) << 0u << 0u << 0u << 0u << String() << 1u;
        file.BeginWriteSection();
        file << String("onPing") << static_cast<u8>(0);
        file.EndWriteSection();
        return file.Close();
    }

    std::string sFolder;
    Resource* pScript = nullptr;
    Resource* pModel = nullptr;
    Game* pGame = nullptr;
    ObjectModel* pPlain = nullptr;
    std::vector<Object*> aAgents;
};

// Sends kMessagesPerFlush events round the objects, then flushes them, counting the engine's
// allocations during the flush.
void RunDelivery(benchmark::State& state, const char* model) {
    PingWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("no model or no game");
        return;
    }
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
    if (!world.IsReady()) {
        state.SkipWithError("no model or no game");
        return;
    }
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
    if (!world.IsReady()) {
        state.SkipWithError("no model or no game");
        return;
    }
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
    if (!world.IsReady()) {
        state.SkipWithError("no model or no game");
        return;
    }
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
