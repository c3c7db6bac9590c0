// Triangles per second on Mesa's llvmpipe: indexed draws of one mesh through the device's draw of
// its current buffers and through the device context (state applied, streams and element buffer
// bound and released at every draw) against a minimal direct-GL loop that binds the same buffers
// once and only draws (wall-clock time: llvmpipe rasterises on threads). The same for a mesh of one
// quad, where the cost of each draw's own calls shows instead of the rasterising.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

using namespace Velmora::EngineCore;

namespace {

// Times two engine draw paths and a bare GL loop over the same geometry. Each benchmark run builds
// its own GridDevice, which opens the device, makes the mesh twice (as raw hardware handles and as
// engine buffer objects) and tears everything down on return. The context path and the direct path
// draw from the handles, while DrawPrimitives draws from the engine objects. A benchmark must
// check IsReady before it uses the grid, and each one ends in ReportTriangles, so the rates are
// counted alike.
typedef GFXDeviceContext Context;

constexpr int kSize = 64;
// One benchmark iteration is this many draws followed by a single glFinish, so the cost of waiting
// is spread over 64 draws.
constexpr int kDrawsPerBatch = 64;
// Three position floats (12 bytes) and four colour bytes. The upload sizes, the copies and the
// stream set-up rely on it, so it must stay equal to sizeof(Vertex) in GridDevice.
constexpr u32 kStride = 16;

// A grid of quads over the surface.
struct Grid {
    u32 iColumns;
    u32 iRows;
    // Quads share their corners, so each direction has one more vertex than quads: 20 by 25 quads
    // give 21 * 26 = 546 vertices. The count must stay within 65,536, as the indices are 16-bit.
    u32 VertexCount() const { return (iColumns + 1) * (iRows + 1); }
    u32 IndexCount() const { return iColumns * iRows * 6; }
    u32 TriangleCount() const { return IndexCount() / 3; }
};
// 1000 triangles, 3000 indices, within llvmpipe's ranged-draw limits.
constexpr Grid kMesh = {20, 25};
constexpr Grid kQuad = {1, 1};

// The device on its headless window with the grid's buffers; the window context is current.
class GridDevice {
public:
    // Any failing step leaves bReady false and ends the set-up; the destructor still runs
    // afterwards, since the constructor returns normally.
    explicit GridDevice(const Grid& grid) {
        const u32 columns = grid.iColumns, rows = grid.iRows;
        const u32 vertexCount = grid.VertexCount(), indexCount = grid.IndexCount();
        Log::Enable(false);
        bReady = oDevice.Init(0, 0, kSize, kSize, false, true, 0, false, nullptr, false, false, false, false) &&
                 oDevice.SetRenderTarget(oDevice.GetMainRenderTarget());
        Log::Enable(true);
        if (!bReady) return;
        struct Vertex {
            float x, y, z;
            u8 rgba[4];
        };
        std::vector<Vertex> vertices;
        // Both bounds are inclusive, to emit the closing row and column of vertices. Vertices are
        // stored row by row, which the index arithmetic below depends on.
        for (u32 row = 0; row <= rows; ++row) {
            // Positions run from -1 to 1, so column 10 of 20 lands at 0. The colour factors keep
            // the largest grid within a byte: 20 * 12 = 240 and 25 * 10 = 250.
            for (u32 column = 0; column <= columns; ++column)
                vertices.push_back({column * 2.0f / columns - 1.0f,
                                    row * 2.0f / rows - 1.0f,
                                    0.0f,
                                    {u8(column * 12), u8(row * 10), 128, 255}});
        }
        std::vector<u16> indices;
        for (u32 row = 0; row < rows; ++row) {
            for (u32 column = 0; column < columns; ++column) {
                // A row holds columns + 1 vertices, so the vertex one row up is that far away: in
                // kMesh, row 1, column 0 has corner 21 and above 42.
                const u16 corner = u16(row * (columns + 1) + column);
                const u16 above = u16(corner + columns + 1);
                // Both triangles wind the same way. For the single quad the indices are 0, 1, 2
                // and 2, 1, 3.
                indices.insert(indices.end(), {corner, u16(corner + 1), above, above, u16(corner + 1), u16(above + 1)});
            }
        }
        bReady =
            oDevice.CreateHardwareVertexBuffer(hVertices, kStride, vertices.size() * kStride, 0, vertexCount, 0) &&
            oDevice.UpdateHardwareVertexBuffer(hVertices, 0, vertices.size() * kStride, vertices.data(), 0) &&
            oDevice.CreateHardwareIndexBuffer(hIndices, 2, indices.size() * 2, 0, indexCount) &&
            oDevice.UpdateHardwareIndexBuffer(hIndices, 0, indices.size() * 2, indices.data(), 0);
        // The same mesh as the device's own buffer objects, for its draw of the current buffers.
        GFXResourceContext::SetDevice(&oDevice);
        // The stride and colour offset are checked because the vertices are copied in as one block
        // and the draws pass 12 as the colour offset; another layout would draw garbage. Both
        // locks are taken here, so the copies below run only when each has succeeded.
        bReady = bReady &&
                 GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionColor, GFXVertexBuffer::kUsageStatic, 0,
                                         vertexCount, &pVertexBuffer) &&
                 pVertexBuffer->GetStride() == kStride && pVertexBuffer->GetOffset(GFXVertexBuffer::kColor) == 12 &&
                 pVertexBuffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone) &&
                 GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, indexCount, &pIndexBuffer) &&
                 pIndexBuffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        if (!bReady) return;
        std::memcpy(pVertexBuffer->GetLockPointer(), vertices.data(), vertices.size() * kStride);
        pVertexBuffer->Unlock();
        std::memcpy(pIndexBuffer->GetLockPointer(), indices.data(), indices.size() * 2);
        pIndexBuffer->Unlock(true);
    }
    // The buffers go before Shutdown, while their device still exists. The pointers are tested
    // because a failed set-up may never have created them.
    ~GridDevice() {
        if (pVertexBuffer) pVertexBuffer->Release();
        if (pIndexBuffer) pIndexBuffer->Release();
        oDevice.ReleaseDrawResources();
        GFXResourceContext::Clear();
        oDevice.DestroyHardwareVertexBuffer(hVertices);
        oDevice.DestroyHardwareIndexBuffer(hIndices);
        Log::Enable(false);
        oDevice.Shutdown();
        Log::Enable(true);
    }
    bool IsReady() const { return bReady; }
    // The handle is resolved at each call. The context benchmark does this inside its timed draws,
    // while DrawThroughDrawPrimitives fetches its names once before timing.
    const u32* VertexNames() const { return GFXDeviceGL_GetHardwareObject(hVertices)->aGLNames; }
    const u32* IndexNames() const { return GFXDeviceGL_GetHardwareObject(hIndices)->aGLNames; }
    GFXDevice& Device() { return oDevice; }
    GFXVertexBuffer* VertexBuffer() const { return pVertexBuffer; }
    GFXIndexBuffer* IndexBuffer() const { return pIndexBuffer; }

private:
    GFXDevice oDevice;
    GFXVertexBuffer* pVertexBuffer = nullptr;
    GFXIndexBuffer* pIndexBuffer = nullptr;
    GFXDevice::HardwareHandle hVertices = 0;
    GFXDevice::HardwareHandle hIndices = 0;
    // Once the constructor has returned, true means that every step succeeded, up to both buffer
    // locks.
    bool bReady = false;
};

void ReportTriangles(benchmark::State& state, const Grid& mesh) {
    // kIsRate divides the total by the elapsed time. One iteration counts 64 * 1,000 = 64,000
    // triangles for kMesh and 128 for kQuad.
    state.counters["triangles_per_second"] = benchmark::Counter(
        double(state.iterations()) * kDrawsPerBatch * mesh.TriangleCount(), benchmark::Counter::kIsRate);
    // Items are draws, not triangles, which makes the two meshes comparable per call.
    state.SetItemsProcessed(state.iterations() * kDrawsPerBatch);
}

void BM_LlvmpipeTrianglesThroughTheDevice(benchmark::State& state) {
    const Grid& mesh = kMesh;
    GridDevice grid(mesh);
    if (!grid.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    Context* context = Context::GetCurrent();
    // This path never calls SetupViewport, so the viewport and scissor are sized to the surface
    // here, outside the timed loop.
    context->SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, kSize);
    context->SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, kSize);
    context->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, kSize);
    context->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, kSize);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) {
            // What a mesh pass does: fresh streams, the state applied, the draw.
            context->oStreams = Context::StreamSet();
            // Both streams read the same interleaved buffer: positions from byte 0, colours from
            // byte 12 of each vertex.
            context->oStreams.SetBuffer(Context::StreamSet::Position, grid.VertexNames(), kStride, 0, false);
            context->oStreams.SetBuffer(Context::StreamSet::Color, grid.VertexNames(), kStride, 12, true);
            context->ApplyChanges();
            // The last argument is the highest index used, not a count: 545 for the 546 vertices
            // of kMesh.
            context->DrawIndexedPrimitiveBuffer(GL_TRIANGLES, 0, mesh.IndexCount(), GL_UNSIGNED_SHORT,
                                                grid.IndexNames(), 0, mesh.VertexCount() - 1);
        }
        // GL may return from a draw before it is carried out. Waiting here puts the rasterising of
        // the whole batch inside the measured time.
        glDriver.glFinish();
    }
    ReportTriangles(state, mesh);
}
// The reported time is per iteration, that is per batch of 64 draws.
BENCHMARK(BM_LlvmpipeTrianglesThroughTheDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The device's draw of its current vertex and index buffers, with the streams a mesh pass binds.
void DrawThroughDrawPrimitives(benchmark::State& state, const Grid& mesh) {
    GridDevice grid(mesh);
    if (!grid.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    GFXDevice& device = grid.Device();
    // DrawPrimitives takes no arguments and draws from these current buffers; they are set once,
    // so setting them is not timed.
    device.SetCurrentVertexBuffer(grid.VertexBuffer());
    device.SetCurrentIndexBuffer(grid.IndexBuffer());
    // These are the names of the engine's vertex buffer, not those of VertexNames(), which belong
    // to the separate raw handle.
    const u32* names = GFXDeviceGL_GetHardwareObject(grid.VertexBuffer()->GetHardwareHandle())->aGLNames;
    Context* context = Context::GetCurrent();
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i) {
            // Repeated for every draw, so its cost is part of the result, whereas DrawDirect sets
            // its viewport once.
            device.SetupViewport(1.0f, nullptr);
            context->oStreams = Context::StreamSet();
            context->oStreams.SetBuffer(Context::StreamSet::Position, names, kStride, 0, false);
            context->oStreams.SetBuffer(Context::StreamSet::Color, names, kStride, 12, true);
            device.DrawPrimitives();
        }
        glDriver.glFinish();
    }
    ReportTriangles(state, mesh);
}

// The same buffers bound once, then only drawn.
void DrawDirect(benchmark::State& state, const Grid& mesh) {
    // Even the direct loop needs the grid, for its current GL context and its filled buffers.
    GridDevice grid(mesh);
    if (!grid.IsReady()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    glDriver.glViewport(0, 0, kSize, kSize);
    // The array buffer must be bound before the pointer calls: each of them records the buffer
    // bound at that moment and reads its pointer argument as a byte offset into it.
    glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, grid.VertexNames()[0]);
    glDriver.glVertexPointer(3, GL_FLOAT, kStride, nullptr);
    glDriver.glColorPointer(4, GL_UNSIGNED_BYTE, kStride, reinterpret_cast<const void*>(uintptr_t(12)));
    glDriver.glEnableClientState(GL_VERTEX_ARRAY);
    glDriver.glEnableClientState(GL_COLOR_ARRAY);
    // With an element buffer bound, the null index pointer of the draws means offset 0 in that
    // buffer.
    glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, grid.IndexNames()[0]);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerBatch; ++i)
            glDriver.glDrawRangeElementsEXT(GL_TRIANGLES, 0, mesh.VertexCount() - 1, mesh.IndexCount(),
                                            GL_UNSIGNED_SHORT, nullptr);
        glDriver.glFinish();
    }
    // Undone before the function returns, so that the grid's destructor deletes buffers that are
    // no longer bound.
    glDriver.glDisableClientState(GL_VERTEX_ARRAY);
    glDriver.glDisableClientState(GL_COLOR_ARRAY);
    glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ReportTriangles(state, mesh);
}

// BENCHMARK registers functions that take only the state, so each pairing of path and mesh has its
// own wrapper.
void BM_LlvmpipeTrianglesThroughDrawPrimitives(benchmark::State& state) { DrawThroughDrawPrimitives(state, kMesh); }
void BM_LlvmpipeTrianglesDirect(benchmark::State& state) { DrawDirect(state, kMesh); }
void BM_LlvmpipeQuadThroughDrawPrimitives(benchmark::State& state) { DrawThroughDrawPrimitives(state, kQuad); }
void BM_LlvmpipeQuadDirect(benchmark::State& state) { DrawDirect(state, kQuad); }
BENCHMARK(BM_LlvmpipeTrianglesThroughDrawPrimitives)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LlvmpipeTrianglesDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LlvmpipeQuadThroughDrawPrimitives)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LlvmpipeQuadDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
