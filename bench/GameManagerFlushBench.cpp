// The game manager's flush callback: 100,000 user events (handler name and one number) flushed by
// the game's message manager with the callback installed (no session, no hook: it only looks at
// each record) against the same flush without it. The callback should cost at most a tenth more.
#include <benchmark/benchmark.h>

#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::GameManager;

namespace {

constexpr u32 kMessages = 100000;

void RunFlush(benchmark::State& state, bool withCallback) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    Game* game = Game::Create();
    if (!game) {
        state.SkipWithError("no game");
        kernel->Shutdown();
        return;
    }
    {
        GameManager manager;
        manager.InitGame(game, String());
        kernel->SetCurrentGame(game);
        MessageManager* messages = game->GetMessageManager();
        if (!withCallback) messages->SetAIMessageFlushCallback(nullptr, nullptr);
        // The records, made once by the message manager itself.
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        for (u32 i = 0; i < kMessages; ++i) {
            messages->PushMessageArgument("onPing");
            messages->PushMessageArgument(static_cast<float>(i));
            messages->SendAIMessage(user, "Ping", MessageManager::UserEvent);
        }
        CommandBuffer records;
        records.AddData(messages->GetMainQueue().GetSize(), messages->GetMainQueue().GetData());
        messages->Reset();
        for (auto _ : state) {
            state.PauseTiming();
            messages->SendAIMessageBuffer(&records);
            state.ResumeTiming();
            messages->FlushAIMessages();
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMessages);
        kernel->SetCurrentGame(nullptr);
        manager.InitGame(nullptr, String());
    }
    game->Release();
    kernel->Shutdown();
}

void BM_GameManagerFlushWithCallback(benchmark::State& state) { RunFlush(state, true); }
void BM_GameManagerFlushWithoutCallback(benchmark::State& state) { RunFlush(state, false); }

}  // namespace

BENCHMARK(BM_GameManagerFlushWithCallback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameManagerFlushWithoutCallback)->Unit(benchmark::kMillisecond);
