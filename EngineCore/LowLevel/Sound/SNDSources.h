// What the sound device and its back ends see of the things that make a noise: sounds, musics,
// movies, PCM stream buffers and the audio back ends that native plug-ins offer. The resources and
// the movie player implement these; the device needs nothing else of them.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// A sound resource: one sample, decoded in the background while it loads.
class SNDPlayableSound {
public:
    // The back end's sample handle, 0 when none (the sound then plays silence).
    virtual u32 GetSample() const = 0;
    // Seconds; a play's start progress is a fraction of it.
    virtual float GetLength() const = 0;
    virtual bool IsLoading() const = 0;
    // True once the background decoding has ended and the sample is made.
    virtual bool FinishLoading() = 0;

protected:
    ~SNDPlayableSound() = default;
};

// A music resource: a stream the back end opened when it loaded.
class SNDPlayableMusic {
public:
    // The back end's stream handle, 0 when none.
    virtual u32 GetStream() const = 0;

protected:
    ~SNDPlayableMusic() = default;
};

// A movie's decoded sound, produced on the movie thread under the movie's audio lock.
class SNDMovieAudio {
public:
    // False when the movie has no Vorbis stream.
    virtual bool HasAudio() const = 0;
    virtual bool IsPaused() const = 0;
    virtual u32 GetAudioChannelCount() const = 0;
    virtual u32 GetAudioFrequency() const = 0;
    virtual bool IsDecodedAudioBufferReady() const = 0;
    virtual void LockDecodedAudioBuffer() = 0;
    virtual void UnlockDecodedAudioBuffer() = 0;
    // 16-bit samples, channels interleaved; read under the lock.
    virtual u32 GetDecodedAudioSampleCount() const = 0;
    virtual const s16* GetDecodedAudioSamples() const = 0;
    virtual void ClearDecodedAudioBuffer() = 0;

protected:
    ~SNDMovieAudio() = default;
};

// 16-bit little-endian PCM that a producer appends under the lock and the back end takes whole.
struct SNDAudioBuffer {
    Buffer oData;
    u16 iFrequency = 0;
    u8 iChannelCount = 0;
    Thread::Mutex oMutex;
};

// An audio back end a native plug-in offers: the device only activates and deactivates it.
class SNDNativeBackend {
public:
    virtual const char* GetName() const = 0;
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;

protected:
    ~SNDNativeBackend() = default;
};

// A native plug-in as the device walks it: its audio back ends by index (null ones allowed).
class SNDNativePlugin {
public:
    virtual u32 GetAudioBackendCount() const = 0;
    virtual SNDNativeBackend* GetAudioBackendAt(u32 index) const = 0;

protected:
    ~SNDNativePlugin() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
