// Shared pieces of the chunk translator's tests: the fixture files and running a Lua 5.0 chunk in a
// test state.
#pragma once

#include <string>

#include "tests/support/LuaTestState.h"

namespace Velmora {
namespace Test {

// The bytes of tests/data/lua50/relative (empty when missing).
std::string ReadLua50Fixture(const std::string& relative);

// Loads the Lua 5.0 chunk through the translator and runs it; false (with the reason in the
// output) when it is refused or fails.
bool RunLua50Chunk(LuaTestState& state, const std::string& bytes, const char* name = nullptr);

}  // namespace Test
}  // namespace Velmora
