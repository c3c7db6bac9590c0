// What every Lua binding of the script packages shares: typed readers of arguments, each with its
// default for a value of another type, and writers of results; handles; the two colour forms;
// engine values; and the arguments of the events scripts send. No reader raises a Lua error or
// changes the Lua stack.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class AIStack;
class AIVariable;
class MessageManager;
class Object;
class String;
struct AIScriptValue;
struct Handle;

// A number: a Lua number as a 32-bit float, or a string that reads entirely as a number (spaces
// around it allowed); 0 for any other value.
float ReadNumberArgument(lua_State* state, int index);
// Whether ReadNumberArgument finds a number there rather than its default.
bool IsNumberArgument(lua_State* state, int index);
// An integer (count, index, identifier, flag): the number truncated toward zero into 64 bits (NaN
// gives 0, values past the 64-bit range saturate), of which the low 32 bits are kept.
u32 ReadIntegerArgument(lua_State* state, int index);
// Lua truth: nil and false are false, everything else (0 and "" too) is true.
bool ReadBooleanArgument(lua_State* state, int index);

// A text argument: a Lua string as it is (embedded NULs kept), a number as its "%g" text (the
// Lua value is left untouched), anything else the empty text. Lua's own characters are borrowed
// for as long as the argument stays on the stack; copying the argument object is safe.
class TextArgument {
public:
    TextArgument(lua_State* state, int index);
    // Whether the value was a string or a number.
    bool IsGiven() const { return bGiven; }
    StringView Get() const { return bNumber ? StringView(aNumberText, iCharCount) : StringView(pText, iCharCount); }

private:
    const char* pText;
    u32 iCharCount;
    bool bGiven;
    bool bNumber;
    char aNumberText[32];
};

// The key of a sub-item named by a text argument (a skeleton joint, an animation channel, ...):
// the CRC-32 of the text's bytes; "" and a missing name give 0.
u32 ReadSubItemKeyArgument(lua_State* state, int index);

// The object of an object handle (kind 2); null for any other handle or value.
Object* ReadObjectArgument(lua_State* state, int index);
// The object of an object handle when its type mask has typeBit (an object of that type); null
// otherwise, so that an object without the block counts as an invalid handle.
Object* ReadObjectOfTypeArgument(lua_State* state, int index, u32 typeBit);
// The object of an object handle when its flags carry the controller flag; null otherwise.
Object* ReadObjectWithControllerArgument(lua_State* state, int index, u32 controllerFlag);

// The bit of a handle kind in a set of accepted kinds.
constexpr u32 HandleKindBit(u32 kind) { return kind < 32 ? 1u << kind : 0u; }
// The entry of the handle at index in the current game's temporary table, whatever its kind; null
// for a value that is no light user data, handle 0, a handle past the entries, or no game.
const Handle* ReadHandleEntry(lua_State* state, int index);
// The object of the handle at index when its entry's kind is among kinds (HandleKindBit values);
// null otherwise: a handle of another kind counts as an invalid one.
void* ReadHandleArgument(lua_State* state, int index, u32 kinds);

// The value at index as the storing rules of AIScriptAPIValue.h see it (a text is borrowed while
// the argument stays on the stack).
AIScriptValue ReadValueArgument(lua_State* state, int index);

// Byte-form colour from four arguments from first on: red, green, blue, alpha, each an integer of
// which the low 8 bits are kept.
GFXColor ReadByteColorArguments(lua_State* state, int first);
// One unit-form component: times 255, truncated, read as a signed 16-bit value and clamped to
// 0-255.
u8 ReadUnitColorComponent(lua_State* state, int index);
// The same conversion of a number already read (a channel byte).
u8 UnitColorByte(float component);
// A channel byte read back as a unit component: byte x 0.003921569.
inline float UnitColorComponent(u8 byte) { return static_cast<float>(byte) * 0.003921569f; }
// Red, green and blue read back as unit components; the fourth channel is left out.
inline Vector3 UnitColorComponents(GFXColor color) {
    return Vector3(UnitColorComponent(color.GetRed()), UnitColorComponent(color.GetGreen()),
                   UnitColorComponent(color.GetBlue()));
}

// The one bit of a 16-bit clip or light mask that a script's bit number addresses: the number's
// low five bits choose it, so 16 to 31 address none (0).
inline u16 ScriptMaskBit(u32 bit) {
    const u32 position = bit % 32;
    return position < 16 ? static_cast<u16>(1u << position) : 0;
}
// The mask with that bit set or cleared.
inline u16 WithMaskBit(u16 mask, u16 bit, bool value) { return value ? mask | bit : mask & static_cast<u16>(~bit); }
// The clip-mask rows of an attribute block with GetClipMask and SetClipMask (lights, projectors):
// nothing without a block, false read.
template <typename Block>
void SetScriptClipMaskBit(Block* block, u32 bit, bool value) {
    if (block) block->SetClipMask(WithMaskBit(block->GetClipMask(), ScriptMaskBit(bit), value));
}
template <typename Block>
bool GetScriptClipMaskBit(const Block* block, u32 bit) {
    return block && (block->GetClipMask() & ScriptMaskBit(bit)) != 0;
}

// Writers; each returns the number of values it pushed.
// A 32-bit float.
int PushNumberResult(lua_State* state, float value);
// count nils, for a result that is not there.
int PushNilResults(lua_State* state, int count);
// An unsigned engine count, rounded to a 32-bit float as every number scripts receive.
int PushCountResult(lua_State* state, u32 value);
int PushBooleanResult(lua_State* state, bool value);
// With its length (embedded NULs kept); "" for no text.
int PushStringResult(lua_State* state, const String& text);
int PushStringResult(lua_State* state, const char* text);
// A new temporary handle of that kind to object; nil for a null object or without a game.
int PushHandleResult(lua_State* state, u32 kind, void* object);
// A new empty table or hashtable owned by a new temporary handle (freed when the handles are
// cleared); nil when memory runs out or without a game.
int PushNewTableResult(lua_State* state);
int PushNewHashtableResult(lua_State* state);
// Four numbers 0-255, or four components 0-1.
int PushByteColorResult(lua_State* state, GFXColor color);
int PushUnitColorResult(lua_State* state, GFXColor color);

// An engine value handed to Lua: a number, a string, a boolean; for a table, hashtable or XML
// value a handle (not owned) to the value's own container, nil when it holds none; for an object
// value a handle of the object when the running game finds it, else nil; nil for a nil value.
void PushAIVariable(lua_State* state, AIStack& stack, const AIVariable& value);
// Stores the Lua value at index into a variable of a declared type by AssignAIScriptValue's rules
// (AIScriptAPIValue.h). False, the variable unchanged, when the value does not suit the type.
bool AssignAIVariable(lua_State* state, int index, AIVariable& variable);

// How the arguments of a sent event are read: by default a handle that is no object handle is
// left out with a warning; the "ai" package's senders push it as no object and log errors. The
// prefix goes before the log texts ("object.sendEvent: ").
struct EventArgumentRules {
    bool bOtherHandleAsNoObject = false;
    bool bLogErrors = false;
    const char* szPrefix = "";
};
// The log text of an event value that is refused: a value of another kind (a Lua table, function,
// ...) or a handle that is no object handle or names no entry; null for a value that goes.
const char* RefusedEventValue(const AIScriptValue& value);
// Logs a refused value's text after the rules' prefix, as an error or a warning.
void LogRefusedEventValue(const char* text, const EventArgumentRules& rules);
// Pushes one value as a message argument by the rules (Lua-free, for the native bindings too).
void PushEventValue(const AIScriptValue& value, MessageManager& manager, const EventArgumentRules& rules);
// Pushes the Lua values from index first to the top as message arguments: nil as no object,
// booleans, numbers, strings, object handles as their objects. Tables, functions, full user data
// and threads are left out with a log line; what follows them moves up one position.
void PushEventArguments(lua_State* state, int first, MessageManager& manager, const EventArgumentRules& rules);
// Stores a value an immediate event passes (one RefusedEventValue lets go) into its argument slot:
// a boolean, a number, a string; an object handle as its object's scene ID and ID; nil, and a
// handle whose object is null, as the object value with both IDs 0.
void SetImmediateEventValue(AIVariable& slot, const AIScriptValue& value);

}  // namespace EngineCore
}  // namespace Velmora
