// Microphone capture over a back end that serves PCM blocks: the capture rate, the activity and
// spectrum levels, and recordings as music (checked with ogginfo and oggdec) and for diffusion.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// What the cache received.
struct StoredFile {
    std::string sName;
    std::string sBytes;
    // Starts at zero, so a test can tell a recording that was not handed over (0) from one stored
    // exactly once (1).
    int iCount = 0;
};

// The device calls this with the pointer given to SetRecordingStore, which has to be a StoredFile.
// Name and content are copied because the device empties its recording buffer when a recording
// stops, and the tests look at the bytes after that.
bool Store(const String& name, const Buffer& content, void* userData) {
    StoredFile* stored = static_cast<StoredFile*>(userData);
    stored->sName = name.GetBuffer();
    // The length is passed explicitly, so zero bytes inside the Ogg data do not cut the copy
    // short.
    stored->sBytes.assign(reinterpret_cast<const char*>(content.GetData()), content.GetSize());
    ++stored->iCount;
    return true;
}

// Gives `cycles` full waves in each `period` samples. Sample 0 is the crest, so the peak equals
// the amplitude exactly: Cosine(100, 1024, 1000, 2048) starts at 1000 and holds 100 waves in each
// 1024 samples.
std::vector<s16> Cosine(double cycles, u32 period, double amplitude, u32 count) {
    std::vector<s16> samples(count);
    for (u32 i = 0; i < count; ++i)
        samples[i] = static_cast<s16>(std::lround(amplitude * std::cos(2.0 * M_PI * cycles * i / period)));
    return samples;
}

class SNDDeviceCaptureTest : public ::testing::Test {
protected:
    // The back end has to be set before Init, since a device without one does not start. The "mus"
    // given here becomes the extension of stored recordings.
    void SetUp() override {
        ASSERT_TRUE(oDevice.SetBackend(&oBackend));
        ASSERT_TRUE(oDevice.Init());
        oDevice.SetRecordingStore("mus", Store, &oStored);
    }
    // One frame with this captured block.
    void CaptureFrame(const std::string& bytes) {
        // The block is queued before Update, so that the same frame can pick it up.
        oBackend.QueueCapture(bytes);
        oDevice.Update(Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
    }

    // Declared before the device and therefore destroyed after it, because the device works
    // through a pointer to it.
    StreamAudioBackend oBackend;
    SNDDevice oDevice;
    StoredFile oStored;
};

TEST_F(SNDDeviceCaptureTest, CaptureRateIsRoundedDownToASupportedOne) {
    // Each pair is the rate asked for and the rate kept. 30000 falls to 22050 and 9000 to 8000,
    // while 100 lies below the lowest rate and is raised to 5000.
    const u32 cases[][2] = {{44100, 44100}, {30000, 22050}, {11025, 11025}, {9000, 8000}, {100, 5000}};
    for (const auto& c : cases) {
        oDevice.SetAudioCaptureFrequency(c[0]);
        EXPECT_EQ(oDevice.GetAudioCaptureFrequency(), c[1]) << c[0];
    }
    // The back end opens the rate it can.
    oBackend.iCaptureRate = 22050;
    // The loop left the device at 5000, so the 22050 read back below can only come from the rate
    // the back end opened.
    EXPECT_TRUE(oDevice.EnableAudioCapture(true));
    EXPECT_EQ(oDevice.GetAudioCaptureFrequency(), 22050u);
    EXPECT_EQ(oDevice.GetAudioCaptureChannels(), 1u);
}

TEST_F(SNDDeviceCaptureTest, NothingStartsOnADeviceNotRunning) {
    SNDDevice idle;
    EXPECT_FALSE(idle.EnableAudioCapture(true));
    EXPECT_FALSE(idle.StartRecordingAsMusic("take1"));
    EXPECT_FALSE(idle.StartRecordingAsStream());
    idle.SetAudioCaptureFrequency(44100);
    // The request for 44100 is dropped, not kept for later: a device that was not started still
    // reports the default.
    EXPECT_EQ(idle.GetAudioCaptureFrequency(), SNDDevice::kDefaultCaptureFrequency);

    StreamAudioBackend suspending;
    // Without this flag Suspend would do nothing, and the three refusals below would not be about
    // suspension.
    suspending.bSuspendSupported = true;
    SNDDevice suspended;
    ASSERT_TRUE(suspended.SetBackend(&suspending));
    ASSERT_TRUE(suspended.Init());
    suspended.Suspend(true);
    EXPECT_FALSE(suspended.EnableAudioCapture(true));
    EXPECT_FALSE(suspended.StartRecordingAsMusic("take1"));
    EXPECT_FALSE(suspended.StartRecordingAsStream());

    StreamAudioBackend deaf;
    deaf.bCaptureSupported = false;
    SNDDevice withoutCapture;
    ASSERT_TRUE(withoutCapture.SetBackend(&deaf));
    ASSERT_TRUE(withoutCapture.Init());
    EXPECT_FALSE(withoutCapture.EnableAudioCaptureSpectrumAnalyzer(true));
    // The refusal also has to leave the flag off, so that a caller asking later does not believe
    // levels are being computed.
    EXPECT_FALSE(withoutCapture.IsAudioCaptureSpectrumAnalyzerEnabled());
}

TEST_F(SNDDeviceCaptureTest, ChunksGiveTheActivityAndTheSpectrumLevels) {
    oDevice.SetAudioCaptureSpectrumLevelCount(1000);
    EXPECT_EQ(oDevice.GetAudioCaptureSpectrumLevelCount(), 256u);
    ASSERT_TRUE(oDevice.EnableAudioCaptureSpectrumAnalyzer(true));
    // Enabling twice is accepted and reports success again.
    ASSERT_TRUE(oDevice.EnableAudioCaptureSpectrumAnalyzer(true));

    struct Case {
        const char* what;
        std::vector<s16> samples;
        // The largest magnitude in the chunk over 32768: a crest of 1000 gives 1000 / 32768, and
        // samples of -32768 give exactly 1.
        float activity;
        // With two values per level and the first two dropped, value 100 lands in level (100 - 2)
        // / 2 = 49, and value 1 is lost. With one value per level and the first dropped, value 20
        // lands in level 19. The constant full-scale block has energy in value 0 alone, which is
        // dropped as well.
        int litLevel;  // -1: every level 0
    } cases[] = {
        // 1024 of the 2048 samples are analysed; each level covers two values, the first two go.
        {"4096 bytes, value 100", Cosine(100, 1024, 1000, 2048), 1000.0f / 32768, 49},
        {"4096 bytes, value 1", Cosine(1, 1024, 1000, 2048), 1000.0f / 32768, -1},
        // 256 of the 500 samples: one value per level, the first one goes.
        {"1000 bytes, value 20", Cosine(20, 256, 1000, 500), 1000.0f / 32768, 19},
        {"full scale", std::vector<s16>(128, -32768), 1.0f, -1},
    };
    for (const Case& c : cases) {
        const std::string bytes = PCMBytes(c.samples);
        oDevice.ComputeActivityAndSpectrumLevels(bytes.data(), static_cast<u32>(bytes.size()));
        EXPECT_FLOAT_EQ(oDevice.GetAudioCaptureActivityLevel(), c.activity) << c.what;
        for (u32 level = 0; level < 256; ++level) {
            // A level is the wave's amplitude over 255, so it may exceed 1: 1000 / 255 is about
            // 3.92. The tolerance is 1.5 units of amplitude on that scale, since the input samples
            // were rounded to whole numbers.
            const float expected = static_cast<int>(level) == c.litLevel ? 1000.0f / 255 : 0.0f;
            EXPECT_NEAR(oDevice.GetAudioCaptureSpectrumLevelAt(level), expected, 1.5f / 255) << c.what << " " << level;
        }
    }
    // An index past the last level gives 0 instead of reading beyond the table.
    EXPECT_EQ(oDevice.GetAudioCaptureSpectrumLevelAt(256), 0.0f);

    // 200 bytes move the activity level but leave the spectrum as it was.
    const std::string lit = PCMBytes(Cosine(100, 1024, 1000, 2048));
    // Lights level 49 first, so that a spectrum left alone can be told from one that was cleared.
    oDevice.ComputeActivityAndSpectrumLevels(lit.data(), static_cast<u32>(lit.size()));
    // 100 samples are too few for an analysis, while the 128 samples of the full-scale case were
    // enough to replace the spectrum. The activity is still updated: 16384 / 32768 = 0.5.
    const std::string small = PCMBytes(std::vector<s16>(100, 16384));
    oDevice.ComputeActivityAndSpectrumLevels(small.data(), static_cast<u32>(small.size()));
    EXPECT_FLOAT_EQ(oDevice.GetAudioCaptureActivityLevel(), 0.5f);
    EXPECT_NEAR(oDevice.GetAudioCaptureSpectrumLevelAt(49), 1000.0f / 255, 1.5f / 255);

    // The result tells that the request succeeded, not whether the analyser is on.
    EXPECT_TRUE(oDevice.EnableAudioCaptureSpectrumAnalyzer(false));
    EXPECT_FALSE(oDevice.IsAudioCaptureSpectrumAnalyzerEnabled());
}

TEST_F(SNDDeviceCaptureTest, NormalisationRaisesThePeakToFullScale) {
    struct Case {
        // Samples are scaled by 32767 / peak and truncated toward zero. With a peak of 16384,
        // -8192 becomes -16383.5 and so -16383, and 100 becomes 199.99 and so 199. Silence has no
        // peak to divide by and stays as it is.
        std::vector<s16> before, after;
    } cases[] = {
        {{16384, -8192, 100}, {32767, -16383, 199}},  // doubled, near enough
        {{32767, -5}, {32767, -5}},                   // at full scale already
        {{-32768, 5}, {-32768, 5}},                   // beyond it
        {{0, 0}, {0, 0}},                             // silence
    };
    for (const Case& c : cases) {
        const std::string bytes = PCMBytes(c.before);
        Buffer* recording = oDevice.GetRecordingBuffer();
        // Empties what the previous case left, which would otherwise take part in finding the
        // peak. Normalisation then works in place on this same buffer.
        recording->SetDataSize(0);
        recording->AddData(static_cast<u32>(bytes.size()), bytes.data());
        oDevice.NormalizeCapturedData();
        EXPECT_EQ(PCMSamples(recording->GetData(), recording->GetSize()), c.after);
    }
}

TEST_F(SNDDeviceCaptureTest, MusicRecordingIsStoredAsAnOggVorbisFile) {
    ASSERT_TRUE(oDevice.EnableAudioCapture(true));
    ASSERT_TRUE(oDevice.StartRecordingAsMusic("take1"));
    EXPECT_EQ(std::string(oDevice.GetRecordingName().GetBuffer()), "take1.mus");
    // One recording at a time, whatever its kind: both starts are refused while "take1" runs.
    EXPECT_FALSE(oDevice.StartRecordingAsMusic("take2"));
    EXPECT_FALSE(oDevice.StartRecordingAsStream());
    // Two seconds of a quiet tone, a frame at a time.
    const std::vector<s16> tone = Tone(440, 11025, 4000, 22050);
    // 22050 samples make exactly 30 blocks of 735. The step has to divide the length, because the
    // last block's end iterator is not clamped to the end of the tone.
    for (u32 at = 0; at < tone.size(); at += 735)
        CaptureFrame(PCMBytes(std::vector<s16>(tone.begin() + at, tone.begin() + at + 735)));
    // The activity describes the captured samples before normalisation, hence 4000 and not full
    // scale.
    EXPECT_FLOAT_EQ(oDevice.GetAudioCaptureActivityLevel(), 4000.0f / 32768);
    // Normalising, encoding and storing are finished when this returns. The name and the buffer
    // are cleared with it, leaving the device ready for another recording.
    oDevice.StopRecording();
    EXPECT_FALSE(oDevice.IsRecording());
    EXPECT_TRUE(oDevice.GetRecordingName().IsEmpty());
    EXPECT_EQ(oDevice.GetRecordingBuffer()->GetSize(), 0u);

    ASSERT_EQ(oStored.iCount, 1);
    EXPECT_EQ(oStored.sName, "take1.mus");
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("take1.mus", oStored.sBytes);
    std::string info;
    ASSERT_TRUE(RunToolText("ogginfo " + path, info)) << info;
    EXPECT_NE(info.find("Channels: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Rate: 11025"), std::string::npos) << info;
    EXPECT_NE(info.find("ENCODER=Orvex/Tamrix"), std::string::npos) << info;
    const std::vector<unsigned char> pcm =
        DecodeWithOggdec(std::vector<unsigned char>(oStored.sBytes.begin(), oStored.sBytes.end()));
    // Two bytes per mono sample: 22050 samples have to come back as 44100 bytes, with nothing lost
    // or padded at either end.
    ASSERT_EQ(pcm.size(), tone.size() * 2);
    // Normalised: the loudest decoded samples come near full scale.
    const std::vector<s16> decoded = PCMSamples(pcm.data(), static_cast<u32>(pcm.size()));
    int peak = 0;
    for (s16 s : decoded) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The tone went in at 4000, so only normalisation can bring the peak this high. Vorbis is
    // lossy, which is why the check is a lower bound and not 32767.
    EXPECT_GT(peak, 28000);
}

TEST_F(SNDDeviceCaptureTest, RecordingWithoutCapturedDataStoresNothing) {
    // The first recording is stopped before any frame has run, so there is nothing to encode.
    ASSERT_TRUE(oDevice.StartRecordingAsMusic("silence"));
    oDevice.StopRecording();
    ASSERT_TRUE(oDevice.StartRecordingAsMusic(""));
    CaptureFrame(PCMBytes(std::vector<s16>(512, 1000)));
    oDevice.StopRecording();
    EXPECT_EQ(oStored.iCount, 0);
    EXPECT_FALSE(oDevice.IsRecording());
}

TEST_F(SNDDeviceCaptureTest, AMusicRecordingAfterADiffusionIsStored) {
    ASSERT_TRUE(oDevice.EnableAudioCapture(true));
    ASSERT_TRUE(oDevice.StartRecordingAsStream());
    oDevice.StopRecording();
    ASSERT_TRUE(oDevice.StartRecordingAsMusic("after"));
    EXPECT_FALSE(oDevice.IsRecordingForStream());
    CaptureFrame(PCMBytes(Tone(440, 11025, 8000, 2048)));
    // 2048 samples of 2 bytes: the capture is kept as plain PCM. Had the diffusion mode survived
    // its stop, ADPCM would be found here instead.
    EXPECT_EQ(oDevice.GetRecordingBuffer()->GetSize(), 4096u);
    oDevice.StopRecording();
    // A count of 1 covers both recordings, so the diffusion handed nothing to the store.
    EXPECT_EQ(oStored.iCount, 1);
    EXPECT_EQ(oStored.sName, "after.mus");
}

TEST_F(SNDDeviceCaptureTest, DiffusionRecordingEncodesCaptureForTheSender) {
    ASSERT_TRUE(oDevice.EnableAudioCapture(true));
    ASSERT_TRUE(oDevice.StartRecordingAsStream());
    EXPECT_TRUE(oDevice.IsRecordingForStream());
    const std::vector<s16> tone = Tone(440, 11025, 8000, 2048);
    std::string sent;
    // The converter thread encodes at its own pace: frames until 1000 bytes were sent (a minute at most).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && sent.size() < 1000) {
        CaptureFrame(PCMBytes(tone));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The converter thread adds encoded bytes to this buffer. Copying and clearing have to
        // happen under one lock, or bytes arriving between the two would be lost from the stream.
        oDevice.LockRecordingBuffer();
        Buffer* encoded = oDevice.GetRecordingBuffer();
        sent.append(reinterpret_cast<const char*>(encoded->GetData()), encoded->GetSize());
        oDevice.ClearRecordingBuffer();
        EXPECT_EQ(oDevice.GetRecordingBuffer()->GetSize(), 0u);
        oDevice.UnlockRecordingBuffer();
    }
    ASSERT_GE(sent.size(), 1000u);
    // The collected stream starts with the four header bytes, so the repeated clearing did not
    // lose its beginning.
    EXPECT_EQ(sent.substr(0, 4), ADPCMHeader(0, 0));

    // Capture off ends the recording; the next one starts afresh.
    EXPECT_TRUE(oDevice.EnableAudioCapture(false));
    EXPECT_FALSE(oDevice.IsRecording());
    EXPECT_FALSE(oDevice.IsRecordingForStream());
    // Starting succeeds right after capture was switched off, without a separate call to enable it
    // again.
    ASSERT_TRUE(oDevice.StartRecordingAsStream());
    EXPECT_TRUE(oDevice.IsRecordingForStream());
}

}  // namespace
