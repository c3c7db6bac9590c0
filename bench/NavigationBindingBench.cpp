// The "navigation" package from Lua and per call: navigation.getNode and getTargetNodeDistance, a
// Lua loop of 10^6 calls each, against bare Lua C functions that take the same path (the handle's
// entry in the running game's table, the object's navigation controller) and push the same
// number; and setTargetNode followed by the controller's next update, which finds the path, on a
// 128 x 128 grid from one corner to the far ones in turn, against the path finder alone on the same
// queries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPINavigation.h"
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "bench/BenchObjectBinding.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kNavigationSide = 128;

NAVController* BareController(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state);
    return object && (object->GetFlags() & Object::kFlagHasNAVController) ? object->GetNAVController() : nullptr;
}

int BareGetNode(lua_State* state) {
    const NAVController* controller = BareController(state);
    const u32 node = controller ? controller->GetCurrentNode() : NAVController::kNoNode;
    if (node == NAVController::kNoNode)
        lua_pushnil(state);
    else
        lua_pushnumber(state, static_cast<float>(node));
    return 1;
}

int BareGetTargetNodeDistance(lua_State* state) {
    const NAVController* controller = BareController(state);
    lua_pushnumber(state, controller ? controller->GetTargetDistance() : 0.0f);
    return 1;
}

// An object with a navigation controller standing on node 5, out of any scene.
void RunGetterLoop(benchmark::State& bench, lua_CFunction function) {
    Velmora::Bench::ObjectBindingSetup setup(Object::kTypeDummy);
    Object* object = setup.GetObject();
    if (!object || !object->CreateNAVController()) return bench.SkipWithError("no game or no controller");
    object->GetNAVController()->SetCopiedState(5, 0.0f, 7);
    const u32 handle = setup.MakeHandle();
    if (!handle) return bench.SkipWithError("no handle");
    Velmora::Bench::RunObjectBindingLoop(bench, handle, function, "f ( h )");
}

void BM_NavigationGetNode(benchmark::State& bench) { RunGetterLoop(bench, AIScriptAPI_navigation_getNode); }
void BM_NavigationGetNodeBare(benchmark::State& bench) { RunGetterLoop(bench, BareGetNode); }
void BM_NavigationGetTargetNodeDistance(benchmark::State& bench) {
    RunGetterLoop(bench, AIScriptAPI_navigation_getTargetNodeDistance);
}
void BM_NavigationGetTargetNodeDistanceBare(benchmark::State& bench) {
    RunGetterLoop(bench, BareGetTargetNodeDistance);
}

// A temporary scene whose grid is a side x side lattice of spacing 1 (loaded from a section of an
// old version, so that the load links it), with a walker standing on node 0 at a corner.
class NavigationBenchScene {
public:
    NavigationBenchScene() {
        pScene = oKernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        if (!pScene || !LoadLattice(*pScene->GetNavigationManager())) return;
        pWalker = pScene->CreateObject(Object::kTypeDummy);
        if (!pWalker || !pWalker->CreateNAVController()) return;
        const SceneNavigationManager& grid = GetGrid();
        const float far = float(kNavigationSide - 1);
        iStart = grid.FindNearestNode(Vector3(0.0f, 0.0f, 0.0f));
        aGoals[0] = grid.FindNearestNode(Vector3(far, 0.0f, far));
        aGoals[1] = grid.FindNearestNode(Vector3(far, 0.0f, 0.0f));
        aGoals[2] = grid.FindNearestNode(Vector3(far, 0.0f, std::floor(0.5f * far)));
        pWalker->GetNAVController()->SetCurrentNode(iStart);
    }
    ~NavigationBenchScene() {
        if (pScene) pScene->Release();
    }
    bool IsReady() const { return pWalker && pWalker->GetNAVController()->GetCurrentNode() != NAVController::kNoNode; }
    Object* GetWalker() const { return pWalker; }
    SceneNavigationManager& GetGrid() const { return *pScene->GetNavigationManager(); }
    // The corner node the walker stands on, and the far corners and the middle of the far edge,
    // the goals in turn.
    u32 GetStart() const { return iStart; }
    u32 GetGoal(int call) const { return aGoals[call % 3]; }

private:
    static bool LoadLattice(SceneNavigationManager& grid) {
        std::string record(1, char(5));
        const float precision = 1.0f;
        const u32 count = kNavigationSide * kNavigationSide, none = SceneNavigationManager::kNoNode, noTable = 0;
        const u16 flags = 0;
        record.append(reinterpret_cast<const char*>(&precision), 4);
        record.append(reinterpret_cast<const char*>(&count), 4);
        for (int x = 0; x < kNavigationSide; ++x) {
            for (int z = 0; z < kNavigationSide; ++z) {
                const float position[3] = {float(x), 0.0f, float(z)};
                record.append(reinterpret_cast<const char*>(&flags), 2);
                record.append(reinterpret_cast<const char*>(position), sizeof(position));
                for (int link = 0; link < 8; ++link) record.append(reinterpret_cast<const char*>(&none), 4);
            }
        }
        record.append(reinterpret_cast<const char*>(&noTable), 4);
        File file;
        if (!file.OpenForSave("/tmp/velmora_bench_navigation_binding", true, u32(record.size()))) return false;
        file.WriteBuffer(record.data(), 1, u32(record.size()));
        file.SetPosition(0);
        return grid.Load(file) && grid.GetNodeCount() == count;
    }

    Velmora::Bench::QuietKernel oKernel;
    Scene* pScene = nullptr;
    Object* pWalker = nullptr;
    u32 iStart = NAVController::kNoNode;
    u32 aGoals[3] = {};
};

void BM_NavigationSetTargetNodeAndUpdate(benchmark::State& bench) {
    NavigationBenchScene scene;
    if (!scene.IsReady()) return bench.SkipWithError("no grid or no walker");
    Object* walker = scene.GetWalker();
    NAVController* controller = walker->GetNAVController();
    // A step so short that the walker stays on its node.
    const float dt = 0.0001f;
    int call = 0;
    for (auto _ : bench) {
        if (!AIScriptAPINavigation::SetTargetNode(walker, scene.GetGoal(call++)))
            return bench.SkipWithError("target refused");
        controller->RunOneFrame(dt);
        benchmark::DoNotOptimize(controller->GetPath().GetCount());
    }
    if (controller->GetCurrentNode() != scene.GetStart()) bench.SkipWithError("the walker left its node");
    bench.counters["path_nodes"] = double(controller->GetPath().GetCount());
}

void BM_NavigationFindPathAlone(benchmark::State& bench) {
    NavigationBenchScene scene;
    if (!scene.IsReady()) return bench.SkipWithError("no grid or no walker");
    Array<u32, Memory::kCategoryNavigation> path;
    int call = 0;
    for (auto _ : bench) {
        path.RemoveAll(false);
        if (!scene.GetGrid().FindPath(scene.GetStart(), scene.GetGoal(call++), path))
            return bench.SkipWithError("no path");
        benchmark::DoNotOptimize(path.GetCount());
    }
    bench.counters["path_nodes"] = double(path.GetCount());
}

}  // namespace

BENCHMARK(BM_NavigationGetNode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationGetNodeBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationGetTargetNodeDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationGetTargetNodeDistanceBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationSetTargetNodeAndUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationFindPathAlone)->Unit(benchmark::kMicrosecond);
