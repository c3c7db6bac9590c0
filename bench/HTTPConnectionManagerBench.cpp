// Download throughput of the HTTP connection manager: a 100 MB body from a python server on
// 127.0.0.1, frames run back to back with an owner that drops the bytes, against curl fetching the
// same body (plain, and over TLS with the same test authority); and a 200 MB body at a game's pace
// of 16 ms and 100 ms frames, with the data calls per frame, the frames of the transfer that
// delivered nothing, and the peak memory the transfer added. The "ratio" counters are the
// manager's time over curl's.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>

#include "bench/BenchLoopback.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"

// Both benchmarks share one pair of python servers, started on first use, and drive the connection
// manager from the calling thread. A GET is queued, then frames are run until no request is queued
// or in progress, while a Received object counts what the data callback hands over. Each
// iteration's time is taken by hand around that loop and reported through SetIterationTime; curl
// then fetches the same URL outside that time and feeds the counters. A body that does not arrive
// whole ends the run with an error in place of a result.
extern char** environ;

using namespace Velmora::ClientCore;

namespace {
constexpr long kBodySize = 100L * 1024 * 1024;
constexpr long kFramedBodySize = 200L * 1024 * 1024;

using BenchLoopback::FreePort;
using BenchLoopback::Listening;

// The body and the certificates under /tmp, a plain and a TLS python server; all gone at exit.
struct Servers {
    Servers() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/velmora-http-bench-XXXXXX";
        sFolder = mkdtemp(folder);
        // truncate gives the files their length without writing data, so they read as zeros. The
        // steps are chained with &&, so one failure leaves bReady false. The certificates have to
        // exist before the TLS server starts, because its script loads them at once.
        const std::string make = "truncate -s " + std::to_string(kBodySize) + " '" + sFolder + "/body' && truncate -s " +
                                 std::to_string(kFramedBodySize) + " '" + sFolder + "/framed' && mkdir '" +
                                 sFolder + "/certs' && bash '" VELMORA_BENCH_DIR "/../tests/data/network/make_certificates.sh' '" +
                                 sFolder + "/certs' >/dev/null 2>&1";
        bReady = std::system(make.c_str()) == 0;
        iPlainPort = FreePort();
        iPlain = Spawn({"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", sFolder,
                        std::to_string(iPlainPort)});
        iSecurePort = FreePort();
        // With python's -c, sys.argv[0] is "-c" itself, so the folder arrives as sys.argv[1] and
        // the port as sys.argv[2].
        const std::string script =
            "import http.server, ssl, functools, sys\n"
            "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
            "server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])), handler)\n"
            "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
            "context.load_cert_chain(sys.argv[1] + '/certs/leaf.pem', sys.argv[1] + '/certs/leaf.key')\n"
            "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
            "server.serve_forever()\n";
        iSecure = Spawn({"python3", "-c", script, sFolder, std::to_string(iSecurePort)});
        // Polls every 10 ms until both ports answer, and gives up after 500 rounds, about 5
        // seconds.
        for (int i = 0; i < 500 && !(Listening(iPlainPort) && Listening(iSecurePort)); ++i) usleep(10000);
    }
    ~Servers() {
        for (pid_t pid : {iPlain, iSecure}) {
            // A server that failed to spawn has pid -1, and kill(-1) would signal every process
            // this user may signal.
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            // Reaps the child, and makes sure it has exited before its folder is removed.
            waitpid(pid, nullptr, 0);
        }
        std::system(("rm -rf '" + sFolder + "'").c_str());
    }
    static pid_t Spawn(std::initializer_list<std::string> arguments) {
        // posix_spawnp wants mutable char pointers, while an initializer_list holds const strings.
        // The copies own the characters argv points at, so the vector must not change once argv is
        // filled.
        std::vector<std::string> copies(arguments);
        std::vector<char*> argv;
        for (std::string& a : copies) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is stderr, where http.server logs each request; this keeps the log out of
        // the benchmark's output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static Servers& Get() {
        // Built by the first caller and destroyed at normal exit, so all runs use the same servers
        // and files.
        static Servers servers;
        return servers;
    }
    std::string Url(bool secure, const char* file = "body") const {
        return std::string(secure ? "https://localhost:" : "http://127.0.0.1:") +
               std::to_string(secure ? iSecurePort : iPlainPort) + "/" + file;
    }
    std::string CA() const { return sFolder + "/certs/ca.pem"; }
    // Reads a served file once, so that both clients find it in the page cache.
    void Warm(const char* file) const { std::system(("cat '" + sFolder + "/" + file + "' > /dev/null").c_str()); }

    std::string sFolder;
    bool bReady = false;
    int iPlainPort = 0, iSecurePort = 0;
    pid_t iPlain = -1, iSecure = -1;
};

struct Received {
    long bytes = 0;
    bool done = false;
    long calls = 0;
    // Data callback of the manager; self is the Received given to SendGetMessage, which must
    // outlive the request. Returning size reports the whole block as consumed, which is how the
    // bytes are dropped.
    static unsigned Drop(const char*, unsigned size, unsigned, bool done, const char*, void* self, void*) {
        Received& r = *static_cast<Received*>(self);
        // kSizeBadStatus is a marker passed in place of a size, so it has to be caught before it
        // is added to bytes. done then stays false and the benchmark reports an error.
        if (size == HTTPRequest::kSizeBadStatus) return HTTPRequest::kDataCannotProcess;
        ++r.calls;
        r.bytes += size;
        if (done) {
            r.done = true;
            return HTTPRequest::kDataFinished;
        }
        return size > 0 ? size : HTTPRequest::kDataNothing;
    }
};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time includes starting the shell and the curl process, not just the transfer. Returns -1
// when the command exits with a failure.
double CurlSeconds(bool secure, const char* file = "body") {
    const Servers& servers = Servers::Get();
    std::string command = "curl -s -o /dev/null ";
    if (secure) command += "--cacert '" + servers.CA() + "' ";
    command += "'" + servers.Url(secure, file) + "'";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return Seconds(start);
}

void BM_HTTPConnectionManagerDownload(benchmark::State& state) {
    const bool secure = state.range(0) != 0;
    Servers& servers = Servers::Get();
    if (!servers.bReady) {
        state.SkipWithError("the body or the certificates could not be made");
        return;
    }
    NetworkManager network;
    network.SetIdleTimeOut(30);
    if (secure) network.SetTrustedCAFile(servers.CA().c_str());
    // Declared after network, so it is destroyed first and never outlives the NetworkManager it
    // points to.
    HTTPConnectionManager manager;
    manager.SetNetworkManager(&network);
    double managerSeconds = 0, curlSeconds = 0;
    for (auto _ : state) {
        Received received;
        const auto start = std::chrono::steady_clock::now();
        manager.SendGetMessage(servers.Url(secure).c_str(), "", &Received::Drop, &received);
        while (manager.GetRequestInProgressCount() + manager.GetRequestInQueueCount() > 0) manager.RunOneFrame();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (!received.done || received.bytes != kBodySize) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
        managerSeconds += seconds;
        // The reported time comes from SetIterationTime; the pause also keeps the curl run out of
        // the measured CPU time.
        state.PauseTiming();
        curlSeconds += CurlSeconds(secure);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
    state.counters["curl_s"] = curlSeconds / state.iterations();
    // Total over total, so the iteration count cancels out: 0.9 s for the manager against 0.6 s
    // for curl gives 1.5, the manager being slower.
    state.counters["ratio"] = curlSeconds > 0 ? managerSeconds / curlSeconds : 0;
}
BENCHMARK(BM_HTTPConnectionManagerDownload)->ArgName("tls")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A "Vm..." figure of /proc/self/status in bytes.
long StatusBytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kilobytes = 0;
    // The field name includes its colon, so length + 1 also skips the tab after it. atol passes
    // over the padding and stops before " kB": a line with 2048 kB returns 2097152. A missing
    // field or file gives 0.
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status))
        if (std::strncmp(line, field, length) == 0) kilobytes = std::atol(line + length + 1);
    std::fclose(status);
    return kilobytes * 1024;
}

// Starts the peak resident size over from the present size.
void ResetPeakMemory() {
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    // Without this file the earlier peak stays in VmHWM, and the peak_MB figure would include
    // memory from before the transfer.
    if (!clear) return;
    std::fputs("5", clear);
    std::fclose(clear);
}

void BM_HTTPConnectionManagerFramedDownload(benchmark::State& state) {
    const auto frame = std::chrono::milliseconds(state.range(0));
    Servers& servers = Servers::Get();
    if (!servers.bReady) {
        state.SkipWithError("the body could not be made");
        return;
    }
    NetworkManager network;
    network.SetIdleTimeOut(30);
    HTTPConnectionManager manager;
    manager.SetNetworkManager(&network);
    double managerSeconds = 0, curlSeconds = 0, peak = 0;
    long frames = 0, calls = 0, empty = 0;
    for (auto _ : state) {
        state.PauseTiming();
        servers.Warm("framed");
        state.ResumeTiming();
        Received received;
        // Baseline for the peak, taken before the request is sent so that everything the transfer
        // allocates counts as added.
        const long before = StatusBytes("VmRSS:");
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        manager.SendGetMessage(servers.Url(false, "framed").c_str(), "", &Received::Drop, &received);
        // firstFrame is the zero-based index of the first frame that delivered bytes, -1 until
        // then; frames before it are waiting for the response and are not counted as empty.
        long firstFrame = -1, frameCount = 0, emptyAfterFirst = 0;
        while (manager.GetRequestInProgressCount() + manager.GetRequestInQueueCount() > 0) {
            const auto frameStart = std::chrono::steady_clock::now();
            const long bytes = received.bytes;
            manager.RunOneFrame();
            if (received.bytes != bytes && firstFrame < 0) firstFrame = frameCount;
            // Between the first bytes and the end every frame finds new bytes on loopback.
            if (firstFrame >= 0 && received.bytes == bytes && !received.done) ++emptyAfterFirst;
            ++frameCount;
            // Sleeping until a point measured from the frame's start makes the work part of the
            // frame; a frame that overruns does not sleep. The last frame is slept out too, so the
            // measured time includes its remainder.
            std::this_thread::sleep_until(frameStart + frame);
        }
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (!received.done || received.bytes != kFramedBodySize) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
        // Read before curl and the next iteration can disturb it; the largest of the iterations is
        // kept.
        peak = std::max(peak, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024 * 1024));
        managerSeconds += seconds;
        // With first bytes in frame 2 of 10, this adds 10 - 2 = 8 frames, the first delivering one
        // included.
        frames += frameCount - (firstFrame < 0 ? 0 : firstFrame);
        calls += received.calls;
        empty += emptyAfterFirst;
        state.PauseTiming();
        servers.Warm("framed");
        curlSeconds += CurlSeconds(false, "framed");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFramedBodySize);
    state.counters["frames"] = static_cast<double>(frames) / state.iterations();
    // Divides by the frames since the first bytes, so the wait for the response does not lower the
    // figure.
    state.counters["calls_per_frame"] = frames > 0 ? static_cast<double>(calls) / frames : 0;
    state.counters["frames_without_bytes"] = static_cast<double>(empty) / state.iterations();
    state.counters["peak_MB"] = peak;
    state.counters["curl_s"] = curlSeconds / state.iterations();
    state.counters["ratio"] = curlSeconds > 0 ? managerSeconds / curlSeconds : 0;
}
BENCHMARK(BM_HTTPConnectionManagerFramedDownload)->ArgName("frame_ms")->Arg(16)->Arg(100)->UseManualTime()
    ->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace
