// The stream converter thread: which streams join the mix, the mix itself, the emptying of stream
// outputs, and the thread stopping when the last stream leaves and starting again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

constexpr u32 kVoice = SNDStream::kModeDecode | SNDStream::kModeMix;

// Polls the condition every millisecond for up to a minute.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class SNDConverterThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDevice.SetBackend(&oBackend));
        ASSERT_TRUE(oDevice.Init());
    }
    // A mono (or not) voice at the rate, registered with the device.
    void Register(SNDStream& stream, u16 rate, int channels = 1) {
        stream.SetMode(kVoice);
        stream.SetAudioChannelCount(channels);
        stream.SetAudioFrequency(rate);
        oDevice.RegisterStream(&stream);
    }
    // Holds the thread between two passes, so that the test runs the passes itself.
    void HoldThread() {
        SNDConverterThread& thread = oDevice.GetConverterThread();
        thread.SetWantPause();
        ASSERT_TRUE(WaitFor([&] { return thread.IsPaused(); }));
    }

    StreamAudioBackend oBackend;
    SNDDevice oDevice;
};

TEST_F(SNDConverterThreadTest, FirstMonoVoiceSetsTheMixRateAndOthersPlayOnTheirOwn) {
    SNDConverterThread& thread = oDevice.GetConverterThread();
    SNDStream first, faster, stereo, unset;
    Register(first, 11025);
    EXPECT_EQ(thread.GetMixOutput()->iFrequency, 11025);
    EXPECT_EQ(thread.GetMixOutput()->iChannelCount, 2);
    EXPECT_TRUE(WaitFor([&] { return oBackend.IsRegistered(thread.GetMixOutput()); }));

    Register(faster, 22050);
    Register(stereo, 11025, 2);
    for (SNDStream* alone : {&faster, &stereo}) {
        EXPECT_TRUE(thread.IsStreamRegistered(alone));
        EXPECT_EQ(alone->GetMode() & SNDStream::kModeMix, 0u);
        EXPECT_TRUE(oBackend.IsRegistered(alone->GetOutputAudioBuffer()));
    }
    EXPECT_EQ(thread.GetMixedStreamCount(), 1u);
    EXPECT_EQ(thread.GetMixOutput()->iFrequency, 11025);

    // No rate: not opened, not registered.
    unset.SetMode(kVoice);
    unset.SetAudioChannelCount(1);
    oDevice.RegisterStream(&unset);
    EXPECT_FALSE(thread.IsStreamRegistered(&unset));

    // Played alone, a stream leaves the back end when it stops.
    faster.ReallyStop();
    EXPECT_FALSE(thread.IsStreamRegistered(&faster));
    EXPECT_FALSE(oBackend.IsRegistered(faster.GetOutputAudioBuffer()));
    // And when it is destroyed (only the addresses are compared afterwards).
    SNDStream* gone = nullptr;
    SNDAudioBuffer* goneOutput = nullptr;
    {
        SNDStream leaving;
        Register(leaving, 8000, 2);
        gone = &leaving;
        goneOutput = leaving.GetOutputAudioBuffer();
        EXPECT_TRUE(oBackend.IsRegistered(goneOutput));
    }
    EXPECT_FALSE(thread.IsStreamRegistered(gone));
    EXPECT_FALSE(oBackend.IsRegistered(goneOutput));
    oDevice.UnregisterStream(&stereo);
    EXPECT_FALSE(oBackend.IsRegistered(stereo.GetOutputAudioBuffer()));
    oDevice.UnregisterStream(&first);
    EXPECT_EQ(thread.GetMixedStreamCount(), 0u);
}

TEST_F(SNDConverterThreadTest, ThreadStopsWithTheLastStreamAndStartsWithTheNext) {
    SNDConverterThread& thread = oDevice.GetConverterThread();
    SNDStream voice;
    Register(voice, 11025);
    EXPECT_TRUE(thread.IsRunning());
    oDevice.UnregisterStream(&voice);
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    // The mix leaves the back end with the thread.
    EXPECT_FALSE(oBackend.IsRegistered(thread.GetMixOutput()));
    oDevice.RegisterStream(&voice);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.IsStreamRegistered(&voice));
}

TEST_F(SNDConverterThreadTest, VoicesMixIntoStereoFrames) {
    struct Case {
        s16 first, second;
        s32 firstLeftGain;
        s16 left, right;
    } cases[] = {
        {16384, 16384, 65536, 28672, 28672},     // 16384 + 16384 - (16384 * 16384 >> 16)
        {16384, 0, 65536, 16384, 16384},         // a silent sample leaves the frame
        {16384, 200, 65536, 16384, 16384},       // a voice never above 256 is left out
        {30000, 30000, 65536, 32767, 32767},     // loud voices saturate
        {-30000, -30000, 65536, -32768, -32768}, // both ways
        {16384, 16384, 32768, 22528, 28672},     // the first voice at half gain on the left
        {200, 100, 65536, 0, 0},                 // no voice loud enough: silence
    };
    for (const Case& c : cases) {
        SNDStream first, second;
        Register(first, 11025);
        Register(second, 11025);
        first.SetLeftGain(c.firstLeftGain);
        HoldThread();
        AppendInput(first, ConstantADPCM(c.first, 4000));
        AppendInput(second, ConstantADPCM(c.second, 4000));
        SNDConverterThread& thread = oDevice.GetConverterThread();
        for (int pass = 0; pass < 6; ++pass) thread.RunPass(1.0f / 16);
        SNDAudioBuffer* mix = thread.GetMixOutput();
        mix->oMutex.Lock();
        const std::vector<s16> frames = PCMSamples(mix->oData.GetData(), mix->oData.GetSize());
        mix->oData.SetDataSize(0);
        mix->oMutex.Unlock();
        ASSERT_GE(frames.size(), 2 * 689u) << c.first << " " << c.second;
        for (size_t i = 0; i < frames.size(); i += 2) {
            ASSERT_EQ(frames[i], c.left) << c.first << " " << c.second << " frame " << i / 2;
            ASSERT_EQ(frames[i + 1], c.right) << c.first << " " << c.second << " frame " << i / 2;
        }
        oDevice.UnregisterStream(&first);
        oDevice.UnregisterStream(&second);
        thread.Resume();
    }
}

TEST(SNDConverterThreadDeviceTest, WhereTheDeviceDoesNotPlayVoicesAreConsumedAndNothingPilesUp) {
    enum Device { kNeverStarted, kSuspendedFirst, kSuspendedWhilePlaying };
    for (const Device device : {kNeverStarted, kSuspendedFirst, kSuspendedWhilePlaying}) {
        StreamAudioBackend backend;
        backend.bSuspendSupported = true;
        SNDDevice sound;
        ASSERT_TRUE(sound.SetBackend(&backend));
        if (device != kNeverStarted) ASSERT_TRUE(sound.Init());
        if (device == kSuspendedFirst) sound.Suspend(true);
        SNDConverterThread& thread = sound.GetConverterThread();
        // A voice in the mix, and one at another rate played on its own.
        SNDStream voice, alone;
        for (SNDStream* stream : {&voice, &alone}) {
            stream->SetMode(kVoice);
            stream->SetAudioChannelCount(1);
            stream->SetAudioFrequency(stream == &voice ? 11025 : 22050);
            sound.RegisterStream(stream);
            ASSERT_TRUE(thread.IsStreamRegistered(stream));
        }
        if (device == kSuspendedWhilePlaying) {
            ASSERT_TRUE(WaitFor([&] { return backend.IsRegistered(thread.GetMixOutput()); }));
            sound.Suspend(true);
        }
        thread.SetWantPause();
        ASSERT_TRUE(WaitFor([&] { return thread.IsPaused(); }));
        thread.GetMixOutput()->oData.SetDataSize(0);
        AppendInput(voice, ConstantADPCM(16384, 4000));
        AppendInput(alone, ConstantADPCM(16384, 4000));
        for (int pass = 0; pass < 32; ++pass) thread.RunPass(1.0f / 16);
        // Both voices were decoded, and what was decoded went nowhere: less than a pass is left.
        EXPECT_GT(voice.GetReadPosition(), 2000u) << device;
        EXPECT_GT(alone.GetReadPosition(), 2000u) << device;
        EXPECT_EQ(thread.GetMixOutput()->oData.GetSize(), 0u) << device;
        EXPECT_LT(voice.GetOutputAudioBuffer()->oData.GetSize(), 2000u) << device;
        EXPECT_LT(alone.GetOutputAudioBuffer()->oData.GetSize(), 4000u) << device;
        sound.UnregisterStream(&voice);
        sound.UnregisterStream(&alone);
        thread.Resume();
    }
}

TEST(SNDStreamTest, ConsumerTakingMoreThanTheOutputLeavesASkip) {
    struct Case {
        u32 produced;  // bytes decoded, 0 for none
        bool emptyFirst;
        u32 taken;
        u32 size, skip;
    } cases[] = {
        {100, false, 10, 90, 0},   // part of the output
        {100, true, 10, 0, 10},    // an empty output that has produced before
        {100, false, 150, 0, 50},  // more than was there
        {0, false, 10, 0, 0},      // never produced: nothing owed
    };
    for (const Case& c : cases) {
        SNDStream stream;
        ASSERT_TRUE(OpenStream(stream, SNDStream::kModeDecode, 1024));
        AppendInput(stream, ConstantADPCM(1000, 500));
        if (c.produced != 0) {
            DecodeAfter(stream, 0.0f);
            DecodeAfter(stream, c.produced / 2 / 1024.0f);
            ASSERT_EQ(stream.GetOutputAudioBuffer()->oData.GetSize(), c.produced);
        }
        stream.LockOutputAudioBuffer();
        if (c.emptyFirst) {
            stream.ClearOutputAudioBuffer(c.produced);
            EXPECT_EQ(stream.GetOutputSkip(), 0u);
        }
        stream.ClearOutputAudioBuffer(c.taken);
        EXPECT_EQ(stream.GetOutputAudioBuffer()->oData.GetSize(), c.size) << c.produced << " " << c.taken;
        EXPECT_EQ(stream.GetOutputSkip(), c.skip) << c.produced << " " << c.taken;
        stream.UnlockOutputAudioBuffer();
    }
}

}  // namespace
