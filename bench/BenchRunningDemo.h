// The running demo game the script benchmarks call into: loaded from its folder, one frame run
// (its models initialised), current in the kernel, with the application and object packages in
// its Lua state, and Hero's instance of the default user, as whose handler the loops run.
#pragma once

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Bench {

class RunningDemo {
public:
    RunningDemo() {
        EngineCore::Log::SetMessageCallback(Quiet);
        EngineCore::Log::SetWarningCallback(Quiet);
        EngineCore::Kernel* kernel = EngineCore::Kernel::GetInstance();
        kernel->Init(EngineCore::Kernel::kModeRuntime);
        kernel->SetWorkPath(EngineCore::String(VELMORA_BENCH_DEMO_GAME_DIR "/"));
        pGame = kernel->GetGameFactory()->GetGame(EngineCore::String("Demo"));
        if (!pGame || !pGame->Run()) return;
        pGame->RunOneFrame();
        kernel->SetCurrentGame(pGame);
        EngineCore::GamePlayer* user = pGame->GetPlayer(pGame->GetDefaultPlayerID());
        EngineCore::AIStack* stack = pGame->GetAIStack();
        if (!user || !stack || !stack->RegisterScriptAPIPackage(&EngineCore::AIScriptAPI_Application::oInstance) ||
            !stack->RegisterScriptAPIPackage(&EngineCore::AIScriptAPI_Object::oInstance))
            return;
        pHero = user->GetAIController()->GetAIInstanceAt(0);
    }
    ~RunningDemo() {
        EngineCore::Kernel* kernel = EngineCore::Kernel::GetInstance();
        kernel->SetCurrentGame(nullptr);
        if (pGame) {
            pGame->Stop();
            pGame->Release();
        }
        kernel->Shutdown();
        EngineCore::Log::SetMessageCallback(nullptr);
        EngineCore::Log::SetWarningCallback(nullptr);
    }
    // Runs the global Lua function name while Hero's instance runs, as inside its handler, with a
    // handle on object as its argument when one is given; the number it returns (NaN when the
    // call fails). The handler's end empties the handle table.
    double CallAsHero(const char* name, EngineCore::Object* object = nullptr) const {
        EngineCore::AIStack* stack = pGame->GetAIStack();
        lua_State* state = stack->GetLuaState();
        EngineCore::AIInstance::PushRunningInstance(pHero);
        lua_getglobal(state, name);
        if (object)
            EngineCore::AIStack::PushTemporaryHandle(
                state, stack->CreateTemporaryHandle(EngineCore::AIStack::kHandleObject, object, false));
        double result = lua_pcall(state, object ? 1 : 0, 1, 0) == 0 ? lua_tonumber(state, -1) : 0.0 / 0.0;
        lua_settop(state, 0);
        EngineCore::AIInstance::PopRunningInstance();
        stack->ClearTemporaryHandles();
        return result;
    }

    EngineCore::Game* pGame = nullptr;
    EngineCore::AIInstance* pHero = nullptr;

private:
    static void Quiet(int, const char*) {}
};

}  // namespace Bench
}  // namespace Velmora
