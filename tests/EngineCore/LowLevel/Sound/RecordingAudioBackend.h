// An audio back end that plays nothing and writes each call it gets, with its arguments, as one
// line ("PlaySound 0.4 loop=0 pos=1"), so that tests read back what the sound device forwarded.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDAudioBackend.h"

namespace Velmora {
namespace Test {

// Stands in for a real audio back end and turns most calls into a line of text in aCalls,
// answering with fixed or preset values. A test sets the answer fields, lets the sound device run,
// then calls Take and compares the lines. Nearly every override goes through Record, which joins
// the name and the chosen arguments with spaces. A few queries and the capture buffer calls leave
// no line, so they can't be checked this way.
class RecordingAudioBackend : public EngineCore::SNDDevice::AudioBackend {
public:
    typedef EngineCore::u32 u32;
    typedef EngineCore::s32 s32;
    typedef EngineCore::Vector3 Vector3;

    // What the next calls answer.
    bool bInitResult = true;
    // Init copies this into the caps, so it must be set before Init is called.
    bool bSuspendSupported = false;
    // The answer of both PlaySound and PlayMusic. It doesn't advance by itself: two sounds get the
    // same index unless the test changes it in between.
    s32 iNextIndex = 20;
    // Answers StopAllChannels and StopChannel alike; the call is recorded even when this is false.
    bool bStopResult = true;
    std::vector<std::string> aCalls;

    // Hands over the lines in the order of the calls and leaves aCalls empty, so the next Take
    // shows only what came after this one.
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(aCalls);
        return calls;
    }

    const char* GetName() override { return "Recording"; }
    bool Init(EngineCore::SNDDevice::Caps& caps) override {
        // The only field of the caps written here; the others keep what the caller put in.
        caps.bSuspendSupported = bSuspendSupported;
        // Record returns nothing, so the comma operator runs it first and then yields the answer.
        // The other one-line overrides use the same form.
        return Record("Init"), bInitResult;
    }
    bool Shutdown() override { return Record("Shutdown"), true; }
    void Suspend(bool suspend) override { Record("Suspend", suspend); }
    void Update(const Vector3& p, const Vector3& f, const Vector3& u) override {
        // Nine numbers in argument order, for example "Update 0 0 0 0 0 -1 0 1 0".
        Record("Update", p.x, p.y, p.z, f.x, f.y, f.z, u.x, u.y, u.z);
    }
    // Leaves both output arguments untouched and records nothing.
    bool LockCaptureBuffer(u32&, const void*&) override { return false; }
    void UnlockCaptureBuffer() override {}
    s32 PlaySound(EngineCore::SNDPlayableSound*, float volume, bool loop, float, float, bool, const Vector3* position,
                  const Vector3* velocity, float, float) override {
        // Position and velocity show only as given or not: volume 0.4, no loop, a position and no
        // velocity give "PlaySound 0.4 0 1 0". Priority and the remaining arguments are left out.
        Record("PlaySound", volume, loop, position != nullptr, velocity != nullptr);
        return iNextIndex;
    }
    s32 PlayMusic(EngineCore::SNDPlayableMusic*, float volume, bool, float, float) override {
        Record("PlayMusic", volume);
        return iNextIndex;
    }
    // The pointer is not recorded, so the line doesn't tell which movie was meant.
    bool RegisterMovie(EngineCore::SNDMovieAudio*) override { return Record("RegisterMovie"), true; }
    void UnregisterMovie(EngineCore::SNDMovieAudio*) override { Record("UnregisterMovie"); }
    bool RegisterPCMStream(EngineCore::SNDAudioBuffer*) override { return Record("RegisterPCMStream"), true; }
    void UnregisterPCMStream(EngineCore::SNDAudioBuffer*) override { Record("UnregisterPCMStream"); }
    float GetMovieQueuedTime(EngineCore::SNDMovieAudio*) override { return Record("GetMovieQueuedTime"), 0.0f; }
    // Only the index is written, here and in the next three setters; the value passed is not.
    void SetChannelPosition(u32 index, const Vector3&) override { Record("SetChannelPosition", index); }
    void SetChannelVelocity(u32 index, const Vector3&) override { Record("SetChannelVelocity", index); }
    void SetChannelRolloffFactor(u32 index, float) override { Record("SetChannelRolloffFactor", index); }
    void SetChannelReferenceDistance(u32 index, float) override { Record("SetChannelReferenceDistance", index); }
    // Playing and paused are both answered with true, whatever was called before.
    bool IsChannelPlaying(u32 index) override { return Record("IsChannelPlaying", index), true; }
    bool IsChannelPaused(u32 index) override { return Record("IsChannelPaused", index), true; }
    float GetChannelPlaybackProgress(u32 index) override { return Record("GetChannelPlaybackProgress", index), 0.5f; }
    void SetChannelPlaybackProgress(u32 index, float progress) override {
        Record("SetChannelPlaybackProgress", index, progress);
    }
    bool PauseAllChannels(bool pause) override { return Record("PauseAllChannels", pause), true; }
    bool PauseChannel(u32 index, bool pause) override { return Record("PauseChannel", index, pause), true; }
    bool StopAllChannels() override { return Record("StopAllChannels"), bStopResult; }
    bool StopChannel(u32 index) override { return Record("StopChannel", index), bStopResult; }
    void SetMasterVolume(float volume) override { Record("SetMasterVolume", volume); }
    void SetAllChannelsVolume(float volume) override { Record("SetAllChannelsVolume", volume); }
    void SetChannelVolume(u32 index, float volume) override { Record("SetChannelVolume", index, volume); }
    void SetChannelPitch(u32 index, float pitch) override { Record("SetChannelPitch", index, pitch); }
    void SetChannelLooping(u32 index, bool loop) override { Record("SetChannelLooping", index, loop); }
    bool SampleLoad(u32& sample, const void*, u32 size, bool raw, u32, u32) override {
        // Each load gets the same handle 7, so a later "SampleFree 7" doesn't tell two samples
        // apart.
        sample = 7;
        return Record("SampleLoad", size, raw), true;
    }
    void SampleFree(u32 sample) override { Record("SampleFree", sample); }
    float SampleGetLength(u32) override { return 0.0f; }
    bool StreamOpen(u32& stream, const void*, u32 size) override {
        // Each stream likewise gets handle 1.
        stream = 1;
        return Record("StreamOpen", size), true;
    }
    void StreamClose(u32 stream) override { Record("StreamClose", stream); }
    float StreamGetLength(u32) override { return 0.0f; }
    float StreamGetCursor(u32) override { return 0.0f; }
    bool EnableAudioCapture(bool enable, u32& frequency) override {
        // Records the frequency as the caller passed it and leaves it unchanged.
        return Record("EnableAudioCapture", enable, frequency), true;
    }
    bool SetGlobalReverbPropertiesByPreset(EngineCore::SNDDevice::ReverbPreset preset) override {
        // The one recorded call with a fixed answer of false.
        return Record("SetGlobalReverbPropertiesByPreset", preset), false;
    }
    void SetGlobalReverbLevel(float level) override { Record("SetGlobalReverbLevel", level); }

private:
    // Writes the name, then a space and the value for each argument; with none, the line is just
    // the name. Booleans come out as 0 or 1 and floats with the stream's default six digits, so
    // StopChannel(20) gives "StopChannel 20".
    template <typename... Args>
    void Record(const char* name, Args... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        aCalls.push_back(line.str());
    }
};

}  // namespace Test
}  // namespace Velmora
