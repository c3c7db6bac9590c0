// AI instances at frame rate: 10,000 objects, each with one AI instance whose "onEnterFrame"
// handler (bench/lua/ai_handler.lua) does a little table and arithmetic work, run for 300 frames
// through the objects' frames. The time per item is the time per handler call, the whole call
// bracket included. The same handler called from plain Lua 5.1 and from LuaJIT, for comparison:
// bench/lua/ai_handler_loop.lua (see its first lines).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "bench/BenchAIModel.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kObjectCount = 10000;
constexpr u32 kFrameCount = 300;

}  // namespace

static void BM_AIInstanceFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    char folderName[] = "/tmp/velmora-aibench-XXXXXX";
    const std::string folder = mkdtemp(folderName);
    kernel->SetWorkPath(String(folder.c_str()));
    Resource* script = nullptr;
    AIModel* model = Velmora::Bench::LoadBenchModel(folder, script);
    Game* game = Game::Create();
    if (!model || !game) {
        state.SkipWithError("no model or no game");
    } else {
        kernel->SetCurrentGame(game);
        std::vector<Object*> objects;
        for (u32 i = 0; i < kObjectCount; ++i) {
            Object* object = kernel->GetObjectFactory()->CreateObject(Object::kTypeDummy, i + 1);
            object->CreateAIController();
            object->GetAIController()->AddAIInstance(model);
            objects.push_back(object);
        }
        // The first frame only initialises the instances.
        for (Object* object : objects) object->RunOneFrame(0.016f, nullptr);
        for (auto _ : state) {
            for (Object* object : objects) object->RunOneFrame(0.016f, nullptr);
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
        state.counters["per_call"] = benchmark::Counter(
            static_cast<double>(state.iterations() * kObjectCount), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        for (Object* object : objects) object->Release();
        kernel->SetCurrentGame(nullptr);
    }
    if (game) game->Release();
    if (model) model->Release();
    script->Release();
    kernel->SetWorkPath(String());
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    kernel->Shutdown();
}
BENCHMARK(BM_AIInstanceFrame)->Iterations(kFrameCount)->Unit(benchmark::kMillisecond);
