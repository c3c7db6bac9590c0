// The sector tree over a scene of 4096 shapes: building it, and the per-frame lookups (finding a
// point's sector, filing an object's box, marking the sectors a frustum reaches).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/SectorTestScene.h"

using namespace Velmora::EngineCore;

namespace {

// Times a sector manager on a random but repeatable scene. SectorBenchScene brings up the kernel,
// fills the scene and hands it to the manager, but does not build the tree: the first benchmark
// times Sectorize itself, while the others call it once before their loop and then time queries on
// the finished tree. Query inputs are also made before the loop, so random number generation is
// not timed.
constexpr u32 kShapeCount = 4096;

// A kernel, a scene of shapes scattered over 2000 x 200 x 2000 units and its sector manager.
class SectorBenchScene {
public:
    explicit SectorBenchScene(bool adaptive) {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        // Logging stays off until the destructor, which keeps log output out of the timed loops.
        Log::Enable(false);
        pScene = new SectorTestScene();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(-1000.0f, 1000.0f), size(1.0f, 30.0f);
        for (u32 i = 0; i < kShapeCount; ++i) {
            // Scaling y by 0.1 turns -1000..1000 into -100..100, which makes the scene flat. This
            // is the low corner only; with edges of 1 to 30 a box can reach up to 1030 in x.
            const Vector3 min(place(random), place(random) * 0.1f, place(random));
            pScene->AddShape(Box(min, min + Vector3(size(random), size(random), size(random))));
        }
        oManager.SetScene(pScene->Get());
        oManager.SetUseAdaptiveSplits(adaptive);
    }
    ~SectorBenchScene() {
        // oManager is a member, so its own destructor runs after this body, when scene and kernel
        // are already gone. It therefore has to let go of its sectors first, and the kernel goes
        // last.
        oManager.Clear();
        delete pScene;
        Log::Enable(true);
        Kernel::GetInstance()->Shutdown();
    }
    SceneSectorManager& Manager() { return oManager; }

private:
    SectorTestScene* pScene;
    SceneSectorManager oManager;
};

void BM_SectorTreeSectorize(benchmark::State& state) {
    SectorBenchScene bench(state.range(0) != 0);
    // The same manager is sectorized again without a Clear between passes, so the time includes
    // whatever Sectorize does with the previous tree.
    for (auto _ : state) benchmark::DoNotOptimize(bench.Manager().Sectorize());
    state.counters["sectors"] = bench.Manager().GetSectorCount();
}
BENCHMARK(BM_SectorTreeSectorize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SectorTreeFindSector(benchmark::State& state) {
    SectorBenchScene bench(false);
    bench.Manager().Sectorize();
    // A seed other than the scene's 5 keeps the points from repeating the shapes' corners.
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    std::vector<Vector3> points(4096);
    for (Vector3& p : points) p = Vector3(place(random), place(random) * 0.1f, place(random));
    for (auto _ : state) {
        for (const Vector3& p : points) benchmark::DoNotOptimize(bench.Manager().FindSector(p));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SectorTreeFindSector);

void BM_SectorTreeFileBox(benchmark::State& state) {
    SectorBenchScene bench(false);
    bench.Manager().Sectorize();
    std::mt19937 random(13);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f), size(1.0f, 30.0f);
    std::vector<Box> boxes(4096);
    // Same position and size ranges as the scene's shapes, so the boxes stand for objects of the
    // kind the tree was built from.
    for (Box& b : boxes) {
        b.min = Vector3(place(random), place(random) * 0.1f, place(random));
        b.max = b.min + Vector3(size(random), size(random), size(random));
    }
    for (auto _ : state) {
        for (const Box& b : boxes) benchmark::DoNotOptimize(bench.Manager().FindBestSector(b));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_SectorTreeFileBox);

void BM_SectorTreeMarkFrustum(benchmark::State& state) {
    SectorBenchScene bench(false);
    bench.Manager().Sectorize();
    // A camera above the middle of the scene looking along the diagonal, 70 degrees wide.
    Matrix44 camera, view, projection;
    camera.CreateLookAt(Vector3(0, 50, 0), Vector3(300, 0, 300), Vector3(0, 1, 0));
    // The look-at matrix places the camera in the world; the frustum needs the opposite mapping,
    // world to camera, hence the inverse.
    view.SetInverse(camera);
    projection.CreatePersp(0.6f, 0.6f, 1.0f, 800.0f, false);
    Frustum frustum;
    frustum.Setup(view, projection);
    for (auto _ : state) benchmark::DoNotOptimize(bench.Manager().MarkSectorsInFrustum(frustum));
    // This is the size of the whole tree, not the number of sectors marked.
    state.counters["sectors"] = bench.Manager().GetSectorCount();
}
BENCHMARK(BM_SectorTreeMarkFrustum);

}  // namespace
