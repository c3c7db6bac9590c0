// One headless game frame: a running game whose default user is in a scene of 8,192 objects, of
// which a given number (0 or 1,024) run the "Bench" AI model (bench/lua/ai_handler.lua in
// "onEnterFrame"). The time per iteration is one Game::RunOneFrame; "per_handler" divides it by
// the number of handlers, and the difference between the two runs over 1,024 is the cost of one
// handler inside the frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "bench/BenchAIModel.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kSceneObjectCount = 8192;

// A clock that moves on 1/120 s at each reading, so every frame measures a step and never sleeps.
double SteppingClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 120.0;
    return seconds;
}

// The referenced scene "Bench", loaded, with its objects; the first aiCount run the model.
Scene* FillScene(Game* game, AIModel* model, u32 aiCount) {
    if (!game->AddReferencedScene(String("Bench"), 0)) return nullptr;
    const Game::SceneRef* reference = game->GetReferencedScene(Crc32::Compute("Bench"));
    Scene* scene = reference ? reference->pScene : nullptr;
    if (!scene) return nullptr;
    scene->SetFlags(scene->GetFlags() | Scene::kFlagLoaded);
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    for (u32 i = 0; i < kSceneObjectCount; ++i) {
        Object* object = factory->CreateObject(Object::kTypeDummy, 0);
        if (!object) return nullptr;
        if (i < aiCount) {
            object->CreateAIController();
            object->GetAIController()->AddAIInstance(model);
        }
        scene->AddObject(object, true);
        object->Release();
    }
    return scene;
}

}  // namespace

static void BM_GameFrame(benchmark::State& state) {
    const u32 aiCount = static_cast<u32>(state.range(0));
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    char folderName[] = "/tmp/velmora-gamebench-XXXXXX";
    const std::string folder = mkdtemp(folderName);
    kernel->SetWorkPath(String(folder.c_str()));
    Resource* script = nullptr;
    AIModel* model = Velmora::Bench::LoadBenchModel(folder, script);
    Game* game = Game::Create();
    double now = 0.0;
    Scene* scene = model && game && game->Run() ? FillScene(game, model, aiCount) : nullptr;
    if (!scene || !game->GetPlayer(0)) {
        state.SkipWithError("no model, game or scene");
    } else {
        game->SetFrameClock(&SteppingClock, nullptr, &now);
        game->GetPlayer(0)->SetScene(scene);
        // The first frame activates the objects and starts their scripts.
        game->RunOneFrame();
        for (auto _ : state) game->RunOneFrame();
        if (aiCount != 0) {
            state.counters["per_handler"] =
                benchmark::Counter(static_cast<double>(state.iterations() * aiCount),
                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        }
        game->Stop();
    }
    if (game) game->Release();
    if (model) model->Release();
    if (script) script->Release();
    kernel->SetWorkPath(String());
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    kernel->Shutdown();
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1024)->Unit(benchmark::kMicrosecond);
