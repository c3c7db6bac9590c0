// Packs in the clear for the pack fuzz target.
#include "tests/fuzz/PackScrambling.h"

#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/PakFormat.h"

namespace Velmora {
namespace Fuzz {

using namespace EngineCore;
using namespace EngineCore::PakFormat;

namespace {

// The size is tested before ParseHeader gets the bytes. When this holds, iDataStart - kHeaderSize
// cannot wrap below zero and the directory ends inside the pack.
bool HeaderFits(const Buffer& pack, Header& header) {
    return pack.GetSize() >= kHeaderSize && ParseHeader(pack.GetData(), header) && header.iDataStart >= kHeaderSize &&
           header.iDataStart <= pack.GetSize();
}

// The records in the clear directory, with the directory offset of each one's CRC field.
struct PlacedRecord {
    Record oRecord;
    // Counted from the start of the pack, header included.
    u32 iCRCOffset;
};

std::vector<PlacedRecord> ClearRecords(const Buffer& pack, const Header& header) {
    std::vector<PlacedRecord> records;
    const u8* directory = pack.GetData() + kHeaderSize;
    const u32 length = header.iDataStart - kHeaderSize;
    for (u32 position = 0, i = 0; i < header.iEntryCount && position < length; ++i) {
        Record record;
        // The first record that does not parse or lies outside the pack ends the walk; those
        // before it are kept.
        if (!ParseRecord(directory + position, length - position, record) ||
            !IsRecordInside(record, header.iDataStart, pack.GetSize()))
            break;
        // A 10-byte name at position 0 gives kHeaderSize + 4 + 10 + 12 = kHeaderSize + 26.
        records.push_back({record, kHeaderSize + position + 4 + record.iNameLength + 12});
        position += record.iRecordSize;
    }
    return records;
}

void ApplyToEntries(Buffer& pack, const Header& header, const std::vector<PlacedRecord>& records, const u8* key) {
    u8* data = pack.GetData() + header.iDataStart;
    // One flag per byte after the directory. Records may share bytes, and a second XOR would
    // disturb the first, so the earliest record decides.
    std::vector<bool> done(pack.GetSize() - header.iDataStart, false);
    for (const PlacedRecord& placed : records) {
        const Record& record = placed.oRecord;
        // From that version on, an entry whose stored size equals its size is scrambled only in
        // its first kRawScrambledBytes bytes.
        u32 count = record.iStoredSize;
        if (header.iVersion >= kFirstVersionWithSeparateEntries && record.iStoredSize == record.iSize &&
            record.iStoredSize > kRawScrambledBytes)
            count = kRawScrambledBytes;
        const u32 phase = EntryPhase(header.iVersion, header.iDataStart, record.iDataOffset);
        for (u32 i = 0; i < count; ++i) {
            const u32 at = record.iDataOffset + i;
            if (done[at]) continue;
            done[at] = true;
            data[at] ^= key[(phase + i) % kKeyLength];
        }
    }
}

}  // namespace

void ScrambleClearPack(Buffer& pack) {
    Header header;
    if (!HeaderFits(pack, header)) return;
    const std::vector<PlacedRecord> records = ClearRecords(pack, header);
    u8* bytes = pack.GetData();
    for (const PlacedRecord& placed : records) {
        const Record& record = placed.oRecord;
        // Entry CRCs lie in the directory, so they must be written before the directory's own CRC
        // yields the key.
        WriteU32(bytes + placed.iCRCOffset,
                 Crc32::Compute(record.iStoredSize, bytes + header.iDataStart + record.iDataOffset, 0));
    }
    const u32 length = header.iDataStart - kHeaderSize;
    WriteU32(bytes + kKeyOffset, DirectoryKey(Crc32::Compute(length, bytes + kHeaderSize, 0), false));
    // The key comes from the pack, since header was parsed before the new key was written. The
    // directory is scrambled last, from records already read in the clear.
    ApplyToEntries(pack, header, records, bytes + kKeyOffset);
    pack.ApplyKey(kKeyLength, bytes + kKeyOffset, kHeaderSize, length, 0);
}

bool UnscramblePack(Buffer& pack) {
    Header header;
    if (!HeaderFits(pack, header)) return false;
    // The directory goes first here, because ClearRecords can only parse it in the clear.
    pack.ApplyKey(kKeyLength, header.aKey, kHeaderSize, header.iDataStart - kHeaderSize, 0);
    ApplyToEntries(pack, header, ClearRecords(pack, header), header.aKey);
    return true;
}

}  // namespace Fuzz
}  // namespace Velmora
