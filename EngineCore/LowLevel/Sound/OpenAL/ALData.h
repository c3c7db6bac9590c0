// The OpenAL back end's state: its sources, stream slots, context and capture device. Only the
// back end's own files include this.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"
#include "EngineCore/LowLevel/Sound/OpenAL/AudioBackend_OpenAL.h"

namespace Velmora {
namespace EngineCore {

// One stream slot: a music decoded from memory, a movie's sound or a PCM stream buffer.
struct ALStream {
    SNDAudioBuffer* pPCMBuffer = nullptr;
    SNDMovieAudio* pMovie = nullptr;
    OGGMemoryFile oFile;
    ALuint aBuffers[AudioBackend_OpenAL::kStreamBufferCount] = {};
    // For a music, the decoded byte position at which each buffer's data starts.
    u32 aBufferCursors[AudioBackend_OpenAL::kStreamBufferCount] = {};
    u32 iTotalLength = 0;
    u32 iWriteIndex = 0;
    u32 iReadIndex = 0;
    s32 iSourceIndex = -1;
    u32 iQueuedCount = 0;

    bool IsMusic() const { return !pPCMBuffer && !pMovie; }
};

struct ALSource {
    ALuint iName = 0;
    // The music stream playing on it, if any.
    ALStream* pStream = nullptr;
    u32 iStartStamp = 0;
    float fPriority = 0.0f;
    bool bValid = false;
};

struct ALData {
    bool bCaptureSupported = false;
    u32 iSourceCount = 0;
    u32 iSearchStart = 16;
    ALSource aSources[AudioBackend_OpenAL::kSourceCount];
    ALStream* aStreams[AudioBackend_OpenAL::kStreamSlotCount] = {};
    ALCcontext* pContext = nullptr;
    ALCdevice* pDevice = nullptr;
    ALCdevice* pCaptureDevice = nullptr;
    Buffer oCaptureBuffer;
};

extern ALData oALData;

// Channels 16 and up are the sounds'.
constexpr u32 kFirstSoundSource = 16;

inline bool IsCreated(u32 index) { return index < AudioBackend_OpenAL::kSourceCount && oALData.aSources[index].bValid; }

// The channel choice for a new sound by priority and age; -1 when none is free or stealable.
s32 OpenAL_GetFreeSource(float priority);
// Stops the channel. A source with buffers still queued is made afresh, a stream slot's with its
// stream set-up.
void OpenAL_StopSource(u32 index);
// A streamed channel plays at the listener, unattenuated, from its queue.
void OpenAL_PrepareStreamSource(ALuint source);
bool OpenAL_UpdateStreamBuffer(ALStream* stream, u32 buffer);
// Stops a slot's stream, deletes its buffers and frees it.
void OpenAL_CloseStreamSlot(u32 slot);

}  // namespace EngineCore
}  // namespace Velmora
