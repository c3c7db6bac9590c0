// Translations the fixtures do not reach: hand-assembled 5.0 code whose meaning must survive.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <lua.hpp>
#include <string>
#include <utility>

#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"
#include "tests/EngineCore/HighLevel/Scripting/Lua50Assembler.h"
#include "tests/EngineCore/HighLevel/Scripting/LuaChunkTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::LuaChunkFormat;
using namespace Velmora::Test;

namespace {

// A LOADBOOL that skips an instruction which grows in translation skips all of it.
TEST(LuaChunkTranslation, LoadBoolSkipsAGrownInstruction) {
    LuaChunkFunction f;
    f.iMaxStackSize = 4;
    f.aConstants.assign(258, NumberConstant(1));
    f.aConstants[0] = StringConstant("print");
    f.aCode = {Ins50(kOp50LoadBool, 1, 1, 1), Ins50(kOp50Add, 1, 250 + 256, 250 + 257), Ins50Bx(kOp50GetGlobal, 0, 0),
               Ins50(kOp50Call, 0, 2, 1), Ins50(kOp50Return, 0, 1, 0)};
    LuaTestState state;
    EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(f))) << state.GetOutput();
    EXPECT_EQ(state.GetOutput(), "true\n");
}

// for k, v in t do print(k, v) end, with t = {10}.
LuaChunkFunction IterateTable() {
    LuaChunkFunction f;
    f.iMaxStackSize = 8;
    f.aConstants = {StringConstant("print"), NumberConstant(10)};
    f.aCode = {Ins50(kOp50NewTable, 0, 1, 0), Ins50Bx(kOp50LoadK, 1, 1),      Ins50Bx(kOp50SetList, 0, 0),
               Ins50(kOp50LoadNil, 1, 2, 0),  Ins50Jump(kOp50TForPrep, 0, 4), Ins50Bx(kOp50GetGlobal, 5, 0),
               Ins50(kOp50Move, 6, 2, 0),     Ins50(kOp50Move, 7, 3, 0),      Ins50(kOp50Call, 5, 3, 1),
               Ins50(kOp50TForLoop, 0, 0, 1), Ins50Jump(kOp50Jmp, 0, -6),     Ins50(kOp50Return, 0, 1, 0)};
    return f;
}

// A table as generator iterates with the `next` found raw in the global table when the loop starts.
TEST(LuaChunkTranslation, TableInGenericForUsesTheGlobalNext) {
    {
        LuaTestState state;
        EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(IterateTable()))) << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), "1\t10\n");
    }
    {
        LuaTestState state;
        ASSERT_EQ(luaL_dostring(state.Get(), "next = function(t, k) if k == nil then return 'own', t[1] end end"), 0);
        EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(IterateTable()))) << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), "own\t10\n");
    }
    {
        LuaTestState state;
        ASSERT_EQ(luaL_dostring(state.Get(), "setmetatable(_G, {__index = function() return print end}) next = nil"),
                  0);
        EXPECT_FALSE(RunLua50Chunk(state, AssembleLua50(IterateTable())));
        EXPECT_NE(state.GetOutput().find("attempt to call"), std::string::npos) << state.GetOutput();
    }
}

// local f
// for k in iter, nil, 0 do f = function() return k end end   (iter counts 1, 2, then stops)
// print(f())
// In 5.0 the generator's last (nil) result is moved into k too, so the closure sees nil.
TEST(LuaChunkTranslation, GenericForMovesTheFinalNilIntoTheLoopVariable) {
    LuaChunkFunction iter;
    iter.iParameterCount = 2;
    iter.iMaxStackSize = 4;
    iter.aConstants = {NumberConstant(2), NumberConstant(1)};
    iter.aCode = {Ins50(kOp50Lt, 0, 1, 250), Ins50Jump(kOp50Jmp, 0, 2), Ins50(kOp50Add, 2, 1, 251),
                  Ins50(kOp50Return, 2, 2, 0), Ins50(kOp50Return, 0, 1, 0)};
    LuaChunkFunction getK;
    getK.iUpvalueCount = 1;
    getK.iMaxStackSize = 2;
    getK.aCode = {Ins50(kOp50GetUpval, 0, 0, 0), Ins50(kOp50Return, 0, 2, 0), Ins50(kOp50Return, 0, 1, 0)};
    LuaChunkFunction f;
    f.iMaxStackSize = 8;
    f.aConstants = {StringConstant("print"), NumberConstant(0)};
    f.aFunctions = {iter, getK};
    f.aCode = {Ins50Bx(kOp50Closure, 1, 0),    Ins50(kOp50LoadNil, 2, 2, 0),  Ins50Bx(kOp50LoadK, 3, 1),
               Ins50Jump(kOp50TForPrep, 1, 3), Ins50Bx(kOp50Closure, 4, 1),   Ins50(kOp50Move, 0, 3, 0),
               Ins50(kOp50Move, 0, 4, 0),      Ins50(kOp50TForLoop, 1, 0, 0), Ins50Jump(kOp50Jmp, 0, -5),
               Ins50(kOp50Close, 1, 0, 0),     Ins50Bx(kOp50GetGlobal, 1, 0), Ins50(kOp50Move, 2, 0, 0),
               Ins50(kOp50Call, 2, 1, 0),      Ins50(kOp50Call, 1, 0, 1),     Ins50(kOp50Return, 0, 1, 0)};
    LuaTestState state;
    EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(f))) << state.GetOutput();
    EXPECT_EQ(state.GetOutput(), "nil\n");
}

// for i = 1, 3 do print(i) i = V end: 5.0 steps on from a number, stops at the end from a NaN (no
// comparison holds), and takes no string, even one that reads as a number.
TEST(LuaChunkTranslation, NumericLoopVariableMustStayANumber) {
    const std::pair<LuaChunkConstant, const char*> kCases[] = {
        {NumberConstant(3), "1\n"},
        {NumberConstant(NAN), "1\n"},
        {StringConstant("3"), "1\nerror: loop.lua:1: 'for' initial value must be a number\n"},
        {StringConstant("x"), "1\nerror: loop.lua:1: 'for' initial value must be a number\n"},
        {LuaChunkConstant(), "1\nerror: loop.lua:1: 'for' initial value must be a number\n"},
    };
    for (const auto& test : kCases) {
        LuaChunkFunction f;
        f.bHasSource = true;
        f.sSource = "@loop.lua";
        f.iMaxStackSize = 8;
        f.aConstants = {StringConstant("print"), NumberConstant(1), NumberConstant(3), test.first};
        f.aCode = {Ins50Bx(kOp50LoadK, 0, 1),      Ins50Bx(kOp50LoadK, 1, 2),  Ins50Bx(kOp50LoadK, 2, 1),
                   Ins50(kOp50Sub, 0, 0, 2),       Ins50Jump(kOp50Jmp, 0, 4),  Ins50Bx(kOp50GetGlobal, 3, 0),
                   Ins50(kOp50Move, 4, 0, 0),      Ins50(kOp50Call, 3, 2, 1),  Ins50Bx(kOp50LoadK, 0, 3),
                   Ins50Jump(kOp50ForLoop, 0, -5), Ins50(kOp50Return, 0, 1, 0)};
        f.aLines.assign(f.aCode.size(), 1);
        LuaTestState state;
        RunLua50Chunk(state, AssembleLua50(f));
        EXPECT_EQ(state.GetOutput(), test.second);
    }
}

// A 4-byte constant is the double of its shortest decimal form that reads back as the same float;
// 8-byte constants are kept as they are.
TEST(LuaChunkTranslation, NumberConstantsPrintAsWritten) {
    struct Case {
        u8 iNumberSize;
        double fValue;
        const char* sPrinted;
    };
    const Case kCases[] = {
        {4, 0.1, "0.1"},
        {4, 16777216, "16777216"},
        {4, 1e-45, "1e-45"},
        {4, FLT_MAX, "3.4028235e+38"},
        {4, 1.0 / 3, "0.33333334"},
        {4, -0.1, "-0.1"},
        {4, 0.0, "0"},
        {4, -0.0, "-0"},
        {4, INFINITY, "inf"},
        {4, -INFINITY, "-inf"},
        {4, NAN, "nan"},
        {8, 1.0 / 3, "0.33333333333333"},
        {8, static_cast<double>(0.1f), "0.10000000149012"},
    };
    for (const Case& test : kCases) {
        LuaChunkFunction f;
        f.iMaxStackSize = 2;
        f.aConstants = {StringConstant("print"), NumberConstant(test.fValue)};
        f.aCode = {Ins50Bx(kOp50GetGlobal, 0, 0), Ins50Bx(kOp50LoadK, 1, 1), Ins50(kOp50Call, 0, 2, 1),
                   Ins50(kOp50Return, 0, 1, 0)};
        Lua50Layout layout;
        layout.iNumberSize = test.iNumberSize;
        LuaTestState state;
        EXPECT_TRUE(RunLua50Chunk(state, AssembleLua50(f, layout))) << state.GetOutput();
        EXPECT_EQ(state.GetOutput(), std::string(test.sPrinted) + "\n") << test.fValue;
    }
}

// The helper the translation needs is nowhere a script can see it: globals and the chunk's
// environment are as before.
TEST(LuaChunkTranslation, HelpersStayOutOfTheScriptsReach) {
    LuaTestState state;
    ASSERT_EQ(luaL_dostring(state.Get(), "count = 0 for k in pairs(_G) do count = count + 1 end"), 0);
    EXPECT_TRUE(RunLua50Chunk(state, ReadLua50Fixture("loops.lub"))) << state.GetOutput();
    ASSERT_EQ(luaL_dostring(state.Get(), "after = -1 for k in pairs(_G) do after = after + 1 end print(after - count)"),
              0);
    EXPECT_EQ(state.GetOutput().substr(state.GetOutput().rfind('\n', state.GetOutput().size() - 2) + 1), "0\n");
}

}  // namespace
