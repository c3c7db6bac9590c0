// Script packages for runtime tests: a package made of given rows, an "ai" package whose functions
// return a description of how they were called, and the two "table" functions the chunks of "Hero"
// use.
#pragma once

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"

namespace Velmora {
namespace Test {

// Rows are held by value but szName is only a pointer, so the name text has to outlive the
// package; a string literal does. The row pointers handed out by the getters point into the two
// vectors and last no longer than the package itself.
class TestScriptPackage : public EngineCore::ScriptAPIPackage {
public:
    TestScriptPackage(const char* name, std::vector<EngineCore::ScriptAPIFunction> functions,
                      std::vector<EngineCore::ScriptAPIConstant> constants = {})
        : szName(name), aFunctions(std::move(functions)), aConstants(std::move(constants)) {}
    const char* GetName() const override { return szName; }
    EngineCore::u32 GetFunctionsCount() const override { return static_cast<EngineCore::u32>(aFunctions.size()); }
    EngineCore::u32 GetConstantsCount() const override { return static_cast<EngineCore::u32>(aConstants.size()); }
    // The index is not checked: it has to be below GetFunctionsCount(), and likewise below
    // GetConstantsCount() for the constants.
    const EngineCore::ScriptAPIFunction* GetFunctionAt(EngineCore::u32 index) const override {
        return &aFunctions[index];
    }
    const EngineCore::ScriptAPIConstant* GetConstantAt(EngineCore::u32 index) const override {
        return &aConstants[index];
    }

private:
    const char* szName;
    std::vector<EngineCore::ScriptAPIFunction> aFunctions;
    std::vector<EngineCore::ScriptAPIConstant> aConstants;
};

inline EngineCore::ScriptAPIConstant NumberConstant(const char* name, float value) {
    // The empty braces clear the whole row first, so the fields that do not belong to a number
    // constant hold no leftover values.
    EngineCore::ScriptAPIConstant row = {};
    row.szName = name;
    row.iType = EngineCore::ScriptAPIConstant::kTypeNumber;
    row.fNumber = value;
    return row;
}

inline EngineCore::ScriptAPIConstant StringConstant(const char* name, const char* value) {
    EngineCore::ScriptAPIConstant row = {};
    row.szName = name;
    row.iType = EngineCore::ScriptAPIConstant::kTypeString;
    row.szString = value;
    return row;
}

// "name:arg1,arg2,..." with nil, booleans, numbers and strings spelt out and handles as "handle".
inline int DescribeCall(lua_State* state, const char* name) {
    std::string text = std::string(name) + ":";
    // Nothing is pushed inside the loop, so lua_gettop stays equal to the argument count.
    // "sendEvent" called with ("a", nil, true) gives "sendEvent:a,nil,true", and a call without
    // arguments gives "sendEvent:".
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1) text += ",";
        switch (lua_type(state, i)) {
            case LUA_TNIL:
                text += "nil";
                break;
            case LUA_TBOOLEAN:
                text += lua_toboolean(state, i) ? "true" : "false";
                break;
            case LUA_TNUMBER:
            case LUA_TSTRING:
                // lua_tostring turns a number into a string in its stack slot. That is harmless
                // here because the type has been looked at already and the slot is not read again.
                text += lua_tostring(state, i);
                break;
            default:
                text += lua_typename(state, lua_type(state, i));
                break;
        }
    }
    // Lua makes its own copy of the text, so the local string may go when the function returns.
    lua_pushstring(state, text.c_str());
    return 1;
}

// The position of a name is the N of its RecordAICall, so this order has to match the rows of
// RecordingAIPackage. Swapping two names here would make calls describe themselves under the wrong
// name.
inline const char* const kAIFunctionNames[] = {"setget",    "getLinkedObject", "getLinkedUser",   "sendEvent",
                                               "postEvent", "postStateChange", "sendStateChange", "setBaseVariable"};

// A plain Lua C function is given nothing but the state, so the index is compiled in: each N is a
// separate function that knows its own name.
template <int N>
int RecordAICall(lua_State* state) {
    return DescribeCall(state, kAIFunctionNames[N]);
}

// Every row hidden, as the engine's are.
inline TestScriptPackage RecordingAIPackage() {
    return TestScriptPackage("ai", {{"setget", RecordAICall<0>, "", "", "", 1},
                                    {"getLinkedObject", RecordAICall<1>, "", "", "", 1},
                                    {"getLinkedUser", RecordAICall<2>, "", "", "", 1},
                                    {"sendEvent", RecordAICall<3>, "", "", "", 1},
                                    {"postEvent", RecordAICall<4>, "", "", "", 1},
                                    {"postStateChange", RecordAICall<5>, "", "", "", 1},
                                    {"sendStateChange", RecordAICall<6>, "", "", "", 1},
                                    {"setBaseVariable", RecordAICall<7>, "", "", "", 1}});
}

// table.insert (t, v): appends; table.concat (t, separator): joins the elements.
inline int TableInsert(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    // Leaves exactly the table and the value: extra arguments are dropped and a missing value
    // becomes nil. The value has to be on top, because lua_rawseti stores and pops the top
    // element.
    lua_settop(state, 2);
    // With two elements already in the table the value is stored at index 3.
    lua_rawseti(state, 1, static_cast<int>(lua_objlen(state, 1)) + 1);
    return 0;
}

inline int TableConcat(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const char* separator = luaL_optstring(state, 2, "");
    // While the buffer is in use it may keep pieces of text on the Lua stack, so the table is
    // addressed by its absolute index 1 and not relative to the top.
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const int count = static_cast<int>(lua_objlen(state, 1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(state, 1, i);
        // lua_isstring accepts numbers too, so {1, "a"} can be joined; nil, booleans and tables
        // raise the error.
        if (!lua_isstring(state, -1)) return luaL_error(state, "invalid value at index %d in table for concat", i);
        luaL_addvalue(&buffer);
        // The separator goes between elements only: {"a", "b"} with "," gives "a,b", and an empty
        // table gives "".
        if (i < count) luaL_addstring(&buffer, separator);
    }
    luaL_pushresult(&buffer);
    return 1;
}

inline int TableRemove(lua_State*) { return 0; }

}  // namespace Test
}  // namespace Velmora
