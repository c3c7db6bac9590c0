// The sound device over a back end that records what reaches it: driver choice, channel handles,
// volumes, muting and suspending, spatialisation, the distance law, reset and the back ends of
// native plug-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/RecordingAudioBackend.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef std::vector<std::string> Calls;

// A sound without audio data whose loading state the tests set by hand, so they can see how Play
// waits for it.
class SilentSound : public SNDPlayableSound {
public:
    u32 GetSample() const override { return 1; }
    float GetLength() const override { return 1.0f; }
    bool IsLoading() const override { return iFinishCallsLeft != 0; }
    // Finishes on its third call.
    bool FinishLoading() override {
        ++iFinishCalls;
        if (iFinishCallsLeft != 0) --iFinishCallsLeft;
        return iFinishCallsLeft == 0;
    }
    // Calls still needed before loading ends. At 0 the sound counts as loaded, and a test sets it
    // to make Play wait.
    int iFinishCallsLeft = 0;
    int iFinishCalls = 0;
};

class SilentMusic : public SNDPlayableMusic {
public:
    u32 GetStream() const override { return 1; }
};

class SNDDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDevice.SetBackend(&oBackend));
        ASSERT_TRUE(oDevice.Init());
        // Drops the calls made by starting the device, so each test compares its own calls alone.
        oBackend.Take();
    }
    // Passes a position and a velocity with each play. The last two numbers of the recorded
    // "PlaySound" line show whether they reached the back end.
    s32 PlaySound(float volume = 1.0f) {
        return oDevice.Play(&oSound, volume, false, 0.5f, 0.0f, false, &vAt, &vAt, 1.0f, 1.0f);
    }

    RecordingAudioBackend oBackend;
    SNDDevice oDevice;
    SilentSound oSound;
    Vector3 vAt = {1.0f, 2.0f, 3.0f};
};

TEST(SNDDeviceDriverTest, WithoutBackEndNothingStartsAndTheDriverIsFixedOnceStarted) {
    SNDDevice none;
    EXPECT_EQ(none.GetDriver(), SNDDevice::kDriverOpenAL);
    ASSERT_TRUE(none.SetDriver(SNDDevice::kDriverNone));
    // With neither a driver nor a back end, Init fails, and both kinds of play then answer -1,
    // which stands for no handle.
    EXPECT_FALSE(none.Init());
    SilentSound sound;
    SilentMusic music;
    EXPECT_EQ(none.Play(&sound, 1.0f, false, 0.5f, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f), -1);
    EXPECT_EQ(none.Play(&music, 1.0f, false, 0.5f, 0.0f), -1);
    // Unknown drivers only say whether they are the current one.
    EXPECT_FALSE(none.SetDriver(static_cast<SNDDevice::Driver>(5)));
    EXPECT_TRUE(none.SetDriver(SNDDevice::kDriverNone));

    RecordingAudioBackend backend;
    SNDDevice device;
    ASSERT_TRUE(device.SetBackend(&backend));
    ASSERT_TRUE(device.Init());
    EXPECT_FALSE(device.SetDriver(SNDDevice::kDriverOpenAL));
    // Once started, the device refuses even to have its back end taken away, and the play below
    // still works.
    EXPECT_FALSE(device.SetBackend(nullptr));
    EXPECT_GE(device.Play(&sound, 1.0f, false, 0.5f, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f), 0);
    // The flag affects the next Init, so the device already running on this back end is not
    // disturbed.
    backend.bInitResult = false;
    SNDDevice failing;
    failing.SetBackend(&backend);
    EXPECT_FALSE(failing.Init());
    EXPECT_FALSE(failing.IsInitialized());
}

TEST_F(SNDDeviceTest, HandlesGoStaleWhenTheirIndexIsPlayedAgainOrStopped) {
    const s32 first = PlaySound();
    const s32 second = PlaySound();
    ASSERT_GE(first, 0);
    // The low byte of a handle is the back end's channel index. Both plays got index 20, so the
    // handles differ in their upper bits, and that is how the device recognises the older one as
    // stale.
    EXPECT_EQ(first & 0xFF, 20);
    EXPECT_EQ(second & 0xFF, 20);
    EXPECT_NE(first, second);
    oBackend.Take();
    // The first handle reaches nothing any more; the second does.
    EXPECT_FALSE(oDevice.IsChannelPlaying(first));
    EXPECT_FALSE(oDevice.PauseChannel(first, true));
    // Returns nothing, so the empty call list below is the evidence that a stale handle changes no
    // volume. Otherwise it would alter the newer sound on the same index.
    oDevice.SetSoundChannelVolume(first, 1.0f);
    EXPECT_FALSE(oDevice.IsChannelPlaying(-1));
    EXPECT_EQ(oBackend.Take(), Calls());
    EXPECT_TRUE(oDevice.IsChannelPlaying(second));
    EXPECT_FLOAT_EQ(oDevice.GetChannelPlaybackProgress(second), 0.5f);
    EXPECT_TRUE(oDevice.StopChannel(second));
    // Stopping forgets the handle, so the second attempt fails in the device: the list below has a
    // single "StopChannel 20".
    EXPECT_FALSE(oDevice.StopChannel(second));
    EXPECT_EQ(oBackend.Take(), Calls({"IsChannelPlaying 20", "GetChannelPlaybackProgress 20", "StopChannel 20"}));

    // A back end that could not place the play gives no handle.
    oBackend.iNextIndex = -1;
    EXPECT_EQ(PlaySound(), -1);
    // A stop the back end refuses keeps the handle.
    oBackend.iNextIndex = 3;
    const s32 kept = PlaySound();
    oBackend.bStopResult = false;
    EXPECT_FALSE(oDevice.StopChannel(kept));
    EXPECT_FALSE(oDevice.StopAllChannels());
    // A refused stop, for one channel or for all, must not drop the handle, or the sound would go
    // on with no way to reach it.
    EXPECT_TRUE(oDevice.IsChannelPlaying(kept));
}

TEST_F(SNDDeviceTest, ASoundStillDecodingIsWaitedForBeforeItPlays) {
    oSound.iFinishCallsLeft = 3;
    EXPECT_GE(PlaySound(), 0);
    // Play calls FinishLoading until it reports completion and not once more, then places the
    // sound.
    EXPECT_EQ(oSound.iFinishCalls, 3);
}

TEST_F(SNDDeviceTest, VolumesAreClampedAndScaleLaterPlays) {
    oDevice.SetMasterVolume(1.7f);
    EXPECT_FLOAT_EQ(oDevice.GetMasterVolume(), 1.0f);
    oDevice.SetSoundsVolume(0.5f);
    oDevice.SetMusicsVolume(-2.0f);
    EXPECT_FLOAT_EQ(oDevice.GetMusicsVolume(), 0.0f);
    // Sent as 0.8 * 0.5 = 0.4: the volume asked for times the volume for sounds.
    const s32 handle = PlaySound(0.8f);
    SilentMusic music;
    oDevice.SetMusicsVolume(0.25f);
    // Another index than the sound's, so that the recorded volume calls can be told apart.
    oBackend.iNextIndex = 2;
    const s32 musicHandle = oDevice.Play(&music, 0.8f, true, 1.0f, 0.0f);
    // Scaled like the play itself: 0.6 * 0.5 = 0.3 for the sound, and 0.4 * 0.25 = 0.1 for the
    // music below.
    oDevice.SetSoundChannelVolume(handle, 0.6f);
    oDevice.SetMusicChannelVolume(musicHandle, 0.4f);
    // Passed on as 0.9 without either factor, since it covers sounds and music alike.
    oDevice.SetAllChannelsVolume(0.9f);
    // The sound and music factors cause no call of their own. They are applied when a play or a
    // channel volume is sent, so changing one does not touch channels already playing.
    EXPECT_EQ(oBackend.Take(),
              Calls({"SetMasterVolume 1", "PlaySound 0.4 0 1 1", "PlayMusic 0.2", "SetChannelVolume 20 0.3",
                     "SetChannelVolume 2 0.1", "SetAllChannelsVolume 0.9"}));
}

TEST_F(SNDDeviceTest, MutingKeepsTheMasterVolumeForTheEndOfIt) {
    oDevice.Mute(true);
    // Muting again sends nothing: one "SetMasterVolume 0" is recorded for the two calls.
    oDevice.Mute(true);
    // While muted the new volume is stored and readable but held back from the back end, which
    // would otherwise become audible. Ending the mute sends 0.3.
    oDevice.SetMasterVolume(0.3f);
    EXPECT_FLOAT_EQ(oDevice.GetMasterVolume(), 0.3f);
    oDevice.Mute(false);
    EXPECT_EQ(oBackend.Take(), Calls({"SetMasterVolume 0", "SetMasterVolume 0.3"}));
}

TEST_F(SNDDeviceTest, SuspendActsOnlyWithABackEndThatSupportsIt) {
    LogRecorder log;
    oDevice.Suspend(true);
    // This back end does not support suspending, so the request changes no state, makes no call
    // and logs nothing.
    EXPECT_FALSE(oDevice.IsSuspended());
    EXPECT_EQ(oBackend.Take(), Calls());
    EXPECT_TRUE(log.Get().empty());

    RecordingAudioBackend backend;
    backend.bSuspendSupported = true;
    SNDDevice device;
    device.SetBackend(&backend);
    ASSERT_TRUE(device.Init());
    // Taken before suspending, so that the refusal below comes from the suspension and not from a
    // bad handle.
    const s32 handle = device.Play(&oSound, 1.0f, false, 0.5f, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f);
    backend.Take();
    device.Suspend(true);
    EXPECT_TRUE(device.IsSuspended());
    // Suspended: plays, channels, mute and the master volume do nothing; the factors still store.
    EXPECT_EQ(device.Play(&oSound, 1.0f, false, 0.5f, 0.0f, false, nullptr, nullptr, 0.0f, 1.0f), -1);
    EXPECT_FALSE(device.IsChannelPlaying(handle));
    device.Mute(true);
    device.SetMasterVolume(0.1f);
    device.SetSoundsVolume(0.2f);
    // The mute asked for while suspended is dropped, not remembered for the resume.
    EXPECT_FALSE(device.IsMuted());
    EXPECT_FLOAT_EQ(device.GetSoundsVolume(), 0.2f);
    device.Update({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    device.Suspend(false);
    // Just these two calls: the play, the channel query, the mute, the master volume and the
    // update in between did not reach the back end.
    EXPECT_EQ(backend.Take(), Calls({"Suspend 1", "Suspend 0"}));
    EXPECT_EQ(log.Get(), std::vector<std::string>({"7:Audio device suspended", "7:Audio device resumed"}));
}

TEST_F(SNDDeviceTest, WithoutSpatialisationNoPositionReachesTheBackEnd) {
    const s32 handle = PlaySound();
    oDevice.SetChannelPosition(handle, vAt);
    oDevice.SetChannelVelocity(handle, vAt);
    oDevice.SetChannelRolloffFactor(handle, 1.0f);
    oDevice.SetChannelReferenceDistance(handle, 1.0f);
    EXPECT_EQ(oBackend.Take(), Calls({"PlaySound 1 0 1 1", "SetChannelPosition 20", "SetChannelVelocity 20",
                                      "SetChannelRolloffFactor 20", "SetChannelReferenceDistance 20"}));
    // From here on the device swallows the four channel settings, even for a valid handle.
    oDevice.EnableAudioSpatialization(false);
    const s32 flat = PlaySound();
    oDevice.SetChannelPosition(flat, vAt);
    oDevice.SetChannelVelocity(flat, vAt);
    oDevice.SetChannelRolloffFactor(flat, 1.0f);
    oDevice.SetChannelReferenceDistance(flat, 1.0f);
    // The sound still plays, but position and velocity are withheld: the last two numbers go from
    // 1 1 to 0 0.
    EXPECT_EQ(oBackend.Take(), Calls({"PlaySound 1 0 0 0"}));
}

TEST(SNDDeviceDistanceTest, GainFollowsTheClampedInverseDistanceLaw) {
    struct Case {
        float fDistance, fRolloff, fReference, fGain;
    };
    // The gain is reference / (reference + rolloff * (distance - reference)), with the distance
    // raised to at least the reference. Distance 30 with rolloff 2 gives 10 / (10 + 2 * 20) = 0.2,
    // distance 5 counts as 10 and gives 1, and a rolloff of 0 removes all attenuation.
    const Case cases[] = {{5, 1, 10, 1}, {20, 1, 10, 0.5f}, {10, 1, 10, 1}, {30, 2, 10, 0.2f}, {100, 0, 10, 1}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceGainFromDistance(c.fDistance, c.fRolloff, c.fReference), c.fGain)
            << c.fDistance << " " << c.fRolloff;
    }
    // The same law solved for the distance: 10 + 10 * (1 / 0.5 - 1) / 1 = 20. The next one is 10 +
    // 10 * (5 - 1) / 2 = 30.
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(0.5f, 1, 10), 20.0f);
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(0.2f, 2, 10), 30.0f);
    // A gain of 0 is taken as one millionth.
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(0.0f, 1, 1), 1000000.0f);
}

TEST_F(SNDDeviceTest, ResetForgetsTheHandlesOnlyWhenEveryChannelStopped) {
    oBackend.bStopResult = false;
    const s32 handle = PlaySound();
    oBackend.Take();
    oDevice.Reset();
    // A refused stop does not end the reset: capture and reverb are still put back.
    EXPECT_EQ(oBackend.Take(), Calls({"StopAllChannels", "EnableAudioCapture 0 11025",
                                      "SetGlobalReverbPropertiesByPreset 0", "SetGlobalReverbLevel 0"}));
    // The channels may still be sounding, so their handles have to stay usable until a later reset
    // manages to stop them.
    EXPECT_TRUE(oDevice.IsChannelPlaying(handle));
    oBackend.bStopResult = true;
    oDevice.Reset();
    EXPECT_FALSE(oDevice.IsChannelPlaying(handle));
}

TEST_F(SNDDeviceTest, StreamsAndSamplesAreForwardedWithTheStreamsUnderTheLock) {
    u32 sample = 0;
    u32 stream = 0;
    EXPECT_TRUE(oDevice.SampleLoad(sample, String("a"), "abcd", 4, false, 0, 0));
    // The sample number is chosen by the back end and comes back through the first parameter.
    EXPECT_EQ(sample, 7u);
    EXPECT_TRUE(oDevice.StreamOpen(stream, String("a"), "OggS", 4));
    // A null movie is refused in the device: no call for it shows up in the list below.
    EXPECT_FALSE(oDevice.RegisterMovie(nullptr));
    SNDAudioBuffer buffer;
    EXPECT_TRUE(oDevice.RegisterPCMStream(&buffer));
    oDevice.UnregisterPCMStream(&buffer);
    oDevice.Update({1, 2, 3}, {0, 0, -1}, {0, 1, 0});
    // Capture is switched off before the back end is shut down, as the last two recorded calls
    // show.
    oDevice.Shutdown();
    EXPECT_EQ(oBackend.Take(), Calls({"SampleLoad 4 0", "StreamOpen 4", "RegisterPCMStream", "UnregisterPCMStream",
                                      "Update 1 2 3 0 0 -1 0 1 0", "EnableAudioCapture 0 11025", "Shutdown"}));
    EXPECT_FALSE(oDevice.IsInitialized());
    EXPECT_FALSE(oDevice.SampleLoad(sample, String("a"), "abcd", 4, false, 0, 0));
}

// A plug-in offering back ends named "B0", "B1", ...; activation succeeds for the names listed.
class TestPlugin : public SNDNativePlugin {
public:
    class Backend final : public SNDNativeBackend {
    public:
        const char* GetName() const override { return sName.c_str(); }
        // The comma operator logs the attempt first and then returns the outcome, so a failed
        // activation leaves a "+" entry too.
        bool Activate() override { return pLog->push_back("+" + sName), bActivates; }
        void Deactivate() override { pLog->push_back("-" + sName); }
        std::string sName;
        bool bActivates = true;
        std::vector<std::string>* pLog = nullptr;
    };
    // The vector gets its full size at once and does not grow later. The device holds pointers to
    // its elements, so they must not move.
    explicit TestPlugin(u32 count) : aBackends(count) {
        for (u32 i = 0; i < count; ++i) {
            aBackends[i].sName = "B" + std::to_string(i);
            // Points into this very object, so a copied plug-in would go on logging into the one
            // it was copied from.
            aBackends[i].pLog = &aLog;
        }
    }
    u32 GetAudioBackendCount() const override { return static_cast<u32>(aBackends.size()); }
    SNDNativeBackend* GetAudioBackendAt(u32 index) const override { return const_cast<Backend*>(&aBackends[index]); }
    std::vector<Backend> aBackends;
    // Shared by the back ends of the plug-in, which preserves the order of calls across them, such
    // as "-B0" before "+B3".
    std::vector<std::string> aLog;
};

TEST(SNDDeviceNativeBackendsTest, EightSlotsTheFirstRegisteredBecomesCurrent) {
    SNDDevice device;
    TestPlugin plugin(10);
    LogRecorder log;
    // Succeeds although two of the ten back ends find no slot. Those are reported in the log
    // alone.
    EXPECT_TRUE(device.RegisterNativePlugin(&plugin));
    EXPECT_EQ(device.GetAudioBackendCount(), 8u);
    EXPECT_STREQ(device.GetAudioBackendNameAt(7), "B7");
    EXPECT_STREQ(device.GetAudioBackendNameAt(8), "");
    // Registering does not activate: once B0 is current, the other seven are just listed.
    EXPECT_EQ(plugin.aLog, std::vector<std::string>({"+B0"}));
    EXPECT_EQ(log.Get()[0], "0:Registered audio backend: B0");
    EXPECT_EQ(log.Get()[8], "0:Failed to register audio backend: B8");
    EXPECT_EQ(log.Get()[9], "0:Failed to register audio backend: B9");

    // A failed switch leaves none current: the previous one went first.
    plugin.aBackends[3].bActivates = false;
    // B0 is deactivated before B3 is tried, and it is not brought back when B3 fails.
    EXPECT_FALSE(device.SetAudioBackend("B3"));
    // Names are matched with their case, and an unknown one activates nothing: the log has no
    // entry for it.
    EXPECT_FALSE(device.SetAudioBackend("b4"));
    // No "-" entry comes before "+B4", because the failed switch to B3 left nothing to deactivate.
    EXPECT_TRUE(device.SetAudioBackend("B4"));
    EXPECT_TRUE(device.SetAudioBackend(""));
    EXPECT_EQ(plugin.aLog, std::vector<std::string>({"+B0", "-B0", "+B3", "+B4", "-B4"}));

    plugin.aLog.clear();
    ASSERT_TRUE(device.SetAudioBackend("B1"));
    // The current back end belongs to this plug-in, so it is deactivated, once, before its slots
    // are freed. The seven that were not active get no call.
    device.UnregisterNativePlugin(&plugin);
    EXPECT_EQ(device.GetAudioBackendCount(), 0u);
    EXPECT_STREQ(device.GetAudioBackendNameAt(0), "");
    EXPECT_EQ(plugin.aLog, std::vector<std::string>({"+B1", "-B1"}));
}

TEST(SNDDeviceNativeBackendsTest, AFirstBackEndThatWillNotActivateLeavesTheNextToTry) {
    SNDDevice device;
    TestPlugin plugin(2);
    plugin.aBackends[0].bActivates = false;
    device.RegisterNativePlugin(&plugin);
    // B0 was tried and failed, so B1 gets its turn at becoming current. B0 gets no Deactivate,
    // since it did not become active.
    EXPECT_EQ(plugin.aLog, std::vector<std::string>({"+B0", "+B1"}));
    device.UnregisterAllNativePlugins();
    EXPECT_EQ(device.GetAudioBackendCount(), 0u);
    // Unregistering everything also deactivates the current back end, here B1.
    EXPECT_EQ(plugin.aLog.back(), "-B1");
}

}  // namespace
