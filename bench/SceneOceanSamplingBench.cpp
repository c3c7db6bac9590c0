// Sampling the ocean's surface: scene.getOceanHeight and scene.getOceanNormal called from Lua for
// 1,000 points (a frame's worth of floating objects), against the same Scene calls for the same
// points made directly from C++; the difference is the binding's cost (handle lookup, arguments,
// results). The ocean is 128 x 128, its waves stepped a few times first. Then scene.getOceanHeight
// alone at the same 1,000 points: from Lua, through the row's native slot from a C++ loop, and
// Scene::GetOceanHeightAtPoint directly.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <thread>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

// The Lua texts below spell this count out as 1000, so both must change together, or the item rate
// no longer matches the calls made.
constexpr int kPoints = 1000;

// The i-th point (1 to 1000) of both loops: a 40 x 25 lattice over the ocean's middle.
inline float PointX(int i) { return float(i % 40) * 1.7f - 30.0f; }
inline float PointZ(int i) { return float(i / 40) * 2.3f - 28.0f; }

// A running game holding a handle on a scene whose ocean has normals and has run some frames.
class OceanSamplingSetup {
public:
    // Each early return leaves iHandle at 0, which the benchmarks test before they touch the
    // scene.
    OceanSamplingSetup() {
        // Both flags are set before CreateOcean, since the ocean is to be built for a device with
        // programs, with normals to sample.
        oKernel->GetGFXDevice()->oInput.bProgrammableVertex = 1;
        oKernel->GetGFXDevice()->oInput.bProgrammableFragment = 1;
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        pScene = oKernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        AIStack* stack = oKernel->GetCurrentAIStack();
        if (!pScene || !stack || !pScene->CreateOcean(128, 1.0f, 20.0f)) return;
        pScene->vOceanWind = Vector2(6.0f, 3.0f);
        // Eight steps of 1/60 s. Waiting after each one lets the next update find the previous
        // step done, and leaves no step running when sampling starts.
        for (int frame = 0; frame < 8; ++frame) {
            pScene->UpdateOcean(1.0f / 60.0f);
            while (pScene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // Made last, so a handle other than 0 also tells that the game, the scene and the ocean
        // exist.
        iHandle = stack->CreateTemporaryHandle(AIStack::kHandleScene, pScene, false);
    }
    // The body runs before oKernel is destroyed, so the kernel can still be used here. The scene
    // may exist even when the setup failed later on, hence its own test.
    ~OceanSamplingSetup() {
        if (pScene) pScene->Release();
        oKernel->SetCurrentGame(nullptr);
        oKernel->GetGFXDevice()->oInput.bProgrammableVertex = 0;
        oKernel->GetGFXDevice()->oInput.bProgrammableFragment = 0;
    }
    Scene* GetScene() const { return pScene; }
    u32 GetHandle() const { return iHandle; }

private:
    QuietKernel oKernel;
    Scene* pScene = nullptr;
    // 0 until the whole setup has succeeded.
    u32 iHandle = 0;
};

// The loop is compiled once and kept in the registry, so the timed part is one protected call that
// samples all the points. The handle is made once and serves every iteration, as nothing here
// empties the handle table.
void BM_SceneOceanSamplingFromLua(benchmark::State& bench) {
    OceanSamplingSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no ocean");
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, AIScriptAPI_scene_getOceanHeight);
    lua_setglobal(state, "getOceanHeight");
    lua_pushcfunction(state, AIScriptAPI_scene_getOceanNormal);
    lua_setglobal(state, "getOceanNormal");
    AIStack::PushTemporaryHandle(state, setup.GetHandle());
    lua_setglobal(state, "h");
    // Copying the globals into locals keeps global lookups out of the loop. Subtracting i % 40
    // before dividing gives whole rows, as integer division does in PointZ: for i = 41, (41 - 1) /
    // 40 = 1.
    const char* loop =
        "local getOceanHeight, getOceanNormal, h = getOceanHeight, getOceanNormal, h "
        "local sum = 0 "
        "for i = 1, 1000 do "
        "  local x, z = ( i % 40 ) * 1.7 - 30, ( i - i % 40 ) / 40 * 2.3 - 28 "
        "  local y = getOceanHeight ( h, x, z ) "
        "  local nx, ny, nz = getOceanNormal ( h, x, z ) "
        "  sum = sum + y + ny "
        "end "
        "return sum";
    const int chunk = Velmora::Bench::LoadLoop(bench, state, loop);
    if (chunk == LUA_NOREF) return;
    double sum = 0.0;
    for (auto _ : bench) {
        // lua_pcall takes the function off the stack, so it is fetched again for each iteration.
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 1, 0) != 0) {
            bench.SkipWithError("the loop failed");
            break;
        }
        sum += lua_tonumber(state, -1);
        // Drops the one result, so the stack does not grow from one iteration to the next.
        lua_pop(state, 1);
    }
    benchmark::DoNotOptimize(sum);
    bench.SetItemsProcessed(bench.iterations() * kPoints);
    lua_close(state);
}

void BM_SceneOceanSamplingDirect(benchmark::State& bench) {
    OceanSamplingSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no ocean");
    const Scene* scene = setup.GetScene();
    for (auto _ : bench) {
        float sum = 0.0f;
        for (int i = 1; i <= kPoints; ++i) {
            const float x = PointX(i), z = PointZ(i);
            // Only the normal's y is added, the same sum the Lua loop forms from y and ny.
            sum += scene->GetOceanHeightAtPoint(x, z) + scene->GetOceanNormalAtPoint(x, z).y;
        }
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

void BM_SceneOceanHeightFromLua(benchmark::State& bench) {
    OceanSamplingSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no ocean");
    // The handle and the function reach the script as the globals h and f, which its first
    // statement turns into locals. The heights are dropped, so unlike the native loop no sum is
    // formed.
    lua_State* state = Velmora::Bench::NewHandleCallState(AIScriptAPI_scene_getOceanHeight, setup.GetHandle());
    Velmora::Bench::RunCallLoop(bench, state,
                                "local f, h = f, h for i = 1, 1000 do "
                                "f ( h, ( i % 40 ) * 1.7 - 30, ( i - i % 40 ) / 40 * 2.3 - 28 ) end",
                                kPoints);
}

void BM_SceneOceanHeightNative(benchmark::State& bench) {
    OceanSamplingSetup setup;
    AINativeAPI table;
    AINativeAPI::RegisterCallbacks(&table);
    // A failed setup and an empty slot both end as null, so one test covers them.
    const KVEX::AINativeFunction getOceanHeight =
        setup.GetHandle() ? Velmora::Bench::FindNativeSlot(table, "scene", "getOceanHeight") : nullptr;
    if (!getOceanHeight) return bench.SkipWithError("no ocean, or scene.getOceanHeight has no slot");
    KVEX::AIVariable args[3] = {{}, {}, {}};
    // The handle stays the same for the whole run. Only the coordinates in args[1] and args[2] are
    // rewritten before each call, in the order the Lua call passes them.
    args[0].SetHandleValue(setup.GetHandle());
    KVEX::AIVariable result = {};
    float sum = 0.0f;
    for (auto _ : bench) {
        for (int i = 1; i <= kPoints; ++i) {
            args[1].SetNumberValue(PointX(i));
            args[2].SetNumberValue(PointZ(i));
            getOceanHeight(3, args, &result);
            sum += result.GetNumberValue();
        }
    }
    // Using the sum keeps the compiler from dropping the additions as unused work.
    benchmark::DoNotOptimize(sum);
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

// The baseline without handle or argument passing: what the native loop takes beyond this is the
// binding, and what the Lua loop takes beyond the native one is mostly Lua itself.
void BM_SceneOceanHeightDirect(benchmark::State& bench) {
    OceanSamplingSetup setup;
    if (!setup.GetHandle()) return bench.SkipWithError("no game or no ocean");
    const Scene* scene = setup.GetScene();
    for (auto _ : bench) {
        float sum = 0.0f;
        for (int i = 1; i <= kPoints; ++i) sum += scene->GetOceanHeightAtPoint(PointX(i), PointZ(i));
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

}  // namespace

// One iteration covers 1,000 points, so a time in microseconds reads as nanoseconds per point: 80
// us means 80 ns. In the two sampling benchmarks a point is a height and a normal, in the three
// height ones a single call.
BENCHMARK(BM_SceneOceanSamplingFromLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOceanSamplingDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOceanHeightFromLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOceanHeightNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOceanHeightDirect)->Unit(benchmark::kMicrosecond);
