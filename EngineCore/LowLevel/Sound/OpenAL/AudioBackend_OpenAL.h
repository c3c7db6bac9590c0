// The built-in audio back end: OpenAL sources as channels (0-15 tied to the stream slots, 16-63
// shared by sounds), queued buffers for music, movie and PCM streams, and microphone capture;
// freealut opens the output and reads sound files that are neither PCM nor VAG.
#pragma once

#include "EngineCore/LowLevel/Sound/SNDAudioBackend.h"

namespace Velmora {
namespace EngineCore {

// Every sound, music, movie and capture request of the device ends here as OpenAL calls, and the
// class has no data members of its own. The stream half keeps its slots and sources in the shared
// oALData, so the members work on common state rather than on the object. Music needs StreamOpen
// first, whose handle PlayMusic then reads from the music object; movies and PCM buffers claim a
// slot when registered and hold it until unregistered. Update has to run regularly, since nothing
// else refills the queue of a stream that is already playing.
class AudioBackend_OpenAL : public SNDDevice::AudioBackend {
public:
    static constexpr u32 kSourceCount = 64;
    // A slot uses the source of the same number: slot 5 plays on source 5, is reported as channel
    // 5 and has music handle 6.
    static constexpr u32 kStreamSlotCount = 16;
    // Must stay a power of two, because the ring indices wrap with a mask of this count minus one.
    static constexpr u32 kStreamBufferCount = 64;
    // In bytes: 16384 of 16-bit stereo are 4096 frames, about 0.09 seconds at 44100 Hz.
    static constexpr u32 kStreamBufferSize = 16384;

    const char* GetName() override { return "OpenAL"; }
    bool Init(SNDDevice::Caps& caps) override;
    bool Shutdown() override;
    void Suspend(bool suspend) override;
    void Update(const Vector3& position, const Vector3& forward, const Vector3& up) override;
    bool LockCaptureBuffer(u32& size, const void*& data) override;
    void UnlockCaptureBuffer() override;
    s32 PlaySound(SNDPlayableSound* sound, float volume, bool loop, float priority, float startProgress,
                  bool fromObject, const Vector3* position, const Vector3* velocity, float rolloffFactor,
                  float referenceDistance) override;
    s32 PlayMusic(SNDPlayableMusic* music, float volume, bool loop, float priority, float startProgress) override;
    bool RegisterMovie(SNDMovieAudio* movie) override;
    void UnregisterMovie(SNDMovieAudio* movie) override;
    bool RegisterPCMStream(SNDAudioBuffer* buffer) override;
    void UnregisterPCMStream(SNDAudioBuffer* buffer) override;
    float GetMovieQueuedTime(SNDMovieAudio* movie) override;
    void SetChannelPosition(u32 index, const Vector3& position) override;
    void SetChannelVelocity(u32 index, const Vector3& velocity) override;
    void SetChannelRolloffFactor(u32 index, float factor) override;
    void SetChannelReferenceDistance(u32 index, float distance) override;
    bool IsChannelPlaying(u32 index) override;
    bool IsChannelPaused(u32 index) override;
    float GetChannelPlaybackProgress(u32 index) override;
    void SetChannelPlaybackProgress(u32 index, float progress) override;
    bool PauseAllChannels(bool pause) override;
    bool PauseChannel(u32 index, bool pause) override;
    bool StopAllChannels() override;
    bool StopChannel(u32 index) override;
    void SetMasterVolume(float volume) override;
    void SetAllChannelsVolume(float volume) override;
    void SetChannelVolume(u32 index, float volume) override;
    void SetChannelPitch(u32 index, float pitch) override;
    void SetChannelLooping(u32 index, bool loop) override;
    bool SampleLoad(u32& sample, const void* data, u32 size, bool raw, u32 channels, u32 frequency) override;
    void SampleFree(u32 sample) override;
    float SampleGetLength(u32 sample) override;
    bool StreamOpen(u32& stream, const void* data, u32 size) override;
    void StreamClose(u32 stream) override;
    float StreamGetLength(u32 stream) override;
    float StreamGetCursor(u32 stream) override;
    bool EnableAudioCapture(bool enable, u32& frequency) override;
    // No reverb is applied here, and false tells the caller so.
    bool SetGlobalReverbPropertiesByPreset(SNDDevice::ReverbPreset) override { return false; }
    void SetGlobalReverbLevel(float) override {}
};

extern AudioBackend_OpenAL oAudioBackend_OpenAL;
// The base class has a protected destructor, so the object cannot be deleted through this pointer.
extern SNDDevice::AudioBackend* const pAudioBackend_OpenAL;

}  // namespace EngineCore
}  // namespace Velmora
