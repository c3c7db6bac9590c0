// The bench of an object package's binding benchmarks: a running game holding one handle on an
// object of the given type, and the 10^6-call Lua loop of one C function given that handle (the
// bare functions find the object with BareObjectArgument).
#pragma once

#include <benchmark/benchmark.h>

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

// Times "local f, h = f, h for i = 1, 1000000 do CALL end" with f the function and h the handle.
inline void RunObjectBindingLoop(benchmark::State& bench, EngineCore::u32 handle, lua_CFunction function,
                                 const char* call) {
    lua_State* state = NewHandleCallState(function, handle);
    const std::string loop = std::string("local f, h = f, h for i = 1, 1000000 do ") + call + " end";
    RunMillionCallLoop(bench, state, loop.c_str());
}

}  // namespace Bench
}  // namespace Velmora
