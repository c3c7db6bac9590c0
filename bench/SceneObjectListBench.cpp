// scene.getObjectAt over a scene of 1,000 objects, each index once per pass and 10^3 passes (10^6
// calls): from a Lua loop, through the row's native slot from a C++ loop, and Scene::GetObjectAt
// called directly. Every call of the twins appends a handle to the running game's table; the table
// is emptied after each pass, as the end of a handler call empties it, inside the timed part.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

constexpr u32 kObjects = 1000;
constexpr u32 kPasses = 1000;

// A running game with a scene of kObjects dummies.
class ObjectListSetup {
public:
    ObjectListSetup() {
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        for (u32 i = 0; pScene && i < kObjects; ++i)
            if (!pScene->CreateObject(0)) break;
        if (pScene && pScene->GetObjectCount() == kObjects && oNative.Stack()) bReady = true;
    }
    ~ObjectListSetup() {
        if (oNative.Stack()) oNative.Stack()->ClearTemporaryHandles();
        if (pScene) pScene->Release();
    }
    bool IsReady() const { return bReady; }
    Scene* GetScene() const { return pScene; }
    const NativeSetup& Native() const { return oNative; }
    // The table emptied, then the scene's handle made again (it takes the first entry).
    KVEX::AIVariable FreshSceneHandle() const { return oNative.FreshHandle(AIStack::kHandleScene, pScene); }

private:
    NativeSetup oNative;
    Scene* pScene = nullptr;
    bool bReady = false;
};

ObjectListSetup* gListSetup = nullptr;

// Lua's view of the end of a pass: the table emptied, the scene's new handle returned.
int NextPass(lua_State* state) {
    AIStack::PushTemporaryHandle(state, gListSetup->FreshSceneHandle().GetHandleValue());
    return 1;
}

void BM_SceneGetObjectAtScript(benchmark::State& bench) {
    ObjectListSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no scene");
    gListSetup = &setup;
    Velmora::Bench::RunThousandPassLoop(bench, AIScriptAPI_scene_getObjectAt, NextPass);
    gListSetup = nullptr;
}

void BM_SceneGetObjectAtNative(benchmark::State& bench) {
    ObjectListSetup setup;
    const KVEX::AINativeFunction getObjectAt = setup.IsReady() ? setup.Native().Find("scene", "getObjectAt") : nullptr;
    if (!getObjectAt) return bench.SkipWithError("scene.getObjectAt has no slot");
    KVEX::AIVariable args[2] = {setup.FreshSceneHandle(), {}};
    KVEX::AIVariable result = {};
    for (auto _ : bench) {
        for (u32 pass = 0; pass < kPasses; ++pass) {
            for (u32 i = 0; i < kObjects; ++i) {
                args[1].SetNumberValue(static_cast<float>(i));
                benchmark::DoNotOptimize(getObjectAt(2, args, &result));
            }
            args[0] = setup.FreshSceneHandle();
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kPasses * kObjects);
}

void BM_SceneGetObjectAtDirect(benchmark::State& bench) {
    ObjectListSetup setup;
    if (!setup.IsReady()) return bench.SkipWithError("no game or no scene");
    const Scene* scene = setup.GetScene();
    for (auto _ : bench) {
        for (u32 pass = 0; pass < kPasses; ++pass)
            for (u32 i = 0; i < kObjects; ++i) benchmark::DoNotOptimize(scene->GetObjectAt(i));
    }
    bench.SetItemsProcessed(bench.iterations() * kPasses * kObjects);
}

}  // namespace

BENCHMARK(BM_SceneGetObjectAtScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneGetObjectAtNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneGetObjectAtDirect)->Unit(benchmark::kMillisecond);
