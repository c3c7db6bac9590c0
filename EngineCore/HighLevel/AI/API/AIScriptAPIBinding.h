// Bindings made from a template for the rows that are one engine call: AIScriptAPIBinding<&F>
// reads F's arguments by position with the frame's readers (float, u32, bool, StringView), calls
// F and pushes its result (float, u32 as a count, bool, String, C string; nothing for void).
// Object* arguments are object handles (kind 2); a Vector3 result pushes three numbers, a
// Quaternion four (as given), an AIScriptAPIHandleResult one handle.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

template <typename T>
struct AIScriptAPIArgument;

template <>
struct AIScriptAPIArgument<float> {
    float fValue;
    AIScriptAPIArgument(lua_State* state, int index) : fValue(ReadNumberArgument(state, index)) {}
    float Get() const { return fValue; }
};

template <>
struct AIScriptAPIArgument<u32> {
    u32 iValue;
    AIScriptAPIArgument(lua_State* state, int index) : iValue(ReadIntegerArgument(state, index)) {}
    u32 Get() const { return iValue; }
};

template <>
struct AIScriptAPIArgument<bool> {
    bool bValue;
    AIScriptAPIArgument(lua_State* state, int index) : bValue(ReadBooleanArgument(state, index)) {}
    bool Get() const { return bValue; }
};

template <>
struct AIScriptAPIArgument<StringView> {
    TextArgument oText;
    AIScriptAPIArgument(lua_State* state, int index) : oText(state, index) {}
    StringView Get() const { return oText.Get(); }
};

template <>
struct AIScriptAPIArgument<Object*> {
    Object* pValue;
    AIScriptAPIArgument(lua_State* state, int index) : pValue(ReadObjectArgument(state, index)) {}
    Object* Get() const { return pValue; }
};

inline int AIScriptAPIPushResult(lua_State* state, float value) { return PushNumberResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const Vector3& value) {
    PushNumberResult(state, value.x);
    PushNumberResult(state, value.y);
    return 2 + PushNumberResult(state, value.z);
}
inline int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIOptionalNumber& value) {
    return value.bFound ? PushNumberResult(state, value.fValue) : PushNilResults(state, 1);
}
inline int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIOptionalVector& value) {
    return value.bFound ? AIScriptAPIPushResult(state, value.vValue) : PushNilResults(state, 3);
}
inline int AIScriptAPIPushResult(lua_State* state, const Quaternion& value) {
    AIScriptAPIPushResult(state, Vector3(value.x, value.y, value.z));
    return 3 + PushNumberResult(state, value.w);
}
inline int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHandleResult& value) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    if (!stack || (!value.pObject && !value.bEvenWithoutObject)) return PushHandleResult(state, value.iKind, nullptr);
    AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(value.iKind, value.pObject, false));
    return 1;
}
inline int AIScriptAPIPushResult(lua_State* state, u32 value) { return PushCountResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, bool value) { return PushBooleanResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const String& value) { return PushStringResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const char* value) { return PushStringResult(state, value); }

template <typename R, typename... A, std::size_t... I>
int AIScriptAPICall(lua_State* state, R (*function)(A...), std::index_sequence<I...>) {
    // The argument objects live to the end of the statement, past the call and the push; reading
    // arguments changes nothing, so their order of evaluation does not matter.
    if constexpr (std::is_void<R>::value) {
        function(AIScriptAPIArgument<std::decay_t<A>>(state, static_cast<int>(I) + 1).Get()...);
        return 0;
    } else {
        return AIScriptAPIPushResult(
            state, function(AIScriptAPIArgument<std::decay_t<A>>(state, static_cast<int>(I) + 1).Get()...));
    }
}

template <typename R, typename... A>
int AIScriptAPICall(lua_State* state, R (*function)(A...)) {
    return AIScriptAPICall(state, function, std::index_sequence_for<A...>());
}

template <auto Function>
int AIScriptAPIBinding(lua_State* state) {
    return AIScriptAPICall(state, Function);
}

}  // namespace EngineCore
}  // namespace Velmora
