// The sound device: the engine's one way to make a noise. It keeps the global audio state and the
// channel handles, and forwards all real work to an audio back end (OpenAL is the one built in).
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace Velmora {
namespace EngineCore {

class FFTransform;
struct FFTSampleIter;

class SNDDevice {
public:
    class AudioBackend;
    // The one-shot worker that decodes an Ogg Vorbis sound while the sound loads.
    class OGGDecompressor;

    // What the back end reports when it starts.
    struct Caps {
        u32 iMusicChannelCount = 0;
        bool bCaptureSupported = false;
        bool bSuspendSupported = false;
        // Music resources hand the back end their whole file; else their name.
        bool bMusicFromMemory = false;
        // Sound resources hand the back end their raw file without decoding Ogg Vorbis themselves.
        bool bDecodesSoundFiles = false;
        bool bEFXSupported = false;
        bool bEAX20Supported = false;
        bool bEAX30Supported = false;
        bool bEAX40Supported = false;
        bool bEAX50Supported = false;
        bool bASASupported = false;
    };

    enum Driver : u32 { kDriverNone = 0, kDriverOpenAL = 1 };
    // 0 kReverbPresetNone to 39 kReverbPresetLargeHall2; handed to the back end unchanged.
    typedef u32 ReverbPreset;

    static constexpr u32 kChannelCount = 256;
    static constexpr u32 kNativeBackendSlotCount = 8;
    static constexpr u32 kDefaultCaptureFrequency = 11025;
    static constexpr u32 kMaxSpectrumLevelCount = 256;

    // Where a music recording goes when it stops: the cache, under the recording's file name.
    typedef bool (*RecordingStoreCallback)(const String& fileName, const Buffer& content, void* userData);

    // Driver 1 with the OpenAL back end; nothing is opened.
    SNDDevice();
    ~SNDDevice();
    SNDDevice(const SNDDevice&) = delete;
    SNDDevice& operator=(const SNDDevice&) = delete;

    // True when already initialised; otherwise the back end's start, false without one.
    bool Init();
    bool Shutdown();
    bool IsInitialized() const { return bInitialized; }
    const Caps& GetCaps() const { return oCaps; }
    Driver GetDriver() const { return eDriver; }
    // Refused once initialised; values above 1 change nothing.
    bool SetDriver(Driver driver);
    // A host's own back end in the place of the driver's (never deleted by the device); refused
    // once initialised.
    bool SetBackend(AudioBackend* backend);
    // A game reset: recording stopped, channels stopped, capture off, no reverb.
    void Reset();
    void Suspend(bool suspend);
    bool IsSuspended() const { return bSuspended; }
    void Mute(bool mute);
    bool IsMuted() const { return bMuted; }
    // No XAudio2 on this platform.
    void* GetXAudio2() const { return nullptr; }
    void ResetChannelStates();

    // Back ends of native plug-ins: 8 slots, at most one of them current (activated only).
    bool RegisterNativePlugin(const SNDNativePlugin* plugin);
    void UnregisterNativePlugin(const SNDNativePlugin* plugin);
    void UnregisterAllNativePlugins();
    bool SetAudioBackend(const char* name);
    u32 GetAudioBackendCount() const;
    const char* GetAudioBackendNameAt(u32 index) const;

    // Channel handles: the back end's index in the low byte, a serial above; -1 for none.
    s32 Play(SNDPlayableSound* sound, float volume, bool loop, float priority, float startProgress, bool fromObject,
             const Vector3* position, const Vector3* velocity, float rolloffFactor, float referenceDistance);
    s32 Play(SNDPlayableMusic* music, float volume, bool loop, float priority, float startProgress);

    bool IsChannelPlaying(s32 handle) const;
    bool IsChannelPaused(s32 handle) const;
    float GetChannelPlaybackProgress(s32 handle) const;
    void SetChannelPlaybackProgress(s32 handle, float progress);
    bool PauseChannel(s32 handle, bool pause);
    bool StopChannel(s32 handle);
    void SetChannelPitch(s32 handle, float pitch);
    void SetChannelLooping(s32 handle, bool loop);
    void SetSoundChannelVolume(s32 handle, float volume);
    void SetMusicChannelVolume(s32 handle, float volume);
    bool PauseAllChannels(bool pause);
    bool StopAllChannels();
    void SetAllChannelsVolume(float volume);

    void SetMasterVolume(float volume);
    void SetMusicsVolume(float volume);
    void SetSoundsVolume(float volume);
    float GetMasterVolume() const { return fMasterVolume; }
    float GetMusicsVolume() const { return fMusicsVolume; }
    float GetSoundsVolume() const { return fSoundsVolume; }

    void EnableAudioSpatialization(bool enable) { bSpatializationEnabled = enable; }
    bool IsAudioSpatializationEnabled() const { return bSpatializationEnabled; }
    void SetChannelPosition(s32 handle, const Vector3& position);
    void SetChannelVelocity(s32 handle, const Vector3& velocity);
    void SetChannelRolloffFactor(s32 handle, float factor);
    void SetChannelReferenceDistance(s32 handle, float distance);
    // The clamped inverse-distance law of the sources, and its inverse beyond the reference distance.
    static float ComputeSourceGainFromDistance(float distance, float rolloffFactor, float referenceDistance);
    static float ComputeSourceDistanceFromGain(float gain, float rolloffFactor, float referenceDistance);
    bool SetGlobalReverbPropertiesByPreset(ReverbPreset preset);
    void SetGlobalReverbLevel(float level);

    // Samples and music streams of the sound resources; the name only serves diagnostics.
    bool SampleLoad(u32& sample, const String& name, const void* data, u32 size, bool raw, u32 channels, u32 frequency);
    void SampleFree(u32 sample);
    float SampleGetLength(u32 sample);
    bool StreamOpen(u32& stream, const String& name, const void* data, u32 size);
    void StreamClose(u32 stream);
    float StreamGetLength(u32 stream);
    float StreamGetCursor(u32 stream);

    // Producers on other threads; all under the stream lock, which Update holds as well.
    bool RegisterMovie(SNDMovieAudio* movie);
    void UnregisterMovie(SNDMovieAudio* movie);
    float GetMovieQueuedTime(SNDMovieAudio* movie);
    bool RegisterPCMStream(SNDAudioBuffer* buffer);
    void UnregisterPCMStream(SNDAudioBuffer* buffer);
    // Live streams run on the device's converter thread; usable in any state.
    bool RegisterStream(SNDStream* stream);
    void UnregisterStream(SNDStream* stream);
    SNDConverterThread& GetConverterThread() { return oConverterThread; }

    // Microphone capture: mono 16-bit PCM taken from the back end each frame (SNDDeviceCapture.cpp).
    bool EnableAudioCapture(bool enable);
    // Rounded down to 44100, 22050, 11025, 8000 or 5000 Hz; applies at the next capture start.
    void SetAudioCaptureFrequency(u32 frequency);
    u32 GetAudioCaptureFrequency() const { return iCaptureFrequency; }
    u32 GetAudioCaptureChannels() const { return 1; }
    float GetAudioCaptureActivityLevel() const { return fCaptureActivityLevel; }
    bool EnableAudioCaptureSpectrumAnalyzer(bool enable);
    bool IsAudioCaptureSpectrumAnalyzerEnabled() const { return pSpectrumTransform != nullptr; }
    void SetAudioCaptureSpectrumLevelCount(u32 count);
    u32 GetAudioCaptureSpectrumLevelCount() const { return iSpectrumLevelCount; }
    // 0 from index 256 on.
    float GetAudioCaptureSpectrumLevelAt(u32 index) const;
    // The activity level and the spectrum levels of one captured chunk.
    void ComputeActivityAndSpectrumLevels(const char* data, u32 bytes);

    // Recording, as a music file in the cache or as a stream diffused to other users
    // (SNDDeviceRecording.cpp).
    void SetRecordingStore(const String& musicExtension, RecordingStoreCallback callback, void* userData);
    void SetRecordingQuality(float quality);
    float GetRecordingQuality() const { return fRecordingQuality; }
    bool StartRecordingAsMusic(const String& name);
    bool StartRecordingAsStream();
    void StopRecording();
    // The recording buffer scaled so that its loudest sample reaches full scale.
    void NormalizeCapturedData();
    // The recording buffer as a mono Ogg Vorbis file in the encoded recording.
    bool VorbisEncodeCapturedData();
    bool IsRecording() const { return bRecording; }
    bool IsRecordingForStream() const { return bRecording && pRecordingStream; }
    const String& GetRecordingName() const { return sRecordingName; }
    const Buffer& GetEncodedRecording() const { return oEncodedRecording; }
    // The recorded bytes: PCM of a music recording, or the ADPCM bytes of a diffused one.
    void LockRecordingBuffer();
    void UnlockRecordingBuffer();
    Buffer* GetRecordingBuffer();
    void ClearRecordingBuffer();

    // Once per game frame with the listener's world position and its forward and up vectors.
    void Update(const Vector3& position, const Vector3& forward, const Vector3& up);

    // Whole-file decoders of the sound resources; usable from any thread. PCM is 16-bit signed
    // little-endian, channels interleaved.
    static bool ReadHeaderInfosOGG(const void* data, u32 size, u32& channels, u32& frequency, float& seconds,
                                   u32& bytes);
    static bool DecompressOGG(const void* data, u32 size, u32 capacity, void* output, u32& decodedSize, bool& tooSmall);
    static bool DecompressVAG(const void* data, u32 size, u32 capacity, void* output, u32& decodedSize, bool& flag);

private:
    bool IsActive() const { return bInitialized && !bSuspended && pBackend; }
    // The back end's index of a live handle; -1 for a stale or negative one, or an inactive device.
    s32 ChannelIndex(s32 handle) const;
    s32 MakeHandle(s32 index);
    void TurnCaptureOff();
    void TakeCapturedChunk(const void* data, u32 size);
    void DestroyRecordingStream();

    Caps oCaps;
    Driver eDriver;
    // Read by the converter thread when it registers its mix.
    std::atomic<bool> bInitialized;
    std::atomic<bool> bSuspended;
    bool bSpatializationEnabled;
    bool bMuted;
    float fMasterVolume;
    float fMusicsVolume;
    float fSoundsVolume;
    s32 aChannels[kChannelCount];
    u32 iNextSerial;
    bool bRecording;
    u32 iCaptureFrequency;
    float fCaptureActivityLevel;
    u32 iSpectrumLevelCount;
    float aSpectrumLevels[kMaxSpectrumLevelCount];
    String sRecordingName;
    SNDStream* pRecordingStream;
    Buffer oRecordingBuffer;
    Thread::Mutex oRecordingBufferLock;
    Buffer oEncodedRecording;
    FFTransform* pSpectrumTransform;
    FFTSampleIter* pSpectrumSampleIter;
    float fRecordingQuality;
    String sMusicExtension;
    RecordingStoreCallback pRecordingStore;
    void* pRecordingStoreUserData;
    Thread::Mutex oStreamLock;
    AudioBackend* pBackend;
    SNDNativeBackend* pCurrentNativeBackend;
    SNDNativeBackend* aNativeBackends[kNativeBackendSlotCount];
    // Last, so that it stops before the rest of the device goes.
    SNDConverterThread oConverterThread;
};

}  // namespace EngineCore
}  // namespace Velmora
