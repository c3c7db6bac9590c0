// A scene handle as an argument of the "scene" and "navigation" packages' bindings, for the binding
// templates of both twins: a handle of kind 4 gives its scene; any other value or kind, or a
// handle whose entry is gone, gives null, which every operation refuses.
#pragma once

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"

namespace Velmora {
namespace EngineCore {

class Scene;

template <>
struct AIScriptAPIArgument<Scene*> {
    Scene* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<Scene*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleScene)))) {}
    Scene* Get() const { return pValue; }
};

template <>
struct AIScriptAPINativeArgument<Scene*> {
    static Scene* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<Scene*>(ReadNativeHandle(argc, args, index, HandleKindBit(AIStack::kHandleScene)));
    }
};

}  // namespace EngineCore
}  // namespace Velmora
