// PakFile: loading and indexing a pack, name lookup and the entry reads.
#include "EngineCore/LowLevel/Core/Files/PakFile.h"

#include <algorithm>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFilePlugins.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

using namespace PakFormat;

// Loads a pack from a file or a buffer, indexes its entries by a CRC key of their names and serves
// their contents by name. The header comes first, since its version, key and data start steer each
// later step; then the directory is unscrambled, checked and parsed, and plugins run last. A read
// finds the entry, fetches its stored bytes from memory or from the open file as the entry's flag
// says, and then takes either a byte range or the whole entry, which is unscrambled, checked by
// CRC and decompressed if needed. The file manager's read mutex guards the fetch.
StaticString<PakFile::kStaticNameCapacity> PakFile::sStatic_FileNameInsidePack;
bool PakFile::bEnablePluginsExtraction = true;
bool PakFile::bEnableExternalPlugins = false;

namespace {

// ParseDirectory and FindEntry both build their keys here; a change to one side alone would make
// stored names unfindable.
u32 NameKey(const char* name, u32 length) {
    return Crc32::Compute(KeyedNameLength(reinterpret_cast<const u8*>(name), length), name, 0);
}

// Names in a pack do not carry the work path: with a work path of "/game/", the name
// "/game/data/a.xml" is looked up as "data/a.xml".
String CutWorkPath(const String& name) {
    const String& workPath = FileContext::GetWorkPath();
    if (!workPath.IsEmpty() && name.BeginsBy(workPath)) return name.Mid(workPath.GetCharCount(), kInvalidIndex);
    return name;
}

// Sets the content-identity flag of packs that do not store it: a record keeps it when no record
// before it has the same CRC with a different data offset.
void ComputeContentIdentity(Array<PakFile::PakFileEntry, 0>& entries) {
    Array<u32, 0> order;
    // Leaving early keeps the identity flag cleared, as ParseDirectory set it for these versions,
    // so GetCRCFile answers 0 for the entries.
    if (order.AddEmpty(entries.GetCount(), false) == kInvalidIndex) return;
    for (u32 i = 0; i < entries.GetCount(); ++i) order[i] = i;
    // Equal CRCs become one run, and the tie on the index keeps directory order inside it.
    // std::sort is not stable, so without the tie "before" would lose its meaning in the loop
    // below.
    std::sort(order.begin(), order.end(), [&entries](u32 a, u32 b) {
        return entries[a].iCRC != entries[b].iCRC ? entries[a].iCRC < entries[b].iCRC : a < b;
    });
    for (u32 first = 0; first < order.GetCount();) {
        const PakFile::PakFileEntry& head = entries[order[first]];
        // Once set, the conflict holds to the end of the run: four records of one CRC at offsets
        // 100, 100, 300 and 100 keep the flag on the first two and lose it on the last two.
        bool conflict = false;
        u32 next = first;
        for (; next < order.GetCount() && entries[order[next]].iCRC == head.iCRC; ++next) {
            PakFile::PakFileEntry& entry = entries[order[next]];
            if (entry.iDataOffset != head.iDataOffset) conflict = true;
            if (conflict)
                entry.iFlags &= ~kFlagContentIdentity;
            else
                entry.iFlags |= kFlagContentIdentity;
        }
        first = next;
    }
}

}  // namespace

// The null pFile is what lets Close run on a pack that was not loaded. While bUsePakSystem is
// false, FindEntry answers null even for an indexed name.
PakFile::PakFile()
    : pFile(nullptr),
      iVersion(0),
      iCompression(0),
      aKey{0, 0, 0, 0},
      iBaseOffset(0),
      iDataStart(0),
      iPakSize(0),
      bUsePakSystem(false) {}

PakFile::~PakFile() { Close(); }

// Leaves the file manager's list first, so that the manager no longer holds this pack when its
// entries go. A second call is harmless to the file, because pFile is null by then; the destructor
// relies on this after an explicit Close.
void PakFile::Close() {
    FileManager* fileManager = FileContext::GetFileManager();
    if (fileManager) fileManager->RemovePakFile(this);
    oEntries.RemoveAll(true);
    if (pFile) {
        std::fclose(pFile);
        pFile = nullptr;
        Log::MessageF(Log::kCategoryNone, "Closed PAK '%s'", sPakName.GetText());
    }
}

// The first four bytes of the pack's key double as the check value of its directory.
bool PakFile::CompareCRC(u32 value) const { return value == ReadU32(aKey); }

// Turns "data\maps\" into "data/maps". The replacement is character for character, so the count
// taken before it still marks the last character. One trailing slash is dropped, not a run of
// them.
void PakFile::ConvertToValidFileName(String& name) {
    const u32 count = name.GetCharCount();
    if (count == 0) return;
    name.Replace('\\', '/');
    if (name.GetText()[count - 1] == '/') name.RemoveData(count - 1, 1);
}

// The caller must supply kHeaderSize bytes. The lower bound on iDataStart keeps the directory
// length, iDataStart - kHeaderSize, from wrapping below zero in both loaders; the upper bound
// keeps the directory inside the pack. The members are already overwritten when the bounds fail.
bool PakFile::ReadHeader(const u8* bytes, u64 available, u32& entryCount) {
    Header header;
    if (!ParseHeader(bytes, header)) return false;
    iVersion = static_cast<u8>(header.iVersion);
    iCompression = header.iCompression;
    std::memcpy(aKey, header.aKey, kKeyLength);
    iDataStart = header.iDataStart;
    entryCount = header.iEntryCount;
    return iDataStart >= kHeaderSize && iDataStart <= available;
}

// Expects the directory with its key already applied. Versions before
// kFirstVersionWithDirectoryCheck pass unchecked.
bool PakFile::CheckDirectory(const u8* directory, u32 length, bool variant) const {
    return iVersion < kFirstVersionWithDirectoryCheck ||
           CompareCRC(DirectoryKey(Crc32::Compute(length, directory, 0), variant));
}

// After a failure past fopen the file stays open until Close or the destructor releases it.
bool PakFile::LoadPakFile(const String& path, bool variant, String* gameName, const String& extension,
                          u32 baseOffset, bool keepInMemory, String* pluginDir) {
    if (path.IsEmpty()) return false;
    sPakName = path;
    pFile = std::fopen(path.GetText(), "rb");
    if (!pFile) return false;
    iBaseOffset = baseOffset;
    // Here iPakSize counts the whole host file, while the buffer overload leaves the base offset
    // out. The bounds in the header and the records are relative to the pack, hence packSize
    // below.
    iPakSize = _FSIZE(pFile);
    u8 header[kHeaderSize];
    // The sum is made in 64 bits, so a base offset near the 32-bit limit cannot wrap and pass. The
    // test also keeps packSize from going below zero.
    if (static_cast<u64>(baseOffset) + kHeaderSize > iPakSize ||
        _FREAD(header, 1, kHeaderSize, pFile, baseOffset) != kHeaderSize)
        return false;
    u32 entryCount = 0;
    const u64 packSize = iPakSize - baseOffset;
    if (!ReadHeader(header, packSize, entryCount)) return false;

    const u32 length = iDataStart - kHeaderSize;
    Buffer directory;
    if (length > 0 && (!directory.LoadFromFile(pFile, baseOffset + kHeaderSize, length) ||
                       directory.GetSize() != length))
        return false;
    directory.ApplyKey(kKeyLength, aKey, 0, length, 0);
    if (!CheckDirectory(directory.GetData(), length, variant)) return false;
    Array<u32, 0> manifests;
    if (!ParseDirectory(directory.GetData(), length, entryCount, packSize, gameName, extension, keepInMemory,
                        pluginDir ? &manifests : nullptr))
        return false;

    if (keepInMemory) {
        // Memory receives the data area alone, so an entry's data offset indexes oMemoryData
        // directly. A pack that ends with its directory has nothing to load, and the comparison
        // skips it.
        const u32 dataArea = baseOffset + iDataStart;
        if (dataArea < iPakSize && !oMemoryData.LoadFromFile(pFile, dataArea, 0)) return false;
        std::fclose(pFile);
        pFile = nullptr;
    }
    // Once the data area is where the entries' flags say, so that the step can read them.
    if (pluginDir) PakFilePlugins::Run(*this, manifests, variant, gameName, *pluginDir);
    return true;
}

bool PakFile::LoadPakFile(const Buffer& source, bool variant, String* gameName, const String& extension,
                          u32 baseOffset, String* pluginDir) {
    // A base offset at or past the end is refused here, which keeps the subtraction below from
    // wrapping.
    if (source.GetSize() == 0 || source.GetSize() <= baseOffset) return false;
    iBaseOffset = baseOffset;
    iPakSize = source.GetSize() - baseOffset;
    if (iPakSize < kHeaderSize) return false;
    oMemoryData.SetDataSize(0);
    if (!oMemoryData.AddData(iPakSize, source.GetData() + baseOffset)) return false;
    u32 entryCount = 0;
    if (!ReadHeader(oMemoryData.GetData(), iPakSize, entryCount)) return false;

    const u32 length = iDataStart - kHeaderSize;
    oMemoryData.ApplyKey(kKeyLength, aKey, kHeaderSize, length, 0);
    // Points into oMemoryData, so it must not be used after RemoveLeft below. No file stands
    // behind this overload, which is why ParseDirectory is told that the entries are in memory.
    const u8* directory = oMemoryData.GetData() + kHeaderSize;
    if (!CheckDirectory(directory, length, variant)) return false;
    Array<u32, 0> manifests;
    if (!ParseDirectory(directory, length, entryCount, iPakSize, gameName, extension, true,
                        pluginDir ? &manifests : nullptr))
        return false;
    // Dropping the header and directory moves the data area to position 0, where entry offsets are
    // counted from. It has to follow the parsing, which reads the directory, and precede the
    // plugin step, which reads entries.
    oMemoryData.RemoveLeft(iDataStart);
    if (pluginDir) PakFilePlugins::Run(*this, manifests, variant, gameName, *pluginDir);
    return true;
}

bool PakFile::ParseDirectory(const u8* directory, u32 length, u32 entryCount, u64 packSize, String* gameName,
                             const String& extension, bool inMemory, Array<u32, 0>* manifests) {
    // Every record takes at least its fixed part, so a count beyond that is not worth reserving for.
    const u32 expected = std::min(entryCount, length / kRecordFixedSize);
    // Both arrays are filled completely before oEntries is touched. A damaged record ends the walk
    // and makes the result false, yet the records before it are still indexed.
    Array<u32, 0> keys;
    Array<PakFileEntry, 0> entries;
    if (!keys.Grow(expected) || !entries.Grow(expected)) return false;

    bool wantGameName = gameName != nullptr;
    const u32 prefix = gameName ? gameName->GetCharCount() : 0;
    bool complete = true;
    u32 position = 0;
    for (u32 i = 0; i < entryCount; ++i) {
        Record record;
        if (!ParseRecord(directory + position, length - position, record) ||
            !IsRecordInside(record, iDataStart, packSize)) {
            complete = false;
            break;
        }
        position += record.iRecordSize;
        // keys and entries grow in step, so that keys[index] belongs to entries[index] when
        // AddMany takes the two arrays.
        const u32 index = entries.AddEmpty(1, true);
        if (index == kInvalidIndex || keys.Add(0) == kInvalidIndex) return false;
        PakFileEntry& entry = entries[index];
        entry.sName.AddData(record.iNameLength, reinterpret_cast<const char*>(record.pName));
        entry.iDataOffset = record.iDataOffset;
        entry.iStoredSize = record.iStoredSize;
        entry.iSize = record.iSize;
        entry.iCRC = record.iCRC;
        entry.iFlags = iVersion >= kFirstVersionWithStoredIdentity ? record.iFlags : 0;
        // The in-memory flag tells where this load put the bytes, not what the pack recorded. A
        // stored bit left standing would send ReadStoredBytes to an empty buffer instead of the
        // file.
        entry.iFlags &= ~kFlagInMemory;
        if (inMemory) entry.iFlags |= kFlagInMemory;
        keys[index] = NameKey(reinterpret_cast<const char*>(record.pName), record.iNameLength);
        // Manifests are noted by key, which still finds them in oEntries later; a position in the
        // local array would mean nothing after the return.
        if (manifests && PakFilePlugins::IsManifestName(entry.sName.GetText(), entry.sName.GetCharCount()) &&
            manifests->Add(keys[index]) == kInvalidIndex)
            return false;

        // The first entry with the extension gives the name. The text gameName came with serves
        // only by its length: with "games/" and extension "xyz", "games/abc.xyz" has 13
        // characters, of which 6 in front and 4 behind go, leaving "abc". A name with nothing
        // between the two gives an empty text.
        if (wantGameName && entry.sName.EndsBy(extension)) {
            const u32 total = entry.sName.GetCharCount();
            const u32 cut = extension.GetCharCount() + 1;
            *gameName = total > prefix + cut ? entry.sName.Mid(prefix, total - prefix - cut) : String();
            Log::MessageF(Log::kCategoryDebug, "Found entry for : %s", gameName->GetText());
            wantGameName = false;
        }
    }
    // Must come before AddMany, while entries is still in directory order and the flags can still
    // reach the index.
    if (iVersion < kFirstVersionWithStoredIdentity) ComputeContentIdentity(entries);
    if (entries.GetCount() > 0 && oEntries.AddMany(entries.GetCount(), keys.GetItems(), entries.GetItems()) == 0)
        return false;
    return complete;
}

// The key alone decides; the stored name is not compared. The pointer leads into oEntries and is
// dead once Close empties it.
const PakFile::PakFileEntry* PakFile::FindEntryByKey(u32 key) const {
    u32 index;
    return oEntries.SearchIndex(key, index) ? &oEntries.GetValueAt(index) : nullptr;
}

// Tries the name as written first, then with its slashes normalised. The second search is skipped
// when it would use the same key.
const PakFile::PakFileEntry* PakFile::FindEntry(const String& name) const {
    String lookup = CutWorkPath(name);
    if (!bUsePakSystem) return nullptr;
    const u32 key = NameKey(lookup.GetText(), lookup.GetCharCount());
    const PakFileEntry* entry = FindEntryByKey(key);
    if (entry) return entry;
    ConvertToValidFileName(lookup);
    const u32 normalised = NameKey(lookup.GetText(), lookup.GetCharCount());
    return normalised != key ? FindEntryByKey(normalised) : nullptr;
}

// 0 stands for no usable CRC: the name is not found, or the entry lacks the content-identity flag
// and its CRC may not tell its content from another's.
u32 PakFile::GetCRCFile(const String& name) const {
    const PakFileEntry* entry = FindEntry(name);
    return entry && (entry->iFlags & kFlagContentIdentity) ? entry->iCRC : 0;
}

// The two sizes are written only on success. A missing name is a plain false, while an impossible
// size also reports the pack as corrupt.
bool PakFile::GetLengthFile(const String& name, u32& storedSize, u32& size) {
    const PakFileEntry* entry = FindEntry(name);
    if (!entry) return false;
    // Callers reserve these sizes: a size the stored bytes cannot deliver is damage, not a size.
    // A UCL block can claim any size in a few bytes, so its codes are read to tell.
    if (!MayHaveSize(*entry) || (iVersion <= kLastVersionWithUCL && !StoredBytesDecodeToSize(*entry))) {
        FileContext::HandleCorruptPakFile();
        return false;
    }
    storedSize = entry->iStoredSize;
    size = entry->iSize;
    return true;
}

// Appends the bytes, still scrambled, after what out already holds, and returns how many arrived,
// which can be fewer than count.
u32 PakFile::ReadStoredBytes(const PakFileEntry& entry, u32 offset, u32 count, Buffer& out) {
    const u32 start = out.GetSize();
    if (!out.Reserve(start + count)) return 0;
    u32 taken = 0;
    FileManager* fileManager = FileContext::GetFileManager();
    // Seeking and reading share one file position, so two reads at once would take each other's
    // bytes.
    if (fileManager) fileManager->GetPakFileReadMutex().Lock();
    const u64 from = static_cast<u64>(entry.iDataOffset) + offset;
    if (entry.iFlags & kFlagInMemory) {
        // An offset past the data gives 0 instead of a wrapped difference. With 100 bytes in
        // memory, 20 asked for at 90 yield 10.
        const u64 available = from < oMemoryData.GetSize() ? oMemoryData.GetSize() - from : 0;
        taken = static_cast<u32>(std::min<u64>(count, available));
        if (taken > 0) std::memcpy(out.GetData() + start, oMemoryData.GetData() + from, taken);
    } else {
        // The record bound keeps every stored byte inside the host file, whose size fits 32 bits.
        const u64 position = iBaseOffset + static_cast<u64>(iDataStart) + from;
        // The read takes a 32-bit position; a larger one reads nothing rather than being cut to a
        // wrong place.
        if (position <= 0xFFFFFFFFu && count > 0)
            taken = _FREAD(out.GetData() + start, 1, count, pFile, static_cast<u32>(position));
    }
    if (fileManager) fileManager->GetPakFileReadMutex().Unlock();
    out.SetDataSize(start + taken);
    return taken;
}

bool PakFile::MayHaveSize(const PakFileEntry& entry) const {
    // Equal sizes may mean a raw entry, which needs no codec. This also lets an empty entry pass,
    // 0 being equal to 0, before the tests that would refuse it.
    if (iVersion >= kFirstVersionWithSeparateEntries && entry.iSize == entry.iStoredSize) return true;
    // A UCL block's reach depends on its codes, which DecodesToSize reads.
    if (iVersion <= kLastVersionWithUCL) return entry.iStoredSize > 0;
    switch (GetCompressionCode()) {
        case kCompressionZLIB:
            return entry.iSize <= Compressor::GetDecodedBoundZLIB(entry.iStoredSize);
        case kCompressionLZMA:
            return entry.iSize <= Compressor::GetDecodedBoundLZMA(entry.iStoredSize);
        default:
            return false;
    }
}

// Reads and unscrambles the whole entry, so it costs as much as opening it short of the
// decompression. The phase must be the one DecodeWholeEntry uses, or the codes would be read from
// scrambled bytes.
bool PakFile::StoredBytesDecodeToSize(const PakFileEntry& entry) {
    Buffer work;
    if (ReadStoredBytes(entry, 0, entry.iStoredSize, work) != entry.iStoredSize) return false;
    work.ApplyKey(kKeyLength, aKey, 0, work.GetSize(), EntryPhase(iVersion, iDataStart, entry.iDataOffset));
    return DecodesToSize(work, entry.iSize);
}

// For UCL the answer is exact; for ZLIB and LZMA it is an upper bound, so decoding can still fail
// after a true.
bool PakFile::DecodesToSize(const Buffer& work, u32 size) const {
    // No codec's block is empty: empty stored bytes are an empty raw entry or damage.
    if (work.GetSize() == 0) return false;
    if (iVersion <= kLastVersionWithUCL) {
        u32 exact = 0;
        return Compressor::GetDecodedSizeUCL(work.GetData(), work.GetSize(), &exact) && exact == size;
    }
    switch (GetCompressionCode()) {
        case kCompressionZLIB:
            return size <= Compressor::GetDecodedBoundZLIB(work.GetSize());
        case kCompressionLZMA:
            return size <= Compressor::GetDecodedBoundLZMA(work.GetSize());
        default:
            return false;
    }
}

bool PakFile::DecompressInto(const PakFileEntry& entry, const Buffer& work, Buffer& out, bool grow,
                             u32& produced) const {
    // The output is sized only once the stored bytes are known to be able to fill it.
    if (!DecodesToSize(work, entry.iSize)) return false;
    // The largest size is refused first because iSize + 1 would wrap to 0. Without grow the
    // caller's buffer is used at the capacity it has.
    if (grow && (entry.iSize == 0xFFFFFFFFu || !out.Reserve(entry.iSize + 1))) return false;
    out.SetDataSize(0);
    // Goes into the decoder as the room available and comes back as the bytes written, which the
    // caller compares with the entry's size.
    produced = out.GetCapacity();
    if (iVersion <= kLastVersionWithUCL)
        return Compressor::DecompressUCL(work.GetData(), work.GetSize(), out.GetData(), &produced);
    switch (GetCompressionCode()) {
        case kCompressionZLIB:
            return Compressor::DecompressZLIB(work.GetData(), work.GetSize(), out.GetData(), &produced);
        case kCompressionLZMA:
            // Exactly the entry's size: a stream may end there without an end marker (its size
            // kept in the record), and room for more would make the decoder wait for one.
            produced = entry.iSize;
            return Compressor::DecompressLZMA(work.GetData(), work.GetSize(), out.GetData(), &produced);
        default:
            return false;
    }
}

// The record does not say whether an entry is raw or compressed, so the CRC decides. The whole
// entry is unscrambled as if compressed; if the CRC fails, the raw form is tried on the same
// bytes. work is changed in place and must hold the stored bytes from offset 0.
bool PakFile::DecodeWholeEntry(const PakFileEntry& entry, Buffer& work, Buffer& out, u32& size, bool grow,
                               bool log) {
    const u32 stored = work.GetSize();
    const u32 phase = EntryPhase(iVersion, iDataStart, entry.iDataOffset);
    work.ApplyKey(kKeyLength, aKey, 0, stored, phase);
    u32 crc = Crc32::Compute(stored, work.GetData(), 0);
    const bool separate = iVersion >= kFirstVersionWithSeparateEntries;
    // A short raw entry is scrambled whole, exactly like a compressed one: it is told apart by its
    // content not decoding.
    const bool mayBeShortRaw = separate && stored <= kRawScrambledBytes && entry.iSize == stored;
    if (crc == entry.iCRC) {
        u32 produced = 0;
        if (DecompressInto(entry, work, out, grow, produced) && produced == entry.iSize) {
            out.SetDataSize(produced);
            size = entry.iSize;
            return true;
        }
        if (!mayBeShortRaw) {
            if (log) Log::Warning(Log::kCategoryNone, "PakFile::OpenFile : decompression failed, file has been corrupted");
            FileContext::HandleCorruptPakFile();
            return false;
        }
    } else if (separate) {
        // The raw form: only the head is scrambled.
        const u32 head = std::min(stored, kRawScrambledBytes);
        // The pass above keyed the tail too, and applying the key again takes it off. An entry no
        // longer than kRawScrambledBytes has no tail, so its CRC fails a second time.
        work.ApplyKey(kKeyLength, aKey, head, stored - head, head);
        crc = Crc32::Compute(stored, work.GetData(), 0);
    }
    // A raw entry arrives here in one of two ways: short, with a matching CRC but content that did
    // not decode, or longer, with its tail just restored.
    if (crc == entry.iCRC) {
        out.SetDataSize(0);
        if (!out.AddData(stored, work.GetData())) return false;
        size = stored;
        return true;
    }
    if (log) Log::WarningF(Log::kCategoryNone, "PakFile::OpenFile : Open file CRC Check failed (%#08x != %#08x)", crc,
                           entry.iCRC);
    FileContext::HandleCorruptPakFile();
    return false;
}

// Offset 0 with length 0 is the request for the whole entry, not an empty range.
bool PakFile::IsRangeRead(const PakFileEntry& entry, u32 offset, u32 length) const {
    // Only a raw entry (stored as large as its content) has ranges; versions before 5 have none.
    return iVersion >= kFirstVersionWithRanges && (offset != 0 || length != 0) && entry.iStoredSize == entry.iSize;
}

// A read at offset 0 starts out afresh and later ones append, so consecutive ranges build up the
// content. With 100 stored bytes, 50 asked for at 80 give 20. The CRC covers the whole entry and
// is not checked for a range.
bool PakFile::ReadRange(const PakFileEntry& entry, u32 offset, u32 length, Buffer& out) {
    if (length == 0 || offset >= entry.iStoredSize) return false;
    const u32 count = std::min(entry.iStoredSize - offset, length);
    if (offset == 0) out.SetDataSize(0);
    const u32 start = out.GetSize();
    const u32 taken = ReadStoredBytes(entry, offset, count, out);
    if (taken == 0) return false;
    if (offset < kRawScrambledBytes) {
        // Just the part of the range inside the scrambled head needs the key: a range of 10 bytes
        // that starts 4 before the head's end has 4 unscrambled, from where this read began in
        // out.
        const u32 scrambled = std::min(taken, kRawScrambledBytes - offset);
        out.ApplyKey(kKeyLength, aKey, start, scrambled, offset);
    }
    return true;
}

bool PakFile::OpenFile(const String& name, Buffer* out, u32& size, u32 offset, u32 length) {
    if (!out) return false;
    const PakFileEntry* entry = FindEntry(name);
    if (!entry) return false;
    if (IsRangeRead(*entry, offset, length)) {
        if (!ReadRange(*entry, offset, length, *out)) return false;
        // Reports the size of the whole entry, not of the range delivered.
        size = entry->iSize;
        return true;
    }
    // A compressed entry has no byte ranges: from version 5 on it is served whole from offset 0
    // only (earlier versions serve every request whole).
    if (offset != 0 && iVersion >= kFirstVersionWithRanges) return false;
    Buffer work;
    // The count is not compared here: a short read leaves work shorter, and the CRC over it fails
    // in DecodeWholeEntry.
    ReadStoredBytes(*entry, 0, entry->iStoredSize, work);
    return DecodeWholeEntry(*entry, work, *out, size, true, true);
}

// Serves a read from buffers the caller has reserved: work for the stored size and out for the
// full size, the two values GetLengthFile gives. The name must be written as the pack stores it,
// since slashes are not normalised here. The name buffer is shared by all packs, so calls must not
// overlap.
bool PakFile::StaticOpenFile(const StaticString<1024>& name, Buffer* work, Buffer* out, u32 offset, u32 length) {
    if (!work || !out) return false;
    out->SetDataSize(0);
    // A name that does not fit the shared buffer is not found (the buffer would keep the last one).
    const String lookup = CutWorkPath(String(name.GetBuffer()));
    if (lookup.GetLength() > kStaticNameCapacity) return false;
    sStatic_FileNameInsidePack = lookup.GetText();
    if (!bUsePakSystem) return false;
    const PakFileEntry* entry = FindEntryByKey(Crc32::Compute(sStatic_FileNameInsidePack.GetBuffer(), 0));
    // An offset must lie inside the stored bytes; the whole-entry read (offset 0) also serves an
    // empty entry.
    if (!entry || work->GetCapacity() < entry->iStoredSize || (offset != 0 && entry->iStoredSize <= offset) ||
        out->GetCapacity() < entry->iSize)
        return false;
    work->SetDataSize(0);
    if (IsRangeRead(*entry, offset, length)) {
        if (!ReadRange(*entry, offset, length, *work)) return false;
        // work was emptied above, so it holds this range alone, and out does not build up ranges
        // as in OpenFile. The minimum keeps the copy within the capacity out already has.
        const u32 count = std::min(work->GetSize(), out->GetCapacity());
        return out->AddData(count, work->GetData());
    }
    if (offset != 0 && iVersion >= kFirstVersionWithRanges) return false;
    ReadStoredBytes(*entry, 0, entry->iStoredSize, *work);
    u32 size = 0;
    return DecodeWholeEntry(*entry, *work, *out, size, false, false);
}

}  // namespace EngineCore
}  // namespace Velmora
