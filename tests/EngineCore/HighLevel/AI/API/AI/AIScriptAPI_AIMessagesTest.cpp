// The "ai" package's events and state changes: sent or posted to the running instance's own model
// on its own object or user, delivered by the game's message manager when it flushes, with the
// arguments converted by type and the two errors for arguments no message can carry.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const char* const kUnsupportedArgument = "5:Unsupported argument : please contact support (because it should be)";
const char* const kUnsupportedHandle = "5:Unsupported handle argument type : only use object handles";

// M: states idle (initial) and run, whose onEnter functions note the state (their onLoop and
// onLeave are flagged empty); a handler onHit that notes its arguments.
AimModel MessagesModel() {
    AimModel m;
    m.aStates = {{"idle", 6}, {"run", 6}};
    m.sInitialState = "idle";
    m.aHandlers = {{"onHit", 0}};
    return m;
}

std::vector<AICode> MessagesCode(const std::string& model) {
    return {
        {"Handler_onHit",
         "function " + model + ".onHit ( ... )\n trace = trace .. 'onHit ' .. describe ( unpack ( arg ) ) .. ';'\nend"},
        {"State_idle_onEnter", "function " + model + ".idle_onEnter ( )\n trace = trace .. 'idle;'\nend"},
        {"State_run_onEnter", "function " + model + ".run_onEnter ( )\n trace = trace .. 'run;'\nend"}};
}

// State indices: the table sorts shorter names first.
constexpr s32 kRun = 0;
constexpr s32 kIdle = 1;

class AIScriptAPI_AIMessagesTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        pManager = Kernel::GetInstance()->GetCurrentGame()->GetMessageManager();
        ASSERT_NE(pManager, nullptr);
        pInstance = AddRunner("M", MessagesModel(), MessagesCode("M"));
        ASSERT_NE(pInstance, nullptr);
        // Initialised and in its initial state before the messages.
        ASSERT_TRUE(pInstance->RunOneFrame());
        TakeTrace();
    }
    // Ages the delayed messages, then delivers; the trace the handlers leave.
    std::string Frame(float elapsed) {
        pManager->UpdateAIPendingMessages(elapsed);
        pManager->FlushAIMessages();
        return TakeTrace();
    }

    MessageManager* pManager = nullptr;
    AIInstance* pInstance = nullptr;
};

TEST_F(AIScriptAPI_AIMessagesTest, EventsCarryTheirArgumentsToTheOwnModelOnTheOwnObject) {
    const std::string object = "object " + std::to_string(pObject->GetID());
    const struct {
        const char* szCall;
        std::string sDelivered;
        std::vector<std::string> aErrors;
    } cases[] = {
        {"this.sendEvent ( 'onHit', 3, 'x', true, nil )", "onHit 3 'x' true nil;", {}},
        {"ai.sendEvent ( 'onHit', this.getObject ( ), -0.5, false )", "onHit " + object + " -0.5 false;", {}},
        {"this.sendEvent ( 'onHit' )", "onHit ;", {}},
        // A table is left out, the rest still goes.
        {"this.sendEvent ( 'onHit', 1, {}, 2 )", "onHit 1 2;", {kUnsupportedArgument}},
        {"this.sendEvent ( 'onHit', print, 1 )", "onHit 1;", {kUnsupportedArgument}},
        // A handle of another kind arrives as nil.
        {"this.sendEvent ( 'onHit', makeHandle ( 5 ), 1 )", "onHit nil 1;", {kUnsupportedHandle}},
        {"this.sendEvent ( 'onHit', newTable ( ) )", "onHit nil;", {kUnsupportedHandle}},
    };
    for (const auto& c : cases) {
        Errors().clear();
        EXPECT_EQ(RunAs(pInstance, c.szCall), "") << c.szCall;
        EXPECT_EQ(Errors(), c.aErrors) << c.szCall;
        // Queued, not delivered during the call.
        EXPECT_GT(pManager->GetMainQueue().GetSize(), 0u) << c.szCall;
        EXPECT_EQ(Frame(0.0f), c.sDelivered) << c.szCall;
    }
}

TEST_F(AIScriptAPI_AIMessagesTest, OnlyTheSendersModelHearsIt) {
    AIInstance* other = AddRunner("N", MessagesModel(), MessagesCode("N"));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->RunOneFrame());
    TakeTrace();
    RunAs(pInstance, "this.sendEvent ( 'onHit', 'to M' )");
    RunAs(other, "this.sendEvent ( 'onHit', 'to N' ) this.run ( )");
    EXPECT_EQ(Frame(0.0f), "onHit 'to M';onHit 'to N';run;");
    EXPECT_EQ(pInstance->GetCurrentState(), kIdle);
    EXPECT_EQ(other->GetCurrentState(), kRun);
}

TEST_F(AIScriptAPI_AIMessagesTest, StateChangesSwitchTheOwnInstanceWhenDelivered) {
    const char* const calls[] = {"this.run ( )", "ai.sendStateChange ( 'run' )", "ai.changeState ( 'run' )",
                                 "this.sendStateChange ( 'run' )"};
    for (const char* call : calls) {
        ASSERT_TRUE(pInstance->CallState("idle"));
        TakeTrace();
        EXPECT_EQ(RunAs(pInstance, call), "") << call;
        EXPECT_EQ(pInstance->GetCurrentState(), kIdle) << call;
        EXPECT_EQ(Frame(0.0f), "run;") << call;
        EXPECT_EQ(pInstance->GetCurrentState(), kRun) << call;
    }
}

TEST_F(AIScriptAPI_AIMessagesTest, PostedMessagesWaitForTheirDelay) {
    RunAs(pInstance, "this.postEvent ( 0.5, 'onHit', 'late' ) ai.postEvent ( 0.25, 'onHit', 'early', 2 )");
    RunAs(pInstance, "this.postStateChange ( 0.35, 'run' )");
    EXPECT_EQ(Frame(0.2f), "");
    EXPECT_EQ(Frame(0.1f), "onHit 'early' 2;");
    EXPECT_EQ(Frame(0.1f), "run;");
    EXPECT_EQ(pInstance->GetCurrentState(), kRun);
    EXPECT_EQ(Frame(0.1f), "");
    EXPECT_EQ(Frame(0.1f), "onHit 'late';");
    // A delay that is not a number is 0: due at the next ageing.
    RunAs(pInstance, "ai.postEvent ( 'soon', 'onHit', 1 ) ai.postStateChange ( nil, 'idle' )");
    EXPECT_EQ(Frame(0.0f), "");
    EXPECT_EQ(Frame(0.01f), "onHit 1;idle;");
}

TEST_F(AIScriptAPI_AIMessagesTest, UserInstancesGetUserMessages) {
    GamePlayer* user = Kernel::GetInstance()->GetCurrentGame()->CreatePlayer(7, 0, 0);
    ASSERT_NE(user, nullptr);
    AIInstance* onUser = AddRunner("U", MessagesModel(), MessagesCode("U"), user->GetAIController());
    ASSERT_NE(onUser, nullptr);
    ASSERT_TRUE(onUser->RunOneFrame());
    TakeTrace();
    RunAs(onUser,
          "this.sendEvent ( 'onHit', 1 ) this.postStateChange ( 0.1, 'run' ) this.postEvent ( 0.2, 'onHit', 2 )");
    EXPECT_EQ(Frame(0.0f), "onHit 1;");
    EXPECT_EQ(Frame(0.15f), "run;");
    EXPECT_EQ(Frame(0.15f), "onHit 2;");
    EXPECT_EQ(onUser->GetCurrentState(), kRun);
}

TEST_F(AIScriptAPI_AIMessagesTest, NothingIsSentWithoutARunningInstance) {
    ASSERT_TRUE(
        Run("ai.sendEvent ( 'onHit', {} ) ai.postEvent ( 0, 'onHit' ) ai.sendStateChange ( 'run' ) "
            "ai.postStateChange ( 0, 'run' )"));
    EXPECT_EQ(pManager->GetMainQueue().GetSize(), 0u);
    EXPECT_EQ(pManager->GetDelayedQueue().GetSize(), 0u);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
