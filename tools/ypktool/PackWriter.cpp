// PackWriter: compressing entries, laying out the data area, the directory and its check.
#include "tools/ypktool/PackWriter.h"

#include <dirent.h>
#include <lzma.h>
#include <sys/stat.h>
#include <ucl/ucl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace Tools {

using namespace EngineCore::PakFormat;

namespace {

// Builds a pack in memory from named entries and can save it to a file. AddEntry compresses or
// copies the content at once and keeps it with a CRC-32 of the stored form; AddFolder feeds it the
// files of a folder tree in sorted order. Build then fixes the directory's size, lets PlaceEntries
// assign data offsets, writes records and header, and scrambles directory and data with a key made
// from the directory's CRC-32. Entries and options are the state these steps share. A failing step
// returns false and Fail keeps the reason in sError.
const char* const kPackWriterSourcePath = "tools/ypktool/PackWriter";
constexpr u32 kUCLLevel = 10;
// The .lzma header: 5 property bytes, then the 8-byte size the pack does not keep.
constexpr u32 kLZMAPropertiesSize = 5;
constexpr u32 kLZMASizeFieldSize = 8;

bool CompressZLIB(const u8* data, u32 size, Buffer& out) {
    // Room for content that does not shrink: 100,000 bytes get 100,000 + 100 + 32 = 100,132. The
    // 64-bit sum lets a size near 4 GiB be refused instead of wrapping.
    const u64 bound = static_cast<u64>(size) + size / 1000 + 32;
    if (bound > 0xFFFFFFFFu || !out.Reserve(static_cast<u32>(bound))) return false;
    // Goes in as the room available and comes back as the length written.
    u32 length = out.GetCapacity();
    if (!EngineCore::Compressor::CompressZLIB(data, size, out.GetData(), &length)) return false;
    return out.SetDataSize(length);
}

// liblzma's .lzma encoder (unknown size, end marker), without the size field.
bool CompressLZMA(const u8* data, u32 size, Buffer& out) {
    lzma_options_lzma options;
    // This liblzma call returns true on failure, the reverse of the functions here.
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) return false;
    const u64 bound = static_cast<u64>(size) + size / 2 + 4096;
    if (bound > 0xFFFFFFFFu || !out.Reserve(static_cast<u32>(bound))) return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return false;
    stream.next_in = data;
    stream.avail_in = size;
    stream.next_out = out.GetData();
    stream.avail_out = out.GetCapacity();
    // The whole input is handed over at once, so LZMA_FINISH is right from the first call. The
    // loop ends at the end of the stream, on an error or when the output is full.
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0) result = lzma_code(&stream, LZMA_FINISH);
    const u32 produced = static_cast<u32>(stream.total_out);
    lzma_end(&stream);
    // A buffer that filled up too early leaves LZMA_OK here, not LZMA_STREAM_END, and so counts as
    // failure. The encoder is already released at this point on every outcome.
    if (result != LZMA_STREAM_END || produced < kLZMAPropertiesSize + kLZMASizeFieldSize) return false;
    out.SetDataSize(produced);
    // Cuts bytes 5 to 12, the size field, so the compressed data follows the 5 property bytes
    // directly.
    out.RemoveMid(kLZMAPropertiesSize, kLZMAPropertiesSize + kLZMASizeFieldSize);
    return true;
}

// The same stream without its end marker, ending at size (the pack's record keeps it): the 5
// property bytes, then the raw LZMA1 data.
bool CompressLZMAWithoutEndMarker(const u8* data, u32 size, Buffer& out) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) return false;
    // Clears LZMA_LZMA1EXT_ALLOW_EOPM, which keeps the encoder from writing an end marker. The
    // decoder then has to know the size from elsewhere.
    options.ext_flags = 0;
    const u64 bound = static_cast<u64>(size) + size / 2 + 4096;
    if (bound > 0xFFFFFFFFu || !out.Reserve(static_cast<u32>(bound))) return false;
    const lzma_filter properties = {LZMA_FILTER_LZMA1, &options};
    // A raw encoder writes no header, so the property bytes are put in front by hand and the
    // stream output starts right after them.
    if (lzma_properties_encode(&properties, out.GetData()) != LZMA_OK) return false;
    // LZMA1EXT is the filter that heeds ext_flags; the LZMA_VLI_UNKNOWN element ends the list.
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) return false;
    stream.next_in = data;
    stream.avail_in = size;
    stream.next_out = out.GetData() + kLZMAPropertiesSize;
    stream.avail_out = out.GetCapacity() - kLZMAPropertiesSize;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0) result = lzma_code(&stream, LZMA_FINISH);
    const u32 produced = static_cast<u32>(stream.total_out);
    lzma_end(&stream);
    // total_out counts the raw data alone, so the property bytes are added back.
    return result == LZMA_STREAM_END && out.SetDataSize(kLZMAPropertiesSize + produced);
}

// The most an NRV2B encoder can write for size bytes, whatever matches it picks. Per input byte
// a literal costs 9 bits; a match costs a flag bit, the offset (2 bits per binary digit of its
// high part + 3, then 8 bits) and 2 length bits for its shortest copy: 2 bytes up to offset
// 0xD00 (17 bits), 3 bytes beyond (11 + 2 * log2(offset / 256 + 3) bits). Offsets stay below
// size, so the far 3-byte match bounds every choice; the end marker takes 57 bits, and the bit
// buffer and the last byte are rounded up. (UCL's own advice of n + n / 8 + 256 is the cost of
// literals only: 1,500,000 random bytes come out as 1,693,425 at level 10.)
u64 UCLCompressBound(u32 size) {
    u32 highDigits = 0;
    // For 1,500,000 bytes the high part is 5859 + 3 = 5862, which gives 12 digits and 11 + 24 = 35
    // bits for three bytes. The bound is then 2,187,516 bytes.
    for (u64 high = ((size > 0 ? size - 1 : 0) >> 8) + 3; high > 1; high >>= 1) ++highDigits;
    // 27 bits are three literals of 9 bits, which cost more than a 3-byte match while offsets are
    // small.
    const u64 bitsPerThreeBytes = std::max<u64>(27, 11 + 2 * highDigits);
    return (static_cast<u64>(size) * bitsPerThreeBytes + 23) / 24 + 16;
}

bool CompressUCL(const u8* data, u32 size, Buffer& out) {
    // Runs once per process and the outcome is kept: if it fails, every later call of CompressUCL
    // fails as well.
    static const bool initialised = ucl_init() == UCL_E_OK;
    const u64 bound = UCLCompressBound(size);
    if (!initialised || bound > 0xFFFFFFFFu || !out.Reserve(static_cast<u32>(bound))) return false;
    ucl_uint length = out.GetCapacity();
    if (ucl_nrv2b_99_compress(data, size, out.GetData(), &length, nullptr, kUCLLevel, nullptr, nullptr) != UCL_E_OK)
        return false;
    return out.SetDataSize(static_cast<u32>(length));
}

bool IsValidEntryName(const String& name) {
    const u32 count = name.GetCharCount();
    if (count == 0) return false;
    const char* text = name.GetText();
    return text[0] != '/' && text[count - 1] != '/' && name.FindFirst("\\") == kInvalidIndex;
}

}  // namespace

// The options are not tested here, as a constructor has no result to report. AddEntry and Build
// both begin with CheckOptions instead.
PackWriter::PackWriter(const Options& options) : oOptions(options) {}

PackWriter::~PackWriter() {
    for (Entry* entry : aEntries) EngineCore::Free(entry);
}

// Returns false in every case, so a caller can report and leave in one statement. A later failure
// replaces the earlier text, and text beyond 1023 characters is cut.
bool PackWriter::Fail(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    sError = text;
    return false;
}

// Rules out combinations the format cannot hold. The version limit of 15 also matters to Build,
// which puts the version in the low four bits of the first header byte.
bool PackWriter::CheckOptions() {
    if (oOptions.iVersion > kHighestVersion) return Fail("version %u is not a pack version (0 to 15)", oOptions.iVersion);
    if (oOptions.iVersion > kLastVersionWithUCL && oOptions.iCompression != kCompressionZLIB &&
        oOptions.iCompression != kCompressionLZMA)
        return Fail("unknown compression code %u", oOptions.iCompression);
    if (oOptions.iVersion <= kLastVersionWithUCL && oOptions.iCompression == kCompressionLZMA)
        return Fail("version %u packs compress with UCL only; LZMA needs version 3 or later", oOptions.iVersion);
    // Automatic storage is let through for old versions; AddEntry then keeps the compressed form
    // even when it is larger.
    if (oOptions.iVersion < kFirstVersionWithSeparateEntries && oOptions.eStorage == kStorageRaw)
        return Fail("version %u packs cannot store raw entries; raw storage needs version 4 or later",
                    oOptions.iVersion);
    return true;
}

// The version comes first: up to kLastVersionWithUCL the compression option has no say.
bool PackWriter::Compress(const u8* data, u32 size, Buffer& out) {
    if (oOptions.iVersion <= kLastVersionWithUCL) return CompressUCL(data, size, out);
    if (oOptions.iCompression == kCompressionLZMA)
        return oOptions.bLZMAEndMarker ? CompressLZMA(data, size, out) : CompressLZMAWithoutEndMarker(data, size, out);
    return CompressZLIB(data, size, out);
}

bool PackWriter::AddEntry(const String& name, const u8* data, u32 size, Storage storage) {
    if (!CheckOptions()) return false;
    if (!IsValidEntryName(name))
        return Fail("'%s' is not an entry name (a relative path with '/' separators and no final '/')",
                    name.GetText());
    // Entries are told apart by the CRC-32 of their name, so two different names with one key
    // cannot share a pack. Both cases are refused before any time goes into compressing.
    const u32 key = EngineCore::Crc32::Compute(name.GetText(), 0);
    u32 other;
    if (hNameKeys.SearchIndex(key, other)) {
        const String& earlier = aEntries[hNameKeys.GetValueAt(other)]->sName;
        if (earlier == name) return Fail("'%s' is added twice", name.GetText());
        return Fail("'%s' has the same CRC-32 as '%s'; the reader could reach only the first", name.GetText(),
                    earlier.GetText());
    }
    // The default must be resolved before the tests below, which look for raw or compressed
    // storage by value.
    if (storage == kStorageDefault) storage = oOptions.eStorage;
    const bool rawAllowed = oOptions.iVersion >= kFirstVersionWithSeparateEntries;
    if (storage == kStorageRaw && !rawAllowed) return Fail("raw entries need version 4 or later");
    // LZMA cannot encode an empty file in a form the decoder accepts; it is stored raw instead.
    const bool lzma = oOptions.iVersion > kLastVersionWithUCL && oOptions.iCompression == kCompressionLZMA;
    // Version 3 has LZMA but no raw entries, so an empty file has no form there. From version 4 on
    // it becomes raw unless compression was asked for by name.
    if (size == 0 && lzma) {
        if (!rawAllowed) return Fail("'%s' is empty, which an LZMA pack of version 3 cannot store", name.GetText());
        if (storage == kStorageCompressed) return Fail("'%s' is empty: LZMA cannot store it compressed", name.GetText());
        storage = kStorageRaw;
    }

    Entry* entry = nullptr;
    if (!EngineCore::Alloc(entry, true, kPackWriterSourcePath, __LINE__, 0)) return Fail("out of memory");
    entry->sName = name;
    entry->iSize = size;
    entry->iDataOffset = 0;
    entry->bFirstCopy = true;
    entry->bRaw = storage == kStorageRaw;
    if (!entry->bRaw) {
        if (!Compress(data, size, entry->oStored)) {
            EngineCore::Free(entry);
            return Fail("could not compress '%s'", name.GetText());
        }
        // Auto storage keeps the content as it is when compression does not pay.
        if (storage == kStorageAuto && rawAllowed && entry->oStored.GetSize() >= size) {
            // A tie goes to raw storage: 100 bytes that compress to 100 are kept plain. The
            // compressed bytes are dropped first so that the step below fills the buffer with the
            // content alone.
            entry->oStored.Realloc(0);
            entry->bRaw = true;
        }
    }
    if (entry->bRaw && !entry->oStored.AddData(size, data)) {
        EngineCore::Free(entry);
        return Fail("out of memory");
    }
    // Taken of the stored bytes, not of the original content, and before Build scrambles them.
    // PlaceEntries and ComputeFlags compare this value.
    entry->iCRC = EngineCore::Crc32::Compute(entry->oStored.GetSize(), entry->oStored.GetData(), 0);
    if (aEntries.Add(entry) == kInvalidIndex || !hNameKeys.Add(key, aEntries.GetCount() - 1)) {
        EngineCore::Free(entry);
        return Fail("out of memory");
    }
    return true;
}

// Walks one folder and calls itself for those inside. The prefix is the entry name so far, ending
// in '/' below the root; realRoot is the resolved root that link targets are tested against;
// openFolders holds the chain of folders from the root down to this one.
bool PackWriter::CollectFiles(const std::string& realRoot, const std::string& folder, const std::string& prefix,
                              std::vector<std::pair<dev_t, ino_t>>& openFolders, std::vector<FoundFile>& out) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) return Fail("cannot read the folder '%s': %s", folder.c_str(), std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    // All names are read before any subfolder is entered, so a deep tree does not keep one open
    // directory per level.
    closedir(directory);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat status;
        // lstat sees the link itself. For a link, status is then overwritten with that of its
        // target, so the tests for file and folder below apply to what it points to.
        if (lstat(path.c_str(), &status) != 0) return Fail("cannot read '%s': %s", path.c_str(), std::strerror(errno));
        if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            if (!realpath(path.c_str(), target) || stat(target, &status) != 0)
                return Fail("'%s' is a symbolic link to nothing", path.c_str());
            const size_t length = realRoot.size();
            // The character after the prefix must be looked at: with root "/data/a" the target
            // "/data/ab" has the same first 7 characters but goes on with 'b', so it is outside.
            // The root "/" is a case of its own because it already ends in the separator.
            const bool inside = realRoot == "/" || (std::strncmp(target, realRoot.c_str(), length) == 0 &&
                                                    (target[length] == '/' || target[length] == 0));
            if (!inside)
                return Fail("'%s' is a symbolic link to '%s', outside the folder packed", path.c_str(), target);
        }
        if (S_ISREG(status.st_mode)) {
            out.push_back({prefix + name, path});
        } else if (S_ISDIR(status.st_mode)) {
            // Device and inode identify a folder whatever path led to it. Only the folders being
            // walked right now are compared, so two links to one sibling folder are both packed,
            // while a link to a parent, which would never end, is refused.
            const std::pair<dev_t, ino_t> identity(status.st_dev, status.st_ino);
            if (std::find(openFolders.begin(), openFolders.end(), identity) != openFolders.end())
                return Fail("'%s' is a symbolic link to a folder that holds it", path.c_str());
            openFolders.push_back(identity);
            const bool collected = CollectFiles(realRoot, path, prefix + name + "/", openFolders, out);
            // Removed before the result is looked at, so the chain is right again on failure too.
            openFolders.pop_back();
            if (!collected) return false;
        } else {
            return Fail("'%s' is neither a file nor a folder", path.c_str());
        }
    }
    return true;
}

bool PackWriter::AddFolder(const String& folder) {
    std::string root = folder.GetText();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    char realRoot[PATH_MAX];
    struct stat status;
    if (!realpath(root.c_str(), realRoot) || stat(realRoot, &status) != 0 || !S_ISDIR(status.st_mode))
        return Fail("'%s' is not a folder", folder.GetText());
    // The root starts the chain, so a link back to it is caught like one to any other parent.
    std::vector<std::pair<dev_t, ino_t>> openFolders = {{status.st_dev, status.st_ino}};
    std::vector<FoundFile> files;
    if (!CollectFiles(realRoot, root, "", openFolders, files)) return false;
    // readdir promises no order; sorting by entry name gives the same tree the same sequence of
    // records each time.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) { return a.sName < b.sName; });
    for (const FoundFile& file : files) {
        Buffer content;
        if (!content.LoadFromFile(file.sPath.c_str(), 0, 0)) {
            u32 size = 0;
            // A failed load is accepted if the file turns out to be empty; it then goes on as an
            // entry of size 0.
            if (!EngineCore::FileUtils::GetFileSize(String(file.sPath.c_str()), size) || size != 0)
                return Fail("cannot read '%s'", file.sPath.c_str());
        }
        if (!AddEntry(String(file.sName.c_str()), content.GetData(), content.GetSize())) return false;
    }
    return true;
}

// Gives each entry an offset counted from the start of the data area; dataStart serves just the
// size limit. Stored sizes 10, 10 and 5 with the first two equal get offsets 0, 0 and 10. The
// marks are set anew on each call, so Build can run again after more entries were added.
bool PackWriter::PlaceEntries(u32 dataStart) {
    u64 end = 0;
    for (u32 i = 0; i < aEntries.GetCount(); ++i) {
        Entry& entry = *aEntries[i];
        entry.bFirstCopy = true;
        // Equal stored bytes are kept once and shared by every entry that has them.
        for (u32 j = 0; j < i && entry.bFirstCopy; ++j) {
            const Entry& earlier = *aEntries[j];
            // Raw and compressed entries never share bytes, because Build scrambles only the
            // beginning of raw ones. The cheap comparisons come before memcmp.
            if (earlier.bFirstCopy && earlier.bRaw == entry.bRaw && earlier.iCRC == entry.iCRC &&
                earlier.oStored.GetSize() == entry.oStored.GetSize() &&
                std::memcmp(earlier.oStored.GetData(), entry.oStored.GetData(), entry.oStored.GetSize()) == 0) {
                entry.iDataOffset = earlier.iDataOffset;
                entry.bFirstCopy = false;
            }
        }
        if (!entry.bFirstCopy) continue;
        // Tested before the cast, which would otherwise cut the offset.
        if (end > 0xFFFFFFFFu) return false;
        entry.iDataOffset = static_cast<u32>(end);
        end += entry.oStored.GetSize();
    }
    // Base offset, directory and data together must fit in 32 bits; the casts in Build depend on
    // it.
    return oOptions.iBaseOffset + static_cast<u64>(dataStart) + end <= 0xFFFFFFFFu;
}

// Needs the offsets from PlaceEntries. Of two entries with one CRC-32 but different stored bytes,
// the earlier keeps the flag and the later gets 0. Entries that share their bytes have the same
// offset and keep it.
u16 PackWriter::ComputeFlags(u32 index) const {
    if (oOptions.iVersion < kFirstVersionWithStoredIdentity) return 0;
    const Entry& entry = *aEntries[index];
    for (u32 j = 0; j < index; ++j) {
        const Entry& earlier = *aEntries[j];
        if (earlier.iCRC == entry.iCRC && earlier.iDataOffset != entry.iDataOffset) return 0;
    }
    return kFlagContentIdentity;
}

bool PackWriter::Build(Buffer& out) {
    if (!CheckOptions()) return false;
    // Spare bytes lie after the last record. They count towards the data start and are covered by
    // the directory's CRC-32.
    u64 directorySize = oOptions.iSpareDirectoryBytes;
    for (const Entry* entry : aEntries) directorySize += kRecordFixedSize + entry->sName.GetCharCount();
    if (kHeaderSize + directorySize > 0xFFFFFFFFu) return Fail("the directory is too large");
    const u32 dataStart = static_cast<u32>(kHeaderSize + directorySize);
    if (!PlaceEntries(dataStart)) return Fail("the pack would be larger than 4 GiB");

    u64 total = oOptions.iBaseOffset + static_cast<u64>(dataStart);
    for (const Entry* entry : aEntries) total += entry->bFirstCopy ? entry->oStored.GetSize() : 0;
    out.SetDataSize(0);
    if (!out.Reserve(static_cast<u32>(total)) || !out.AddData(static_cast<u32>(total), nullptr))
        return Fail("out of memory");
    // Leaves zeros in the base area before the pack and in the spare directory bytes, which
    // nothing below fills with content.
    std::memset(out.GetData(), 0, static_cast<u32>(total));

    // This and position point into the buffer of out, so it must not be resized from here on.
    u8* const header = out.GetData() + oOptions.iBaseOffset;
    u8* position = header + kHeaderSize;
    for (u32 i = 0; i < aEntries.GetCount(); ++i) {
        const Entry& entry = *aEntries[i];
        const u32 nameLength = entry.sName.GetCharCount();
        // A record is the name's length, the name without a terminator, then offset, stored size,
        // original size, CRC-32 and flags. For "a/b" that writes 4 + 3 + 18 = 25 bytes.
        WriteU32(position, nameLength);
        std::memcpy(position + 4, entry.sName.GetText(), nameLength);
        u8* fields = position + 4 + nameLength;
        WriteU32(fields, entry.iDataOffset);
        WriteU32(fields + 4, entry.oStored.GetSize());
        WriteU32(fields + 8, entry.iSize);
        WriteU32(fields + 12, entry.iCRC);
        WriteU16(fields + 16, ComputeFlags(i));
        position += kRecordFixedSize + nameLength;
    }
    const u32 directoryLength = dataStart - kHeaderSize;
    // Has to come after the last record is written and before ApplyKey below, since PackCheck
    // computes the CRC-32 of the plain directory.
    const u32 key = DirectoryKey(EngineCore::Crc32::Compute(directoryLength, header + kHeaderSize, 0), oOptions.bVariant);
    const u32 compression = oOptions.iVersion <= kLastVersionWithUCL ? 0 : oOptions.iCompression;
    // Version in the low four bits, compression code above: version 6 with code 1 gives 0x16.
    header[0] = static_cast<u8>(oOptions.iVersion | compression << 4);
    WriteU32(header + kHeaderFieldLengthOffset, kHeaderFieldLength);
    WriteU32(header + kKeyOffset, key);
    WriteU32(header + kEntryCountOffset, aEntries.GetCount());
    WriteU32(header + kDataStartOffset, dataStart);
    const u32 base = oOptions.iBaseOffset;
    // A copy keeps the key apart from the buffer being changed. The header itself stays plain, so
    // the key can be read from it.
    u8 keyBytes[kKeyLength];
    std::memcpy(keyBytes, header + kKeyOffset, kKeyLength);
    out.ApplyKey(kKeyLength, keyBytes, base + kHeaderSize, directoryLength, 0);

    for (const Entry* entry : aEntries) {
        // Shared bytes are written and scrambled once; a second pass would apply the key to them
        // twice.
        if (!entry->bFirstCopy) continue;
        const u32 at = base + dataStart + entry->iDataOffset;
        const u32 stored = entry->oStored.GetSize();
        if (stored == 0) continue;
        std::memcpy(out.GetData() + at, entry->oStored.GetData(), stored);
        // Raw entries are scrambled in their first kRawScrambledBytes at most and stay plain after
        // that; compressed ones are scrambled throughout.
        const u32 scrambled = entry->bRaw ? std::min(stored, kRawScrambledBytes) : stored;
        out.ApplyKey(kKeyLength, keyBytes, at, scrambled,
                     EntryPhase(oOptions.iVersion, dataStart, entry->iDataOffset));
    }
    return true;
}

// The whole pack is built before the path is touched, so a failed Build leaves a file already
// there as it was.
bool PackWriter::WriteToFile(const String& path) {
    Buffer pack;
    if (!Build(pack)) return false;
    if (!EngineCore::FileUtils::WriteFileSafely(path, pack.GetData(), pack.GetSize()))
        return Fail("cannot write '%s'", path.GetText());
    return true;
}

}  // namespace Tools
}  // namespace Velmora
