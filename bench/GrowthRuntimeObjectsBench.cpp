// Growth benchmarks of runtime objects leaving their game and scene, at 4k and 32k objects (cases
// named BM_Growth*, read by bench/growth_table.sh): a frame in the running demo whose script makes
// that many runtime objects in the current user's scene and destroys them newest first, with the
// end-of-frame destruction of the queue; and the end of a game with that many runtime objects alive
// in a scene. Items are objects; the counts are checked after each run.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "bench/BenchRunningDemo.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::QuietKernel;
using Velmora::Bench::RunningDemo;
using Velmora::Bench::SetCounters;

static void BM_GrowthRuntimeObjectsDestroyedNewestFirst(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunningDemo demo;
    if (!demo.pHero || !demo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_Scene::oInstance))
        return state.SkipWithError("the demo does not run");
    const std::string n = std::to_string(count);
    const std::string function =
        "function benchRuntime ( ) local s = application.getCurrentUserScene ( ) local t = { } for i = 1, " + n +
        " do t[i] = scene.createRuntimeObject ( s, '' ) end for i = " + n +
        ", 1, -1 do scene.destroyRuntimeObject ( s, t[i] ) end return scene.getObjectCount ( s ) end";
    if (!demo.pGame->GetAIStack()->RunCommand(function.c_str())) return state.SkipWithError("no loop");
    Game* game = demo.pGame;
    const u32 runtimeObjects = game->GetRuntimeObjectCount();
    for (auto _ : state) {
        double inScene = 0.0;
        Measured([&] {
            inScene = demo.CallAsHero("benchRuntime");
            game->DestroyQueuedRuntimeObjects();
        });
        state.PauseTiming();
        const Scene* scene = game->GetPlayer(game->GetDefaultPlayerID())->GetScene();
        if (!scene || inScene != double(scene->GetObjectCount() + count) ||
            game->GetRuntimeObjectCount() != runtimeObjects)
            state.SkipWithError("the objects were not made and destroyed");
        game->AdjustNextValidRuntimeObjectID();
        state.ResumeTiming();
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthRuntimeObjectsDestroyedNewestFirst)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

static void BM_GrowthRuntimeObjectsAtGameEnd(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    QuietKernel kernel;
    Game* game = Game::Create();
    Scene* scene = kernel->GetSceneFactory()->GetScene("GameEnd", String());
    if (!game || !scene) return state.SkipWithError("no game");
    for (auto _ : state) {
        state.PauseTiming();
        bool made = true;
        for (u32 i = 0; i < count && made; ++i) {
            Object* object = game->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
            made = object && scene->AddObject(object);
        }
        state.ResumeTiming();
        Measured([&] { game->DestroyAllRuntimeObjects(); });
        if (!made || game->GetRuntimeObjectCount() != 0 || scene->GetObjectCount() != 0)
            state.SkipWithError("the objects were not made and destroyed");
    }
    scene->Clear();
    scene->Release();
    game->Release();
    SetCounters(state);
}
BENCHMARK(BM_GrowthRuntimeObjectsAtGameEnd)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
