// The navigation grid's remesh of a 256 x 256 lattice laid over a height field of 65,536
// triangles made by the mesh generator (257 x 129 samples of rolling hills, 256 x 256 units): the
// sampled nodes are copied into a fresh grid outside the timed part, then remeshed. Each phase's
// share of the remesh is taken from the times at which its log lines arrive. Sampling casts 16
// jittered rays at most per lattice point against every triangle, so the run is given a fixed
// count of remeshes: with it the set-up (sampling included) runs once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {

constexpr u32 kSamplesX = 257;
constexpr u32 kSamplesZ = 129;
const Vector3 kFieldScale(1.0f, 0.02f, 2.0f);

// The phases in the order the remesh runs them, by the line that ends each.
const char* const kPhaseEnds[] = {"Navigation mesh : sorted nodes",     "Navigation mesh : cleaned nodes",
                                  "Navigation mesh : connected nodes",  "Navigation mesh : found border nodes",
                                  "Navigation mesh : built lookup table", "Navigation mesh : built clusters table",
                                  "Navigation mesh : checked integrity"};
const char* const kPhaseNames[] = {"sort", "clean", "connect", "border", "lookup", "clusters", "integrity"};
constexpr u32 kPhaseCount = sizeof(kPhaseEnds) / sizeof(kPhaseEnds[0]);

using Clock = std::chrono::steady_clock;
Clock::time_point gStart;
double gPhaseSeconds[kPhaseCount];
u32 gNextPhase = 0;

// Stamps the end of each phase as its line arrives; the first line starts the clock.
void StampRemeshLine(int, const char* text) {
    const Clock::time_point now = Clock::now();
    if (std::strcmp(text, "Navigation mesh : sorting nodes...") == 0) {
        gStart = now;
        gNextPhase = 0;
        return;
    }
    if (gNextPhase < kPhaseCount && std::strncmp(text, kPhaseEnds[gNextPhase], std::strlen(kPhaseEnds[gNextPhase])) == 0) {
        gPhaseSeconds[gNextPhase] += std::chrono::duration<double>(now - gStart).count();
        gStart = now;
        ++gNextPhase;
    }
}

// Rolling hills: two crossed waves of about 40 and 25 samples, heights 0 to 254.
std::vector<u8> HillHeights() {
    std::vector<u8> heights(kSamplesX * kSamplesZ);
    for (u32 z = 0; z < kSamplesZ; ++z)
        for (u32 x = 0; x < kSamplesX; ++x)
            heights[z * kSamplesX + x] =
                static_cast<u8>(127.0 + 63.5 * std::sin(x * 0.157) + 63.5 * std::cos(z * 0.251));
    return heights;
}

void BM_NavigationRemeshHeightField(benchmark::State& bench) {
    QuietKernel kernel;
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    GFXMesh* mesh = nullptr;
    if (!scene || !GFXMesh::Create(&mesh)) return bench.SkipWithError("no scene or no mesh");
    const std::vector<u8> heights = HillHeights();
    if (!GFXMeshGenerator::GetInstance()->GenerateHeightMap(mesh, kFieldScale, kSamplesX, kSamplesZ, heights.data(),
                                                            32)) {
        mesh->Release();
        scene->Release();
        return bench.SkipWithError("the height field was not generated");
    }
    Object* object = scene->CreateObject(Object::kTypeShape);
    static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->CreateMeshInstance(mesh);
    mesh->Release();
    object->Update(true);
    SceneNavigationManager* sampled = scene->GetNavigationManager();
    sampled->SetPrecision(1.0f);
    sampled->Add(object);

    SceneNavigationManager grid;
    std::memset(gPhaseSeconds, 0, sizeof(gPhaseSeconds));
    Log::SetMessageCallback(StampRemeshLine);
    for (auto _ : bench) {
        bench.PauseTiming();
        grid.Clear();
        grid.Copy(sampled);
        bench.ResumeTiming();
        grid.Remesh();
    }
    Log::SetMessageCallback([](int, const char*) {});

    double total = 0.0;
    for (double seconds : gPhaseSeconds) total += seconds;
    for (u32 i = 0; i < kPhaseCount; ++i)
        bench.counters[std::string(kPhaseNames[i]) + "_pct"] = total > 0.0 ? 100.0 * gPhaseSeconds[i] / total : 0.0;
    bench.counters["nodes"] = grid.GetNodeCount();
    bench.counters["clusters"] = grid.GetClusterCount();
    scene->Release();
}

}  // namespace

BENCHMARK(BM_NavigationRemeshHeightField)->Iterations(10)->Unit(benchmark::kMillisecond);
