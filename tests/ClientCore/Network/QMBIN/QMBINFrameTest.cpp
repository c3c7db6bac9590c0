// The frames QMBIN builds, byte for byte: AI messages, audio, every system command on either side
// and version, and the record readers of the message builder.
#include <gtest/gtest.h>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::MessageBuilder;
using EngineCore::Buffer;
using EngineCore::CommandBuffer;
using EngineCore::Kernel;
using EngineCore::String;

namespace {

// Checks the bytes written by the AI, audio and system builders against frames assembled with the
// Frame helper, and checks what the MessageBuilder readers report about a record. Records enter
// through Commands, and the tests then follow the buffer's read position, because that position
// decides which record a caller handles next. For AI and system frames a test empties the output
// or takes a new one before the next comparison, while audio replaces whatever the output held.
// The system tests set the state that payloads are built from (scene, sound list, sessions,
// versions) before they build anything.
class QMBINFrameTest : public QMBINTest {};

// The buffer starts with its read position at 0, which the offset checks in the tests count on.
// Several records may be joined in one string, since each carries its own length.
CommandBuffer Commands(const std::string& bytes) {
    CommandBuffer buffer;
    buffer.AddData(static_cast<u32>(bytes.size()), bytes.data());
    return buffer;
}

TEST_F(QMBINFrameTest, AIMessageFramesCarryTheRecordWhole) {
    const std::string user = Record(1, "onHello");
    const std::string scene = SceneRecord(1, 42, "onScene");
    CommandBuffer messages = Commands(user + scene);
    Buffer out;
    // A user record: an M frame whose length is the record's, and the read position moves on.
    EXPECT_TRUE(pManager->BuildAIMessage(&messages, 1, 7, &out));
    // The second argument of the call becomes the frame's first number and the third its second
    // one, here 1 and 7. The payload is the record with its own length bytes still in front.
    EXPECT_EQ(Bytes(out), Frame('M', 1, 7, user));
    EXPECT_EQ(messages.GetReadOffset(), user.size());
    // The first two bytes hold the record's length, low byte first, and do not count themselves:
    // 04 00 announces 4 more bytes, 6 in total. The casts to u8 keep a length byte of 128 or more
    // from turning negative where char is signed.
    EXPECT_EQ(user.size(), 2u + static_cast<u8>(user[0]) + 256u * static_cast<u8>(user[1]));
    // A scene record: a B frame, and the record stays for the caller.
    out.SetDataSize(0);
    // False tells the caller that the record was not consumed. A loop that waits for the read
    // position to move must advance it itself after a broadcast, or it would build the same scene
    // record again.
    EXPECT_FALSE(pManager->BuildAIMessage(&messages, 1, 42, &out));
    EXPECT_EQ(Bytes(out), Frame('B', 1, 42, scene));
    EXPECT_EQ(messages.GetReadOffset(), user.size());
    // Without an output the record is skipped; without messages nothing happens.
    EXPECT_TRUE(pManager->BuildAIMessage(&messages, 1, 42, nullptr));
    EXPECT_EQ(messages.GetReadOffset(), messages.GetSize());
    EXPECT_TRUE(pManager->BuildAIMessage(nullptr, 1, 42, &out));
}

TEST_F(QMBINFrameTest, AudioFramesReplaceTheOutputEvenWhenItIsTheInput) {
    const std::string samples = "\x01\x02\x03\x04\x05";
    // The channel count sits in the upper 16 bits and the frequency in the lower 16, so stereo at
    // 22050 Hz is 131072 + 22050 = 153122.
    const u32 format = 2 * 65536 + 22050;
    // The payload is the sample size, the format and then the samples: 4 + 4 + 5 = 13 bytes.
    const std::string expected = Frame('N', 3, 0, U32Bytes(5) + U32Bytes(format) + samples);
    Buffer audio;
    audio.AddData(5, samples.data());
    Buffer out;
    out.AddData(3, "old");
    EXPECT_TRUE(pManager->BuildAudioStream(&audio, 3, 0, format, &out));
    EXPECT_EQ(Bytes(out), expected);
    // Input and output are the same buffer here, so the samples must survive until the header has
    // been put in front of them. Emptying the output first would lose them.
    EXPECT_TRUE(pManager->BuildAudioStream(&audio, 3, 0, format, &audio));
    EXPECT_EQ(Bytes(audio), expected);
    EXPECT_TRUE(pManager->BuildAudioStream(nullptr, 3, 0, format, &out));
}

TEST_F(QMBINFrameTest, SystemCommandsByCodeSideAndVersion) {
    pManager->Reset();
    // Fetched after Reset, so the pointer belongs to the manager's state as the cases use it.
    QMBINRequest* local = pManager->GetLocalMessageRequest();
    ASSERT_NE(local, nullptr);
    QMBINRequest* accepted = pManager->AddConnection(-1);
    ASSERT_NE(accepted, nullptr);
    // A connection that is not local stands for a client accepted by a host. This is what lets
    // BuildSystem answer as a server on it.
    accepted->SetLocal(false);
    ASSERT_TRUE(pManager->AddUserToSession("Default", 5));
    ASSERT_TRUE(pManager->AddUserToSession("Default", 6));
    pGame->GetPlayer(1)->SetSceneID(7);
    pGame->GetPlayer(1)->AddUserToSoundDiffusionList(4);
    pGame->GetPlayer(1)->AddUserToSoundDiffusionList(5);
    const u32 key = oGames.GetGameKey();
    // A session list is the number of sessions, then a name and a user count for each. Users 5 and
    // 6 were both added to "Default", hence one session with 2 users.
    const std::string list = U32Bytes(1) + Text("Default") + U32Bytes(2);
    // The kind letter follows the side and the version of the peer. A client writes S to a server
    // of version 0 or 1 and T to one of version 2, but a login is already T at version 0. A server
    // writes Y, or S to a version 1 client. An empty sExpected means that nothing may be built.
    const struct {
        const char* sName;
        QMBINRequest* pConnection;
        u8 iServerVersion;
        u8 iClientVersion;
        MessageBuilder::ServerCommandCode eCode;
        u32 iUser;
        // For a login or assign answer this is the previous user and iUser the new one. With iUser
        // 9 and iExtra 3 both payloads end in 3, 9, but the login frame is addressed to 3 and the
        // assign frame to 9.
        u32 iExtra;
        bool bAsServer;
        std::string sExpected;
    } cases[] = {
        {"leave, client", local, 0, 0, MessageBuilder::kServerCommandLeaveSession, 1, 0, false, Frame('S', 1, 2, "")},
        {"hello, client", local, 0, 0, MessageBuilder::kServerCommandSessionList, 1, 0, false,
         Frame('S', 1, 4, U32Bytes(key))},
        {"hello, client of v2", local, 2, 0, MessageBuilder::kServerCommandSessionList, 1, 0, false,
         Frame('T', 1, 4, U32Bytes(key))},
        {"scene", local, 1, 0, MessageBuilder::kServerCommandUserScene, 1, 0, false, Frame('S', 1, 16, U32Bytes(7))},
        {"scene of an unknown user", local, 1, 0, MessageBuilder::kServerCommandUserScene, 99, 0, false, ""},
        {"no scene", local, 0, 0, MessageBuilder::kServerCommandUserNoScene, 1, 0, false, Frame('S', 1, 32, "")},
        {"sound list", local, 0, 0, MessageBuilder::kServerCommandSoundDiffusionList, 1, 0, false,
         Frame('S', 1, 64, U32Bytes(0) + U32Bytes(2) + U32Bytes(4) + U32Bytes(5))},
        {"ping", local, 0, 0, MessageBuilder::kServerCommandPing, 1, 0, false, Frame('S', 1, 256, "")},
        {"pong", local, 2, 0, MessageBuilder::kServerCommandPong, 1, 0, false, Frame('T', 1, 512, "")},
        {"refused", accepted, 0, 2, MessageBuilder::kServerCommandRefused, 5, 0, true, Frame('Y', 5, 1024, "")},
        {"login, client", local, 0, 0, MessageBuilder::kServerCommandLogin, 1, 0, false,
         Frame('T', 1, 4096, std::string("\x02", 1) + U32Bytes(key))},
        {"login to a v1 server", local, 1, 0, MessageBuilder::kServerCommandLogin, 1, 0, false, ""},
        {"assign, client", local, 2, 0, MessageBuilder::kServerCommandAssignUser, 1, 0, false,
         Frame('T', 1, 16384, std::string("\x02", 1) + U32Bytes(key))},
        {"login answer names the previous user", accepted, 0, 2, MessageBuilder::kServerCommandLogin, 9, 3, true,
         Frame('Y', 3, 4096, std::string("\x02U", 2) + U32Bytes(3) + U32Bytes(9))},
        {"assign answer names the new user", accepted, 0, 0, MessageBuilder::kServerCommandAssignUser, 9, 3, true,
         Frame('Y', 9, 16384, std::string("\x02U", 2) + U32Bytes(3) + U32Bytes(9))},
        {"login answer to a v1 client", accepted, 0, 1, MessageBuilder::kServerCommandLogin, 9, 3, true, ""},
        {"list to a v2 client", accepted, 0, 2, MessageBuilder::kServerCommandSessionList, 5, 0, true,
         Frame('Y', 5, 4, list)},
        {"list to a v1 client ends with U and the user", accepted, 0, 1, MessageBuilder::kServerCommandSessionList, 5,
         0, true, Frame('S', 5, 4, list + "U" + U32Bytes(5))},
        {"leave as server is followed by the list", accepted, 0, 2, MessageBuilder::kServerCommandLeaveSession, 5, 0,
         true, Frame('Y', 5, 2, "") + Frame('Y', 5, 4, list)},
        {"a client's own connection never speaks as server", local, 2, 2, MessageBuilder::kServerCommandUserNoScene, 1,
         0, true, Frame('T', 1, 32, "")},
        {"join without a current session", local, 0, 0, MessageBuilder::kServerCommandJoinSession, 1, 0, false, ""},
        {"unknown code", local, 0, 0, static_cast<MessageBuilder::ServerCommandCode>(8), 1, 0, false, ""},
    };
    for (const auto& c : cases) {
        // The cases share two connections, so both versions are set each time; otherwise a case
        // would inherit them from the one before.
        c.pConnection->SetServerVersion(c.iServerVersion);
        c.pConnection->SetClientVersion(c.iClientVersion);
        Buffer out;
        const bool built = c.pConnection->BuildSystem(c.eCode, c.iUser, c.iExtra, &out, c.bAsServer);
        EXPECT_EQ(Hex(Bytes(out)), Hex(c.sExpected)) << c.sName;
        // The return value has to agree with the output: true exactly when bytes were written.
        EXPECT_EQ(built, !c.sExpected.empty()) << c.sName;
    }
}

TEST_F(QMBINFrameTest, JoinNamesTheKernelsCurrentSessionAndAllLocalUsersGetTheirOwnFrame) {
    pManager->Reset();
    QMBINRequest* local = pManager->GetLocalMessageRequest();
    Kernel::NetworkInfos* infos = Kernel::GetInstance()->GetNetworkInfos();
    ASSERT_TRUE(infos->oServers.AddEmpty(10));
    Kernel::SessionInfos room;
    room.sName = "Room";
    // GetValueAt takes a position, not an identifier, so this counts on server 10 being the first
    // entry. The session is stored under 20, the identifier set as current below.
    infos->oServers.GetValueAt(0).oSessions.Add(20, room);
    infos->iCurrentServerID = 10;
    infos->iCurrentSessionID = 20;
    ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
    const std::string join = U32Bytes(oGames.GetGameKey()) + Text("Room");

    Buffer out;
    // The user 0xFFFFFFFF asks for one frame per local user. Players 1 and 2 each get a join with
    // the same payload, one after the other in the same output.
    EXPECT_TRUE(local->BuildSystem(MessageBuilder::kServerCommandJoinSession, 0xFFFFFFFF, 0, &out, false));
    EXPECT_EQ(Hex(Bytes(out)), Hex(Frame('S', 1, 1, join) + Frame('S', 2, 1, join)));
    // As server, the local users are the default user alone.
    QMBINRequest* accepted = pManager->AddConnection(-1);
    accepted->SetLocal(false);
    accepted->SetClientVersion(2);
    // The two join frames are still in the buffer and would otherwise precede the frame compared
    // next.
    out.SetDataSize(0);
    EXPECT_TRUE(accepted->BuildSystem(MessageBuilder::kServerCommandUserNoScene, 0xFFFFFFFF, 0, &out, true));
    EXPECT_EQ(Hex(Bytes(out)), Hex(Frame('Y', 1, 32, "")));
}

TEST_F(QMBINFrameTest, RecordReadersLeaveTheReadPositionAlone) {
    const std::string user = Record(1, "onHello", 2.0f);
    const std::string scene = SceneRecord(1, 42, "onScene");
    CommandBuffer messages = Commands(user + scene);
    u32 target = 0, sceneID = 0;
    EXPECT_TRUE(MessageBuilder::IsDistantAIMetaMessage(&messages, target, sceneID));
    EXPECT_EQ(target, 1u);
    EXPECT_EQ(sceneID, 0u);
    String name;
    u8 count = 0;
    // The result is the offset just past the event name's closing zero, counted from the start of
    // the record. The name comes back as model and event joined without a separator.
    const u32 end = MessageBuilder::GetEventName(&messages, name, count);
    EXPECT_STREQ(name.GetText(), "ModelonHello");
    EXPECT_EQ(count, 2);
    // "onHello" and its zero take 8 bytes, so they lie at end - 8. The explicit length keeps the
    // zero in the expected string.
    EXPECT_EQ(user.substr(end - 8, 8), std::string("onHello\0", 8));
    CommandBuffer rest;
    EXPECT_TRUE(MessageBuilder::GetBINCommand(&messages, &rest));
    // The copy runs from the read position to the end of the buffer, so it takes in the scene
    // record behind the first one.
    EXPECT_EQ(Bytes(rest), user + scene);
    EXPECT_EQ(messages.GetReadOffset(), 0u);

    messages.SetReadOffset(static_cast<u32>(user.size()));
    // Cleared so that the check below can tell that a scene record leaves the target alone and
    // gives a scene identifier instead.
    target = 0;
    EXPECT_TRUE(MessageBuilder::IsDistantAIMetaMessage(&messages, target, sceneID));
    EXPECT_EQ(sceneID, 42u);
    EXPECT_EQ(target, 0u);
    // A scene record yields no event name; 0 is the failure value, as it is for the cut record
    // below.
    EXPECT_EQ(MessageBuilder::GetEventName(&messages, name, count), 0u);
    // Too short to hold a target: nothing is read.
    CommandBuffer cut = Commands(user.substr(0, 6));
    // Six bytes hold the length (2), the type (1) and three of the target's four bytes, one short
    // of the 7 that are needed.
    EXPECT_FALSE(MessageBuilder::IsDistantAIMetaMessage(&cut, target, sceneID));
    EXPECT_EQ(MessageBuilder::GetEventName(&cut, name, count), 0u);
    EXPECT_FALSE(MessageBuilder::GetBINCommand(nullptr, &rest));
}

}  // namespace
