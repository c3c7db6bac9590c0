// The terrain's frame with 100,000 grass anchors over 16 x 16 chunks under a camera walking over
// it: the level of detail, the chunks sorted farthest first, the anchors re-sorted where the camera
// moved, tested and written into the layer's instance list; against a bare loop that writes the
// same instance records for the anchors within the view distance and the frustum's margin, with no
// sector, chunk or sort work. Milliseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchTerrain.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kVegetationGrid = 16;
constexpr u32 kAnchors = 100000;
constexpr float kViewDistance = 60.0f;
// The diagonal of the grass quad of 0.5 x 0.8.
const float kInstanceRadius = std::sqrt(0.5f * 0.5f + 0.8f * 0.8f);

// Rolling hills with one grass layer whose anchors stand on the ground, spread evenly over the
// chunks, and a camera.
struct GrassyTerrain {
    GrassyTerrain() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pTerrain = new Terrain();
        Velmora::Bench::BuildRollingTerrain(*pTerrain, kVegetationGrid);
        u32 layer = 0;
        pTerrain->AddVegetationLayer(layer);
        pTerrain->SetVegetationLayerGrassViewDistanceAt(layer, kViewDistance);
        pTerrain->SetVegetationLayerGrassSizeAt(layer, Vector2(0.5f, 0.8f));
        const u32 chunks = pTerrain->GetChunkCount();
        const u32 perSide = u32(std::ceil(std::sqrt(double(kAnchors) / chunks)));
        for (u32 c = 0; c < chunks; ++c) pTerrain->AddChunkVegetationLayerInfluence(c, layer);
        for (u32 i = 0; i < kAnchors; ++i) {
            const u32 c = i % chunks, k = i / chunks;
            const Vector3 centre = pTerrain->GetChunkAt(c).GetObject()->GetTransform().ComputeGlobalTranslation();
            const float x = -16.0f + 32.0f * (float(k % perSide) + 0.5f) / perSide;
            const float z = -16.0f + 32.0f * (float(k / perSide) + 0.5f) / perSide;
            float y = 0.0f;
            pTerrain->GetHeight(centre.x + x, centre.z + z, y);
            const Vector3 position(x, y, z);
            pTerrain->AddChunkVegetationAnchor(c, layer, position, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1),
                                               1.0f, GFXColor(0x80A040FFu));
            aWorld.push_back(centre + position);
        }
        pCamera = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        aViewers.Add(pCamera);
    }
    ~GrassyTerrain() {
        pCamera->Release();
        delete pTerrain;
        Kernel::GetInstance()->Shutdown();
    }
    // The camera at step t of a slow walk around the terrain's middle, 3 units over the hills.
    Vector3 MoveCamera(u32 t) {
        const float angle = 0.002f * float(t);
        const float centre = 32.0f * kVegetationGrid * 0.5f;
        Vector3 at(centre + 120.0f * std::cos(angle), 0.0f, centre + 120.0f * std::sin(angle));
        pTerrain->GetHeight(at.x, at.z, at.y);
        at.y += 3.0f;
        pCamera->GetTransform().SetTranslation(at, kGlobalSpace);
        pCamera->Update(true);
        static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
        return at;
    }
    Terrain* pTerrain;
    Object* pCamera;
    Array<Object*, 0> aViewers;
    std::vector<Vector3> aWorld;
};
}  // namespace

static void BM_TerrainVegetationFrame(benchmark::State& state) {
    GrassyTerrain data;
    u32 t = 0;
    u64 instances = 0;
    for (auto _ : state) {
        data.MoveCamera(t++);
        data.pTerrain->Update(data.aViewers);
        instances += data.pTerrain->GetVegetationLayerAt(0).aInstances.GetCount();
    }
    state.counters["instances"] = benchmark::Counter(double(instances) / double(state.iterations()));
}
BENCHMARK(BM_TerrainVegetationFrame)->Unit(benchmark::kMillisecond);

static void BM_TerrainVegetationBareLoop(benchmark::State& state) {
    GrassyTerrain data;
    std::vector<GFXEntityAnchor> written(kAnchors);
    u32 t = 0;
    u64 instances = 0;
    for (auto _ : state) {
        const Vector3 p = data.MoveCamera(t++);
        const Frustum& frustum =
            static_cast<ObjectCameraAttributes*>(data.pCamera->GetAttributes(Object::kTypeCamera))->GetFrustum();
        u32 count = 0;
        for (const Vector3& w : data.aWorld) {
            const Vector3 d = p - w;
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (d2 > kViewDistance * kViewDistance) continue;
            bool outside = false;
            for (u32 k = 0; k < Frustum::kPlaneCount && !outside; ++k)
                outside = frustum.GetPlane(k).GetDistance(w) < -2.0f * kInstanceRadius;
            if (outside) continue;
            float* m = written[count].mPlacement.m;
            for (u32 k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 0.5f : 0.0f;
            m[12] = w.x;
            m[13] = w.y;
            m[14] = w.z;
            m[15] = 1.0f;
            written[count++].cColor = GFXColor(0x80A040FFu);
        }
        benchmark::DoNotOptimize(written.data());
        instances += count;
    }
    state.counters["instances"] = benchmark::Counter(double(instances) / double(state.iterations()));
}
BENCHMARK(BM_TerrainVegetationBareLoop)->Unit(benchmark::kMillisecond);
