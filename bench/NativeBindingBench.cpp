// A native binding's call cost: log.message with a number and a string, through its slot in a
// native API table, against its script twin called with lua_pcall and against a bare call of a
// function pointer that does nothing. The log keeps each line in a callback that drops it. The
// slot should cost at most the Lua C call.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

using namespace Velmora::EngineCore;

namespace {

void Drop(int, const char* text) { benchmark::DoNotOptimize(text); }

struct DroppedLines {
    DroppedLines() { Log::SetMessageCallback(Drop); }
    ~DroppedLines() { Log::SetMessageCallback(nullptr); }
};

void BM_NativeBindingThroughSlot(benchmark::State& bench) {
    DroppedLines lines;
    AINativeAPI table;
    AINativeAPI::RegisterCallbacks(&table);
    KVEX::AINativeFunction message = nullptr;
    for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (row.szFunction && std::string(row.szPackage) == "log" && std::string(row.szFunction) == "message")
            message = table.GetSlot(slot);
    }
    if (!message) {
        bench.SkipWithError("log.message has no slot");
        return;
    }
    KVEX::AIVariable args[2] = {};
    args[0].SetNumberValue(12.0f);
    args[1].iTag = KVEX::AIVariable::kTagString;
    args[1].szString = " points";
    for (auto _ : bench) benchmark::DoNotOptimize(message(2, args, nullptr));
}
BENCHMARK(BM_NativeBindingThroughSlot);

void BM_ScriptTwinThroughPcall(benchmark::State& bench) {
    DroppedLines lines;
    lua_State* state = luaL_newstate();
    for (auto _ : bench) {
        lua_pushcfunction(state, AIScriptAPI_log_message);
        lua_pushnumber(state, 12.0);
        lua_pushstring(state, " points");
        if (lua_pcall(state, 2, 0, 0) != 0) bench.SkipWithError("the call failed");
    }
    lua_close(state);
}
BENCHMARK(BM_ScriptTwinThroughPcall);

int Nothing(int argc, const KVEX::AIVariable*, KVEX::AIVariable*) { return argc - 2; }

void BM_BareFunctionPointer(benchmark::State& bench) {
    KVEX::AINativeFunction volatile function = Nothing;
    KVEX::AIVariable args[2] = {};
    for (auto _ : bench) benchmark::DoNotOptimize(function(2, args, nullptr));
}
BENCHMARK(BM_BareFunctionPointer);

}  // namespace
