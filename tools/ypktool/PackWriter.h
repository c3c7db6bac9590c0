// The project's one .ypk writer, for the pack tool and the tests: it stores files compressed
// (UCL NRV2B, zlib or LZMA, by version and choice) or raw, scrambles the directory and the entries
// with the directory-check key, and writes any format version the reader accepts.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace Tools {

using EngineCore::Buffer;
using EngineCore::kInvalidIndex;
using EngineCore::String;
using EngineCore::u16;
using EngineCore::u32;
using EngineCore::u64;
using EngineCore::u8;

class PackWriter {
public:
    enum Storage : u8 {
        kStorageDefault,     // as the options say
        kStorageAuto,        // compressed when that is smaller, else raw (raw needs version 4)
        kStorageCompressed,
        kStorageRaw
    };

    struct Options {
        u32 iVersion = 6;
        // zlib or LZMA, for versions 3 and above; versions 0 to 2 always use UCL NRV2B.
        u8 iCompression = EngineCore::PakFormat::kCompressionZLIB;
        Storage eStorage = kStorageAuto;
        bool bVariant = false;
        // Bytes (zeros) ahead of the pack in the host file.
        u32 iBaseOffset = 0;
        // Zero bytes after the last directory record, covered by the directory check.
        u32 iSpareDirectoryBytes = 0;
        // LZMA streams end with an end marker; without it they end at the size the record keeps,
        // as other encoders write them.
        bool bLZMAEndMarker = true;
    };

    explicit PackWriter(const Options& options);
    ~PackWriter();
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;

    // Whether the options describe a pack the reader accepts; false with GetError otherwise.
    bool CheckOptions();
    // Stores one file under name (a relative path with '/' separators). False, with GetError, for a
    // bad name, a name whose CRC-32 another one has, or content that cannot be stored.
    bool AddEntry(const String& name, const u8* data, u32 size, Storage storage = kStorageDefault);
    // Adds every file below folder, in name order, named by its path relative to folder. A symbolic
    // link counts as what it points to when that lies inside folder; one that leads outside, to
    // nothing or to a folder that holds it fails, as does anything neither a file nor a folder.
    bool AddFolder(const String& folder);
    // The host file: the base offset's filler, the header, the directory and the data area.
    bool Build(Buffer& out);
    bool WriteToFile(const String& path);

    u32 GetEntryCount() const { return aEntries.GetCount(); }
    const String& GetError() const { return sError; }

private:
    struct Entry {
        String sName;
        Buffer oStored;  // the stored bytes before scrambling
        u32 iSize;
        u32 iCRC;
        bool bRaw;
        u32 iDataOffset;
        bool bFirstCopy;  // the entry whose bytes the data area holds (later equal entries share them)
    };

    // A file found below the folder given to AddFolder: its entry name and its path on disk.
    struct FoundFile {
        std::string sName;
        std::string sPath;
    };

    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Gathers the files below folder (whose entry names start with prefix); openFolders holds the
    // identity of every folder being walked, realRoot the resolved path of the folder packed.
    bool CollectFiles(const std::string& realRoot, const std::string& folder, const std::string& prefix,
                      std::vector<std::pair<dev_t, ino_t>>& openFolders, std::vector<FoundFile>& out);
    bool Compress(const u8* data, u32 size, Buffer& out);
    // Lays out the data area (equal stored bytes are kept once); false when it outgrows 32 bits.
    bool PlaceEntries(u32 dataStart);
    u16 ComputeFlags(u32 index) const;

    Options oOptions;
    EngineCore::Array<Entry*, 0> aEntries;
    EngineCore::IntegerHashTable<u32, 0> hNameKeys;  // name CRC-32 -> entry index
    String sError;
};

}  // namespace Tools
}  // namespace Velmora
