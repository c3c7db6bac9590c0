// The network package over a record of 10,000 known servers, as a server browser lists them: every
// name read by position with network.getServerCount and network.getServerNameAt from a Lua loop
// run as the running demo's Hero, and the same rows through their native slots from a C++ loop;
// and 10,000 new servers chosen by name with network.setCurrentServer through its native slot
// into an empty record (each one added to the sorted table), emptied again outside the timed part.
// Items are servers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "bench/BenchNativeSetup.h"
#include "bench/BenchRunningDemo.h"

using namespace Velmora::EngineCore;

namespace {

constexpr int kServers = 10000;

std::string ServerName(int i) { return "host-" + std::to_string(i) + ".lan"; }

// The record of the started kernel: emptied, then holding kServers servers.
void FillServerRecord() {
    Kernel::NetworkInfos* record = Kernel::GetInstance()->GetNetworkInfos();
    record->oServers.RemoveAll(true);
    for (int i = 0; i < kServers; ++i) {
        Kernel::ServerInfos server;
        server.sName = ServerName(i).c_str();
        record->oServers.Add(Crc32::Compute(server.sName.GetText()), server);
    }
}

void BM_NetworkServerNamesScript(benchmark::State& bench) {
    Velmora::Bench::RunningDemo demo;
    if (!demo.pHero || !demo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_Network::oInstance))
        return bench.SkipWithError("the demo game does not run");
    FillServerRecord();
    // The characters read, so that no name goes unused.
    const char* const function =
        "function benchServerNames ( ) local n = 0 for i = 0, network.getServerCount ( ) - 1 do "
        "n = n + # network.getServerNameAt ( i ) end return n end";
    if (!demo.pGame->GetAIStack()->RunCommand(function) || !(demo.CallAsHero("benchServerNames") > 0.0))
        return bench.SkipWithError("the loop does not read the names");
    for (auto _ : bench) benchmark::DoNotOptimize(demo.CallAsHero("benchServerNames"));
    bench.SetItemsProcessed(bench.iterations() * kServers);
}

void BM_NetworkServerNamesNative(benchmark::State& bench) {
    Velmora::Bench::NativeSetup setup;
    const KVEX::AINativeFunction count = setup.Find("network", "getServerCount");
    const KVEX::AINativeFunction nameAt = setup.Find("network", "getServerNameAt");
    if (!setup.Stack() || !count || !nameAt) return bench.SkipWithError("the rows have no slots");
    FillServerRecord();
    KVEX::AIVariable index = {};
    KVEX::AIVariable result = {};
    KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize);
    for (auto _ : bench) {
        count(0, nullptr, &result);
        const int servers = static_cast<int>(result.GetNumberValue());
        size_t characters = 0;
        for (int i = 0; i < servers; ++i) {
            index.SetNumberValue(static_cast<float>(i));
            nameAt(1, &index, &result);
            characters += std::string(result.GetStringValue()).size();
        }
        benchmark::DoNotOptimize(characters);
        // The names went to the native string pool, which the end of a call empties.
        bench.PauseTiming();
        KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize);
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kServers);
}

void BM_NetworkChooseNewServers(benchmark::State& bench) {
    Velmora::Bench::NativeSetup setup;
    const KVEX::AINativeFunction choose = setup.Find("network", "setCurrentServer");
    if (!setup.Stack() || !choose) return bench.SkipWithError("setCurrentServer has no slot");
    std::vector<KVEX::AIVariable> names(kServers);
    std::vector<std::string> texts;
    for (int i = 0; i < kServers; ++i) texts.push_back(ServerName(i));
    for (int i = 0; i < kServers; ++i) {
        names[i] = {};
        names[i].iTag = KVEX::AIVariable::kTagString;
        names[i].szString = texts[i].c_str();
    }
    Kernel::NetworkInfos* record = Kernel::GetInstance()->GetNetworkInfos();
    for (auto _ : bench) {
        for (const KVEX::AIVariable& name : names) choose(1, &name, nullptr);
        bench.PauseTiming();
        if (record->oServers.GetCount() != static_cast<u32>(kServers)) bench.SkipWithError("a server was not added");
        record->oServers.RemoveAll(true);
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kServers);
}

}  // namespace

BENCHMARK(BM_NetworkServerNamesScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkServerNamesNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkChooseNewServers)->Unit(benchmark::kMillisecond);
