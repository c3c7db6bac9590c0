// The OpenAL back end on OpenAL Soft's null output (the tests' environment): its start-up report,
// the choice of sound channels, music streams, movie streams, sample loading and capture.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Sound/OpenAL/ALData.h"
#include "EngineCore/LowLevel/Sound/OpenAL/AudioBackend_OpenAL.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Drives the one global OpenAL back end through its public calls and checks the results from
// outside: return values, log lines and, in places, the AL sources themselves. The small classes
// stand in for what the engine would hand over: a loaded sound, an open music stream and a decoded
// movie. The fixture starts the back end before each of its tests and shuts it down after, so
// state lives from Init to Shutdown. Samples and music play as soon as they are asked for, while
// movie and PCM streams move forward on Update.
typedef std::vector<unsigned char> Bytes;

// A sound that is already loaded: IsLoading is false and FinishLoading succeeds, so the back end
// can play it at once. iSample is the handle that SampleLoad gave out.
class SampleSound : public SNDPlayableSound {
public:
    SampleSound(u32 sample, float length) : iSample(sample), fLength(length) {}
    u32 GetSample() const override { return iSample; }
    float GetLength() const override { return fLength; }
    bool IsLoading() const override { return false; }
    bool FinishLoading() override { return true; }
    u32 iSample;
    float fLength;
};

// Carries the handle from StreamOpen. The handle also picks the channel: stream 1 plays on channel
// 0, stream 4 on channel 3.
class StreamMusic : public SNDPlayableMusic {
public:
    explicit StreamMusic(u32 stream) : iStream(stream) {}
    u32 GetStream() const override { return iStream; }
    u32 iStream;
};

// A movie whose decoder always has the same block of stereo samples ready.
class SteadyMovie : public SNDMovieAudio {
public:
    bool HasAudio() const override { return bHasAudio; }
    bool IsPaused() const override { return bPaused; }
    u32 GetAudioChannelCount() const override { return iChannels; }
    u32 GetAudioFrequency() const override { return 44100; }
    bool IsDecodedAudioBufferReady() const override { return true; }
    // Locks count up and unlocks count down, so zero after some frames means that each lock was
    // given back.
    void LockDecodedAudioBuffer() override { ++iLocks; }
    void UnlockDecodedAudioBuffer() override { --iLocks; }
    // Counts single s16 values, not stereo pairs: 44100 values are 22050 pairs, half a second at
    // 44100 Hz.
    u32 GetDecodedAudioSampleCount() const override { return static_cast<u32>(aSamples.size()); }
    const s16* GetDecodedAudioSamples() const override { return aSamples.data(); }
    // Only counts. The samples stay, so the same block is ready again at once and iClears tells
    // how many blocks were taken.
    void ClearDecodedAudioBuffer() override { ++iClears; }
    bool bHasAudio = true;
    bool bPaused = false;
    // Changes only what the movie reports; aSamples keeps its size and content.
    u32 iChannels = 2;
    int iLocks = 0;
    int iClears = 0;
    // Half a second of stereo silence per buffer.
    std::vector<s16> aSamples = std::vector<s16>(44100, 0);
};

// Gives each test a started back end and collects the handles to give back at the end. A test that
// calls SampleLoad itself must add the handle to aSamples.
class AudioBackendOpenALTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a back end that did
    // not start.
    void SetUp() override { ASSERT_TRUE(oBackend.Init(oCaps)); }
    void TearDown() override {
        // Samples and streams go before Shutdown, while the back end is still up. Some tests end
        // with channels still playing these samples.
        for (u32 sample : aSamples) oBackend.SampleFree(sample);
        CloseStreams();
        oBackend.Shutdown();
    }
    // Music streams read their caller's data until they close.
    void CloseStreams() {
        // Handles start at 1, not 0. The loop also passes slots that were never opened or are
        // closed already.
        for (u32 stream = 1; stream <= AudioBackend_OpenAL::kStreamSlotCount; ++stream) oBackend.StreamClose(stream);
    }
    // Mono 16-bit silence of the given length at 8000 Hz.
    u32 Silence(float seconds) {
        const std::vector<s16> pcm(static_cast<size_t>(seconds * 8000), 0);
        u32 sample = 0;
        // EXPECT and not ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value. The size is in bytes, two for each sample: 0.3 seconds are 2400 samples
        // and 4800 bytes.
        EXPECT_TRUE(oBackend.SampleLoad(sample, pcm.data(), static_cast<u32>(pcm.size() * 2), true, 1, 8000));
        aSamples.push_back(sample);
        return sample;
    }
    // Returns the channel index, or -1 when no channel could be had. No position or velocity is
    // given.
    s32 Play(SampleSound& sound, float priority, bool loop = false) {
        return oBackend.PlaySound(&sound, 1.0f, loop, priority, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f);
    }
    // The stream keeps reading from ogg, so the caller must keep those bytes alive and unchanged
    // until StreamClose.
    bool OpenStream(const Bytes& ogg, u32& stream) {
        return oBackend.StreamOpen(stream, ogg.data(), static_cast<u32>(ogg.size()));
    }

    // A reference to the global object, not a copy: what one test leaves behind would be met by
    // the next.
    AudioBackend_OpenAL& oBackend = oAudioBackend_OpenAL;
    SNDDevice::Caps oCaps;
    std::vector<u32> aSamples;
};

// Uses no fixture, because the log must be recording before Init and must also catch the line from
// Shutdown.
TEST(AudioBackendOpenALStartTest, StartingReportsTheDriverAndItsCapabilities) {
    LogRecorder log;
    SNDDevice::Caps caps;
    // Set to true beforehand, so that the check for false below proves that Init writes the field.
    caps.bASASupported = true;
    ASSERT_TRUE(oAudioBackend_OpenAL.Init(caps));
    EXPECT_EQ(caps.iMusicChannelCount, 2u);
    EXPECT_TRUE(caps.bMusicFromMemory);
    EXPECT_FALSE(caps.bSuspendSupported);
    EXPECT_FALSE(caps.bDecodesSoundFiles);
    EXPECT_FALSE(caps.bASASupported);
    EXPECT_STREQ(oAudioBackend_OpenAL.GetName(), "OpenAL");
    const std::string dashes(44, '-');
    std::vector<std::string> expected = {"7:" + dashes, "7:SND Driver Vendor : OpenAL Community",
                                         "7:SND Driver : OpenAL Soft", "7:SND Driver Version : 1.1 ALSOFT 1.19.1",
                                         "7:SND Output default specifier : OpenAL Soft"};
    // The capture line depends on the machine, so it is expected only when Init reported capture.
    if (caps.bCaptureSupported) expected.push_back("7:SND Capture default specifier : Unknown");
    // The first entry becomes the second line of dashes, the others one line each, such as "7:SND
    // ASA Support : No". The order counts, as the whole log is compared.
    for (const char* line : {"", "ASA", "EFX", "EAX 2.0", "EAX 3.0", "EAX 4.0", "EAX 5.0"}) {
        expected.push_back(line[0] ? "7:SND " + std::string(line) + " Support : No" : "7:" + dashes);
    }
    EXPECT_EQ(log.Get(), expected);

    // No microphone behind the null output, at any rate.
    u32 frequency = 48000;
    EXPECT_FALSE(oAudioBackend_OpenAL.EnableAudioCapture(true, frequency));
    // Switching capture off succeeds even though it was never on.
    EXPECT_TRUE(oAudioBackend_OpenAL.EnableAudioCapture(false, frequency));
    u32 size = 0;
    const void* data = nullptr;
    // With no capture running there is nothing to lock, so the call must answer false.
    EXPECT_FALSE(oAudioBackend_OpenAL.LockCaptureBuffer(size, data));
    EXPECT_FALSE(oAudioBackend_OpenAL.SetGlobalReverbPropertiesByPreset(3));

    log.Clear();
    EXPECT_TRUE(oAudioBackend_OpenAL.Shutdown());
    EXPECT_EQ(log.Get(), std::vector<std::string>({"7:OpenAL did successfully shut down."}));
}

TEST_F(AudioBackendOpenALTest, SoundsTakeFreeChannelsInTurnThenTheOldestOfNoHigherPriority) {
    // At 20 seconds the sound outlasts the test, so channels come free only through StopChannel.
    SampleSound sound(Silence(20.0f), 20.0f);
    // Sounds use channels 16 to 63. ASSERT stops at the first wrong index, since the checks below
    // need all 48 channels taken in this order.
    for (s32 expected = 16; expected < 64; ++expected) ASSERT_EQ(Play(sound, 1.0f), expected);
    // All 48 play at priority 1: a priority-1 sound takes the oldest; a lower one gets nothing.
    EXPECT_EQ(Play(sound, 1.0f), 16);
    // The refused sound changes nothing. Channel 16 was just restarted and is now the youngest, so
    // the next priority-1 sound takes 17.
    EXPECT_EQ(Play(sound, 0.5f), -1);
    EXPECT_EQ(Play(sound, 1.0f), 17);

    // Two channels freed: the search goes on from where it ended and wraps to 16.
    ASSERT_TRUE(oBackend.StopChannel(20));
    ASSERT_TRUE(oBackend.StopChannel(63));
    EXPECT_EQ(Play(sound, 1.0f), 20);
    EXPECT_EQ(Play(sound, 1.0f), 63);
    // Channel 63 was the last one handed out, so finding 16 shows the search going round from the
    // end to the start.
    ASSERT_TRUE(oBackend.StopChannel(16));
    EXPECT_EQ(Play(sound, 1.0f), 16);
}

TEST_F(AudioBackendOpenALTest, LoopingSoundsAreNeverTakenAwayAndAnEarlierCandidateWins) {
    SampleSound sound(Silence(20.0f), 20.0f);
    ASSERT_EQ(Play(sound, 0.5f), 16);
    ASSERT_EQ(Play(sound, 0.2f), 17);
    // The loops have priority 0, lower than any later request, so only the looping can protect
    // them.
    for (s32 expected = 18; expected < 64; ++expected) ASSERT_EQ(Play(sound, 0.0f, true), expected);
    // The scan meets 16 (0.5, older) first; 17 has a lower priority but started later.
    EXPECT_EQ(Play(sound, 1.0f), 16);
    // Channel 16 now holds priority 1 and is out of reach for 0.3; channel 17 at 0.2 is not.
    EXPECT_EQ(Play(sound, 0.3f), 17);
    // 16 holds 1.0 and 17 holds 0.3, both above 0.1. The 46 loops at 0 would qualify by priority,
    // yet none is given up.
    EXPECT_EQ(Play(sound, 0.1f), -1);
    EXPECT_TRUE(oBackend.IsChannelPlaying(40));
    EXPECT_FALSE(oBackend.IsChannelPaused(40));
}

TEST_F(AudioBackendOpenALTest, ChannelSettersAndTheEndOfASound) {
    SampleSound shortSound(Silence(0.3f), 0.3f);
    const s32 index = Play(shortSound, 1.0f);
    ASSERT_EQ(index, 16);
    // A pitch of 0 is raised to 1/32, which is the 0.03125 read back from the source below.
    oBackend.SetChannelPitch(index, 0.0f);
    // A rolloff of 0 makes the source relative to the listener; a value above 0, as 0.5 below,
    // makes it absolute again.
    oBackend.SetChannelRolloffFactor(index, 0.0f);
    ALuint source = 0;
    // The source of channel 16 is the one whose buffer is the sample.
    for (ALuint name = 1; name < 200 && !source; ++name) {
        ALint buffer = 0;
        // Asking alIsSource first keeps alGetSourcei from raising an AL error on names that are no
        // source. The sample handle is compared directly with the AL buffer name.
        if (alIsSource(name)) alGetSourcei(name, AL_BUFFER, &buffer);
        if (static_cast<u32>(buffer) == shortSound.iSample) source = name;
    }
    ASSERT_NE(source, 0u);
    float pitch = 0.0f;
    ALint relative = AL_FALSE;
    alGetSourcef(source, AL_PITCH, &pitch);
    alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    EXPECT_FLOAT_EQ(pitch, 0.03125f);
    EXPECT_EQ(relative, AL_TRUE);
    oBackend.SetChannelRolloffFactor(index, 0.5f);
    alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(relative, AL_FALSE);

    // The sound ends; playing every channel starts it again.
    oBackend.SetChannelPitch(index, 1.0f);
    // OpenAL's mixer plays it out on its own thread: up to a minute.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // At pitch 1 the sound lasts 0.3 seconds; at 1/32 it would need 9.6. The deadline only limits
    // the wait: the ASSERT below reports a sound that never ended.
    while (std::chrono::steady_clock::now() < end && oBackend.IsChannelPlaying(index))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(oBackend.IsChannelPlaying(index));
    EXPECT_FLOAT_EQ(oBackend.GetChannelPlaybackProgress(index), 0.0f);
    EXPECT_TRUE(oBackend.PauseAllChannels(false));
    EXPECT_TRUE(oBackend.IsChannelPlaying(index));
    EXPECT_TRUE(oBackend.PauseChannel(index, true));
    EXPECT_TRUE(oBackend.IsChannelPaused(index));
}

TEST_F(AudioBackendOpenALTest, SamplesLoadFromPCMAndVAGAndReportWhatCannotBeRead) {
    LogRecorder log;
    // 44100 values in two channels at 22050 Hz make exactly one second.
    const std::vector<s16> stereo(2 * 22050, 0);
    u32 sample = 0;
    ASSERT_TRUE(oBackend.SampleLoad(sample, stereo.data(), static_cast<u32>(stereo.size() * 2), true, 2, 22050));
    aSamples.push_back(sample);
    EXPECT_FLOAT_EQ(oBackend.SampleGetLength(sample), 1.0f);

    // 100 blocks of 28 samples, played at 44100 Hz whatever the header says.
    Bytes vag(64, 0);
    std::memcpy(vag.data(), "VAGp", 4);
    // A 64-byte header, then 100 blocks of 16 bytes. The loop below clears the second byte of each
    // block.
    vag.resize(64 + 100 * 16, 0x11);
    for (size_t at = 64; at < vag.size(); at += 16) vag[at + 1] = 0;
    ASSERT_TRUE(oBackend.SampleLoad(sample, vag.data(), static_cast<u32>(vag.size()), false, 0, 0));
    aSamples.push_back(sample);
    // 100 blocks of 28 samples are 2800 samples, about 0.063 seconds.
    EXPECT_FLOAT_EQ(oBackend.SampleGetLength(sample), 2800.0f / 44100.0f);
    EXPECT_TRUE(log.Get().empty());

    struct Case {
        Bytes oData;
        std::vector<std::string> aLog;
    };
    // The header and one block only. With 7 in that block's second byte the load fails, where the
    // same block with 0 there was accepted.
    Bytes silentVAG(vag.begin(), vag.begin() + 80);
    silentVAG[65] = 7;
    const Case cases[] = {
        {Bytes({0xFF, 0xFB, 0x90, 0x00, 1, 2, 3, 4}),
         {"7:MP3 files not supported anymore. Use OGG Vorbis instead.", "1:SND Driver Error : Unsupported file type."}},
        {Bytes({'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'}), {"1:SND Driver Error : Unsupported file type."}},
        {silentVAG, {"1:SND Driver Error : 0"}},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Starts at a value other than 0, to show that a failed load writes 0 to the handle.
        sample = 5;
        EXPECT_FALSE(oBackend.SampleLoad(sample, c.oData.data(), static_cast<u32>(c.oData.size()), false, 0, 0));
        EXPECT_EQ(sample, 0u);
        // The data sizes 8, 9 and 80 differ, so the size printed on failure names the case.
        EXPECT_EQ(log.Get(), c.aLog) << c.oData.size();
    }
    // A null pointer with a size and a valid pointer with size 0 are both refused.
    EXPECT_FALSE(oBackend.SampleLoad(sample, nullptr, 10, true, 1, 8000));
    EXPECT_FALSE(oBackend.SampleLoad(sample, "x", 0, true, 1, 8000));
}

// freealut reads WAV files by their chunk sizes: a file cut anywhere is refused before it reads
// past the end.
TEST_F(AudioBackendOpenALTest, WAVLoadsWholeAndIsRefusedWhenCut) {
    Bytes wav;
    // Needs the sox program. 0.01 seconds at 8000 Hz are 80 samples.
    ASSERT_TRUE(RunTool("sox -n -t wav -r 8000 -c 1 -b 16 - synth 0.01 sine 440", {}, wav));
    u32 sample = 0;
    ASSERT_TRUE(oBackend.SampleLoad(sample, wav.data(), static_cast<u32>(wav.size()), false, 0, 0));
    aSamples.push_back(sample);
    EXPECT_FLOAT_EQ(oBackend.SampleGetLength(sample), 0.01f);
    // Created after the good load, so that the log holds only what the refused files cause.
    LogRecorder log;
    for (size_t length = 1; length < wav.size(); ++length) {
        // Each cut in a block of its own, so that a read past it is caught.
        const Bytes cut(wav.begin(), wav.begin() + length);
        sample = 5;
        EXPECT_FALSE(oBackend.SampleLoad(sample, cut.data(), static_cast<u32>(length), false, 0, 0)) << length;
        EXPECT_EQ(sample, 0u);
    }
    EXPECT_FALSE(log.Get().empty());
    // Chunks in an order freealut does not expect, each file in a block of its own.
    const std::string shapes[] = {std::string("RIFF\x10\0\0\0WAVEdata\x04\0\0\0abcd", 24),
                                  std::string("RIFF\x10\0\0\0WAVEfmt \x02\0\0\0abdata\0\0\0\0", 30),
                                  std::string("RIFF\x10\0\0\0WAVEfmt \xFF\xFF\xFF\xFF", 20)};
    // In turn: data with no fmt chunk before it, a fmt chunk of only 2 bytes, and a fmt chunk that
    // claims 0xFFFFFFFF bytes with none following. The strings are built with explicit lengths, as
    // they would otherwise end at their first zero byte.
    for (const std::string& shape : shapes) {
        const Bytes file(shape.begin(), shape.end());
        EXPECT_FALSE(oBackend.SampleLoad(sample, file.data(), static_cast<u32>(file.size()), false, 0, 0));
    }
}

TEST_F(AudioBackendOpenALTest, MusicStreamsOpenFromOggOnlyAndFillEveryBufferRepeatingAShortPiece) {
    const Bytes ogg = MakeToneOgg(2, 44100, "1");
    ASSERT_FALSE(ogg.empty());
    Bytes wav;
    ASSERT_TRUE(RunTool("sox -n -t wav -r 8000 -c 1 - synth 0.1 sine 440", {}, wav));
    u32 stream = 0;
    // The refused WAV uses up no slot: the first Ogg opened after it still gets handle 1.
    EXPECT_FALSE(OpenStream(wav, stream));
    for (u32 expected = 1; expected <= 16; ++expected) {
        ASSERT_TRUE(OpenStream(ogg, stream));
        EXPECT_EQ(stream, expected);
    }
    // All 16 slots are taken, so a seventeenth stream is refused.
    EXPECT_FALSE(OpenStream(ogg, stream));
    EXPECT_FLOAT_EQ(oBackend.StreamGetLength(3), 1.0f);
    EXPECT_FLOAT_EQ(oBackend.StreamGetLength(17), 0.0f);
    oBackend.StreamClose(3);
    EXPECT_FLOAT_EQ(oBackend.StreamGetLength(3), 0.0f);

    // A second of music is 176400 bytes: the 64 buffers hold it six times over.
    StreamMusic music(1);
    ASSERT_EQ(oBackend.PlayMusic(&music, 1.0f, false, 1.0f, 0.0f), 0);
    EXPECT_TRUE(oBackend.IsChannelPlaying(0));
    const float start = oBackend.GetChannelPlaybackProgress(0);
    // Right after the start, progress already counts one buffer of 16384 bytes: 16384 / 176400 is
    // about 0.093.
    EXPECT_NEAR(start, 16384.0f / 176400.0f, 1e-6);
    StreamMusic middle(2);
    // The last argument is the starting point as a fraction: 0.5 of 176400 bytes is 88200, and the
    // first buffer comes on top, giving about 0.593.
    ASSERT_EQ(oBackend.PlayMusic(&middle, 1.0f, false, 1.0f, 0.5f), 1);
    EXPECT_NEAR(oBackend.GetChannelPlaybackProgress(1), (16384.0f + 88200.0f) / 176400.0f, 1e-6);
    StreamMusic almostStart(4);
    // 0.0000005 of 176400 bytes is less than one byte, so play begins at the very start. Stream 4
    // gets channel 3 although channel 2 is idle.
    ASSERT_EQ(oBackend.PlayMusic(&almostStart, 1.0f, false, 1.0f, 0.0000005f), 3);
    EXPECT_NEAR(oBackend.GetChannelPlaybackProgress(3), 16384.0f / 176400.0f, 1e-6);
    StreamMusic closed(3);
    EXPECT_EQ(oBackend.PlayMusic(&closed, 1.0f, false, 1.0f, 0.0f), -1);

    // Stopping unbinds the stream and rewinds it.
    EXPECT_TRUE(oBackend.StopChannel(1));
    EXPECT_FALSE(oBackend.IsChannelPlaying(1));
    EXPECT_FLOAT_EQ(oBackend.StreamGetCursor(2), 0.0f);
    // Must come before ogg is destroyed at the end of this body; TearDown runs only after that,
    // too late for streams that still read it.
    CloseStreams();
}

TEST_F(AudioBackendOpenALTest, MovieStreamsQueueWhatTheMovieDecodedAndCountItsTime) {
    SteadyMovie silent;
    silent.bHasAudio = false;
    EXPECT_FALSE(oBackend.RegisterMovie(&silent));
    EXPECT_FALSE(oBackend.RegisterMovie(nullptr));
    EXPECT_FALSE(oBackend.RegisterPCMStream(nullptr));
    EXPECT_FLOAT_EQ(oBackend.GetMovieQueuedTime(&silent), 0.0f);

    SteadyMovie movie;
    ASSERT_TRUE(oBackend.RegisterMovie(&movie));
    // Registering alone plays nothing; the first buffers are queued by Update.
    EXPECT_FALSE(oBackend.IsChannelPlaying(0));
    const Vector3 origin = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    // Two buffers a frame.
    for (int frame = 0; frame < 5; ++frame) oBackend.Update(origin, forward, up);
    EXPECT_EQ(movie.iClears, 10);
    EXPECT_EQ(movie.iLocks, 0);
    EXPECT_TRUE(oBackend.IsChannelPlaying(0));
    // Ten buffers of 16384 bytes at 176400 bytes a second (44100 Hz, two channels, two bytes) are
    // about 0.93 seconds.
    EXPECT_NEAR(oBackend.GetMovieQueuedTime(&movie), 10.0f * 16384.0f / (2.0f * 44100.0f * 2.0f), 1e-5);

    movie.bPaused = true;
    // The movie's pause flag reaches the channel through Update, not at the moment it is set.
    oBackend.Update(origin, forward, up);
    EXPECT_TRUE(oBackend.IsChannelPaused(0));
    movie.bPaused = false;
    oBackend.Update(origin, forward, up);
    EXPECT_FALSE(oBackend.IsChannelPaused(0));

    // More than two channels is not played, with a warning each time.
    LogRecorder log;
    SteadyMovie surround;
    surround.iChannels = 6;
    // Registration accepts six channels; the refusal comes in Update, which takes no block from
    // this movie.
    ASSERT_TRUE(oBackend.RegisterMovie(&surround));
    oBackend.Update(origin, forward, up);
    EXPECT_EQ(surround.iClears, 0);
    EXPECT_TRUE(log.Has("0:Too many audio channels (1 or 2 supported)"));

    // Both movies are locals, so they are unregistered before they go out of scope and the back
    // end is left with no pointer to them.
    oBackend.UnregisterMovie(&movie);
    oBackend.UnregisterMovie(&surround);
    EXPECT_FLOAT_EQ(oBackend.GetMovieQueuedTime(&movie), 0.0f);
    EXPECT_FALSE(oBackend.IsChannelPlaying(0));
}

TEST_F(AudioBackendOpenALTest, PCMStreamsAreTakenWholeAndEmptied) {
    SNDAudioBuffer buffer;
    buffer.iFrequency = 8000;
    buffer.iChannelCount = 1;
    ASSERT_TRUE(oBackend.RegisterPCMStream(&buffer));
    const Vector3 origin = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    oBackend.Update(origin, forward, up);
    // An empty buffer starts nothing; the channel begins to play at the first Update that finds
    // data.
    EXPECT_FALSE(oBackend.IsChannelPlaying(0));
    const std::vector<s16> pcm(8000, 0);
    buffer.oData.AddData(static_cast<u32>(pcm.size() * 2), pcm.data());
    oBackend.Update(origin, forward, up);
    EXPECT_EQ(buffer.oData.GetSize(), 0u);
    EXPECT_TRUE(oBackend.IsChannelPlaying(0));
    oBackend.UnregisterPCMStream(&buffer);
    EXPECT_FALSE(oBackend.IsChannelPlaying(0));
}

// A game reset stops every channel: a movie and a PCM stream whose sources still held buffers
// keep playing at the listener without attenuation, as they were registered, and queue again.
TEST_F(AudioBackendOpenALTest, StreamsStoppedWithBuffersQueuedKeepTheirStreamSetUp) {
    SteadyMovie movie;
    ASSERT_TRUE(oBackend.RegisterMovie(&movie));
    SNDAudioBuffer pcm;
    pcm.iFrequency = 8000;
    pcm.iChannelCount = 1;
    ASSERT_TRUE(oBackend.RegisterPCMStream(&pcm));
    const std::vector<s16> block(800, 0);
    const Vector3 origin = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    // The second round repeats all checks on channels that were stopped, without registering the
    // streams again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int frame = 0; frame < 3; ++frame) {
            // 800 samples are a tenth of a second at 8000 Hz. Added on each frame, they leave
            // Update something to queue each time.
            pcm.oData.AddData(static_cast<u32>(block.size() * 2), block.data());
            oBackend.Update(origin, forward, up);
        }
        for (u32 channel = 0; channel < 2; ++channel) {
            // Channel 0 is the movie and channel 1 the PCM stream, in the order they were
            // registered.
            const ALuint source = oALData.aSources[channel].iName;
            ALint queued = 0;
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            // Makes sure that the stop below really meets a source with buffers still queued,
            // which is the case under test.
            EXPECT_GT(queued, 0) << channel;
            EXPECT_TRUE(oBackend.IsChannelPlaying(channel)) << channel;
        }
        // Three frames of two buffers give six, about 0.56 seconds. The same figure in round two
        // shows that StopAllChannels reset the count.
        EXPECT_NEAR(oBackend.GetMovieQueuedTime(&movie), 6.0f * 16384.0f / (2.0f * 44100.0f * 2.0f), 1e-5);
        ASSERT_TRUE(oBackend.StopAllChannels());
        for (u32 channel = 0; channel < 2; ++channel) {
            const ALuint source = oALData.aSources[channel].iName;
            // The starting values differ from the expected ones, so a query that writes nothing
            // can't pass.
            ALint relative = AL_FALSE, queued = -1;
            ALfloat rolloff = -1.0f, gain = -1.0f;
            alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
            alGetSourcef(source, AL_ROLLOFF_FACTOR, &rolloff);
            alGetSourcef(source, AL_GAIN, &gain);
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
            EXPECT_EQ(relative, AL_TRUE) << channel;
            EXPECT_EQ(rolloff, 0.0f) << channel;
            EXPECT_EQ(gain, 1.0f) << channel;
            EXPECT_EQ(queued, 0) << channel;
            EXPECT_FALSE(oBackend.IsChannelPlaying(channel)) << channel;
        }
        EXPECT_FLOAT_EQ(oBackend.GetMovieQueuedTime(&movie), 0.0f);
    }
    // Both streams are locals and must be unregistered before this body ends.
    oBackend.UnregisterMovie(&movie);
    oBackend.UnregisterPCMStream(&pcm);
}

}  // namespace
