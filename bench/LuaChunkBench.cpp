// Lua 5.0 chunk translation: translating the fixture chunks (tests/data/lua50, top folder and ai/)
// against Lua 5.1 compiling the same scripts from source, and translation of generated chunks of
// 1k, 8k and 64k instructions (a cost linear in the chunk shows a ratio of 8 between neighbours).
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scripting/LuaChunk.h"

using namespace Velmora::EngineCore;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Every NAME.lub with its NAME.lua, in the fixture folder and its ai/ folder.
struct Fixtures {
    Fixtures() {
        for (const std::string& folder :
             {std::string(VELMORA_BENCH_LUA50_DIR), std::string(VELMORA_BENCH_LUA50_DIR) + "/ai"}) {
            DIR* dir = opendir(folder.c_str());
            if (!dir) continue;
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lub") != 0) continue;
                const std::string stem = folder + "/" + name.substr(0, name.size() - 4);
                aChunks.push_back(ReadFile(stem + ".lub"));
                aSources.push_back(ReadFile(stem + ".lua"));
            }
            closedir(dir);
        }
    }
    std::vector<std::string> aChunks;
    std::vector<std::string> aSources;
};

const Fixtures& GetFixtures() {
    static const Fixtures fixtures;
    return fixtures;
}

void BM_TranslateFixtureChunks(benchmark::State& state) {
    const Fixtures& fixtures = GetFixtures();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& chunk : fixtures.aChunks) {
            Buffer out;
            if (!LuaChunk::Translate(chunk.data(), static_cast<u32>(chunk.size()), out)) state.SkipWithError("refused");
            bytes += chunk.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["chunks"] = static_cast<double>(fixtures.aChunks.size());
}
BENCHMARK(BM_TranslateFixtureChunks);

void BM_Lua51CompileFixtureSources(benchmark::State& state) {
    const Fixtures& fixtures = GetFixtures();
    lua_State* lua = luaL_newstate();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& source : fixtures.aSources) {
            // strings2 nests long brackets, which 5.1 refuses after parsing most of it.
            luaL_loadbuffer(lua, source.data(), source.size(), "source");
            lua_pop(lua, 1);
            bytes += source.size();
        }
        lua_gc(lua, LUA_GCCOLLECT, 0);
    }
    lua_close(lua);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Lua51CompileFixtureSources);

// A 5.0 chunk (little-endian, 4-byte int, size_t and float) whose main function holds n
// instructions: additions of constants, jumps over them and a numeric loop, then RETURN.
std::string MakeChunk(u32 n) {
    std::string bytes = {0x1B, 'L', 'u', 'a', 0x50, 1, 4, 4, 4, 6, 8, 9, 9, 4};
    const auto put = [&bytes](u32 value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    float test = 31415926.0f;
    u32 bits = 0;
    std::memcpy(&bits, &test, 4);
    put(bits);
    put(0);                             // no source name
    put(0);                             // line defined
    bytes += std::string{0, 0, 0, 10};  // upvalues, parameters, vararg, stack size
    put(0);                             // lines
    put(0);                             // locals
    put(0);                             // upvalue names
    put(1);                             // one constant: the number 1
    bytes += '\3';
    float one = 1.0f;
    std::memcpy(&bits, &one, 4);
    put(bits);
    put(0);  // nested functions
    put(n);
    const auto abc = [](u32 op, u32 a, u32 b, u32 c) { return op | (c << 6) | (b << 15) | (a << 24); };
    const auto asbx = [](u32 op, u32 a, int offset) {
        return op | (static_cast<u32>(offset + 131071) << 6) | (a << 24);
    };
    u32 pc = 0;
    for (; pc + 8 <= n - 1; pc += 8) {
        put(abc(1, 0, 0, 0));  // LOADK 0 K0 (Bx 0)
        put(abc(1, 1, 0, 0));
        put(abc(1, 2, 0, 0));
        put(abc(13, 0, 0, 2));    // SUB 0 0 2
        put(asbx(20, 0, 2));      // JMP to the FORLOOP
        put(abc(12, 3, 0, 250));  // ADD 3 0 K0
        put(abc(12, 4, 3, 250));
        put(asbx(28, 0, -3));  // FORLOOP 0 back to the ADDs
    }
    for (; pc < n - 1; ++pc) put(abc(12, 5, 5, 250));
    put(abc(27, 0, 1, 0));  // RETURN 0 1
    return bytes;
}

void BM_TranslateGrowth(benchmark::State& state) {
    const std::string chunk = MakeChunk(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        Buffer out;
        if (!LuaChunk::Translate(chunk.data(), static_cast<u32>(chunk.size()), out)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TranslateGrowth)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16);

}  // namespace
