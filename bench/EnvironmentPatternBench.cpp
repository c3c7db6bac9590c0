// Removing variables by pattern from a user's environment of 10,000 variables: the script
// packages' removal ("*x*", which matches a tenth of the names, and "*", which matches all) against
// one erase-if pass that rebuilds the table from the names that do not match, with the same
// table left. Each round fills the table again outside the timing. Items are variables visited.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::QuietKernel;

namespace {
constexpr u32 kVariableCount = 10000;

// Names "v0" .. "v9999"; "*x*" matches those whose number has a 9 in the tens (one in ten).
String NameOf(u32 i) {
    std::string name = "v" + std::to_string(i);
    if (i / 10 % 10 == 9) name += "x";
    return String(name.c_str());
}

void Fill(GamePlayer& user) {
    user.RemoveAllEnvironmentVariables();
    AIVariable value;
    for (u32 i = 0; i < kVariableCount; ++i) {
        value.SetNumberValue(static_cast<float>(i));
        user.SetEnvironmentVariable(NameOf(i), value);
    }
}

// The erase-if pass: the kept entries, in order, copied into a new table that replaces the old.
void EraseMatching(GamePlayer& user, const char* pattern) {
    GamePlayer::Environment::VariableTable kept;
    for (u32 i = 0; i < user.GetEnvironmentVariableCount(); ++i) {
        const String& name = user.GetEnvironmentVariableNameAt(i);
        if (!name.Match(pattern, 0, true)) kept.Add(name, *user.GetEnvironmentVariable(name));
    }
    user.CopyEnvironmentVariables(kept);
}

template <bool EraseIf>
void Run(benchmark::State& bench, const char* pattern, u32 left) {
    QuietKernel kernel;
    Game* game = Game::Create();
    GamePlayer* user = game ? game->CreatePlayer(0, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag) : nullptr;
    if (!user) {
        bench.SkipWithError("no user");
        if (game) game->Release();
        return;
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        Fill(*user);
        bench.ResumeTiming();
        if (EraseIf)
            EraseMatching(*user, pattern);
        else
            AIScriptAPIEnvironment::UnsetVariable(user, StringView(pattern, static_cast<u32>(std::strlen(pattern))));
    }
    if (user->GetEnvironmentVariableCount() != left) bench.SkipWithError("another table left");
    bench.SetItemsProcessed(bench.iterations() * kVariableCount);
    game->DestroyAllPlayers();
    game->Release();
}

void BM_EnvironmentUnsetPatternTenth(benchmark::State& bench) { Run<false>(bench, "*x*", kVariableCount - 1000); }
void BM_EnvironmentEraseIfTenth(benchmark::State& bench) { Run<true>(bench, "*x*", kVariableCount - 1000); }
void BM_EnvironmentUnsetPatternAll(benchmark::State& bench) { Run<false>(bench, "*", 0); }
void BM_EnvironmentEraseIfAll(benchmark::State& bench) { Run<true>(bench, "*", 0); }
}  // namespace

BENCHMARK(BM_EnvironmentUnsetPatternTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentEraseIfTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentUnsetPatternAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentEraseIfAll)->Unit(benchmark::kMillisecond);
