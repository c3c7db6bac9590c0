// One handler call through AIInstance::CallHandler, the whole call bracket included, against the
// same work done without the engine in the same run:
// - an empty handler, against a bare lua_pcall of the same function held in the registry;
// - a handler that reads and writes six variables through `this.x ( )`, against plain Lua 5.1
//   doing the same reads and writes on the fields of a table, and against the same handler in a
//   plain Lua 5.1 state whose `this` holds Lua accessors over a table of values, and against the
//   same handler in a plain Lua 5.1 state whose `this` holds C accessors that do no more than what
//   any accessor honouring a replaced `ai.setget` must do at each call: read `ai.setget` as Lua
//   code reads it, compare it with the package's own, and read or write a number they hold.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/AIModelFileBytes.h"

using namespace Velmora::EngineCore;

namespace {

const char* const kVariables[] = {"nA", "nB", "nC", "nD", "nE", "nF"};

const char kEmptyHandler[] = "function Calls.onNothing ( )\nend\n";

// Six reads and six writes: the body both benchmarks of the six variables run.
const char kSixVariablesBody[] =
    "  this.nA ( this.nA ( ) + 1 )\n"
    "  this.nB ( this.nB ( ) * 0.5 )\n"
    "  this.nC ( this.nC ( ) - 1 )\n"
    "  this.nD ( this.nD ( ) + this.nD ( ) )\n"
    "  this.nE ( 2 )\n"
    "  this.nF ( this.nE ( ) )\n";

// The same reads and writes on the fields of a plain table.
const char kSixFieldsHandler[] =
    "this = { nA = 0, nB = 0, nC = 0, nD = 0, nE = 0, nF = 0 }\n"
    "Calls = { }\n"
    "function Calls.onSix ( )\n"
    "  this.nA = this.nA + 1\n"
    "  this.nB = this.nB * 0.5\n"
    "  this.nC = this.nC - 1\n"
    "  this.nD = this.nD + this.nD\n"
    "  this.nE = 2\n"
    "  this.nF = this.nE\n"
    "end\n";

// `this` of the plain Lua state: one accessor per variable, reading or writing a table of values.
const char kPlainLuaThis[] =
    "local values = { nA = 0, nB = 0, nC = 0, nD = 0, nE = 0, nF = 0 }\n"
    "this = { }\n"
    "for name in pairs ( values ) do\n"
    "  this[name] = function ( v ) if v ~= nil then values[name] = v end return values[name] end\n"
    "end\n"
    "Calls = { }\n";

std::string SixVariablesHandler() { return std::string("function Calls.onSix ( )\n") + kSixVariablesBody + "end\n"; }

// The kernel in runtime mode working in a temporary folder, the model "Calls" (six number
// variables, the handlers onNothing and onSix) loaded from its file, a game, and an instance of
// the model, initialised.
struct HandlerSetup {
    HandlerSetup() {
        Kernel* kernel = Kernel::GetInstance();
        kernel->Init(Kernel::kModeRuntime);
        char folderName[] = "/tmp/velmora-handlerbench-XXXXXX";
        sFolder = mkdtemp(folderName);
        kernel->SetWorkPath(String(sFolder.c_str()));
        ResourceFactory* resources = kernel->GetResourceFactory();
        const std::pair<const char*, std::string> code[] = {{"Calls_Handler_onNothing", kEmptyHandler},
                                                            {"Calls_Handler_onSix", SixVariablesHandler()}};
        for (int i = 0; i < 2; ++i) {
            aScripts[i] = resources->CreatePersistantResource(Resource::kTypeScript, String(code[i].first));
            static_cast<Script*>(aScripts[i])->SetSourceText(String(code[i].second.c_str()));
        }
        Velmora::Test::AimModel aim;
        for (const char* name : kVariables) {
            Velmora::Test::AimVariable variable;
            variable.sName = name;
            variable.iType = Velmora::Test::AimLayout::kNumber;
            aim.aVariables.push_back(variable);
        }
        aim.aHandlers = {{"onSix", 0}, {"onNothing", 0}};
        std::filesystem::create_directories(sFolder + "/Resources/AIModels");
        std::ofstream(sFolder + "/Resources/AIModels/Calls.aim", std::ios::binary)
            << Velmora::Test::AsString(Velmora::Test::AimFile(aim, 10));
        pModel = static_cast<AIModel*>(resources->GetResource(Resource::kTypeAIModel, String("Calls"), String(), false));
        pGame = Game::Create();
        if (!pModel || !pGame) return;
        kernel->SetCurrentGame(pGame);
        oInstance.SetModel(pModel);
        oInstance.Initialize();
    }
    ~HandlerSetup() {
        Kernel* kernel = Kernel::GetInstance();
        oInstance.SetModel(nullptr);
        kernel->SetCurrentGame(nullptr);
        if (pGame) pGame->Release();
        if (pModel) pModel->Release();
        for (Resource* script : aScripts) script->Release();
        kernel->SetWorkPath(String());
        std::error_code error;
        std::filesystem::remove_all(sFolder, error);
        kernel->Shutdown();
    }
    bool IsReady() const { return pModel && pGame; }
    lua_State* GetLuaState() const { return pGame->GetAIStack()->GetLuaState(); }

    std::string sFolder;
    Resource* aScripts[2] = {nullptr, nullptr};
    AIModel* pModel = nullptr;
    Game* pGame = nullptr;
    AIInstance oInstance;
};

void BM_HandlerCallEmpty(benchmark::State& state) {
    HandlerSetup setup;
    if (!setup.IsReady()) return state.SkipWithError("no model or no game");
    for (auto _ : state) benchmark::DoNotOptimize(setup.oInstance.CallHandler("onNothing", 0, nullptr));
}
BENCHMARK(BM_HandlerCallEmpty);

// The same empty function, taken once from the model's table into the registry.
void BM_HandlerBarePcall(benchmark::State& state) {
    HandlerSetup setup;
    if (!setup.IsReady()) return state.SkipWithError("no model or no game");
    setup.oInstance.CallHandler("onNothing", 0, nullptr);
    lua_State* lua = setup.GetLuaState();
    lua_getglobal(lua, "Calls");
    lua_getfield(lua, -1, "onNothing");
    const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
    lua_settop(lua, 0);
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
        benchmark::DoNotOptimize(lua_pcall(lua, 0, 0, 0));
    }
    luaL_unref(lua, LUA_REGISTRYINDEX, function);
}
BENCHMARK(BM_HandlerBarePcall);

void BM_HandlerCallSixVariables(benchmark::State& state) {
    HandlerSetup setup;
    if (!setup.IsReady()) return state.SkipWithError("no model or no game");
    if (!setup.oInstance.CallHandler("onSix", 0, nullptr)) return state.SkipWithError("the handler fails");
    for (auto _ : state) benchmark::DoNotOptimize(setup.oInstance.CallHandler("onSix", 0, nullptr));
}
BENCHMARK(BM_HandlerCallSixVariables);

// Calls.onSix of a plain Lua 5.1 state made from the chunk (after prepare, when given), by
// lua_pcall from the registry.
void RunPlainLua(benchmark::State& state, const std::string& chunk, void (*prepare)(lua_State*) = nullptr) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (prepare) prepare(lua);
    if (luaL_dostring(lua, chunk.c_str()) != 0) {
        lua_close(lua);
        return state.SkipWithError("plain Lua setup failed");
    }
    lua_getglobal(lua, "Calls");
    lua_getfield(lua, -1, "onSix");
    const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
    lua_settop(lua, 0);
    lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
    if (lua_pcall(lua, 0, 0, 0) != 0) {
        lua_close(lua);
        return state.SkipWithError("the plain handler fails");
    }
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
        benchmark::DoNotOptimize(lua_pcall(lua, 0, 0, 0));
    }
    lua_close(lua);
}

void BM_HandlerSixFieldsPlainLua(benchmark::State& state) { RunPlainLua(state, kSixFieldsHandler); }
BENCHMARK(BM_HandlerSixFieldsPlainLua);

void BM_HandlerSixAccessorsPlainLua(benchmark::State& state) {
    RunPlainLua(state, std::string(kPlainLuaThis) + SixVariablesHandler());
}
BENCHMARK(BM_HandlerSixAccessorsPlainLua);

// The package's own function of the plain state; never called, only compared with.
int PlainSetGet(lua_State*) { return 0; }

// A C accessor of the plain state: the names "ai" (upvalue 1) and "setget" (upvalue 2), and the
// value (a userdata of one lua_Number, upvalue 3).
int PlainCheckedAccessor(lua_State* lua) {
    const int arguments = lua_gettop(lua);
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_gettable(lua, LUA_GLOBALSINDEX);
    lua_pushvalue(lua, lua_upvalueindex(2));
    lua_gettable(lua, -2);
    if (lua_tocfunction(lua, -1) != PlainSetGet) return 0;
    lua_Number* value = static_cast<lua_Number*>(lua_touserdata(lua, lua_upvalueindex(3)));
    if (arguments == 1) *value = lua_tonumber(lua, 1);
    lua_pushnumber(lua, *value);
    return 1;
}

// `ai` with its own setget, and `this` holding one checked accessor per variable.
void PrepareCheckedAccessors(lua_State* lua) {
    lua_newtable(lua);
    lua_pushcfunction(lua, PlainSetGet);
    lua_setfield(lua, -2, "setget");
    lua_setglobal(lua, "ai");
    lua_newtable(lua);
    for (const char* name : kVariables) {
        lua_pushliteral(lua, "ai");
        lua_pushliteral(lua, "setget");
        *static_cast<lua_Number*>(lua_newuserdata(lua, sizeof(lua_Number))) = 0;
        lua_pushcclosure(lua, PlainCheckedAccessor, 3);
        lua_setfield(lua, -2, name);
    }
    lua_setglobal(lua, "this");
}

void BM_HandlerSixCheckedCAccessorsPlainLua(benchmark::State& state) {
    RunPlainLua(state, std::string("Calls = { }\n") + SixVariablesHandler(), PrepareCheckedAccessors);
}
BENCHMARK(BM_HandlerSixCheckedCAccessorsPlainLua);

}  // namespace
