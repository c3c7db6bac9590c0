// The bench of an object package's binding benchmarks: a running game holding one handle on an
// object of the given type, the object of a handle by the shortest path for the bare functions,
// and the 10^6-call Lua loop of one C function given that handle.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "bench/BenchLuaLoop.h"
#include "bench/GrowthCase.h"

namespace Velmora {
namespace Bench {

class ObjectBindingSetup {
public:
    explicit ObjectBindingSetup(EngineCore::u32 type) {
        using namespace EngineCore;
        Game* game = Game::Create();
        if (!game) return;
        oKernel->SetCurrentGame(game);
        game->Release();
        pObject = oKernel->GetObjectFactory()->CreateObject(type, 1);
        pStack = oKernel->GetCurrentAIStack();
    }
    ~ObjectBindingSetup() {
        if (pObject) pObject->Release();
        oKernel->SetCurrentGame(nullptr);
    }
    // The object the handles name; null without a game or memory.
    EngineCore::Object* GetObject() const { return pObject; }
    // The handle scripts are given; 0 without a game or an object.
    EngineCore::u32 MakeHandle() {
        if (!pStack || !pObject) return 0;
        return pStack->CreateTemporaryHandle(EngineCore::AIStack::kHandleObject, pObject, false);
    }

private:
    QuietKernel oKernel;
    EngineCore::Object* pObject = nullptr;
    EngineCore::AIStack* pStack = nullptr;
};

// The object of a handle argument by the shortest path: its entry in the running game's table,
// an object handle, an object of that type; null otherwise.
inline EngineCore::Object* BareObjectOfType(lua_State* state, int index, EngineCore::u32 type) {
    using namespace EngineCore;
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const Handle* entry =
        stack ? stack->GetTemporaryHandle(static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, index))))
              : nullptr;
    if (!entry || (entry->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject) return nullptr;
    auto* object = static_cast<Object*>(entry->pObject);
    return object && (object->GetType() & type) ? object : nullptr;
}

// Times "local f, h = f, h for i = 1, 1000000 do CALL end" with f the function and h the handle.
inline void RunObjectBindingLoop(benchmark::State& bench, EngineCore::u32 handle, lua_CFunction function,
                                 const char* call) {
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, function);
    lua_setglobal(state, "f");
    EngineCore::AIStack::PushTemporaryHandle(state, handle);
    lua_setglobal(state, "h");
    const std::string loop = std::string("local f, h = f, h for i = 1, 1000000 do ") + call + " end";
    RunMillionCallLoop(bench, state, loop.c_str());
}

}  // namespace Bench
}  // namespace Velmora
