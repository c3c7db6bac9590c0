// One frame of a 16 x 16-chunk terrain's level of detail under a camera flying over it: the
// refinement cut, the sort of the active list and the node meshes built (or taken back from the
// mesh cache) for it; milliseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchTerrain.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kGrid = 16;
constexpr float kExtent = 32.0f;

// Rolling hills over kGrid x kGrid chunks, their tree, and a camera.
struct FlyOverTerrain {
    FlyOverTerrain() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pTerrain = new Terrain();
        Velmora::Bench::BuildRollingTerrain(*pTerrain, kGrid);
        pCamera = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        aViewers.Add(pCamera);
    }
    ~FlyOverTerrain() {
        pCamera->Release();
        delete pTerrain;
        Kernel::GetInstance()->Shutdown();
    }
    // The camera at step t of a loop around the terrain, 60 units up, looking along -z.
    void MoveCamera(u32 t) {
        const float angle = 0.01f * float(t);
        const float centre = kExtent * kGrid * 0.5f;
        pCamera->GetTransform().SetTranslation(
            Vector3(centre + 200.0f * std::cos(angle), 60.0f, centre + 200.0f * std::sin(angle)), kGlobalSpace);
        pCamera->Update(true);
        static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
    }
    Terrain* pTerrain;
    Object* pCamera;
    Array<Object*> aViewers;
};
}  // namespace

static void BM_TerrainLevelOfDetailFrame(benchmark::State& state) {
    FlyOverTerrain data;
    TerrainChunkTree& tree = data.pTerrain->GetChunkTree();
    tree.SetScreenSizeThreshold(0.5f);
    u32 t = 0;
    u64 active = 0;
    for (auto _ : state) {
        data.MoveCamera(t++);
        tree.Update(data.aViewers);
        active += tree.GetActiveNodeCount();
    }
    state.counters["active nodes"] = benchmark::Counter(double(active) / double(state.iterations()));
}
BENCHMARK(BM_TerrainLevelOfDetailFrame)->Unit(benchmark::kMillisecond);
