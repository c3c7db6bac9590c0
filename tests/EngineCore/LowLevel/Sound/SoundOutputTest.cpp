// The sound device end to end on OpenAL Soft's other outputs, each in a child run of this test
// program (OpenAL picks its output once per process): the wave writer records a tone played for
// half a second and then stopped, and a movie's or a PCM stream's tone heard at full level on
// both sides of a game reset; an output that does not exist leaves the device silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SoundChildRun.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Calls the device's frame update for a while, as the game would.
void RunFrames(SNDDevice& device, int milliseconds) {
    const Vector3 origin = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        device.Update(origin, forward, up);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class ToneMusic : public SNDPlayableMusic {
public:
    u32 GetStream() const override { return iStream; }
    u32 iStream = 0;
};

TEST(SoundOutputChild, DISABLED_PlaysAToneThenStops) {
    const std::vector<unsigned char> ogg = MakeToneOgg(2, 44100, "2");
    ASSERT_FALSE(ogg.empty());
    SNDDevice device;
    ASSERT_TRUE(device.Init());
    device.SetMasterVolume(1.0f);
    ToneMusic music;
    ASSERT_TRUE(device.StreamOpen(music.iStream, String("tone"), ogg.data(), static_cast<u32>(ogg.size())));
    const auto played = std::chrono::steady_clock::now();
    const s32 channel = device.Play(&music, 1.0f, true, 1.0f, 0.0f);
    ASSERT_GE(channel, 0);
    RunFrames(device, 500);
    EXPECT_TRUE(device.StopChannel(channel));
    // A busy machine may have let more than the half second pass: the parent hears of the time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    RunFrames(device, 500);
    device.StreamClose(music.iStream);
    EXPECT_TRUE(device.Shutdown());
    if (!HasFailure()) MarkChildDone(std::to_string(seconds));
}

TEST(SoundOutputTest, TheWaveOutputHearsTheToneThenSilence) {
    TemporaryFolder folder;
    std::string wave;
    ASSERT_TRUE(RunChildOnWaveOutput("SoundOutputChild.DISABLED_PlaysAToneThenStops", "", folder, wave));
    // The output runs from the device's opening: the tone starts when the play came.
    const std::string fromTone = "remix 1 silence 1 0.005 0.5%";
    // The tone lasts no longer than the child let it play (half a second, more on a busy machine),
    // give or take the mixer's look-ahead. It may last less: a mixer thread held back by a busy
    // machine catches up on the time it missed with the state it finds, the stop included.
    const double played = std::atof(TemporaryFolder::ReadFile(folder / "done").c_str());
    EXPECT_GE(played, 0.5);
    const double heard = SoxStat(wave, fromTone + " reverse silence 1 0.005 0.5% reverse", "Length (seconds)");
    EXPECT_GT(heard, 0.2);
    EXPECT_LE(heard, played + 0.1);
    const std::string tone = " trim 0.05 " + std::to_string(heard - 0.1);
    EXPECT_NEAR(SoxStat(wave, fromTone + tone, "Rough   frequency"), 440.0, 15.0);
    EXPECT_GT(SoxStat(wave, fromTone + tone, "RMS     amplitude"), 0.3);
    // Then silence to the end, through the half second the child ran on after the stop.
    const std::string afterTheTone = " trim " + std::to_string(heard + 0.05);
    EXPECT_GT(SoxStat(wave, fromTone + afterTheTone, "Length (seconds)"), 0.2);
    EXPECT_LT(SoxStat(wave, fromTone + afterTheTone, "Maximum amplitude"), 0.001);
}

// 10 ms of a 400 Hz tone at half scale and 44100 Hz, whole periods, so that blocks follow each
// other without a seam.
std::vector<s16> ToneBlock(u32 channels) {
    std::vector<s16> block;
    for (int frame = 0; frame < 441; ++frame)
        for (u32 channel = 0; channel < channels; ++channel)
            block.push_back(static_cast<s16>(16384.0 * std::sin(2.0 * 3.14159265358979 * 400.0 * frame / 44100.0)));
    return block;
}

// A movie whose decoder has a block of the stereo tone ready whenever the test supplies one.
class ToneMovie : public SNDMovieAudio {
public:
    bool HasAudio() const override { return true; }
    bool IsPaused() const override { return false; }
    u32 GetAudioChannelCount() const override { return 2; }
    u32 GetAudioFrequency() const override { return 44100; }
    bool IsDecodedAudioBufferReady() const override { return iReady > 0; }
    void LockDecodedAudioBuffer() override {}
    void UnlockDecodedAudioBuffer() override {}
    u32 GetDecodedAudioSampleCount() const override { return static_cast<u32>(aBlock.size()); }
    const s16* GetDecodedAudioSamples() const override { return aBlock.data(); }
    void ClearDecodedAudioBuffer() override { --iReady; }
    int iReady = 0;
    const std::vector<s16> aBlock = ToneBlock(2);
};

// Streams 0.8 s of tone through the supply (one 10 ms block a call), kept 0.1 s ahead of the
// clock, with the listener 1000 units from the world's origin; halfway every channel stops, as a
// game reset does. Then the queue drains.
template <typename Supply>
void StreamAcrossAReset(SNDDevice& device, Supply supply) {
    const Vector3 away = {1000, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    const auto start = std::chrono::steady_clock::now();
    int supplied = 0;
    bool reset = false;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > 1.1) break;
        if (!reset && elapsed > 0.4) {
            EXPECT_TRUE(device.StopAllChannels());
            reset = true;
        }
        for (; elapsed < 0.8 && supplied * 0.01 < elapsed + 0.1; ++supplied) supply();
        device.Update(away, forward, up);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(SoundOutputChild, DISABLED_AMovieStreamKeepsItsLevelAfterAReset) {
    SNDDevice device;
    ASSERT_TRUE(device.Init());
    device.SetMasterVolume(1.0f);
    ToneMovie movie;
    ASSERT_TRUE(device.RegisterMovie(&movie));
    StreamAcrossAReset(device, [&movie] { ++movie.iReady; });
    device.UnregisterMovie(&movie);
    EXPECT_TRUE(device.Shutdown());
    if (!HasFailure()) MarkChildDone();
}

TEST(SoundOutputChild, DISABLED_APCMStreamKeepsItsLevelAfterAReset) {
    SNDDevice device;
    ASSERT_TRUE(device.Init());
    device.SetMasterVolume(1.0f);
    SNDAudioBuffer pcm;
    pcm.iFrequency = 44100;
    pcm.iChannelCount = 1;
    ASSERT_TRUE(device.RegisterPCMStream(&pcm));
    const std::vector<s16> block = ToneBlock(1);
    StreamAcrossAReset(device, [&] {
        Thread::ScopedLock lock(pcm.oMutex);
        pcm.oData.AddData(static_cast<u32>(block.size() * 2), block.data());
    });
    device.UnregisterPCMStream(&pcm);
    EXPECT_TRUE(device.Shutdown());
    if (!HasFailure()) MarkChildDone();
}

// The stream plays at the listener unattenuated before the reset and after it: the tone after the
// reset peaks as high as before, where a source left at the world's origin would be heard at a
// thousandth of it.
TEST(SoundOutputTest, StreamsKeepTheirLevelAcrossAReset) {
    for (const char* kind : {"AMovieStream", "APCMStream"}) {
        SCOPED_TRACE(kind);
        TemporaryFolder folder;
        std::string wave;
        ASSERT_TRUE(RunChildOnWaveOutput(std::string("SoundOutputChild.DISABLED_") + kind + "KeepsItsLevelAfterAReset",
                                         "", folder, wave));
        const std::string fromTone = "remix 1 silence 1 0.005 0.5%";
        // Peaks, not averages: on a busy machine the child may supply late and the stream runs dry
        // for a moment, which leaves gaps that lower an average but not the tone's peak.
        const double before = SoxStat(wave, fromTone + " trim 0.05 0.25", "Maximum amplitude");
        const double after = SoxStat(wave, fromTone + " trim 0.55 0.2", "Maximum amplitude");
        EXPECT_NEAR(SoxStat(wave, fromTone + " trim 0.55 0.2", "Rough   frequency"), 400.0, 15.0);
        EXPECT_GT(before, 0.2);
        EXPECT_NEAR(after / before, 1.0, 0.1) << before << " " << after;
        EXPECT_GT(SoxStat(wave, fromTone + " reverse silence 1 0.005 0.5% reverse", "Length (seconds)"), 0.7);
    }
}

TEST(SoundOutputChild, DISABLED_WithoutOutputTheDeviceStaysSilent) {
    LogRecorder log;
    SNDDevice device;
    EXPECT_FALSE(device.Init());
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_TRUE(log.Has("7:OpenAL could not be initialized."));
    ToneMusic music;
    u32 stream = 0;
    EXPECT_FALSE(device.StreamOpen(stream, String("tone"), "OggS", 4));
    EXPECT_EQ(device.Play(&music, 1.0f, true, 1.0f, 0.0f), -1);
    RunFrames(device, 20);
    EXPECT_TRUE(device.Shutdown());
    if (!HasFailure()) MarkChildDone();
}

TEST(SoundOutputTest, NoOutputLeavesTheDeviceUninitialised) {
    TemporaryFolder folder;
    RunChildTest("SoundOutputChild.DISABLED_WithoutOutputTheDeviceStaysSilent", "ALSOFT_DRIVERS=nosuchoutput", folder);
}

}  // namespace
