// Bindings made from a template for the rows that are one engine call: AIScriptAPIBinding<&F>
// reads F's arguments by position with the frame's readers (float, u32, bool, StringView), calls
// F and pushes its result (float, u32 as a count, bool, String, C string, a Vector3 as three
// numbers; nothing for void).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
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

inline int AIScriptAPIPushResult(lua_State* state, float value) { return PushNumberResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, u32 value) { return PushCountResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, bool value) { return PushBooleanResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const String& value) { return PushStringResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const char* value) { return PushStringResult(state, value); }
inline int AIScriptAPIPushResult(lua_State* state, const Vector3& value) {
    return PushNumberResult(state, value.x) + PushNumberResult(state, value.y) + PushNumberResult(state, value.z);
}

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
