// Received voice: a host relays a block to the speaker's listeners and plays it only for a user of
// its own, blocks that are not whole wait or are dropped, a client's stream registers again when
// the format changes, and the gains follow the speaker's place as the listener hears it.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "ClientCore/Network/QMBIN/QMBINVoiceGains.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::QMBINVoiceGains;
using EngineCore::Object;
using EngineCore::SNDStream;
using EngineCore::Vector3;

namespace {

// Mono at 8000 Hz, and stereo at 11025 Hz.
const u32 kMono8000 = (1u << 16) | 8000;
const u32 kStereo11025 = (2u << 16) | 11025;

std::string Block(u32 speaker, u32 format, const std::string& audio) {
    return Frame('N', speaker, 0, U32Bytes(static_cast<u32>(audio.size())) + U32Bytes(format) + audio);
}

class QMBINStreamTest : public QMBINTest {
protected:
    void TearDown() override {
        for (const int fd : aPeers) close(fd);
        QMBINTest::TearDown();
    }
    // A connection whose output the test reads; accepted from a client on a host.
    QMBINRequest* Connection(bool accepted) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QMBINRequest* c = pManager->AddConnection(pair[0]);
        c->SetLocal(!accepted);
        aPeers.push_back(pair[1]);
        return c;
    }
    void Host() {
        pManager->CreateHost(FreePort());
        ASSERT_TRUE(pManager->IsHostMode());
        pManager->SetWantStop();
        while (pManager->IsRunning()) usleep(1000);
    }
    // What the n-th connection made by the test sent.
    std::string Sent(QMBINRequest* c, size_t n) {
        c->Send();
        std::string bytes;
        char chunk[4096];
        for (ssize_t got; (got = recv(aPeers[n], chunk, sizeof(chunk), MSG_DONTWAIT)) > 0;) bytes.append(chunk, got);
        return bytes;
    }
    static void Feed(QMBINRequest* c, const std::string& bytes) {
        c->GetStreamInput().AddData(static_cast<u32>(bytes.size()), bytes.data());
        c->ProcessStream();
    }
    static bool IsRegistered(SNDStream* stream) {
        return stream &&
               EngineCore::Kernel::GetInstance()->GetSNDDevice()->GetConverterThread().IsStreamRegistered(stream);
    }
    // A distant user carried by c.
    void Remote(u32 user, QMBINRequest* c) {
        oGames.AddGamePlayer(user, 0);
        pManager->AssignBufferRequest(c, user);
    }

    std::vector<int> aPeers;
};

TEST_F(QMBINStreamTest, AHostRelaysToTheListenersAndPlaysOnlyForItsOwnUser) {
    Host();
    QMBINRequest* speaker = Connection(true);
    QMBINRequest* b = Connection(true);
    QMBINRequest* c = Connection(true);
    Remote(2, speaker);
    Remote(3, b);
    Remote(4, c);
    const std::string block = Block(2, kMono8000, std::string(64, '\x11'));

    // An empty list: dropped.
    Feed(speaker, block);
    EXPECT_EQ(Sent(b, 1), "");
    EXPECT_EQ(speaker->GetVoiceStream(), nullptr);

    ASSERT_TRUE(pGame->GetPlayer(2)->AddUserToSoundDiffusionList(3));
    ASSERT_TRUE(pGame->GetPlayer(2)->AddUserToSoundDiffusionList(4));
    Feed(speaker, block);
    EXPECT_EQ(Hex(Sent(b, 1)), Hex(block));
    EXPECT_EQ(Hex(Sent(c, 2)), Hex(block));
    EXPECT_EQ(speaker->GetVoiceStream(), nullptr);
    EXPECT_EQ(speaker->GetStreamInput().GetSize(), 0u);
    // The connection is known to carry the speaker's voice, and still its messages.
    EXPECT_EQ(pManager->GetStreamRequestForUser(2), speaker);
    EXPECT_EQ(speaker->GetUse(), QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts | QMBINRequest::kUseVoice);

    // A listener of this machine: relayed and played.
    ASSERT_TRUE(pGame->GetPlayer(2)->AddUserToSoundDiffusionList(1));
    Feed(speaker, block);
    EXPECT_EQ(Hex(Sent(b, 1)), Hex(block));
    EXPECT_TRUE(IsRegistered(speaker->GetVoiceStream()));
}

TEST_F(QMBINStreamTest, BlocksThatAreNotWholeWaitOrAreDropped) {
    QMBINRequest* c = Connection(false);
    oGames.AddGamePlayer(5, 0);
    const std::string audio(32, '\x22');
    // A block cut short waits for its end.
    const std::string block = Block(5, kMono8000, audio);
    Feed(c, block.substr(0, 30));
    EXPECT_EQ(c->GetStreamInput().GetSize(), 30u);
    EXPECT_EQ(c->GetVoiceStream(), nullptr);
    Feed(c, block.substr(30));
    EXPECT_EQ(c->GetStreamInput().GetSize(), 0u);
    ASSERT_NE(c->GetVoiceStream(), nullptr);
    EXPECT_EQ(pManager->GetStreamRequestForUser(5), c);
    // A connection that carries no user's messages is now a voice connection only.
    EXPECT_EQ(c->GetUse(), QMBINRequest::kUseVoice);

    struct Dropped {
        const char* sName;
        std::string sFrame;
    } dropped[] = {
        {"a raw size beyond the frame", Frame('N', 5, 0, U32Bytes(40) + U32Bytes(kStereo11025) + audio)},
        {"a raw size within it", Frame('N', 5, 0, U32Bytes(8) + U32Bytes(kStereo11025) + audio)},
        {"no format", Frame('N', 5, 0, U32Bytes(0))},
        {"three channels", Block(5, (3u << 16) | 8000, audio)},
        {"no frequency", Block(5, 2u << 16, audio)},
        {"an unknown speaker", Block(6, kStereo11025, audio)},
    };
    for (const Dropped& test : dropped) {
        SCOPED_TRACE(test.sName);
        Feed(c, test.sFrame);
        EXPECT_EQ(c->GetStreamInput().GetSize(), 0u);
        EXPECT_EQ(c->GetVoiceStream()->GetAudioFrequency(), 8000);
    }
}

TEST_F(QMBINStreamTest, AFormatChangeRegistersTheStreamAgain) {
    QMBINRequest* c = Connection(false);
    oGames.AddGamePlayer(5, 0);
    Feed(c, Block(5, kMono8000, std::string(64, '\x33')));
    SNDStream* stream = c->GetVoiceStream();
    ASSERT_TRUE(IsRegistered(stream));
    EXPECT_EQ(stream->GetAudioFrequency(), 8000);
    EXPECT_EQ(stream->GetAudioChannelCount(), 1);
    // The same format keeps the registration; without a sound source, both ears hear it whole.
    stream->SetLeftGain(1);
    Feed(c, Block(5, kMono8000, std::string(64, '\x33')));
    EXPECT_EQ(c->GetVoiceStream(), stream);
    EXPECT_TRUE(IsRegistered(stream));
    EXPECT_EQ(stream->GetLeftGain(), QMBINVoiceGains::kUnity);
    Feed(c, Block(5, kStereo11025, std::string(64, '\x44')));
    EXPECT_EQ(c->GetVoiceStream(), stream);
    EXPECT_TRUE(IsRegistered(stream));
    EXPECT_EQ(stream->GetAudioFrequency(), 11025);
    EXPECT_EQ(stream->GetAudioChannelCount(), 2);
}

TEST_F(QMBINStreamTest, GainsFollowTheSpeakersPlace) {
    const Vector3 origin(0, 0, 0), right(1, 0, 0);
    struct Case {
        const char* sName;
        Vector3 oSource;
        float fReference;
        float fRolloff;
        EngineCore::s32 iLeft;
        EngineCore::s32 iRight;
    } cases[] = {
        // 10 / 110 is below the floor.
        {"110 units ahead", Vector3(0, 0, -110), 10, 1, 13107, 13107},
        {"at the listener", origin, 5, 1, 65536, 65536},
        {"a reference distance of 0", Vector3(0, 0, -3), 0, 1, 13107, 13107},
        {"0 / 0", origin, 0, 1, 13107, 13107},
        // Within the reference distance, straight to the right: the right ear only.
        {"to the right", Vector3(5, 0, 0), 10, 1, 13107, 65536},
        // Half way between ahead and the left: (1 + 0.5) × 0.5 and (1 − 0.5) × 0.5.
        {"ahead and to the left", Vector3(-20, 0, -20), 20 * 1.41421356f / 2, 1, 49152, 16384},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sName);
        const QMBINVoiceGains gains =
            QMBINVoiceGains::Compute(test.oSource, test.fReference, test.fRolloff, origin, right);
        EXPECT_NEAR(gains.iLeft, test.iLeft, 2);
        EXPECT_NEAR(gains.iRight, test.iRight, 2);
    }
}

TEST_F(QMBINStreamTest, AClientPlaysAVoiceFromWhereItsSpeakerStands) {
    QMBINRequest* c = Connection(false);
    oGames.AddGamePlayer(5, 0);
    EngineCore::GamePlayer* speaker = pGame->GetPlayer(5);
    Object* source = NewObject(Object::kTypeDummy, Object::kRuntimeIDFlag | 2);
    Object* camera = NewObject(Object::kTypeCamera, Object::kRuntimeIDFlag | 4);
    source->GetTransform().SetTranslation(Vector3(0, 0, -110), EngineCore::kGlobalSpace);
    speaker->SetSoundSourceObject(source);
    speaker->SetSoundSourceReferenceDistance(10);
    speaker->SetSoundSourceRolloffFactor(1);
    // The default user listens through its active camera.
    pGame->GetPlayer(1)->SetActiveCamera(camera);
    source->Release();
    camera->Release();

    // The first block of a format plays as it is; the next ones with the gains of the place.
    Feed(c, Block(5, kMono8000, std::string(64, '\x55')));
    EXPECT_EQ(c->GetVoiceStream()->GetLeftGain(), QMBINVoiceGains::kUnity);
    Feed(c, Block(5, kMono8000, std::string(64, '\x55')));
    EXPECT_EQ(c->GetVoiceStream()->GetLeftGain(), 13107);
    EXPECT_EQ(c->GetVoiceStream()->GetRightGain(), 13107);
    speaker->SetSoundSourceObject(nullptr);
    pGame->GetPlayer(1)->SetActiveCamera(nullptr);
}

}  // namespace
