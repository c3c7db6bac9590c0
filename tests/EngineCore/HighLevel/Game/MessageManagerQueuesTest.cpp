// What happens to queued messages meanwhile: objects destroyed with messages and object arguments
// on the way, paused scenes holding the object messages back, users changing ID, and a reset.
#include <gtest/gtest.h>

#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Checks what becomes of records between sending and delivery, mostly by comparing the raw bytes
// of both queues. A main record is a 16-bit length L followed by L bytes: type, target, model
// name, argument count and arguments. A delayed record has a 4-byte delay in front of that. Object
// arguments are stored as tokens, so destroying an object or resetting the manager can make them
// name nothing. Tests copy the queues before an operation and compute record sizes from L
// afterwards.
class MessageManagerQueuesTest : public MessageManagerFixture {
protected:
    // The base fixture goes first, because the model and the Lua function below are made in what
    // it sets up.
    void SetUp() override {
        MessageManagerFixture::SetUp();
        pWalker = MakeTracedModel("Walker", {{"onSee", "trace = trace .. 'see' .. objectID(a) .. ';'"},
                                             {"onNow", "trace = trace .. 'now;'"},
                                             {"onLater", "trace = trace .. 'later;'"}});
        SetGlobalFunction("backup", &BackupNow);
    }
    // Sends or posts (delay 0 or more) "onSee" with the object argument.
    void See(Object* to, Object* seen, float delay = -1.0f) {
        // The object follows the handler name, so it reaches Lua as a. The default delay of -1
        // means an immediate send, while 0 is already a post and waits in the delayed queue.
        pMessages->PushMessageArgument("onSee");
        pMessages->PushMessageArgument(seen);
        if (delay < 0.0f)
            pMessages->SendAIMessage(to, "Walker", MessageManager::ObjectEvent);
        else
            pMessages->PostAIMessage(to, "Walker", MessageManager::ObjectEvent, delay);
    }
    // Object types are 1 and 2 and user types start at 17, so the comparison with 16 picks the
    // model that belongs to the target.
    void Named(const void* to, MessageManager::AIMessageType type, const char* handler, float delay = -1.0f) {
        pMessages->PushMessageArgument(handler);
        if (delay < 0.0f)
            pMessages->SendAIMessage(to, type < 16 ? "Walker" : "Pilot", type);
        else
            pMessages->PostAIMessage(to, type < 16 ? "Walker" : "Pilot", type, delay);
    }
    // backup(): a backup from inside a handler; appends its result to the trace.
    static int BackupNow(lua_State* state) {
        // A successful backup moves object messages out of the queues, and they would be lost with
        // this local buffer. The test calls it during a flush, where it is refused.
        CommandBuffer backup;
        MessageManager* messages = Kernel::GetInstance()->GetCurrentGame()->GetMessageManager();
        lua_pushboolean(state, messages->BackupObjectAIMessages(&backup));
        return 1;
    }

    AIModel* pWalker = nullptr;
};

// An object can be the target of a message or an argument in one. Both uses are set up in both
// queues before the object is destroyed.
TEST_F(MessageManagerQueuesTest, ADestroyedObjectGetsNoMessageAndIsNoObjectInArguments) {
    Object* seer = NewAgent(pWalker);
    Object* doomed = NewAgent(pWalker);
    See(seer, doomed);
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "see" + std::to_string(doomed->GetID()) + ";");

    // Read before the destruction, after which the pointer may no longer be used.
    const u32 doomedID = doomed->GetID();
    See(seer, doomed);
    See(doomed, seer);
    See(seer, doomed, 0.01f);
    See(doomed, seer, 0.01f);
    ASSERT_TRUE(pGame->DestroyRuntimeObject(doomedID, false, true));
    // The records to it name no object any more; the references to it are 0.
    const std::vector<u8> main = Bytes(pMessages->GetMainQueue());
    // The size of the first record: L = 1 + 8 + 11 + 1 + 11 + 5 = 37, so 39 bytes with the length.
    // The second record's target follows its length and type, at bytes 42 to 49. The first record
    // ends with its object token, at bytes 35 to 38.
    const u32 first = 2 + (main[0] | (main[1] << 8));
    EXPECT_EQ(std::vector<u8>(main.begin() + first + 3, main.begin() + first + 11), std::vector<u8>(8, 0));
    EXPECT_EQ(std::vector<u8>(main.begin() + first - 4, main.begin() + first), std::vector<u8>(4, 0));
    // The token left is the seer's, which is still an argument of the records sent to the
    // destroyed object.
    EXPECT_EQ(pMessages->GetObjectTokens().GetCount(), 1u);

    Frame();
    // objectID gives -1 for an argument that names no object. The seer gets both its messages, and
    // the two to the destroyed object vanish without a warning.
    EXPECT_EQ(TakeTrace(), "see-1;see-1;");
    EXPECT_TRUE(Warnings().empty());
}

// Object and user messages are mixed in both queues. The backup must take out the object ones and
// leave the user ones running.
TEST_F(MessageManagerQueuesTest, APausedScenesBackupHoldsEveryObjectMessageUntilItResumes) {
    GamePlayer* user = NewUser(4, MakeTracedModel("Pilot", {{"onUser", "trace = trace .. 'user;'"},
                                                            {"onTry", "trace = trace .. tostring(backup()) .. ';'"}}));
    Object* agent = NewAgent(pWalker);
    Named(agent, MessageManager::ObjectEvent, "onNow");
    Named(agent, MessageManager::ObjectEvent, "onLater", 0.05f);
    Named(user, MessageManager::UserEvent, "onUser");
    Named(user, MessageManager::UserEvent, "onUser", 0.05f);
    const std::vector<u8> main = Bytes(pMessages->GetMainQueue());
    const std::vector<u8> delayed = Bytes(pMessages->GetDelayedQueue());

    CommandBuffer backup;
    // Old content that must be gone afterwards: the backup replaces what the buffer held and does
    // not append to it.
    Fill(backup, {1, 2, 3});
    EXPECT_TRUE(pMessages->BackupObjectAIMessages(&backup));
    // The object records, in queue order, each behind its delay (0 for the immediate one).
    const u32 immediate = 2 + (main[0] | (main[1] << 8));
    // A delayed record is 4 bytes of delay, 2 of length and L. For onLater L is 34, so it takes 40
    // bytes; the immediate record takes 34, and the backup 4 + 34 + 40 = 78.
    const u32 posted = 4 + 2 + (delayed[4] | (delayed[5] << 8));
    MessageBytes expected;
    expected.F32(0.0f)
        .Append({main.begin(), main.begin() + immediate})
        .Append({delayed.begin(), delayed.begin() + posted});
    EXPECT_EQ(Bytes(backup), expected.Get());
    EXPECT_EQ(Bytes(pMessages->GetMainQueue()), std::vector<u8>(main.begin() + immediate, main.end()));
    EXPECT_EQ(Bytes(pMessages->GetDelayedQueue()), std::vector<u8>(delayed.begin() + posted, delayed.end()));

    // Four frames are longer than 0.05 s, so the delayed user message arrives. The object message
    // in the backup does not age meanwhile.
    for (int frame = 0; frame < 4; ++frame) Frame();
    EXPECT_EQ(TakeTrace(), "user;user;");
    EXPECT_TRUE(pMessages->RestoreObjectAIMessages(&backup));
    EXPECT_EQ(backup.GetSize(), 0u);
    // The immediate one at the first ageing after the resume, the delayed one still 0.05 s later.
    Frame();
    EXPECT_EQ(TakeTrace(), "now;");
    Frame();
    EXPECT_EQ(TakeTrace(), "");
    Frame();
    EXPECT_EQ(TakeTrace(), "later;");

    // Refused during a flush.
    Named(user, MessageManager::UserEvent, "onTry");
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "false;");
}

// The number 5 is used as a user ID and also as a scene ID, so the change has to look at the
// record type and not just at the value.
TEST_F(MessageManagerQueuesTest, RenumberingAUserRetargetsOnlyItsUserMessages) {
    GamePlayer* five = NewUser(5, nullptr);
    GamePlayer* six = NewUser(6, nullptr);
    Named(five, MessageManager::UserEvent, "onA");
    Named(six, MessageManager::UserEvent, "onB");
    Named(five, MessageManager::UserStateChange, "idle", 1.0f);
    CommandBuffer received;
    const MessageBytes scene = MessageBytes().Head(25, 34).U32(5).Text("Pilot").U8(1).TextArgument("onC");
    Fill(received, scene.Get());
    pMessages->SendAIMessageBuffer(&received);

    pMessages->ChangePlayerIDReferences(5, 9);
    // The event for user 5 now names 9, the one for user 6 is unchanged, and the scene record
    // keeps its 5. Lengths and order stay the same, since the ID is overwritten in place.
    const MessageBytes main = MessageBytes()
                                  .Head(25, 17)
                                  .U32(9)
                                  .Text("Pilot")
                                  .U8(1)
                                  .TextArgument("onA")
                                  .Head(25, 17)
                                  .U32(6)
                                  .Text("Pilot")
                                  .U8(1)
                                  .TextArgument("onB")
                                  .Append(scene.Get());
    EXPECT_EQ(Bytes(pMessages->GetMainQueue()), main.Get());
    const MessageBytes delayed = MessageBytes().F32(1.0f).Head(26, 18).U32(9).Text("Pilot").U8(1).TextArgument("idle");
    EXPECT_EQ(Bytes(pMessages->GetDelayedQueue()), delayed.Get());
}

// The backup lifts both records out of the queues, so they outlive the reset in the test's buffer.
// The tokens do not.
TEST_F(MessageManagerQueuesTest, ResetForgetsEverythingQueuedAndEveryToken) {
    Object* agent = NewAgent(pWalker);
    See(agent, agent);
    See(agent, agent, 1.0f);
    // An argument pushed but never sent; the reset must drop it, or it would become part of the
    // next message.
    pMessages->PushMessageArgument("onSee");
    CommandBuffer backup;
    ASSERT_TRUE(pMessages->BackupObjectAIMessages(&backup));
    pMessages->Reset();
    EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
    EXPECT_EQ(pMessages->GetDelayedQueue().GetSize(), 0u);
    EXPECT_EQ(pMessages->GetPushedArgumentCount(), 0u);
    EXPECT_EQ(pMessages->GetObjectTokens().GetCount(), 0u);
    // A backup kept over the reset still arrives, its object argument no longer naming anything.
    pMessages->RestoreObjectAIMessages(&backup);
    Frame();
    // One frame delivers the immediate message. The other was posted with a delay of 1 s and is
    // not due yet.
    EXPECT_EQ(TakeTrace(), "see-1;");
}

}  // namespace
