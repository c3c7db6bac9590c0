// The headers the cache writes in front of what it keeps on disk: "QMC2" for downloads (the
// validators of the response and the content's length) and "YEC2" for files the game created,
// and the check of a cached copy against a new response.
#include <cstring>

#include "ClientCore/Cache/CacheEntry.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Reads, writes and checks the small header in front of a cached file's content. Loading takes the
// validator texts from disk into the entry; CheckCacheHeader compares them with a server's answer
// and keeps the new ones; BuildCacheHTTPHeader turns them back into bytes, which UpdateCacheHeader
// queues for writing together with the content. The methods share iHeaderSize, the offset at which
// the content begins. Entries flagged as having no header and temporary ones skip loading,
// updating and checking, and report success.
const char kHTTPTag[] = "QMC2";
const char kEngineTag[] = "YEC2";
// Tag, day, size, the four length bytes and the final line feed.
constexpr u32 kHTTPHeaderFixedSize = 15;
// The loader refuses larger headers, so the four texts of a readable one share at most 254 - 15 =
// 239 bytes.
constexpr u32 kMaxHTTPHeaderSize = 254;
constexpr u32 kPartialContent = 206;

// Lowest byte first, whatever the byte order or alignment rules of the machine: 2C 01 00 00 gives
// 300.
u32 ReadU32(const u8* bytes) {
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

// The text after the colon of the header line "name: value", blanks included, up to its line
// end; the name matches at a line start whatever its case. False when the field is absent or its
// line has no end.
bool FindRawField(const String& header, const char* name, String& value) {
    u32 from = 0, start = 0, next = 0;
    if (!MessageBuilder::FindHTTPFieldLine(header, name, &from, &start, &next) || next >= header.GetCharCount())
        return false;
    const char* text = header.GetText();
    u32 stop = next;
    // The CR belongs to the line end, not to the value. The blank after the colon stays:
    // "Content-Length: 1234" yields the five characters " 1234", and that raw form is what gets
    // stored and compared.
    if (stop > start && text[stop - 1] == '\r') --stop;
    value.Empty();
    value.AddData(stop - start, text + start);
    return true;
}

// Decimal text with blanks in front (and trailing blanks or a CR); false for anything else.
bool ParseLength(const String& text, u32& value) {
    const char* c = text.GetText();
    while (*c == ' ' || *c == '\t') ++c;
    if (*c < '0' || *c > '9') return false;
    u64 total = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        total = total * 10 + static_cast<u64>(*c - '0');
        // Checked after each digit, so total is still below 2^32 when multiplied by ten and the
        // 64-bit sum can't overflow. 4294967295 passes, 4294967296 does not.
        if (total > 0xFFFFFFFFu) return false;
    }
    while (*c == ' ' || *c == '\t' || *c == '\r') ++c;
    if (*c != 0) return false;
    value = static_cast<u32>(total);
    return true;
}

// Whether the stored length equals the bytes of the file behind its header.
bool LengthMatchesFile(const String& path, const String& length, u32 headerSize, u32* onDisk) {
    u32 size = 0;
    if (!FileUtils::GetFileSize(path, size) || size < headerSize) return false;
    // Reported even when the lengths differ, for the caller's log. A missing file, or one shorter
    // than its header, leaves it untouched.
    if (onDisk) *onDisk = size - headerSize;
    u32 value = 0;
    return ParseLength(length, value) && value == size - headerSize;
}

void AddShortString(Buffer& out, const String& text) {
    // The length has to fit one byte, so a text of 300 characters is written as length 44 with its
    // first 44 characters. BuildCacheHTTPHeader applies the same mask when it sums the size; the
    // two must stay alike.
    const u8 length = static_cast<u8>(text.GetCharCount() & 0xFF);
    out.AddData(1, &length);
    if (length > 0) out.AddData(length, text.GetText());
}

}  // namespace

bool CacheEntry::LoadCacheEngineHeader(const String& path) {
    if (HasFlag(kFlagNoHeader) || iKind == kKindTemporary) return true;
    Buffer bytes;
    const bool read = bytes.LoadFromFile(path.GetText(), 0, kHeaderReadSize);
    // Set before the tag is compared, so a refused file leaves 4 here and the caller has to reset
    // it.
    iHeaderSize = 4;
    return read && bytes.GetSize() >= 4 && std::memcmp(bytes.GetData(), kEngineTag, 4) == 0;
}

// Walks the header by its length bytes and checks each against the declared size before using it.
// Fields are stored as they are read, so a refusal late in the header can leave the entry partly
// filled.
bool CacheEntry::LoadCacheHTTPHeader(const String& path) {
    if (HasFlag(kFlagNoHeader) || iKind == kKindTemporary) return true;
    Log::MessageF(Log::kCategoryNone, "Load cache header from file : %s", path.GetText());
    Buffer bytes;
    if (!bytes.LoadFromFile(path.GetText(), 0, kHeaderReadSize) || bytes.GetSize() < 11) return false;
    const u8* data = bytes.GetData();
    if (std::memcmp(data, kHTTPTag, 4) != 0) return false;
    const u32 size = static_cast<u32>(data[8]) | static_cast<u32>(data[9]) << 8;
    iHeaderSize = static_cast<u16>(size);
    if (size > kMaxHTTPHeaderSize || size < kHTTPHeaderFixedSize || size > bytes.GetSize() || data[size - 1] != 0x0A)
        return false;
    // The name starts at byte 11, so its length may be at most size - 11. The name itself is
    // skipped, since the entry already has one.
    if (data[10] >= size - 10) return false;
    u32 p = 11 + data[10];
    String* const fields[2] = {&sLastModified, &sEntityTag};
    for (String* field : fields) {
        if (p >= size || data[p] >= size - p) return false;
        const u32 length = data[p];
        field->Empty();
        field->AddData(length, reinterpret_cast<const char*>(data + p + 1));
        p += 1 + length;
    }
    if (p >= size) return false;
    const u32 length = data[p];
    // Without a stored length there is nothing to compare with the file: the header is accepted,
    // and sContentLength and iHeaderDay keep their values.
    if (length == 0) return true;
    u32 fileSize = 0;
    if (!FileUtils::GetFileSize(path, fileSize) || length >= size - p) return false;
    sContentLength.Empty();
    sContentLength.AddData(length, reinterpret_cast<const char*>(data + p + 1));
    // A file cut short or grown since its header was written is refused here, before its day is
    // taken over.
    if (!LengthMatchesFile(path, sContentLength, size, nullptr)) return false;
    iHeaderDay = ReadU32(data + 4) & 0xFFFF;
    return true;
}

void CacheEntry::BuildCacheHTTPHeader(int day, Buffer& out) const {
    out.SetDataSize(0);
    const u32 dayField = static_cast<u32>(day);
    // The size counts the whole header, line feed included. A name of 5 characters, a date of 30,
    // no entity tag and a length text of 5 give 15 + 5 + 30 + 0 + 5 = 55.
    const u16 size = static_cast<u16>(kHTTPHeaderFixedSize + (sName.GetCharCount() & 0xFF) +
                                      (sLastModified.GetCharCount() & 0xFF) + (sEntityTag.GetCharCount() & 0xFF) +
                                      (sContentLength.GetCharCount() & 0xFF));
    const u8 fixed[10] = {'Q',
                          'M',
                          'C',
                          '2',
                          static_cast<u8>(dayField),
                          static_cast<u8>(dayField >> 8),
                          static_cast<u8>(dayField >> 16),
                          static_cast<u8>(dayField >> 24),
                          static_cast<u8>(size),
                          static_cast<u8>(size >> 8)};
    out.AddData(sizeof(fixed), fixed);
    AddShortString(out, sName);
    AddShortString(out, sLastModified);
    AddShortString(out, sEntityTag);
    AddShortString(out, sContentLength);
    const u8 end = 0x0A;
    out.AddData(1, &end);
}

bool CacheEntry::UpdateCacheHeader(int day, bool write) {
    if (HasFlag(kFlagNoHeader) || iKind == kKindTemporary) return true;
    Buffer header;
    BuildCacheHTTPHeader(day, header);
    // Kept because the content already on disk lies behind the old header, whose size may differ
    // from the new one.
    const u32 oldHeaderSize = iHeaderSize;
    iHeaderSize = static_cast<u16>(header.GetSize());
    iHeaderDay = static_cast<u32>(day);
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    // A write of the path still on its way would land after the new file: wait for it.
    if (!write || !files || files->IsFileWriting(sLocalPath) || !files->WriteFile(sLocalPath)) return false;
    ClearFlags(kFlagHeaderStale);
    SetFlags(kFlagWriting);
    FileManager::FileEntry* record = files->GetPendingWrite(sLocalPath);
    if (!record) return true;
    // The record is marked not ready while its data is put together and ready again once header
    // and content are both in.
    record->ClearFlags(FileManager::FileEntry::kFlagWriteReady);
    Buffer& data = record->oFileData;
    data.SetDataSize(0);
    data.AddData(header.GetSize(), header.GetData());
    // Content still in memory is preferred; otherwise it is read back from the present file, past
    // the old header.
    if (!aBuffers.IsEmpty() && aBuffers[0] && aBuffers[0]->GetSize() > 0) {
        data.AddData(aBuffers[0]->GetSize(), aBuffers[0]->GetData());
    } else {
        Buffer content;
        if (content.LoadFromFile(sLocalPath.GetText(), oldHeaderSize, 0) && content.GetSize() > 0)
            data.AddData(content.GetSize(), content.GetData());
    }
    record->iParam = 0;
    record->SetFlags(FileManager::FileEntry::kFlagWriteReady);
    return true;
}

// Tells whether the cached copy still stands for what the server announces. The stored fields take
// the response's values even on a mismatch, so the next header written describes the new content.
bool CacheEntry::CheckCacheHeader(const String& responseHeader) {
    if (HasFlag(kFlagNoHeader) || iKind == kKindTemporary) return true;
    SetFlags(kFlagHeaderChecked);
    if (responseHeader.IsEmpty()) return true;

    u32 status = 0;
    MessageBuilder::ParseHTTPMessage(responseHeader, MessageBuilder::StatusCode, &status);
    // In a 206 answer Content-Length counts just the part sent, so it is neither compared nor
    // stored.
    const bool partial = status == kPartialContent;
    bool match = true;
    String value;
    if (FindRawField(responseHeader, "Last-Modified", value)) {
        if (!(value == sLastModified)) {
            match = false;
            Log::MessageF(Log::kCategoryNone, "CheckCacheHeader failed due to LastModified field : %s - %s",
                          sLastModified.GetText(), value.GetText());
        }
        sLastModified = value;
    }
    if (FindRawField(responseHeader, "ETag", value)) {
        // An entity tag the cache never had is no mismatch, whereas a Last-Modified that is new to
        // the cache is one.
        if (match && !sEntityTag.IsEmpty() && !(value == sEntityTag)) {
            match = false;
            Log::MessageF(Log::kCategoryNone, "CheckCacheHeader failed due to ETag field : %s - %s",
                          sEntityTag.GetText(), value.GetText());
        }
        sEntityTag = value;
    }
    bool result = match;
    // A full answer has to prove the copy: no Content-Length, a different one, or a file of
    // another size means no match.
    if (!partial) {
        result = false;
        if (FindRawField(responseHeader, "Content-Length", value)) {
            const bool same = value == sContentLength;
            sContentLength = value;
            if (same && match) {
                u32 onDisk = 0;
                result = LengthMatchesFile(sLocalPath, sContentLength, iHeaderSize, &onDisk);
                u32 announced = 0;
                if (!result && ParseLength(sContentLength, announced))
                    Log::MessageF(Log::kCategoryNone, "CheckCacheHeader failed due to ContentLength field : %i - %i",
                                  static_cast<int>(announced), static_cast<int>(onDisk));
            }
        }
    }
    // With neither validator known, a length is the least that must be there to vouch for the
    // copy.
    if (sLastModified.IsEmpty() && sEntityTag.IsEmpty()) return result && !sContentLength.IsEmpty();
    return result;
}

}  // namespace ClientCore
}  // namespace Velmora
