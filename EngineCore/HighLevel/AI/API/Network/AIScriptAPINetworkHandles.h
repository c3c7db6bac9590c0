// Server (kind 9) and session (kind 10) handles: their entries carry the server's or the session's
// 32-bit identifier in place of an object. As arguments of the binding templates of both twins a
// handle of the right kind gives its identifier; nil, any other value, a handle of another kind or
// one whose entry is gone gives 0, so such a handle is never read as an object, and an object or
// user handle is never read as an identifier. As results an identifier of 0 gives nil.
#pragma once

#include <cstdint>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

template <u32 Kind>
struct AIScriptAPIIdentifierHandle {
    u32 iID;

    static u32 FromEntry(const void* carried) { return static_cast<u32>(reinterpret_cast<uintptr_t>(carried)); }
    // The handle result carrying id; nil for 0.
    static AIScriptAPIHandleResult Result(u32 id) {
        AIScriptAPIHandleResult result;
        result.iKind = Kind;
        result.pObject = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        return result;
    }
};

typedef AIScriptAPIIdentifierHandle<AIStack::kHandleServer> AIScriptAPIServerHandle;
typedef AIScriptAPIIdentifierHandle<AIStack::kHandleSession> AIScriptAPISessionHandle;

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
