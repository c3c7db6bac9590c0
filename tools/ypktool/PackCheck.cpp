// The pack tool's structural check of a pack file, with a reason for every fault.
#include "tools/ypktool/PackCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tools/ypktool/EntryNames.h"

namespace Velmora {
namespace Tools {

using namespace EngineCore::PakFormat;
using EngineCore::Buffer;
using EngineCore::Crc32;
using EngineCore::u16;
using EngineCore::u8;

namespace {

// Reads a pack's header, directory and records straight from the file and gathers what is wrong as
// lines of text. Run finds the file size and parses the header, then CheckHeaderAndDirectory,
// CheckDirectory and CheckRecord follow in that order, each relying on ranges tested before it. A
// directory that lies outside the pack or fails its key check ends the work, while a fault in one
// record is noted and the walk goes on. The name and content tables grow with the walk, so a
// record is compared with earlier ones alone. Nothing clears them, so use a fresh object for each
// Run.
bool ReadAt(FILE* file, u64 position, void* out, u32 count) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
}

}  // namespace

// The version decides before the code does: a version 2 pack gives "ucl" whatever its compression
// code says.
const char* PackCheck::CompressionName(u32 version, u32 compressionCode) {
    if (version <= kLastVersionWithUCL) return "ucl";
    switch (compressionCode) {
        case kCompressionZLIB: return "zlib";
        case kCompressionLZMA: return "lzma";
        default: return "unknown";
    }
}

bool PackCheck::Run(const char* path, bool variant, u32 baseOffset) {
    iBaseOffset = baseOffset;
    struct stat status;
    if (stat(path, &status) != 0) {
        if (errno == ENOENT)
            Problem("no such file");
        else
            Problem("cannot read it: %s", std::strerror(errno));
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        Problem("it is a folder, not a pack file");
        return false;
    }
    iFileSize = static_cast<u64>(status.st_size);
    // The sum is made in 64 bits, so a base offset near 4 GiB cannot wrap round and pass. A file
    // that ends right after the header is long enough here.
    if (iFileSize < static_cast<u64>(baseOffset) + kHeaderSize) {
        if (baseOffset == 0)
            Problem("not a pack: it holds %llu bytes, fewer than the %u of a pack header",
                    static_cast<unsigned long long>(iFileSize), kHeaderSize);
        else
            Problem("not a pack: it holds %llu bytes, too few for a pack header (%u bytes) at offset %u",
                    static_cast<unsigned long long>(iFileSize), kHeaderSize, baseOffset);
        return false;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        Problem("cannot read it: %s", std::strerror(errno));
        return false;
    }
    u8 bytes[kHeaderSize];
    bool pack = ReadAt(file, baseOffset, bytes, kHeaderSize);
    if (!pack) {
        Problem("cannot read its header");
    } else if (!ParseHeader(bytes, oHeader)) {
        pack = false;
        if (baseOffset == 0)
            Problem("not a pack: it does not start with a pack header");
        else
            Problem("not a pack: there is no pack header at offset %u", baseOffset);
    }
    // The three checks below this call return early in several places; the file is closed here
    // after any of them, so they must not close it themselves.
    if (pack) CheckHeaderAndDirectory(file, variant);
    std::fclose(file);
    return pack;
}

void PackCheck::CheckHeaderAndDirectory(FILE* file, bool variant) {
    const u32 version = oHeader.iVersion;
    // UCL packs are left out because their code is not used. The check goes on after this fault,
    // since the directory can be read without decompressing anything.
    if (version >= kLastVersionWithUCL + 1 && GetCompressionCode() > kCompressionLZMA)
        Problem("header: compression code %u is unknown (0 is zlib, 1 is LZMA), so no compressed entry can be read",
                GetCompressionCode());
    if (version == 0) Note("version 0 is read as version 1");
    // No return here: the version stays as stored, and the comparisons further down treat it like
    // the newest known one.
    if (version > kFirstVersionWithStoredIdentity)
        Problem("header: version %u is not one the reader knows (0 to %u); it would read the pack as version %u: "
                "was the version byte changed?",
                version, kFirstVersionWithStoredIdentity, kFirstVersionWithStoredIdentity);
    const u64 packSize = iFileSize - iBaseOffset;
    // The data start counts from the start of the pack and includes the header. Equal to
    // kHeaderSize it means an empty directory, equal to packSize an empty data area, and both
    // pass. Without the lower limit the subtraction in CheckDirectory would wrap to a huge length.
    if (oHeader.iDataStart < kHeaderSize || oHeader.iDataStart > packSize) {
        Problem("header: the directory would end at byte %u, outside the pack (from byte %u to %llu)", oHeader.iDataStart,
                kHeaderSize, static_cast<unsigned long long>(packSize));
        return;
    }
    CheckDirectory(file, variant);
}

void PackCheck::CheckDirectory(FILE* file, bool variant) {
    const u32 length = oHeader.iDataStart - kHeaderSize;
    Buffer directory;
    if (!directory.Reserve(length) || !directory.SetDataSize(length)) {
        Problem("directory: %u bytes do not fit in memory", length);
        return;
    }
    if (length > 0 && !ReadAt(file, static_cast<u64>(iBaseOffset) + kHeaderSize, directory.GetData(), length)) {
        Problem("directory: cannot read its %u bytes", length);
        return;
    }
    // The key has to be undone first, because the CRC-32 is that of the plain directory. It covers
    // the full length, spare bytes after the last record included.
    directory.ApplyKey(kKeyLength, oHeader.aKey, 0, length, 0);
    const u32 crc = Crc32::Compute(length, directory.GetData(), 0);
    const u32 key = ReadU32(oHeader.aKey);
    // Without a directory check the records are read on trust in their own bounds, so damage can
    // surface below as odd names or positions.
    if (oHeader.iVersion < kFirstVersionWithDirectoryCheck) {
        Note("version %u packs carry no directory check: damage to the directory shows only in the checks of its "
             "records",
             oHeader.iVersion);
    } else if (DirectoryKey(crc, variant) != key) {
        // Trying the key of the other kind of pack tells a wrong --variant option from real
        // damage. Either way the records are left unread.
        if (DirectoryKey(crc, !variant) == key)
            Problem("directory check failed: the key is that of %s",
                    variant ? "an ordinary pack (leave out --variant)" : "a variant pack (add --variant)");
        else
            Problem("directory check failed: the header's key is %08x but the directory gives %08x, so the directory "
                    "or the header is damaged (its records are not checked)",
                    key, DirectoryKey(crc, variant));
        return;
    }

    const u8* bytes = directory.GetData();
    u32 position = 0;
    // The entry count comes from the header and is not compared with the directory's length
    // beforehand. ParseRecord gets the number of bytes left, so a count that is too high ends at
    // the first record that does not fit.
    for (u32 index = 0; index < oHeader.iEntryCount; ++index) {
        Record record;
        if (!ParseRecord(bytes + position, length - position, record)) {
            Problem("directory: record %u of %u runs past the end of the directory (%u bytes)", index + 1,
                    oHeader.iEntryCount, length);
            return;
        }
        CheckRecord(index, record);
        position += record.iRecordSize;
    }
    if (position < length)
        Note("%u bytes follow the last record of the directory; they mean nothing and the directory check covers "
             "them",
             length - position);
    // CheckRecord counts these flags and the total is reported once here, so a changed version
    // byte does not bring a line for every entry.
    if (iStoredIdentityFlags > 0)
        Problem("%u of %u entries carry flag 0004, which only packs of version %u and later store, in a version %u "
                "pack: was the version byte changed?",
                iStoredIdentityFlags, oHeader.iEntryCount, kFirstVersionWithStoredIdentity, oHeader.iVersion);
}

// Returns the first fault found, worded to follow "its name". The empty test must stay first,
// since the last one here reads name[length - 1]. The name has no terminator to rely on, hence the
// searches bounded by length.
const char* PackCheck::FindNameFault(const char* name, u32 length) {
    if (length == 0) return "is empty";
    if (std::memchr(name, 0, length)) return "holds a zero byte (the reader keys it by the bytes before it)";
    if (std::memchr(name, '\\', length)) return "uses '\\' where packs use '/'";
    if (name[0] == '/') return "starts with '/' (names are relative paths)";
    if (name[length - 1] == '/') return "ends with '/'";
    // Every part between separators must be a file or folder name.
    for (u32 start = 0; start <= length;) {
        // For "a//b" the first part is "a" and start moves to 2, where the next '/' lies at once:
        // the part has length 0 and the name is refused.
        const char* end = static_cast<const char*>(std::memchr(name + start, '/', length - start));
        const u32 partLength = (end ? static_cast<u32>(end - name) : length) - start;
        const char* part = name + start;
        if (partLength == 0 || (partLength == 1 && part[0] == '.') || (partLength == 2 && part[0] == '.' && part[1] == '.'))
            return "has an empty, '.' or '..' part";
        // Steps over the part and its separator. After the last part start is length + 1, which
        // ends the loop.
        start += partLength + 1;
    }
    return nullptr;
}

// None of the tests returns early, so one record can bring several problems. The printable form of
// the name serves the messages and aNames, while the raw bytes are used for the rules and the key.
void PackCheck::CheckRecord(u32 index, const Record& record) {
    const String shown = ShowName(reinterpret_cast<const char*>(record.pName), record.iNameLength);
    const char* name = shown.GetText();
    // Added for duplicates too, so that positions in aNames stay equal to record indices, which
    // hNameKeys holds as its values.
    aNames.Add(shown);
    if (const char* fault = FindNameFault(reinterpret_cast<const char*>(record.pName), record.iNameLength))
        Problem("entry '%s' (record %u): its name %s", name, index + 1, fault);

    const u32 key = Crc32::Compute(KeyedNameLength(record.pName, record.iNameLength), record.pName, 0);
    u32 found;
    // Just the first record with a key enters the table, so a third copy of a name is reported
    // against the first, not the second.
    if (hNameKeys.SearchIndex(key, found)) {
        const u32 earlier = hNameKeys.GetValueAt(found);
        if (aNames[earlier] == shown)
            Problem("entry '%s' is in the directory twice (records %u and %u): the reader keeps the first", name,
                    earlier + 1, index + 1);
        else
            Problem("entry '%s': its name has the same CRC-32 (%08x) as the earlier '%s', so the reader drops it",
                    name, key, aNames[earlier].GetText());
    } else {
        hNameKeys.Add(key, index);
    }

    // Added up in 64 bits, as four 32-bit values can pass 4 GiB. With base 0, data start 100,
    // offset 10 and 50 stored bytes the end is 160; a file of 150 bytes is then 10 short.
    const u64 end = static_cast<u64>(iBaseOffset) + oHeader.iDataStart + record.iDataOffset + record.iStoredSize;
    if (end > iFileSize)
        Problem("entry '%s': its %u stored bytes at offset %u of the data area run %llu bytes past the end of the file",
                name, record.iStoredSize, record.iDataOffset, static_cast<unsigned long long>(end - iFileSize));

    // The in-memory flag is masked out because it has a message of its own below. Flags 0025 leave
    // 0021 as reserved bits.
    const u16 reserved = record.iFlags & static_cast<u16>(~(kFlagContentIdentity | kFlagInMemory));
    if (reserved != 0)
        Problem("entry '%s': flags %04x set reserved bits (%04x), which packs leave 0", name, record.iFlags, reserved);
    if (record.iFlags & kFlagInMemory)
        Problem("entry '%s': flag 0010 is set, but it marks entries the reader holds in memory and is never stored",
                name);

    // The content-identity flag: no earlier record has the same CRC-32 at another data offset.
    bool identity = true;
    // The answer is taken before the table entry changes. For one CRC-32 at offsets 0, 0, 64 and 0
    // the first two records may carry the flag; the third differs and sets bSeveralDataOffsets,
    // which also rules out the fourth although its offset equals the first.
    if (hContent.SearchIndex(record.iCRC, found)) {
        CRCUse& use = hContent.GetValueAt(found);
        identity = !use.bSeveralDataOffsets && use.iFirstDataOffset == record.iDataOffset;
        if (use.iFirstDataOffset != record.iDataOffset) use.bSeveralDataOffsets = true;
    } else {
        hContent.Add(record.iCRC, CRCUse{record.iDataOffset, false});
    }
    // Tested in one direction: a flag that is set wrongly is a fault, a flag left out is not.
    if (record.iFlags & kFlagContentIdentity) {
        if (oHeader.iVersion < kFirstVersionWithStoredIdentity)
            ++iStoredIdentityFlags;
        else if (!identity)
            Problem("entry '%s': flag 0004 says its CRC-32 identifies its content, but an earlier entry has the same "
                    "CRC-32 with other stored bytes",
                    name);
    }
}

// Text beyond 1023 characters is cut off by vsnprintf, which can happen with a very long entry
// name.
void PackCheck::Problem(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    aProblems.Add(String(text));
}

void PackCheck::Note(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    aNotes.Add(String(text));
}

}  // namespace Tools
}  // namespace Velmora
