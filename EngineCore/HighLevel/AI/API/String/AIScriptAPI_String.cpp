// The "string" package: its tables and bindings.
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"

#include <cstdio>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIString.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringFormat.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringLibrary.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Connects the script functions of the "string" package to the code that does their work, and
// registers them as a package through two tables. A call arrives with its arguments on the Lua
// stack and returns the number of results it pushed. Many functions go through AIScriptAPIBinding,
// which is given the matching AIScriptAPIString operation; those with their own rules for missing
// arguments, several results or a variable argument list read the stack themselves. Functions that
// walk along a text hold it first. The functions from len to gsub hand the untouched stack to
// AIScriptAPIStringLibrary.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Just the end row: the package defines no constants.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

// The format's arguments: the Lua values from the second one on.
class FormatArguments : public AIScriptAPIStringFormat::Arguments {
public:
    // The count is the stack's height at this moment, so the object must be made before the
    // calling function pushes anything; a later push would not be counted as an argument.
    explicit FormatArguments(lua_State* state) : pState(state), iCount(static_cast<u32>(lua_gettop(state))) {}
    float GetNumber(u32 index) const override { return IsGiven(index) ? ReadNumberArgument(pState, Position(index)) : 0.0f; }
    u32 GetInteger(u32 index) const override { return IsGiven(index) ? ReadIntegerArgument(pState, Position(index)) : 0; }
    const char* GetText(u32 index, char (&buffer)[32]) const override {
        if (!IsGiven(index)) return nullptr;
        const TextArgument text(pState, Position(index));
        if (!text.IsGiven()) return nullptr;
        // The type is tested first because lua_tostring turns a number on the stack into a string
        // in place. A real string's bytes belong to Lua and stay valid while the argument is on
        // the stack, so they are returned without a copy.
        if (lua_type(pState, Position(index)) == LUA_TSTRING) return lua_tostring(pState, Position(index));
        // A number's text lives in the argument object: copied out before it goes.
        snprintf(buffer, sizeof(buffer), "%s", text.Get().GetText());
        return buffer;
    }

private:
    // The format itself takes one stack slot. With a format and two values iCount is 3: index 1 is
    // given (2 < 3) and read at position 3, index 2 is not.
    bool IsGiven(u32 index) const { return index + 1 < iCount; }
    static int Position(u32 index) { return static_cast<int>(index) + 2; }

    lua_State* pState;
    u32 iCount;
};

// The registry key of the text argument the string package holds (AIScriptAPIString::HoldText).
const char kHeldTextKey = 0;

// Holds a string first argument for the calls that walk along a text: kept in the registry while
// held, it stays where it is and as it is, so that its address names it. The same string again
// keeps the hold and its measure.
void HoldTextArgument(lua_State* state) {
    // Any other argument leaves the present hold as it is, a number included, since it has no Lua
    // string whose address could be kept.
    if (lua_type(state, 1) != LUA_TSTRING) return;
    // The key is the variable's address, which no other registry user shares; its value is not
    // used, and the const_cast only serves lua_pushlightuserdata's parameter type.
    void* key = const_cast<char*>(&kHeldTextKey);
    lua_pushlightuserdata(state, key);
    lua_rawget(state, LUA_REGISTRYINDEX);
    // Before the first hold the registry gives nil, which equals no string, so the text is then
    // held as a new one.
    const bool held = lua_rawequal(state, -1, 1) != 0;
    lua_pop(state, 1);
    if (held) return;
    // The registry entry keeps the string from being collected after this call returns. It
    // replaces the previous entry, so the state keeps at most one string alive this way.
    lua_pushlightuserdata(state, key);
    lua_pushvalue(state, 1);
    lua_rawset(state, LUA_REGISTRYINDEX);
    size_t length = 0;
    const char* text = lua_tolstring(state, 1, &length);
    // The view spans the whole Lua string, embedded NULs included; finding the first NUL is left
    // to the measuring.
    AIScriptAPIString::HoldText(StringView(text, static_cast<u32>(length)));
}
}  // namespace

// Being constexpr, the constructor allows the instance below to be initialized at compile time,
// without depending on the order in which other static objects are built.
constexpr AIScriptAPI_String::AIScriptAPI_String() : AIScriptAPIPackage("string", kFunctions, kConstants) {}

const AIScriptAPI_String AIScriptAPI_String::oInstance;

int AIScriptAPI_string_isEmpty(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::IsEmpty>(state); }
int AIScriptAPI_string_getLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIString::GetLength>(state);
}
int AIScriptAPI_string_getByte(lua_State* state) {
    // Holding comes before the binding, so that GetByte already finds its text held: a loop over
    // 1000 positions of one string then measures it once, not 1000 times.
    HoldTextArgument(state);
    return AIScriptAPIBinding<&AIScriptAPIString::GetByte>(state);
}
int AIScriptAPI_string_compare(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Compare>(state); }

int AIScriptAPI_string_contains(lua_State* state) {
    const TextArgument text(state, 1);
    const TextArgument pattern(state, 2);
    // The order of the tests decides the case where both are missing: a missing pattern gives true
    // even without a text, while a missing text with a given pattern gives false, even for an
    // empty pattern.
    if (!pattern.IsGiven()) return PushBooleanResult(state, true);
    return PushBooleanResult(state, text.IsGiven() && AIScriptAPIString::Contains(text.Get(), pattern.Get()));
}

int AIScriptAPI_string_findFirst(lua_State* state) {
    HoldTextArgument(state);
    return AIScriptAPIBinding<&AIScriptAPIString::FindFirst>(state);
}

int AIScriptAPI_string_findFirstMatching(lua_State* state) {
    const TextArgument text(state, 1);
    const TextArgument pattern(state, 2);
    u32 start = 0;
    u32 length = 0;
    // The search begins at the third argument; the local start only receives the position of the
    // match.
    if (!AIScriptAPIString::FindFirstMatching(text.Get(), pattern.Get(), ReadIntegerArgument(state, 3), start, length)) {
        PushNumberResult(state, -1.0f);
        // The 1 counts the value pushed just before, so the script gets two results either way: -1
        // and 0 for no match, otherwise position and length.
        return 1 + PushNumberResult(state, 0.0f);
    }
    PushCountResult(state, start);
    return 1 + PushCountResult(state, length);
}

int AIScriptAPI_string_replace(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Replace>(state); }
int AIScriptAPI_string_getSubString(lua_State* state) {
    HoldTextArgument(state);
    return AIScriptAPIBinding<&AIScriptAPIString::GetSubString>(state);
}
int AIScriptAPI_string_lower(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Lower>(state); }
int AIScriptAPI_string_upper(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Upper>(state); }
int AIScriptAPI_string_reverse(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Reverse>(state); }

int AIScriptAPI_string_toNumber(lua_State* state) {
    const TextArgument text(state, 1);
    float value = 0.0f;
    // A missing text and one that is no number both give nil, which a script can tell apart from a
    // converted 0.
    if (!text.IsGiven() || !AIScriptAPIString::ToNumber(text.Get(), value)) {
        lua_pushnil(state);
        return 1;
    }
    return PushNumberResult(state, value);
}

int AIScriptAPI_string_explode(lua_State* state) {
    AIVariable::Table* table =
        static_cast<AIVariable::Table*>(ReadHandleArgument(state, 2, HandleKindBit(AIStack::kHandleTable)));
    const TextArgument text(state, 1);
    const TextArgument delimiter(state, 3);
    return PushBooleanResult(state, table && AIScriptAPIString::Explode(text.Get(), *table, delimiter.Get()));
}

int AIScriptAPI_string_format(lua_State* state) {
    const TextArgument format(state, 1);
    Array<char, Memory::kCategoryStrings> result;
    // FormatArguments is built while the stack still holds just the call's arguments, and the
    // TextArgument named format must outlive this call, which reads its text.
    AIScriptAPIStringFormat::Format(format.Get().GetText(), FormatArguments(state), result);
    // The explicit length keeps NULs that %c put in the result; an empty result pushes "" so that
    // the item pointer of an empty array is not used.
    lua_pushlstring(state, result.GetCount() > 0 ? result.GetItems() : "", result.GetCount());
    return 1;
}

int AIScriptAPI_string_crc32(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Crc32>(state); }
int AIScriptAPI_string_md5(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Md5>(state); }
int AIScriptAPI_string_sha1(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::Sha1>(state); }
int AIScriptAPI_string_hmacsha1(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::HMACSha1>(state); }
int AIScriptAPI_string_encodeHTML(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIString::EncodeHTML>(state);
}
int AIScriptAPI_string_decodeHTML(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIString::DecodeHTML>(state);
}
int AIScriptAPI_string_encodeURL(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::EncodeURL>(state); }
int AIScriptAPI_string_decodeURL(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIString::DecodeURL>(state); }
int AIScriptAPI_string_encodeBase64(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIString::EncodeBase64>(state);
}
int AIScriptAPI_string_encodeUTF8(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIString::EncodeUTF8>(state);
}

// From here on nothing is read or pushed beforehand: the library function finds its arguments from
// position 1 on, raises its own Lua errors and gives the result count that is returned.
int AIScriptAPI_string_len(lua_State* state) { return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kLen, state); }
int AIScriptAPI_string_sub(lua_State* state) { return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kSub, state); }
int AIScriptAPI_string_char(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kChar, state);
}
int AIScriptAPI_string_rep(lua_State* state) { return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kRep, state); }
// Gives one byte at most: for "abc" and -1 the position becomes 3 and the result is 99, while
// position 4 gives no result at all.
int AIScriptAPI_string_byte(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kByte, state);
}
int AIScriptAPI_string_dump(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kDump, state);
}
int AIScriptAPI_string_find(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kFind, state);
}
// Runs the function that Lua 5.1 calls gmatch.
int AIScriptAPI_string_gfind(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kGFind, state);
}
// Returns the new text and the number of replacements. Empty matches count too: "abc" with pattern
// "x*" and replacement "-" gives "-a-b-c-" and 4.
int AIScriptAPI_string_gsub(lua_State* state) {
    return AIScriptAPIStringLibrary::Call(AIScriptAPIStringLibrary::kGSub, state);
}

}  // namespace EngineCore
}  // namespace Velmora
