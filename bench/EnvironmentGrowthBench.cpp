// Growth benchmark of a user's environment reloaded from its local file, at 4k and 32k
// variables: the game manager empties the user's table and fills it again from the file, as a
// game that loads a saved profile over the one in use. Items are variables loaded.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::QuietKernel;
using Velmora::Bench::SetCounters;
using Velmora::ClientCore::GameManager;

static void BM_GrowthEnvironmentReload(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    char folder[] = "/tmp/velmora-environmentbench-XXXXXX";
    if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string saves = std::string(folder) + "/Saves";
    Game* game = Game::Create();
    GameManager manager;
    manager.SetUserSavesPath(String(saves.c_str()));
    manager.InitGame(game, String());
    GamePlayer* user = game->CreatePlayer(0, 0, 0);
    AIVariable value;
    for (u32 i = 0; i < count; ++i) {
        value.SetNumberValue(static_cast<float>(i));
        user->SetEnvironmentVariable(String(("variable_" + std::to_string(i)).c_str()), value);
    }
    const String name("Profile");
    bool loaded = manager.SendGamePlayerEnvironment(user, name);
    for (auto _ : state) Measured([&] { loaded = manager.GetGamePlayerEnvironment(user, name) && loaded; });
    if (!loaded || user->GetEnvironmentVariableCount() != count)
        state.SkipWithError("the environment does not load whole");
    manager.InitGame(nullptr, String());
    game->Release();
    std::remove((saves + "/Profile.qms").c_str());
    rmdir(saves.c_str());
    rmdir(folder);
    SetCounters(state);
}

BENCHMARK(BM_GrowthEnvironmentReload)->Arg(1 << 12)->Arg(1 << 15)->Unit(benchmark::kMillisecond);
