// The client frame's own cost: a client frame in the running state on the demo game (loading
// machine, game manager, mode and error checks around the kernel's frame) against the kernel's
// frame alone, headless on Mesa's llvmpipe through EGL. The difference is the client's overhead, to
// be read against a frame of 16.7 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tools/ypktool/PackWriter.h"

namespace {

using Velmora::ClientCore::ClientEngine;
using Velmora::EngineCore::String;

// One client for the process, running the demo game's pack from a folder of its own.
ClientEngine* RunningClient() {
    static std::unique_ptr<ClientEngine> client;
    static bool tried = false;
    if (tried) return client.get();
    tried = true;
    char folderName[] = "/tmp/velmora-client-frame-XXXXXX";
    const std::string folder = mkdtemp(folderName);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string pack = folder + "/Demo.ypk";
    Velmora::Tools::PackWriter writer{Velmora::Tools::PackWriter::Options()};
    if (!writer.AddFolder(String(VELMORA_BENCH_DEMO_GAME_DIR)) || !writer.WriteToFile(String(pack.c_str())))
        return nullptr;
    auto engine = std::make_unique<ClientEngine>();
    engine->SetWorkPath((folder + "/work").c_str());
    if (!engine->Init()) return nullptr;
    // An off-screen surface of 640 x 480.
    engine->SetGraphicContainer(nullptr, 0, 0, 480, 640);
    ClientEngine::KernelPackLaunch(String(("file://" + pack).c_str()), String("none"), engine.get());
    for (int i = 0; i < 10 && engine->GetLoadingState() != 5; ++i) engine->RunOneFrame();
    if (engine->GetLoadingState() != 5) return nullptr;
    client = std::move(engine);
    return client.get();
}

void BM_ClientFrameRunningGame(benchmark::State& state) {
    ClientEngine* client = RunningClient();
    if (!client) {
        state.SkipWithError("the demo game does not run");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(client->RunOneFrame());
}
BENCHMARK(BM_ClientFrameRunningGame)->Unit(benchmark::kMicrosecond);

void BM_KernelFrameAlone(benchmark::State& state) {
    ClientEngine* client = RunningClient();
    if (!client) {
        state.SkipWithError("the demo game does not run");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(client->GetCoreKernel()->RunOneFrame());
}
BENCHMARK(BM_KernelFrameAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
