// One open .ypk pack: loads and checks its directory from a host file or a buffer, and serves
// whole entries (unscrambled, checked and decompressed) and byte ranges of raw entries. Also the
// check of a pack file on disk without loading it (IsValid).
#pragma once

#include <cstdio>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/StaticString.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/ProgressData.h"

namespace Velmora {
namespace EngineCore {

class PakFile : public ProgressData {
public:
    static constexpr u32 iHeaderSize = PakFormat::kHeaderSize;

    struct PakFileEntry {
        String sName;
        u32 iDataOffset;
        u32 iStoredSize;
        u32 iSize;
        u32 iCRC;
        u16 iFlags;
    };
    typedef IntegerHashTable<PakFileEntry, 0> EntryTable;

    PakFile();
    ~PakFile() override;

    // Opens the pack that starts at baseOffset in the file at path and indexes its directory. With
    // gameName, the first entry ending with extension names the game: gameName's text on entry is
    // the folder prefix cut from the entry name ("Games/" and "gam" give "Demo" for
    // Games/Demo.gam). keepInMemory reads the data area into memory and closes the file. With
    // pluginDir, the pack's signed native plug-ins are laid out below that folder, which then names
    // the plug-ins' folder (PakFilePlugins).
    bool LoadPakFile(const String& path, bool variant, String* gameName, const String& extension, u32 baseOffset,
                     bool keepInMemory, String* pluginDir = nullptr);
    // The same for a pack held in a buffer (from baseOffset to its end); the pack is copied.
    bool LoadPakFile(const Buffer& source, bool variant, String* gameName, const String& extension, u32 baseOffset,
                     String* pluginDir = nullptr);

    // Reads an entry into out (offset and length 0), or from version 5 on a byte range of a raw
    // entry. size receives the entry's size (the stored size for a raw whole entry).
    bool OpenFile(const String& name, Buffer* out, u32& size, u32 offset, u32 length);
    // The worker thread's allocation-free read: work must hold the stored size and out the size
    // (GetLengthFile). Only one thread may call it.
    bool StaticOpenFile(const StaticString<1024>& name, Buffer* work, Buffer* out, u32 offset, u32 length);

    // The entry's CRC when it identifies the content, else 0.
    u32 GetCRCFile(const String& name) const;
    // The entry's stored size and size; false for no such entry, or for a size its stored bytes
    // cannot decode to (damage, reported as such).
    bool GetLengthFile(const String& name, u32& storedSize, u32& size);

    // Leaves the file manager's list, empties the table and closes the host file.
    void Close();
    bool CompareCRC(u32 value) const;
    // '\' becomes '/', and one trailing '/' is dropped.
    static void ConvertToValidFileName(String& name);

    void SetUsePakSystem(bool use) { bUsePakSystem = use; }
    bool IsUsingPakSystem() const { return bUsePakSystem; }

    // Whether the pack at baseOffset in the file is intact: header, directory bounds and check
    // and, when deep, the CRC of every entry's stored bytes. Nothing is decompressed or kept.
    static bool IsValid(const String& path, bool variant, u32 baseOffset, bool deep);
    static bool IsValid(FILE* file, bool variant, u32 baseOffset, bool deep);

    // Plug-in files are written only while extraction is on and external plug-ins are off; otherwise
    // the plug-ins are still checked and the files they would write are logged.
    static void EnablePluginsExtraction(bool enable) { bEnablePluginsExtraction = enable; }
    static bool PluginsExtractionEnabled() { return bEnablePluginsExtraction; }
    static void EnableExternalPlugins(bool enable) { bEnableExternalPlugins = enable; }
    static bool ExternalPluginsEnabled() { return bEnableExternalPlugins; }

    u32 GetVersion() const { return iVersion; }
    u32 GetCompressionCode() const { return PakFormat::GetCompressionCode(iCompression); }
    u32 GetDataStart() const { return iDataStart; }
    const EntryTable& GetEntries() const { return oEntries; }
    const String& GetPakName() const { return sPakName; }
    const String& GetFriendlyName() const { return sFriendlyName; }
    void SetFriendlyName(const String& name) { sFriendlyName = name; }
    // Whether the plug-in step of this pack refused to lay out a plug-in in that folder (the
    // plug-in folder and the plug-in's name, ending with '/'), after a warning saying why.
    bool IsPluginFolderRefused(const String& folder) const {
        return aRefusedPluginFolders.Find(folder) != kInvalidIndex;
    }

private:
    friend class PakFilePlugins;

    // Takes the header's fields; false for a bad length field or a data start outside the pack.
    bool ReadHeader(const u8* bytes, u64 packSize, u32& entryCount);
    // The directory check of the unscrambled directory (versions 2 and above).
    bool CheckDirectory(const u8* directory, u32 length, bool variant) const;
    // Indexes the unscrambled directory, listing the keys of plug-in manifests in manifests when
    // given. A record outside the directory or the pack ends the load with false, the records before
    // it staying in the table.
    bool ParseDirectory(const u8* directory, u32 length, u32 entryCount, u64 packSize, String* gameName,
                        const String& extension, bool inMemory, Array<u32, 0>* manifests);
    const PakFileEntry* FindEntry(const String& name) const;
    const PakFileEntry* FindEntryByKey(u32 key) const;
    // Appends up to count stored bytes of the entry from offset into out, under the file manager's
    // pack-read lock; returns the bytes taken.
    u32 ReadStoredBytes(const PakFileEntry& entry, u32 offset, u32 count, Buffer& out);
    // Checks the stored bytes in work and decodes them into out's capacity, first growing out to
    // the entry's size when grow is set.
    bool DecodeWholeEntry(const PakFileEntry& entry, Buffer& work, Buffer& out, u32& size, bool grow, bool log);
    bool IsRangeRead(const PakFileEntry& entry, u32 offset, u32 length) const;
    // A range of a raw entry, unscrambled where it overlaps the entry's scrambled head.
    bool ReadRange(const PakFileEntry& entry, u32 offset, u32 length, Buffer& out);
    bool DecompressInto(const PakFileEntry& entry, const Buffer& work, Buffer& out, bool grow, u32& produced) const;
    // Whether the entry's recorded size is one its stored size can deliver, raw or decoded by the
    // pack's codec (for UCL only an empty block is known not to).
    bool MayHaveSize(const PakFileEntry& entry) const;
    // Reads the entry's stored bytes: whether they decode to its recorded size.
    bool StoredBytesDecodeToSize(const PakFileEntry& entry);
    // Whether the stored bytes can decode to size bytes: the codec's bound for zlib and LZMA, the
    // exact size read from the codes for UCL.
    bool DecodesToSize(const Buffer& work, u32 size) const;

    FILE* pFile;
    u8 iVersion;
    u8 iCompression;
    u8 aKey[PakFormat::kKeyLength];
    u32 iBaseOffset;
    u32 iDataStart;
    u32 iPakSize;
    bool bUsePakSystem;
    EntryTable oEntries;
    String sPakName;
    String sFriendlyName;
    Buffer oMemoryData;
    Array<String, 0> aRefusedPluginFolders;

    static constexpr u32 kStaticNameCapacity = 1024;
    static StaticString<kStaticNameCapacity> sStatic_FileNameInsidePack;
    static bool bEnablePluginsExtraction;
    static bool bEnableExternalPlugins;
};

}  // namespace EngineCore
}  // namespace Velmora
