// Server and session handles as arguments of the binding templates of both twins: a handle of the
// right kind gives its identifier; nil, any other value, a handle of another kind or one whose
// entry is gone gives 0. So such a handle is never read as an object, and an object or user
// handle is never read as an identifier.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandle.h"

namespace Velmora {
namespace EngineCore {

template <u32 Kind>
struct AIScriptAPIArgument<AIScriptAPIIdentifierHandle<Kind>> {
    AIScriptAPIIdentifierHandle<Kind> oValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : oValue{AIScriptAPIIdentifierHandle<Kind>::FromEntry(ReadHandleArgument(state, index, HandleKindBit(Kind)))} {}
    AIScriptAPIIdentifierHandle<Kind> Get() const { return oValue; }
};

template <u32 Kind>
struct AIScriptAPINativeArgument<AIScriptAPIIdentifierHandle<Kind>> {
    static AIScriptAPIIdentifierHandle<Kind> Read(int argc, const KVEX::AIVariable* args, int index) {
        return {AIScriptAPIIdentifierHandle<Kind>::FromEntry(ReadNativeHandle(argc, args, index, HandleKindBit(Kind)))};
    }
};

}  // namespace EngineCore
}  // namespace Velmora
