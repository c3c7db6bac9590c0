// Program look-up per draw: the generic pair of each draw found in caches of 32 to 4,096
// identifiers and given to the current context, as the vertex-stage set-up does for every
// programmable draw. The draws walk the whole cache in a fixed stride.
// Program making: the text of a generic vertex or fragment program generated from its identifier,
// alone and then compiled into a program object on Mesa's llvmpipe, as at the first draw that needs it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"

using namespace Velmora::EngineCore;

namespace {

// Identifiers as the stage records give them: lights, texture coordinate modes and flags.
u64 VertexId(u32 i) { return (static_cast<u64>(i & 3) << 32) | ((i >> 2) & 0x3F) << 3 | (i >> 8) << 21; }
u64 FragmentId(u32 i) { return (static_cast<u64>(i & 7) << 32) | (i % 11) | ((i >> 3) & 0x1FF) << 14; }

void BM_ProgramLookupPerDraw(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    GFXDevice device;
    device.oInput.bProgrammableVertex = device.oInput.bProgrammableFragment = 1;
    // Stand-in handles: the blocks are never given to a driver.
    std::vector<GFXHardwareObject> blocks(count);
    for (u32 i = 0; i < count; ++i) {
        GFXDevice::VertexProgram vertex = {};
        vertex.hHandle = reinterpret_cast<GFXHardwareHandle>(&blocks[i]);
        device.oGenericVertexPrograms.Add(VertexId(i), vertex);
        GFXDevice::FragmentProgram fragment = {};
        fragment.hHandle = vertex.hHandle;
        device.oGenericFragmentPrograms.Add(FragmentId(i), fragment);
    }
    GFXDeviceContext context;
    GFXDeviceContext* const previous = GFXDeviceContext::__pCurrentGFXDeviceContext;
    GFXDeviceContext::__pCurrentGFXDeviceContext = &context;
    u32 draw = 0;
    for (auto _ : state) {
        // A fixed stride through the cache, so that consecutive draws use different programs.
        draw = (draw + 97) % count;
        benchmark::DoNotOptimize(device.SetupGenericLinkedProgram(VertexId(draw), FragmentId(draw)));
    }
    GFXDeviceContext::__pCurrentGFXDeviceContext = previous;
    if (device.oGenericVertexPrograms.GetCount() != count || context.pVertexProgram == nullptr)
        state.SkipWithError("identifiers collided or the look-up failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgramLookupPerDraw)->Arg(32)->Arg(128)->Arg(512)->Arg(4096);

}  // namespace

namespace {

// Materials as the stage records give them: each combine mode, with and without lightmap, normal
// map, specular and a few lights of each kind.
u64 MaterialFragmentId(u32 i) {
    const u64 lights =
        static_cast<u64>(i % 3) << 32 | static_cast<u64>((i >> 1) % 3) << 35 | static_cast<u64>((i >> 2) % 2) << 39;
    return (i % 11) | 1ull << 8 | ((i >> 3) & 1ull) << 51 | ((i >> 4) & 1ull) << 15 | ((i >> 5) & 1ull) << 17 | lights;
}

// The device on its headless window, without its log lines.
struct ProgramDevice {
    ProgramDevice() {
        Log::Enable(false);
        bReady = oDevice.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false);
    }
    ~ProgramDevice() {
        oDevice.Shutdown();
        Log::Enable(true);
    }
    GFXDevice oDevice;
    bool bReady = false;
};

constexpr u32 kMaterials = 64;

void BM_GenericFragmentProgramGenerate(benchmark::State& state) {
    GFXDevice device;
    size_t bytes = 0;
    u32 i = 0;
    for (auto _ : state)
        bytes += std::strlen(device.GenGenericFragmentProgramString_ARBFP(MaterialFragmentId(i++ % kMaterials)));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GenericFragmentProgramGenerate);

void BM_GenericFragmentProgramGenerateAndCompile(benchmark::State& state) {
    ProgramDevice holder;
    if (!holder.bReady) return state.SkipWithError("no GL device");
    GFXDevice& device = holder.oDevice;
    u32 i = 0;
    for (auto _ : state) {
        GFXDevice::FragmentProgram program = {};
        const char* text = device.GenGenericFragmentProgramString_ARBFP(MaterialFragmentId(i++ % kMaterials));
        if (!device.CompileFragmentProgram(program, text, nullptr)) return state.SkipWithError("compilation failed");
        device.DestroyFragmentProgram(program.hHandle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenericFragmentProgramGenerateAndCompile)->Unit(benchmark::kMicrosecond);

// Meshes as the stage records give them: the per-draw identifiers with 0 to 4 bones and the tangent
// frame on every other 16. A pass lights at most the eight lights GL numbers, so beside three
// directional and three point lights the plain point lights stop at two.
u64 MeshVertexId(u32 i) {
    u64 id = VertexId(i) | (i % 5) | static_cast<u64>((i >> 4) & 1) << 21;
    const u32 others = GFXProgramIDs::GetField(id, 3, 2) + GFXProgramIDs::GetField(id, 5, 2);
    if (others + GFXProgramIDs::GetField(id, 32, 2) > 8) id = GFXProgramIDs::SetField(id, 32, 2, 8 - others);
    return id;
}

constexpr u32 kMeshes = 256;

void BM_GenericVertexProgramGenerate(benchmark::State& state) {
    // Four texture units and room for the whole skinning palette, as on llvmpipe.
    GFXDevice device;
    device.oCaps.iMaxTextureUnits = 4;
    device.oCaps.iVPMaxLocalParameters = 256;
    size_t bytes = 0;
    u32 i = 0;
    u16 matrices = 0;
    for (auto _ : state)
        bytes += std::strlen(device.GenGenericVertexProgramString_ARBVP(MeshVertexId(i++ % kMeshes), &matrices));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GenericVertexProgramGenerate);

void BM_GenericVertexProgramGenerateAndCompile(benchmark::State& state) {
    ProgramDevice holder;
    if (!holder.bReady) return state.SkipWithError("no GL device");
    GFXDevice& device = holder.oDevice;
    u32 i = 0;
    u16 matrices = 0;
    for (auto _ : state) {
        GFXDevice::VertexProgram program = {};
        const char* text = device.GenGenericVertexProgramString_ARBVP(MeshVertexId(i++ % kMeshes), &matrices);
        if (!device.CompileVertexProgram(program, text, nullptr)) return state.SkipWithError("compilation failed");
        device.DestroyVertexProgram(program.hHandle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenericVertexProgramGenerateAndCompile)->Unit(benchmark::kMicrosecond);

}  // namespace
