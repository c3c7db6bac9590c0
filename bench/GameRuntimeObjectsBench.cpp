// A game's runtime objects in bulk: creating 100,000 of them with automatic IDs and destroying them
// all (immediately, through the end-of-frame queue, or as a reset does), and looking up 100,000
// IDs (every other one missing) in a table of 100,000 objects. Times are per object.
#include <benchmark/benchmark.h>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kObjectCount = 100000;

// A started kernel with one game and a plain object model, for the length of one benchmark.
class RuntimeObjectsBench {
public:
    RuntimeObjectsBench() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pGame = Game::Create();
        pModel = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
        // The object factory grows past its pool once; the runs then reuse that memory.
        if (IsReady()) {
            CreateAll();
            DestroyNewestFirst();
        }
    }
    ~RuntimeObjectsBench() {
        pGame->Release();
        pModel->Release();
        Kernel::GetInstance()->Shutdown();
    }
    bool IsReady() const { return pGame && pModel; }
    void CreateAll() {
        for (u32 i = 0; i < kObjectCount; ++i) pGame->CreateRuntimeObject(pModel, Object::kRuntimeIDFlag);
    }
    // Newest first, as the end-of-frame queue goes: each removal is at the end of the table.
    void DestroyNewestFirst() {
        for (u32 i = kObjectCount; i-- > 0;)
            pGame->DestroyRuntimeObject(Game::kFirstAutomaticRuntimeObjectID + i, false, true);
        pGame->AdjustNextValidRuntimeObjectID();
    }

    Game* pGame = nullptr;
    ObjectModel* pModel = nullptr;
};

void BM_RuntimeObjectsCreateAndDestroyImmediately(benchmark::State& state) {
    RuntimeObjectsBench bench;
    if (!bench.IsReady()) return state.SkipWithError("no game");
    for (auto _ : state) {
        bench.CreateAll();
        bench.DestroyNewestFirst();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_RuntimeObjectsCreateAndDestroyImmediately)->Unit(benchmark::kMillisecond);

void BM_RuntimeObjectsCreateAndDestroyDeferred(benchmark::State& state) {
    RuntimeObjectsBench bench;
    if (!bench.IsReady()) return state.SkipWithError("no game");
    for (auto _ : state) {
        bench.CreateAll();
        for (u32 i = 0; i < kObjectCount; ++i)
            bench.pGame->DestroyRuntimeObject(Game::kFirstAutomaticRuntimeObjectID + i, true, true);
        bench.pGame->DestroyQueuedRuntimeObjects();
        bench.pGame->AdjustNextValidRuntimeObjectID();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_RuntimeObjectsCreateAndDestroyDeferred)->Unit(benchmark::kMillisecond);

void BM_RuntimeObjectsCreateAndDestroyAll(benchmark::State& state) {
    RuntimeObjectsBench bench;
    if (!bench.IsReady()) return state.SkipWithError("no game");
    for (auto _ : state) {
        bench.CreateAll();
        bench.pGame->DestroyAllRuntimeObjects();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
// Oldest first: every removal moves the rest of the table down, so the whole costs O(n^2).
BENCHMARK(BM_RuntimeObjectsCreateAndDestroyAll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RuntimeObjectsGetObject(benchmark::State& state) {
    RuntimeObjectsBench bench;
    if (!bench.IsReady()) return state.SkipWithError("no game");
    // Every other ID of the range, so that half of the lookups miss.
    for (u32 i = 0; i < kObjectCount; ++i)
        bench.pGame->CreateRuntimeObject(bench.pModel, Game::kFirstAutomaticRuntimeObjectID + 2 * i);
    u32 found = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kObjectCount; ++i)
            found += bench.pGame->GetObject(Game::kFirstAutomaticRuntimeObjectID + i * 2 + (i & 1), 0) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_RuntimeObjectsGetObject)->Unit(benchmark::kMicrosecond);

}  // namespace
