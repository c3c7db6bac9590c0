// The game manager in a multiplayer session, against a version-2 QMBIN server written from the frame
// tables (tests/data/network/qmbin_peer.py): a further local user asks once for a connection of
// its own, a local user's scene changes and leaving reach the server, AI messages for distant users
// and scenes leave as frames, and a local user's captured voice reaches the users who hear it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::NetworkInfos;

namespace {

class GameManagerSessionTest : public QMBINTest {
protected:
    // The client chose the peer's session "Default" and joins it as user 7 (renumbered from 1); the
    // distant user 9 is there already. The session counts as connected once the list arrives:
    // user 9 shows that the join's answer was handled too.
    void Join() {
        ChooseServer();
        pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
        const std::string join = Hex(U32Bytes(oGames.GetGameKey()) + Text("Default"));
        const std::string script = R"({"on": {"4096": [["Y", 1, 4096, "0255)" + Hex(U32Bytes(1) + U32Bytes(7)) +
                                   R"("]], "4": [["Y", 7, 4, ")" +
                                   Hex(U32Bytes(1) + Text("Default") + U32Bytes(1)) + R"("]], "1": [["Y", 7, 1, ")" +
                                   join + R"("], ["Y", 9, 1, ")" + join + R"("]]}})";
        pPeer.reset(new ScriptedServer("qmbin_peer.py", {"server", oFolder.WriteFile("peer.json", script)}, oFolder));
        ASSERT_GT(pPeer->GetPort(), 0);
        pManager->SetHost("127.0.0.1", static_cast<unsigned short>(pPeer->GetPort()));
        ASSERT_TRUE(Frames([&] { return Connected() && pGame->GetPlayer(7) && pGame->GetPlayer(9); }))
            << Users() << "\n" << Received();
        ASSERT_EQ(pManager->GetLocalMessageRequest()->GetServerVersion(), 2);
    }
    bool Connected() const {
        return EngineCore::Kernel::GetInstance()->GetNetworkInfos()->iSessionStatus ==
               EngineCore::Kernel::NetworkInfos::kConnectionStatusConnected;
    }
    // The client's frames, the game manager's before the network's, every millisecond until done()
    // or the time is up.
    bool Frames(const std::function<bool()>& done, double seconds = 60.0) {
        return RunUntil(
            [&] {
                oGames.RunOneFrame();
                return done();
            },
            seconds);
    }
    std::string Received() const { return pPeer ? pPeer->Request(0) : std::string(); }
    // The system frames the peer received about the user with the command.
    int Count(u32 user, u32 command) const {
        const std::string prefix = "T " + std::to_string(user) + " " + std::to_string(command) + " ";
        std::istringstream text(Received());
        int count = 0;
        for (std::string line; std::getline(text, line);) count += line.rfind(prefix, 0) == 0;
        return count;
    }

    // The frames of a kind the peer received, as "kind user target payload-hex" lines.
    std::vector<std::string> FramesOfKind(char kind) const {
        std::vector<std::string> lines;
        std::istringstream text(Received());
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line[0] == kind) lines.push_back(line);
        return lines;
    }
    // The flush callback's answer for a record, and whether it moved past the record.
    std::string Flush(const std::string& record) {
        EngineCore::CommandBuffer buffer;
        buffer.AddData(static_cast<u32>(record.size()), record.data());
        const bool consumed = oGames.SendAIMetaMessage(&buffer);
        return std::string(consumed ? "consumed" : "delivered") + (buffer.GetReadOffset() == 0 ? "" : " moved");
    }

    TemporaryFolder oFolder;
    std::unique_ptr<ScriptedServer> pPeer;
};

const char kUserFrame = 'M';
const char kSceneFrame = 'B';
const char kAudioFrame = 'N';

TEST_F(GameManagerSessionTest, AFurtherLocalUserAsksOnceForAConnection) {
    ASSERT_NE(pGame->CreatePlayer(8, 0, 0), nullptr);
    // Outside a session nothing is asked.
    oGames.RunOneFrame();
    EXPECT_FALSE(pManager->HasAssignedBuffer(8));
    Join();
    const std::string request = "T 8 16384 02" + Hex(U32Bytes(oGames.GetGameKey()));
    ASSERT_TRUE(Frames([&] { return Count(8, 16384) > 0; })) << Received();
    EXPECT_NE(Received().find(request + "\n"), std::string::npos) << Received();
    EXPECT_TRUE(pManager->HasAssignedBuffer(8));
    // Reserved, the user asks no more; nor does the current user, which has its connection.
    for (int frame = 0; frame < 50; ++frame) {
        oGames.RunOneFrame();
        pNetwork->RunOneFrame();
    }
    EXPECT_EQ(Count(8, 16384), 1) << Received();
    EXPECT_EQ(Count(7, 16384), 0) << Received();
}

TEST_F(GameManagerSessionTest, ALocalUsersSceneChangesAndLeavingReachTheServer) {
    EngineCore::Scene* scene = EngineCore::Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    scene->SetSceneID(4);
    EngineCore::GamePlayer* local = pGame->GetPlayer(1);
    // Outside a session a scene change is not told.
    local->SetScene(scene);
    local->SetScene(nullptr);
    Join();
    local = pGame->GetPlayer(7);
    EngineCore::GamePlayer* distant = pGame->GetPlayer(9);

    local->SetScene(scene);
    distant->SetScene(scene);
    ASSERT_TRUE(Frames([&] { return Count(7, 16) == 1; })) << Received();
    local->SetScene(nullptr);
    distant->SetScene(nullptr);
    ASSERT_TRUE(Frames([&] { return Count(7, 32) == 1; })) << Received();
    // The local user leaves the session and stays in the game.
    oGames.RemoveGamePlayer(7);
    ASSERT_TRUE(Frames([&] { return Count(7, 2) == 1; })) << Received();
    EXPECT_EQ(Users(), "7L 9R0");
    for (u32 code : {1u, 16u, 32u, 2u}) EXPECT_EQ(Count(9, code), 0) << code;
    EXPECT_EQ(Count(1, 16), 0) << Received();
    scene->Release();
}

TEST_F(GameManagerSessionTest, ClosingTheConnectionTellsOnceThatEachLocalUserLeaves) {
    Join();
    pManager->GetLocalMessageRequest()->Disconnect();
    ASSERT_TRUE(Frames([&] { return Count(7, 2) > 0; })) << Received();
    EXPECT_FALSE(Frames([&] { return Count(7, 2) > 1; }, 0.3)) << Received();
    EXPECT_EQ(Users(), "7L");
}

TEST_F(GameManagerSessionTest, MessagesForDistantUsersAndScenesLeaveAsFrames) {
    // Not connected, everything stays here.
    ASSERT_NE(pGame->CreatePlayer(9, 0, 0), nullptr);
    pGame->GetPlayer(9)->SetLocal(false);
    EXPECT_EQ(Flush(Record(9, "onHi")), "delivered");
    pGame->DestroyPlayer(9);
    Join();
    const std::string toDistant = Record(9, "onHi", 2.0f);
    const std::string toLocal = Record(7, "onHi", 3.0f);
    const std::string toScene = SceneRecord(7, 4, "onAll");
    // A distant user without a connection, and local users, get theirs here.
    pManager->RemoveAssignedRequest(9);
    EXPECT_EQ(Flush(toDistant), "delivered");
    EXPECT_EQ(Flush(toLocal), "delivered");
    pManager->AssignBufferRequest(pManager->GetLocalMessageRequest(), 9);
    EXPECT_EQ(Flush(toDistant), "consumed moved");
    EXPECT_EQ(Flush(toScene), "delivered");
    ASSERT_TRUE(Frames([&] { return FramesOfKind(kSceneFrame).size() == 1 && FramesOfKind(kUserFrame).size() == 1; }))
        << Received();
    EXPECT_EQ(FramesOfKind(kUserFrame)[0], "M 7 9 " + Hex(toDistant));
    EXPECT_EQ(FramesOfKind(kSceneFrame)[0], "B 7 4 " + Hex(toScene));
    // A message the game flushes takes the same way: the host's event for user 9 leaves.
    ASSERT_TRUE(oGames.AddAIMetaMessage(9, "Model", "onHost", 0, nullptr));
    const std::string hostEvent = Bytes(oGames.GetPendingEvents());
    EngineCore::Kernel::GetInstance()->SetCurrentGame(pGame);
    oGames.RunOneFrame();
    oGames.RunOneFrame();
    EXPECT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EngineCore::Kernel::GetInstance()->SetCurrentGame(nullptr);
    ASSERT_TRUE(Frames([&] { return FramesOfKind(kUserFrame).size() == 2; })) << Received();
    EXPECT_EQ(FramesOfKind(kUserFrame)[1], "M 7 9 " + Hex(hostEvent));
}

TEST_F(GameManagerSessionTest, ALocalUsersVoiceReachesItsListeners) {
    StreamAudioBackend backend;
    EngineCore::SNDDevice* device = EngineCore::Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->SetBackend(&backend));
    ASSERT_TRUE(device->Init());
    ASSERT_TRUE(device->EnableAudioCapture(true));
    ASSERT_TRUE(device->StartRecordingAsStream());
    Join();
    EngineCore::GamePlayer* speaker = pGame->GetPlayer(7);
    const std::string captured = PCMBytes(Tone(440, 11025, 8000, 2048));
    const auto capture = [&] {
        backend.QueueCapture(captured);
        device->Update(EngineCore::Vector3(), EngineCore::Vector3(0, 0, -1), EngineCore::Vector3(0, 1, 0));
    };
    // Heard by nobody, the voice is dropped.
    for (int frame = 0; frame < 20; ++frame) {
        capture();
        oGames.RunOneFrame();
        pNetwork->RunOneFrame();
        usleep(1000);
    }
    EXPECT_TRUE(FramesOfKind(kAudioFrame).empty());
    ASSERT_TRUE(speaker->AddUserToSoundDiffusionList(9));
    ASSERT_TRUE(Frames([&] {
        capture();
        return FramesOfKind(kAudioFrame).size() >= 3;
    })) << Received();
    EXPECT_EQ(Count(7, 64), 1) << Received();
    EXPECT_FALSE(speaker->GetFlags() & EngineCore::GamePlayer::kFlagSoundDiffusionListChanged);
    // Each frame: the sender, no target, then the audio's size and its format (channels, rate).
    for (const std::string& line : FramesOfKind(kAudioFrame)) {
        EXPECT_EQ(line.rfind("N 7 0 ", 0), 0u) << line;
        EXPECT_EQ(line.substr(6 + 8, 8), Hex(U32Bytes((1u << 16) | 11025))) << line;
    }
    device->Shutdown();
}

}  // namespace
