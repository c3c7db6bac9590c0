// The game's Lua state: how it is opened, the 5.0 base library scripts see, and the protected
// entries through which the engine runs text, loads chunks and calls functions.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;

namespace {

// A chunk as Lua 5.1 compiles it, made in a separate plain state.
std::string CompiledChunk(const char* source) {
    // A syntax error in the source leaves the result empty, so a caller that reads the first byte
    // needs source that compiles.
    lua_State* state = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(state, source) == 0) {
        lua_dump(
            state,
            [](lua_State*, const void* data, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                // Zero tells lua_dump to go on; it hands the chunk over in several pieces, and
                // they are joined here in order.
                return 0;
            },
            &bytes);
    }
    lua_close(state);
    return bytes;
}

// Fails the allocation requests from a given one on, counting from when it is armed.
class CountdownAllocator {
public:
    // The hook is a plain function, so the count is static, and it is set before the hook goes in.
    // With failFrom 2 the count goes 1, 0, -1: two requests pass, and the third and all later ones
    // are refused. Two of these at once would share the count.
    explicit CountdownAllocator(int failFrom) {
        iRemaining = failFrom;
        Memory::SetFailureHook(Fails);
    }
    ~CountdownAllocator() { Memory::SetFailureHook(nullptr); }
    // True once a request has been refused. A run that makes exactly failFrom requests ends at 0
    // and counts as unrefused, which is how the loops below know they have gone past the last
    // request.
    static bool Failed() { return iRemaining < 0; }

private:
    static bool Fails(u32) { return --iRemaining < 0; }
    static inline int iRemaining = 0;
};

// GoogleTest builds a new fixture for each test, so globals, thresholds and call counts do not
// carry over. The helpers read results back as text, which lets numbers, booleans and nil be
// compared in one way.
class AIStackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(oStack.Reinit_Lua()); }

    lua_State* State() const { return oStack.GetLuaState(); }
    // tostring of a Lua expression, evaluated in the state.
    std::string Eval(const std::string& expression, const std::string& before = "") {
        // The text in before runs in the same chunk, ahead of the expression. Where the expression
        // gives several values, tostring uses the first, so a failing pcall reads as "false"
        // without its message. A chunk that fails gives "<error>", not the result left by an
        // earlier call.
        if (!oStack.RunCommand((before + " result = tostring(" + expression + ")").c_str())) return "<error>";
        return GlobalText("result");
    }
    std::string GlobalText(const char* name) {
        lua_getfield(State(), LUA_GLOBALSINDEX, name);
        // lua_tostring gives null for anything but strings and numbers, so booleans are told apart
        // below and tables read as "<nil>", like nil. The text is copied before the pop, because
        // Lua may free a string that is no longer on its stack.
        const char* text = lua_tostring(State(), -1);
        std::string value = text ? text : "<nil>";
        if (lua_isboolean(State(), -1)) value = lua_toboolean(State(), -1) ? "true" : "false";
        lua_pop(State(), 1);
        return value;
    }
    void SetGlobalBytes(const char* name, const std::string& bytes) {
        // The length is passed along because a compiled chunk holds zero bytes, at which a plain C
        // string would end.
        lua_pushlstring(State(), bytes.data(), bytes.size());
        lua_setfield(State(), LUA_GLOBALSINDEX, name);
    }
    bool Call(const char* model, const char* function, const std::vector<AIVariable>& arguments,
              const Array<String>& namespaces = Array<String>()) {
        // The count travels as a u8, so a test can pass at most 255 arguments; more would wrap
        // round.
        return oStack.CallFunction(namespaces, model, function, static_cast<u8>(arguments.size()),
                                   arguments.empty() ? nullptr : arguments.data());
    }

    AIStack oStack;
};

bool EndsWith(const std::string& text, const std::string& end) {
    // The size is compared first, since the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

AIVariable Number(float value) {
    AIVariable v;
    v.SetNumberValue(value);
    return v;
}
AIVariable Text(const char* text) {
    AIVariable v;
    v.SetStringValue(String(text));
    return v;
}

TEST(AIStackStateTest, OpensThroughTheEngineAllocator) {
    // The process's native string pool, which a first stack makes, outlives every stack.
    ASSERT_TRUE(KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize));
    // Measured after the pool exists. Otherwise the pool made by the first stack would still be
    // held at the end and would look like memory the stack had not given back.
    const u32 before = Memory::GetAllocSize();
    {
        LogRecorder log;
        // Made open, with no package yet.
        AIStack stack;
        EXPECT_EQ(log.Get(), (std::vector<std::string>{"1:Unregistered all AIModels", "1:Reinitialized Lua",
                                                       "1:Registered scripting packages"}));
        ASSERT_NE(stack.GetLuaState(), nullptr);
        const u32 withStack = Memory::GetAllocSize();
        // Lua reports its use as whole kilobytes and a remainder below 1024, so both are needed
        // for an exact byte count.
        const int bytes =
            lua_gc(stack.GetLuaState(), LUA_GCCOUNT, 0) * 1024 + lua_gc(stack.GetLuaState(), LUA_GCCOUNTB, 0);
        ASSERT_TRUE(stack.Reinit_Lua());
        // The state's memory is the engine's.
        const int newBytes =
            lua_gc(stack.GetLuaState(), LUA_GCCOUNT, 0) * 1024 + lua_gc(stack.GetLuaState(), LUA_GCCOUNTB, 0);
        // Differences are compared, so whatever else the stack holds cancels out. They are signed
        // because the new state may be smaller than the one it replaces.
        EXPECT_EQ(static_cast<int>(Memory::GetAllocSize()) - static_cast<int>(withStack), newBytes - bytes);

        // A new state forgets the old one's globals.
        ASSERT_TRUE(stack.RunCommand("x = 1"));
        ASSERT_TRUE(stack.Reinit_Lua());
        ASSERT_TRUE(stack.RunCommand("assert(x == nil)"));
    }
    EXPECT_EQ(Memory::GetAllocSize(), before);

    AIStack stack;
    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(stack.Reinit_Lua());
    }
    // The state that was open before the failed call is gone too, so a caller cannot carry on with
    // the old one after a refusal.
    EXPECT_EQ(stack.GetLuaState(), nullptr);
    // A state that runs out of memory while it is being set up is closed again (a failed shrink
    // is no failure: the block stays as it was).
    int refusals = 0;
    // Each pass lets one more request through, until a pass has none refused. That reaches every
    // allocation made during set-up without knowing how many there are.
    for (int failFrom = 0;; ++failFrom) {
        bool opened;
        {
            CountdownAllocator countdown(failFrom);
            opened = stack.Reinit_Lua();
            // Leaving here keeps the state opened by the unrefused pass, which the last check of
            // the test uses.
            if (!CountdownAllocator::Failed()) break;
        }
        refusals += opened ? 0 : 1;
        // The return value and the state must agree on every pass: a refused opening leaves no
        // half-built state behind, and a successful one leaves a state that runs code.
        EXPECT_EQ(stack.GetLuaState() != nullptr, opened) << failFrom;
        if (opened) {
            EXPECT_TRUE(stack.RunCommand("assert(_VERSION == 'Lua 5.0')")) << failFrom;
        }
    }
    // Guards the loop itself: had the hook not been consulted, the first pass would have ended it
    // with no refusal seen.
    EXPECT_GT(refusals, 10);
    EXPECT_TRUE(stack.RunCommand("assert(_VERSION == 'Lua 5.0')"));
}

TEST_F(AIStackTest, OnlyTheBaseLibraryAsIn50) {
    // The unpack rows fix how n is read: the text '3' counts as 3, 2.9 is cut to 2, and -1 is
    // ignored, so the two elements are counted. The vararg row needs arg.n, because counting up to
    // the first nil would give 1 and not 3.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"_VERSION", "Lua 5.0"},
        {"type(coroutine.create)", "function"},
        {"type(string)", "nil"},
        {"type(table)", "nil"},
        {"type(math)", "nil"},
        {"type(io)", "nil"},
        {"type(os)", "nil"},
        {"type(debug)", "nil"},
        {"type(require)", "nil"},
        {"type(dofile)", "nil"},
        {"type(loadfile)", "nil"},
        // Numbers print as Lua 5.1 prints doubles.
        {"1/3", "0.33333333333333"},
        // unpack counts a numeric n field, else the elements before the first nil.
        {"select('#', unpack({n = 3}))", "3"},
        {"select('#', unpack({1, 2, 3, n = 2}))", "2"},
        {"select('#', unpack({1, 2, n = '3'}))", "3"},
        {"select('#', unpack({1, 2, n = -1}))", "2"},
        {"select('#', unpack({1, 2, nil, 4}))", "2"},
        {"select('#', unpack({1, 2, n = 2.9}))", "2"},
        {"select('#', unpack({}))", "0"},
        {"(function(...) return select('#', unpack(arg)) end)(1, nil, nil)", "3"},
        {"pcall(unpack, {n = 1e300})", "false"},
        {"pcall(unpack, 5)", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(AIStackTest, CollectGarbageAndGCInfoAsIn50) {
    // Dropping the one reference makes 2000 small tables unreachable but not yet freed, so a later
    // fall in the count shows that a collection ran.
    ASSERT_TRUE(oStack.RunCommand("junk = {} for i = 1, 2000 do junk[i] = {i} end junk = nil"));
    const u32 withGarbage = oStack.GetGCCount();

    // Any number but 0 only sets the threshold, and never fails.
    ASSERT_TRUE(oStack.RunCommand("collectgarbage(100000)"));
    EXPECT_EQ(oStack.GetGCThreshold(), 100000u);
    // An unchanged count shows that the garbage is still there, so the call set the threshold and
    // did nothing more.
    EXPECT_EQ(oStack.GetGCCount(), withGarbage);
    ASSERT_TRUE(oStack.RunCommand("collectgarbage(-5) collectgarbage(1e300) collectgarbage('12')"));
    // The last of the three calls decides the value, and its numeric text is accepted as the
    // number 12. The other two need only not raise an error.
    EXPECT_EQ(oStack.GetGCThreshold(), 12u);
    ASSERT_TRUE(oStack.RunCommand("count, threshold = gcinfo()"));
    EXPECT_EQ(GlobalText("threshold"), "12");
    EXPECT_EQ(GlobalText("count"), std::to_string(oStack.GetGCCount()));

    // 0, or no number, collects; the threshold becomes twice what stays in use.
    ASSERT_TRUE(oStack.RunCommand("collectgarbage(0)"));
    EXPECT_LT(oStack.GetGCCount(), withGarbage);
    // The count is read after the collection, so the doubling applies to what survived and not to
    // the use before it.
    EXPECT_EQ(oStack.GetGCThreshold(), 2 * oStack.GetGCCount());
    ASSERT_TRUE(oStack.RunCommand("junk = {} for i = 1, 2000 do junk[i] = {i} end junk = nil"));
    const u32 again = oStack.GetGCCount();
    ASSERT_TRUE(oStack.RunCommand("collectgarbage()"));
    EXPECT_LT(oStack.GetGCCount(), again);
    // Text that is not a number raises an error, so the option names of Lua 5.1 do not work here.
    EXPECT_FALSE(oStack.RunCommand("collectgarbage('collect')"));
}

TEST_F(AIStackTest, CallGCCollectsOnlyWhenForced) {
    ASSERT_TRUE(oStack.RunCommand("junk = {} for i = 1, 2000 do junk[i] = {i} end junk = nil"));
    const u32 withGarbage = oStack.GetGCCount();
    oStack.CallGC(false);
    EXPECT_EQ(oStack.GetGCCount(), withGarbage);
    oStack.CallGC(true);
    EXPECT_LT(oStack.GetGCCount(), withGarbage);
    // A forced collection sets the threshold by the same rule as collectgarbage(0) in a script.
    EXPECT_EQ(oStack.GetGCThreshold(), 2 * oStack.GetGCCount());
}

TEST_F(AIStackTest, CompiledChunksOnlyFromTheTranslator) {
    // The chunk counts its own runs in a global. That global must stay nil through all the refused
    // loads and read 1 after the single permitted run.
    const std::string chunk = CompiledChunk("loaded = (loaded or 0) + 1");
    // The escape byte opens the signature of every compiled Lua chunk; it is what tells one from
    // source text.
    ASSERT_EQ(chunk[0], '\x1b');
    SetGlobalBytes("chunk", chunk);
    EXPECT_EQ(Eval("select(2, loadstring(chunk))"), "compiled chunks cannot be loaded");
    EXPECT_EQ(Eval("loadstring(chunk)"), "nil");
    // load takes the chunk piece by piece; Lua reads the first byte of the first piece that is
    // not empty to tell text from a compiled chunk.
    ASSERT_TRUE(
        oStack.RunCommand("pieces = {'', chunk} i = 0 f, message = load(function() i = i + 1 return pieces[i] end)"));
    EXPECT_EQ(GlobalText("f"), "<nil>");
    EXPECT_TRUE(EndsWith(GlobalText("message"), ": compiled chunks cannot be loaded"));
    // Cutting the chunk after its first byte leaves a first piece that holds nothing but the
    // escape byte. The refusal must not depend on seeing the whole signature in one piece.
    SetGlobalBytes("head", chunk.substr(0, 1));
    SetGlobalBytes("rest", chunk.substr(1));
    EXPECT_EQ(Eval("load(function() i = i + 1 return ({head, rest})[i] end)", "i = 0"), "nil");
    EXPECT_EQ(GlobalText("loaded"), "<nil>");

    // Source text loads as before.
    EXPECT_EQ(Eval("loadstring('return 2 + 3')()"), "5");
    ASSERT_TRUE(
        oStack.RunCommand("pieces = {'return ', '4', '2'} i = 0 f = load(function() i = i + 1 return pieces[i] end)"));
    // The pieces are joined before they are split into tokens, so '4' and '2' make the one number
    // 42. The fourth call of the reader returns nil, which ends the text.
    EXPECT_EQ(Eval("f()"), "42");
    EXPECT_TRUE(EndsWith(Eval("select(2, load(function() return {} end))"), ": reader function must return a string"));
    EXPECT_EQ(Eval("select(2, loadstring('return +', 'name'))"), "[string \"name\"]:1: unexpected symbol near '+'");

    // The engine runs compiled chunks only through the translator's entry.
    LogRecorder log;
    // Passed as a C string, the chunk ends at the zero byte in its header, but the escape byte at
    // its start is still seen.
    EXPECT_FALSE(oStack.RunCommand(chunk.c_str()));
    EXPECT_TRUE(log.Has("5:Refused to run a compiled chunk as a command"));
    const int top = lua_gettop(State());
    ASSERT_TRUE(oStack.LoadTranslatedChunk(chunk.data(), static_cast<u32>(chunk.size())));
    // A successful load leaves the function on the stack for the caller to run or pop; lua_pcall
    // takes it off here.
    ASSERT_EQ(lua_gettop(State()), top + 1);
    ASSERT_EQ(lua_pcall(State(), 0, 0, 0), 0);
    EXPECT_EQ(GlobalText("loaded"), "1");
    // Half a chunk still has a valid start, so the load fails part of the way through. Neither
    // this failure nor the null chunk may leave anything on the stack, which the comparison with
    // top checks.
    std::string broken = chunk.substr(0, chunk.size() / 2);
    EXPECT_FALSE(oStack.LoadTranslatedChunk(broken.data(), static_cast<u32>(broken.size())));
    EXPECT_FALSE(oStack.LoadTranslatedChunk(nullptr, 0));
    EXPECT_EQ(lua_gettop(State()), top);
}

TEST_F(AIStackTest, RunCommand) {
    LogRecorder log;
    // Empty and null text count as success: there is nothing to run and nothing to report.
    EXPECT_TRUE(oStack.RunCommand(""));
    EXPECT_TRUE(oStack.RunCommand(nullptr));
    EXPECT_TRUE(oStack.RunCommand("a = 1"));
    // A runtime error fails silently; what ran before it stays.
    EXPECT_FALSE(oStack.RunCommand("b = 2 error('boom') c = 3"));
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(GlobalText("b"), "2");
    EXPECT_EQ(GlobalText("c"), "<nil>");
    // A compile error is a Scripting warning with Lua's message.
    EXPECT_FALSE(oStack.RunCommand("d = = 4"));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"5:[string \"?\"]:1: unexpected symbol near '='"});
    // Success, runtime error and compile error must all leave the stack level, or repeated
    // commands would use up its slots.
    EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(AIStackTest, CallFunctionFindsTheModelsFunction) {
    ASSERT_TRUE(oStack.RunCommand(R"(
        function describe(...)
            local parts = {select('#', ...)}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                parts[#parts + 1] = type(v) .. ':' .. tostring(v)
            end
            return table_concat(parts)
        end
        function table_concat(t) local s = '' for i = 1, #t do s = s .. (i > 1 and ' ' or '') .. t[i] end return s end
        Hero = {}
        function Hero.onHit(...) got = describe(...) end
        Games = {Hero = {}}
        function Games.Hero.onHit(...) got = 'namespaced ' .. describe(...) end
        Deep = setmetatable({}, {__index = function(t, k) if k == 'Hero' then return Games.Hero end end})
        Inherited = setmetatable({}, {__index = {onHit = function() got = 'inherited' end}})
        NotATable = 5
        function onGlobal(a) got = 'global ' .. describe(a) end
        function Hero.fails() got = 'before' error('boom') end
    )"));

    AIVariable object;
    // Neither the object nor the table-typed variable reaches the function as a value: both arrive
    // as nil. They still take their places, so select('#') counts 8 arguments.
    object.SetObjectValue(0, 7);
    AIVariable table;
    table.SetType(AIVariable::kTypeTable);
    AIVariable yes;
    yes.SetBooleanValue(true);
    const std::vector<AIVariable> arguments = {Number(1.5f), Text("abc"), Text(""), AIVariable(),
                                               yes,          object,      table,    Number(0.1f)};
    ASSERT_TRUE(Call("Hero", "onHit", arguments));
    // Values reach Lua as floats widened to doubles.
    EXPECT_EQ(GlobalText("got"),
              "8 number:1.5 string:abc string: nil:nil boolean:true nil:nil nil:nil number:0.10000000149012");

    Array<String> games;
    games.Add(String("Games"));
    ASSERT_TRUE(Call("Hero", "onHit", {Number(2)}, games));
    EXPECT_EQ(GlobalText("got"), "namespaced 1 number:2");
    Array<String> deep;
    // Deep has no field of its own; its __index answers 'Hero' with Games.Hero. The namespaced
    // handler can run only if that metamethod is followed.
    deep.Add(String("Deep"));
    // The namespace table is read as Lua reads it; the function itself is read raw.
    ASSERT_TRUE(Call("Hero", "onHit", {}, deep));
    EXPECT_EQ(GlobalText("got"), "namespaced 0");
    ASSERT_TRUE(Call(nullptr, "onGlobal", {Text("x")}));
    EXPECT_EQ(GlobalText("got"), "global 1 string:x");

    LogRecorder log;
    // A known text in got shows afterwards that none of the lookups below ran a handler.
    ASSERT_TRUE(oStack.RunCommand("got = 'nothing'"));
    // Inherited has onHit only through its metatable, so the raw read misses it. NotATable is
    // tried both as a model and as a namespace, where indexing a number must end in a plain false
    // and not in a Lua error.
    const struct {
        const char* model;
        const char* function;
        const char* firstNamespace;
    } missing[] = {
        {"Inherited", "onHit", nullptr}, {"Hero", "onMissing", nullptr}, {"Nobody", "onHit", nullptr},
        {"NotATable", "onHit", nullptr}, {"Hero", "onHit", "Nowhere"},   {"Hero", "onHit", "NotATable"},
        {nullptr, "noGlobal", nullptr},
    };
    for (const auto& c : missing) {
        Array<String> namespaces;
        if (c.firstNamespace) namespaces.Add(String(c.firstNamespace));
        EXPECT_FALSE(Call(c.model, c.function, {Number(1)}, namespaces)) << c.function;
    }
    EXPECT_EQ(GlobalText("got"), "nothing");
    // A handler that does not exist is an ordinary answer, not an error: false comes back and
    // nothing is logged.
    EXPECT_TRUE(log.Get().empty());
    // A failing function is warned about with the model, the function and Lua's message (the text
    // run above has no chunk name, and its 19th line raises the error).
    EXPECT_FALSE(Call("Hero", "fails", {}));
    EXPECT_EQ(GlobalText("got"), "before");
    EXPECT_EQ(log.Get(), std::vector<std::string>{"5:Error in AIModel 'Hero', function 'fails': [string \"?\"]:19: boom"});
    EXPECT_EQ(lua_gettop(State()), 0);
    // Counted: the four functions found and the failing one, whose error is the only error.
    EXPECT_EQ(oStack.GetCallCount(), 5u);
    EXPECT_EQ(oStack.GetErrorCount(), 1u);
}

TEST_F(AIStackTest, CallFunctionAllocatesNothing) {
    ASSERT_TRUE(oStack.RunCommand("Hero = {} function Hero.onTick(a, b) last = a end"));
    const std::vector<AIVariable> arguments = {Number(3), AIVariable()};
    // The first call creates the global last, which may make the table of globals grow. It is made
    // before measuring, so that the loop sees the steady state. Numbers and nil need no memory
    // block of their own in Lua.
    ASSERT_TRUE(Call("Hero", "onTick", arguments));
    const u32 allocations = Memory::GetAllocCount();
    const u32 bytes = Memory::GetAllocSize();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(Call("Hero", "onTick", arguments));
    EXPECT_EQ(Memory::GetAllocCount(), allocations);
    EXPECT_EQ(Memory::GetAllocSize(), bytes);
}

TEST_F(AIStackTest, AllocationFailuresWhileLoadingRaiseMemoryErrors) {
    // A chunk whose loading takes many blocks: strings, constants, nested functions.
    std::string source;
    // Each function has its own name, string and number, as in "function f3(a) local t = {'s3',
    // 3.5} return t end", so little is shared and the loader needs many separate blocks.
    for (int i = 0; i < 40; ++i)
        source += "function f" + std::to_string(i) + "(a) local t = {'s" + std::to_string(i) + "', " +
                  std::to_string(i) + ".5} return t end\n";
    // As the last statement, it shows that the whole chunk ran and not just its beginning.
    source += "done = true";
    LogRecorder log;
    int failures = 0;
    for (int failFrom = 0;; ++failFrom) {
        // Cleared before the countdown is armed, so this command is not refused memory and a value
        // from an earlier pass cannot be taken for success.
        ASSERT_TRUE(oStack.RunCommand("done = nil"));
        log.Clear();
        bool ran;
        {
            CountdownAllocator countdown(failFrom);
            ran = oStack.RunCommand(source.c_str());
            if (!CountdownAllocator::Failed()) {
                EXPECT_TRUE(ran);
                break;
            }
        }
        ++failures;
        // A refused request need not fail the run, since Lua can go on after a failed shrink. What
        // may not happen is a reported success with the chunk unfinished.
        EXPECT_FALSE(ran && GlobalText("done") != "true") << failFrom;
        // A failed load says so; the state goes on working.
        if (!log.Get().empty()) {
            EXPECT_EQ(log.Get(), std::vector<std::string>{"5:not enough memory"}) << failFrom;
        }
        // The allocator is back to normal here, so a failure would mean that the refused load had
        // damaged the state.
        ASSERT_TRUE(oStack.RunCommand("probe = 'alive'")) << failFrom;
        EXPECT_EQ(GlobalText("probe"), "alive");
    }
    EXPECT_GT(failures, 100);
    EXPECT_EQ(GlobalText("done"), "true");
}

int RaiseOnAnotherThread(lua_State* state) {
    // The new thread has no protected call of its own, even while one is active on the calling
    // thread. An error raised on it therefore goes to the panic function. The thread stays on the
    // caller's stack, which keeps it from being collected.
    lua_State* thread = lua_newthread(state);
    lua_pushstring(thread, "raised outside protection");
    return lua_error(thread);
}

TEST_F(AIStackTest, PanicsAreLoggedAndTheProcessGoesOn) {
    // Static because the callback below captures nothing and so can be a plain function pointer;
    // cleared because the list would outlive a repeated run of the test.
    static std::vector<std::string> errors;
    errors.clear();
    Log::SetErrorCallback(
        [](int category, const char* text) { errors.push_back(std::to_string(category) + ":" + text); });
    lua_register(State(), "raiseOnAnotherThread", RaiseOnAnotherThread);
    ASSERT_TRUE(oStack.RunCommand("function onPanic() reached = true raiseOnAnotherThread() after = true end"));
    EXPECT_FALSE(Call(nullptr, "onPanic", {}));
    EXPECT_FALSE(oStack.RunCommand("raiseOnAnotherThread()"));
    EXPECT_EQ(Eval("pcall(raiseOnAnotherThread)"), "false");
    // Taken off before the final check, which panics once more. The list thus holds three entries:
    // one each for the function call, the command and the script's own pcall.
    Log::SetErrorCallback(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>(3, "5:Panic in Lua!"));
    EXPECT_EQ(GlobalText("reached"), "true");
    // The handler is abandoned at the raise, so the statement after it never runs, although what
    // came before it stays.
    EXPECT_EQ(GlobalText("after"), "<nil>");
    EXPECT_EQ(Eval("select(2, pcall(raiseOnAnotherThread))"), "raised outside protection");
}

TEST_F(AIStackTest, EntriesNeedRoomInTheCallingFrame) {
    ASSERT_TRUE(oStack.RunCommand("function f() called = (called or 0) + 1 end"));
    // LUA_MINSTACK is the number of slots Lua guarantees to C code without a stack check. With all
    // of them filled, the entries must refuse and not push past the guaranteed room.
    for (int i = 0; i < LUA_MINSTACK; ++i) lua_pushnil(State());
    EXPECT_FALSE(oStack.RunCommand("x = 1"));
    EXPECT_FALSE(Call(nullptr, "f", {}));
    oStack.Reset_Lua();
    EXPECT_EQ(lua_gettop(State()), 0);
    EXPECT_TRUE(Call(nullptr, "f", {}));
    // A count of 1 shows that the refused call did not reach f, and that clearing the stack was
    // enough to make calls work again.
    EXPECT_EQ(GlobalText("called"), "1");
}

}  // namespace
