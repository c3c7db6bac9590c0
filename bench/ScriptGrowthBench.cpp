// Growth benchmarks of the xml, string and table packages called from Lua as a game calls them,
// in the running demo game as the model Hero's handler, each at two sizes eight times apart: at 4k
// and 32k items, a document's children walked sibling after sibling, removed from the last by
// index, and a document of that many top-level nodes emptied, each after the document is read
// from a text; a text of that many separators searched one after the other with findFirst, and a
// text of that many escapes decoded by encodeUTF8; a text of 30,000 and 240,000 bytes walked byte
// by byte with getByte and cut into one-byte pieces with getSubString; a table of 10,000 and
// 80,000 numbers filled at its end and emptied from its front, and one filled by insertions at its
// front. Each loop returns how many items it handled, which the benchmark checks, so that both
// sizes do the same work per item.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"
#include "bench/BenchRunningDemo.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::RunningDemo;
using Velmora::Bench::SetCounters;

namespace {

const char* const kScriptLoops =
    "function benchSiblings ( ) local x = xml.newInstance ( ) xml.createFromString ( x, benchText ) "
    "local c = xml.getElementFirstChild ( xml.getRootElement ( x ) ) local k = 0 "
    "while c do k = k + 1 c = xml.getElementNextSibling ( c ) end return k end "
    "function benchRemoveLast ( ) local x = xml.newInstance ( ) xml.createFromString ( x, benchText ) "
    "local r = xml.getRootElement ( x ) local n = xml.getElementChildCount ( r ) "
    "for i = n - 1, 0, -1 do xml.removeElementChildAt ( r, i ) end return n - xml.getElementChildCount ( r ) end "
    "function benchEmpty ( ) local x = xml.newInstance ( ) xml.createFromString ( x, benchText ) "
    "xml.empty ( x ) return benchCount end "
    "function benchGetByte ( ) local n = string.getLength ( benchText ) local k = 0 "
    "for i = 0, n - 1 do if string.getByte ( benchText, i ) > 0 then k = k + 1 end end return k end "
    "function benchSubString ( ) local n = string.getLength ( benchText ) local k = 0 "
    "for i = 0, n - 1 do k = k + string.getLength ( string.getSubString ( benchText, i, 1 ) ) end return k end "
    "function benchFindFirst ( ) local k = 0 local p = string.findFirst ( benchText, ',', 0 ) "
    "while p >= 0 do k = k + 1 p = string.findFirst ( benchText, ',', p + 1 ) end return k end "
    "function benchEncodeUTF8 ( ) return string.getLength ( string.encodeUTF8 ( benchText, '\\\\u%4x' ) ) / 2 end "
    "function benchQueue ( ) local t = table.newInstance ( ) for i = 1, benchCount do table.add ( t, i ) end "
    "local k = 0 while not table.isEmpty ( t ) do k = k + 1 table.removeFirst ( t ) end return k end "
    "function benchFrontStack ( ) local t = table.newInstance ( ) "
    "for i = 1, benchCount do table.insertAt ( t, 0, i ) end return table.getAt ( t, 0 ) end";

// The demo with the two packages and the loops; null game when any of it does not run.
class ScriptSetup {
public:
    ScriptSetup() {
        AIStack* stack = oDemo.pHero ? oDemo.pGame->GetAIStack() : nullptr;
        bReady = stack && stack->RegisterScriptAPIPackage(&AIScriptAPI_XML::oInstance) &&
                 stack->RegisterScriptAPIPackage(&AIScriptAPI_String::oInstance) &&
                 stack->RegisterScriptAPIPackage(&AIScriptAPI_Table::oInstance) && stack->RunCommand(kScriptLoops);
    }
    bool IsReady() const { return bReady; }
    // The globals the loops read: the text and the number of items in it.
    void SetText(const std::string& text, u32 count) const {
        lua_State* state = oDemo.pGame->GetAIStack()->GetLuaState();
        lua_pushlstring(state, text.data(), text.size());
        lua_setglobal(state, "benchText");
        lua_pushnumber(state, static_cast<lua_Number>(count));
        lua_setglobal(state, "benchCount");
    }
    double Call(const char* loop) const { return oDemo.CallAsHero(loop); }

private:
    RunningDemo oDemo;
    bool bReady = false;
};

// Runs the loop over the text of count items; the loop must report count items each time.
void RunLoop(benchmark::State& state, const char* loop, const std::string& text, u32 count) {
    ScriptSetup setup;
    if (!setup.IsReady()) return state.SkipWithError("the packages or the loops do not run");
    setup.SetText(text, count);
    double handled = 0;
    for (auto _ : state) Measured([&] { handled = setup.Call(loop); });
    if (handled != static_cast<double>(count)) return state.SkipWithError("the loop did not handle every item");
    SetCounters(state);
}

std::string Repeated(const char* piece, u32 count) {
    std::string text;
    for (u32 i = 0; i < count; ++i) text += piece;
    return text;
}

std::string Children(u32 count) { return "<r>" + Repeated("<c/>", count) + "</r>"; }

}  // namespace

static void BM_GrowthXMLSiblingWalk(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchSiblings", Children(count), count);
}

static void BM_GrowthXMLRemoveLastChild(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchRemoveLast", Children(count), count);
}

// count processing instructions and the root element: all top-level nodes of the document.
static void BM_GrowthXMLEmpty(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchEmpty", Repeated("<?p?>", count - 1) + "<r/>", count);
}

static void BM_GrowthStringGetByte(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchGetByte", std::string(count, 'a'), count);
}

static void BM_GrowthStringGetSubString(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchSubString", std::string(count, 'a'), count);
}

// Separators every 8 bytes: count of them.
static void BM_GrowthStringFindFirst(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchFindFirst", Repeated("abcdefg,", count), count);
}

// count escapes, each followed by a letter, each decoded to one byte.
static void BM_GrowthStringEncodeUTF8(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    RunLoop(state, "benchEncodeUTF8", Repeated("\\u0041x", count), count);
}

// A table of count numbers emptied from the front, and filled by insertions at the front.
static void BM_GrowthTableRemoveFirst(benchmark::State& state) {
    RunLoop(state, "benchQueue", std::string(), static_cast<u32>(state.range(0)));
}

static void BM_GrowthTableInsertFirst(benchmark::State& state) {
    RunLoop(state, "benchFrontStack", std::string(), static_cast<u32>(state.range(0)));
}

#define VELMORA_SCRIPT_GROWTH(name) BENCHMARK(name)->Arg(1 << 12)->Arg(1 << 15)->Unit(benchmark::kMillisecond)
VELMORA_SCRIPT_GROWTH(BM_GrowthXMLSiblingWalk);
VELMORA_SCRIPT_GROWTH(BM_GrowthXMLRemoveLastChild);
VELMORA_SCRIPT_GROWTH(BM_GrowthXMLEmpty);
VELMORA_SCRIPT_GROWTH(BM_GrowthStringFindFirst);
VELMORA_SCRIPT_GROWTH(BM_GrowthStringEncodeUTF8);
// A long text walked call by call, as a parser in a script reads it.
BENCHMARK(BM_GrowthStringGetByte)->Arg(30000)->Arg(240000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthStringGetSubString)->Arg(30000)->Arg(240000)->Unit(benchmark::kMillisecond);
// A table used as a queue or as a stack at its front.
BENCHMARK(BM_GrowthTableRemoveFirst)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthTableInsertFirst)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
