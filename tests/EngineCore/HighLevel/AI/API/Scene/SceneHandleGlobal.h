// The scene package's tests' Lua global theScene ( ): a new handle of the scene the test names.
#pragma once

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace Test {

// The scene that theScene ( ) gives handles of.
inline EngineCore::Scene*& TheScene() {
    static EngineCore::Scene* scene = nullptr;
    return scene;
}

inline int PushTheScene(lua_State* state) {
    EngineCore::AIStack* stack = EngineCore::Kernel::GetInstance()->GetCurrentAIStack();
    EngineCore::AIStack::PushTemporaryHandle(
        state, stack->CreateTemporaryHandle(EngineCore::AIStack::kHandleScene, TheScene(), false));
    return 1;
}

}  // namespace Test
}  // namespace Velmora
