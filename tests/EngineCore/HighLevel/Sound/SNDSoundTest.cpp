// Sound and music resources through the resource factory: Ogg Vorbis sounds decode on a worker
// and finish through the factory's pending list, VAG sounds finish at once, a play waits for the
// decoder, and musics hand the device their whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class SNDSoundTest : public SoundFixture {
protected:
    SNDSound* GetSound(const char* name) {
        Resource* resource = Factory()->GetResource(Resource::kTypeSound, String(name), String(), false);
        EXPECT_TRUE(!resource || resource->GetType() == Resource::kTypeSound);
        return static_cast<SNDSound*>(resource);
    }
    bool Warned(const std::string& text) {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
};

// Noise does not compress: a few seconds of it make an Ogg Vorbis file above the big-file size.
TEST_F(SNDSoundTest, BigOggWarnsDecodesInTheBackgroundAndFinishesThroughThePendingList) {
    const std::vector<unsigned char> ogg = MakeNoiseOgg(2, 44100, "3");
    ASSERT_GT(ogg.size(), SNDSound::kBigFileSize);
    const std::vector<unsigned char> pcm = DecodeWithOggdec(ogg);
    ASSERT_FALSE(pcm.empty());
    WriteSound("Big", AsString(ogg));

    SNDSound* sound = GetSound("Big");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(Warned("Loading a big sound file : 'Big' (" + std::to_string(ogg.size()) + " bytes)"));
    // Load made no sample: the decoder's result waits for a later frame.
    EXPECT_TRUE(oBackend.Calls("SampleLoad").empty());
    EXPECT_EQ(Factory()->GetLoadPendingResourceCount(), 1u);
    EXPECT_EQ(sound->GetSample(), 0u);
    EXPECT_NEAR(sound->GetLength(), 3.0f, 0.01f);

    // The decoder runs in the background: frames until it is done, for up to a minute.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Factory()->FlushLoadPendingResources() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Factory()->GetLoadPendingResourceCount(), 0u);
    EXPECT_FALSE(sound->IsLoading());
    EXPECT_EQ(oBackend.Calls("SampleLoad"),
              std::vector<std::string>({"SampleLoad " + std::to_string(pcm.size()) + " 1"}));
    EXPECT_EQ(oBackend.aLastSampleData, pcm);
    EXPECT_EQ(oBackend.iLastSampleChannels, 2u);
    EXPECT_EQ(oBackend.iLastSampleFrequency, 44100u);
    EXPECT_EQ(sound->GetSample(), 7u);
    sound->Release();
}

TEST_F(SNDSoundTest, PlayRightAfterLoadWaitsForTheDecoder) {
    const std::vector<unsigned char> ogg = MakeToneOgg(1, 22050, "1");
    ASSERT_FALSE(ogg.empty());
    WriteSound("Tone", AsString(ogg));
    SNDSound* sound = GetSound("Tone");
    ASSERT_NE(sound, nullptr);
    EXPECT_GE(pDevice->Play(sound, 1.0f, false, 1.0f, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f), 0);
    EXPECT_FALSE(sound->IsLoading());
    const std::vector<std::string> calls = oBackend.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SampleLoad " + std::to_string(DecodeWithOggdec(ogg).size()) + " 1");
    EXPECT_EQ(calls[1], "PlaySound 1 0 0 0");
    // The finished sound leaves the pending list at the next flush.
    EXPECT_EQ(Factory()->FlushLoadPendingResources(), 0u);
    sound->Release();
    EXPECT_EQ(oBackend.Calls("SampleFree"), std::vector<std::string>({"SampleFree 7"}));
}

TEST_F(SNDSoundTest, VAGGoesToTheDeviceAsItIsAndFinishesAtOnce) {
    const std::string vag = MakeVAG(3);
    WriteSound("Blip", vag);
    SNDSound* sound = GetSound("Blip");
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->IsLoading());
    EXPECT_EQ(Factory()->GetLoadPendingResourceCount(), 0u);
    EXPECT_EQ(oBackend.Take(), std::vector<std::string>({"SampleLoad " + std::to_string(vag.size()) + " 0"}));
    EXPECT_EQ(AsString(oBackend.aLastSampleData), vag);

    // A reload frees the sample first.
    EXPECT_TRUE(sound->Reload());
    EXPECT_EQ(oBackend.Take(),
              std::vector<std::string>({"SampleFree 7", "SampleLoad " + std::to_string(vag.size()) + " 0"}));
    EXPECT_FALSE(sound->Save(String("Sounds/Copy")));
    sound->Release();
}

TEST_F(SNDSoundTest, LoadFailsWithoutADeviceOrAFile) {
    WriteSound("Blip", MakeVAG(1));
    SNDSound* sound = nullptr;
    ASSERT_TRUE(SNDSound::Create(&sound));
    sound->SetName(String("Missing"));
    EXPECT_FALSE(sound->Load());
    sound->SetName(String("Blip"));
    ASSERT_TRUE(pDevice->Shutdown());
    EXPECT_FALSE(sound->Load());
    oBackend.Take();
    sound->Release();
    EXPECT_TRUE(oBackend.Take().empty());
}

TEST_F(SNDSoundTest, MusicHandsTheDeviceItsFileOrItsName) {
    const std::vector<unsigned char> ogg = MakeToneOgg(2, 44100, "1");
    ASSERT_FALSE(ogg.empty());
    oFolder.WriteFile("Resources/Musics/Theme.mus", AsString(ogg));
    for (const bool fromMemory : {true, false}) {
        SCOPED_TRACE(fromMemory);
        ASSERT_TRUE(pDevice->Shutdown());
        oBackend.bMusicFromMemory = fromMemory;
        ASSERT_TRUE(pDevice->Init());
        oBackend.Take();
        SNDMusic* music = nullptr;
        ASSERT_TRUE(SNDMusic::Create(&music));
        music->SetName(String("Theme"));
        ASSERT_TRUE(music->Load());
        EXPECT_EQ(music->GetStream(), 1u);
        EXPECT_EQ(music->ComputeSystemMemoryUsed(), sizeof(Resource) + (fromMemory ? ogg.size() : 0u));
        music->Release();
        const std::string opened = "StreamOpen " + std::to_string(fromMemory ? ogg.size() : 5u);
        EXPECT_EQ(oBackend.Take(), std::vector<std::string>({opened, "StreamClose 1"}));
    }
}

}  // namespace
