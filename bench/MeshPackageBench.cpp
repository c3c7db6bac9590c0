// The "mesh" package. mesh.setSubsetVertexPosition over the 10,000 vertices of a locked buffer from
// a Lua loop through the package's binding, against a bare Lua C function that finds the buffer by
// the same handle path and writes the same floats. mesh.computeSubsetVertexNormals within 60
// degrees on a bumpy grid of 100,489 indexed vertices (flat normals, the subset re-indexed, then
// smoothed), against the same smoothing done here on the triangles' corners over a spatial hash of
// their positions, which gives the same normals (checked before timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <lua.hpp>
#include <unordered_map>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using M = AIScriptAPIMesh;

namespace {

constexpr u32 kVertices = 10000;
constexpr u32 kGridSide = 317;
constexpr float kSmoothingDegrees = 60.0f;

// A running game holding one handle on a mesh; the mesh is released with the set-up.
class MeshSetup {
public:
    MeshSetup() {
        if (!GFXMesh::Create(&pMesh)) return;
        if (oNative.Stack()) iHandle = oNative.Stack()->CreateTemporaryHandle(AIStack::kHandleMesh, pMesh, false);
    }
    ~MeshSetup() {
        if (pMesh) pMesh->Release();
    }
    bool IsReady() const { return pMesh && iHandle != 0 && iHandle != AIStack::kInvalidHandle; }
    GFXMesh* GetMesh() const { return pMesh; }
    u32 GetHandle() const { return iHandle; }

private:
    Velmora::Bench::NativeSetup oNative;
    GFXMesh* pMesh = nullptr;
    u32 iHandle = 0;
};

int BareSetVertexPosition(lua_State* state) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const Handle* entry =
        stack ? stack->GetTemporaryHandle(static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, 1))))
              : nullptr;
    if (!entry || (entry->iKind & AIStack::kHandleKindMask) != AIStack::kHandleMesh) return 0;
    const auto* mesh = static_cast<const GFXMesh*>(entry->pObject);
    const u32 subset = static_cast<u32>(lua_tonumber(state, 2));
    const u32 vertex = static_cast<u32>(lua_tonumber(state, 3));
    const GFXVertexBuffer* buffer = subset < mesh->GetSubsetCount() ? mesh->GetSubsetAt(subset)->GetVB() : nullptr;
    if (!buffer || vertex >= buffer->GetVertexCount()) return 0;
    float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, vertex);
    if (!p) return 0;
    p[0] = static_cast<float>(lua_tonumber(state, 4));
    p[1] = static_cast<float>(lua_tonumber(state, 5));
    p[2] = static_cast<float>(lua_tonumber(state, 6));
    return 0;
}

void RunPositionLoop(benchmark::State& bench, lua_CFunction function) {
    MeshSetup setup;
    if (!setup.IsReady() || !M::AddSubset(setup.GetMesh()) ||
        !M::CreateSubsetVertexBuffer(setup.GetMesh(), 0, kVertices) ||
        !M::LockSubsetVertexBuffer(setup.GetMesh(), 0, GFXVertexBuffer::kLockWrite))
        return bench.SkipWithError("no game or no mesh");
    lua_State* state = Velmora::Bench::NewHandleCallState(function, setup.GetHandle());
    Velmora::Bench::RunCallLoop(bench, state, "local f, h = f, h for i = 0, 9999 do f ( h, 0, i, i, 1, 2 ) end",
                                static_cast<int>(kVertices));
    M::UnlockSubsetVertexBuffer(setup.GetMesh(), 0);
}

void BM_MeshSetSubsetVertexPosition(benchmark::State& bench) {
    RunPositionLoop(bench, AIScriptAPI_mesh_setSubsetVertexPosition);
}
void BM_MeshSetSubsetVertexPositionBare(benchmark::State& bench) { RunPositionLoop(bench, BareSetVertexPosition); }

// The bumpy grid: kGridSide squared vertices, two triangles a cell; no two triangles lie in one
// plane, so flat normals never weld.
struct Grid {
    std::vector<Vector3> aPositions;
    std::vector<u32> aIndices;
};

Grid MakeGrid() {
    Grid grid;
    for (u32 z = 0; z < kGridSide; ++z)
        for (u32 x = 0; x < kGridSide; ++x) {
            const float fx = float(x), fz = float(z);
            const float h =
                std::sin(fx * 0.37f) * std::cos(fz * 0.23f) + 0.01f * float((x * 7919u + z * 104729u) % 97u);
            grid.aPositions.emplace_back(fx * 0.1f, h, fz * 0.1f);
        }
    for (u32 z = 0; z + 1 < kGridSide; ++z)
        for (u32 x = 0; x + 1 < kGridSide; ++x) {
            const u32 a = z * kGridSide + x, b = a + 1, c = a + kGridSide, d = c + 1;
            grid.aIndices.insert(grid.aIndices.end(), {a, c, d, a, d, b});
        }
    return grid;
}

// The grid as the package's subset 0 of a new mesh, through the rows.
void FillMesh(GFXMesh* mesh, const Grid& grid) {
    M::AddSubset(mesh);
    M::CreateSubsetVertexBuffer(mesh, 0, static_cast<u32>(grid.aPositions.size()));
    M::LockSubsetVertexBuffer(mesh, 0, GFXVertexBuffer::kLockWrite);
    for (u32 v = 0; v < grid.aPositions.size(); ++v) {
        const Vector3& p = grid.aPositions[v];
        M::SetSubsetVertexPosition(mesh, 0, v, p.x, p.y, p.z);
    }
    M::UnlockSubsetVertexBuffer(mesh, 0);
    M::CreateSubsetIndexBuffer(mesh, 0, 0, static_cast<u32>(grid.aIndices.size()), true, 1.0f);
    M::LockSubsetIndexBuffer(mesh, 0, 0, GFXVertexBuffer::kLockWrite);
    for (u32 i = 0; i < grid.aIndices.size(); ++i) M::SetSubsetIndexValue(mesh, 0, 0, i, grid.aIndices[i]);
    M::UnlockSubsetIndexBuffer(mesh, 0, 0);
}

// A subset's vertices as the rows read them.
struct Vertices {
    std::vector<Vector3> aPositions;
    std::vector<Vector3> aNormals;
};

Vertices ReadVertices(GFXMesh* mesh) {
    Vertices vertices;
    const u32 count = M::GetSubsetVertexCount(mesh, 0);
    M::LockSubsetVertexBuffer(mesh, 0, GFXVertexBuffer::kLockRead);
    for (u32 v = 0; v < count; ++v) {
        vertices.aPositions.push_back(M::GetSubsetVertexPosition(mesh, 0, v).vValue);
        vertices.aNormals.push_back(M::GetSubsetVertexNormal(mesh, 0, v).vValue);
    }
    M::UnlockSubsetVertexBuffer(mesh, 0);
    return vertices;
}

// The smoothing over a spatial hash: each vertex gets the normalised sum of the normals of the
// vertices at its position (within 0.00001 a coordinate, found in its own cell and the cells
// around it) that lie within the angle of its own.
std::vector<Vector3> HashSmoothedNormals(const Vertices& vertices, float degrees) {
    const std::vector<Vector3>& positions = vertices.aPositions;
    const std::vector<Vector3>& normals = vertices.aNormals;
    const float tolerance = 0.00001f, cell = 2.0f * tolerance;
    const auto key = [&](const Vector3& p, int dx, int dy, int dz) {
        const int64_t x = int64_t(std::floor(p.x / cell)) + dx, y = int64_t(std::floor(p.y / cell)) + dy,
                      z = int64_t(std::floor(p.z / cell)) + dz;
        return uint64_t(x * 73856093) ^ uint64_t(y * 19349663) ^ uint64_t(z * 83492791);
    };
    std::unordered_map<uint64_t, std::vector<u32>> cells;
    cells.reserve(positions.size());
    for (u32 v = 0; v < positions.size(); ++v) cells[key(positions[v], 0, 0, 0)].push_back(v);
    const float limit = std::cos(degrees * 0.017453292f);
    std::vector<Vector3> smoothed(positions.size());
    for (u32 v = 0; v < positions.size(); ++v) {
        const Vector3& p = positions[v];
        Vector3 sum(0.0f, 0.0f, 0.0f);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(key(p, dx, dy, dz));
                    if (found == cells.end()) continue;
                    for (const u32 other : found->second) {
                        const Vector3& q = positions[other];
                        if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance &&
                            std::fabs(q.z - p.z) <= tolerance && normals[other].Dot(normals[v]) >= limit)
                            sum += normals[other];
                    }
                }
        smoothed[v] = sum.GetNormalized();
    }
    return smoothed;
}

// The grid's vertices after the flat step (flat normals, the subset re-indexed), which the
// smoothing starts from.
Vertices FlatVertices(const Grid& grid) {
    GFXMesh* mesh = nullptr;
    if (!GFXMesh::Create(&mesh)) return {};
    FillMesh(mesh, grid);
    mesh->GetSubsetAt(0)->ComputeNormals();
    Vertices vertices = ReadVertices(mesh);
    mesh->Release();
    return vertices;
}

// Whether the package's normals are the hash's, vertex by vertex.
bool SameNormals(GFXMesh* mesh, const std::vector<Vector3>& expected) {
    const Vertices vertices = ReadVertices(mesh);
    if (vertices.aNormals.size() != expected.size() || expected.empty()) return false;
    for (u32 v = 0; v < expected.size(); ++v) {
        const Vector3& n = vertices.aNormals[v];
        if (std::fabs(n.x - expected[v].x) > 1e-5f || std::fabs(n.y - expected[v].y) > 1e-5f ||
            std::fabs(n.z - expected[v].z) > 1e-5f)
            return false;
    }
    return true;
}

void BM_MeshComputeSubsetVertexNormals(benchmark::State& bench) {
    Velmora::Bench::QuietKernel kernel;
    const Grid grid = MakeGrid();
    GFXMesh* mesh = nullptr;
    if (!GFXMesh::Create(&mesh)) return bench.SkipWithError("no mesh");
    FillMesh(mesh, grid);
    M::ComputeSubsetVertexNormals(mesh, 0, kSmoothingDegrees);
    if (!SameNormals(mesh, HashSmoothedNormals(FlatVertices(grid), kSmoothingDegrees))) {
        mesh->Release();
        return bench.SkipWithError("the package's normals differ from the hash's");
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        M::RemoveSubset(mesh, 0);
        FillMesh(mesh, grid);
        bench.ResumeTiming();
        M::ComputeSubsetVertexNormals(mesh, 0, kSmoothingDegrees);
    }
    bench.SetItemsProcessed(bench.iterations() * int64_t(grid.aPositions.size()));
    mesh->Release();
}

void BM_MeshSmoothNormalsSpatialHash(benchmark::State& bench) {
    Velmora::Bench::QuietKernel kernel;
    const Grid grid = MakeGrid();
    const Vertices flat = FlatVertices(grid);
    for (auto _ : bench) benchmark::DoNotOptimize(HashSmoothedNormals(flat, kSmoothingDegrees));
    bench.SetItemsProcessed(bench.iterations() * int64_t(grid.aPositions.size()));
}

}  // namespace

BENCHMARK(BM_MeshSetSubsetVertexPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshSetSubsetVertexPositionBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshComputeSubsetVertexNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshSmoothNormalsSpatialHash)->Unit(benchmark::kMillisecond);
