// The download cache's records: one entry per file a game asks for (downloaded, local, created by
// the game, kept in memory or streamed), the game's entry with its table of files, and the "QMC2"
// and "YEC2" headers written in front of the content the cache keeps on disk.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {
class PakFile;
}

namespace ClientCore {

using EngineCore::Array;
using EngineCore::Buffer;
using EngineCore::String;
using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u8;

class CacheEntry {
public:
    enum Flag : u32 {
        kFlagLoaded = 0x001,
        kFlagPreloadRequested = 0x002,
        kFlagWriting = 0x004,
        kFlagReaderClosed = 0x008,
        kFlagPaused = 0x010,
        kFlagCanceled = 0x020,
        kFlagLastChunk = 0x040,
        kFlagSendDone = 0x080,
        kFlagComplete = 0x100,
        kFlagHeaderChecked = 0x200,
        kFlagHeaderStale = 0x400,
        kFlagNoHeader = 0x800
    };

    enum Kind : u16 { kKindFile = 0, kKindPack = 1, kKindTemporary = 2, kKindStream = 3, kKindUpdatePack = 4 };

    static constexpr u32 kNotStarted = 0xFFFFFFFFu;
    static constexpr u32 kFailed = 0xFFFFFFFEu;
    // Data buffers are reserved to the file manager's chunk size.
    static constexpr u32 kChunkSize = 4 * 1024 * 1024;
    // Bytes of a file read to find its header.
    static constexpr u32 kHeaderReadSize = 255;
    // Names that begin so are kept in memory only.
    static const char* const kTemporaryPrefix;

    CacheEntry();
    // Withdraws a pending write of the path and destroys the write record and every buffer; the
    // pack stays open (the file manager owns it).
    ~CacheEntry();
    CacheEntry(const CacheEntry&) = delete;
    CacheEntry& operator=(const CacheEntry&) = delete;

    // The kind a name implies: ".ypk" a pack, ".sNN" an update pack, the temporary prefix.
    static Kind KindOfName(const String& name);

    bool HasFlag(u32 flag) const { return (iFlags & flag) != 0; }
    void SetFlags(u32 flags) { iFlags |= flags; }
    void ClearFlags(u32 flags) { iFlags &= ~flags; }

    void SetProgress(u32 received, u32 expected, bool last);
    void SetSendProgress(u32 sent, bool done);
    // -1 not started or canceled, -2 failed, 0 to 0.99 in progress, 1 available; with load set a
    // complete file is first made available to the engine (0.99 until it is).
    float GetProgressRatio(bool load);
    float GetSendProgressRatio() const;
    // Hands the oldest buffered data to the disk writer; true while a write is pending. A write the
    // file manager could not perform fails the entry.
    bool WriteFile();
    // Makes a complete file available to the engine; true when it is.
    bool LoadFile();

    bool LoadCacheEngineHeader(const String& path);
    bool LoadCacheHTTPHeader(const String& path);
    // Builds the "QMC2" header and, when asked, queues it in front of the data for writing anew.
    bool UpdateCacheHeader(int day, bool write);
    // Compares the validators of a response with the stored ones, which it then replaces; true
    // when the cached copy is still good.
    bool CheckCacheHeader(const String& responseHeader);
    // The "QMC2" header of the entry's current values.
    void BuildCacheHTTPHeader(int day, Buffer& out) const;

    // Drops every buffer (under the entry's lock held by the caller or not needed).
    void DestroyBuffers();
    // Bytes held in and reserved by the buffers.
    u32 GetBufferedSize() const;
    u32 GetBufferedCapacity() const;
    // The write record, made on first need; null without a file manager.
    EngineCore::FileManager::FileEntry* GetWriteRecord();
    // Queues a copy of the first buffer behind what was written (append is false for the first
    // bytes of a new file); true when the queue took it and the buffer was emptied.
    bool QueueFirstBuffer(bool append);
    // When the write record's last write failed, the file on disk lacks its bytes: the entry fails
    // (true) and drops what it holds.
    bool FailIfWriteFailed();

    String sLocalPath;
    String sName;
    u32 iFlags;
    u16 iKind;
    u32 iHeaderDay;
    u16 iHeaderSize;
    String sLastModified;
    String sEntityTag;
    String sContentLength;
    Array<Buffer*, EngineCore::Memory::kCategoryCache> aBuffers;
    EngineCore::FileManager::FileEntry* pWriteRecord;
    EngineCore::Thread::Mutex oLock;
    u32 iReceived;
    u32 iExpected;
    u32 iSent;
    u32 iSendTotal;
    EngineCore::PakFile* pPakFile;
    // The transfer was paused: its next answer continues only as a 206 from the received count.
    bool bResumePending;
    // The response announced no length: the header says "0" until the whole file is on disk,
    // then it is written again with the count received.
    bool bLengthPending;
    // The address of the entry's last download, when it was a GET.
    String sAddress;
    // A download cut short before its announced length: the bytes kept, from which resuming the
    // failed entry goes on; 0 when there is nothing to go on from.
    u32 iResumeFrom;
};

class CacheFileEntry : public CacheEntry {};

class CacheGameEntry : public CacheEntry {
public:
    CacheGameEntry() {}
    // Destroys the file entries.
    ~CacheGameEntry();

    u32 GetCacheFileCount() const { return hFiles.GetCount(); }
    CacheFileEntry* GetCacheFileAt(u32 index);
    const CacheFileEntry* GetCacheFileAt(u32 index) const;
    CacheFileEntry* GetCacheFile(const String& name);
    const CacheFileEntry* GetCacheFile(const String& name) const;
    // Takes ownership; false when the name is present already.
    bool AddCacheFile(const String& name, CacheFileEntry* entry) { return hFiles.Add(name, entry); }
    void RemoveCacheFile(const String& name);
    void RemoveAllCacheEntries();

private:
    EngineCore::StringHashTable<CacheFileEntry*, EngineCore::Memory::kCategoryCache> hFiles;
};

}  // namespace ClientCore
}  // namespace Velmora
