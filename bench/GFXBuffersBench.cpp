// Buffer records and triangle order: loading a quantised format-1 vertex record of 100k vertices
// against a plain copy of the same vertices' raw bytes, and the index buffer's triangle reorder on
// shuffled grid meshes of 1k, 8k and 64k triangles (a growth case: each x8 of triangles should
// cost about x8 of time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::SetCounters;

namespace {

typedef GFXVertexBuffer VB;
typedef GFXIndexBuffer IB;

const u32 kRecordVertices = 100000;

// A format-1 buffer whose texture coordinates lie on a grid of their range, so that it saves
// quantised.
VB* QuantisableMesh() {
    VB* buffer = nullptr;
    VB::Create(VB::kFormatPositionNormalTex, VB::kUsageSystemMemory, 0, kRecordVertices, &buffer);
    buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
    for (u32 v = 0; v < kRecordVertices; ++v) {
        float* p = buffer->GetLockedComponent<float>(VB::kPosition, v);
        p[0] = float(v % 317), p[1] = float(v / 317), p[2] = 0.5f;
        buffer->GetLockedComponent<float>(VB::kNormal, v)[2] = 1.0f;
        float* uv = buffer->GetLockedComponent<float>(VB::kTexCoord0, v);
        uv[0] = float(v % 256) / 255.0f, uv[1] = float(v % 1024) / 1023.0f;
    }
    buffer->Unlock();
    return buffer;
}

void BM_VertexRecordLoadQuantised(benchmark::State& state) {
    VB* mesh = QuantisableMesh();
    File record;
    // Opened for writing into memory only: the file is never closed, so nothing reaches the disk.
    record.OpenForSave("/tmp/velmora_bench_vertex_record", true, 4 << 20);
    mesh->Save(record);
    VB* loaded = nullptr;
    VB::CreateEmpty(&loaded);
    for (auto _ : state) {
        record.SetPosition(0);
        if (!loaded->Load(record)) state.SkipWithError("the record did not load");
    }
    state.SetItemsProcessed(state.iterations() * kRecordVertices);
    state.counters["record_bytes"] = double(record.GetStream().GetSize());
    loaded->Release();
    mesh->Release();
}
BENCHMARK(BM_VertexRecordLoadQuantised)->Unit(benchmark::kMicrosecond);

void BM_VertexRecordRawBodyMemcpy(benchmark::State& state) {
    VB* mesh = QuantisableMesh();
    const u32 size = mesh->GetVertexCount() * mesh->GetStride();
    std::vector<u8> copy(size);
    for (auto _ : state) {
        std::memcpy(copy.data(), mesh->GetVertexData(), size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecordVertices);
    mesh->Release();
}
BENCHMARK(BM_VertexRecordRawBodyMemcpy)->Unit(benchmark::kMicrosecond);

// The triangles of a square-ish grid, in random order and with random rotation of each triangle.
std::vector<u32> ShuffledGrid(u32 triangles, u32 seed) {
    u32 width = 1;
    while (width * width * 2 < triangles) ++width;
    std::vector<u32> indices;
    for (u32 q = 0; indices.size() < size_t(triangles) * 3; ++q) {
        const u32 x = q % width, y = q / width, row = width + 1;
        const u32 a = y * row + x, b = a + 1, c = a + row, d = c + 1;
        const u32 quad[6] = {a, b, c, b, d, c};
        indices.insert(indices.end(), quad, quad + (indices.size() + 6 <= size_t(triangles) * 3 ? 6 : 3));
    }
    std::mt19937 random(seed);
    std::vector<u32> order(triangles);
    for (u32 t = 0; t < triangles; ++t) order[t] = t;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<u32> shuffled(indices.size());
    for (u32 t = 0; t < triangles; ++t) {
        const u32 turn = random() % 3;
        for (u32 k = 0; k < 3; ++k) shuffled[t * 3 + k] = indices[order[t] * 3 + (k + turn) % 3];
    }
    return shuffled;
}

void BM_GrowthIndexBufferReorder(benchmark::State& state) {
    const u32 triangles = u32(state.range(0));
    // Several orders taken in turn, as a run of the same input would let the processor learn its
    // branches at the small sizes.
    std::vector<std::vector<u32>> meshes;
    for (u32 seed = 0; seed < 8; ++seed) meshes.push_back(ShuffledGrid(triangles, seed));
    IB* buffer = nullptr;
    IB::Create(2, IB::kUsageSystemMemory, 0, triangles * 3, &buffer);
    u32 turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<u32>& mesh = meshes[turn++ % meshes.size()];
        buffer->Lock(IB::kLockWrite, 0, 0, IB::kLockOptionNone);
        for (u32 i = 0; i < triangles * 3; ++i) buffer->SetLockedIndex(i, mesh[i]);
        buffer->Unlock();
        state.ResumeTiming();
        Measured([&] { benchmark::DoNotOptimize(buffer->Optimize(true)); });
    }
    SetCounters(state);
    buffer->Release();
}
BENCHMARK(BM_GrowthIndexBufferReorder)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
