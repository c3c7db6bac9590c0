// Movie resource: creation, loading, the main thread's commands, the texture and its frame.
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

#include <cctype>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVFrameConverter.h"
#include "EngineCore/HighLevel/Movie/MOVOggState.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kMOVMovieSourcePath = "EngineCore/HighLevel/Movie/MOVMovie";
const char* const kFileScheme = "file://";

// Rounds up to a power of two: 640 gives 1024, 512 stays 512 and 0 gives 1.
u16 NextPowerOfTwo(u16 value) {
    u32 power = 1;
    while (power < value) power <<= 1;
    return static_cast<u16>(power);
}

// Looked up on each call and possibly null, so the callers test the result before using it.
MOVPlayer* Player() { return Kernel::GetInstance()->GetMOVPlayer(); }
SNDDevice* Sound() { return Kernel::GetInstance()->GetSNDDevice(); }
}  // namespace

bool MOVMovie::Create(MOVMovie** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kMOVMovieSourcePath, __LINE__, Memory::kCategoryMovies)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate movie");
        return false;
    }
    // The constructor cannot report that its decoder state was not allocated, so the pointer is
    // checked here. The half-made movie is released and the caller gets null.
    if (!(*out)->pOgg) {
        (*out)->Release();
        *out = nullptr;
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate movie");
        return false;
    }
    return true;
}

// A new movie is paused but set to start on first use: the first GetTexture clears both flags,
// unless Play, Pause or Stop has decided otherwise before.
MOVMovie::MOVMovie()
    : Resource(kTypeMovie),
      iMovieFlags(kFlagPaused | kFlagStartOnFirstUse),
      fClock(0.0f),
      fFrameRate(0.0f),
      fFrameDuration(0.0f),
      fLastUploadClock(0.0f),
      fSkipAllowance(0.0f),
      iSkipCount(0),
      iFrameWidth(0),
      iFrameHeight(0),
      iTextureWidth(0),
      iTextureHeight(0),
      iPictureX(0),
      iPictureY(0),
      pTexture(nullptr),
      pPixelBuffer(nullptr),
      iPixelBufferSize(0),
      bFrameBuffered(false),
      bFrameDecoded(false),
      iStreamKind(kStreamKindNone),
      pOgg(nullptr),
      iTheoraHeaders(0),
      iVorbisHeaders(0),
      iHeadersStarted(0),
      iReadPosition(0),
      iFrameReady(0),
      fVideoTime(0.0),
      iConsumedBytes(0),
      iPPLevelMax(0),
      iPPLevel(0),
      iPPIncrement(0),
      iAudioReady(0),
      fAudioTime(0.0) {
    // The state starts out zeroed. If the allocation fails pOgg stays null, which Create looks
    // for.
    if (Alloc(pOgg, false, kMOVMovieSourcePath, __LINE__, Memory::kCategoryMovies))
        std::memset(pOgg, 0, sizeof(MOVOggState));
}

MOVMovie::~MOVMovie() {
    // Must come before pOgg is freed, because closing the stream still uses it.
    ReleaseStream();
    if (pOgg) Memory::OptimizedFree(pOgg, sizeof(MOVOggState));
    pOgg = nullptr;
}

void MOVMovie::RegisterEverywhere() {
    if (MOVPlayer* player = Player()) player->RegisterMovie(this);
    if (SNDDevice* sound = Sound()) sound->RegisterMovie(this);
}

// Leaves the sound device first and the player second, the reverse of the registration.
void MOVMovie::UnregisterEverywhere() {
    if (SNDDevice* sound = Sound()) sound->UnregisterMovie(this);
    if (MOVPlayer* player = Player()) player->UnregisterMovie(this);
}

// Returns the movie to having no stream, file, buffer or texture, and may be called when some of
// them were never made. The destructor and Reload both depend on it.
void MOVMovie::ReleaseStream() {
    // Out of the registry, the thread no longer touches the movie.
    UnregisterEverywhere();
    if (iStreamKind == kStreamKindOgg && pOgg) OGGStreamClose();
    if (oFile.IsOpened()) oFile.Close();
    // The allocator is given the size back, so iPixelBufferSize must still be the size of the
    // allocation at this point.
    if (pPixelBuffer) Memory::OptimizedFree(pPixelBuffer, iPixelBufferSize);
    pPixelBuffer = nullptr;
    iPixelBufferSize = 0;
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
    // The decoded frame lived in the buffer just freed, so it must no longer be announced as ready
    // for upload.
    bFrameDecoded.store(false);
    bFrameBuffered = false;
}

bool MOVMovie::Load() {
    // Set before opening and taken back on failure, because the other methods use the stream kind
    // to decide whether there is a stream to work on.
    iStreamKind = kStreamKindOgg;
    if (!OGGStreamOpen(nullptr)) {
        iStreamKind = kStreamKindNone;
        Log::WarningF(Log::kCategoryLoadSave, "Error while opening movie '%s'", GetName().GetText());
        return false;
    }
    if (!OnOpenStream()) return false;
    iFlags &= ~kFlagModified;
    return true;
}

bool MOVMovie::Reload() {
    ReleaseStream();
    return Load() && FinishReload();
}

bool MOVMovie::LoadExternal(const String& path) {
    const u32 length = path.GetCharCount();
    const char* text = path.GetText();
    // Requires a dot followed by exactly three characters: "clip.ogg" has 8 characters and its dot
    // at index 4.
    if (length < 4 || text[length - 4] != '.') return false;
    String resolved;
    if (std::strncmp(text, kFileScheme, std::strlen(kFileScheme)) == 0) {
        // Skips the scheme and takes the rest as it stands; a path without the scheme is appended
        // to the kernel's work path.
        resolved = text + std::strlen(kFileScheme);
    } else {
        resolved = Kernel::GetInstance()->GetWorkPath();
        resolved += path;
    }
    char extension[4] = {};
    // tolower is only defined for unsigned char values and EOF, hence the cast. Folding the case
    // lets "OGG" pass as well as "ogg".
    for (u32 i = 0; i < 3; ++i)
        extension[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[length - 3 + i])));
    if (std::strcmp(extension, "ogg") != 0) {
        Log::WarningF(Log::kCategoryLoadSave, "Error while opening movie '%s' : unsupported file extension.", text);
        return false;
    }
    iStreamKind = kStreamKindOgg;
    // Kept so that ReallyStop and GetTexture can open the same file again later.
    sExternalPath = resolved;
    if (!OGGStreamOpen(resolved.GetText())) {
        iStreamKind = kStreamKindNone;
        Log::WarningF(Log::kCategoryLoadSave, "Error while opening movie '%s'", text);
        return false;
    }
    return OnOpenStream();
}

// Changes flags only; a stop that was requested earlier stays pending, and the movie then rewinds
// and goes on playing.
bool MOVMovie::Play() {
    ClearFlags(kFlagPaused | kFlagStartOnFirstUse);
    return true;
}

void MOVMovie::Pause() {
    SetFlags(kFlagPaused);
    // Without this the next GetTexture would see the start-on-first-use flag and lift the pause.
    ClearFlags(kFlagStartOnFirstUse);
}

// Only asks for the stop. The stream is rewound by ReallyStop when GetTexture is next called.
void MOVMovie::Stop() {
    SetFlags(kFlagPaused | kFlagStopRequested);
    ClearFlags(kFlagStartOnFirstUse);
}

// Sets clocks, frame rate and frame flags back to the start. ReallyStop calls it with the movie's
// lock held, since the player thread works with the same state.
void MOVMovie::ResetPlayback() {
    fClock.store(0.0f);
    fLastUploadClock = 0.0f;
    fSkipAllowance = 0.0f;
    fFrameRate.store(0.0f);
    fFrameDuration = 0.0f;
    iSkipCount = 0;
    bFrameBuffered = false;
    bFrameDecoded.store(false, std::memory_order_release);
}

void MOVMovie::ReallyStop() {
    // A movie that still waits for data is not rewound; its request is simply dropped below.
    if (!(GetFlags() & kFlagWaitingForData)) {
        Lock();
        ResetPlayback();
        if (iStreamKind == kStreamKindOgg) {
            // Only the sound device lets go of the movie before the stream is closed. The player
            // keeps it registered, and the movie's lock holds its thread off.
            if (SNDDevice* sound = Sound()) sound->UnregisterMovie(this);
            OGGStreamClose();
            // An outside movie opens again from its own path, not from a resource file it never had.
            const bool opened = OGGStreamOpen(sExternalPath.IsEmpty() ? nullptr : sExternalPath.GetText());
            if (opened) {
                // A movie that stays stopped shows a cleared picture. If Play was called after
                // Stop, the last picture remains until a new frame is uploaded.
                if (GetFlags() & kFlagPaused) Clear();
                RegisterEverywhere();
            }
        }
        Unlock();
    }
    // Cleared even when reopening failed, so that the rewind is not tried again on each
    // GetTexture.
    ClearFlags(kFlagStopRequested);
}

// Besides returning the texture, this does the work put off by other calls: a requested stop, the
// start on first use, reopening a stream that waited for data, and the upload of a decoded frame.
// The picture therefore advances only if it is called regularly.
GFXTexture* MOVMovie::GetTexture() {
    if (GetFlags() & kFlagStopRequested) {
        ReallyStop();
    } else {
        if (GetFlags() & kFlagStartOnFirstUse) ClearFlags(kFlagStartOnFirstUse | kFlagPaused);
        // Read again because the line above may just have lifted the pause.
        const u32 flags = GetFlags();
        if ((flags & kFlagWaitingForData) && !(flags & kFlagPaused) && iStreamKind == kStreamKindOgg) {
            // A movie that a rewind left registered while it waits is decoded by the player thread
            // as soon as the reopening gives it a frame rate: the reopening holds the movie's lock,
            // as the rewind does.
            Lock();
            if (OGGStreamOpen(sExternalPath.IsEmpty() ? nullptr : sExternalPath.GetText())) OnOpenStream();
            Unlock();
        }
    }
    if (bFrameDecoded.load(std::memory_order_acquire)) {
        const bool held = (GetFlags() & (kFlagPaused | kFlagStarved)) != 0;
        const float clock = fClock.load();
        // A paused or starved movie shows its frame at once. Otherwise a frame's duration must
        // have passed: with 0.04 and a last upload at 1.00, the next comes at 1.04.
        if (held || clock - fLastUploadClock >= fFrameDuration) {
            UploadFrame();
            // Hands the buffer back only after the upload has read it; until then DecodeFrame does
            // not decode over it.
            bFrameDecoded.store(false, std::memory_order_release);
            fLastUploadClock = clock;
        }
    }
    return pTexture;
}

// Makes the texture and the pixel buffer for the size the stream reported, then registers the
// movie. It may run more than once for a movie, so an earlier texture and buffer are replaced.
bool MOVMovie::OnOpenStream() {
    // Without a frame size there is nothing to create; this counts as success, but the movie is
    // not registered here.
    if (iFrameWidth == 0 || iFrameHeight == 0) return true;
    iTextureWidth = NextPowerOfTwo(iFrameWidth);
    iTextureHeight = NextPowerOfTwo(iFrameHeight);
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(kTypeTexture) : nullptr;
    if (!resource) return false;
    pTexture = static_cast<GFXTexture*>(resource);
    if (!pTexture->CreateColor32(iTextureWidth, iTextureHeight, 1, GFXTexture::kUsageDynamic, 0, GFXColor(0), nullptr,
                                 GFXTexture::kFormatNone, 1)) {
        pTexture->Release();
        pTexture = nullptr;
        return false;
    }
    if (pPixelBuffer) Memory::OptimizedFree(pPixelBuffer, iPixelBufferSize);
    pPixelBuffer = nullptr;
    // Covers the whole texture, not just the frame: a 640 x 360 picture needs 1024 x 512 texels,
    // or 2097152 bytes at 4 bytes each. The cast makes the product 32-bit unsigned.
    iPixelBufferSize = static_cast<u32>(iTextureWidth) * iTextureHeight * pTexture->GetTexelSize();
    if (iPixelBufferSize != 0)
        pPixelBuffer = static_cast<u8*>(
            Memory::OptimizedMalloc(iPixelBufferSize, Memory::kCategoryMovies, kMOVMovieSourcePath, __LINE__));
    if (!pPixelBuffer) {
        iPixelBufferSize = 0;
        // Texture and buffer exist together or not at all, so the texture is given up when the
        // buffer cannot be had.
        pTexture->Release();
        pTexture = nullptr;
        return false;
    }
    Clear();
    // Comes last, so that a movie registered here for the first time already has its texture and a
    // cleared buffer.
    RegisterEverywhere();
    return true;
}

bool MOVMovie::UploadFrame() {
    if (!pTexture || !pPixelBuffer) return false;
    return pTexture->UpdateData(pPixelBuffer, 0, 0, 0, iTextureWidth, iTextureHeight, 0, 1);
}

void MOVMovie::Clear() {
    if (!pPixelBuffer || !pTexture) return;
    std::memset(pPixelBuffer, 0, iPixelBufferSize);
    const u32 texelSize = pTexture->GetTexelSize();
    const MOVFrameConverter::Layout layout = MOVFrameConverter::GetLayout(pTexture->GetFormat(), texelSize);
    // Zeroing also cleared the alpha bytes. With 4-byte texels they are set to 255 again, which
    // makes the picture opaque black instead of transparent.
    if (texelSize == 4) MOVFrameConverter::FillAlpha(pPixelBuffer, iPixelBufferSize / 4, layout);
    UploadFrame();
}

void MOVMovie::EnableTransparentColorKey(const GFXColor& key) {
    // The key and its flag change under one lock, so a thread that holds the lock never sees the
    // flag with an old key.
    Thread::ScopedLock lock(oMovieLock);
    cColorKey = key;
    SetFlags(kFlagColorKey);
}

void MOVMovie::DisableTransparentColorKey() {
    Thread::ScopedLock lock(oMovieLock);
    ClearFlags(kFlagColorKey);
    if (!pPixelBuffer || !pTexture || pTexture->GetTexelSize() != 4) return;
    // The frame conversion leaves alpha bytes alone, so the zeros written by the colour key would
    // stay in the buffer for good if they were not reset here.
    MOVFrameConverter::FillAlpha(pPixelBuffer, iPixelBufferSize / 4,
                                 MOVFrameConverter::GetLayout(pTexture->GetFormat(), 4));
}

bool MOVMovie::BufferAndDecodeAudio() { return iStreamKind == kStreamKindOgg && OGGStreamBufferAndDecodeAudio(); }

bool MOVMovie::BufferFrame() {
    // The result is kept for DecodeFrame, which acts only on a frame buffered since its last call.
    bFrameBuffered = iStreamKind == kStreamKindOgg && OGGStreamBufferFrame();
    return bFrameBuffered;
}

bool MOVMovie::DecodeFrame() {
    bool decoded = bFrameDecoded.load(std::memory_order_acquire);
    // Decodes only when the previous frame has been uploaded, as both use the same buffer. If it
    // has not, the method still returns true for that earlier frame.
    if (bFrameBuffered && !decoded && iStreamKind == kStreamKindOgg) {
        decoded = OGGStreamDecodeFrame();
        bFrameDecoded.store(decoded, std::memory_order_release);
    }
    // Reset whether or not anything was decoded, so each decode needs a new successful
    // BufferFrame.
    bFrameBuffered = false;
    return decoded;
}

// This and the rate getters below read the Vorbis header values only when the movie has audio, and
// return 0 otherwise.
u32 MOVMovie::GetAudioChannelCount() const {
    return HasAudio() ? static_cast<u32>(pOgg->oVorbisInfo.channels) : 0;
}

u32 MOVMovie::GetAudioFrequency() const { return HasAudio() ? static_cast<u32>(pOgg->oVorbisInfo.rate) : 0; }

u32 MOVMovie::GetAudioMinimalBitRate() const {
    return HasAudio() ? static_cast<u32>(pOgg->oVorbisInfo.bitrate_lower) : 0;
}

u32 MOVMovie::GetAudioNominalBitRate() const {
    return HasAudio() ? static_cast<u32>(pOgg->oVorbisInfo.bitrate_nominal) : 0;
}

u32 MOVMovie::GetAudioMaximalBitRate() const {
    return HasAudio() ? static_cast<u32>(pOgg->oVorbisInfo.bitrate_upper) : 0;
}

bool MOVMovie::IsDecodedAudioBufferReady() const {
    return iStreamKind == kStreamKindOgg && iAudioReady.load() == 1;
}

void MOVMovie::ClearDecodedAudioBuffer() {
    if (iStreamKind != kStreamKindOgg) return;
    // The samples are removed before the ready mark goes back to 0, so that a thread which sees 0
    // finds the list already emptied.
    aDecodedAudio.RemoveAll(false);
    iAudioReady.store(0);
}

float MOVMovie::GetPlaybackCursorInSeconds() const {
    return iStreamKind == kStreamKindOgg ? static_cast<float>(fVideoTime.load()) : 0.0f;
}

float MOVMovie::GetPlaybackProgress() { return iStreamKind == kStreamKindOgg ? OGGStreamGetPlaybackProgress() : 0.0f; }

float MOVMovie::GetBufferringProgress() { return iStreamKind == kStreamKindOgg ? OGGStreamGetBufferProgress() : 0.0f; }

}  // namespace EngineCore
}  // namespace Velmora
