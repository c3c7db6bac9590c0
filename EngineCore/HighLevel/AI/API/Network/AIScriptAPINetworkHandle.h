// Server (kind 9) and session (kind 10) handles: their entries carry the server's or the session's
// 32-bit identifier in place of an object, widened into the pointer slot. The operations take and
// give identifiers; as a result an identifier of 0 gives nil. How the bindings read them is in
// AIScriptAPINetworkHandleArguments.h.
#pragma once

#include <cstdint>

#include "EngineCore/HighLevel/AI/AIStack.h"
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

}  // namespace EngineCore
}  // namespace Velmora
