// QMBIN floods read in one frame: N logins of one client on a host (N = 3,000 and 24,000), and N
// scene commands (16) announcing new users from a server on a client (N = 4,000 and 32,000). All N
// frames wait in the connection's system input and one ProcessSystem reads them, the frame's whole
// work; the time per iteration is that frame's, which must stay well under 100 ms ("longest_frame_ms"
// is the longest seen). Each iteration is checked to read every frame and to bring exactly the
// connection's share of users, the rest being dropped: the larger run of a flood adds only dropped
// frames, whose cost per frame must stay small.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "bench/BenchLoopback.h"
#include "bench/BenchQMBINClient.h"

using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;

namespace {

void AppendU32(std::string& bytes, u32 value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
}

std::string SystemFrame(char kind, u32 user, u32 command, const std::string& payload) {
    std::string frame = "QMN3";
    frame += kind;
    AppendU32(frame, static_cast<u32>(payload.size()));
    AppendU32(frame, user);
    AppendU32(frame, command);
    return frame + payload;
}

// A game with its default user, a game manager and a network manager around it, as a client or a
// LAN host whose worker has been stopped (the benchmark plays the worker's part).
struct FloodWorld : BenchQMBINClient {
    void Host() {
        if (pManager->IsHostMode()) return;
        pManager->CreateHost(static_cast<u16>(BenchLoopback::FreePort()));
        pManager->SetWantStop();
        while (pManager->IsRunning()) usleep(1000);
        pManager->GetLocalMessageRequest()->ProcessSystem();
    }
    void Client() {
        if (!pManager->IsHostMode()) return;
        pManager->CreateHost(0xFFFF);
        pManager->Reset();
    }
};

FloodWorld& World() {
    static FloodWorld world;
    return world;
}

// One frame reading every frame of input on c; its seconds.
double ReadInOneFrame(QMBINRequest* c, const std::string& input) {
    c->GetSystemInput().AddData(static_cast<u32>(input.size()), input.data());
    const auto start = std::chrono::steady_clock::now();
    c->ProcessSystem();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_QMBINHostLoginFlood(benchmark::State& state) {
    FloodWorld& world = World();
    world.Host();
    const u32 count = static_cast<u32>(state.range(0));
    std::string key(1, '\x02');
    AppendU32(key, world.oGames.GetGameKey());
    std::string input;
    for (u32 i = 0; i < count; ++i) input += SystemFrame('T', 1, MessageBuilder::kServerCommandLogin, key);
    double longest = 0.0;
    for (auto _ : state) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            state.SkipWithError("no socket pair");
            return;
        }
        QMBINRequest* c = world.pManager->AddConnection(pair[0]);
        c->SetLocal(false);
        const double seconds = ReadInOneFrame(c, input);
        state.SetIterationTime(seconds);
        if (seconds > longest) longest = seconds;
        const bool whole = c->GetSystemInput().GetSize() == 0 &&
                           world.pManager->GetAssignedUserCount(c) == QMBINConnectionManager::kMaxUsersPerClient;
        // The connection closes its own end of the pair.
        world.pManager->RemoveConnection(c);
        Free(c);
        close(pair[1]);
        if (!whole) state.SkipWithError("the logins were not all read, or the client got more users than its share");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["longest_frame_ms"] = longest * 1000.0;
}
BENCHMARK(BM_QMBINHostLoginFlood)->Arg(3000)->Arg(24000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QMBINClientSceneFlood(benchmark::State& state) {
    FloodWorld& world = World();
    world.Client();
    const u32 count = static_cast<u32>(state.range(0));
    std::string scene;
    AppendU32(scene, 5);
    std::string input;
    for (u32 i = 0; i < count; ++i) input += SystemFrame('Y', 100 + i, MessageBuilder::kServerCommandUserScene, scene);
    double longest = 0.0;
    for (auto _ : state) {
        QMBINRequest* c = world.pManager->GetLocalMessageRequest();
        const u32 users = world.pGame->GetPlayerCount();
        const double seconds = ReadInOneFrame(c, input);
        state.SetIterationTime(seconds);
        if (seconds > longest) longest = seconds;
        const bool whole = c->GetSystemInput().GetSize() == 0 &&
                           world.pManager->GetAssignedUserCount(c) == QMBINConnectionManager::kMaxUsersPerServer &&
                           world.pGame->GetPlayerCount() == users + QMBINConnectionManager::kMaxUsersPerServer;
        // The next iteration starts from the local users alone again.
        world.pManager->Reset();
        if (!whole) state.SkipWithError("the scenes were not all read, or the server brought more users than its share");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["longest_frame_ms"] = longest * 1000.0;
}
BENCHMARK(BM_QMBINClientSceneFlood)->Arg(4000)->Arg(32000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
