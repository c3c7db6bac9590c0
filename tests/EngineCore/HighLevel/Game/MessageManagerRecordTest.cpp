// The message records senders build: the bytes of every message type and argument kind written
// from the record table, the delayed form, and what a sender is refused (too many arguments, long
// names, records past 65,535 bytes, no target, no handler name), always clearing its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Compares what senders put into the queues with bytes built by hand, without delivering anything.
// Each test pushes arguments, sends or posts to one of the targets prepared here, and reads the
// queue back. The targets are a runtime object, an object of a scene, a user and the scene itself,
// because each kind is written differently. Pushed arguments are shared state of the manager: a
// send uses them up whether it succeeds or is refused.
class MessageManagerRecordTest : public MessageManagerFixture {
protected:
    void SetUp() override {
        MessageManagerFixture::SetUp();
        ASSERT_TRUE(pGame->AddReferencedScene("Level", 0));
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene("Level", String());
        ASSERT_NE(pScene, nullptr);
        // The first layout case writes this object's ID as the literal 0x80000008, so the object
        // has to keep getting that ID.
        pRuntime = pGame->CreateRuntimeObject(pPlain, Object::kRuntimeIDFlag);
        // The four bytes of this ID all differ, so a wrong byte order would show in the expected
        // record.
        pSceneObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x0A0B0C0D);
        ASSERT_TRUE(pScene->AddObject(pSceneObject, false));
        pUser = NewUser(5, nullptr);
    }
    void TearDown() override {
        // Gives back the test's own references to the object and the scene. The base fixture is
        // torn down last, as the scene belongs to what it set up.
        pSceneObject->Release();
        pScene->Clear();
        pScene->Release();
        MessageManagerFixture::TearDown();
    }

    Scene* pScene = nullptr;
    Object* pRuntime = nullptr;
    Object* pSceneObject = nullptr;
    GamePlayer* pUser = nullptr;
};

// Each case is a call sequence and the exact record it must leave in the main queue.
TEST_F(MessageManagerRecordTest, EachTypeAndArgumentKindHasTheTableLayout) {
    // A scene is named in a record by the CRC-32 of its name.
    const u32 level = Crc32::Compute("Level");
    struct Case {
        const char* sWhat;
        std::function<void()> send;
        MessageBytes oExpected;
    };
    const Case cases[] = {
        {"object event with every pushable kind, model given with two folder levels",
         [&] {
             // A kind byte comes before each value: a boolean takes 2 bytes, a number 5 and an
             // object 5. The null string is kind 9 with a length of 0 and no characters, and the
             // null object is kind 10 with token 0. The folders of the model path are not written.
             pMessages->PushMessageArgument("onHit");
             pMessages->PushMessageArgument();
             pMessages->PushMessageArgument(true);
             pMessages->PushMessageArgument(false);
             pMessages->PushMessageArgument(1.5f);
             pMessages->PushMessageArgument("ab");
             pMessages->PushMessageArgument(static_cast<const char*>(nullptr));
             pMessages->PushMessageArgument(pRuntime);
             pMessages->PushMessageArgument(static_cast<const Object*>(nullptr));
             pMessages->SendAIMessage(pRuntime, "Games/AI/Walker", MessageManager::ObjectEvent);
         },
         // L = 1 type + 8 target + 4 + 7 name + 1 count + 44 bytes of arguments.
         MessageBytes()
             .Head(65, 1)
             .U32(0)
             .U32(0x80000008)
             .Text("Walker")
             .U8(9)
             .TextArgument("onHit")
             .U8(0)
             .U8(1)
             .U8(1)
             .U8(1)
             .U8(0)
             .U8(8)
             .F32(1.5f)
             .TextArgument("ab")
             .U8(9)
             .U32(0)
             .U8(10)
             .U32(1)
             .U8(10)
             .U32(0)},
        {"object state change to an object of a scene",
         [&] {
             // An object target takes 8 bytes, scene ID and then object ID. The runtime object
             // above has 0 as its scene; this one has the scene's CRC. L = 1 + 8 + 11 + 1 + 10 =
             // 31.
             pMessages->PushMessageArgument("idle");
             pMessages->SendAIMessage(pSceneObject, "Walker", MessageManager::ObjectStateChange);
         },
         MessageBytes().Head(31, 2).U32(level).U32(0x0A0B0C0D).Text("Walker").U8(1).TextArgument("idle")},
        {"user event",
         [&] {
             // A user target takes just the 4 bytes of its ID, so L = 1 + 4 + 10 + 1 + 12 + 5 =
             // 33.
             pMessages->PushMessageArgument("onJoin");
             pMessages->PushMessageArgument(3.0f);
             pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserEvent);
         },
         MessageBytes().Head(33, 17).U32(5).Text("Pilot").U8(2).TextArgument("onJoin").U8(8).F32(3.0f)},
        {"user state change",
         [&] {
             pMessages->PushMessageArgument("run");
             pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserStateChange);
         },
         MessageBytes().Head(25, 18).U32(5).Text("Pilot").U8(1).TextArgument("run")},
        {"scene event",
         [&] {
             // The scene itself is the target, so the record carries its CRC and no object ID. L =
             // 1 + 4 + 9 + 1 + 12 + 8 = 35.
             pMessages->PushMessageArgument("onChat");
             pMessages->PushMessageArgument("hi");
             pMessages->SendAIMessage(pScene, "Chat", MessageManager::SceneEvent);
         },
         MessageBytes().Head(35, 34).U32(level).Text("Chat").U8(2).TextArgument("onChat").TextArgument("hi")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // Empties the queue and the tokens, so each record starts at byte 0 and the first object
        // argument gets token 1.
        pMessages->Reset();
        c.send();
        EXPECT_EQ(Bytes(pMessages->GetMainQueue()), c.oExpected.Get());
        EXPECT_EQ(pMessages->GetPushedArgumentCount(), 0u);
    }
    EXPECT_TRUE(Warnings().empty());
}

// The shortest delay is posted between two longer ones and must end up in front of both.
TEST_F(MessageManagerRecordTest, PostedRecordsCarryTheirDelayInFrontSortedByDelay) {
    for (const float delay : {2.0f, 0.5f, 2.0f}) {
        pMessages->PushMessageArgument(delay == 0.5f ? "onSoon" : "onLate");
        pMessages->PostAIMessage(pUser, "Pilot", MessageManager::UserEvent, delay);
    }
    const MessageBytes soon = MessageBytes().Head(28, 17).U32(5).Text("Pilot").U8(1).TextArgument("onSoon");
    const MessageBytes late = MessageBytes().Head(28, 17).U32(5).Text("Pilot").U8(1).TextArgument("onLate");
    // L does not count the delay: each entry is 4 bytes of delay, 2 of length and 28 of record, 34
    // in all.
    const MessageBytes expected =
        MessageBytes().F32(0.5f).Append(soon.Get()).F32(2.0f).Append(late.Get()).F32(2.0f).Append(late.Get());
    EXPECT_EQ(Bytes(pMessages->GetDelayedQueue()), expected.Get());
    EXPECT_TRUE(pMessages->GetMainQueue().GetSize() == 0);
}

// Compares the queue with a sorted list of the same posts, and counts how often each queue's
// memory changes its address.
TEST_F(MessageManagerRecordTest, ABurstOfMessagesKeepsTheOrderAndMovesEachQueueAFewTimes) {
    // 3,000 posts: a long delay first, then runs of equal rising delays (after the last record
    // placed), every seventh a shorter one (before it); then 3,000 sends. Each record's number is
    // its last argument, the last four bytes of the record.
    std::vector<std::pair<float, u32>> expected;
    u32 delayedMoves = 0;
    for (u32 i = 0; i < 3000; ++i) {
        // The whole-number division gives runs of equal delays, rising from 1.00 to 3.99. The
        // multiples of 7 fall from 19.965 to 5.02, so each goes in front of the earlier ones but
        // behind all the rising delays.
        const float delay = i == 0 ? 50.0f : i % 7 == 0 ? 20.0f - 0.005f * i : 1.0f + 0.01f * (i / 10);
        expected.emplace_back(delay, i);
        const u8* before = pMessages->GetDelayedQueue().GetData();
        pMessages->PushMessageArgument("onTick");
        pMessages->PushMessageArgument(static_cast<float>(i));
        pMessages->PostAIMessage(pUser, "Pilot", MessageManager::UserEvent, delay);
        delayedMoves += pMessages->GetDelayedQueue().GetData() != before;
    }
    // A stable sort keeps equal delays in posting order, which is the order the queue has to keep
    // too.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const CommandBuffer& delayed = pMessages->GetDelayedQueue();
    std::vector<std::pair<float, u32>> queued;
    // The first 6 bytes of an entry, delay and length, must be there before they are read.
    for (u32 at = 0; at + 6 <= delayed.GetSize();) {
        const u8* entry = delayed.GetData() + at;
        // The shift binds tighter than the or, so this is low byte plus high byte times 256. Here
        // L is 33, the record 35 bytes and the whole entry 39.
        const u32 size = 2 + (entry[4] | entry[5] << 8);
        float delay = 0.0f;
        float number = 0.0f;
        // Copied bytewise, because entries of 39 bytes do not keep their numbers aligned for a
        // float.
        std::memcpy(&delay, entry, 4);
        std::memcpy(&number, entry + 4 + size - 4, 4);
        queued.emplace_back(delay, static_cast<u32>(number));
        at += 4 + size;
    }
    EXPECT_EQ(queued, expected);

    // Sends append at the end of the main queue. Growing to the exact size each time could move
    // the data on nearly every one of the 3,000 sends.
    u32 mainMoves = 0;
    for (u32 i = 0; i < 3000; ++i) {
        const u8* before = pMessages->GetMainQueue().GetData();
        pMessages->PushMessageArgument("onTick");
        pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserEvent);
        mainMoves += pMessages->GetMainQueue().GetData() != before;
    }
    // Grown by half each time rather than to each new record's end.
    EXPECT_LT(delayedMoves, 20u);
    EXPECT_LT(mainMoves, 20u);
}

// Each case breaks one rule. A refusal must give exactly its one warning and clear the pushed
// arguments, or they would slip into the next message.
TEST_F(MessageManagerRecordTest, RefusedMessagesLeaveTheQueuesAloneAndClearTheArguments) {
    // One byte over the limit of 254, used below both as a model name and as a handler name.
    const std::string longName(255, 'm');
    // The length of a record is stored in 16 bits, so a text of 70,000 bytes cannot fit.
    const std::string hugeText(70000, 't');
    struct Case {
        const char* sWhat;
        std::function<void()> send;
        const char* sWarning;
    };
    const Case cases[] = {
        {"model name of 255 bytes",
         [&] {
             pMessages->PushMessageArgument("onHit");
             pMessages->SendAIMessage(pRuntime, longName.c_str(), MessageManager::ObjectEvent);
         },
         "AI message refused: model name longer than 254 bytes"},
        {"handler name of 255 bytes",
         [&] {
             // A handler name that is too long is reported as no name at all, unlike a model name
             // that is too long.
             pMessages->PushMessageArgument(longName.c_str());
             pMessages->SendAIMessage(pRuntime, "Walker", MessageManager::ObjectEvent);
         },
         "AI message refused: no name"},
        {"record past 65,535 bytes",
         [&] {
             pMessages->PushMessageArgument("onHit");
             pMessages->PushMessageArgument(hugeText.c_str());
             // Posted and not sent, so the refusal is checked for the delayed queue as well.
             pMessages->PostAIMessage(pRuntime, "Walker", MessageManager::ObjectEvent, 1.0f);
         },
         "AI message refused: record longer than 65535 bytes"},
        {"no target",
         [&] {
             pMessages->PushMessageArgument("onHit");
             pMessages->SendAIMessage(nullptr, "Walker", MessageManager::ObjectEvent);
         },
         "AI message refused: no target or no model"},
        {"no model",
         [&] {
             pMessages->PushMessageArgument("onHit");
             pMessages->SendAIMessage(pRuntime, nullptr, MessageManager::ObjectEvent);
         },
         "AI message refused: no target or no model"},
        {"event without its handler name",
         [&] {
             // There is an argument, but it is a number, and the first one has to be the name.
             pMessages->PushMessageArgument(2.0f);
             pMessages->SendAIMessage(pRuntime, "Walker", MessageManager::ObjectEvent);
         },
         "AI message refused: no name"},
        {"state change with a null name",
         [&] {
             // A null string counts as a pushed argument but not as a name.
             pMessages->PushMessageArgument(static_cast<const char*>(nullptr));
             pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserStateChange);
         },
         "AI message refused: no name"},
        {"state change with two arguments",
         [&] {
             // The name is valid here; it is the second argument that a state change may not have.
             pMessages->PushMessageArgument("idle");
             pMessages->PushMessageArgument(true);
             pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserStateChange);
         },
         "AI message refused: wrong argument count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // Removes the previous case's warning, so the comparison below sees this case's alone.
        Warnings().clear();
        c.send();
        EXPECT_EQ(pMessages->GetMainQueue().GetSize(), 0u);
        EXPECT_EQ(pMessages->GetDelayedQueue().GetSize(), 0u);
        EXPECT_EQ(pMessages->GetPushedArgumentCount(), 0u);
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.sWarning});
    }
}

// The handler name and 255 booleans make 256 pushes. The last is dropped with a warning, and the
// message can still be sent with the first 255.
TEST_F(MessageManagerRecordTest, TheTwoHundredFiftySixthArgumentIsDropped) {
    pMessages->PushMessageArgument("onMany");
    for (int i = 0; i < 255; ++i) pMessages->PushMessageArgument(true);
    EXPECT_EQ(pMessages->GetPushedArgumentCount(), 255u);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Too many message arguments (max 255)"});
    pMessages->SendAIMessage(pUser, "Pilot", MessageManager::UserEvent);
    const std::vector<u8> queued = Bytes(pMessages->GetMainQueue());
    // L = 1 + 4 + 4 + 6 + 1 + 12 + 254 * 2; the count byte says 255.
    ASSERT_EQ(queued.size(), 2u + 536u);
    // The length is stored low byte first: 24 + 2 * 256 = 536.
    EXPECT_EQ(queued[0] | (queued[1] << 8), 536);
    // The count byte follows 2 bytes of length, 1 of type, 4 of user ID and 10 of model name, so
    // it is at offset 17. It includes the handler name, and 255 is the most that one byte can
    // hold.
    EXPECT_EQ(queued[17], 255);
}

}  // namespace
