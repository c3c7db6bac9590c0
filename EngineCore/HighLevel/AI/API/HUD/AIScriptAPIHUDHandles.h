// The "hud" package's handle arguments for the binding templates of both twins: a handle of
// kind 5 gives its component, 6 its action, 7 its timer; any other value or kind, or an entry
// emptied by a destruction earlier in the call, gives null, which every operation refuses. Users
// (kind 3) are read as the "user" package reads them.
#pragma once

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUserHandle.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDElement;
class HUDTimer;

// The handle kind of each HUD object class.
template <typename T>
struct AIScriptAPIHUDKind;
template <>
struct AIScriptAPIHUDKind<HUDElement> {
    static constexpr u32 kKind = AIStack::kHandleHUDComponent;
};
template <>
struct AIScriptAPIHUDKind<HUDAction> {
    static constexpr u32 kKind = AIStack::kHandleHUDAction;
};
template <>
struct AIScriptAPIHUDKind<HUDTimer> {
    static constexpr u32 kKind = AIStack::kHandleHUDTimer;
};

template <typename T>
struct AIScriptAPIHUDArgument {
    T* pValue;
    AIScriptAPIHUDArgument(lua_State* state, int index)
        : pValue(static_cast<T*>(ReadHandleArgument(state, index, HandleKindBit(AIScriptAPIHUDKind<T>::kKind)))) {}
    T* Get() const { return pValue; }
};
template <typename T>
struct AIScriptAPIHUDNativeArgument {
    static T* Read(int argc, const KVEX::AIVariable* args, int index) {
        return static_cast<T*>(ReadNativeHandle(argc, args, index, HandleKindBit(AIScriptAPIHUDKind<T>::kKind)));
    }
};

template <>
struct AIScriptAPIArgument<HUDElement*> : AIScriptAPIHUDArgument<HUDElement> {
    using AIScriptAPIHUDArgument::AIScriptAPIHUDArgument;
};
template <>
struct AIScriptAPIArgument<HUDAction*> : AIScriptAPIHUDArgument<HUDAction> {
    using AIScriptAPIHUDArgument::AIScriptAPIHUDArgument;
};
template <>
struct AIScriptAPIArgument<HUDTimer*> : AIScriptAPIHUDArgument<HUDTimer> {
    using AIScriptAPIHUDArgument::AIScriptAPIHUDArgument;
};
template <>
struct AIScriptAPINativeArgument<HUDElement*> : AIScriptAPIHUDNativeArgument<HUDElement> {};
template <>
struct AIScriptAPINativeArgument<HUDAction*> : AIScriptAPIHUDNativeArgument<HUDAction> {};
template <>
struct AIScriptAPINativeArgument<HUDTimer*> : AIScriptAPIHUDNativeArgument<HUDTimer> {};

}  // namespace EngineCore
}  // namespace Velmora
