// Real Lua 5.0 chunks (tests/data/lua50, with what the 5.0 interpreter printed) translated and run
// on Lua 5.1, and the same scripts compiled by Lua 5.1 from source giving the same output.
#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scripting/LuaChunk.h"
#include "tests/EngineCore/HighLevel/Scripting/LuaChunkTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

struct Fixture {
    const char* sChunk;
    const char* sExpected;
};

const Fixture kFixtures[] = {
    {"basics.lub", "basics.expected"},
    {"closures.lub", "closures.expected"},
    {"constants.lub", "constants.expected"},
    {"coroutines.lub", "coroutines.expected"},
    {"errors.lub", "errors.expected"},
    {"forloops.lub", "forloops.expected"},
    {"large.lub", "large.expected"},
    {"logic.lub", "logic.expected"},
    {"loops.lub", "loops.expected"},
    {"metatables.lub", "metatables.expected"},
    {"misc.lub", "misc.expected"},
    {"registers.lub", "registers.expected"},
    {"setlist.lub", "setlist.expected"},
    {"strings.lub", "strings.expected"},
    {"strings2.lub", "strings2.expected"},
    {"tables.lub", "tables.expected"},
    {"upvalues.lub", "upvalues.expected"},
    {"varargs.lub", "varargs.expected"},
    {"stripped/forloops.lub", "forloops.expected"},
    {"stripped/loops.lub", "loops.expected"},
    {"stripped/varargs.lub", "varargs.expected"},
    {"double/basics.lub", "basics.expected"},
    {"double/constants.lub", "constants.expected"},
    {"double/tables.lub", "tables.expected"},
    {"edge/highreg-constant.lub", "edge/highreg-constant.expected"},
    {"edge/nesting101.lub", "edge/nesting101.expected"},
    {"edge/forvar-string.lub", "edge/forvar-string.expected"},
};

class LuaChunkFixture : public testing::TestWithParam<Fixture> {};

// On the engine's game state: its Lua 5.0 base library is part of what the scripts print (varargs
// relies on `unpack` honouring `n`).
TEST_P(LuaChunkFixture, PrintsWhatLua50Printed) {
    const Fixture& fixture = GetParam();
    LuaTestState state(LuaTestState::kEngineState);
    ASSERT_TRUE(RunLua50Chunk(state, ReadLua50Fixture(fixture.sChunk))) << state.GetOutput();
    // 5.0 quoted names in its messages as `for', 5.1 as 'for'.
    std::string expectedText = ReadLua50Fixture(fixture.sExpected);
    std::replace(expectedText.begin(), expectedText.end(), '`', '\'');
    const std::vector<std::string> expected = Lines(expectedText);
    const std::vector<std::string> actual = Lines(state.GetOutput());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(actual.size(), expected.size()) << state.GetOutput();
    for (size_t line = 0; line < expected.size(); ++line)
        EXPECT_EQ(actual[line], expected[line]) << fixture.sChunk << " line " << line + 1;
}

INSTANTIATE_TEST_SUITE_P(Lua50, LuaChunkFixture, testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name = info.param.sChunk;
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// Every translated chunk passes Lua 5.1's own loader check.
TEST(LuaChunkFixtures, TranslationsPassTheLua51Loader) {
    for (const Fixture& fixture : kFixtures) {
        const std::string bytes = ReadLua50Fixture(fixture.sChunk);
        Buffer translated;
        ASSERT_TRUE(LuaChunk::Translate(bytes.data(), static_cast<u32>(bytes.size()), translated)) << fixture.sChunk;
        LuaTestState state;
        EXPECT_EQ(luaL_loadbuffer(state.Get(), reinterpret_cast<const char*>(translated.GetData()),
                                  translated.GetSize(), fixture.sChunk),
                  0)
            << fixture.sChunk << ": " << lua_tostring(state.Get(), -1);
    }
}

// A `loadfile` that reads the AI model's chunks through the translator.
int LoadModelChunk(lua_State* lua) {
    const std::string bytes = ReadLua50Fixture(std::string("ai/") + luaL_checkstring(lua, 1));
    if (LuaChunk::Load(lua, bytes.data(), static_cast<u32>(bytes.size()), nullptr) != 0) {
        lua_pushnil(lua);
        lua_insert(lua, -2);
        return 2;
    }
    return 1;
}

TEST(LuaChunkFixtures, AIModelChunksRunAsTheirDriverShows) {
    LuaTestState state(LuaTestState::kEngineState);
    lua_register(state.Get(), "loadfile", LoadModelChunk);
    const std::string driver = ReadLua50Fixture("ai/run_model.lua");
    ASSERT_EQ(luaL_loadbuffer(state.Get(), driver.data(), driver.size(), "=run_model"), 0);
    ASSERT_TRUE(state.CallTop()) << state.GetOutput();
    EXPECT_EQ(state.GetOutput(), ReadLua50Fixture("ai/run_model.expected"));
}

// Scripts that mean the same in both versions: the translated 5.0 chunk and 5.1's compilation of
// the source print the same. (strings2 nests long brackets, which 5.1's parser refuses; the loop and
// vararg scripts rely on 5.0-only behaviour.)
TEST(LuaChunkFixtures, TranslatedChunksMatchLua51CompiledSources) {
    const char* const kPortable[] = {"basics",  "closures", "constants",  "coroutines", "errors",
                                     "large",   "logic",    "metatables", "misc",       "registers",
                                     "setlist", "strings",  "tables",     "upvalues"};
    for (const char* name : kPortable) {
        LuaTestState translated;
        RunLua50Chunk(translated, ReadLua50Fixture(std::string(name) + ".lub"));
        LuaTestState compiled;
        const std::string source = ReadLua50Fixture(std::string(name) + ".lua");
        ASSERT_EQ(
            luaL_loadbuffer(compiled.Get(), source.data(), source.size(), (std::string("@") + name + ".lua").c_str()),
            0)
            << name;
        compiled.CallTop();
        EXPECT_EQ(translated.GetOutput(), compiled.GetOutput()) << name;
    }
}

}  // namespace
