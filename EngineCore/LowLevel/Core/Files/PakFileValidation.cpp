// PakFile::IsValid: the check of a pack file on disk, reading it in chunks without loading it.
#include <algorithm>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"

namespace Velmora {
namespace EngineCore {

using namespace PakFormat;

namespace {

// Largest piece of a pack read at once.
constexpr u32 kChunkSize = 0x80000;

// The work areas of one validation. Each call has its own, so that validations may run on
// several threads at once.
struct ValidationBuffers {
    Buffer oDirectory;
    Buffer oContent;
    bool Reserve() { return oDirectory.Reserve(kChunkSize) && oContent.Reserve(kChunkSize); }
};

// Reads up to count bytes at position into buffer (replacing its content); returns the bytes read.
u32 ReadChunk(FILE* file, u64 position, u32 count, Buffer& buffer) {
    buffer.SetDataSize(0);
    if (position > 0xFFFFFFFFu) return 0;
    const u32 read = _FREAD(buffer.GetData(), 1, count, file, static_cast<u32>(position));
    buffer.SetDataSize(read);
    return read;
}

// CRC of an entry's stored bytes, unscrambled over its first scrambled bytes (counted from the
// start of the entry) with phase added to each byte's position.
u32 EntryCRC(FILE* file, u64 start, u32 storedSize, u32 scrambled, u32 phase, const u8* key, Buffer& chunk) {
    u32 crc = 0;
    for (u32 done = 0; done < storedSize;) {
        const u32 read = ReadChunk(file, start + done, std::min(storedSize - done, kChunkSize), chunk);
        if (read == 0) break;
        if (done < scrambled) chunk.ApplyKey(kKeyLength, key, 0, std::min(read, scrambled - done), phase + done);
        crc = Crc32::Compute(read, chunk.GetData(), crc);
        done += read;
    }
    return crc;
}

bool IsEntryIntact(FILE* file, u64 dataArea, const Header& header, const Record& record, Buffer& chunk) {
    const u64 start = dataArea + record.iDataOffset;
    const u32 phase = EntryPhase(header.iVersion, header.iDataStart, record.iDataOffset);
    if (EntryCRC(file, start, record.iStoredSize, record.iStoredSize, phase, header.aKey, chunk) == record.iCRC)
        return true;
    if (header.iVersion < kFirstVersionWithSeparateEntries) return false;
    const u32 head = std::min(record.iStoredSize, kRawScrambledBytes);
    return EntryCRC(file, start, record.iStoredSize, head, 0, header.aKey, chunk) == record.iCRC;
}

}  // namespace

bool PakFile::IsValid(const String& path, bool variant, u32 baseOffset, bool deep) {
    if (path.IsEmpty()) return false;
    FILE* file = std::fopen(path.GetText(), "rb");
    const String& workPath = FileContext::GetWorkPath();
    if (!file && !workPath.IsEmpty() && !path.BeginsBy(workPath)) {
        String below = workPath;
        below += path;
        file = std::fopen(below.GetText(), "rb");
    }
    if (!file) return false;
    const bool valid = IsValid(file, variant, baseOffset, deep);
    std::fclose(file);
    return valid;
}

bool PakFile::IsValid(FILE* file, bool variant, u32 baseOffset, bool deep) {
    if (!file) return false;
    const u64 fileSize = _FSIZE(file);
    u8 bytes[kHeaderSize];
    Header header;
    if (fileSize < kHeaderSize || baseOffset + static_cast<u64>(kHeaderSize) > fileSize ||
        _FREAD(bytes, 1, kHeaderSize, file, baseOffset) != kHeaderSize || !ParseHeader(bytes, header))
        return false;
    // The pack runs from the base offset to the end of the file.
    const u64 packSize = fileSize - baseOffset;
    if (header.iDataStart < kHeaderSize || header.iDataStart > packSize) return false;

    ValidationBuffers buffers;
    if (!buffers.Reserve()) return false;
    const u64 directoryStart = baseOffset + static_cast<u64>(kHeaderSize);
    const u64 directoryEnd = baseOffset + static_cast<u64>(header.iDataStart);
    const u64 dataArea = directoryEnd;
    u32 crc = 0;
    u64 counted = directoryStart;  // the directory CRC covers the bytes before this position
    u32 recordsLeft = header.iEntryCount;
    bool readFailed = false;
    for (u64 chunkStart = directoryStart; chunkStart < directoryEnd;) {
        Buffer& chunk = buffers.oDirectory;
        const u32 wanted = static_cast<u32>(std::min<u64>(directoryEnd - chunkStart, kChunkSize));
        const u32 read = ReadChunk(file, chunkStart, wanted, chunk);
        if (read == 0) {
            // The remaining records go unchecked; the directory check decides.
            readFailed = true;
            break;
        }
        chunk.ApplyKey(kKeyLength, header.aKey, 0, read, static_cast<u32>((chunkStart - directoryStart) % kKeyLength));
        const u64 chunkEnd = chunkStart + read;
        if (chunkEnd > counted) {
            crc = Crc32::Compute(static_cast<u32>(chunkEnd - counted), chunk.GetData() + (counted - chunkStart), crc);
            counted = chunkEnd;
        }
        u32 position = 0;
        Record record;
        while (recordsLeft > 0 && ParseRecord(chunk.GetData() + position, read - position, record)) {
            if (!IsRecordInside(record, header.iDataStart, packSize)) return false;
            if (deep && !IsEntryIntact(file, dataArea, header, record, buffers.oContent)) return false;
            position += record.iRecordSize;
            --recordsLeft;
        }
        // A record that does not fit even in a chunk that starts with it runs out of the directory.
        if (recordsLeft > 0 && position == 0) return false;
        chunkStart += recordsLeft > 0 ? position : read;
    }
    // More records announced than the directory holds.
    if (recordsLeft > 0 && !readFailed) return false;
    if (header.iVersion < kFirstVersionWithDirectoryCheck) return true;
    return DirectoryKey(crc, variant) == ReadU32(header.aKey);
}

}  // namespace EngineCore
}  // namespace Velmora
