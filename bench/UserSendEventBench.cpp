// The user package's queued events in the running demo game, 10^5 calls per iteration to the
// default user's model Hero with three values (a number, a string, a boolean): user.sendEvent from
// a Lua loop run as Hero's handler, the same row through its native slot from a C++ loop, and the
// same four message arguments pushed and SendAIMessage called directly on the MessageManager. The
// queue is flushed outside the timed part, and each benchmark fills it once before timing: its first
// growth to 10^5 records costs seconds and would hide the calls. Items are calls.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "bench/BenchNativeSetup.h"
#include "bench/BenchRunningDemo.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::RunningDemo;

namespace {

constexpr int kCalls = 100000;

// The running demo with the user package in its Lua state and its default user.
class UserEventSetup {
public:
    UserEventSetup() {
        if (!oDemo.pHero || !oDemo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_User::oInstance))
            return;
        pUser = oDemo.pGame->GetPlayer(oDemo.pGame->GetDefaultPlayerID());
        AINativeAPI::RegisterCallbacks(&oTable);
    }
    const RunningDemo& Demo() const { return oDemo; }
    GamePlayer* User() const { return pUser; }
    MessageManager* Messages() const { return oDemo.pGame->GetMessageManager(); }
    KVEX::AINativeFunction Slot(const char* function) const {
        return Velmora::Bench::FindNativeSlot(oTable, "user", function);
    }
    void Flush() const { Messages()->FlushAIMessages(); }

private:
    RunningDemo oDemo;
    AINativeAPI oTable;
    GamePlayer* pUser = nullptr;
};

void BM_UserSendEventScript(benchmark::State& bench) {
    UserEventSetup setup;
    const std::string function =
        "function benchUserSend ( ) local h = application.getCurrentUser ( ) for i = 1, " + std::to_string(kCalls) +
        " do user.sendEvent ( h, 'Hero', 'onBenchEvent', i, 'text', true ) end return user.getID ( h ) end";
    if (!setup.User() || !setup.Demo().pGame->GetAIStack()->RunCommand(function.c_str()) ||
        setup.Demo().CallAsHero("benchUserSend") != static_cast<double>(setup.Demo().pGame->GetDefaultPlayerID()))
        return bench.SkipWithError("the loop does not reach the default user");
    setup.Flush();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchUserSend"));
        bench.PauseTiming();
        setup.Flush();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

void BM_UserSendEventNative(benchmark::State& bench) {
    UserEventSetup setup;
    const KVEX::AINativeFunction send = setup.User() ? setup.Slot("sendEvent") : nullptr;
    if (!send) return bench.SkipWithError("user.sendEvent has no slot");
    AIStack* stack = setup.Demo().pGame->GetAIStack();
    KVEX::AIVariable args[6] = {};
    args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleUser, setup.User(), false));
    args[1].SetStringValue("Hero");
    args[2].SetStringValue("onBenchEvent");
    args[4].SetStringValue("text");
    args[5].SetBooleanValue(true);
    const auto round = [&] {
        for (int i = 1; i <= kCalls; ++i) {
            args[3].SetNumberValue(static_cast<float>(i));
            benchmark::DoNotOptimize(send(6, args, nullptr));
        }
    };
    round();
    setup.Flush();
    for (auto _ : bench) {
        round();
        bench.PauseTiming();
        setup.Flush();
        bench.ResumeTiming();
    }
    stack->ClearTemporaryHandles();
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

void BM_UserSendEventDirect(benchmark::State& bench) {
    UserEventSetup setup;
    if (!setup.User()) return bench.SkipWithError("the demo game does not run");
    MessageManager* messages = setup.Messages();
    GamePlayer* user = setup.User();
    const auto round = [&] {
        for (int i = 1; i <= kCalls; ++i) {
            messages->PushMessageArgument("onBenchEvent");
            messages->PushMessageArgument(static_cast<float>(i));
            messages->PushMessageArgument("text");
            messages->PushMessageArgument(true);
            messages->SendAIMessage(user, "Hero", MessageManager::UserEvent);
        }
    };
    round();
    setup.Flush();
    for (auto _ : bench) {
        round();
        bench.PauseTiming();
        setup.Flush();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

}  // namespace

BENCHMARK(BM_UserSendEventScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserSendEventNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserSendEventDirect)->Unit(benchmark::kMillisecond);
