// A plug-in package function called from Lua, which reaches its native function through
// ai.callNativePluginFunction (its arguments and results converted to native values and back),
// against a bare lua_CFunction doing the same work, each called 1000 times by a Lua loop in the
// same game's script state; "call" is the time of one call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;

namespace {

// Measures what a plug-in function costs when Lua calls it, with a bare C function as the
// baseline. PluginSetup starts the kernel and a game, registers the plug-in with the game's script
// stack and compiles three Lua loops as globals; RunLoop then runs one of them by name, once per
// iteration. Two loops end in PluginAdd and the third in BareAdd, so the difference between them
// is the cost of the route. The setup must report ready before a loop is run.
const int kCallsPerLoop = 1000;

int PluginAdd(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    // With other than two arguments the answer is 0 instead of a read past the array. The returned
    // 1 is the number of results written.
    results[0].SetNumberValue(count == 2 ? arguments[0].GetNumberValue() + arguments[1].GetNumberValue() : 0.0f);
    return 1;
}

int BareAdd(lua_State* state) {
    // Arguments sit at stack indexes 1 and 2, so i = 1 gives 1 + 2 = 3. The returned 1 tells Lua
    // that the one pushed value is the result.
    lua_pushnumber(state, lua_gettop(state) == 2 ? lua_tonumber(state, 1) + lua_tonumber(state, 2) : 0.0);
    return 1;
}

class BenchPackage : public KVEX::AIPackage {
public:
    // The Lua text in PluginSetup reaches the function as bench.add, so this name and the "add" in
    // oAdd must stay in step with it.
    const char* GetName() override { return "bench"; }
    u32 GetFunctionCount() override { return 1; }
    u32 GetConstantCount() override { return 0; }
    const KVEX::AIFunction* GetFunctionAt(u32) override { return &oAdd; }
    const KVEX::AIConstant* GetConstantAt(u32) override { return nullptr; }

private:
    const KVEX::AIFunction oAdd = {"add", PluginAdd};
};

class BenchPlugin : public KVEX::Plugin {
public:
    u32 GetSDKVersion() override { return kSDKVersionCurrent; }
    void SetContentsDirectory(const char*) override {}
    KVEX::AIEngineAPI* GetAIEngineAPI() override { return nullptr; }
    u32 GetAPIPackageCount() override { return 1; }
    KVEX::AIPackage* GetAPIPackageAt(u32) override { return &oPackage; }
    void SetJavaVM(void*) override {}
    void SetDirect3DDevice(void*) override {}
    void SetXAudio2(void*) override {}
    void OnEngineEvent(u32, void*, void*) override {}
    void SetNaClModuleInstance(void*) override {}
    u32 GetAudioBackendCount() override { return 0; }
    SNDNativeBackend* GetAudioBackendAt(u32) override { return nullptr; }

private:
    BenchPackage oPackage;
};

// The kernel with a current game whose script stack lists the plug-in, the bare function as the
// global bareAdd, and the three loops as globals.
struct PluginSetup {
    PluginSetup() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        Game* game = Game::Create();
        kernel->SetCurrentGame(game);
        // The local reference is given up only after the kernel has the game, because the rest of
        // the setup still works on that game's stack.
        game->Release();
        AIStack* stack = kernel->GetCurrentAIStack();
        bReady = stack && stack->RegisterNativePlugin(&oPlugin);
        pState = stack ? stack->GetLuaState() : nullptr;
        if (!pState) return;
        lua_register(pState, "bareAdd", BareAdd);
        // The loops are compiled only if registration succeeded, and luaL_dostring returns 0 on
        // success. Each loop fetches its function into a local first, so that lookup is paid once
        // per 1000 calls.
        bReady = bReady &&
                 luaL_dostring(pState,
                               "function pluginLoop ( ) local f = bench.add for i = 1, 1000 do f ( i, 2 ) end end\n"
                               "function callLoop ( ) local f = ai.callNativePluginFunction "
                               "for i = 1, 1000 do f ( 0, i, 2 ) end end\n"
                               "function bareLoop ( ) local f = bareAdd for i = 1, 1000 do f ( i, 2 ) end end\n") == 0;
    }
    // The destructor body runs before the members are destroyed, so the game is let go and the
    // kernel shut down while oPlugin still exists.
    ~PluginSetup() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetCurrentGame(nullptr);
        kernel->Shutdown();
    }

    BenchPlugin oPlugin;
    lua_State* pState = nullptr;
    bool bReady = false;
};

void RunLoop(benchmark::State& bench, const char* loop) {
    PluginSetup setup;
    if (!setup.bReady) {
        bench.SkipWithError("the plug-in or the loops could not be set up");
        return;
    }
    for (auto _ : bench) {
        // lua_pcall pops the function it calls, so it has to be pushed again for each iteration.
        lua_getglobal(setup.pState, loop);
        if (lua_pcall(setup.pState, 0, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(setup.pState, -1));
            break;
        }
    }
    // The flags multiply 1000 by the iterations, divide by the time and invert the result: a loop
    // taking 50 microseconds gives 50 ns per call. The limit of 1000 written in the Lua loops must
    // match kCallsPerLoop.
    bench.counters["call"] =
        benchmark::Counter(kCallsPerLoop, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The string must name a global defined by PluginSetup; an unknown name would push nil, and the
// protected call would fail.
void BM_PluginPackageFunctionFromLua(benchmark::State& bench) { RunLoop(bench, "pluginLoop"); }
BENCHMARK(BM_PluginPackageFunctionFromLua);

void BM_CallNativePluginFunctionFromLua(benchmark::State& bench) { RunLoop(bench, "callLoop"); }
BENCHMARK(BM_CallNativePluginFunctionFromLua);

void BM_BareCFunctionFromLua(benchmark::State& bench) { RunLoop(bench, "bareLoop"); }
BENCHMARK(BM_BareCFunctionFromLua);

}  // namespace
