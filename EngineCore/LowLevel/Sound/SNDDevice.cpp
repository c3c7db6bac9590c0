// Sound device: lifecycle, global state, channel handles, volumes and the per-frame update.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <chrono>
#include <thread>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/OpenAL/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Sound/SNDAudioBackend.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Gates and forwards the game's sound calls to a replaceable back end, keeping on this side the
// volumes, the mute and suspend flags and the table of live channel handles. Playing a sound or
// music yields a handle made of the back end's channel index and a serial, and later channel calls
// turn it back into an index only while it is still the one stored for that channel. Most calls do
// nothing, or return a neutral value, unless the device is initialised, not suspended and has a
// back end. The stream lock is shared by the frame update, movies, PCM streams and shutdown,
// because the converter thread calls in as well.
float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
}  // namespace

// The converter thread gets the device's address while the device is still being built, which
// works because its constructor does not start the thread.
SNDDevice::SNDDevice()
    : eDriver(kDriverOpenAL),
      bInitialized(false),
      bSuspended(false),
      bSpatializationEnabled(true),
      bMuted(false),
      fMasterVolume(0.5f),
      fMusicsVolume(1.0f),
      fSoundsVolume(1.0f),
      iNextSerial(1),
      bRecording(false),
      iCaptureFrequency(kDefaultCaptureFrequency),
      fCaptureActivityLevel(0.0f),
      iSpectrumLevelCount(kMaxSpectrumLevelCount),
      pRecordingStream(nullptr),
      pSpectrumTransform(nullptr),
      pSpectrumSampleIter(nullptr),
      fRecordingQuality(0.1f),
      pRecordingStore(nullptr),
      pRecordingStoreUserData(nullptr),
      pBackend(pAudioBackend_OpenAL),
      pCurrentNativeBackend(nullptr),
      oConverterThread(this) {
    ResetChannelStates();
    for (float& level : aSpectrumLevels) level = 0.0f;
    for (SNDNativeBackend*& slot : aNativeBackends) slot = nullptr;
}

// The body runs before any member is destroyed, so the converter thread may still be running
// during Shutdown. The second call to DestroyRecordingStream covers a device that was never
// initialised.
SNDDevice::~SNDDevice() {
    if (bInitialized) Shutdown();
    DestroyRecordingStream();
}

// Without a back end this returns false and the device stays uninitialised, so SetDriver or
// SetBackend can still be called before another try.
bool SNDDevice::Init() {
    if (bInitialized) return true;
    if (pBackend) bInitialized = pBackend->Init(oCaps);
    return bInitialized;
}

// The analyser goes first, and recording and capture are stopped only when the device is not
// suspended. Shutting down a device that is not initialised counts as success.
bool SNDDevice::Shutdown() {
    if (!bInitialized) return true;
    EnableAudioCaptureSpectrumAnalyzer(false);
    if (!bSuspended) {
        StopRecording();
        TurnCaptureOff();
    }
    // The converter thread may still hand its mix over: the back end stops under the stream lock.
    oStreamLock.Lock();
    if (pBackend) pBackend->Shutdown();
    // Cleared while the lock is held, so a RegisterPCMStream waiting for the lock then finds the
    // device inactive and does not reach the stopped back end.
    bInitialized = false;
    oStreamLock.Unlock();
    DestroyRecordingStream();
    return true;
}

void SNDDevice::TurnCaptureOff() {
    if (pBackend) pBackend->EnableAudioCapture(false, iCaptureFrequency);
}

// Choosing driver 0 or 1 also replaces a back end given earlier through SetBackend. Another value
// changes nothing and only tells whether it equals the current driver.
bool SNDDevice::SetDriver(Driver driver) {
    if (bInitialized) return false;
    if (driver == kDriverNone) {
        eDriver = kDriverNone;
        pBackend = nullptr;
        return true;
    }
    if (driver == kDriverOpenAL) {
        eDriver = kDriverOpenAL;
        pBackend = pAudioBackend_OpenAL;
        return true;
    }
    return driver == eDriver;
}

// The driver value is left as it is, so GetDriver does not tell which back end is in use. Null is
// accepted and makes the next Init fail.
bool SNDDevice::SetBackend(AudioBackend* backend) {
    if (bInitialized) return false;
    pBackend = backend;
    return true;
}

// Recording is stopped even on an inactive device; the rest needs an active one. The handles are
// forgotten only if the back end reports its channels stopped. Volumes and the mute flag are not
// touched here.
void SNDDevice::Reset() {
    StopRecording();
    if (!IsActive()) return;
    if (pBackend->StopAllChannels()) ResetChannelStates();
    TurnCaptureOff();
    pBackend->SetGlobalReverbPropertiesByPreset(0);
    pBackend->SetGlobalReverbLevel(0.0f);
}

// The flag is set before the back end suspends and cleared only after it has resumed, so calls
// that test IsActive during either change are turned away.
void SNDDevice::Suspend(bool suspend) {
    if (!bInitialized || !oCaps.bSuspendSupported || suspend == bSuspended) return;
    if (suspend) {
        bSuspended = true;
        if (pBackend) pBackend->Suspend(true);
    } else {
        if (pBackend) pBackend->Suspend(false);
        bSuspended = false;
    }
    Log::Message(Log::kCategorySound, suspend ? "Audio device suspended" : "Audio device resumed");
}

// Muting sends 0 to the back end but leaves fMasterVolume alone. Muted at 0.5 and then set to 0.8,
// the device stays silent, and unmuting sends 0.8.
void SNDDevice::Mute(bool mute) {
    if (!bInitialized || bSuspended || mute == bMuted) return;
    bMuted = mute;
    if (pBackend) pBackend->SetMasterVolume(mute ? 0.0f : fMasterVolume);
}

void SNDDevice::ResetChannelStates() {
    // -1 marks a free slot; 0 would not do, since it is a possible handle for index 0 once the
    // serial bits wrap to zero.
    for (s32& channel : aChannels) channel = -1;
}

// The negative test is needed: -1 & 0xFF is 255, and a free slot 255 holds -1, so -1 would
// otherwise pass as a live handle. A handle replaced by a later one on the same channel no longer
// matches its slot and gives -1.
s32 SNDDevice::ChannelIndex(s32 handle) const {
    if (!IsActive() || handle < 0 || aChannels[handle & 0xFF] != handle) return -1;
    return handle & 0xFF;
}

// Index 3 with serial 1 gives 0x103 (259); the next sound on that channel, with serial 2, gives
// 0x203, and 259 goes stale. The mask keeps 20 serial bits and clears the top four, so handles are
// never negative, and the serial part repeats after 1048576 handles. A failed play (negative
// index) uses up no serial.
s32 SNDDevice::MakeHandle(s32 index) {
    if (index < 0) return -1;
    const s32 handle = static_cast<s32>((static_cast<u32>(index) & 0xFF) | ((iNextSerial << 8) & 0x0FFFFF00u));
    ++iNextSerial;
    aChannels[index & 0xFF] = handle;
    return handle;
}

s32 SNDDevice::Play(SNDPlayableSound* sound, float volume, bool loop, float priority, float startProgress,
                    bool fromObject, const Vector3* position, const Vector3* velocity, float rolloffFactor,
                    float referenceDistance) {
    // The back end is tested only after the wait below, so a loading sound is finished even when
    // nothing can play it. The wait blocks the calling thread.
    if (!bInitialized || bSuspended || !sound) return -1;
    // A sound still decoding is waited for.
    if (sound->IsLoading()) {
        while (!sound->FinishLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!pBackend) return -1;
    // With spatialisation off the back end gets null for position and velocity, whatever the
    // caller passed.
    const bool spatial = bSpatializationEnabled;
    return MakeHandle(pBackend->PlaySound(sound, volume * fSoundsVolume, loop, priority, startProgress, fromObject,
                                          spatial ? position : nullptr, spatial ? velocity : nullptr, rolloffFactor,
                                          referenceDistance));
}

// The music volume is multiplied in at the start, so a later SetMusicsVolume reaches this channel
// only through another SetMusicChannelVolume.
s32 SNDDevice::Play(SNDPlayableMusic* music, float volume, bool loop, float priority, float startProgress) {
    if (!IsActive() || !music) return -1;
    return MakeHandle(pBackend->PlayMusic(music, volume * fMusicsVolume, loop, priority, startProgress));
}

bool SNDDevice::IsChannelPlaying(s32 handle) const {
    const s32 index = ChannelIndex(handle);
    return index >= 0 && pBackend->IsChannelPlaying(index);
}

bool SNDDevice::IsChannelPaused(s32 handle) const {
    const s32 index = ChannelIndex(handle);
    return index >= 0 && pBackend->IsChannelPaused(index);
}

float SNDDevice::GetChannelPlaybackProgress(s32 handle) const {
    const s32 index = ChannelIndex(handle);
    return index >= 0 ? pBackend->GetChannelPlaybackProgress(index) : 0.0f;
}

void SNDDevice::SetChannelPlaybackProgress(s32 handle, float progress) {
    const s32 index = ChannelIndex(handle);
    if (index >= 0) pBackend->SetChannelPlaybackProgress(index, progress);
}

bool SNDDevice::PauseChannel(s32 handle, bool pause) {
    const s32 index = ChannelIndex(handle);
    return index >= 0 && pBackend->PauseChannel(index, pause);
}

// The slot is freed only when the back end confirms the stop; after a refusal the handle stays
// live and can be used again.
bool SNDDevice::StopChannel(s32 handle) {
    const s32 index = ChannelIndex(handle);
    if (index < 0 || !pBackend->StopChannel(index)) return false;
    aChannels[index] = -1;
    return true;
}

void SNDDevice::SetChannelPitch(s32 handle, float pitch) {
    const s32 index = ChannelIndex(handle);
    if (index >= 0) pBackend->SetChannelPitch(index, pitch);
}

void SNDDevice::SetChannelLooping(s32 handle, bool loop) {
    const s32 index = ChannelIndex(handle);
    if (index >= 0) pBackend->SetChannelLooping(index, loop);
}

void SNDDevice::SetSoundChannelVolume(s32 handle, float volume) {
    const s32 index = ChannelIndex(handle);
    if (index >= 0) pBackend->SetChannelVolume(index, volume * fSoundsVolume);
}

void SNDDevice::SetMusicChannelVolume(s32 handle, float volume) {
    const s32 index = ChannelIndex(handle);
    if (index >= 0) pBackend->SetChannelVolume(index, volume * fMusicsVolume);
}

bool SNDDevice::PauseAllChannels(bool pause) { return IsActive() && pBackend->PauseAllChannels(pause); }

// Once the back end has stopped everything, every handle given out before becomes stale.
bool SNDDevice::StopAllChannels() {
    if (!IsActive() || !pBackend->StopAllChannels()) return false;
    ResetChannelStates();
    return true;
}

// The volume goes out as given, without the sound or music factor that the single-channel setters
// apply.
void SNDDevice::SetAllChannelsVolume(float volume) {
    if (IsActive()) pBackend->SetAllChannelsVolume(volume);
}

void SNDDevice::SetMasterVolume(float volume) {
    if (!bInitialized || bSuspended) return;
    fMasterVolume = Clamp01(volume);
    if (!bMuted && pBackend) pBackend->SetMasterVolume(fMasterVolume);
}

// Only stored: this and SetSoundsVolume send nothing to the back end, so channels already playing
// keep their volume.
void SNDDevice::SetMusicsVolume(float volume) {
    if (bInitialized) fMusicsVolume = Clamp01(volume);
}

void SNDDevice::SetSoundsVolume(float volume) {
    if (bInitialized) fSoundsVolume = Clamp01(volume);
}

// With spatialisation off the index is forced to -1, so this and the three setters after it ignore
// even live handles.
void SNDDevice::SetChannelPosition(s32 handle, const Vector3& position) {
    const s32 index = bSpatializationEnabled ? ChannelIndex(handle) : -1;
    if (index >= 0) pBackend->SetChannelPosition(index, position);
}

void SNDDevice::SetChannelVelocity(s32 handle, const Vector3& velocity) {
    const s32 index = bSpatializationEnabled ? ChannelIndex(handle) : -1;
    if (index >= 0) pBackend->SetChannelVelocity(index, velocity);
}

void SNDDevice::SetChannelRolloffFactor(s32 handle, float factor) {
    const s32 index = bSpatializationEnabled ? ChannelIndex(handle) : -1;
    if (index >= 0) pBackend->SetChannelRolloffFactor(index, factor);
}

void SNDDevice::SetChannelReferenceDistance(s32 handle, float distance) {
    const s32 index = bSpatializationEnabled ? ChannelIndex(handle) : -1;
    if (index >= 0) pBackend->SetChannelReferenceDistance(index, distance);
}

// Distances inside the reference count as the reference itself, which gives full gain. With
// reference 10 and rolloff 1, distance 30 is 20 beyond, so the gain is 10 / (10 + 20), about 0.33.
float SNDDevice::ComputeSourceGainFromDistance(float distance, float rolloffFactor, float referenceDistance) {
    const float beyond = (distance > referenceDistance ? distance : referenceDistance) - referenceDistance;
    const float gain = referenceDistance / (referenceDistance + rolloffFactor * beyond);
    return gain < 1.0f ? gain : 1.0f;
}

// Gain 0.25 with reference 10 and rolloff 1 gives (40 - 10) / 1 + 10 = 40. The floor on the gain
// keeps a gain of zero from dividing by zero; rolloffFactor must not be zero.
float SNDDevice::ComputeSourceDistanceFromGain(float gain, float rolloffFactor, float referenceDistance) {
    const float g = gain > 0.000001f ? gain : 0.000001f;
    return (referenceDistance / g - referenceDistance) / rolloffFactor + referenceDistance;
}

bool SNDDevice::SetGlobalReverbPropertiesByPreset(ReverbPreset preset) {
    return IsActive() && pBackend->SetGlobalReverbPropertiesByPreset(preset);
}

void SNDDevice::SetGlobalReverbLevel(float level) {
    if (IsActive()) pBackend->SetGlobalReverbLevel(level);
}

bool SNDDevice::SampleLoad(u32& sample, const String&, const void* data, u32 size, bool raw, u32 channels,
                           u32 frequency) {
    return IsActive() && pBackend->SampleLoad(sample, data, size, raw, channels, frequency);
}

void SNDDevice::SampleFree(u32 sample) {
    if (IsActive()) pBackend->SampleFree(sample);
}

float SNDDevice::SampleGetLength(u32 sample) { return IsActive() ? pBackend->SampleGetLength(sample) : 0.0f; }

bool SNDDevice::StreamOpen(u32& stream, const String&, const void* data, u32 size) {
    return IsActive() && pBackend->StreamOpen(stream, data, size);
}

void SNDDevice::StreamClose(u32 stream) {
    if (IsActive()) pBackend->StreamClose(stream);
}

float SNDDevice::StreamGetLength(u32 stream) { return IsActive() ? pBackend->StreamGetLength(stream) : 0.0f; }

float SNDDevice::StreamGetCursor(u32 stream) { return IsActive() ? pBackend->StreamGetCursor(stream) : 0.0f; }

// Taking the lock that Update holds keeps the back end's movies from changing in the middle of its
// per-frame update.
bool SNDDevice::RegisterMovie(SNDMovieAudio* movie) {
    if (!IsActive() || !movie) return false;
    oStreamLock.Lock();
    const bool result = pBackend->RegisterMovie(movie);
    oStreamLock.Unlock();
    return result;
}

void SNDDevice::UnregisterMovie(SNDMovieAudio* movie) {
    if (!IsActive() || !movie) return;
    oStreamLock.Lock();
    pBackend->UnregisterMovie(movie);
    oStreamLock.Unlock();
}

float SNDDevice::GetMovieQueuedTime(SNDMovieAudio* movie) {
    if (!IsActive()) return 0.0f;
    oStreamLock.Lock();
    const float seconds = pBackend->GetMovieQueuedTime(movie);
    oStreamLock.Unlock();
    return seconds;
}

// Also called from the converter thread: the device's state is read under the stream lock.
bool SNDDevice::RegisterPCMStream(SNDAudioBuffer* buffer) {
    Thread::ScopedLock lock(oStreamLock);
    return IsActive() && pBackend->RegisterPCMStream(buffer);
}

void SNDDevice::UnregisterPCMStream(SNDAudioBuffer* buffer) {
    Thread::ScopedLock lock(oStreamLock);
    if (IsActive()) pBackend->UnregisterPCMStream(buffer);
}

// Passed on in any device state. True does not mean that the stream opened; the converter thread's
// IsStreamRegistered tells that.
bool SNDDevice::RegisterStream(SNDStream* stream) {
    oConverterThread.RegisterStream(stream);
    return true;
}

void SNDDevice::UnregisterStream(SNDStream* stream) { oConverterThread.UnregisterStream(stream); }

void SNDDevice::Update(const Vector3& position, const Vector3& forward, const Vector3& up) {
    if (!IsActive()) return;
    oStreamLock.Lock();
    pBackend->Update(position, forward, up);
    // Captured blocks are taken every frame, so that the capture device never overflows.
    u32 size = 0;
    const void* data = nullptr;
    if (pBackend->LockCaptureBuffer(size, data)) {
        // The chunk is used up before the capture buffer is unlocked. This runs under the stream
        // lock and takes the recording buffer's lock or the recording stream's input lock inside
        // it, so code holding one of those must not then wait for the stream lock.
        TakeCapturedChunk(data, size);
        pBackend->UnlockCaptureBuffer();
    }
    oStreamLock.Unlock();
}

}  // namespace EngineCore
}  // namespace Velmora
