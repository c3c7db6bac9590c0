// Object events and AI variables in the running demo game, 10^5 calls each while Hero's instance
// runs, on a dummy object carrying its own instance of the model Hero: object.sendEvent with a
// number, a string and an object handle from a Lua loop, against the same four message arguments
// pushed and SendAIMessage called directly from a C++ loop (the queue is flushed outside the timed
// part); object.getAIVariable of Hero's number "nLife" from a Lua loop, against the model's
// generated accessor (Hero.nLife ( )) and a bare Lua C function finding and pushing the same
// number. Items are calls.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/BenchRunningDemo.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::RunningDemo;

namespace {

constexpr int kCalls = 100000;
constexpr u32 kTargetID = 0x7A000001;

StringView ViewOf(const char* text) { return StringView(text, text ? static_cast<u32>(std::strlen(text)) : 0); }

// object.getAIVariable's work with nothing around it: the handle's entry, the object, its
// instance's variable, the number pushed.
int BareGetAIVariable(lua_State* state) {
    Object* object = Velmora::Bench::BareObjectArgument(state);
    const AIVariable* variable =
        AIScriptAPIObject::FindAIVariable(object, ViewOf(lua_tostring(state, 2)), ViewOf(lua_tostring(state, 3)));
    if (variable)
        lua_pushnumber(state, variable->GetNumberValue());
    else
        lua_pushnil(state);
    return 1;
}

// The running demo with a dummy object that carries an instance of Hero.
class EventSetup {
public:
    EventSetup() {
        if (!oDemo.pHero) return;
        pTarget = Kernel::GetInstance()->GetObjectFactory()->CreateObject(0u, kTargetID);
        if (pTarget && !AIScriptAPIObject::AddAIModel(pTarget, ViewOf("Hero"))) {
            pTarget->Release();
            pTarget = nullptr;
        }
    }
    ~EventSetup() {
        if (pTarget) pTarget->Release();
    }
    const RunningDemo& Demo() const { return oDemo; }
    Object* Target() const { return pTarget; }
    MessageManager* Messages() const { return oDemo.pGame->GetMessageManager(); }
    // Hero's "nLife" in the target's instance.
    double TargetLife() const {
        const AIVariable* variable = AIScriptAPIObject::FindAIVariable(pTarget, ViewOf("Hero"), ViewOf("nLife"));
        return variable ? variable->GetNumberValue() : -1.0;
    }

private:
    RunningDemo oDemo;
    Object* pTarget = nullptr;
};

// Defines the global Lua function name taking the target's handle h and running body kCalls
// times, returning v.
bool DefineLoop(const EventSetup& setup, const char* name, const char* body) {
    const std::string function = std::string("function ") + name + " ( h ) local v for i = 1, " +
                                 std::to_string(kCalls) + " do " + body + " end return v end";
    return setup.Demo().pGame->GetAIStack()->RunCommand(function.c_str());
}

void BM_ObjectSendEventScript(benchmark::State& bench) {
    EventSetup setup;
    if (!setup.Target() ||
        !DefineLoop(setup, "benchSend", "object.sendEvent ( h, 'Hero', 'onBenchEvent', i, 'text', h ) v = i"))
        return bench.SkipWithError("the demo game does not run");
    for (auto _ : bench) {
        benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchSend", setup.Target()));
        bench.PauseTiming();
        setup.Messages()->FlushAIMessages();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

void BM_ObjectSendEventDirect(benchmark::State& bench) {
    EventSetup setup;
    if (!setup.Target()) return bench.SkipWithError("the demo game does not run");
    MessageManager* messages = setup.Messages();
    Object* target = setup.Target();
    for (auto _ : bench) {
        for (int i = 1; i <= kCalls; ++i) {
            messages->PushMessageArgument("onBenchEvent");
            messages->PushMessageArgument(static_cast<float>(i));
            messages->PushMessageArgument("text");
            messages->PushMessageArgument(target);
            messages->SendAIMessage(target, "Hero", MessageManager::ObjectEvent);
        }
        bench.PauseTiming();
        messages->FlushAIMessages();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

void RunReadLoop(benchmark::State& bench, const char* body, bool readsHero) {
    EventSetup setup;
    if (!setup.Target()) return bench.SkipWithError("the demo game does not run");
    lua_register(setup.Demo().pGame->GetAIStack()->GetLuaState(), "bareGetAIVariable", BareGetAIVariable);
    const double expected = readsHero ? 80.0 : setup.TargetLife();
    if (!DefineLoop(setup, "benchRead", body) || setup.Demo().CallAsHero("benchRead", setup.Target()) != expected)
        return bench.SkipWithError("the loop does not read the variable");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchRead", setup.Target()));
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

void BM_ObjectGetAIVariableScript(benchmark::State& bench) {
    RunReadLoop(bench, "v = object.getAIVariable ( h, 'Hero', 'nLife' )", false);
}
void BM_ObjectGetAIVariableGeneratedAccessor(benchmark::State& bench) {
    RunReadLoop(bench, "v = Hero.nLife ( )", true);
}
void BM_ObjectGetAIVariableBare(benchmark::State& bench) {
    RunReadLoop(bench, "v = bareGetAIVariable ( h, 'Hero', 'nLife' )", false);
}

}  // namespace

BENCHMARK(BM_ObjectSendEventScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSendEventDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectGetAIVariableScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectGetAIVariableGeneratedAccessor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectGetAIVariableBare)->Unit(benchmark::kMillisecond);
