// The contract of an audio back end: everything the sound device forwards. Channel indices are the
// back end's own (0 to 255); the device turns them into handles.
#pragma once

#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

class SNDDevice::AudioBackend {
public:
    virtual const char* GetName() = 0;
    // Opens the output and fills the capabilities; the device is initialised only when true.
    virtual bool Init(Caps& caps) = 0;
    virtual bool Shutdown() = 0;
    // Called only when the capabilities report suspend support.
    virtual void Suspend(bool suspend) = 0;
    // The listener, and the refill of the streamed channels.
    virtual void Update(const Vector3& position, const Vector3& forward, const Vector3& up) = 0;
    // 16-bit mono captured samples, valid until the unlock.
    virtual bool LockCaptureBuffer(u32& size, const void*& data) = 0;
    virtual void UnlockCaptureBuffer() = 0;
    virtual s32 PlaySound(SNDPlayableSound* sound, float volume, bool loop, float priority, float startProgress,
                          bool fromObject, const Vector3* position, const Vector3* velocity, float rolloffFactor,
                          float referenceDistance) = 0;
    virtual s32 PlayMusic(SNDPlayableMusic* music, float volume, bool loop, float priority, float startProgress) = 0;
    virtual bool RegisterMovie(SNDMovieAudio* movie) = 0;
    virtual void UnregisterMovie(SNDMovieAudio* movie) = 0;
    virtual bool RegisterPCMStream(SNDAudioBuffer* buffer) = 0;
    virtual void UnregisterPCMStream(SNDAudioBuffer* buffer) = 0;
    // Seconds of the movie's sound queued and not yet heard.
    virtual float GetMovieQueuedTime(SNDMovieAudio* movie) = 0;
    virtual void SetChannelPosition(u32 index, const Vector3& position) = 0;
    virtual void SetChannelVelocity(u32 index, const Vector3& velocity) = 0;
    virtual void SetChannelRolloffFactor(u32 index, float factor) = 0;
    virtual void SetChannelReferenceDistance(u32 index, float distance) = 0;
    virtual bool IsChannelPlaying(u32 index) = 0;
    virtual bool IsChannelPaused(u32 index) = 0;
    virtual float GetChannelPlaybackProgress(u32 index) = 0;
    virtual void SetChannelPlaybackProgress(u32 index, float progress) = 0;
    virtual bool PauseAllChannels(bool pause) = 0;
    virtual bool PauseChannel(u32 index, bool pause) = 0;
    // True when every channel stopped; the device then forgets all handles.
    virtual bool StopAllChannels() = 0;
    virtual bool StopChannel(u32 index) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetAllChannelsVolume(float volume) = 0;
    virtual void SetChannelVolume(u32 index, float volume) = 0;
    virtual void SetChannelPitch(u32 index, float pitch) = 0;
    virtual void SetChannelLooping(u32 index, bool loop) = 0;
    // Raw 16-bit PCM of the given layout when raw, else an encoded sound file; a non-zero sample.
    virtual bool SampleLoad(u32& sample, const void* data, u32 size, bool raw, u32 channels, u32 frequency) = 0;
    virtual void SampleFree(u32 sample) = 0;
    virtual float SampleGetLength(u32 sample) = 0;
    // A music stream from 1; data lives until the close.
    virtual bool StreamOpen(u32& stream, const void* data, u32 size) = 0;
    virtual void StreamClose(u32 stream) = 0;
    virtual float StreamGetLength(u32 stream) = 0;
    virtual float StreamGetCursor(u32 stream) = 0;
    // The frequency asked for goes in, the one obtained comes out.
    virtual bool EnableAudioCapture(bool enable, u32& frequency) = 0;
    virtual bool SetGlobalReverbPropertiesByPreset(ReverbPreset preset) = 0;
    virtual void SetGlobalReverbLevel(float level) = 0;

protected:
    ~AudioBackend() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
