// A scene's musics through OpenAL (OpenAL Soft's null output): two Ogg Vorbis tones play,
// crossfade on two channels, stop, and stop with the scene.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Plays real music through the sound device to check that the scene's sound manager starts,
// crossfades and stops device channels. Tones are written as music files into a temporary work
// folder, loaded by name and given to the manager under keys. Each simulated frame advances the
// scene first and then the device, so channel states are read after both have moved on.
class SceneMusicOpenALTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        pDevice = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_TRUE(pDevice->Init());
    }
    void TearDown() override {
        SceneTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    void RunFrame() {
        pScene->RunOneFrame(0.1f, 0xFFFFFFFFu);
        pDevice->Update(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    }
    // Writes the tone under the work path before asking for it by name. The caller owns the
    // returned reference.
    SNDMusic* LoadTone(const char* name, unsigned hertz) {
        const std::vector<unsigned char> ogg = MakeToneOgg(2, 22050, "2", hertz);
        EXPECT_FALSE(ogg.empty());
        oFolder.WriteFile(std::string("Resources/Musics/") + name + ".mus", AsString(ogg));
        return static_cast<SNDMusic*>(ResourceFactory::GetPackResource(Resource::kTypeMusic, String(name)));
    }

    TemporaryFolder oFolder;
    SNDDevice* pDevice = nullptr;
};

TEST_F(SceneMusicOpenALTest, PlaysCrossfadesAndStops) {
    ASSERT_GE(pDevice->GetCaps().iMusicChannelCount, 2u);
    SceneSoundManager* sound = pScene->GetSoundManager();
    for (u32 i = 0; i < 2; ++i) {
        SNDMusic* music = LoadTone(i == 0 ? "Low" : "High", 220 * (i + 1));
        ASSERT_NE(music, nullptr);
        EXPECT_GT(music->GetLength(), 1.5f);
        sound->SetReferencedMusic(i, music);
        // The manager goes on playing the music after this release, so it does not depend on the
        // test's reference.
        music->Release();
    }

    sound->SetNextMusic(0, 0.2f, 0.0f);
    const s32 first = sound->GetCurrentChannel();
    ASSERT_GE(first, 0);
    // Four frames of 0.1 s outlast the 0.2 s fade, after which the channel counts as the outgoing
    // one, ready to fade out next.
    for (int i = 0; i < 4; ++i) RunFrame();
    EXPECT_EQ(sound->GetOutgoingChannel(), first);
    EXPECT_TRUE(pDevice->IsChannelPlaying(first));

    sound->SetNextMusic(1, 0.3f, 0.5f);
    const s32 second = sound->GetCurrentChannel();
    ASSERT_GE(second, 0);
    // At 0.1 s of a 0.3 s crossfade both channels must sound; the four frames that follow bring it
    // to 0.5 s, past its end.
    RunFrame();
    EXPECT_TRUE(pDevice->IsChannelPlaying(first));
    EXPECT_TRUE(pDevice->IsChannelPlaying(second));
    for (int i = 0; i < 4; ++i) RunFrame();
    EXPECT_FALSE(pDevice->IsChannelPlaying(first));
    EXPECT_TRUE(pDevice->IsChannelPlaying(second));
    EXPECT_EQ(sound->GetOutgoingChannel(), second);

    // This index stands for no music, and a fade of 0 silences the channel within one frame.
    sound->SetNextMusic(0xFFFFFFFFu, 0.0f, 0.0f);
    RunFrame();
    EXPECT_FALSE(pDevice->IsChannelPlaying(second));
    EXPECT_EQ(sound->GetOutgoingChannel(), -1);

    // A scene going away takes its music with it.
    Scene* other = NewScene();
    // The copy brings the referenced musics along, so key 1 is valid in the new scene.
    ASSERT_TRUE(other->Copy(*pScene));
    other->GetSoundManager()->SetNextMusic(1, 0.0f, 0.0f);
    const s32 copied = other->GetSoundManager()->GetCurrentChannel();
    ASSERT_GE(copied, 0);
    other->RunOneFrame(0.1f, 0xFFFFFFFFu);
    EXPECT_TRUE(pDevice->IsChannelPlaying(copied));
    // No frame or device update follows, so the release itself has to stop the channel.
    other->Release();
    EXPECT_FALSE(pDevice->IsChannelPlaying(copied));
}

}  // namespace
