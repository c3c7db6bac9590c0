// A user handle as the first argument of the "user" package's bindings, for the binding templates
// of both twins: a handle of kind 3 gives its user; any other value or kind, or a handle whose
// entry is gone, gives null, which every operation refuses.
#pragma once

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;

template <>
struct AIScriptAPIArgument<GamePlayer*> {
    GamePlayer* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<GamePlayer*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleUser)))) {}
    GamePlayer* Get() const { return pValue; }
};

template <>
struct AIScriptAPINativeArgument<GamePlayer*> {
    static GamePlayer* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<GamePlayer*>(ReadNativeHandle(argc, args, index, HandleKindBit(AIStack::kHandleUser)));
    }
};

}  // namespace EngineCore
}  // namespace Velmora
