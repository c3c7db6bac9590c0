// The movie resource: an Ogg stream of one Theora video and at most one Vorbis sound, read through
// a streaming file from the pack or from an outside path. The movie player's thread advances its
// clock and decodes frames and sound; the main thread commands it and fetches the texture, which
// shows the last converted frame; the sound device's back end takes the decoded samples.
#pragma once

#include <atomic>

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class MOVPlayerThread;
struct MOVOggState;

class MOVMovie : public Resource, public SNDMovieAudio {
public:
    enum Flags : u32 {
        kFlagPaused = 0x01,
        // Carried out by the next GetTexture.
        kFlagStopRequested = 0x02,
        // A streamed movie waits for more data; its clock is held.
        kFlagStarved = 0x04,
        // The stream has not opened yet; the next texture request retries.
        kFlagWaitingForData = 0x10,
        kFlagColorKey = 0x20,
        // The first texture request starts the movie.
        kFlagStartOnFirstUse = 0x40
    };
    enum StreamKind : u32 { kStreamKindNone = 0, kStreamKindOgg = 1 };

    // A new movie (memory category "Movies"); false with an error logged when out of memory.
    static bool Create(MOVMovie** out);

    MOVMovie();
    // Leaves the player and the sound device, closes the stream, frees the frame and the texture.
    ~MOVMovie() override;

    void Release() override { ReleaseObject(this); }

    // Opens the movie's resource file as an Ogg stream; false, with a warning, when it cannot.
    bool Load() override;
    // Leaves the player and the sound device, closes, frees the frame and texture, then loads.
    bool Reload() override;
    bool Save(const String&) override { return false; }
    // Opens an ".ogg" movie by path ("file://" for an absolute one, else below the work path).
    bool LoadExternal(const String& path);

    // Commands of the main thread.
    bool Play();
    void Pause();
    void Stop();
    // Rewinds to the start, paused; GetTexture calls it for a requested stop.
    void ReallyStop();
    // Carries out pending commands and uploads a newly converted frame; may be null.
    GFXTexture* GetTexture();

    void Lock() { oMovieLock.Lock(); }
    void Unlock() { oMovieLock.Unlock(); }
    bool TryLock() { return oMovieLock.TryLock(); }

    // The sound device's view.
    bool HasAudio() const override { return iStreamKind == kStreamKindOgg && iVorbisHeaders > 0; }
    bool IsPaused() const override { return (GetFlags() & kFlagPaused) != 0; }
    u32 GetAudioChannelCount() const override;
    u32 GetAudioFrequency() const override;
    bool IsDecodedAudioBufferReady() const override;
    void LockDecodedAudioBuffer() override { oAudioLock.Lock(); }
    void UnlockDecodedAudioBuffer() override { oAudioLock.Unlock(); }
    u32 GetDecodedAudioSampleCount() const override { return aDecodedAudio.GetCount(); }
    const s16* GetDecodedAudioSamples() const override { return aDecodedAudio.GetItems(); }
    void ClearDecodedAudioBuffer() override;
    u32 GetAudioMinimalBitRate() const;
    u32 GetAudioNominalBitRate() const;
    u32 GetAudioMaximalBitRate() const;

    // Seconds of the last buffered frame.
    float GetPlaybackCursorInSeconds() const;
    // Share of the file consumed: at most 0.99 until a whole (not streamed) file has ended, then 1.
    float GetPlaybackProgress();
    // How full the stream buffer is; 1 for a file read whole.
    float GetBufferringProgress();

    // The key's alpha is the tolerance of each component.
    void EnableTransparentColorKey(const GFXColor& key);
    // Every texel of the frame becomes opaque again.
    void DisableTransparentColorKey();
    bool IsTransparentColorKeyEnabled() const { return (GetFlags() & kFlagColorKey) != 0; }
    // The last key given, kept while the key is off.
    const GFXColor& GetTransparentColorKey() const { return cColorKey; }

    // The movie thread's steps, under the movie lock.
    bool BufferAndDecodeAudio();
    bool BufferFrame();
    bool DecodeFrame();

    // Makes the texture and the frame buffer for the stream's size and registers the movie.
    bool OnOpenStream();
    bool UploadFrame();
    // A black, opaque frame, uploaded.
    void Clear();

    u32 GetFlags() const { return iMovieFlags.load(std::memory_order_acquire); }
    u32 GetStreamKind() const { return iStreamKind; }
    float GetFrameRate() const { return fFrameRate.load(); }
    // The picture's size; the texture's size is the next powers of two.
    u16 GetFrameWidth() const { return iFrameWidth; }
    u16 GetFrameHeight() const { return iFrameHeight; }
    u16 GetTextureWidth() const { return iTextureWidth; }
    u16 GetTextureHeight() const { return iTextureHeight; }
    const u8* GetPixelBuffer() const { return pPixelBuffer; }
    // The frame buffer holds a converted frame that no texture request has uploaded yet.
    bool IsFrameDecoded() const { return bFrameDecoded.load(std::memory_order_acquire); }
    u32 GetPixelBufferSize() const { return iPixelBufferSize; }
    const String& GetExternalPath() const { return sExternalPath; }

private:
    friend class MOVPlayerThread;

    void SetFlags(u32 bits) { iMovieFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void ClearFlags(u32 bits) { iMovieFlags.fetch_and(~bits, std::memory_order_acq_rel); }
    // Leaves the player and the sound device and frees the stream, frame and texture.
    void ReleaseStream();
    void RegisterEverywhere();
    void UnregisterEverywhere();
    void ResetPlayback();

    // The Ogg stream (MOVMovie_Ogg.cpp).
    bool OGGStreamOpen(const char* path);
    void OGGStreamClose();
    bool OGGStreamBufferAndDecodeAudio();
    bool OGGStreamBufferFrame();
    bool OGGStreamDecodeFrame();
    float OGGStreamGetPlaybackProgress();
    float OGGStreamGetBufferProgress();
    bool OGGOpenHeaders();
    void OGGFinishOpen();
    u32 Feed();
    void RoutePages();
    bool IsStreamed();
    // True when the data has ended (no byte left to read, no packet in either stream); a whole
    // file is then paused at its end, a streamed one starved.
    bool HandleEndOfData();
    // Empties a stream buffer that has been read to its end; true when it did.
    bool DrainIfRead();
    // Drops the bytes already read from a long stream; true when it did.
    bool TrimIfLong();
    u32 BytesBuffered();
    void SetTheoraLevel(s32 level);

    std::atomic<u32> iMovieFlags;
    std::atomic<float> fClock;
    std::atomic<float> fFrameRate;
    float fFrameDuration;
    float fLastUploadClock;
    float fSkipAllowance;
    u32 iSkipCount;
    u16 iFrameWidth, iFrameHeight;
    u16 iTextureWidth, iTextureHeight;
    // The picture's place in the encoded frame, from its top-left.
    u16 iPictureX, iPictureY;
    GFXTexture* pTexture;
    u8* pPixelBuffer;
    u32 iPixelBufferSize;
    bool bFrameBuffered;
    // Hands the frame buffer from the movie thread (after converting) to the main thread.
    std::atomic<bool> bFrameDecoded;
    GFXColor cColorKey;
    u32 iStreamKind;
    Array<s16> aDecodedAudio;
    Thread::Mutex oAudioLock;
    Thread::Mutex oMovieLock;
    MOVOggState* pOgg;
    s32 iTheoraHeaders;
    s32 iVorbisHeaders;
    s32 iHeadersStarted;
    String sExternalPath;
    File oFile;
    u32 iReadPosition;
    s32 iFrameReady;
    std::atomic<double> fVideoTime;
    std::atomic<s32> iConsumedBytes;
    s32 iPPLevelMax, iPPLevel, iPPIncrement;
    std::atomic<s32> iAudioReady;
    double fAudioTime;
};

}  // namespace EngineCore
}  // namespace Velmora
