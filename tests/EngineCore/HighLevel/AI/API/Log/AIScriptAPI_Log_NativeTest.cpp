// The "log" package's native twins: every case gives the same lines and results as the script
// function, through the slot the kernel's native table holds, and a line from a null string or a
// value of a tag scripts cannot pass.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/AI/API/Log/LogHandleCases.h"
#include "tests/data/plugins/NativeLogPlugin.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace LogNativeTest {

void* gPointer = nullptr;

// handleTo (kind): a handle of that kind to the test's pointer.
int HandleTo(lua_State* state) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    AIStack::PushTemporaryHandle(
        state, stack->CreateTemporaryHandle(static_cast<u32>(lua_tonumber(state, 1)), gPointer, false));
    return 1;
}

class AIScriptAPI_Log_NativeTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Log::oInstance);
        SetGlobalFunction("handleTo", HandleTo);
        ASSERT_TRUE(RunCommand("long = '" + std::string(600, 'x') + "'"));
    }
    void TearDown() override {
        gPointer = nullptr;
        NativeTwinHarness::TearDown();
    }
};

TEST_F(AIScriptAPI_Log_NativeTest, LinesEqualTheScriptTwins) {
    const std::string x512(512, 'x');
    const struct {
        const char* szFunction;
        const char* szArguments;
        std::vector<std::string> aLines;
    } cases[] = {
        {"log.message", "nil", {"M:5:nil"}},
        {"log.message", "3", {"M:5:3"}},
        {"log.message", "'a', 'b'", {"M:5:ab"}},
        {"log.warning", "'score ', 12, ' ', true, false", {"W:5:score 12 truefalse"}},
        {"log.error", "1 / 3, ' ', 1000000", {"E:5:0.333333 1e+06"}},
        {"log.message", "long", {"M:5:" + std::string(600, 'x')}},
        {"log.message", "long, 1", {"M:5:" + x512 + "1"}},
        {"log.message", "long, long, long, long, long", {"M:5:" + std::string(2047, 'x')}},
        // Tables add nothing, whatever tag they arrive with.
        {"log.message", "{ }, 'a'", {"M:5:a"}},
        // Only the fixed arguments of a variadic function: the empty text, which the log ignores.
        {"log.message", "", {}},
        {"log.message", "''", {}},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = RunTwins(c.szFunction, c.szArguments);
        EXPECT_EQ(outcome.sResults, "0:") << c.szFunction << " ( " << c.szArguments << " )";
        EXPECT_EQ(outcome.aLines, c.aLines) << c.szFunction << " ( " << c.szArguments << " )";
    }
}

TEST_F(AIScriptAPI_Log_NativeTest, HandlesShowWhatTheyDesignate) {
    LogHandleCases handles;
    ASSERT_TRUE(handles.IsReady());
    for (const LogHandleCases::Case& c : handles.Get()) {
        gPointer = c.pObject;
        EXPECT_EQ(RunTwins("log.message", c.szArguments).aLines, std::vector<std::string>{c.sLine}) << c.szArguments;
    }
}

TEST_F(AIScriptAPI_Log_NativeTest, TheSwitch) {
    const struct {
        const char* szArgument;
        bool bEnabled;
    } cases[] = {{"0", true}, {"nil", false}, {"true", true}, {"false", false}, {"''", true}};
    for (const auto& c : cases) {
        Log::Enable(!c.bEnabled);
        EXPECT_EQ(RunNative("log.enable", c.szArgument).sResults, "0:") << c.szArgument;
        EXPECT_EQ(Log::IsEnabled(), c.bEnabled) << c.szArgument;
        EXPECT_EQ(RunTwins("log.isEnabled", "").sResults, std::string("1: boolean=") + (c.bEnabled ? "true" : "false"));
    }
    // Switched off, the three writers log nothing.
    Log::Enable(false);
    for (const char* function : {"log.message", "log.warning", "log.error"})
        EXPECT_EQ(RunTwins(function, "'quiet', 1").aLines, std::vector<std::string>{}) << function;
}

TEST_F(AIScriptAPI_Log_NativeTest, ValuesScriptsCannotPass) {
    // A single null string is the empty text (which the log ignores); a null string among others
    // adds nothing, and neither does a tag no reader knows.
    KVEX::AIVariable args[3] = {};
    args[0].iTag = KVEX::AIVariable::kTagString;
    args[1].SetNumberValue(7.0f);
    args[2].iTag = 0x42;
    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    Log::SetMessageCallback([](int, const char* text) { sink->push_back(text); });
    EXPECT_EQ(KVEX_AIScriptAPI_log_message(1, args, nullptr), 0);
    EXPECT_EQ(KVEX_AIScriptAPI_log_message(3, args, nullptr), 0);
    // A negative count is no argument.
    EXPECT_EQ(KVEX_AIScriptAPI_log_message(-4, args, nullptr), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"7"});
    Log::SetMessageCallback(nullptr);
}

TEST_F(AIScriptAPI_Log_NativeTest, APluginLogsThroughItsOwnTable) {
    void* library = AddTestPlugin<NativeLogPlugin>(VELMORA_NATIVE_LOG_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(library, nullptr);
    // A script calls the plug-in, which calls the engine's log.message with what it was given.
    const struct {
        const char* szArguments;
        const char* szLine;
    } cases[] = {{"'score ', 12, ' ', true", "M:5:score 12 true"}, {"nil", "M:5:nil"}, {"'alone'", "M:5:alone"}};
    // Its first call has its table filled, which the engine reports in its own category with the
    // count of functions that have a native binding.
    u32 natives = 0;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) natives += GetAINativeAPIRow(slot).bNative ? 1 : 0;
    EXPECT_EQ(
        RunScript("ai.callNativePluginFunction", "0, 'first'").aLines,
        (std::vector<std::string>{"M:1:Registered " + std::to_string(natives) + " native API functions", "M:5:first"}));
    for (const auto& c : cases) {
        const std::vector<std::string> expected{c.szLine};
        EXPECT_EQ(RunScript("ai.callNativePluginFunction", std::string("0, ") + c.szArguments).aLines, expected);
        EXPECT_EQ(RunScript("log.message", c.szArguments).aLines, expected);
    }
    EXPECT_EQ(RunScript("ai.callNativePluginFunction", "1").sResults, "1: boolean=true");
    dlclose(library);
}

}  // namespace LogNativeTest
