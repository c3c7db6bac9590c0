// The download cache: the status query the client engine and the scripts make every frame, over
// 10,000 known names, against a std::unordered_map<std::string> lookup of the same names; and a
// 100 MB pack downloaded from Python's file server on 127.0.0.1 into the cache folder (written
// behind its header and loaded), against curl writing the same pack into the same folder. The
// "ratio" counters are the cache's time over the reference's.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchLoopback.h"
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "tools/ypktool/PackWriter.h"

// Each benchmark times the cache and its reference in turn inside the same iteration and adds up
// the seconds of each side, so the ratio compares work done under the same conditions. A scoped
// client starts the shared kernel in a temporary folder, puts the network and cache managers over
// it and undoes all of that when it goes, so two clients must not overlap. The query benchmark
// fills that cache once and then only asks it for progress. The download benchmark also starts a
// server process and steps the client frame by frame until the progress reaches 1 or turns
// negative.
extern char** environ;

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::String;

namespace {

constexpr int kNameCount = 10000;
constexpr unsigned kPackEntrySize = 100u * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cache and the reference map both take their names from here, so they look up the same text:
// NameAt(7) is "Velmora@@Cache@@Temp/file7.dat".
std::string NameAt(int i) { return "Velmora@@Cache@@Temp/file" + std::to_string(i) + ".dat"; }

// A kernel with a work folder of its own, and the client's network and cache managers over it.
struct Client {
    Client() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/velmora-cache-bench-XXXXXX";
        sFolder = mkdtemp(folder);
        Kernel::GetInstance()->Init(Kernel::kModeRuntime);
        Kernel::GetInstance()->SetWorkPath(String((sFolder + "/").c_str()));
        pNetwork.reset(new NetworkManager());
        pNetwork->Init(Kernel::GetInstance(), nullptr);
        pNetwork->SetIdleTimeOut(30);
        pNetwork->SetClientType(1);
        pCache.reset(new CacheManager());
        pCache->Init(pNetwork.get(), Kernel::GetInstance());
        pCache->InitGame(String("Game"));
    }
    ~Client() {
        // The cache was given the raw network pointer and both were set up with the kernel, so
        // they go in reverse order. Left to the member destructors, they would go only after the
        // kernel's shutdown.
        pCache.reset();
        pNetwork.reset();
        Kernel::GetInstance()->Shutdown();
        std::system(("rm -rf '" + sFolder + "'").c_str());
    }
    // One client frame: the network first, then the file manager. The download benchmark calls it
    // between two progress queries.
    void RunFrame() {
        pNetwork->RunOneFrame();
        Kernel::GetInstance()->GetFileManager()->Update();
    }

    std::string sFolder;
    std::unique_ptr<NetworkManager> pNetwork;
    std::unique_ptr<CacheManager> pCache;
};

void BM_CacheFileProgress(benchmark::State& state) {
    Client client;
    Velmora::EngineCore::Buffer data;
    data.AddData(4, "data");
    std::vector<String> names;
    for (int i = 0; i < kNameCount; ++i) {
        names.push_back(String(NameAt(i).c_str()));
        client.pCache->CreateCacheFile(names.back(), data);
    }
    std::unordered_map<std::string, float> reference;
    // The keys are built ahead, like the cache's names, so no string is made while either loop is
    // timed.
    std::vector<std::string> keys;
    for (int i = 0; i < kNameCount; ++i) {
        keys.push_back(NameAt(i));
        reference[keys.back()] = 1.0f;
    }
    double cacheSeconds = 0, mapSeconds = 0;
    float sum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const String& name : names) sum += client.pCache->GetCacheFileProgress(name, true);
        cacheSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        // The result of find is used unchecked because every key was inserted above.
        for (const std::string& key : keys) sum += reference.find(key)->second;
        mapSeconds += Seconds(start);
    }
    // Using the sum keeps the compiler from dropping the lookups of both loops.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNameCount);
    // Total seconds become nanoseconds per lookup: 0.002 s over 4 iterations is 2,000,000 ns /
    // 40,000 lookups = 50 ns.
    state.counters["map_ns_per_name"] = mapSeconds * 1e9 / (static_cast<double>(state.iterations()) * kNameCount);
    state.counters["ratio"] = mapSeconds > 0 ? cacheSeconds / mapSeconds : 0;
}
BENCHMARK(BM_CacheFileProgress)->Unit(benchmark::kMicrosecond);

using BenchLoopback::FreePort;
using BenchLoopback::Listening;

// A 100 MB pack (one stored entry of zeros) served by `python3 -m http.server`; gone at exit.
struct PackServer {
    PackServer() {
        char folder[] = "/tmp/velmora-cache-bench-pack-XXXXXX";
        sFolder = mkdtemp(folder);
        Velmora::Tools::PackWriter::Options options;
        // Raw storage keeps the zeros at their full 104,857,600 bytes; compressed, they would
        // leave next to nothing to transfer.
        options.eStorage = Velmora::Tools::PackWriter::kStorageRaw;
        Velmora::Tools::PackWriter writer(options);
        std::vector<unsigned char> zeros(kPackEntrySize, 0);
        bReady = writer.AddEntry(String("Data/big.bin"), zeros.data(), kPackEntrySize) &&
                 writer.WriteToFile(String((sFolder + "/Data.ypk").c_str()));
        iPort = FreePort();
        std::vector<std::string> arguments = {"python3", "-m", "http.server", "--bind", "127.0.0.1",
                                              "--directory", sFolder, std::to_string(iPort)};
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, which must stay unchanged until the
        // spawn call has returned.
        for (std::string& a : arguments) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 of the child goes to /dev/null, since the Python server logs each request
        // to stderr.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A failed spawn leaves no usable process ID; -1 makes the destructor skip kill, which
        // would otherwise signal a wrong process.
        if (posix_spawnp(&iPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) iPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Polls every 10 ms, up to 500 times, so the wait for the server to come up ends after
        // about 5 s.
        for (int i = 0; i < 500 && !Listening(iPort); ++i) usleep(10000);
    }
    ~PackServer() {
        if (iPid > 0) {
            // Waiting after the signal reaps the child, so the server has ended before its folder
            // is removed.
            kill(iPid, SIGTERM);
            waitpid(iPid, nullptr, 0);
        }
        std::system(("rm -rf '" + sFolder + "'").c_str());
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(iPort) + "/Data.ypk"; }

    std::string sFolder;
    bool bReady = false;
    int iPort = 0;
    pid_t iPid = -1;
};

void BM_CachePackDownload(benchmark::State& state) {
    PackServer server;
    if (!server.bReady) {
        state.SkipWithError("the pack could not be made");
        return;
    }
    Client client;
    client.pCache->UseW3CValidation(false);
    const String name("Data.ypk");
    const String localPath = client.pCache->GetCacheFileLocalPath(name);
    double cacheSeconds = 0, curlSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        client.pCache->SendFileRequest(name, String(server.Url().c_str()), String(), String(), nullptr, nullptr,
                                      nullptr, false, false);
        // A negative progress ends the wait as well as a full one, so the check after the timing
        // tells the two apart.
        float progress = 0;
        while ((progress = client.pCache->GetCacheFileProgress(name, true)) >= 0 && progress < 1.0f) client.RunFrame();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (progress != 1.0f) {
            state.SkipWithError("the pack did not land whole");
            return;
        }
        cacheSeconds += seconds;
        state.PauseTiming();
        // The next round downloads again from nothing; curl writes into the same folder.
        client.pCache->CleanCurrentCache(true);
        const std::string curlFile = std::string(client.pCache->GetCachePath().GetText()) + "curl.ypk";
        const std::string curl = "curl -s -o '" + curlFile + "' '" + server.Url() + "'";
        // The curl time includes starting the shell and the curl process.
        const auto curlStart = std::chrono::steady_clock::now();
        if (std::system(curl.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        curlSeconds += Seconds(curlStart);
        Velmora::EngineCore::FileUtils::DeleteFile(String(curlFile.c_str()));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPackEntrySize);
    state.counters["curl_s"] = curlSeconds / state.iterations();
    // Both sums cover the same rounds, so the iteration count cancels out: 3 s against 2 s gives
    // 1.5.
    state.counters["ratio"] = curlSeconds > 0 ? cacheSeconds / curlSeconds : 0;
}
// With manual time the reported figure is the one passed to SetIterationTime, the cache's download
// alone, without the clean-up or curl.
BENCHMARK(BM_CachePackDownload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
