// The block entries plug-ins call, over 65,536 vertices or a 512 x 512 pixel map, through their
// slots in a filled native API table: colours into a shape's colour buffer, positions, normals and
// texture coordinates into a mesh's vertex buffer, and a whole image into a pixel map; beside memcpy
// of the same bytes as the reference. Bytes per second count the plug-in's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kBlockVertices = 65536;
constexpr u16 kBlockMapSide = 512;

KVEX::AIVariable BlockNumber(float value) {
    KVEX::AIVariable number = {};
    number.SetNumberValue(value);
    return number;
}
// A raw address written as the engine's natives write one for a plug-in.
KVEX::AIVariable BlockAddress(const void* pointer) {
    KVEX::AIVariable address = {};
    WriteNativePointer(address, pointer);
    return address;
}

// A mesh of one locked 65,536-vertex subset (position, normal, texture set 0) and a shape showing
// it with a locked colour buffer, each held by a handle; a locked 512 x 512 map with its handle.
class BlockSetup {
public:
    BlockSetup() {
        GFXDevice& device = *Kernel::GetInstance()->GetGFXDevice();
        if (!oNative.Stack() || !device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
            return;
        device.oCaps.iMaxTextureSize = kBlockMapSide;
        if (!GFXMesh::Create(&pMesh) || !AIScriptAPIMesh::AddSubset(pMesh) ||
            !AIScriptAPIMesh::CreateSubsetVertexBuffer(pMesh, 0, kBlockVertices) ||
            !AIScriptAPIMesh::LockSubsetVertexBuffer(pMesh, 0, 2))
            return;
        pShape = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, 0x4242);
        auto* shape = pShape ? static_cast<ObjectShapeAttributes*>(pShape->GetAttributes(Object::kTypeShape)) : nullptr;
        if (!shape || !shape->CreateMeshInstance(pMesh) ||
            !AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer(pShape, 0) ||
            !AIScriptAPIShape::LockMeshSubsetVertexColorBuffer(pShape, 0, 2))
            return;
        if (!GFXPixelMap::Create(&pMap) || !pMap->Resize(kBlockMapSide, kBlockMapSide) || !pMap->Lock()) return;
        oMesh = oNative.Handle(AIStack::kHandleMesh, pMesh);
        oShape = oNative.Handle(AIStack::kHandleObject, pShape);
        oMap = oNative.Handle(AIStack::kHandlePixelMap, pMap);
        bReady = true;
    }
    ~BlockSetup() {
        if (pShape) pShape->Release();
        if (pMesh) pMesh->Release();
        if (pMap) pMap->Release();
    }
    bool IsReady() const { return bReady; }
    const Velmora::Bench::NativeSetup& Native() const { return oNative; }

    KVEX::AIVariable oMesh = {}, oShape = {}, oMap = {};

private:
    Velmora::Bench::NativeSetup oNative;
    GFXMesh* pMesh = nullptr;
    Object* pShape = nullptr;
    GFXPixelMap* pMap = nullptr;
    bool bReady = false;
};

// Calls the block row of package.function with the target handle, the leading numbers and a
// source of elementBytes a vertex, packed.
void RunVertexBlock(benchmark::State& bench, const char* package, const char* function, bool mesh,
                    std::vector<float> leading, u32 elementBytes) {
    BlockSetup setup;
    const KVEX::AINativeFunction block = setup.Native().Find(package, function);
    if (!setup.IsReady() || !block) return bench.SkipWithError("no buffers or no slot");
    std::vector<u8> source(static_cast<size_t>(kBlockVertices) * elementBytes, 0x3F);
    std::vector<KVEX::AIVariable> args = {mesh ? setup.oMesh : setup.oShape};
    for (float value : leading) args.push_back(BlockNumber(value));
    args.push_back(BlockNumber(0.0f));
    args.push_back(BlockNumber(static_cast<float>(kBlockVertices)));
    args.push_back(BlockNumber(static_cast<float>(elementBytes)));
    args.push_back(BlockAddress(source.data()));
    for (auto _ : bench) {
        block(static_cast<int>(args.size()), args.data(), nullptr);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * source.size());
}

void BM_NativeBlockVertexColors(benchmark::State& bench) {
    RunVertexBlock(bench, "shape", "setMeshSubsetVertexColors", false, {0.0f}, 4);
}
BENCHMARK(BM_NativeBlockVertexColors)->Unit(benchmark::kMicrosecond);

void BM_NativeBlockVertexPositions(benchmark::State& bench) {
    RunVertexBlock(bench, "mesh", "setSubsetVertexPositions", true, {0.0f}, 12);
}
BENCHMARK(BM_NativeBlockVertexPositions)->Unit(benchmark::kMicrosecond);

void BM_NativeBlockVertexNormals(benchmark::State& bench) {
    RunVertexBlock(bench, "mesh", "setSubsetVertexNormals", true, {0.0f}, 12);
}
BENCHMARK(BM_NativeBlockVertexNormals)->Unit(benchmark::kMicrosecond);

void BM_NativeBlockVertexTexCoords(benchmark::State& bench) {
    RunVertexBlock(bench, "mesh", "setSubsetVertexTexCoords", true, {0.0f, 0.0f}, 8);
}
BENCHMARK(BM_NativeBlockVertexTexCoords)->Unit(benchmark::kMicrosecond);

void BM_NativeBlockSetPixels(benchmark::State& bench) {
    BlockSetup setup;
    const KVEX::AINativeFunction setPixels = setup.Native().Find("pixelmap", "setPixels");
    if (!setup.IsReady() || !setPixels) return bench.SkipWithError("no pixel map or no slot");
    std::vector<u8> image(static_cast<size_t>(kBlockMapSide) * kBlockMapSide * 4, 0x7F);
    const KVEX::AIVariable args[2] = {setup.oMap, BlockAddress(image.data())};
    for (auto _ : bench) {
        setPixels(2, args, nullptr);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * image.size());
}
BENCHMARK(BM_NativeBlockSetPixels)->Unit(benchmark::kMicrosecond);

// memcpy of N bytes, N the bytes of the 12-byte vertex blocks (786,432) or of the image (1 MiB).
void BM_NativeBlockMemcpyReference(benchmark::State& bench) {
    const size_t bytes = static_cast<size_t>(bench.range(0));
    std::vector<u8> from(bytes, 0x3F), to(bytes, 0);
    for (auto _ : bench) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * bytes);
}
BENCHMARK(BM_NativeBlockMemcpyReference)
    ->Arg(kBlockVertices * 12)
    ->Arg(kBlockMapSide* kBlockMapSide * 4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
