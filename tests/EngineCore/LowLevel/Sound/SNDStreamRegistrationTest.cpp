// Streams registered and unregistered from two threads while the converter thread runs, stops
// when the registry empties and starts again; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/StreamAudioBackend.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// One speaker's life after another: a voice (decoded and mixed) or a microphone (encoded), fed
// while it runs, then unregistered or simply destroyed.
void RunSpeakers(SNDDevice& device, u32 mode, int count) {
    for (int i = 0; i < count; ++i) {
        auto stream = std::make_unique<SNDStream>();
        stream->SetMode(mode);
        stream->SetAudioChannelCount(1);
        stream->SetAudioFrequency(11025);
        stream->SetAudioEncodeQuality(0.1f);
        device.RegisterStream(stream.get());
        for (int frame = 0; frame < 3; ++frame) {
            if (mode & SNDStream::kModeDecode) {
                AppendInput(*stream, ConstantADPCM(8000, 600));
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            } else {
                AppendInput(*stream, PCMBytes(Tone(440, 11025, 8000, 1200)));
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                // The sender takes what was encoded (a voice's output belongs to the mixer).
                stream->LockOutputAudioBuffer();
                stream->ClearOutputAudioBuffer(stream->GetOutputAudioBuffer()->oData.GetSize());
                stream->UnlockOutputAudioBuffer();
            }
        }
        if (i % 2 == 0) device.UnregisterStream(stream.get());
        // Now and then the registry empties and the thread decides to stop.
        if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

TEST(SNDStreamRegistrationTest, TwoThreadsRegisterWhileTheConverterStopsAndStarts) {
    StreamAudioBackend backend;
    SNDDevice device;
    ASSERT_TRUE(device.SetBackend(&backend));
    ASSERT_TRUE(device.Init());
    std::thread voices(RunSpeakers, std::ref(device), SNDStream::kModeDecode | SNDStream::kModeMix, 60);
    std::thread microphones(RunSpeakers, std::ref(device), SNDStream::kModeEncode, 60);
    voices.join();
    microphones.join();

    SNDConverterThread& thread = device.GetConverterThread();
    EXPECT_EQ(thread.GetMixedStreamCount(), 0u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && thread.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(backend.IsRegistered(thread.GetMixOutput()));

    // A registration after the stop starts the thread again, and the stream is served.
    SNDStream last;
    last.SetMode(SNDStream::kModeDecode | SNDStream::kModeMix);
    last.SetAudioChannelCount(1);
    last.SetAudioFrequency(11025);
    device.RegisterStream(&last);
    EXPECT_TRUE(thread.IsRunning());
    AppendInput(last, ConstantADPCM(8000, 4000));
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(60) && last.GetPlaybackProgress() == 0.0f)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(last.GetPlaybackProgress(), 0.0f);
}

}  // namespace
