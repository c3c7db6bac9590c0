// Splitting a received byte stream into frames and routing them: tags, incomplete and oversized
// frames, records that lie about their size, broadcasts by scene and version, and the users an
// accepted connection may speak for.
#include <gtest/gtest.h>

#include <atomic>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"

using namespace Velmora;
using namespace Velmora::Test;
using EngineCore::Buffer;
using EngineCore::CommandBuffer;

namespace {

// Feeds raw bytes to SplitWorkingBuffer and compares the number of bytes consumed and what lands
// in three outputs. System and audio frames arrive there whole with their headers, while AI
// messages arrive as bare records addressed to a local user. The outputs accumulate from one Split
// to the next, so a test calls Clear where it needs a fresh start. SetUp provides two local users
// in different scenes and a distant one, which lets the tests tell delivery by user, by scene and
// to everyone apart. Later tests add accepted connections to check sender rights and relaying.
class QMBINSplitTest : public QMBINTest {
protected:
    // Users 1 and 2 are put in different scenes so that a broadcast to scene 5 can be told from
    // one to both. The local connection is fetched after Reset, and the assertion stops the setup
    // if there is none.
    void SetUp() override {
        QMBINTest::SetUp();
        // Local users 1 (scene 5) and 2 (scene 6); user 3 is distant.
        ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
        pGame->GetPlayer(1)->SetSceneID(5);
        pGame->GetPlayer(2)->SetSceneID(6);
        oGames.AddGamePlayer(3, 5);
        pManager->Reset();
        pLocal = pManager->GetLocalMessageRequest();
        ASSERT_NE(pLocal, nullptr);
    }
    // Splits bytes on the connection; the bytes consumed.
    u32 Split(QMBINRequest* c, const std::string& bytes) {
        // Just the input is replaced here; the three outputs keep what earlier calls routed to
        // them.
        oData.SetDataSize(0);
        oData.AddData(static_cast<u32>(bytes.size()), bytes.data());
        return c->SplitWorkingBuffer(&oData, &oAI, &oSystem, &oStream);
    }
    void Clear() {
        oAI.SetDataSize(0);
        oSystem.SetDataSize(0);
        oStream.SetDataSize(0);
    }
    // The record as delivered to a user: type 17 and the user's identifier.
    static std::string To(std::string record, u32 user) {
        // Byte 2 is the type and bytes 3 to 6 the target, behind the two length bytes. Nothing is
        // inserted, so the record's length stays right. The string is taken by value, which leaves
        // the caller's record unchanged.
        record[2] = 17;
        record.replace(3, 4, U32Bytes(user));
        return record;
    }

    QMBINRequest* pLocal = nullptr;
    Buffer oData;
    CommandBuffer oAI;
    CommandBuffer oSystem;
    Buffer oStream;
};

TEST_F(QMBINSplitTest, FramesAreFoundByEitherTagAndWaitUntilWhole) {
    const std::string ping = Frame('S', 1, 256, "", "QMS3");
    const std::string audio = Frame('N', 3, 0, U32Bytes(2) + U32Bytes(8000) + "ab");
    // This frame is 21 bytes: a 17 byte header (tag 4, kind 1, length 4, two numbers of 4 each)
    // and a payload of 4. The cuts at 17, 19 and 20 below therefore fall after the header, inside
    // the payload and one byte before the end.
    const std::string list = Frame('Y', 1, 4, U32Bytes(0));
    const struct {
        const char* sName;
        std::string sBytes;
        // Skipped bytes count as consumed when a whole frame follows them. Junk of 4 and a 17 byte
        // ping give 21; an unknown frame of 20 and the list of 21 give 41. An incomplete frame at
        // the end is left out, so the caller knows where to resume.
        u32 iConsumed;
        std::string sSystem;
        std::string sStream;
    } cases[] = {
        {"no tag at all", "garbage bytes", 0, "", ""},
        {"bytes in front go with the first frame", "junk" + ping, static_cast<u32>(4 + ping.size()), ping, ""},
        {"a header alone waits", list.substr(0, 17), 0, "", ""},
        {"a payload cut short waits", list.substr(0, 19), 0, "", ""},
        {"the frames before an incomplete one", ping + audio + list.substr(0, 20),
         static_cast<u32>(ping.size() + audio.size()), ping, audio},
        {"an unknown kind is passed over", Frame('Z', 1, 0, "xyz") + list, static_cast<u32>(20 + list.size()), list,
         ""},
        {"both tags in one stream", ping + list, static_cast<u32>(ping.size() + list.size()), ping + list, ""},
    };
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(Split(pLocal, c.sBytes), c.iConsumed) << c.sName;
        EXPECT_EQ(Hex(Bytes(oSystem)), Hex(c.sSystem)) << c.sName;
        EXPECT_EQ(Hex(Bytes(oStream)), Hex(c.sStream)) << c.sName;
        EXPECT_EQ(oAI.GetSize(), 0u) << c.sName;
    }
    // The rest of a cut frame arrives: it is routed whole.
    Clear();
    // The frame is given again from its first byte, not from where it was cut, because the earlier
    // calls reported its bytes as not consumed.
    EXPECT_EQ(Split(pLocal, list), list.size());
    EXPECT_EQ(Bytes(oSystem), list);
}

TEST_F(QMBINSplitTest, MessagesReachLocalUsersByKindSceneAndVersion) {
    const std::string record = Record(1, "onHit");
    const std::string scene = SceneRecord(1, 5, "onHit");
    const struct {
        const char* sName;
        // The version decides how the second number of a B frame is read. From a version 2 server
        // the 5 is a scene and reaches user 1 alone; from a version 1 server the number is 1 and
        // both local users get the record.
        u8 iServerVersion;
        std::string sFrame;
        std::string sDelivered;
    } cases[] = {
        {"M to a local user", 1, Frame('M', 3, 1, record), record},
        {"M to a distant user, on a client", 1, Frame('M', 3, 3, To(record, 3)), ""},
        {"M to an unknown user", 1, Frame('M', 3, 99, To(record, 99)), ""},
        {"B from a v2 server: the users of the scene", 2, Frame('B', 3, 5, scene), To(scene, 1)},
        {"B from a v1 server: every local user", 1, Frame('B', 3, 1, scene), To(scene, 1) + To(scene, 2)},
        {"C: every local user", 2, Frame('C', 3, 0, scene), To(scene, 1) + To(scene, 2)},
    };
    for (const auto& c : cases) {
        Clear();
        pLocal->SetServerVersion(c.iServerVersion);
        // A message without a local recipient is consumed like the others; it would otherwise
        // block the stream behind it.
        EXPECT_EQ(Split(pLocal, c.sFrame), c.sFrame.size()) << c.sName;
        EXPECT_EQ(Hex(Bytes(oAI)), Hex(c.sDelivered)) << c.sName;
    }
    // What was delivered is what the message manager takes.
    Clear();
    Split(pLocal, Frame('C', 3, 0, scene));
    pGame->GetMessageManager()->SendAIMessageBuffer(&oAI);
    EXPECT_EQ(MainQueue(), To(scene, 1) + To(scene, 2));
}

// Counts the engine's allocations of 4 KB or more while alive (none fails).
class LargeAllocationCounter {
public:
    LargeAllocationCounter() {
        // The counter is static and outlives the object, so it is reset before the hook goes in.
        // For the same reason two counters must not be alive at once.
        sCount = 0;
        EngineCore::Memory::SetFailureHook(&Count);
    }
    // Removing the hook ends the count, so later allocations no longer reach it.
    ~LargeAllocationCounter() { EngineCore::Memory::SetFailureHook(nullptr); }
    u32 Get() const { return sCount.load(); }

private:
    static bool Count(u32 size) {
        if (size >= 4096) ++sCount;
        return false;
    }
    // Atomic because the hook belongs to the whole engine and may be called from another thread.
    static inline std::atomic<u32> sCount{0};
};

TEST_F(QMBINSplitTest, ABurstOfFramesFillsTheInputsWithoutACopyPerFrame) {
    const std::string record = Record(1, "onHit");
    const std::string ping = Frame('S', 1, 256, "", "QMS3");
    std::string burst;
    for (int i = 0; i < 3000; ++i) burst += Frame('M', 3, 1, record) + ping;
    Clear();
    u32 allocations = 0;
    {
        LargeAllocationCounter counter;
        EXPECT_EQ(Split(pLocal, burst), burst.size());
        allocations = counter.Get();
    }
    EXPECT_EQ(oAI.GetSize(), 3000 * record.size());
    // A ping has no payload, so this is 3000 × 17 = 51000 bytes.
    EXPECT_EQ(oSystem.GetSize(), 3000 * ping.size());
    EXPECT_EQ(Hex(Bytes(oAI)).substr(0, 2 * record.size()), Hex(record));
    // Each input grows by half again when full, not to each frame's end.
    EXPECT_LT(allocations, 40u);
}

TEST_F(QMBINSplitTest, BadFramesAreDroppedAndMemoryStaysBounded) {
    const std::string record = Record(1, "onHit");
    std::string liar = record;
    // The record now claims 4 bytes more than the frame holds, while the frame's own length stays
    // true.
    liar[0] = static_cast<char>(liar[0] + 4);
    // A good frame follows each bad one. It is found only if the splitter moves on by the frame's
    // length and not by what the record claims.
    const std::string after = Frame('Y', 1, 512, "");
    // Each case breaks one rule. The unparsable record keeps its correct length bytes, so its
    // content alone is at fault. The short broadcast has a matching length as well, but its 6
    // bytes end before the target, which takes up bytes 3 to 6.
    const struct {
        const char* sName;
        std::string sFrame;
    } cases[] = {
        {"a record longer than its frame", Frame('M', 3, 1, liar.substr(0, record.size()))},
        {"a record shorter than its frame", Frame('M', 3, 1, record + "xx")},
        {"a record that does not parse", Frame('M', 3, 1, record.substr(0, 2) + std::string(record.size() - 2, 'x'))},
        {"a broadcast too short to rewrite", Frame('C', 3, 0, std::string("\x04\x00\x22\x01\x00\x00", 6))},
        {"an empty broadcast", Frame('B', 3, 5, "")},
    };
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(Split(pLocal, c.sFrame + after), c.sFrame.size() + after.size()) << c.sName;
        EXPECT_EQ(oAI.GetSize(), 0u) << c.sName;
        EXPECT_EQ(Bytes(oSystem), after) << c.sName;
    }

    // A length beyond the limit drops the connection and everything it sent.
    std::string huge = Frame('M', 3, 1, "");
    // The length lies at offset 5, behind the tag and the kind. In 32 bits 0xFFFFFFFF + 17 wraps
    // to 16, so a limit tested on the sum would let this frame through.
    huge.replace(5, 4, U32Bytes(0xFFFFFFFF));
    QMBINRequest* accepted = pManager->AddConnection(-1);
    accepted->SetLocal(false);
    Clear();
    EXPECT_EQ(Split(accepted, huge + after), huge.size() + after.size());
    EXPECT_TRUE(accepted->IsDead());
    EXPECT_EQ(oSystem.GetSize(), 0u);
    // The client's own connection also discards the bytes, but it is not marked dead as the
    // accepted one is.
    EXPECT_EQ(Split(pLocal, huge + after), huge.size() + after.size());
    EXPECT_FALSE(pLocal->IsDead());

    // Bytes without a tag are not kept without bound; a tag cut in two survives.
    const std::string noise(QMBINRequest::kWorkingBufferSize + 100, 'x');
    // The last three bytes, "xQM", are kept: one less than a tag, the most that can still be the
    // start of one. The total is noise.size() + 2, hence noise.size() - 1 consumed.
    EXPECT_EQ(Split(pLocal, noise + "QM"), noise.size() - 1);
}

TEST_F(QMBINSplitTest, SystemFramesShowThePeerIsAlive) {
    pLocal->SetRetryCount(2);
    pLocal->SetPingPending(true);
    Clear();
    // A message, even one for an unknown user, is no sign of life: the pending ping and the retry
    // count stay until a system frame arrives.
    Split(pLocal, Frame('M', 3, 99, Record(1, "onHit")));
    EXPECT_TRUE(pLocal->IsPingPending());
    EXPECT_EQ(pLocal->GetRetryCount(), 2u);
    Split(pLocal, Frame('Y', 1, 512, ""));
    EXPECT_FALSE(pLocal->IsPingPending());
    EXPECT_EQ(pLocal->GetRetryCount(), 0u);
}

TEST_F(QMBINSplitTest, AnAcceptedConnectionSpeaksOnlyForItsOwnUsers) {
    QMBINRequest* accepted = pManager->AddConnection(-1);
    accepted->SetLocal(false);
    ASSERT_TRUE(pManager->AssignBufferRequest(accepted, 3));
    const std::string record = Record(1, "onHit");
    const std::string audio = Frame('N', 4, 0, U32Bytes(1) + U32Bytes(8000) + "a");
    Clear();
    // The permitted message comes last, which shows that the two refused frames before it do not
    // stop the splitting. The sender is the frame's first number: 4 is not assigned to this
    // connection, 3 is.
    Split(accepted, Frame('M', 4, 1, record) + audio + Frame('M', 3, 1, record));
    EXPECT_EQ(Bytes(oAI), record);
    EXPECT_EQ(oStream.GetSize(), 0u);
    EXPECT_FALSE(Warnings().empty());
}

TEST_F(QMBINSplitTest, AHostRelaysMessagesAndBroadcastsToOtherClients) {
    QMBINRequest* a = pManager->AddConnection(-1);
    QMBINRequest* b = pManager->AddConnection(-1);
    a->SetLocal(false);
    b->SetLocal(false);
    b->SetClientVersion(1);
    ASSERT_TRUE(pManager->AssignBufferRequest(a, 3));
    ASSERT_TRUE(pManager->AssignBufferRequest(b, 4));
    oGames.AddGamePlayer(4, 5);
    ASSERT_TRUE(pManager->AddUserToSession("Default", 3));
    ASSERT_TRUE(pManager->AddUserToSession("Default", 4));
    const std::string record = To(Record(1, "onHit"), 4);
    const std::string scene = SceneRecord(1, 5, "onHit");
    const std::string message = Frame('M', 3, 4, record);
    const std::string broadcast = Frame('B', 3, 5, scene);

    // A client only delivers to its own users.
    Clear();
    Split(a, message + broadcast);
    EXPECT_FALSE(b->HasQueuedOutput());
    // Both local users get the broadcast, user 2 in scene 6 included; the test sets no server
    // version on this connection.
    EXPECT_EQ(Hex(Bytes(oAI)), Hex(To(scene, 1) + To(scene, 2)));

    pManager->CreateHost(FreePort());
    ASSERT_TRUE(pManager->IsHostMode());
    Clear();
    Split(a, message + broadcast);
    // b got the message, then the broadcast with its own user as target (a version-1 client);
    // the host's users got the broadcast once.
    std::string expected = message + broadcast;
    // The broadcast follows the message in the stream, and its second number lies at offset 13 (4
    // + 1 + 4 + 4). There the scene 5 becomes user 4, while the record inside stays as it was
    // sent.
    expected.replace(message.size() + 13, 4, U32Bytes(4));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The connection was made without a socket, so the relayed frames have been waiting in its
    // queue until now.
    b->SetSocket(pair[0]);
    EXPECT_EQ(b->SendData(Buffer()), 0);
    EXPECT_TRUE(b->Send());
    // The worker may be the one that sends it.
    std::string received;
    // Limits each recv to 5 seconds, so a missing frame ends in a failed comparison and not in a
    // test that hangs.
    const timeval wait = {5, 0};
    setsockopt(pair[1], SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    char chunk[4096];
    ssize_t n;
    // A stream socket may hand the two frames over in pieces, so reading goes on until the
    // expected size is reached, the peer closes or the wait runs out.
    while (received.size() < expected.size() && (n = recv(pair[1], chunk, sizeof(chunk), 0)) > 0)
        received.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(Hex(received), Hex(expected));
    EXPECT_EQ(Hex(Bytes(oAI)), Hex(To(scene, 1) + To(scene, 2)));
    close(pair[1]);
}

}  // namespace
