// Events the "object" package sends to an object's AI model in a running game: queued values in
// order with the refused ones logged once each, delayed ones due after their delay, and immediate
// ones run before the sender goes on, nested, with its handles still valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ObjectEventsTest {

// Runs Lua snippets as one AI instance that sends events to the model on its own object, then
// compares what the handlers wrote to the variable trace. Queued events reach their handler when a
// test flushes the message manager, while posted ones first need UpdateAIPendingMessages to use up
// their delay. Immediate ones run inside the sending call, so their effect is there when the
// snippet returns. Taking the trace also empties it, so each check sees what arrived since the
// last one.
class AIScriptAPI_ObjectEventsTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        SetGlobalPackage(AIScriptAPI_Object::oInstance);
        AimModel model;
        model.aHandlers = {{"onHit", 0}, {"onNest", 0}, {"onLoop", 0}};
        // onHit stores its argument count and ends each call with ';', so a trace shows both the
        // calls and their order. onNest names the model 'folder/M' where the snippets say 'M';
        // both have to reach this model. onLoop has no end condition of its own.
        pInstance = AddRunner(
            "M", model,
            {{"Handler_onHit", "function M.onHit ( ... )\n count = arg.n\n trace = trace .. describe ( unpack ( arg ) ) .. ';'\nend"},
             {"Handler_onNest",
              "function M.onNest ( n )\n trace = trace .. 'in' .. n .. ';'\n if n < 2 then "
              "object.sendEventImmediate ( this.getObject ( ), 'folder/M', 'onNest', n + 1 ) end\n "
              "trace = trace .. 'out' .. n .. ';'\nend"},
             {"Handler_onLoop",
              "function M.onLoop ( n )\n depth = n\n "
              "object.sendEventImmediate ( this.getObject ( ), 'M', 'onLoop', n + 1 )\nend"}});
        ASSERT_NE(pInstance, nullptr);
    }
    MessageManager* Manager() { return Kernel::GetInstance()->GetCurrentGame()->GetMessageManager(); }

    AIInstance* pInstance = nullptr;
};

TEST_F(AIScriptAPI_ObjectEventsTest, QueuedValuesArriveInOrderAndRefusedOnesAreLoggedOnce) {
    Errors().clear();
    // The table and the made-up handle are dropped without leaving a gap, so 2 arrives right after
    // 'a'. The nil is a valid value and keeps its place.
    EXPECT_EQ(RunAs(pInstance, "object.sendEvent ( this.getObject ( ), 'M', 'onHit', 1, nil, 'a', { }, "
                               "makeHandle ( 4 ), 2 )"),
              "");
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "1 nil 'a' 2;");
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "5:object.sendEvent: Unsupported argument : please contact support (because it should be)",
                            "5:object.sendEvent: Unsupported handle argument type : only use object handles"}));
}

TEST_F(AIScriptAPI_ObjectEventsTest, PostedEventsAreDueAfterTheirDelay) {
    RunAs(pInstance,
          "object.postEvent ( this.getObject ( ), 0, 'M', 'onHit', 'zero' ) "
          "object.postEvent ( this.getObject ( ), -1, 'M', 'onHit', 'minus' ) "
          "object.postEvent ( this.getObject ( ), 0.5, 'M', 'onHit', 'half' )");
    // A flush alone delivers nothing, not even for delays of 0 and -1: posted events wait for an
    // update first.
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "");
    Manager()->UpdateAIPendingMessages(0.25f);
    Manager()->FlushAIMessages();
    // 'minus' comes first although 'zero' was posted before it, so the earlier due time decides
    // the order.
    EXPECT_EQ(TakeTrace(), "'minus';'zero';");
    // 0.25 + 0.3 = 0.55 seconds have now passed, which is beyond the 0.5 of 'half'.
    Manager()->UpdateAIPendingMessages(0.3f);
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "'half';");
}

TEST_F(AIScriptAPI_ObjectEventsTest, ImmediateEventsRunNestedBeforeTheSenderGoesOn) {
    // Each level appends 'in', sends n + 1 and appends 'out' only after that call returns; n = 2
    // sends nothing, so the 'out' parts come in reverse. The table is made before the send and
    // read after it, which shows that the sender's handle outlives the nested calls.
    EXPECT_EQ(RunAs(pInstance, "local t = newTable ( ) tableAdd ( t, 7 ) trace = '' "
                               "object.sendEventImmediate ( this.getObject ( ), 'M', 'onNest', 0 ) "
                               "trace = trace .. describe ( t )"),
              "in0;in1;in2;out2;out1;out0;table {7}");
    // 300 values: 64 arrive, with one warning.
    Warnings().clear();
    EXPECT_EQ(RunAs(pInstance, "trace = '' local v = { } for i = 1, 300 do v[i] = i end "
                               "object.sendEventImmediate ( this.getObject ( ), 'M', 'onHit', unpack ( v ) ) "
                               "trace = count"),
              "64");
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(AIScriptAPI_ObjectEventsTest, InactiveObjectsTakeCustomEventsOnlyWhenAllowed) {
    // Clears the active bit alone and keeps the other state bits. The object stays inactive in
    // both cases, so the flag makes the difference.
    pObject->SetState(pObject->GetState() & ~Object::kStateActive);
    const struct {
        const char* szFlag;
        const char* szTrace;
    } cases[] = {{"false", ""}, {"true", "'custom';"}};
    for (const auto& c : cases) {
        RunAs(pInstance, std::string("object.setReceivesCustomAIEventsWhenInactive ( this.getObject ( ), ") + c.szFlag +
                             " ) object.sendEvent ( this.getObject ( ), 'M', 'onHit', 'custom' )");
        Manager()->FlushAIMessages();
        EXPECT_EQ(TakeTrace(), c.szTrace) << c.szFlag;
    }
}

TEST_F(AIScriptAPI_ObjectEventsTest, QueuedEventsKeepTheirFirst255Arguments) {
    // The event name is the first argument: 254 values go, each of the other 46 is refused.
    Warnings().clear();
    RunAs(pInstance, "local v = { } for i = 1, 300 do v[i] = i end "
                     "object.sendEvent ( this.getObject ( ), 'M', 'onHit', unpack ( v ) )");
    EXPECT_EQ(Warnings(), std::vector<std::string>(46, "Too many message arguments (max 255)"));
    Manager()->FlushAIMessages();
    const std::string trace = TakeTrace();
    // The last value is 254 and not 300, so it is the tail of the list that was cut.
    EXPECT_EQ(trace.substr(trace.size() - 9), " 253 254;");
}

TEST_F(AIScriptAPI_ObjectEventsTest, AHandlerSendingItselfImmediateEventsStopsAtABoundedDepth) {
    const u32 errors = Stack()->GetErrorCount();
    EXPECT_EQ(RunAs(pInstance, "object.sendEventImmediate ( this.getObject ( ), 'M', 'onLoop', 1 ) trace = 'back'"),
              "back");
    // Each onLoop call stores n on entry, so depth holds the deepest level that ran. Text that is
    // not a number becomes 0 in atoi and fails the lower bound.
    const int depth = std::atoi(Show(pInstance, "depth").c_str());
    EXPECT_GT(depth, 50);
    EXPECT_LE(depth, 200);
    // The deepest call fails with a Lua error; the ones above it go on and return.
    EXPECT_GE(Stack()->GetErrorCount(), errors + 1);
    // The failed call must unwind the running instance as well, or later code would still see a
    // handler as running.
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
}

}  // namespace ObjectEventsTest
