// Welding a mesh subset (OptimizeIB) at 1k, 8k and 64k vertices, beside meshoptimizer's remap of
// the same vertices as a speed reference, and smoothing its normals at the same sizes.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "bench/GrowthCase.h"

namespace Velmora {
namespace Bench {
namespace {

using EngineCore::GFXIndexBuffer;
using EngineCore::GFXMeshSubset;
using EngineCore::GFXVertexBuffer;
using EngineCore::u32;

struct Corner {
    float p[3], n[3], uv[2];
};

// The corners of a square grid of quads as unindexed triangles, count of them (a multiple of 6
// is used whole): the shape welding meets after flat normals or an unindexed import, where each
// inner grid point repeats up to six times.
std::vector<Corner> GridCorners(u32 count) {
    const u32 quads = count / 6;
    u32 side = 1;
    while (side * side < quads) ++side;
    std::vector<Corner> corners;
    corners.reserve(count);
    for (u32 q = 0; q < quads; ++q) {
        const float x = float(q % side), y = float(q / side);
        const float at[6][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y}, {x + 1, y + 1}, {x, y + 1}};
        for (const auto& c : at) corners.push_back(Corner{{c[0], 0.0f, c[1]}, {0, 1, 0}, {c[0] / side, c[1] / side}});
    }
    return corners;
}

void BM_GrowthMeshSubsetOptimizeIB(benchmark::State& state) {
    const std::vector<Corner> corners = GridCorners(u32(state.range(0)));
    const u32 count = u32(corners.size());
    GFXMeshSubset subset;
    for (auto _ : state) {
        state.PauseTiming();
        GFXVertexBuffer* vb = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageSystemMemory, 0, count,
                                &vb);
        vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        std::memcpy(vb->GetLockPointer(), corners.data(), corners.size() * sizeof(Corner));
        vb->Unlock();
        subset.SetIB(nullptr);
        subset.SetVB(vb);
        vb->Release();
        subset.BuildIB();
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(subset.OptimizeIB()); });
    }
    state.counters["vertices_left"] = double(subset.GetVB()->GetVertexCount());
    SetCounters(state);
}
BENCHMARK(BM_GrowthMeshSubsetOptimizeIB)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

// Smoothing normals across the repeated grid points, each group within the angle.
void BM_GrowthMeshSubsetSmoothNormals(benchmark::State& state) {
    const std::vector<Corner> corners = GridCorners(u32(state.range(0)));
    const u32 count = u32(corners.size());
    GFXMeshSubset subset;
    GFXVertexBuffer* vb = nullptr;
    GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageSystemMemory, 0, count, &vb);
    subset.SetVB(vb);
    vb->Release();
    for (auto _ : state) {
        state.PauseTiming();
        vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        std::memcpy(vb->GetLockPointer(), corners.data(), corners.size() * sizeof(Corner));
        vb->Unlock();
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(subset.SmoothNormals(0.5f)); });
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthMeshSubsetSmoothNormals)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

// The same welding by exact equality: the remap table, then the vertices and indices remapped.
void BM_GrowthMeshoptRemap(benchmark::State& state) {
    const std::vector<Corner> corners = GridCorners(u32(state.range(0)));
    const size_t count = corners.size();
    std::vector<unsigned int> remap(count), indices(count);
    std::vector<Corner> vertices(count);
    size_t left = 0;
    for (auto _ : state) {
        Measured([&] {
            left = meshopt_generateVertexRemap(remap.data(), nullptr, count, corners.data(), count, sizeof(Corner));
            meshopt_remapVertexBuffer(vertices.data(), corners.data(), count, sizeof(Corner), remap.data());
            meshopt_remapIndexBuffer(indices.data(), nullptr, count, remap.data());
            benchmark::DoNotOptimize(indices.data());
        });
    }
    state.counters["vertices_left"] = double(left);
    SetCounters(state);
}
BENCHMARK(BM_GrowthMeshoptRemap)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Bench
}  // namespace Velmora
