// AI instances at frame rate: 10,000 objects, each with one AI instance whose "onEnterFrame"
// handler (bench/lua/ai_handler.lua) does a little table and arithmetic work, run for 300 frames
// through the objects' frames. The time per item is the time per handler call, the whole call
// bracket included. The same handler called from plain Lua 5.1 and from LuaJIT, for comparison:
// bench/lua/ai_handler_loop.lua (see its first lines).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kObjectCount = 10000;
constexpr u32 kFrameCount = 300;

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The model file of "Bench": no variable, function or state, one handler "onEnterFrame".
bool WriteModelFile(const std::string& folder) {
    File file;
    const std::string path = folder + "/Resources/AIModels/Bench.aim";
    std::error_code error;
    std::filesystem::create_directories(folder + "/Resources/AIModels", error);
    if (error) return false;
    if (!file.OpenForSave(path.c_str(), true, 256)) return false;
    file << String("WbX") << static_cast<u8>(AIModel::kFileVersion) << 0u;
    file << 0u << 0u << 0u << String() << 1u;
    file.BeginWriteSection();
    file << String("onEnterFrame") << static_cast<u8>(0);
    file.EndWriteSection();
    return file.Close();
}

}  // namespace

static void BM_AIInstanceFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    char folderName[] = "/tmp/velmora-aibench-XXXXXX";
    const std::string folder = mkdtemp(folderName);
    kernel->SetWorkPath(String(folder.c_str()));
    ResourceFactory* resources = kernel->GetResourceFactory();
    Resource* script = resources->CreatePersistantResource(Resource::kTypeScript, String("Bench_Handler_onEnterFrame"));
    static_cast<Script*>(script)->SetSourceText(
        String(ReadText(std::string(VELMORA_BENCH_DIR) + "/lua/ai_handler.lua").c_str()));
    Resource* model = WriteModelFile(folder) ? resources->GetResource(Resource::kTypeAIModel, String("Bench"), String(), false)
                                             : nullptr;
    Game* game = Game::Create();
    if (!model || !game) {
        state.SkipWithError("no model or no game");
    } else {
        kernel->SetCurrentGame(game);
        std::vector<Object*> objects;
        for (u32 i = 0; i < kObjectCount; ++i) {
            Object* object = kernel->GetObjectFactory()->CreateObject(Object::kTypeDummy, i + 1);
            object->CreateAIController();
            object->GetAIController()->AddAIInstance(static_cast<AIModel*>(model));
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
