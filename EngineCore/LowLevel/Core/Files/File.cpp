// File: opening from the first source that has the file, closing and write-back, stream lock.
#include "EngineCore/LowLevel/Core/Files/File.h"

#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

File::OpenCacheFileCallback File::pOpenCacheFileCallback = nullptr;
void* File::pOpenCacheFileCallbackOwner = nullptr;
File::CloseCacheFileCallback File::pCloseCacheFileCallback = nullptr;
void* File::pCloseCacheFileCallbackOwner = nullptr;

namespace {
// How many times OpenForSave halves a refused reservation before it lets the buffer grow.
constexpr int kReserveAttempts = 8;
}  // namespace

File::File()
    : iPosition(0),
      iStreamOffset(0),
      iFileSize(0),
      bBinary(false),
      bOpened(false),
      bOpenedByCache(false),
      bOpenedForLoad(false),
      bSkipSeparators(true),
      bWriteFailed(false),
      iLastChar(0),
      iStreamFlags(0),
      bStreamRegistered(false) {}

File::~File() { Close(); }

void File::SetOpenCacheFileCallback(OpenCacheFileCallback callback, void* owner) {
    pOpenCacheFileCallback = callback;
    pOpenCacheFileCallbackOwner = owner;
}

void File::SetCloseCacheFileCallback(CloseCacheFileCallback callback, void* owner) {
    pCloseCacheFileCallback = callback;
    pCloseCacheFileCallbackOwner = owner;
}

bool File::LockStream(bool lock) {
    if (lock)
        oStreamMutex.Lock();
    else
        oStreamMutex.Unlock();
    return true;
}

u32 File::GetCRC(const String& name) {
    FileManager* fileManager = FileContext::GetFileManager();
    return fileManager ? fileManager->GetCRCInPackFile(name) : 0;
}

bool File::OpenForLoad(const char* name, bool binary, const char* separators, bool skipSeparators, char** reserved,
                       bool stream) {
    if (!name || !*name) return false;
    if (bOpened) {
        if (iStreamFlags & kStreamFlagStreaming) return true;
        Close();
    }
    bBinary = binary;
    bOpenedForLoad = true;
    bOpenedByCache = false;
    bWriteFailed = false;
    sSeparators = separators;
    bSkipSeparators = skipSeparators;
    iLastChar = 0;
    iPosition = iStreamOffset = iFileSize = 0;
    iStreamFlags &= ~(kStreamFlagStreaming | kStreamFlagFromPack | kStreamFlagSourceMask);
    sName = name;
    sPath = name;
    const String requested = sPath;

    FileManager* fileManager = FileContext::GetFileManager();
    bool inMemoryOrPack = false;
    if (fileManager) {
        bOpened = OpenFromPreloaded(stream) || OpenFromPack(reserved, stream);
        inMemoryOrPack = bOpened;
    }
    if (!bOpened && pOpenCacheFileCallback) OpenFromCache(stream, requested);
    if (!bOpened) bOpened = LoadFromDiskAnyCase(sPath, stream);
    if (!bOpened) bOpened = TryWorkPathCandidates(stream);
    if (!bOpened || bOpenedByCache) return bOpened;
    // Registered only once the path and sizes are final: the worker reads them from then on.
    if (iStreamFlags & kStreamFlagStreaming) RegisterStream();
    // Only a whole file is offered: a stream's first chunk is not the file.
    if (!inMemoryOrPack && !stream) OfferToPreloads();
    return bOpened;
}

// A preloaded copy serves one chunk of a stream, which is then not continued.
bool File::OpenFromPreloaded(bool stream) {
    FileManager* fileManager = FileContext::GetFileManager();
    if (!fileManager->OpenPreloadedFile(sPath, &oStream, stream ? iStreamOffset : 0, stream ? kStreamChunkSize : 0))
        return false;
    iFileSize = oStream.GetSize();
    return true;
}

void File::RegisterStream() {
    FileManager* fileManager = FileContext::GetFileManager();
    if (!fileManager) return;
    fileManager->AddStreamFile(this);
    bStreamRegistered = true;
}

void File::OfferToPreloads() {
    FileManager* fileManager = FileContext::GetFileManager();
    if (!fileManager || fileManager->GetMaxPreloadedSize() == 0 || !FileContext::IsRuntime()) return;
    fileManager->AddPreloadedFile(sPath, oStream.GetSize(), oStream.GetData(), true);
}

// The newest pack that has the file; the pack may rename sPath to the entry's name inside it.
bool File::OpenFromPack(char** reserved, bool stream) {
    FileManager* fileManager = FileContext::GetFileManager();
    if (!fileManager) return false;
    const u32 offset = stream ? iStreamOffset : 0;
    if (!fileManager->OpenFileInPackFile(sPath, &oStream, iFileSize, reserved, offset, stream ? kStreamChunkSize : 0))
        return false;
    if (stream) {
        iStreamFlags = static_cast<u8>((iStreamFlags & 0xF0) | kStreamFlagStreaming | kStreamFlagFromPack);
        iStreamOffset += oStream.GetSize();
    }
    return true;
}

// The host cache either fills the buffer itself or names a disk file (with an offset past its own
// header) that holds the bytes.
bool File::OpenFromCache(bool stream, const String& requested) {
    const u32 limit = stream ? kStreamChunkSize : 0;
    float progress = stream ? 0.0f : 1.0f;
    LockStream(true);
    bOpened = pOpenCacheFileCallback(sPath, &oStream, &progress, iStreamOffset, iFileSize, pOpenCacheFileCallbackOwner);
    if (bOpened) {
        if (stream)
            iStreamFlags |= kStreamFlagStreaming;
        else
            iStreamFlags &= ~kStreamFlagStreaming;
        if (progress > 0.0f) {
            if (!(sPath == requested)) {
                FileManager* fileManager = FileContext::GetFileManager();
                const bool loaded =
                    (fileManager && fileManager->OpenPreloadedFile(sPath, &oStream, iStreamOffset, limit)) ||
                    (FileUtils::FileExists(sPath) && oStream.LoadFromFile(sPath.GetText(), iStreamOffset, limit));
                if (loaded) {
                    u32 diskSize = 0;
                    FileUtils::GetFileSize(sPath, diskSize);
                    iFileSize = stream ? diskSize - iStreamOffset : oStream.GetSize();
                    iStreamFlags |= kStreamFlagSourceMask;
                } else {
                    iStreamFlags &= ~kStreamFlagSourceMask;
                }
                bOpened = loaded || stream;
            } else {
                iStreamFlags = static_cast<u8>((iStreamFlags & ~kStreamFlagFromDisk) | kStreamFlagCacheDelivers);
            }
        }
        if (stream) {
            iStreamOffset += oStream.GetSize();
            // Before the buffer lock is released, so that the cache's lock order holds.
            RegisterStream();
        }
    }
    LockStream(false);
    bOpenedByCache = bOpened;
    return bOpened;
}

bool File::LoadFromDisk(const String& path, bool stream) {
    const u32 offset = stream ? iStreamOffset : 0;
    if (!oStream.LoadFromFile(path.GetText(), offset, stream ? kStreamChunkSize : 0)) return false;
    if (stream) {
        FileUtils::GetFileSize(path, iFileSize);
        iStreamFlags = static_cast<u8>((iStreamFlags & 0xF0) | kStreamFlagStreaming | kStreamFlagFromDisk);
        iStreamOffset += oStream.GetSize();
    } else {
        iFileSize = oStream.GetSize();
    }
    return true;
}

// Below the work path the name on disk may differ in case; it becomes the path.
bool File::LoadFromDiskAnyCase(const String& path, bool stream) {
    String onDisk;
    if (!CaseInsensitiveLookup::Find(path, onDisk) || !LoadFromDisk(onDisk, stream)) return false;
    sPath = onDisk;
    return true;
}

// A relative path is tried below the work path; a path that already lies below it is tried with
// its leading folders dropped one after the other.
bool File::TryWorkPathCandidates(bool stream) {
    const String& workPath = FileContext::GetWorkPath();
    const u32 at = workPath.IsEmpty() ? kInvalidIndex : sPath.FindFirst(workPath.GetText());
    if (at == kInvalidIndex) {
        String candidate = workPath;
        candidate += sPath;
        return LoadFromDiskAnyCase(candidate, stream);
    }
    String rest = sPath.Mid(at + workPath.GetCharCount(), kInvalidIndex);
    for (u32 slash = rest.FindFirst("/"); slash != kInvalidIndex; slash = rest.FindFirst("/")) {
        rest = rest.Mid(slash + 1, kInvalidIndex);
        String candidate = workPath;
        candidate += rest;
        if (LoadFromDiskAnyCase(candidate, stream)) return true;
    }
    return false;
}

bool File::OpenForSave(const char* path, bool binary, u32 reserve) {
    if (bOpened) Close();
    bBinary = binary;
    bOpenedForLoad = false;
    bOpenedByCache = false;
    bWriteFailed = false;
    iLastChar = 0;
    iPosition = iFileSize = 0;
    sPath = path;
    oStream.SetDataSize(0);
    FileManager* fileManager = FileContext::GetFileManager();
    // Later loads must not see an old preloaded copy.
    if (fileManager) fileManager->RemovePreloadedFile(sPath);
    for (int attempt = 0; attempt < kReserveAttempts && reserve > 0; ++attempt, reserve /= 2) {
        if (oStream.Reserve(reserve)) break;
    }
    bOpened = FileUtils::CanWriteFile(sPath);
    return bOpened;
}

bool File::Close(bool keepBuffer) {
    if (!bOpened) return true;
    iStreamFlags &= ~kStreamFlagStreaming;
    if (bStreamRegistered) {
        // Before taking the buffer lock: the worker holds the list lock while it tries that one.
        FileManager* fileManager = FileContext::GetFileManager();
        if (fileManager) fileManager->RemoveStreamFile(this);
        bStreamRegistered = false;
    }
    LockStream(true);
    bool written = true;
    if (!bOpenedForLoad) {
        written = !bWriteFailed && FileUtils::WriteFileSafely(sPath, oStream.GetData(), oStream.GetSize());
        if (!written) Log::WarningF(Log::kCategoryLoadSave, "Could not write file '%s'", sPath.GetText());
    }
    if (keepBuffer)
        oStream.SetDataSize(0);
    else
        oStream.Realloc(0);
    if (bOpenedByCache && pCloseCacheFileCallback) pCloseCacheFileCallback(sPath, pCloseCacheFileCallbackOwner);
    bOpened = false;
    aSections.RemoveAll(true, true);
    LockStream(false);
    return written;
}

}  // namespace EngineCore
}  // namespace Velmora
