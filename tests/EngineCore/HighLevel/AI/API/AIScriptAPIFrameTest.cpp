// The frame every script package binding shares, seen from Lua inside a real script call: argument
// conversions with their defaults, results, the two colour forms, and temporary handles (validity,
// kind checks, lifetime across a nested handler call, owned objects freed when the outermost call
// ends). A probe package exposes the frame's readers and writers to the snippets.
#include <gtest/gtest.h>

#include <cstdio>
#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/AI/AIStackTestSupport.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

Object* gObject = nullptr;

int ProbeNumber(lua_State* state) { return PushNumberResult(state, ReadNumberArgument(state, 1)); }
// Exact, so that the low 32 bits show.
int ProbeInteger(lua_State* state) {
    lua_pushnumber(state, ReadIntegerArgument(state, 1));
    return 1;
}
int ProbeBoolean(lua_State* state) { return PushBooleanResult(state, ReadBooleanArgument(state, 1)); }
// The text read, then the Lua type the argument still has.
int ProbeText(lua_State* state) {
    const TextArgument text(state, 1);
    lua_pushlstring(state, text.Get().GetText(), text.Get().GetCharCount());
    lua_pushstring(state, luaL_typename(state, 1));
    return 2;
}
int ProbeByteColor(lua_State* state) { return PushByteColorResult(state, ReadByteColorArguments(state, 1)); }
int ProbeUnitColor(lua_State* state) {
    return PushUnitColorResult(state, GFXColor(ReadUnitColorComponent(state, 1), ReadUnitColorComponent(state, 2),
                                               ReadUnitColorComponent(state, 3), ReadUnitColorComponent(state, 4)));
}
int ProbeCount(lua_State* state) { return PushCountResult(state, ReadIntegerArgument(state, 1)); }
// A new handle of the given kind to the test's object.
int ProbeHandle(lua_State* state) { return PushHandleResult(state, ReadIntegerArgument(state, 1), gObject); }
// A getter of an object: its identifier, 0 for an invalid handle.
int ProbeObjectID(lua_State* state) {
    const Object* object =
        static_cast<const Object*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleObject)));
    return PushCountResult(state, object ? object->GetID() : 0);
}
// A fresh table owned by its handle, as the table package's newInstance makes it, and its size.
int ProbeNewTable(lua_State* state) {
    AIVariable::Table* table = nullptr;
    Alloc(table, true, "test", __LINE__, Memory::kCategoryAI);
    table->AddEmpty(static_cast<u32>(ReadIntegerArgument(state, 1)), true);
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleTable, table, true));
    return 1;
}
int ProbeTableSize(lua_State* state) {
    const auto* table =
        static_cast<const AIVariable::Table*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleTable)));
    return PushCountResult(state, table ? table->GetCount() : 0);
}

// Every argument: numbers as %g, strings quoted, light user data as "handle"; separated by spaces.
int Describe(lua_State* state) {
    std::string text;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1) text += " ";
        char number[32];
        switch (lua_type(state, i)) {
            case LUA_TNUMBER:
                snprintf(number, sizeof(number), "%g", lua_tonumber(state, i));
                text += number;
                break;
            case LUA_TSTRING:
                text += "'" + std::string(lua_tostring(state, i), lua_objlen(state, i)) + "'";
                break;
            case LUA_TBOOLEAN:
                text += lua_toboolean(state, i) ? "true" : "false";
                break;
            default:
                text += luaL_typename(state, i);
                break;
        }
    }
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

class AIScriptAPIFrameTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        gObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, kObjectID);
        ASSERT_NE(gObject, nullptr);
        Expose(oProbe);
        SetGlobalFunction("describe", Describe);
    }
    void TearDown() override {
        gObject->Release();
        gObject = nullptr;
        ScriptHarness::TearDown();
    }
    // describe (expression) inside a script call.
    std::string Show(const std::string& expression) { return Run("trace = describe ( " + expression + " )"); }

    static constexpr u32 kObjectID = 0x1234;
    TestScriptPackage oProbe{"probe",
                             {{"number", ProbeNumber, "", "", "", 0},
                              {"integer", ProbeInteger, "", "", "", 0},
                              {"boolean", ProbeBoolean, "", "", "", 0},
                              {"text", ProbeText, "", "", "", 0},
                              {"byteColor", ProbeByteColor, "", "", "", 0},
                              {"unitColor", ProbeUnitColor, "", "", "", 0},
                              {"count", ProbeCount, "", "", "", 0},
                              {"handle", ProbeHandle, "", "", "", 0},
                              {"objectID", ProbeObjectID, "", "", "", 0},
                              {"newTable", ProbeNewTable, "", "", "", 0},
                              {"tableSize", ProbeTableSize, "", "", "", 0}}};
};

TEST_F(AIScriptAPIFrameTest, ArgumentsConvertWithTheirDefaults) {
    const struct {
        const char* szExpression;
        const char* szResult;
    } cases[] = {
        // Numbers: a string that reads entirely as one is converted, anything else is 0.
        {"probe.number ( 12 )", "12"},
        {"probe.number ( '12' )", "12"},
        {"probe.number ( ' 12 ' )", "12"},
        {"probe.number ( '12x' )", "0"},
        {"probe.number ( true )", "0"},
        {"probe.number ( { } )", "0"},
        {"probe.number ( )", "0"},
        // 32-bit floats.
        {"probe.number ( 0.1 ) == 0.1", "false"},
        {"probe.number ( 1e39 )", "inf"},
        // The nearest float: the largest one as scripts write it, an infinity from half a step past.
        {"probe.number ( 3.4028235e38 ) == 3.4028234663852886e38", "true"},
        {"probe.number ( -3.4028235e38 ) == -3.4028234663852886e38", "true"},
        {"probe.number ( 3.4028235677973366e38 )", "inf"},
        // Integers: truncated toward zero, low 32 bits; NaN reads 0, the 64-bit range saturates.
        {"probe.integer ( 3.9 )", "3"},
        {"probe.integer ( -3.9 )", "4.29497e+09"},
        {"probe.integer ( -1 ) == 4294967295", "true"},
        {"probe.integer ( '7' )", "7"},
        {"probe.integer ( 0 / 0 )", "0"},
        {"probe.integer ( 1e30 ) == 4294967295", "true"},
        {"probe.integer ( -1e30 )", "0"},
        {"probe.integer ( 4294967296 + 65536 )", "65536"},
        // Booleans: Lua truth.
        {"probe.boolean ( 0 )", "true"},
        {"probe.boolean ( '' )", "true"},
        {"probe.boolean ( nil )", "false"},
        {"probe.boolean ( false )", "false"},
        {"probe.boolean ( )", "false"},
        // Texts: a number as "%g" of its float, and the argument stays a number.
        {"probe.text ( 12 )", "'12' 'number'"},
        {"probe.text ( 1234567 )", "'1.23457e+06' 'number'"},
        {"probe.text ( 0.1 )", "'0.1' 'number'"},
        {"( probe.text ( 'a\\0b' ) ) == 'a\\0b'", "true"},
        {"probe.text ( true )", "'' 'boolean'"},
        {"probe.text ( nil )", "'' 'nil'"},
        // Counts are rounded to floats.
        {"probe.count ( 16777217 ) == 16777216", "true"},
        // Byte colours keep the low 8 bits; unit colours scale, read 16 bits signed and clamp.
        {"probe.byteColor ( 300, 255.9, -1, 256 )", "44 255 255 0"},
        {"probe.byteColor ( )", "0 0 0 0"},
        {"probe.unitColor ( 1.2, -0.5, 200, 0.5 )", "1 0 0 0.498039"},
        {"probe.unitColor ( 1, 0.6, '1', 'x' )", "1 0.6 1 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.szExpression), c.szResult) << c.szExpression;
}

TEST_F(AIScriptAPIFrameTest, InvalidHandlesGiveTheDefaultResult) {
    const struct {
        const char* szHandle;
        const char* szResult;
    } cases[] = {
        {"probe.handle ( 2 )", "4660"},
        // Handle 0, values that are no light user data, past the entries, another kind.
        {"nil", "0"},
        {"0", "0"},
        {"1", "0"},
        {"'1'", "0"},
        {"{ }", "0"},
        {"print", "0"},
        {"probe.handle ( 3 )", "0"},
        {"probe.handle ( 16 )", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(std::string("probe.objectID ( ") + c.szHandle + " )"), c.szResult) << c.szHandle;
    // A handle past the entries, made by hand: the light user data 5 when one entry exists.
    lua_pushlightuserdata(Stack()->GetLuaState(), reinterpret_cast<void*>(5));
    lua_setglobal(Stack()->GetLuaState(), "farHandle");
    EXPECT_EQ(Show("probe.objectID ( probe.handle ( 2 ) ), probe.objectID ( farHandle )"), "4660 0");
    // A null object gives nil, never a handle.
    Object* object = gObject;
    gObject = nullptr;
    EXPECT_EQ(Show("probe.handle ( 2 )"), "nil");
    gObject = object;
}

TEST_F(AIScriptAPIFrameTest, HandlesLastUntilTheOutermostCallEnds) {
    ASSERT_TRUE(RunCommand("function nested ( )\n"
                           " local inner = probe.handle ( 2 )\n"
                           " owned = probe.newTable ( 3 )\n"
                           " trace = trace .. describe ( probe.objectID ( outer ), probe.objectID ( inner ) ) .. ';'\n"
                           "end"));
    EXPECT_EQ(Run("outer = probe.handle ( 2 )\n"
                  "local again = probe.handle ( 2 )\n"
                  "trace = describe ( outer == again, probe.objectID ( again ) ) .. ';'\n"
                  "callHandler ( 'onNested' )\n"
                  // The outer handle and the table made in the nested call both survive it.
                  "trace = trace .. describe ( probe.objectID ( outer ), probe.tableSize ( owned ) )"),
              "false 4660;4660 4660;4660 3");
    // Once the outermost call has returned, the table is emptied and the owned table freed (the
    // leak check of the build sees it); kept handles name nothing.
    EXPECT_EQ(Stack()->GetTemporaryHandleCount(), 0u);
    EXPECT_EQ(Show("probe.objectID ( outer ), probe.tableSize ( owned )"), "0 0");
}

}  // namespace
