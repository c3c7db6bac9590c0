// The shared readers and writers of the script packages' Lua bindings.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Halfway between the largest float and the next power of two: numbers below it round to the
// largest float, as "3.4028235e38" in a script means.
constexpr lua_Number kFloatOverflow = 3.4028235677973366e38;

// A Lua number as the 32-bit float nearest to it, the one scripts work with (past the largest
// float by half a step or more: an infinity).
float ToFloat(lua_Number number) {
    // The range checks come before the cast because converting a double beyond the range of float
    // is undefined in C++. NaN fails all four comparisons and reaches the cast, which keeps it
    // NaN.
    if (number >= kFloatOverflow) return HUGE_VALF;
    if (number <= -kFloatOverflow) return -HUGE_VALF;
    // Catches the narrow band between the largest float and the halfway point. 3.4028235e38 as a
    // double is slightly above FLT_MAX and would otherwise reach the cast out of range.
    if (number > FLT_MAX) return FLT_MAX;
    if (number < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(number);
}

// A handle value, or nil for 0.
int PushNewContainerResult(lua_State* state, u32 handle) {
    // 0 stands for a container that was not made; the script then gets nil, and the result count
    // stays 1 either way.
    if (handle)
        AIStack::PushTemporaryHandle(state, handle);
    else
        lua_pushnil(state);
    return 1;
}

// Keeps the low eight bits instead of clamping, so 300 becomes 44. UnitColorByte is the one that
// clamps.
u8 ColorByte(float component) { return static_cast<u8>(static_cast<u32>(TruncateScriptNumber(component)) & 0xFF); }
}  // namespace

// Every number a binding reads passes through here or through ToFloat, so scripts see 32-bit
// precision: 16777217 arrives as 16777216.
float ReadNumberArgument(lua_State* state, int index) {
    // lua_tonumber converts a numeric string without changing the stack slot; 0 for the rest.
    return ToFloat(lua_tonumber(state, index));
}

// Also true for a string that Lua can convert to a number, which matches what ReadNumberArgument
// accepts.
bool IsNumberArgument(lua_State* state, int index) { return lua_isnumber(state, index) != 0; }

u32 ReadIntegerArgument(lua_State* state, int index) {
    // The value is a float before it is truncated, so whole numbers above 16777216 may already be
    // rounded. The step through 64 bits then keeps the low 32 bits.
    return static_cast<u32>(static_cast<u64>(TruncateScriptNumber(ReadNumberArgument(state, index))));
}

// Lua's own truth rule applies: only nil, false and a missing argument are false, so the number 0
// and the empty string read as true.
bool ReadBooleanArgument(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

// Sorts the argument into three cases: a string read in place, a number formatted into the
// object's own buffer, or anything else, which leaves an empty text with bGiven false. An empty
// string argument has bGiven true, which is how the two differ.
TextArgument::TextArgument(lua_State* state, int index) : pText(""), iCharCount(0), bGiven(false), bNumber(false) {
    aNumberText[0] = 0;
    switch (lua_type(state, index)) {
        case LUA_TSTRING: {
            // A string is read in place: lua_tolstring converts only numbers.
            size_t length = 0;
            // The text belongs to Lua and is not copied, so the argument must stay on the stack
            // for as long as the view is used.
            pText = lua_tolstring(state, index, &length);
            iCharCount = static_cast<u32>(length);
            bGiven = true;
            break;
        }
        case LUA_TNUMBER: {
            // The decimal separator of snprintf follows the process locale; the C locale keeps it
            // a point, so 0.5 reads "0.5" everywhere.
            const ScopedCLocale locale;
            // Formatted here because lua_tolstring would turn the stack slot itself into a string.
            // %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
            const int written = snprintf(aNumberText, sizeof(aNumberText), "%g",
                                         static_cast<double>(ToFloat(lua_tonumber(state, index))));
            iCharCount = written > 0 ? static_cast<u32>(written) : 0;
            bGiven = true;
            // Tells that the text lies in aNumberText; pText still points at the empty literal.
            bNumber = true;
            break;
        }
        // Booleans, nil, handles, tables and missing arguments are not turned into text.
        default:
            break;
    }
}

u32 ReadSubItemKeyArgument(lua_State* state, int index) {
    // The temporary TextArgument lives until the end of the full expression, so the view it hands
    // out is valid while the key is computed.
    return AIScriptAPISubItemKey(TextArgument(state, index).Get());
}

Object* ReadObjectArgument(lua_State* state, int index) {
    // The cast from void* relies on the kind filter: only an entry of the object kind gets
    // through.
    return static_cast<Object*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleObject)));
}

Object* ReadObjectOfTypeArgument(lua_State* state, int index, u32 typeBit) {
    Object* object = ReadObjectArgument(state, index);
    // One shared bit is enough, so a mask of several types accepts an object of any of them. A
    // missing object and one of the wrong type both give null.
    return object && (object->GetType() & typeBit) ? object : nullptr;
}

Object* ReadObjectWithControllerArgument(lua_State* state, int index, u32 controllerFlag) {
    Object* object = ReadObjectArgument(state, index);
    return object && (object->GetFlags() & controllerFlag) ? object : nullptr;
}

// Looks the argument up in the current stack's temporary handles. Without a current stack there is
// nothing to look in, and the result is null.
const Handle* ReadHandleEntry(lua_State* state, int index) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    return stack ? stack->GetTemporaryHandle(state, index) : nullptr;
}

// The result has no type, so the caller must know what it points to: asking for several kinds at
// once loses which one matched, and ReadHandleEntry is then the one to use.
void* ReadHandleArgument(lua_State* state, int index, u32 kinds) {
    const Handle* handle = ReadHandleEntry(state, index);
    // kinds holds one bit per handle kind. The entry's kind is masked first, so other bits stored
    // in iKind do not upset the match.
    if (!handle || !(HandleKindBit(handle->iKind & AIStack::kHandleKindMask) & kinds)) return nullptr;
    return handle->pObject;
}

// Chooses by the exact Lua type and converts nothing, so the string "12" stays a string here
// although ReadNumberArgument would read it as 12.
AIScriptValue ReadValueArgument(lua_State* state, int index) {
    AIScriptValue value;
    switch (lua_type(state, index)) {
        case LUA_TBOOLEAN:
            value.eKind = AIScriptValue::kBoolean;
            value.bBoolean = ReadBooleanArgument(state, index);
            break;
        case LUA_TNUMBER:
            value.eKind = AIScriptValue::kNumber;
            value.fNumber = ReadNumberArgument(state, index);
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            value.eKind = AIScriptValue::kString;
            // A view of Lua's own text, so the value must be used while the argument is still on
            // the stack.
            value.oText = StringView(text, static_cast<u32>(length));
            break;
        }
        case LUA_TLIGHTUSERDATA:
            value.eKind = AIScriptValue::kHandle;
            // The kind is set even when the lookup finds nothing, so pHandle may be null and users
            // of the value must test it before following it.
            value.pHandle = ReadHandleEntry(state, index);
            break;
        // Nil and a missing argument both leave the value as constructed, so they cannot be told
        // apart later.
        case LUA_TNIL:
        case LUA_TNONE:
            break;
        // Tables, functions, full userdata and threads end up here; events refuse them.
        default:
            value.eKind = AIScriptValue::kOther;
            break;
    }
    return value;
}

GFXColor ReadByteColorArguments(lua_State* state, int first) {
    // Reads four consecutive arguments; a missing one reads as 0, so a script that leaves out the
    // fourth gets a last component of 0, not 255.
    return GFXColor(ColorByte(ReadNumberArgument(state, first)), ColorByte(ReadNumberArgument(state, first + 1)),
                    ColorByte(ReadNumberArgument(state, first + 2)), ColorByte(ReadNumberArgument(state, first + 3)));
}

u8 ReadUnitColorComponent(lua_State* state, int index) { return UnitColorByte(ReadNumberArgument(state, index)); }

// Scales 0..1 to 0..255 and cuts the fraction, so 0.5 gives 127.5 and then 127, while 1.0 gives
// 255.
u8 UnitColorByte(float component) {
    const float scaled = component * 255.0f;
    // Only the low 16 bits are kept and read as signed, so the clamp below follows the input only
    // while component * 255 lies within -32768..32767. 2.0 gives 510 and ends as 255.
    const s16 value = static_cast<s16>(static_cast<u16>(static_cast<u64>(TruncateScriptNumber(scaled)) & 0xFFFF));
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<u8>(value);
}

int PushNumberResult(lua_State* state, float value) {
    lua_pushnumber(state, value);
    return 1;
}

int PushNilResults(lua_State* state, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(state);
    return count;
}

// Counts cross as floats like every other script number, so they are exact up to 16777216.
int PushCountResult(lua_State* state, u32 value) { return PushNumberResult(state, static_cast<float>(value)); }

int PushBooleanResult(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int PushStringResult(lua_State* state, const String& text) {
    // The length is passed along, so Lua does not look for the closing NUL.
    lua_pushlstring(state, text.GetText(), text.GetCharCount());
    return 1;
}

int PushStringResult(lua_State* state, const char* text) {
    // Null becomes an empty string and not nil, so the script always receives text.
    lua_pushstring(state, text ? text : "");
    return 1;
}

int PushHandleResult(lua_State* state, u32 kind, void* object) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    // A null object gives nil rather than a handle to nothing, so scripts can test the result
    // against nil.
    if (stack && object)
        AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(kind, object, false));
    else
        lua_pushnil(state);
    return 1;
}

int PushNewTableResult(lua_State* state) {
    return PushNewContainerResult(state, NewOwnedAIScriptTable());
}

int PushNewHashtableResult(lua_State* state) {
    return PushNewContainerResult(state, NewOwnedAIScriptHashtable());
}

int PushByteColorResult(lua_State* state, GFXColor color) {
    // The order red, green, blue, alpha is the order of the script's four results;
    // PushUnitColorResult must keep the same one.
    const u8 bytes[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    for (u8 byte : bytes) lua_pushnumber(state, byte);
    return 4;
}

int PushUnitColorResult(lua_State* state, GFXColor color) {
    const u8 bytes[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    for (u8 byte : bytes) PushNumberResult(state, UnitColorComponent(byte));
    return 4;
}

void PushAIVariable(lua_State* state, AIStack& stack, const AIVariable& value) {
    // The plain types push and return at once, while the handle types only fill in kind and target
    // and share the push at the end.
    u32 kind = 0;
    void* target = nullptr;
    switch (value.GetType()) {
        case AIVariable::kTypeNumber:
            PushNumberResult(state, value.GetNumberValue());
            return;
        case AIVariable::kTypeString:
            PushStringResult(state, value.GetStringValue());
            return;
        case AIVariable::kTypeBoolean:
            PushBooleanResult(state, value.GetBooleanValue());
            return;
        case AIVariable::kTypeTable:
            kind = AIStack::kHandleTable;
            target = value.GetTableValue();
            break;
        case AIVariable::kTypeHashtable:
            kind = AIStack::kHandleHashtable;
            target = value.GetHashtableValue();
            break;
        case AIVariable::kTypeXML:
            kind = AIStack::kHandleXMLObject;
            target = value.GetXMLValue();
            break;
        case AIVariable::kTypeObject:
            kind = AIStack::kHandleObject;
            target = value.GetObjectValue();
            break;
        // Any other type leaves target null and so arrives in the script as nil.
        default:
            break;
    }
    if (target)
        AIStack::PushTemporaryHandle(state, stack.CreateTemporaryHandle(kind, target, false));
    else
        lua_pushnil(state);
}

bool AssignAIVariable(lua_State* state, int index, AIVariable& variable) {
    // The value may point into Lua's string, so it is handed over at once, while the argument is
    // still on the stack.
    return AssignAIScriptValue(variable, ReadValueArgument(state, index));
}

// Returns the message to log, or null when the value may be sent. PushEventValue relies on this
// verdict before it follows pHandle.
const char* RefusedEventValue(const AIScriptValue& value) {
    if (value.eKind == AIScriptValue::kOther)
        return "Unsupported argument : please contact support (because it should be)";
    if (value.eKind == AIScriptValue::kHandle &&
        (!value.pHandle || (value.pHandle->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject))
        return "Unsupported handle argument type : only use object handles";
    return nullptr;
}

void LogRefusedEventValue(const char* text, const EventArgumentRules& rules) {
    // Prefix and text are passed as arguments of a fixed format, so a percent sign in either is
    // printed as it stands.
    if (rules.bLogErrors)
        Log::ErrorF(Log::kCategoryScripting, "%s%s", rules.szPrefix, text);
    else
        Log::WarningF(Log::kCategoryScripting, "%s%s", rules.szPrefix, text);
}

void PushEventValue(const AIScriptValue& value, MessageManager& manager, const EventArgumentRules& rules) {
    // The typed pointer selects the object overload of PushMessageArgument, which also takes text
    // pointers.
    const Object* noObject = nullptr;
    if (const char* refused = RefusedEventValue(value)) {
        // This keeps the argument's place with an empty object. Other refused values push nothing,
        // so the ones behind move up: 1, {}, 3 is sent as 1, 3.
        if (rules.bOtherHandleAsNoObject && value.eKind == AIScriptValue::kHandle)
            manager.PushMessageArgument(noObject);
        LogRefusedEventValue(refused, rules);
        return;
    }
    switch (value.eKind) {
        case AIScriptValue::kBoolean:
            manager.PushMessageArgument(value.bBoolean);
            break;
        case AIScriptValue::kNumber:
            manager.PushMessageArgument(value.fNumber);
            break;
        case AIScriptValue::kString:
            manager.PushMessageArgument(value.oText.GetText());
            break;
        case AIScriptValue::kHandle:
            manager.PushMessageArgument(static_cast<const Object*>(value.pHandle->pObject));
            break;
        // Nil is a legitimate argument and is sent as no object, without a log entry.
        default:
            manager.PushMessageArgument(noObject);
            break;
    }
}

void PushEventArguments(lua_State* state, int first, MessageManager& manager, const EventArgumentRules& rules) {
    // Pushes in stack order, which becomes the order of the event's arguments. When first lies
    // past the top, the event simply has none.
    for (int i = first; i <= lua_gettop(state); ++i) PushEventValue(ReadValueArgument(state, i), manager, rules);
}

// Writes the value straight into a variable instead of a message. A handle must have passed
// RefusedEventValue beforehand, because pHandle is followed and taken for an object without a
// test.
void SetImmediateEventValue(AIVariable& slot, const AIScriptValue& value) {
    switch (value.eKind) {
        case AIScriptValue::kBoolean:
            slot.SetBooleanValue(value.bBoolean);
            break;
        case AIScriptValue::kNumber:
            slot.SetNumberValue(value.fNumber);
            break;
        case AIScriptValue::kString:
            slot.SetStringValue(String(value.oText.GetText()));
            break;
        default: {
            const Object* target =
                value.eKind == AIScriptValue::kHandle ? static_cast<const Object*>(value.pHandle->pObject) : nullptr;
            const Scene* scene = target ? target->GetScene() : nullptr;
            // The variable is given the object as a pair of scene and object IDs, not as a
            // pointer. An object outside any scene gets scene ID 0, and no object at all is the
            // pair 0, 0.
            slot.SetObjectValue(scene ? scene->GetSceneID() : 0, target ? target->GetID() : 0);
            break;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
