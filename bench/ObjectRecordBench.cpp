// Reading and writing object records: a group of 1000 camera children, as a scene or a model file
// holds it, saved to memory and loaded back into a fresh object.
#include <benchmark/benchmark.h>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "bench/BenchObjects.h"

using namespace Velmora::EngineCore;

namespace {
const u32 kChildCount = 1000;
}  // namespace

static void BM_ObjectRecordSave(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    Object* group = Velmora::Bench::MakeGroup(kernel->GetObjectFactory(), kChildCount, false);
    File file;
    // Opened for writing into memory only: the file is never closed, so nothing reaches the disk.
    file.OpenForSave("/tmp/velmora_bench_record", true, 1 << 20);
    for (auto _ : state) {
        file.GetStream().SetDataSize(0);
        file.SetPosition(0);
        group->Save(file);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kChildCount + 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.GetStream().GetSize()));
    group->Release();
    kernel->Shutdown();
}
BENCHMARK(BM_ObjectRecordSave)->Unit(benchmark::kMicrosecond);

static void BM_ObjectRecordLoad(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    ObjectFactory* factory = kernel->GetObjectFactory();
    Object* group = Velmora::Bench::MakeGroup(factory, kChildCount, false);
    File file;
    file.OpenForSave("/tmp/velmora_bench_record", true, 1 << 20);
    group->Save(file);
    group->Release();
    for (auto _ : state) {
        file.SetPosition(0);
        Object* loaded = factory->CreateObject(Object::kTypeDummy, 0);
        benchmark::DoNotOptimize(loaded->Load(file));
        loaded->Release();
    }
    state.SetItemsProcessed(state.iterations() * (kChildCount + 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.GetStream().GetSize()));
    kernel->Shutdown();
}
BENCHMARK(BM_ObjectRecordLoad)->Unit(benchmark::kMicrosecond);
