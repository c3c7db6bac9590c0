// The stream every engine file is read and written through: the file's bytes are loaded from the
// first source that has them (a preloaded copy, the open packs, the host cache, the disk, below the
// work path, where names on disk may differ in case) into one buffer, and the typed operators read
// or write that buffer at a cursor. Saving fills the buffer and writes it to disk in one piece when
// the file is closed.
#pragma once

#include <atomic>
#include <cstring>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Math/Wave.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

class File {
public:
    // The host cache serves files through these (see OpenForLoad).
    typedef bool (*OpenCacheFileCallback)(String& name, Buffer* stream, float* progress, u32& offset, u32& size,
                                          void* owner);
    typedef bool (*CloseCacheFileCallback)(const String& path, void* owner);

    // Largest piece of a streamed file held in memory at once.
    static constexpr u32 kStreamChunkSize = 4 * 1024 * 1024;

    // Stream state bits of a streaming file.
    enum StreamFlags : u8 {
        kStreamFlagStreaming = 0x01,
        kStreamFlagFromPack = 0x02,
        kStreamFlagFromDisk = 0x04,
        kStreamFlagCacheDelivers = 0x08,
        kStreamFlagSourceMask = 0x0C
    };

    // An open section: where its size field is and the size of its body.
    struct Section {
        u32 iOffset;
        u32 iSize;
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens name for reading. A streaming file that is open already stays as it is (true);
    // another open file is closed first. False when no source has the file.
    bool OpenForLoad(const char* name, bool binary = true, const char* separators = nullptr, bool skipSeparators = true,
                     char** reserved = nullptr, bool stream = false);
    // Opens a whole binary engine file (a scene, an object model) for reading.
    bool OpenBinaryForLoad(const String& path) { return OpenForLoad(path.GetText(), true, " ", true, nullptr, false); }
    // Opens path for writing into memory, reserving up to reserve bytes. Nothing on disk changes
    // until Close; false when the path could not be written.
    bool OpenForSave(const char* path, bool binary, u32 reserve);
    // Writes back a file opened for save (false when that failed, the previous file then being
    // left as it was), frees the buffer and closes. With keepBuffer the buffer's block stays for
    // the next OpenForSave, so that a file object saving large files again and again does not
    // allocate and fault in a fresh reserve each time.
    bool Close(bool keepBuffer = false);

    bool IsOpened() const { return bOpened; }
    bool IsBinary() const { return bBinary; }
    const String& GetPath() const { return sPath; }
    const String& GetName() const { return sName; }
    u32 GetPosition() const { return iPosition; }
    void SetPosition(u32 position) { iPosition = position; }
    u32 GetFileSize() const { return iFileSize; }
    u32 GetStreamOffset() const { return iStreamOffset; }
    u8 GetStreamFlags() const { return iStreamFlags; }
    u8 GetLastChar() const { return iLastChar; }
    bool IsOpenedByCache() const { return bOpenedByCache; }
    // Set when a write could not grow the buffer; Close then refuses to write the file back.
    bool HasWriteFailed() const { return bWriteFailed; }
    Buffer& GetStream() { return oStream; }
    const Buffer& GetStream() const { return oStream; }
    // Locks (true) or unlocks (false) the buffer against the thread that feeds a stream. While a
    // stream is fed, its buffer, GetFileSize and GetStreamOffset are read under this lock.
    bool LockStream(bool lock);

    // The CRC the open packs record for the entry name, 0 when no pack gives one.
    static u32 GetCRC(const String& name);
    static void SetOpenCacheFileCallback(OpenCacheFileCallback callback, void* owner);
    static void SetCloseCacheFileCallback(CloseCacheFileCallback callback, void* owner);

    // Typed operators: little-endian binary encodings, or the text forms in text mode. A read past
    // the end of the data yields zeros and still moves the cursor by the type's width.
    File& operator<<(unsigned char value);
    File& operator<<(signed char value);
    File& operator<<(unsigned short value);
    File& operator<<(short value);
    File& operator<<(unsigned int value);
    File& operator<<(int value);
    File& operator<<(float value);
    File& operator<<(const String& value);
    File& operator<<(const Vector2& value);
    File& operator<<(const Vector3& value);
    File& operator<<(const Vector4& value);
    File& operator<<(const Quaternion& value);
    File& operator<<(const GFXColor& value);
    File& operator<<(const Wave& value);
    File& operator<<(const FileUtils::FileTime& value);

    File& operator>>(unsigned char& value);
    File& operator>>(signed char& value);
    File& operator>>(unsigned short& value) { return ReadNumber(value); }
    File& operator>>(short& value) { return ReadNumber(value); }
    File& operator>>(unsigned int& value) { return ReadNumber(value); }
    File& operator>>(int& value) { return ReadNumber(value); }
    File& operator>>(float& value) {
        if (bBinary)
            ReadFixed(value);
        else
            value = ReadTextFloat();
        return *this;
    }
    File& operator>>(String& value) { return GetSecureString(value, 0xFFFFFFFFu); }
    File& operator>>(Vector2& value);
    File& operator>>(Vector3& value);
    File& operator>>(Vector4& value);
    File& operator>>(Quaternion& value);
    File& operator>>(GFXColor& value);
    File& operator>>(Wave& value);
    File& operator>>(FileUtils::FileTime& value);

    // size x count raw bytes, in both modes.
    File& WriteBuffer(const void* data, u32 size, u32 count);
    File& ReadBuffer(void* data, u32 size, u32 count);
    // A string of at most limit bytes; a longer one (or one running past the data) reads empty
    // and leaves the cursor just after its count.
    File& GetSecureString(String& out, u32 limit);

    // Size-prefixed sections; a reader may read less or more than a section's body.
    bool BeginWriteSection();
    bool EndWriteSection();
    bool BeginReadSection();
    bool EndReadSection();
    u32 GetCurrentSectionSize() const;
    // Where reading must stop: the nearest end among the open sections, or the end of the data.
    u32 GetReadLimit() const;

    // zlib blocks (a u32 size, then the stream); the reader must know the inflated size.
    File& WriteCompressedBuffer(const void* data, u32 size, u32 count);
    File& ReadCompressedBuffer(void* data, u32 size, u32 count);

private:
    // Its worker refills the buffers of streaming files.
    friend class FileManager;

    // Loads the file's bytes from one source into the buffer.
    bool OpenFromPreloaded(bool stream);
    bool LoadFromDisk(const String& path, bool stream);
    // LoadFromDisk of the path as it is named on disk, which then becomes sPath.
    bool LoadFromDiskAnyCase(const String& path, bool stream);
    bool TryWorkPathCandidates(bool stream);
    bool OpenFromPack(char** reserved, bool stream);
    bool OpenFromCache(bool stream, const String& requested);
    // Hands a streaming file to the file manager, which keeps filling its buffer.
    void RegisterStream();
    // Offers a whole file just loaded from disk to the file manager's preloaded set.
    void OfferToPreloads();

    void Write(const void* bytes, u32 count);
    void WriteText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text form of count floats: each "%.3f" on its own, separator between them.
    void WriteTextFloats(const float* values, u32 count, const char* separator);
    // Moves the cursor by count, stopping at the last position instead of wrapping to the start.
    void AdvanceCursor(u32 count) { iPosition = count > 0xFFFFFFFFu - iPosition ? 0xFFFFFFFFu : iPosition + count; }
    void WriteLowByte(u32 value);
    // Copies count bytes at the cursor (zeros past the data) and moves the cursor by count.
    void Read(void* bytes, u32 count);
    template <typename T>
    File& WriteBinaryOrText(T value);
    template <typename T>
    T ReadTextNumber(const char* format);
    int ReadTextInt();
    float ReadTextFloat();
    // The loading hot path: a value that lies whole inside the data is copied straight out.
    template <typename T>
    void ReadFixed(T& value) {
        const u32 size = oStream.GetSize();
        if (iPosition < size && size - iPosition >= sizeof(T)) {
            std::memcpy(&value, oStream.GetData() + iPosition, sizeof(T));
            iPosition += sizeof(T);
        } else {
            Read(&value, sizeof(T));
        }
    }
    template <typename T>
    File& ReadNumber(T& value) {
        if (bBinary)
            ReadFixed(value);
        else
            value = static_cast<T>(ReadTextInt());
        return *this;
    }

    Buffer oStream;
    String sPath;
    String sName;
    u32 iPosition;
    u32 iStreamOffset;
    u32 iFileSize;
    bool bBinary;
    bool bOpened;
    bool bOpenedByCache;
    bool bOpenedForLoad;
    bool bSkipSeparators;
    bool bWriteFailed;
    u8 iLastChar;
    String sSeparators;
    Array<Section, Memory::kCategoryCache> aSections;
    Thread::Mutex oStreamMutex;
    // Shared with the file manager's worker, which clears the streaming bit.
    std::atomic<u8> iStreamFlags;
    // Registered with the file manager as a stream since the last open.
    bool bStreamRegistered;

    static OpenCacheFileCallback pOpenCacheFileCallback;
    static void* pOpenCacheFileCallbackOwner;
    static CloseCacheFileCallback pCloseCacheFileCallback;
    static void* pCloseCacheFileCallbackOwner;
};

}  // namespace EngineCore
}  // namespace Velmora
