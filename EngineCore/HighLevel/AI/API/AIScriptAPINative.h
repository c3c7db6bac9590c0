// What every native binding of the script packages shares: inline readers of its argument array
// and writers of its result array. A reader takes the position it needs and the caller's count: a
// position at or past the count reads as nil, so a short array from a plug-in is never read past
// its end. Numbers, integers, booleans and texts follow the native value's own conversions;
// handles resolve in the current game's temporary table, kind-checked as the Lua bindings do.
// Results need no heap: strings go to the native string pool, handles to the handle table.
// AIScriptAPINativeBinding<&F> is the native twin of AIScriptAPIBinding<&F>, with the same argument
// and result types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

// The running game's script runtime; null without a game.
inline AIStack* NativeCurrentStack() { return Kernel::GetInstance()->GetCurrentAIStack(); }

// The value at a position: the caller's entry, or nil past the count.
inline const KVEX::AIVariable& NativeArgument(int argc, const KVEX::AIVariable* args, int index) {
    static const KVEX::AIVariable kNil = {};
    return index >= 0 && index < argc ? args[index] : kNil;
}

inline float ReadNativeNumber(int argc, const KVEX::AIVariable* args, int index) {
    return NativeArgument(argc, args, index).GetNumberValue();
}
// Truncated toward zero into 64 bits, NaN 0, the low 32 bits kept.
inline u32 ReadNativeInteger(int argc, const KVEX::AIVariable* args, int index) {
    return NativeArgument(argc, args, index).GetIntegerValue();
}
// False for nil, a boolean's low bit, true for any other tag.
inline bool ReadNativeBoolean(int argc, const KVEX::AIVariable* args, int index) {
    return NativeArgument(argc, args, index).GetBooleanValue();
}
// A string as it is, a number as its "%g" text (C locale) in a 32-byte pool block, the empty text
// otherwise.
inline StringView ReadNativeText(int argc, const KVEX::AIVariable* args, int index) {
    const KVEX::AIVariable& argument = NativeArgument(argc, args, index);
    const char* text = nullptr;
    if (argument.iTag == KVEX::AIVariable::kTagNumber) {
        // Only a number is printed, and only its text depends on the locale.
        const ScopedCLocale locale;
        text = argument.GetStringValue();
    } else {
        text = argument.GetStringValue();
    }
    return text ? StringView(text, static_cast<u32>(std::strlen(text))) : StringView();
}
// The entry of a handle in the current game's table, whatever its kind; null for another tag,
// handle 0, a handle past the entries (one kept from an earlier call too) or no game.
inline const Handle* ReadNativeHandleEntry(int argc, const KVEX::AIVariable* args, int index) {
    const u32 value = NativeArgument(argc, args, index).GetHandleValue();
    if (value == 0) return nullptr;
    const AIStack* stack = NativeCurrentStack();
    return stack ? stack->GetTemporaryHandle(value) : nullptr;
}
// The object of a handle whose kind is among kinds (HandleKindBit values); null otherwise.
inline void* ReadNativeHandle(int argc, const KVEX::AIVariable* args, int index, u32 kinds) {
    const Handle* handle = ReadNativeHandleEntry(argc, args, index);
    if (!handle) return nullptr;
    const u32 kind = handle->iKind & AIStack::kHandleKindMask;
    return kind < 32 && ((1u << kind) & kinds) ? handle->pObject : nullptr;
}
// The object of an object handle (kind 2); null for any other handle or value.
inline Object* ReadNativeObject(int argc, const KVEX::AIVariable* args, int index) {
    return static_cast<Object*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleObject));
}
// An object of that type: its type mask has typeBit; null otherwise.
inline Object* ReadNativeObjectOfType(int argc, const KVEX::AIVariable* args, int index, u32 typeBit) {
    Object* object = ReadNativeObject(argc, args, index);
    return object && (object->GetType() & typeBit) ? object : nullptr;
}
// An object with that controller: its flags carry controllerFlag; null otherwise.
inline Object* ReadNativeObjectWithController(int argc, const KVEX::AIVariable* args, int index, u32 controllerFlag) {
    Object* object = ReadNativeObject(argc, args, index);
    return object && (object->GetFlags() & controllerFlag) ? object : nullptr;
}
// The key of a sub-item named by a text argument (AIScriptAPISubItemKey).
inline u32 ReadNativeSubItemKey(int argc, const KVEX::AIVariable* args, int index) {
    return AIScriptAPISubItemKey(ReadNativeText(argc, args, index));
}

// A raw address a plug-in passes (a buffer of its own, or a static handle): a value of tag 0x80
// whose whole 8-byte value is the address. Any other tag, or 0, is no pointer (null).
inline void* ReadNativePointer(int argc, const KVEX::AIVariable* args, int index) {
    const KVEX::AIVariable& argument = NativeArgument(argc, args, index);
    if (argument.iTag != KVEX::AIVariable::kTagHandle) return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(argument.iBits));
}

// Writers; each returns the number of entries it wrote.
inline int WriteNativeNil(KVEX::AIVariable& result) {
    result.SetNilValue();
    return 1;
}
inline int WriteNativeNumber(KVEX::AIVariable& result, float value) {
    result.SetNumberValue(value);
    return 1;
}
// An unsigned engine count as a 32-bit float.
inline int WriteNativeCount(KVEX::AIVariable& result, u32 value) {
    result.SetNumberValue(static_cast<float>(value));
    return 1;
}
inline int WriteNativeBoolean(KVEX::AIVariable& result, bool value) {
    result.SetBooleanValue(value);
    return 1;
}
// A copy in the pool: "" for no text; a null pointer, read as "", when the pool is full.
inline int WriteNativeString(KVEX::AIVariable& result, const char* text) {
    result.SetStringValue(text ? text : "");
    return 1;
}
// The String's length field counts its terminating NUL; an empty String copies one pool byte.
inline int WriteNativeString(KVEX::AIVariable& result, const String& text) {
    if (text.IsEmpty()) return WriteNativeString(result, "");
    // Cleared as every written value is, then the string with its length.
    result.SetNilValue();
    result.iTag = KVEX::AIVariable::kTagString;
    result.szString = KVEX::AIVariable::GetStringPoolBufferAndCopy(text.GetLength(), text.GetText());
    return 1;
}
// A raw address for a plug-in: tag 0x80 with the address as the whole 8-byte value.
inline int WriteNativePointer(KVEX::AIVariable& result, const void* address) {
    result.SetNilValue();
    result.iTag = KVEX::AIVariable::kTagHandle;
    result.iBits = static_cast<u64>(reinterpret_cast<uintptr_t>(address));
    return 1;
}
// A new temporary handle of that kind to object (kInvalidHandle when the table cannot grow); nil
// for a null object or without a game.
inline int WriteNativeHandle(KVEX::AIVariable& result, u32 kind, void* object, bool owned) {
    AIStack* stack = NativeCurrentStack();
    if (!object || !stack) return WriteNativeNil(result);
    result.SetHandleValue(stack->CreateTemporaryHandle(kind, object, owned));
    return 1;
}

template <typename T>
struct AIScriptAPINativeArgument;
template <>
struct AIScriptAPINativeArgument<float> {
    static float Read(int argc, const KVEX::AIVariable* args, int index) { return ReadNativeNumber(argc, args, index); }
};
template <>
struct AIScriptAPINativeArgument<u32> {
    static u32 Read(int argc, const KVEX::AIVariable* args, int index) { return ReadNativeInteger(argc, args, index); }
};
template <>
struct AIScriptAPINativeArgument<bool> {
    static bool Read(int argc, const KVEX::AIVariable* args, int index) { return ReadNativeBoolean(argc, args, index); }
};
template <>
struct AIScriptAPINativeArgument<Object*> {
    static Object* Read(int argc, const KVEX::AIVariable* args, int index) { return ReadNativeObject(argc, args, index); }
};
// Raw addresses (ReadNativePointer): a plug-in's buffer to read from or write to.
template <>
struct AIScriptAPINativeArgument<const void*> {
    static const void* Read(int argc, const KVEX::AIVariable* args, int index) {
        return ReadNativePointer(argc, args, index);
    }
};
template <>
struct AIScriptAPINativeArgument<void*> {
    static void* Read(int argc, const KVEX::AIVariable* args, int index) {
        return ReadNativePointer(argc, args, index);
    }
};
template <>
struct AIScriptAPINativeArgument<StringView> {
    static StringView Read(int argc, const KVEX::AIVariable* args, int index) {
        return ReadNativeText(argc, args, index);
    }
};

inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, float value) {
    return WriteNativeNumber(results[0], value);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const Vector3& value) {
    WriteNativeNumber(results[0], value.x);
    WriteNativeNumber(results[1], value.y);
    return 2 + WriteNativeNumber(results[2], value.z);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIOptionalNumber& value) {
    return value.bFound ? WriteNativeNumber(results[0], value.fValue) : WriteNativeNil(results[0]);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIOptionalVector& value) {
    if (value.bFound) return AIScriptAPIWriteNativeResult(results, value.vValue);
    for (int i = 0; i < 3; ++i) WriteNativeNil(results[i]);
    return 3;
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const Quaternion& value) {
    AIScriptAPIWriteNativeResult(results, Vector3(value.x, value.y, value.z));
    return 3 + WriteNativeNumber(results[3], value.w);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHandleResult& value) {
    AIStack* stack = NativeCurrentStack();
    if (!stack || (!value.pObject && !value.bEvenWithoutObject)) return WriteNativeNil(results[0]);
    results[0].SetHandleValue(stack->CreateTemporaryHandle(value.iKind, value.pObject, false));
    return 1;
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, u32 value) {
    return WriteNativeCount(results[0], value);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, bool value) {
    return WriteNativeBoolean(results[0], value);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const String& value) {
    return WriteNativeString(results[0], value);
}
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const char* value) {
    return WriteNativeString(results[0], value);
}

template <typename R, typename... A, std::size_t... I>
int AIScriptAPINativeCall(AISCRIPTAPI_NATIVE_PARAMETERS, R (*function)(A...), std::index_sequence<I...>) {
    // A text read from a number lives in the pool, which nothing empties during the call.
    if constexpr (std::is_void<R>::value) {
        function(AIScriptAPINativeArgument<std::decay_t<A>>::Read(argc, args, static_cast<int>(I))...);
        return 0;
    } else {
        return AIScriptAPIWriteNativeResult(
            results, function(AIScriptAPINativeArgument<std::decay_t<A>>::Read(argc, args, static_cast<int>(I))...));
    }
}

template <typename R, typename... A>
int AIScriptAPINativeCall(AISCRIPTAPI_NATIVE_PARAMETERS, R (*function)(A...)) {
    return AIScriptAPINativeCall(argc, args, results, function, std::index_sequence_for<A...>());
}

template <auto Function>
int AIScriptAPINativeBinding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeCall(argc, args, results, Function);
}

}  // namespace EngineCore
}  // namespace Velmora
