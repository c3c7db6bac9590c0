// Building one 33 x 33 terrain node mesh (32 cells per side, an inner node with its skirts: 1,221
// vertices and 6,912 indices sampled from the chunks' geometry maps) against uploading the same
// bytes into a vertex and an index buffer of the same sizes; nodes built per millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "bench/BenchTerrain.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kGrid = 2;

// A 2 x 2 terrain of 32-unit chunks with rolling geometry maps, and its tree.
struct NodeMeshTerrain {
    NodeMeshTerrain() {
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        pTerrain = new Terrain();
        Velmora::Bench::BuildRollingTerrain(*pTerrain, kGrid);
    }
    ~NodeMeshTerrain() {
        delete pTerrain;
        Kernel::GetInstance()->Shutdown();
    }
    Terrain* pTerrain;
};
}  // namespace

static void BM_TerrainNodeMeshBuild(benchmark::State& state) {
    NodeMeshTerrain data;
    TerrainChunkTree& tree = data.pTerrain->GetChunkTree();
    const u32 root = tree.GetRootAt(0);
    for (auto _ : state) {
        // Emptied so that every build samples the maps again instead of taking the cached mesh.
        tree.ClearCaches();
        tree.DestroyNodeMesh(root);
        tree.BuildNodeMesh(root);
    }
    state.counters["nodes/ms"] = benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainNodeMeshBuild)->Unit(benchmark::kMicrosecond);

static void BM_TerrainNodeMeshBytesUpload(benchmark::State& state) {
    Kernel::GetInstance()->Init(Kernel::kModeRuntime);
    const u32 vertices = 33 * 33 + 4 * 33, indices = 32 * (6 * 32 + 24);
    const std::vector<u8> vertexBytes(vertices * 32, 1), indexBytes(indices * 2, 2);
    for (auto _ : state) {
        GFXVertexBuffer* vb = nullptr;
        GFXIndexBuffer* ib = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0, vertices, &vb);
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, indices, &ib);
        if (vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            std::copy(vertexBytes.begin(), vertexBytes.end(), vb->GetLockPointer());
            vb->Unlock();
        }
        if (ib->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
            std::copy(indexBytes.begin(), indexBytes.end(), ib->GetLockPointer());
            ib->Unlock();
        }
        vb->Release();
        ib->Release();
    }
    state.counters["nodes/ms"] = benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    Kernel::GetInstance()->Shutdown();
}
BENCHMARK(BM_TerrainNodeMeshBytesUpload)->Unit(benchmark::kMicrosecond);
