// Delivery of queued messages to real Lua handlers: events, state changes and their arguments,
// delays, the bounce limit, prioritized bounces, nested flushes and their depth limit, the host's
// flush callback, and the messages that are dropped without a word.
#include <gtest/gtest.h>

#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// destroyOwner(): the running instance's runtime object is destroyed at the end of the frame, as
// scene.destroyRuntimeObject does; changeTo(state): a state change sent to that object.
int FlushTestDestroyOwner(lua_State*) {
    // A running instance exists only while a handler runs, so this may be called from Lua handlers
    // but not from the test body.
    Object* owner = AIInstance::GetRunningInstance()->GetOwnerObject();
    Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(owner->GetID(), true, false);
    return 0;
}
int FlushTestChangeTo(lua_State* state) {
    MessageManager* messages = Kernel::GetInstance()->GetCurrentGame()->GetMessageManager();
    // The state name is pushed as the message's one argument; a state change with any other count
    // is refused.
    messages->PushMessageArgument(lua_tostring(state, 1));
    // The target is the handler's own object, so the new record joins the queue that is being
    // flushed at that moment.
    messages->SendAIMessage(AIInstance::GetRunningInstance()->GetOwnerObject(), "Walker",
                            MessageManager::ObjectStateChange);
    return 0;
}

// Drives the manager with Lua handlers that append to a shared trace. The order of the trace text
// therefore shows what was delivered, when and at which flush depth. The two native functions
// above let a handler act on its own object while a flush is running.
class MessageManagerFlushTest : public MessageManagerFixture {
protected:
    // Pushes the handler name and the numbers, then sends to the object's or user's model.
    void Event(const void* target, MessageManager::AIMessageType type, const char* model, const char* handler,
               std::initializer_list<float> numbers = {}) {
        // The handler name has to go first: it is the first argument of the record, and an event
        // that starts with a number is refused. The numbers reach Lua after it as a, b and so on.
        pMessages->PushMessageArgument(handler);
        for (float n : numbers) pMessages->PushMessageArgument(n);
        pMessages->SendAIMessage(target, model, type);
    }
    void ObjectEvent(Object* object, const char* handler, std::initializer_list<float> numbers = {}) {
        Event(object, MessageManager::ObjectEvent, "Walker", handler, numbers);
    }
    static std::string Repeat(const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += piece;
        return text;
    }
};

// Sends an object event, an object state change and a user event in one flush, and reads the order
// and the Lua arguments back from the trace.
TEST_F(MessageManagerFlushTest, EventsAndStateChangesReachTheNamedModelWithTheirArguments) {
    AIModel* walker = MakeTracedModel("Walker",
                                      {{"onHit",
                                        "trace = trace .. 'hit ' .. tostring(a) .. ' ' .. tostring(b) .. ' ' .. "
                                        "tostring(c) .. ' ' .. tostring(d) .. ';'"}},
                                      {"idle", "run"});
    AIModel* pilot = MakeTracedModel("Pilot", {{"onJoin", "trace = trace .. 'join ' .. tostring(a) .. ';'"}});
    Object* agent = NewAgent(walker);
    GamePlayer* user = NewUser(3, pilot);
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(user, nullptr);

    pMessages->PushMessageArgument("onHit");
    pMessages->PushMessageArgument(2.5f);
    pMessages->PushMessageArgument("x");
    pMessages->PushMessageArgument(true);
    // The folders in front of the model name are cut off, so this reaches the same instance as the
    // plain "Walker" below.
    pMessages->SendAIMessage(agent, "Levels/AI/Walker", MessageManager::ObjectEvent);
    pMessages->PushMessageArgument("run");
    pMessages->SendAIMessage(agent, "Walker", MessageManager::ObjectStateChange);
    Event(user, MessageManager::UserEvent, "Pilot", "onJoin", {7});
    EXPECT_TRUE(pMessages->FlushAIMessages());

    // The handler name is not counted among the arguments: the fourth one is absent.
    EXPECT_EQ(TakeTrace(), "hit 2.5 x true nil;run_onEnter;join 7;");
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
    // The depth counts from 0 for the outermost flush, so -1 means that none is running.
    EXPECT_EQ(pMessages->GetFlushDepth(), -1);
    EXPECT_FALSE(pMessages->IsFlushing());
}

// A posted message waits in the delayed queue until frames have used up its delay. The handlers
// write one letter each, so the trace shows the frame as well as the order.
TEST_F(MessageManagerFlushTest, DelayedMessagesComeDueInDelayOrderThenPostingOrder) {
    Object* agent = NewAgent(MakeTracedModel("Walker", {{"onA", "trace = trace .. 'A;'"},
                                                        {"onB", "trace = trace .. 'B;'"},
                                                        {"onC", "trace = trace .. 'C;'"},
                                                        {"onD", "trace = trace .. 'D;' post('onE', 0)"},
                                                        {"onE", "trace = trace .. 'E;'"}}));
    // onC is posted last but has the shortest delay, so it must overtake the other two. onA and
    // onB share a delay and must keep their posting order.
    for (const auto& [handler, delay] : {std::pair<const char*, float>{"onA", 0.05f}, {"onB", 0.05f}, {"onC", 0.01f}}) {
        pMessages->PushMessageArgument(handler);
        pMessages->PostAIMessage(agent, "Walker", MessageManager::ObjectEvent, delay);
    }
    Frame();
    EXPECT_EQ(TakeTrace(), "C;");
    Frame();
    EXPECT_EQ(TakeTrace(), "");
    // A delay of 0.05 s outlasts two frames and runs out in the third, which is why the second
    // frame leaves the trace empty.
    Frame();
    EXPECT_EQ(TakeTrace(), "A;B;");
    EXPECT_EQ(pMessages->GetDelayedQueue().GetSize(), 0u);

    // Posted with delay 0 during a flush: the next frame.
    ObjectEvent(agent, "onD");
    Frame();
    // E is missing here because even a delay of 0 goes through the delayed queue. A plain send
    // from the handler would have been delivered by this same flush.
    EXPECT_EQ(TakeTrace(), "D;");
    Frame();
    EXPECT_EQ(TakeTrace(), "E;");
}

// The handler sends itself a new message until its counter reaches 600, more than one flush
// allows. The counter lives in Lua and carries on in the second flush.
TEST_F(MessageManagerFlushTest, TheBounceLimitKeepsTheRestForTheNextFlush) {
    EXPECT_EQ(pMessages->GetMaxMessageBouncePerFrame(), 512u);
    Object* agent = NewAgent(MakeTracedModel(
        "Walker",
        {{"onBounce", "trace = trace .. 'b' count = (count or 0) + 1 if count < 600 then send('onBounce') end"}}));
    ObjectEvent(agent, "onBounce");
    pMessages->FlushAIMessages();
    // The message queued before, then 512 bounces.
    EXPECT_EQ(TakeTrace(), Repeat("b", 513));
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{"New messages limit per frame reached, delaying some messages to next frame"});
    // The 513th call still sent a message, since 513 is below 600. That message is over the limit
    // and stays queued instead of being lost.
    EXPECT_NE(pMessages->GetMainQueue().GetSize(), 0u);

    Warnings().clear();
    pMessages->FlushAIMessages();
    // 600 - 513 = 87 calls are left: the message kept from before and 86 new bounces. This is well
    // under the limit, so there is no second warning.
    EXPECT_EQ(TakeTrace(), Repeat("b", 87));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);

    // The game's option sets the limit.
    pGame->SetOption(Game::kOptionMaxEventBouncesPerFrame, 3, true);
    EXPECT_EQ(pMessages->GetMaxMessageBouncePerFrame(), 3u);
}

// Runs the same two messages under both settings of the option. The first handler sends two
// bounces while the second message is still waiting.
TEST_F(MessageManagerFlushTest, PrioritizedBouncesComeRightAfterTheirSender) {
    Object* agent = NewAgent(MakeTracedModel("Walker", {{"onFirst",
                                                         "trace = trace .. 'first;' send('onBounce', 1) "
                                                         "send('onBounce', 2)"},
                                                        {"onSecond", "trace = trace .. 'second;'"},
                                                        {"onBounce", "trace = trace .. 'bounce' .. a .. ';'"}}));
    // With priority the bounces go in front of onSecond but keep their own order, so bounce 2 is
    // placed behind bounce 1 and not ahead of it. Without priority both join the end of the queue.
    const struct {
        u32 iOption;
        const char* sTrace;
    } cases[] = {{1, "first;bounce1;bounce2;second;"}, {0, "first;second;bounce1;bounce2;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iOption);
        // The option is set before the messages are queued and acts on the running game, so the
        // same agent serves both cases.
        pGame->SetOption(Game::kOptionPrioritizeEventBounces, c.iOption, true);
        EXPECT_EQ(pMessages->GetPrioritizeEventBounces(), c.iOption != 0);
        ObjectEvent(agent, "onFirst");
        ObjectEvent(agent, "onSecond");
        pMessages->FlushAIMessages();
        EXPECT_EQ(TakeTrace(), c.sTrace);
        EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
    }
}

// Calling flush() inside a handler delivers the waiting messages before the handler goes on. The
// handler's own arguments must survive that, so it writes its argument again afterwards.
TEST_F(MessageManagerFlushTest, AHandlerThatFlushesDeliversTheRestOneLevelDeeper) {
    Object* agent = NewAgent(
        MakeTracedModel("Walker", {{"onOuter",
                                    "trace = trace .. 'outer' .. a .. '@' .. depth() .. ';' flush() send('onInner', 9) "
                                    "trace = trace .. 'after' .. a .. ';'"},
                                   {"onInner", "trace = trace .. 'inner' .. a .. '@' .. depth() .. ';'"}}));
    // With prioritized bounces, what the handler sends after its nested flush comes next, at the
    // end of what is left of the queue.
    pMessages->SetPrioritizeEventBounces(true);
    ObjectEvent(agent, "onOuter", {1});
    ObjectEvent(agent, "onInner", {2});
    ObjectEvent(agent, "onInner", {3});
    EXPECT_TRUE(pMessages->FlushAIMessages());
    // Message 1 runs at depth 0, and its nested flush delivers 2 and 3 at depth 1. The send of 9
    // only queues, so "after1" is written first; 9 then runs at depth 0, because the nested flush
    // has already ended.
    EXPECT_EQ(TakeTrace(), "outer1@0;inner2@1;inner3@1;after1;inner9@0;");
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
    EXPECT_EQ(pMessages->GetFlushDepth(), -1);
    EXPECT_FALSE(pMessages->IsFlushing());
}

// Each handler sends the next number and flushes at once, so every step goes one level deeper
// until the limit refuses it.
TEST_F(MessageManagerFlushTest, FlushesNestAtMostThirtyTwoDeep) {
    Object* agent = NewAgent(MakeTracedModel(
        "Walker",
        {{"onDive", "trace = trace .. a .. '@' .. depth() .. ';' if a < 40 then send('onDive', a + 1) flush() end"}}));
    ObjectEvent(agent, "onDive", {1});
    pMessages->FlushAIMessages();
    std::string expected;
    // Number 1 runs at depth 0 and number 32 at depth 31, the deepest level. The flush called by
    // 32 is refused, so 33 stays queued until that handler returns, and the loop at depth 31 then
    // picks it up. The same happens up to 40, which is why 33 to 40 all show 31.
    for (int n = 1; n <= 40; ++n) expected += std::to_string(n) + "@" + std::to_string(n <= 32 ? n - 1 : 31) + ";";
    EXPECT_EQ(TakeTrace(), expected);
    // The sends of 32 to 39 each met a refused flush.
    EXPECT_EQ(Warnings(), std::vector<std::string>(8, "Too many recursive events flushing calls (max 32), ignored."));
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
    EXPECT_EQ(pMessages->GetFlushDepth(), -1);
}

// The host sees each record before local delivery and may consume it. Here it takes the distant
// user's event and the scene event and leaves the local user's event to Lua.
TEST_F(MessageManagerFlushTest, TheHostConsumesDistantUserAndSceneRecords) {
    AIModel* pilot = MakeTracedModel("Pilot", {{"onJoin", "trace = trace .. 'join' .. a .. ';'"}});
    GamePlayer* local = NewUser(3, pilot);
    GamePlayer* distant = NewUser(7, pilot);
    RecordingFlushHost host;
    host.aDistantUsers = {7};
    host.Install(*pMessages);
    // Built by hand as a received record. L = 1 type + 4 scene ID + 10 for "Pilot" + 1 count + 12
    // for the handler name = 28.
    const MessageBytes scene = MessageBytes().Head(28, 34).U32(99).Text("Pilot").U8(1).TextArgument("onChat");
    CommandBuffer received;
    Fill(received, scene.Get());
    Event(distant, MessageManager::UserEvent, "Pilot", "onJoin", {1});
    pMessages->SendAIMessageBuffer(&received);
    Event(local, MessageManager::UserEvent, "Pilot", "onJoin", {2});
    // Copied before the flush, which empties the queue; the offered records are compared with
    // these bytes.
    const std::vector<u8> queued = Bytes(pMessages->GetMainQueue());
    pMessages->FlushAIMessages();

    // Both users run the same model, so a "join1" here would mean that a consumed record had also
    // been delivered locally.
    EXPECT_EQ(TakeTrace(), "join2;");
    ASSERT_EQ(host.aOffered.size(), 3u);
    // Offered whole and in order, the read position on each record's first byte.
    std::vector<u8> offered;
    for (const auto& record : host.aOffered) offered.insert(offered.end(), record.begin(), record.end());
    EXPECT_EQ(offered, queued);
    // The first consumed record is the distant user's event and the second is the scene record,
    // byte for byte as it was received.
    ASSERT_EQ(host.aConsumed.size(), 2u);
    EXPECT_EQ(host.aConsumed[1], scene.Get());
}

// Each case changes one condition for delivery. A message that finds no receiver must leave
// neither a trace nor a warning.
TEST_F(MessageManagerFlushTest, MessagesThatFindNoEnabledInstanceAreDroppedSilently) {
    AIModel* walker = MakeTracedModel("Walker", {{"onHit", "trace = trace .. 'hit;'"}});
    AIModel* other = MakeTracedModel("Other", {{"onHit", "trace = trace .. 'other;'"}});
    const struct {
        const char* sWhat;
        bool bEnabled;
        bool bActive;
        u32 iExtraFlags;
        const char* sModel;
        const char* sTrace;
    } cases[] = {
        {"enabled instance of an active object", true, true, 0, "Walker", "hit;"},
        {"disabled instance", false, true, 0, "Walker", ""},
        {"model the object does not run", true, true, 0, "Runner", ""},
        {"model name that differs in case", true, true, 0, "walker", ""},
        {"inactive object", true, false, 0, "Walker", ""},
        {"inactive object that hears custom events", true, false, Object::kFlagCustomEventsWhileInactive, "Walker",
         "hit;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // The agent also runs a second model with a handler of the same name. A message given to
        // the wrong instance would therefore show up as "other;" and not pass unnoticed.
        Object* agent = NewAgent(other);
        AIInstance* instance = agent->GetAIController()->AddAIInstance(walker);
        instance->Enable(c.bEnabled);
        // Clears just the active bit and keeps the other state bits.
        if (!c.bActive) agent->SetState(agent->GetState() & ~static_cast<u32>(Object::kStateActive));
        agent->SetFlags(agent->GetFlags() | c.iExtraFlags);
        Event(agent, MessageManager::ObjectEvent, c.sModel, "onHit");
        pMessages->FlushAIMessages();
        EXPECT_EQ(TakeTrace(), c.sTrace);
        // The lookup must agree with the delivery: it finds an instance exactly in the cases whose
        // trace is not empty. The 0 is the scene ID of runtime objects.
        EXPECT_EQ(MessageManager::GetObjectAIInstance(pGame, 0, agent->GetID(), String(c.sModel)) != nullptr,
                  *c.sTrace != 0);
        // Destroyed at once and not at the end of the frame, so no agent is left over for the next
        // case.
        pGame->DestroyRuntimeObject(agent->GetID(), false, true);
    }
    // A user that does not exist, and an object without AI.
    Object* plain = pGame->CreateRuntimeObject(pPlain, Object::kRuntimeIDFlag);
    Event(plain, MessageManager::ObjectEvent, "Walker", "onHit");
    CommandBuffer received;
    // Sending needs a pointer to the user, so a record for the missing user 42 can only come in as
    // raw bytes. L = 1 + 4 + 11 + 1 + 11 = 28.
    Fill(received, MessageBytes().Head(28, 17).U32(42).Text("Walker").U8(1).TextArgument("onHit").Get());
    pMessages->SendAIMessageBuffer(&received);
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(Warnings().empty());
}

// Three messages follow the destruction mark: an event and a state change sent by the handler
// itself, and an event that was already waiting behind it. None of them may arrive.
TEST_F(MessageManagerFlushTest, AnObjectBeingDestroyedHearsNothingMoreInTheSameFlush) {
    SetGlobalFunction("destroyOwner", &FlushTestDestroyOwner);
    SetGlobalFunction("changeTo", &FlushTestChangeTo);
    AIModel* walker = MakeTracedModel("Walker",
                                      {{"onKill", "trace = trace .. 'kill;' destroyOwner() send('onAfter') changeTo('run')"},
                                       {"onAfter", "trace = trace .. 'after;'"}},
                                      {"idle", "run"}, {"onKill", "onAfter"});
    Object* agent = NewAgent(walker);
    ASSERT_NE(agent, nullptr);
    const u32 id = agent->GetID();
    ObjectEvent(agent, "onKill");
    // Sent by the C++ side after the handler's record: neutralised when the object is marked.
    ObjectEvent(agent, "onAfter");
    EXPECT_TRUE(pMessages->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "kill;");
    // No frame has ended yet, so the object still exists under its ID. The lookup below returns
    // null all the same, because the object is marked.
    EXPECT_EQ(pGame->GetObject(id, 0), agent);
    EXPECT_EQ(MessageManager::GetObjectAIInstance(pGame, 0, id, String("Walker")), nullptr);
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
}

// With no current game a flush must fail and keep its messages, so that they arrive once a game is
// current again.
TEST_F(MessageManagerFlushTest, WithoutACurrentGameNothingIsDelivered) {
    Object* agent = NewAgent(MakeTracedModel("Walker", {{"onHit", "trace = trace .. 'hit;'"}}));
    ObjectEvent(agent, "onHit");
    const std::vector<u8> queued = Bytes(pMessages->GetMainQueue());
    Game* game = pGame;
    // The extra reference keeps the game and its agent alive while the kernel does not hold them.
    // It is given back only after the game has been made current again.
    game->AddRef();
    StopGame();
    EXPECT_FALSE(pMessages->FlushAIMessages());
    // The queue is compared byte for byte: a refused flush may neither drop nor rewrite a record.
    EXPECT_EQ(Bytes(pMessages->GetMainQueue()), queued);
    Kernel::GetInstance()->SetCurrentGame(game);
    game->Release();
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "hit;");
}

}  // namespace
