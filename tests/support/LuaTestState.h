// A bare Lua 5.1 state for tests that run scripts: base, table, string and math libraries, with
// `string.gfind` as `string.gmatch` and `print` writing into a text the test reads back. It
// emulates no other Lua 5.0 behaviour.
#pragma once

#include <string>

struct lua_State;

namespace Velmora {
namespace Test {

class LuaTestState {
public:
    LuaTestState();
    ~LuaTestState();
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    lua_State* Get() const { return pState; }
    // What print wrote so far, one line per call, values separated by tabs.
    const std::string& GetOutput() const { return sOutput; }
    // Calls the function on top of the stack without arguments; on an error appends
    // "error: <message>" to the output and returns false.
    bool CallTop();
    // Stops every script after this many instructions (0: no limit).
    void SetInstructionLimit(int count);
    // Makes allocations fail once Lua holds this many bytes (0: no limit).
    void SetMemoryLimit(size_t bytes) { iMemoryLimit = bytes; }

private:
    static int Print(lua_State* state);
    static void* Allocate(void* owner, void* block, size_t oldSize, size_t newSize);

    size_t iMemoryLimit = 0;
    size_t iMemoryUsed = 0;
    lua_State* pState;
    std::string sOutput;
};

}  // namespace Test
}  // namespace Velmora
