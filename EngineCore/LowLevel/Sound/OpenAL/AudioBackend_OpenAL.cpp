// OpenAL back end: start and stop, the sound channels, samples and capture.
#include <AL/alut.h>

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/OpenAL/ALData.h"
#include "Platform/Linux/LinuxSoundOutput.h"

namespace Velmora {
namespace EngineCore {

AudioBackend_OpenAL oAudioBackend_OpenAL;
SNDDevice::AudioBackend* const pAudioBackend_OpenAL = &oAudioBackend_OpenAL;
// The one instance of the state that ALData.h declares for the back end's files.
ALData oALData;

namespace {
const char* const kAudioBackendOpenALSourcePath = "EngineCore/LowLevel/Sound/OpenAL/AudioBackend_OpenAL";
const char* const kDashes = "--------------------------------------------";

const char* OrUnknown(const char* text) { return text ? text : "Unknown"; }
const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// The play counter of the sound channel search.
u32 iSourcesTimestamp = 0;

// Does no range check; the callers test the index with IsCreated first.
ALuint Source(u32 index) { return oALData.aSources[index].iName; }

// The preset AL_INITIAL is what callers see if the query writes nothing, so such a source counts
// as free.
ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// freealut trusts the chunk sizes of a RIFF file and reads chunk after chunk until the sound data:
// a file whose chunks up to the data one do not lie whole inside it is refused before freealut
// reads past its end. Files of other forms pass.
bool RIFFChunksFitData(const u8* bytes, u32 size) {
    if (size < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return true;
    // The chunks start after the 12-byte header: "RIFF", a size and the form type.
    u64 at = 12;
    while (at + 8 <= size) {
        const u8* chunk = bytes + at;
        // The size is little-endian and built byte by byte, so neither alignment nor the host's
        // byte order matters: 24 08 00 00 (hex) gives 0x824, or 2084.
        const u32 chunkSize = static_cast<u32>(chunk[4]) | (static_cast<u32>(chunk[5]) << 8) |
                              (static_cast<u32>(chunk[6]) << 16) | (static_cast<u32>(chunk[7]) << 24);
        // The loop condition guarantees at + 8 <= size, so the subtraction cannot wrap. In a
        // 100-byte file a chunk at 12 may hold at most 80 bytes.
        if (chunkSize > size - at - 8) return false;
        if (std::memcmp(chunk, "data", 4) == 0) return true;
        // RIFF pads odd chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14. The
        // 64-bit position cannot wrap on a huge size.
        at += 8 + static_cast<u64>(chunkSize) + (chunkSize & 1);
    }
    // The chunks ran out before any sound data.
    return false;
}

bool IsLooping(ALuint source) {
    ALint looping = AL_FALSE;
    alGetSourcei(source, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

ALint BufferProperty(ALuint buffer, ALenum property) {
    ALint value = 0;
    alGetBufferi(buffer, property, &value);
    return value;
}

// Every channel count other than 1 gets the stereo format.
ALenum Format16(u32 channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// What a failed sample load reports, by error code (freealut's and OpenAL's).
struct SampleError {
    ALenum iCode;
    const char* szText;
};
const SampleError kSampleErrors[] = {
    {0x200, "SND Driver Error : ALUT ran out of memory."},
    {0x203, "SND Driver Error : ALUT has not been initialised."},
    {0x204, "SND Driver Error : There is no current AL context."},
    {0x205, "SND Driver Error : There was already an AL error on entry to alutCreateBufferFromFileImage."},
    {0x206, "SND Driver Error : There was already an ALC error on entry to alutCreateBufferFromFileImage."},
    {0x20C, "SND Driver Error : There was an error generating an AL buffer."},
    {0x20D, "SND Driver Error : There was an error passing buffer data to AL."},
    {0x20F, "SND Driver Error : Unsupported file type."},
    {0x210, "SND Driver Error : Unsupported mode within an otherwise usable file type."},
    {0x211, "SND Driver Error : The sound data was corrupt or truncated."},
    {0xA001, "SND Driver Error : AL_INVALID_NAME"},
    {0xA002, "SND Driver Error : AL_INVALID_ENUM"},
    {0xA003, "SND Driver Error : AL_INVALID_VALUE"},
    {0xA004, "SND Driver Error : AL_INVALID_OPERATION"},
    {0xA005, "SND Driver Error : AL_OUT_OF_MEMORY"},
};

// Null for a code outside the table; SampleLoad then logs the number itself.
const char* SampleErrorText(ALenum code) {
    for (const SampleError& error : kSampleErrors) {
        if (error.iCode == code) return error.szText;
    }
    return nullptr;
}

// The table reset and the creation of the sources; the last OpenAL error.
ALenum OpenAL_InitStructures() {
    oALData.pCaptureDevice = nullptr;
    oALData.iSourceCount = 0;
    oALData.iSearchStart = kFirstSoundSource;
    for (ALSource& source : oALData.aSources) source = ALSource();
    // Records a previous run left behind belong to a closed output.
    for (ALStream*& stream : oALData.aStreams) Free(stream);
    ALenum error = AL_NO_ERROR;
    for (ALSource& source : oALData.aSources) {
        // Sources are made one at a time, so when the device runs out the earlier ones stay
        // usable. They fill the table from 0 without gaps, which lets the loops over all channels
        // stop at iSourceCount.
        alGenSources(1, &source.iName);
        error = alGetError();
        if (error != AL_NO_ERROR) break;
        source.bValid = true;
        ++oALData.iSourceCount;
    }
    return error;
}

void SetSearchStartAfter(u32 index) {
    // Past the last source the search wraps to the first sound channel, leaving the stream
    // channels out: with 32 sources, 20 is followed by 21 and 31 by 16.
    oALData.iSearchStart = index + 1 >= oALData.iSourceCount ? kFirstSoundSource : index + 1;
}
}  // namespace

// Brings up the output through freealut, fills caps from what the driver reports, logs it and then
// creates the sources. False means that there is no output or that freealut could not start; caps
// is then left as it was.
bool AudioBackend_OpenAL::Init(SNDDevice::Caps& caps) {
    // Without an output OpenAL would try each one and print why each failed.
    if (!Platform::Linux::HasSoundOutput()) {
        Log::Message(Log::kCategorySound, "No sound card and no sound server: the sound is off");
        return false;
    }
    if (!alutInit(nullptr, nullptr)) {
        Log::Warning(Log::kCategorySound, "OpenAL could not be initialized.");
        return false;
    }
    // Drops any stale error, since alGetError reports the first one recorded since the last call.
    alGetError();
    // alutInit made this context current; it is kept because Suspend must be able to bring it
    // back.
    oALData.pContext = alcGetCurrentContext();
    oALData.pDevice = alcGetContextsDevice(oALData.pContext);
    const char* vendor = alGetString(AL_VENDOR);
    const char* renderer = alGetString(AL_RENDERER);
    const char* version = alGetString(AL_VERSION);
    const char* output = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);

    caps = SNDDevice::Caps();
    caps.iMusicChannelCount = 2;
    caps.bMusicFromMemory = true;
    caps.bCaptureSupported = alcIsExtensionPresent(oALData.pDevice, "ALC_EXT_CAPTURE") == ALC_TRUE;
    caps.bEAX20Supported = alIsExtensionPresent("EAX2.0") == AL_TRUE;
    caps.bEAX30Supported = alIsExtensionPresent("EAX3.0") == AL_TRUE;
    caps.bEAX40Supported = alIsExtensionPresent("EAX4.0") == AL_TRUE;
    caps.bEAX50Supported = alIsExtensionPresent("EAX5.0") == AL_TRUE;
    // Kept for EnableAudioCapture, which does not get the caps.
    oALData.bCaptureSupported = caps.bCaptureSupported;

    Log::Message(Log::kCategorySound, kDashes);
    Log::MessageF(Log::kCategorySound, "SND Driver Vendor : %s", OrUnknown(vendor));
    Log::MessageF(Log::kCategorySound, "SND Driver : %s", OrUnknown(renderer));
    Log::MessageF(Log::kCategorySound, "SND Driver Version : %s", OrUnknown(version));
    Log::MessageF(Log::kCategorySound, "SND Output default specifier : %s", OrUnknown(output));
    if (caps.bCaptureSupported) {
        const char* capture = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
        Log::MessageF(Log::kCategorySound, "SND Capture default specifier : %s",
                      capture && capture[0] ? capture : "Unknown");
    }
    Log::Message(Log::kCategorySound, kDashes);
    Log::MessageF(Log::kCategorySound, "SND ASA Support : %s", YesNo(caps.bASASupported));
    Log::MessageF(Log::kCategorySound, "SND EFX Support : %s", YesNo(caps.bEFXSupported));
    Log::MessageF(Log::kCategorySound, "SND EAX 2.0 Support : %s", YesNo(caps.bEAX20Supported));
    Log::MessageF(Log::kCategorySound, "SND EAX 3.0 Support : %s", YesNo(caps.bEAX30Supported));
    Log::MessageF(Log::kCategorySound, "SND EAX 4.0 Support : %s", YesNo(caps.bEAX40Supported));
    Log::MessageF(Log::kCategorySound, "SND EAX 5.0 Support : %s", YesNo(caps.bEAX50Supported));

    // Fewer sources than asked for still make a working back end.
    OpenAL_InitStructures();
    return true;
}

bool AudioBackend_OpenAL::Shutdown() {
    // Stopping comes first, while the sources and their streams still exist, and the sources go
    // before alutExit destroys the context they belong to.
    StopAllChannels();
    for (ALSource& source : oALData.aSources) {
        if (source.bValid) alDeleteSources(1, &source.iName);
        source.bValid = false;
    }
    oALData.iSourceCount = 0;
    // freealut refuses to exit when an OpenAL error is pending, so one left by the deletions is
    // cleared.
    alGetError();
    if (alutExit())
        Log::Message(Log::kCategorySound, "OpenAL did successfully shut down.");
    else
        Log::Warning(Log::kCategorySound, "OpenAL failed to shut down properly.");
    return true;
}

void AudioBackend_OpenAL::Suspend(bool suspend) {
    alGetError();
    if (suspend) {
        // With no context current, OpenAL calls on the channels have no effect until the resume
        // below makes it current again.
        alcMakeContextCurrent(nullptr);
        alcSuspendContext(oALData.pContext);
    } else {
        alcMakeContextCurrent(oALData.pContext);
        alcProcessContext(oALData.pContext);
    }
}

// Moves all samples waiting in the capture device into the shared buffer and lends it out. Returns
// false, with size and data untouched, when capture is off, nothing waits or the memory cannot be
// had.
bool AudioBackend_OpenAL::LockCaptureBuffer(u32& size, const void*& data) {
    if (!oALData.pCaptureDevice) return false;
    ALCint waiting = 0;
    alcGetIntegerv(oALData.pCaptureDevice, ALC_CAPTURE_SAMPLES, 1, &waiting);
    if (waiting < 1) return false;
    Buffer& buffer = oALData.oCaptureBuffer;
    buffer.SetDataSize(0);
    // Capture is mono 16-bit, two bytes a sample: 1000 waiting samples need 2000 bytes.
    if (!buffer.Reserve(static_cast<u32>(waiting) * 2)) return false;
    alcCaptureSamples(oALData.pCaptureDevice, buffer.GetData(), waiting);
    buffer.SetDataSize(static_cast<u32>(waiting) * 2);
    size = buffer.GetSize();
    // The pointer leads into the shared buffer, which the next lock fills again, so the caller
    // must be done with it by then.
    data = buffer.GetData();
    return true;
}

void AudioBackend_OpenAL::UnlockCaptureBuffer() { oALData.oCaptureBuffer.SetDataSize(0); }

// Walks the sound channels once, starting where the last search left off. The first idle one ends
// the walk; until then the best channel to steal is remembered and used if none is idle. The
// chosen channel is stamped with its start order and priority for later searches.
s32 OpenAL_GetFreeSource(float priority) {
    const u32 count = oALData.iSourceCount;
    // With 16 sources or fewer there are stream channels at most and none for sounds.
    if (count <= kFirstSoundSource) return -1;
    const u32 start = oALData.iSearchStart < count ? oALData.iSearchStart : kFirstSoundSource;
    s32 taken = -1;
    s32 best = -1;
    for (u32 step = 0; step < count - kFirstSoundSource && taken < 0; ++step) {
        u32 i = start + step;
        // Wraps within the sound channels: with 32 sources and a start at 30, step 3 gives 33,
        // which becomes 17.
        if (i >= count) i -= count - kFirstSoundSource;
        const ALSource& source = oALData.aSources[i];
        // A looping sound is never free and never taken away.
        if (!source.bValid || IsLooping(source.iName)) continue;
        const ALint state = SourceState(source.iName);
        // A paused channel is not idle, so it can be lost to a sound of equal or higher priority.
        if (state == AL_INITIAL || state == AL_STOPPED) {
            taken = static_cast<s32>(i);
            SetSearchStartAfter(i);
        } else if (priority >= source.fPriority) {
            const ALSource* current = best >= 0 ? &oALData.aSources[best] : nullptr;
            // A candidate replaces the current choice when its priority is no higher and it also
            // started earlier: stamp 4 beats stamp 9 at equal priority.
            if (!current || (source.fPriority <= current->fPriority && source.iStartStamp < current->iStartStamp))
                best = static_cast<s32>(i);
        }
    }
    if (taken < 0) {
        if (best < 0) return -1;
        // Stopping leaves the source idle, as PlaySound needs before it can attach another buffer.
        OpenAL_StopSource(static_cast<u32>(best));
        SetSearchStartAfter(static_cast<u32>(best));
        taken = best;
    }
    ALSource& source = oALData.aSources[taken];
    source.iStartStamp = iSourcesTimestamp++;
    source.fPriority = priority;
    return taken;
}

void OpenAL_StopSource(u32 index) {
    if (!IsCreated(index)) return;
    ALSource& source = oALData.aSources[index];
    // Looping must be cleared as well: IsChannelPlaying reports a looping source as playing in any
    // state, and the search for a free channel passes over it.
    alSourcei(source.iName, AL_LOOPING, AL_FALSE);
    alSourceStop(source.iName);
    // Rewinding puts the source back to AL_INITIAL with its position at the start.
    alSourceRewind(source.iName);
    ALint queued = 0;
    alGetSourcei(source.iName, AL_BUFFERS_QUEUED, &queued);
    // Channels below kStreamSlotCount share their index with a stream slot; for the others there
    // is no slot to look up.
    ALStream* slotStream = index < AudioBackend_OpenAL::kStreamSlotCount ? oALData.aStreams[index] : nullptr;
    if (queued > 0) {
        // A fresh source drops the queue; a stream slot's source plays at the listener again.
        alDeleteSources(1, &source.iName);
        // The new source may have another name and has default gain, pitch and position. Names
        // must therefore be read from the table again after a stop, while the channel index stays
        // the same.
        alGenSources(1, &source.iName);
        source.bValid = alGetError() == AL_NO_ERROR;
        if (source.bValid && slotStream) OpenAL_PrepareStreamSource(source.iName);
    }
    // A music playing here is unbound and rewound; a movie or PCM stream stays on its slot and
    // queues afresh from the next update.
    if (ALStream* stream = source.pStream ? source.pStream : slotStream) {
        // The ring counters must match the emptied queue, or later updates would count buffers
        // that are no longer there.
        stream->iReadIndex = 0;
        stream->iWriteIndex = 0;
        stream->iQueuedCount = 0;
    }
    if (ALStream* stream = source.pStream) {
        stream->iSourceIndex = -1;
        // Decoding starts over, so the music plays from its beginning next time.
        stream->oFile.Rewind();
        source.pStream = nullptr;
    }
}

// Takes a channel, sets each property a former sound may have left on it, and starts it. Returns
// the channel index that the other channel methods take, or -1 when no channel could be had.
s32 AudioBackend_OpenAL::PlaySound(SNDPlayableSound* sound, float volume, bool loop, float priority,
                                   float startProgress, bool, const Vector3* position, const Vector3* velocity,
                                   float rolloffFactor, float referenceDistance) {
    const s32 index = OpenAL_GetFreeSource(priority);
    if (index < 0) return -1;
    ALSource& record = oALData.aSources[index];
    // Makes GetChannelPlaybackProgress measure the sample rather than a music queue.
    record.pStream = nullptr;
    const ALuint source = record.iName;
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    const Vector3& at = position ? *position : origin;
    const Vector3& speed = velocity ? *velocity : origin;
    alSource3f(source, AL_POSITION, at.x, at.y, at.z);
    alSource3f(source, AL_VELOCITY, speed.x, speed.y, speed.z);
    // Without rolloff the position is taken relative to the listener, so a sound given no position
    // stays at the listener wherever that moves.
    alSourcei(source, AL_SOURCE_RELATIVE, rolloffFactor <= 0.000001f ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloffFactor);
    alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
    // OpenAL accepts a new buffer on an initial or stopped source, which is the state
    // OpenAL_GetFreeSource hands out.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(sound->GetSample()));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, volume);
    alSourcef(source, AL_PITCH, 1.0f);
    // An offset set before playing takes effect at the start: a 10-second sound with a
    // startProgress of 0.25 begins at 2.5 seconds.
    alSourcef(source, AL_SEC_OFFSET, sound->GetLength() * startProgress);
    alSourcePlay(source);
    return index;
}

void AudioBackend_OpenAL::SetChannelPosition(u32 index, const Vector3& position) {
    if (IsCreated(index)) alSource3f(Source(index), AL_POSITION, position.x, position.y, position.z);
}

void AudioBackend_OpenAL::SetChannelVelocity(u32 index, const Vector3& velocity) {
    if (IsCreated(index)) alSource3f(Source(index), AL_VELOCITY, velocity.x, velocity.y, velocity.z);
}

void AudioBackend_OpenAL::SetChannelRolloffFactor(u32 index, float factor) {
    if (!IsCreated(index)) return;
    alSourcef(Source(index), AL_ROLLOFF_FACTOR, factor);
    // The same threshold as in PlaySound; the two must agree, or a change of rolloff would treat a
    // sound differently from its start.
    alSourcei(Source(index), AL_SOURCE_RELATIVE, factor <= 0.000001f ? AL_TRUE : AL_FALSE);
}

void AudioBackend_OpenAL::SetChannelReferenceDistance(u32 index, float distance) {
    if (IsCreated(index)) alSourcef(Source(index), AL_REFERENCE_DISTANCE, distance);
}

bool AudioBackend_OpenAL::IsChannelPlaying(u32 index) {
    if (!IsCreated(index)) return false;
    const ALint state = SourceState(Source(index));
    // Paused counts as playing, so a caller does not take a paused sound for a finished one.
    return IsLooping(Source(index)) || state == AL_PLAYING || state == AL_PAUSED;
}

bool AudioBackend_OpenAL::IsChannelPaused(u32 index) {
    return IsCreated(index) && SourceState(Source(index)) == AL_PAUSED;
}

// From 0 to 1 for a sample, by byte offset. A music is measured by decoded bytes instead, and so
// advances one buffer at a time.
float AudioBackend_OpenAL::GetChannelPlaybackProgress(u32 index) {
    if (!IsChannelPlaying(index)) return 0.0f;
    const ALuint source = Source(index);
    if (const ALStream* stream = oALData.aSources[index].pStream) {
        // A queue reports no current buffer: the one being heard is the oldest queued.
        const ALint heard = BufferProperty(stream->aBuffers[stream->iReadIndex], AL_SIZE);
        // The length divides below, so a stream without one reports 0.
        if (stream->iTotalLength == 0) return 0.0f;
        // The end of the buffer being heard counts: one that starts at byte 200000 and holds
        // 50000, of 1000000 in all, gives 0.25.
        return static_cast<float>(heard + static_cast<s64>(stream->aBufferCursors[stream->iReadIndex])) /
               static_cast<float>(stream->iTotalLength);
    }
    ALint offset = 0;
    ALint buffer = 0;
    alGetSourcei(source, AL_BYTE_OFFSET, &offset);
    alGetSourcei(source, AL_BUFFER, &buffer);
    // Buffer 0 means that none is attached; the size of 0 then returns before the division.
    const ALint size = buffer ? BufferProperty(static_cast<ALuint>(buffer), AL_SIZE) : 0;
    if (size <= 0) return 0.0f;
    const float progress = static_cast<float>(offset) / static_cast<float>(size);
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void AudioBackend_OpenAL::SetChannelPlaybackProgress(u32 index, float progress) {
    if (!IsChannelPlaying(index)) return;
    ALint buffer = 0;
    alGetSourcei(Source(index), AL_BUFFER, &buffer);
    const ALint size = buffer ? BufferProperty(static_cast<ALuint>(buffer), AL_SIZE) : 0;
    // Half of an 88200-byte sample gives byte 44100; fractions of a byte are cut off.
    const ALint offset = static_cast<ALint>(std::trunc(static_cast<float>(size) * progress));
    // Progress above 1 is held to the sample's end.
    alSourcei(Source(index), AL_BYTE_OFFSET, offset < size ? offset : size);
}

bool AudioBackend_OpenAL::PauseAllChannels(bool pause) {
    for (u32 i = 0; i < oALData.iSourceCount; ++i) PauseChannel(i, pause);
    return true;
}

bool AudioBackend_OpenAL::PauseChannel(u32 index, bool pause) {
    // An index without a source still counts as success.
    if (!IsCreated(index)) return true;
    if (pause)
        alSourcePause(Source(index));
    else
        alSourcePlay(Source(index));
    return true;
}

bool AudioBackend_OpenAL::StopAllChannels() {
    // The order is free, since each stop touches one channel and the stream bound to it.
    for (u32 i = 0; i < oALData.iSourceCount; ++i) StopChannel(i);
    return true;
}

bool AudioBackend_OpenAL::StopChannel(u32 index) {
    OpenAL_StopSource(index);
    return true;
}

// The listener's gain scales what every source plays, so the channels keep their own volumes.
void AudioBackend_OpenAL::SetMasterVolume(float volume) { alListenerf(AL_GAIN, volume); }

void AudioBackend_OpenAL::SetAllChannelsVolume(float volume) {
    // This takes in the stream channels below 16 too, not just the sounds.
    for (u32 i = 0; i < oALData.iSourceCount; ++i) SetChannelVolume(i, volume);
}

void AudioBackend_OpenAL::SetChannelVolume(u32 index, float volume) {
    if (IsCreated(index)) alSourcef(Source(index), AL_GAIN, volume);
}

void AudioBackend_OpenAL::SetChannelPitch(u32 index, float pitch) {
    // OpenAL wants a pitch above zero, so 0 or a negative value becomes 0.03125, a thirty-second
    // of normal speed.
    if (IsCreated(index)) alSourcef(Source(index), AL_PITCH, pitch > 0.03125f ? pitch : 0.03125f);
}

void AudioBackend_OpenAL::SetChannelLooping(u32 index, bool loop) {
    if (IsCreated(index)) alSourcei(Source(index), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Makes an OpenAL buffer from one of three inputs: raw 16-bit PCM described by channels and
// frequency, a VAG file decoded here, or a file image left to freealut. The last two ignore
// channels and frequency.
bool AudioBackend_OpenAL::SampleLoad(u32& sample, const void* data, u32 size, bool raw, u32 channels, u32 frequency) {
    if (!data || size == 0) return false;
    // Zero marks failure for the shared check at the end. Empty input returns earlier and leaves
    // sample as it was.
    sample = 0;
    const u8* bytes = static_cast<const u8*>(data);
    bool throughALUT = false;
    if (raw) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alIsBuffer(buffer)) {
            // OpenAL copies the data, so the caller may release it afterwards.
            alBufferData(buffer, Format16(channels), data, static_cast<ALsizei>(size), static_cast<ALsizei>(frequency));
            sample = buffer;
        }
    } else if (size >= 4 && bytes[0] == 'V' && bytes[1] == 'A' && bytes[2] == 'G' && bytes[3] == 'p') {
        // At most 3.5 output bytes come of each input byte.
        const u64 capacity = static_cast<u64>(size) * 8;
        // The product is 64-bit because it can pass what u32 holds. From 0x20000000 input bytes
        // on, nothing is allocated and the load fails below.
        u8* pcm = capacity <= 0xFFFFFFFFu
                      ? static_cast<u8*>(Memory::OptimizedMalloc(static_cast<u32>(capacity), Memory::kCategorySounds,
                                                                 kAudioBackendOpenALSourcePath, __LINE__))
                      : nullptr;
        u32 decoded = 0;
        bool unused = false;
        // Decoding to nothing counts as a failure, the same as a decoder error.
        if (pcm && SNDDevice::DecompressVAG(data, size, static_cast<u32>(capacity), pcm, decoded, unused) && decoded) {
            ALuint buffer = 0;
            alGenBuffers(1, &buffer);
            if (alIsBuffer(buffer)) {
                // VAG data is played as mono at 44100 Hz.
                alBufferData(buffer, AL_FORMAT_MONO16, pcm, static_cast<ALsizei>(decoded), 44100);
                sample = buffer;
            }
        }
        // Needed on success and failure alike; OpenAL has its own copy by now. The size must be
        // the one allocated, not the decoded length.
        if (pcm) Memory::OptimizedFree(pcm, static_cast<u32>(capacity));
    } else {
        if (!RIFFChunksFitData(bytes, size)) {
            Log::Warning(Log::kCategoryDebug, "SND Driver Error : Truncated sound file.");
            return false;
        }
        throughALUT = true;
        // Returns 0 on failure, which the check below relies on.
        sample = alutCreateBufferFromFileImage(data, static_cast<ALsizei>(size));
    }
    if (sample != 0) return true;
    // MPEG audio frames begin with the byte 0xFF, so this is a hint rather than proof.
    if (bytes[0] == 0xFF) Log::Warning(Log::kCategorySound, "MP3 files not supported anymore. Use OGG Vorbis instead.");
    // freealut keeps its own error state.
    const ALenum code = throughALUT ? alutGetError() : alGetError();
    if (const char* text = SampleErrorText(code))
        Log::Warning(Log::kCategoryDebug, text);
    else
        Log::WarningF(Log::kCategoryDebug, "SND Driver Error : %d", static_cast<int>(code));
    return false;
}

// Takes the sample off each channel before deleting it, because OpenAL refuses to delete a buffer
// that a source still uses.
void AudioBackend_OpenAL::SampleFree(u32 sample) {
    for (const ALSource& source : oALData.aSources) {
        if (!source.bValid) continue;
        ALint buffer = 0;
        alGetSourcei(source.iName, AL_BUFFER, &buffer);
        if (static_cast<u32>(buffer) != sample) continue;
        // The stop has to come first: the buffer of a playing or paused source cannot be changed.
        alSourceStop(source.iName);
        alSourcei(source.iName, AL_BUFFER, 0);
    }
    const ALuint buffer = sample;
    alDeleteBuffers(1, &buffer);
}

// Length in seconds from the buffer's own properties: 176400 bytes of 16-bit stereo at 44100 Hz
// are 176400 / 2 / 2 / 44100 = 1 second.
float AudioBackend_OpenAL::SampleGetLength(u32 sample) {
    const ALint frequency = BufferProperty(sample, AL_FREQUENCY);
    const ALint size = BufferProperty(sample, AL_SIZE);
    const ALint bits = BufferProperty(sample, AL_BITS);
    const ALint channels = BufferProperty(sample, AL_CHANNELS);
    // Each of these divides below or would give a senseless length. Testing bits / 8 also catches
    // a depth under 8, which rounds to 0.
    if (frequency <= 0 || size <= 0 || bits / 8 <= 0 || channels <= 0) return 0.0f;
    return static_cast<float>(size) / static_cast<float>(bits / 8) / static_cast<float>(channels) /
           static_cast<float>(frequency);
}

// Switches the microphone on or off. On success, frequency holds the rate that was really opened,
// which can differ from the one asked for; on failure it is unchanged.
bool AudioBackend_OpenAL::EnableAudioCapture(bool enable, u32& frequency) {
    if (!oALData.bCaptureSupported) return false;
    // An open device is closed even when enabling, so a second call can change the rate.
    if (oALData.pCaptureDevice) {
        alcCaptureStop(oALData.pCaptureDevice);
        alcCaptureCloseDevice(oALData.pCaptureDevice);
        oALData.pCaptureDevice = nullptr;
        oALData.oCaptureBuffer.Realloc(0);
    }
    if (!enable) return true;
    const char* name = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    // The wanted rate is tried first, then the common ones from high to low until the device
    // accepts one.
    const u32 fallbacks[] = {frequency, 44100, 22050, 11025, 8000, 5000};
    for (const u32 rate : fallbacks) {
        // Mono 16-bit matches the two bytes a sample that LockCaptureBuffer counts on. The 16384
        // samples asked for last about 0.37 seconds at 44100 Hz and 2 seconds at 8000 Hz, so locks
        // must come more often than that.
        oALData.pCaptureDevice = alcCaptureOpenDevice(name, rate, AL_FORMAT_MONO16, 16384);
        if (!oALData.pCaptureDevice) continue;
        frequency = rate;
        alcCaptureStart(oALData.pCaptureDevice);
        return true;
    }
    // Every rate was refused, and pCaptureDevice is null, so LockCaptureBuffer returns false.
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
