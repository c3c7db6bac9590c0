// The "log" package: its rows, the text it builds from arguments of every type, its limits, the
// switch of the whole engine log, and its functions reaching scripts only when a compiled chunk
// names them.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/AI/API/Log/LogHandleCases.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/Scripting/Lua50Assembler.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::EngineCore::LuaChunkFormat;
using namespace Velmora::Test;

namespace {

std::vector<std::string> gLines;
void* gPointer = nullptr;

// The lines of category Scripting recorded so far (the runtime logs its own in others).
std::vector<std::string> ScriptingLines() {
    std::vector<std::string> lines;
    for (const std::string& line : gLines)
        if (line.compare(1, 3, ":5:") == 0) lines.push_back(line);
    return lines;
}

// Each line as "M:", "W:" or "E:" and its category and text.
void KeepMessage(int category, const char* text) { gLines.push_back("M:" + std::to_string(category) + ":" + text); }
void KeepWarning(int category, const char* text) { gLines.push_back("W:" + std::to_string(category) + ":" + text); }
void KeepError(int category, const char* text) { gLines.push_back("E:" + std::to_string(category) + ":" + text); }

// handleTo (kind): a handle of that kind to the test's pointer.
int HandleTo(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    AIStack::PushTemporaryHandle(
        state, stack->CreateTemporaryHandle(static_cast<u32>(lua_tonumber(state, 1)), gPointer, false));
    return 1;
}

class AIScriptAPI_LogTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        Expose(AIScriptAPI_Log::oInstance);
        SetGlobalFunction("handleTo", HandleTo);
        gLines.clear();
        Log::SetMessageCallback(KeepMessage);
        Log::SetWarningCallback(KeepWarning);
        Log::SetErrorCallback(KeepError);
    }
    void TearDown() override {
        Log::Enable(true);
        Log::SetMessageCallback(nullptr);
        Log::SetErrorCallback(nullptr);
        gPointer = nullptr;
        ScriptHarness::TearDown();
    }
    // The Scripting lines the statements log inside a script call.
    std::vector<std::string> Logged(const std::string& statements) {
        gLines.clear();
        const std::string trace = Run(statements);
        EXPECT_EQ(trace, "") << statements;
        return ScriptingLines();
    }
};

TEST(AIScriptAPI_LogRowsTest, FiveFunctionsNoConstants) {
    ExpectPackageShape(AIScriptAPI_Log::oInstance, "log",
                       {{"message", "", "...", 0},
                        {"warning", "", "...", 0},
                        {"error", "", "...", 0},
                        {"enable", "", "bEnable", 0},
                        {"isEnabled", "bEnabled", "", 0}},
                       {});
}

TEST_F(AIScriptAPI_LogTest, ArgumentsAreJoinedByType) {
    const std::string long3000(3000, 'x');
    ASSERT_TRUE(RunCommand("long = '" + long3000 + "'"));
    const struct {
        const char* szCall;
        std::vector<std::string> aLines;
    } cases[] = {
        {"log.message ( 'hello' )", {"M:5:hello"}},
        {"log.warning ( 'careful' )", {"W:5:careful"}},
        {"log.error ( 'broken' )", {"E:5:broken"}},
        {"log.message ( 'score', ' ', 12, true )", {"M:5:score 12true"}},
        {"log.message ( 0.5 )", {"M:5:0.5"}},
        {"log.message ( nil )", {"M:5:nil"}},
        {"log.message ( 1 / 3, ' ', 1000000, ' ', 100000, ' ', false )", {"M:5:0.333333 1e+06 100000 false"}},
        // Tables and functions add nothing and stop nothing.
        {"log.warning ( { }, 'a', print, 'b' )", {"W:5:ab"}},
        {"log.message ( 'a\\0b', 'c' )", {"M:5:ac"}},
        // No argument: the empty text, which the log ignores.
        {"log.message ( )", {}},
        {"log.message ( '' )", {}},
        // A handle that names no entry prints a null pointer.
        {"log.message ( 'h=', farHandle )", {"M:5:h=0x0"}},
    };
    lua_pushlightuserdata(Stack()->GetLuaState(), reinterpret_cast<void*>(99));
    lua_setglobal(Stack()->GetLuaState(), "farHandle");
    for (const auto& c : cases) EXPECT_EQ(Logged(c.szCall), c.aLines) << c.szCall;

    // One string alone is logged whole; among other arguments its first 512 bytes count.
    EXPECT_EQ(Logged("log.message ( long )"), std::vector<std::string>{"M:5:" + long3000});
    EXPECT_EQ(Logged("log.message ( long, 1 )"), std::vector<std::string>{"M:5:" + std::string(512, 'x') + "1"});
    // Many arguments together stop at the end of the 2,048-byte buffer.
    const std::vector<std::string> cut = Logged("log.message ( long, long, long, long, long, 'end' )");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], "M:5:" + std::string(2047, 'x'));
}

TEST_F(AIScriptAPI_LogTest, HandlesShowWhatTheyDesignate) {
    LogHandleCases handles;
    ASSERT_TRUE(handles.IsReady());
    for (const LogHandleCases::Case& c : handles.Get()) {
        gPointer = c.pObject;
        const std::string call = std::string("log.message ( ") + c.szArguments + " )";
        EXPECT_EQ(Logged(call), std::vector<std::string>{c.sLine}) << call;
    }
}

TEST_F(AIScriptAPI_LogTest, DisablingSilencesScriptsEngineAndHost) {
    EXPECT_EQ(Run("trace = tostring ( log.isEnabled ( ) )"), "true");
    gLines.clear();
    EXPECT_EQ(Run("log.enable ( false ) log.message ( 'script' ) log.error ( 'script' ) "
                  "trace = tostring ( log.isEnabled ( ) )"),
              "false");
    EXPECT_FALSE(Log::IsEnabled());
    Log::Message(Log::kCategoryDebug, "engine");
    Log::Error(Log::kCategoryGame, "engine");
    EXPECT_TRUE(gLines.empty());
    // Any true value switches it back on.
    EXPECT_EQ(Run("log.enable ( 0 ) log.message ( 'back' )"), "");
    EXPECT_EQ(ScriptingLines(), std::vector<std::string>{"M:5:back"});
}

// A compiled chunk that runs `log.message ( 'from chunk' )`, then `probe = log [ 'war' .. 'ning' ]`.
std::string LogChunk() {
    LuaChunkFunction f;
    f.iMaxStackSize = 3;
    f.aConstants = {StringConstant("log"), StringConstant("message"), StringConstant("from chunk"),
                    StringConstant("war"),  StringConstant("ning"),   StringConstant("probe")};
    f.aCode = {Ins50Bx(kOp50GetGlobal, 0, 0), Ins50(kOp50GetTable, 0, 0, 250 + 1), Ins50Bx(kOp50LoadK, 1, 2),
               Ins50(kOp50Call, 0, 2, 1),     Ins50Bx(kOp50GetGlobal, 0, 0),        Ins50Bx(kOp50LoadK, 1, 3),
               Ins50Bx(kOp50LoadK, 2, 4),     Ins50(kOp50Concat, 1, 1, 2),          Ins50(kOp50GetTable, 0, 0, 1),
               Ins50Bx(kOp50SetGlobal, 0, 5), Ins50(kOp50Return, 0, 1, 0)};
    return AssembleLua50(f);
}

// Without the package exposed whole: the game's state starts with "ai" alone.
class AIScriptAPI_LogRegistrationTest : public ScriptHarness {};

TEST_F(AIScriptAPI_LogRegistrationTest, OnlyNamesACompiledChunkHoldsReachScripts) {
    gLines.clear();
    Log::SetMessageCallback(KeepMessage);
    EXPECT_TRUE(RunCommand("assert ( log == nil )"));
    AIInstance* instance = MakeInstance("Chunky", {{"onChunk", "", LogChunk()}});
    ASSERT_NE(instance, nullptr);
    // Calling into the model registers it: its chunk runs and finds log.message.
    instance->CallHandler("onChunk", 0, nullptr);
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(ScriptingLines(), std::vector<std::string>{"M:5:from chunk"});
    // The name built at run time, and the rows no chunk names, are not there.
    EXPECT_TRUE(RunCommand("assert ( probe == nil and log.warning == nil and log.enable == nil )"));
    EXPECT_TRUE(RunCommand("assert ( type ( log.message ) == 'function' )"));
}

}  // namespace
