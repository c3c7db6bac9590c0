// Fuzz target of the Lua 5.0 chunk translator. Input: the chunk's bytes. A chunk the translator
// accepts must pass Lua 5.1's own loader check, then runs in a state with the base library (print
// silenced), an instruction budget and a memory cap; runtime errors are fine, crashes and sanitizer
// reports are not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>

#include "EngineCore/HighLevel/Scripting/LuaChunk.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    // Refusals log a warning each; the fuzzer makes millions.
    Log::iDisableWarningsCounter = 1;
    return 0;
}

namespace {

constexpr size_t kMemoryCap = 64u << 20;
constexpr int kInstructionBudget = 100000;

struct Heap {
    size_t iUsed = 0;
};

void* Allocate(void* owner, void* block, size_t oldSize, size_t newSize) {
    Heap* heap = static_cast<Heap*>(owner);
    if (newSize == 0) {
        std::free(block);
        heap->iUsed -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && heap->iUsed + (newSize - oldSize) > kMemoryCap) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) heap->iUsed = heap->iUsed - oldSize + newSize;
    return grown;
}

void StopOnBudget(lua_State* state, lua_Debug*) { luaL_error(state, "instruction budget spent"); }

int PrintNothing(lua_State*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    Buffer translated;
    if (!LuaChunk::Translate(data, static_cast<u32>(size), translated)) return 0;

    Heap heap;
    lua_State* state = lua_newstate(Allocate, &heap);
    if (!state) return 0;
    lua_pushcfunction(state, luaopen_base);
    lua_call(state, 0, 0);
    lua_register(state, "print", PrintNothing);
    lua_sethook(state, StopOnBudget, LUA_MASKCOUNT, kInstructionBudget);
    const int status = LuaChunk::Load(state, data, static_cast<u32>(size), "fuzz");
    if (status == LUA_ERRSYNTAX) {
        // Accepted by the translator, so Lua 5.1's own check must accept it too.
        std::fprintf(stderr, "Lua 5.1 refused a translated chunk: %s\n", lua_tostring(state, -1));
        std::abort();
    }
    if (status == 0) lua_pcall(state, 0, 0, 0);
    lua_close(state);
    return 0;
}
