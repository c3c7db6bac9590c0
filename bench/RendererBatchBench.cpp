// Draw-call batching: the renderer appending 24-vertex subsets to its batch under a translation
// and under a full transform (a turn and a scale), in vertices per second, against a plain 4 x 4
// multiply-and-store loop over the same vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kBatchPieceVertices = 24;
// An iteration of each benchmark here handles 1000 pieces of 24 vertices, 24,000 in all, so the
// items per second of the engine runs and of the reference compare directly.
const u32 kBatchPieces = 1000;

// A started kernel on a small llvmpipe surface, one 24-vertex subset of format 1 and a model
// matrix per piece.
class BatchBench {
public:
    // Everything costly is prepared here, outside the timed loop. A kernel, device, renderer or
    // vertex buffer that cannot be had leaves bReady false, and pointers not yet set stay null,
    // which the destructor checks for.
    explicit BatchBench(bool fullTransform) {
        Kernel* kernel = Kernel::GetInstance();
        bReady = kernel->Init(Kernel::kModeRuntime);
        pDevice = kernel->GetGFXDevice();
        bReady = bReady && pDevice &&
                 pDevice->Init(0, 0, 64, 64, false, true, 0, false, nullptr, false, false, false, false);
        if (!bReady) return;
        GFXRenderTarget* target = pDevice->GetMainRenderTarget();
        kernel->SetMainRenderTarget(target);
        pDevice->SetRenderTarget(target);
        pRenderer = kernel->GetRenderer();
        bReady = pRenderer && GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex,
                                                      GFXVertexBuffer::kUsageStatic, 0, kBatchPieceVertices, &pPiece);
        if (!bReady || !pPiece->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
        for (u32 k = 0; k < kBatchPieceVertices; ++k) {
            // Vertex 4, for example, lies at (4, 2, -4) with texture coordinate (4/24, 0.5); the
            // normal is the same throughout.
            const float f = float(k);
            *pPiece->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, k) = Vector3(f, f * 0.5f, -f);
            *pPiece->GetLockedComponent<Vector3>(GFXVertexBuffer::kNormal, k) = Vector3(0.0f, 0.0f, 1.0f);
            *pPiece->GetLockedComponent<Vector2>(GFXVertexBuffer::kTexCoord0, k) = Vector2(f / 24.0f, 0.5f);
        }
        pPiece->Unlock();
        // The square root of one half is both sine and cosine of 45 degrees, so (0, half, 0, half)
        // is a unit quaternion turning by 90 degrees about Y.
        const float half = std::sqrt(0.5f);
        for (u32 i = 0; i < kBatchPieces; ++i) {
            // Pieces fill a grid of 40 columns and 25 rows: piece 85 stands in column 5, row 2, at
            // (5, 2, -10).
            const Vector3 at(float(i % 40), float(i / 40), -10.0f);
            Matrix44 model;
            if (fullTransform)
                model.CreateTransfo(at, Quaternion(0.0f, half, 0.0f, half), Vector3(2.0f, 2.0f, 2.0f),
                                    Vector3(0.0f, 0.0f, 0.0f));
            else
                model.CreateTransfo(at, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
            aModels.push_back(model);
        }
    }
    ~BatchBench() {
        // The batch is emptied while the renderer and the piece still exist, and the piece is
        // released before the kernel shuts down.
        if (pRenderer) pRenderer->ClearCurrentBatch();
        if (pPiece) pPiece->Release();
        Kernel::GetInstance()->Shutdown();
    }

    bool bReady = false;
    GFXDevice* pDevice = nullptr;
    Renderer* pRenderer = nullptr;
    GFXVertexBuffer* pPiece = nullptr;
    std::vector<Matrix44> aModels;
};

void RunAddToCurrentBatch(benchmark::State& state, bool fullTransform) {
    BatchBench bench(fullTransform);
    if (!bench.bReady) {
        state.SkipWithError("no headless device");
        return;
    }
    const Vector2 offset(0.0f, 0.0f), scale(1.0f, 1.0f);
    u32 batches = 0;
    for (auto _ : state) {
        for (const Matrix44& model : bench.aModels) {
            // AddToCurrentBatch takes no matrix, so the piece's transform must be set on the
            // device before it.
            bench.pDevice->SetModelMatrix(&model, &model);
            // A false return ends the batch: it is emptied and counted, and the loop goes on with
            // the next piece.
            if (!bench.pRenderer->AddToCurrentBatch(bench.pPiece, nullptr, nullptr, offset, scale)) {
                bench.pRenderer->ClearCurrentBatch();
                ++batches;
            }
        }
        // Emptying the batch here lets the next iteration start from nothing; this clearing is
        // part of the measured time.
        bench.pRenderer->ClearCurrentBatch();
        ++batches;
    }
    benchmark::DoNotOptimize(batches);
    // Items are vertices: 50 iterations count as 1,200,000.
    state.SetItemsProcessed(state.iterations() * kBatchPieces * kBatchPieceVertices);
}

void BM_RendererAddToCurrentBatch_Translation(benchmark::State& state) { RunAddToCurrentBatch(state, false); }
BENCHMARK(BM_RendererAddToCurrentBatch_Translation)->Unit(benchmark::kMicrosecond);

void BM_RendererAddToCurrentBatch_Full(benchmark::State& state) { RunAddToCurrentBatch(state, true); }
BENCHMARK(BM_RendererAddToCurrentBatch_Full)->Unit(benchmark::kMicrosecond);

// The reference: each vertex's position and normal multiplied by its piece's 4 x 4 matrix and
// stored with its texture coordinate, into one array of the batch's layout.
void BM_RendererBatchMultiplyReference(benchmark::State& state) {
    struct Vertex {
        float p[3], n[3], uv[2];
    };
    std::vector<Vertex> source(kBatchPieceVertices);
    // The same values as the vertices BatchBench writes into its piece.
    for (u32 k = 0; k < kBatchPieceVertices; ++k) {
        const float f = float(k);
        source[k] = {{f, f * 0.5f, -f}, {0.0f, 0.0f, 1.0f}, {f / 24.0f, 0.5f}};
    }
    std::vector<Matrix44> models(kBatchPieces);
    // The same grid as in BatchBench, unturned; the loop below does the same arithmetic whatever
    // the matrix holds, so it serves as reference for both transforms.
    for (u32 i = 0; i < kBatchPieces; ++i)
        models[i].CreateTransfo(Vector3(float(i % 40), float(i / 40), -10.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    // Allocated once at full size, so that the loop times only the multiplying and storing.
    std::vector<Vertex> batch(kBatchPieces * kBatchPieceVertices);
    for (auto _ : state) {
        Vertex* out = batch.data();
        for (const Matrix44& model : models) {
            const float* m = model.m;
            for (const Vertex& v : source) {
                for (int r = 0; r < 3; ++r) {
                    // The matrix is stored by columns with the translation in m[12] to m[14]:
                    // vertex 4 of piece 85 goes from (4, 2, -4) to (9, 4, -14).
                    out->p[r] = m[r] * v.p[0] + m[4 + r] * v.p[1] + m[8 + r] * v.p[2] + m[12 + r];
                    // A normal is a direction, so the translation is left out; it is not brought
                    // back to unit length.
                    out->n[r] = m[r] * v.n[0] + m[4 + r] * v.n[1] + m[8 + r] * v.n[2];
                }
                out->uv[0] = v.uv[0];
                out->uv[1] = v.uv[1];
                ++out;
            }
        }
        // Nothing reads the array afterwards; these two calls keep the compiler from dropping the
        // stores.
        benchmark::DoNotOptimize(batch.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatchPieces * kBatchPieceVertices);
}
BENCHMARK(BM_RendererBatchMultiplyReference)->Unit(benchmark::kMicrosecond);

}  // namespace
