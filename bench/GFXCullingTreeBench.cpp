// Writing the visible indices of a 100k-triangle subset for one frame: the culling tree's walk
// (UpdateIB) against the plain frustum test of every triangle's box over the same subset, for
// cameras over a rolling terrain-like grid that each see part of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace Bench {
namespace {

using namespace EngineCore;

// 250 × 200 quads: 100,000 triangles on 50,451 vertices, within 16-bit indices.
const u32 kQuadsX = 250, kQuadsY = 200;
const u32 kFrustumCount = 64;

// The input shared by both benchmarks: the terrain subset with its culling tree, the index buffer
// they write the visible triangles to, and the cameras' frusta. Both overwrite the same target, so
// its contents belong to whichever frame ran last.
struct CullingScene {
    CullingScene() {
        const u32 columns = kQuadsX + 1, rows = kQuadsY + 1;
        GFXVertexBuffer* vb = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageSystemMemory, 0,
                                columns * rows, &vb);
        vb->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (u32 y = 0; y < rows; ++y) {
            for (u32 x = 0; x < columns; ++x) {
                float* p = vb->GetLockedComponent<float>(GFXVertexBuffer::kPosition, y * columns + x);
                p[0] = float(x);
                // Heights stay within 4 units of zero, below the lowest camera at 10.
                p[1] = 4.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f);
                p[2] = float(y);
            }
        }
        vb->Unlock();
        GFXIndexBuffer* ib = nullptr;
        // Two bytes an index; the per-triangle benchmark reads this buffer and the target as u16
        // and depends on it.
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageSystemMemory, 0, kQuadsX * kQuadsY * 6, &ib);
        ib->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        u32 k = 0;
        for (u32 y = 0; y < kQuadsY; ++y) {
            for (u32 x = 0; x < kQuadsX; ++x) {
                // Both triangles share the diagonal from v to up + 1. For the first quad v = 0 and
                // up = 251, giving 0, 1, 252 and 0, 252, 251.
                const u32 v = y * columns + x, up = v + columns;
                for (u32 index : {v, v + 1, up + 1, v, up + 1, up}) ib->SetLockedIndex(k++, index);
            }
        }
        ib->Unlock();
        subset.SetVB(vb);
        subset.SetIB(ib);
        // Drops only the local references; the buffers live on through the subset, from which the
        // per-triangle benchmark fetches them.
        vb->Release();
        ib->Release();
        // Comes after both buffers are filled and set, as the tree is built over the subset's
        // triangles.
        subset.BuildCullingTree(16);
        // As large as the source index buffer, so a frame that sees every triangle still fits.
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageSystemMemory, 0, kQuadsX * kQuadsY * 6, &target);

        // Cameras a little above the surface looking across it, each seeing a part.
        std::mt19937 random(73);
        std::uniform_real_distribution<float> along(0.0f, 1.0f);
        for (u32 i = 0; i < kFrustumCount; ++i) {
            const Vector3 eye(along(random) * kQuadsX, 10.0f + 20.0f * along(random), along(random) * kQuadsY);
            const Vector3 at(along(random) * kQuadsX, 0.0f, along(random) * kQuadsY);
            Matrix44 camera, view, flip, projection;
            camera.CreateLookAt(eye, at, Vector3(0, 1, 0));
            view.SetInverse(camera);
            flip.CreateIdentity();
            // Negating x and z is a half turn about the y axis: what lay along +z now lies along
            // -z, and the handedness is unchanged.
            flip.m[0] = flip.m[10] = -1.0f;
            projection.CreatePersp(0.6f, 0.45f, 0.5f, 120.0f, false);
            aFrusta[i].Setup(projection * flip * view);
        }
    }
    ~CullingScene() { target->Release(); }

    GFXMeshSubset subset;
    GFXIndexBuffer* target = nullptr;
    Frustum aFrusta[kFrustumCount];
};

// The scene is built on the first call and kept until the program ends. Both benchmarks call this
// before their loops, so the building is not timed.
CullingScene& Scene() {
    static CullingScene scene;
    return scene;
}

// Items are all the triangles considered, not those drawn, so the two rates compare directly. The
// share is the mean visible part of the subset: 4,800,000 indices over 64 frames are 25,000
// triangles a frame, or 0.25. Without frames it is 0.
void SetCounters(benchmark::State& state, u64 drawnIndices, u32 frames) {
    state.SetItemsProcessed(state.iterations() * int64_t(kQuadsX * kQuadsY * 2));
    state.counters["visible_share"] = frames ? double(drawnIndices) / 3.0 / frames / (kQuadsX * kQuadsY * 2) : 0.0;
}

void BM_CullingTreeUpdateIB(benchmark::State& state) {
    CullingScene& scene = Scene();
    const GFXCullingTree* tree = scene.subset.GetCullingTree();
    u32 frame = 0;
    u64 drawn = 0;
    for (auto _ : state) {
        // Leaves the number of indices written as the target's draw count, which the next line
        // adds up.
        tree->UpdateIB(scene.target, scene.aFrusta[frame % kFrustumCount], false, nullptr, nullptr);
        drawn += scene.target->GetDrawCount();
        ++frame;
    }
    SetCounters(state, drawn, frame);
}
BENCHMARK(BM_CullingTreeUpdateIB)->Unit(benchmark::kMicrosecond);

// The same output from a frustum test of each triangle's box, reading the subset's buffers.
void BM_CullingPerTriangle(benchmark::State& state) {
    CullingScene& scene = Scene();
    GFXVertexBuffer* vb = scene.subset.GetVB();
    GFXIndexBuffer* ib = scene.subset.GetIB();
    GFXIndexBuffer* target = scene.target;
    u32 frame = 0;
    u64 drawn = 0;
    for (auto _ : state) {
        // The cameras are taken in turn, in the same order as in the tree benchmark, starting over
        // after the last.
        const Frustum& frustum = scene.aFrusta[frame % kFrustumCount];
        vb->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone);
        ib->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
        target->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        const u16* indices = reinterpret_cast<const u16*>(ib->GetLockPointer());
        u16* out = reinterpret_cast<u16*>(target->GetLockPointer());
        const u32 count = ib->GetIndexCount();
        u32 written = 0;
        for (u32 i = 0; i < count; i += 3) {
            const float* p[3];
            for (u32 c = 0; c < 3; ++c) p[c] = vb->GetLockedComponent<float>(GFXVertexBuffer::kPosition, indices[i + c]);
            // Starts as a point at the first corner, then grows to take in the other two.
            Box box(Vector3(p[0][0], p[0][1], p[0][2]), Vector3(p[0][0], p[0][1], p[0][2]));
            for (u32 c = 1; c < 3; ++c) {
                for (u32 a = 0; a < 3; ++a) {
                    box.min[a] = std::min(box.min[a], p[c][a]);
                    box.max[a] = std::max(box.max[a], p[c][a]);
                }
            }
            // The box is tested, not the triangle, so a triangle just outside the frustum can
            // still be written.
            if (!frustum.IntersectFast(box)) continue;
            out[written] = indices[i];
            out[written + 1] = indices[i + 1];
            out[written + 2] = indices[i + 2];
            // Kept triangles are packed without gaps in their source order, so the count stays a
            // multiple of 3 and never passes the source's index count.
            written += 3;
        }
        // Marks how much of the target belongs to this frame; indices beyond it may be left over
        // from earlier frames.
        target->SetDrawCount(written);
        target->Unlock();
        ib->Unlock();
        vb->Unlock();
        drawn += written;
        ++frame;
    }
    SetCounters(state, drawn, frame);
}
BENCHMARK(BM_CullingPerTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Bench
}  // namespace Velmora
