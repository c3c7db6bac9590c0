// OpenAL back end: the 16 stream slots (music from memory, movie sound, PCM streams), their
// buffer queues refilled every frame, and the listener.
#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/OpenAL/ALData.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kAudioBackendOpenALStreamsSourcePath = "EngineCore/LowLevel/Sound/OpenAL/AudioBackend_OpenALStreams";
// Wraps ring indices without a division: with 64 buffers the mask is 63, so index 63 + 1 becomes
// 0.
constexpr u32 kBufferMask = AudioBackend_OpenAL::kStreamBufferCount - 1;
// Bounds the decoding and copying done for one stream in a single update.
constexpr u32 kRefillsPerFrame = 2;

// Handles count from 1, so 0 and anything above 16 give null, as does an empty slot.
ALStream* SlotStream(u32 stream) {
    return stream >= 1 && stream <= AudioBackend_OpenAL::kStreamSlotCount ? oALData.aStreams[stream - 1] : nullptr;
}

// The result is signed so that -1 can report that all slots are taken.
s32 FirstEmptySlot() {
    for (u32 i = 0; i < AudioBackend_OpenAL::kStreamSlotCount; ++i) {
        if (!oALData.aStreams[i]) return static_cast<s32>(i);
    }
    return -1;
}

ALStream* NewStream() {
    ALStream* stream = nullptr;
    if (!Alloc(stream, true, kAudioBackendOpenALStreamsSourcePath, __LINE__, Memory::kCategorySounds)) return nullptr;
    alGenBuffers(AudioBackend_OpenAL::kStreamBufferCount, stream->aBuffers);
    return stream;
}

// Callers pass either a movie or a buffer and null for the other; OpenAL_UpdateStreamBuffer later
// tells the kind of stream by which pointer is set.
bool Register(SNDMovieAudio* movie, SNDAudioBuffer* buffer) {
    const s32 slot = FirstEmptySlot();
    if (slot < 0) return false;
    ALStream* stream = NewStream();
    if (!stream) return false;
    stream->pMovie = movie;
    stream->pPCMBuffer = buffer;
    stream->iSourceIndex = slot;
    oALData.aStreams[slot] = stream;
    const ALuint source = oALData.aSources[slot].iName;
    OpenAL_PrepareStreamSource(source);
    // The source may have played music before, so the volume and pitch left on it are reset.
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    // With nothing queued this leaves it stopped until the next update queues data.
    alSourcePlay(source);
    alSourcePause(source);
    return true;
}

bool FillFromPCM(SNDAudioBuffer* pcm, ALuint buffer) {
    if (pcm->oData.GetSize() == 0) return false;
    pcm->oMutex.Lock();
    if (pcm->iChannelCount > 2) {
        pcm->oMutex.Unlock();
        return false;
    }
    // All pending data goes into one buffer, whatever its size. The lock is held across the call
    // because the producer may be appending from another thread.
    alBufferData(buffer, pcm->iChannelCount == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm->oData.GetData(),
                 static_cast<ALsizei>(pcm->oData.GetSize()), pcm->iFrequency);
    // alBufferData has copied the bytes, so the producer can start again at offset 0; the
    // converter thread's mixer appends at the current size.
    pcm->oData.SetDataSize(0);
    pcm->oMutex.Unlock();
    return true;
}

bool FillFromMovie(SNDMovieAudio* movie, ALuint buffer) {
    if (!movie->IsDecodedAudioBufferReady()) return false;
    movie->LockDecodedAudioBuffer();
    const u32 samples = movie->GetDecodedAudioSampleCount();
    const u32 channels = movie->GetAudioChannelCount();
    bool filled = false;
    if (samples != 0 && channels > 2) {
        Log::Warning(Log::kCategoryNone, "Too many audio channels (1 or 2 supported)");
    } else if (samples != 0) {
        // The count is taken as 16-bit values over all channels, hence two bytes each: 2048
        // samples are 4096 bytes, which in stereo is 1024 frames.
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, movie->GetDecodedAudioSamples(),
                     static_cast<ALsizei>(samples * 2), static_cast<ALsizei>(movie->GetAudioFrequency()));
        movie->ClearDecodedAudioBuffer();
        filled = true;
    }
    movie->UnlockDecodedAudioBuffer();
    return filled;
}

bool FillFromMusic(ALStream* stream, u32 index) {
    u8 staging[AudioBackend_OpenAL::kStreamBufferSize];
    // Taken before the read moves it, so that aBufferCursors holds the position in the data where
    // this buffer begins.
    const u32 cursor = stream->oFile.GetReadCursorInBytes();
    const s32 read = stream->oFile.Read(staging, sizeof(staging));
    if (read <= 0) return false;
    alBufferData(stream->aBuffers[index], stream->oFile.GetChannelCount() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 staging, read, static_cast<ALsizei>(stream->oFile.GetFrequency()));
    stream->aBufferCursors[index] = cursor;
    // Music loops: the end of the data starts it again.
    if (static_cast<u32>(read) < sizeof(staging)) stream->oFile.Rewind();
    return true;
}
}  // namespace

// A zero rolloff keeps distance from changing the volume. Setting buffer 0 detaches whatever the
// source held, which also lets one that played a single static buffer accept a queue. Looping must
// be off, as a looping source does not report its buffers as processed and Update would get none
// back.
void OpenAL_PrepareStreamSource(ALuint source) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
}

// False means the buffer got no new data, so the caller must neither queue it nor advance the
// write index.
bool OpenAL_UpdateStreamBuffer(ALStream* stream, u32 index) {
    if (stream->pPCMBuffer) return FillFromPCM(stream->pPCMBuffer, stream->aBuffers[index]);
    if (stream->pMovie) return FillFromMovie(stream->pMovie, stream->aBuffers[index]);
    return FillFromMusic(stream, index);
}

void OpenAL_CloseStreamSlot(u32 slot) {
    ALStream*& stream = oALData.aStreams[slot];
    if (!stream) return;
    // Stopping comes before the deletion, since OpenAL refuses to delete buffers still attached to
    // a source. An opened stream that was never played has index -1 and no source to stop.
    if (stream->iSourceIndex >= 0) OpenAL_StopSource(static_cast<u32>(stream->iSourceIndex));
    alDeleteBuffers(AudioBackend_OpenAL::kStreamBufferCount, stream->aBuffers);
    if (!stream->pMovie) stream->oFile.Close();
    Free(stream);
}

void AudioBackend_OpenAL::Update(const Vector3& position, const Vector3& forward, const Vector3& up) {
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    for (ALStream* stream : oALData.aStreams) {
        // Music that is open but not yet played has no source index and is passed over.
        if (!stream || stream->iSourceIndex < 0 || !oALData.aSources[stream->iSourceIndex].bValid) continue;
        const u32 index = static_cast<u32>(stream->iSourceIndex);
        const ALuint source = oALData.aSources[index].iName;
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (processed > 0) {
            ALuint done[kStreamBufferCount];
            alSourceUnqueueBuffers(source, processed, done);
            // OpenAL returns buffers in the order they were queued, so moving the index is enough:
            // 62 with 3 processed gives 65 & 63 = 1.
            stream->iReadIndex = (stream->iReadIndex + static_cast<u32>(processed)) & kBufferMask;
        }
        ALint queued = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        // With all 64 queued, the write index names a buffer still in use, which OpenAL would not
        // let be refilled.
        if (queued < static_cast<ALint>(kStreamBufferCount)) {
            // Normally 2, but only 1 when 63 buffers are queued.
            const u32 tries =
                kStreamBufferCount - queued < kRefillsPerFrame ? kStreamBufferCount - queued : kRefillsPerFrame;
            for (u32 i = 0; i < tries; ++i) {
                // The write index stays put on failure, so the same free buffer is offered again
                // on the next try.
                if (!OpenAL_UpdateStreamBuffer(stream, stream->iWriteIndex)) continue;
                alSourceQueueBuffers(source, 1, &stream->aBuffers[stream->iWriteIndex]);
                stream->iWriteIndex = (stream->iWriteIndex + 1) & kBufferMask;
            }
        }
        // Read again to include the buffers just added, as the choice to start the source depends
        // on it.
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        if (stream->pMovie && stream->pMovie->IsPaused()) {
            alSourcePause(source);
        } else if (queued > 0 && (!IsChannelPlaying(index) || (stream->pMovie && IsChannelPaused(index)))) {
            alSourcePlay(source);
        }
        stream->iQueuedCount = static_cast<u32>(queued);
    }
}

s32 AudioBackend_OpenAL::PlayMusic(SNDPlayableMusic* music, float volume, bool, float, float startProgress) {
    const u32 handle = music->GetStream();
    ALStream* stream = SlotStream(handle);
    if (!stream || !IsCreated(handle - 1)) return -1;
    // The slot number doubles as the source index and as the channel returned to the device.
    const u32 slot = handle - 1;
    ALSource& record = oALData.aSources[slot];
    stream->iSourceIndex = static_cast<s32>(slot);
    record.pStream = stream;
    // The fraction becomes a byte offset: 0.25 of 1000000 bytes starts at 250000. At zero the read
    // cursor is left where it is.
    if (startProgress > 0.000001f)
        stream->oFile.SetReadCursorInBytes(static_cast<u32>(static_cast<float>(stream->iTotalLength) * startProgress));
    stream->iReadIndex = 0;
    stream->iWriteIndex = 0;
    stream->iQueuedCount = 0;
    // Fills until the ring is full or the data gives nothing more. Starting from index 0 puts the
    // filled buffers at the front of aBuffers, so one call can queue them all in order.
    while (stream->iQueuedCount < kStreamBufferCount && OpenAL_UpdateStreamBuffer(stream, stream->iWriteIndex)) {
        stream->iWriteIndex = (stream->iWriteIndex + 1) & kBufferMask;
        ++stream->iQueuedCount;
    }
    OpenAL_PrepareStreamSource(record.iName);
    alSourceQueueBuffers(record.iName, static_cast<ALsizei>(stream->iQueuedCount), stream->aBuffers);
    alSourcef(record.iName, AL_GAIN, volume);
    alSourcef(record.iName, AL_PITCH, 1.0f);
    alSourcePlay(record.iName);
    return static_cast<s32>(slot);
}

bool AudioBackend_OpenAL::StreamOpen(u32& stream, const void* data, u32 size) {
    // "OggS" opens every Ogg page; the size test comes first so that memcmp does not read past a
    // shorter block.
    if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0) return false;
    const s32 slot = FirstEmptySlot();
    if (slot < 0) return false;
    ALStream* record = nullptr;
    if (!Alloc(record, true, kAudioBackendOpenALStreamsSourcePath, __LINE__, Memory::kCategorySounds)) return false;
    if (!record->oFile.Open(data, size)) {
        Free(record);
        return false;
    }
    // Generated only once the file has opened, so the failure path above has no buffers to delete.
    alGenBuffers(kStreamBufferCount, record->aBuffers);
    const s32 length = record->oFile.GetLengthInBytes();
    // A length that is zero or negative is stored as 0, which makes any start progress in
    // PlayMusic seek to the beginning.
    record->iTotalLength = length > 0 ? static_cast<u32>(length) : 0;
    // Update skips the stream until PlayMusic gives it a source.
    record->iSourceIndex = -1;
    oALData.aStreams[slot] = record;
    stream = static_cast<u32>(slot) + 1;
    return true;
}

void AudioBackend_OpenAL::StreamClose(u32 stream) {
    if (SlotStream(stream)) OpenAL_CloseStreamSlot(stream - 1);
}

float AudioBackend_OpenAL::StreamGetLength(u32 stream) {
    const ALStream* record = SlotStream(stream);
    return record ? record->oFile.GetLengthInSeconds() : 0.0f;
}

// This is the position of the reader, which runs ahead of what is heard by the buffers still
// queued.
float AudioBackend_OpenAL::StreamGetCursor(u32 stream) {
    const ALStream* record = SlotStream(stream);
    return record ? record->oFile.GetReadCursorInSeconds() : 0.0f;
}

bool AudioBackend_OpenAL::RegisterMovie(SNDMovieAudio* movie) {
    return movie && movie->HasAudio() && Register(movie, nullptr);
}

bool AudioBackend_OpenAL::RegisterPCMStream(SNDAudioBuffer* buffer) { return buffer && Register(nullptr, buffer); }

void AudioBackend_OpenAL::UnregisterMovie(SNDMovieAudio* movie) {
    // The null test matters: music and PCM slots have a null pMovie, so a null argument would
    // match and close them.
    for (u32 i = 0; movie && i < kStreamSlotCount; ++i) {
        if (oALData.aStreams[i] && oALData.aStreams[i]->pMovie == movie) OpenAL_CloseStreamSlot(i);
    }
}

void AudioBackend_OpenAL::UnregisterPCMStream(SNDAudioBuffer* buffer) {
    // Null is rejected for the same reason, as music and movie slots have no PCM buffer.
    for (u32 i = 0; buffer && i < kStreamSlotCount; ++i) {
        if (oALData.aStreams[i] && oALData.aStreams[i]->pPCMBuffer == buffer) OpenAL_CloseStreamSlot(i);
    }
}

float AudioBackend_OpenAL::GetMovieQueuedTime(SNDMovieAudio* movie) {
    for (const ALStream* stream : oALData.aStreams) {
        if (!movie || !stream || stream->pMovie != movie) continue;
        // Bytes per second of 16-bit sound: 2 channels at 48000 Hz give 192000. A rate of 0
        // returns 0 below instead of dividing by it.
        const float rate = static_cast<float>(movie->GetAudioChannelCount() * movie->GetAudioFrequency() * 2);
        return rate > 0.0f ? static_cast<float>(stream->iQueuedCount) * kStreamBufferSize / rate : 0.0f;
    }
    return 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
