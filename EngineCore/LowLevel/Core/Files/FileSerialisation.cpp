// File: typed operators, raw blocks, strings, sections and compressed blocks.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Encodes typed values, strings, nested sections and zlib blocks into the in-memory oStream at
// iPosition, and decodes them from there. bBinary selects raw little-endian bytes or a text form,
// and a reader must use the same mode and field order as the writer. Failed stream writes are
// recorded in bWriteFailed, so a caller can issue a run of operators and look at the flag
// afterwards. Sections form a stack in aSections: each successful begin needs its matching end,
// innermost first.
const char* const kFileSerialisationSourcePath = "EngineCore/LowLevel/Core/File";

// Values are stored little-endian, which is the host order here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the file encodings assume a little-endian host");
}  // namespace

void File::Write(const void* bytes, u32 count) {
    if (count == 0) return;
    // Saves write in small pieces: the stream grows geometrically past its reserve.
    const u64 end = static_cast<u64>(iPosition) + count;
    // The end is computed in 64 bits so that it cannot wrap: 0xFFFFFFF0 plus 0x20 gives
    // 0x100000010, which is refused before the cast.
    if (end > 0xFFFFFFFFu || !oStream.ReserveGeometric(static_cast<u32>(end)) ||
        !oStream.WriteDataAt(count, bytes, iPosition))
        bWriteFailed = true;
    // The cursor is advanced even after a failure; only bWriteFailed tells that the bytes are not
    // there.
    AdvanceCursor(count);
}

void File::WriteText(const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so longer text is cut to the 63
    // characters that fit. The longest float in "%.3f" form takes 44. The terminator is not
    // written.
    if (length > 0) Write(text, static_cast<u32>(length) < sizeof(text) ? static_cast<u32>(length) : sizeof(text) - 1);
}

void File::WriteTextFloats(const float* values, u32 count, const char* separator) {
    for (u32 i = 0; i < count; ++i) {
        // Separators go between values only: 1 and 2.5 with a space give "1.000 2.500". An empty
        // separator joins the numbers directly, since Write ignores a count of 0.
        if (i) Write(separator, static_cast<u32>(std::strlen(separator)));
        WriteText("%.3f", values[i]);
    }
}

// The text form of the integer types other than short: their lowest byte as one character.
void File::WriteLowByte(u32 value) {
    const u8 byte = static_cast<u8>(value);
    // A zero byte writes nothing: 0x141 gives the single character 0x41, and 0x100 gives no
    // output.
    if (byte) Write(&byte, 1);
}

// Fills the whole destination whatever is left in the stream: with 2 bytes left, a 4-byte read
// copies 2 and zeroes 2. The cursor is advanced by the full count, so it can pass the end of the
// data.
void File::Read(void* bytes, u32 count) {
    const u32 size = oStream.GetSize();
    // The position is compared first because size - iPosition is unsigned and would wrap once the
    // cursor is past the end.
    const u32 available = iPosition < size ? (size - iPosition < count ? size - iPosition : count) : 0;
    if (available) std::memcpy(bytes, oStream.GetData() + iPosition, available);
    if (available < count) std::memset(static_cast<u8*>(bytes) + available, 0, count - available);
    AdvanceCursor(count);
}

template <typename T>
File& File::WriteBinaryOrText(T value) {
    if (bBinary)
        Write(&value, sizeof(value));
    else
        WriteLowByte(static_cast<u32>(value));
    return *this;
}

// Text-mode numbers: parsed at the cursor, which moves past the characters used.
template <typename T>
T File::ReadTextNumber(const char* format) {
    const u32 size = oStream.GetSize();
    // The stream has no terminator for sscanf to stop at, so at most 63 bytes are copied into a
    // zeroed buffer whose last byte stays 0.
    char text[64] = {};
    const u32 available = iPosition < size ? size - iPosition : 0;
    const u32 count = available < sizeof(text) - 1 ? available : sizeof(text) - 1;
    if (count) std::memcpy(text, oStream.GetData() + iPosition, count);
    T value = 0;
    int used = 0;
    // The format must end in %n, which stores the characters used, leading blanks included, and
    // does not count in sscanf's result. On "12 7" the first read moves 2 and the second, starting
    // at the blank, another 2. Without a number the cursor stays and the result is 0.
    if (std::sscanf(text, format, &value, &used) >= 1) iPosition += static_cast<u32>(used);
    return value;
}

File& File::operator<<(unsigned char value) {
    if (bBinary || value) Write(&value, 1);
    return *this;
}

File& File::operator<<(signed char value) {
    if (bBinary || value) Write(&value, 1);
    return *this;
}

File& File::operator<<(unsigned short value) { return WriteBinaryOrText(value); }
File& File::operator<<(unsigned int value) { return WriteBinaryOrText(value); }
File& File::operator<<(int value) { return WriteBinaryOrText(value); }

// The only integer overload here whose text form is a decimal number.
File& File::operator<<(short value) {
    if (bBinary)
        Write(&value, sizeof(value));
    else
        WriteText("%d", value);
    return *this;
}

File& File::operator<<(float value) {
    if (bBinary)
        Write(&value, sizeof(value));
    else
        WriteText("%.3f", value);
    return *this;
}

// In binary a 32-bit character count precedes the text, so "ab" becomes 02 00 00 00 61 62. In text
// mode there is neither count nor terminator, and GetSecureString relies on separators to find the
// end.
File& File::operator<<(const String& value) {
    const u32 count = value.GetCharCount();
    if (bBinary) Write(&count, sizeof(count));
    Write(value.GetText(), count);
    return *this;
}

File& File::operator<<(const Vector2& value) {
    // Writes both components in one go, which relies on y directly following x in memory. The
    // larger vectors and the quaternion depend on the same layout.
    if (bBinary)
        Write(&value.x, 8);
    else
        WriteTextFloats(std::array<float, 2>{value.x, value.y}.data(), 2, " ");
    return *this;
}

File& File::operator<<(const Vector3& value) {
    if (bBinary)
        Write(&value.x, 12);
    else
        WriteTextFloats(std::array<float, 3>{value.x, value.y, value.z}.data(), 3, " ");
    return *this;
}

File& File::operator<<(const Vector4& value) {
    if (bBinary)
        Write(&value.x, 16);
    else
        WriteTextFloats(std::array<float, 4>{value.x, value.y, value.z, value.w}.data(), 4, " ");
    return *this;
}

File& File::operator<<(const Quaternion& value) {
    if (bBinary)
        Write(&value.x, 16);
    else
        WriteTextFloats(std::array<float, 4>{value.x, value.y, value.z, value.w}.data(), 4, " ");
    return *this;
}

File& File::operator<<(const GFXColor& value) {
    if (bBinary) {
        Write(&value.iRGBA, 4);
    } else {
        // Lowest byte first, with zero bytes left out: 0x00FF0041 writes just 0x41 and 0xFF.
        for (int shift = 0; shift < 32; shift += 8) WriteLowByte(value.iRGBA >> shift);
    }
    return *this;
}

File& File::operator<<(const Wave& value) {
    if (bBinary) {
        // Written field by field so that struct layout does not reach the file: 1 + 1 + 2 + 4 * 4
        // = 20 bytes. The reading operator must keep this order.
        Write(&value.type, 1);
        Write(&value.reserved0, 1);
        Write(&value.reserved1, 2);
        Write(&value.base, 4);
        Write(&value.amplitude, 4);
        Write(&value.phase, 4);
        Write(&value.frequency, 4);
    } else {
        WriteLowByte(value.type);
        WriteLowByte(value.reserved0);
        WriteLowByte(value.reserved1);
        WriteTextFloats(std::array<float, 4>{value.base, value.amplitude, value.phase, value.frequency}.data(), 4, "");
    }
    return *this;
}

File& File::operator<<(const FileUtils::FileTime& value) {
    // Eight 16-bit values, 16 bytes in binary. The day of the week comes before the day, and the
    // reading operator follows the same order.
    const u16 fields[8] = {value.iYear, value.iMonth,  value.iDayOfWeek, value.iDay,
                           value.iHour, value.iMinute, value.iSecond,    value.iMilliseconds};
    for (u16 field : fields) WriteBinaryOrText(field);
    return *this;
}

// At the end of the data, text mode yields 0xFF and leaves the cursor alone, while binary mode
// yields the 0 that Read fills in.
File& File::operator>>(unsigned char& value) {
    if (bBinary) {
        Read(&value, 1);
    } else if (iPosition < oStream.GetSize()) {
        value = oStream.GetData()[iPosition++];
    } else {
        value = 0xFF;
    }
    iLastChar = value;
    return *this;
}

File& File::operator>>(signed char& value) {
    unsigned char byte;
    *this >> byte;
    // The 0xFF that marks the end in text mode becomes -1 here.
    value = static_cast<signed char>(byte);
    return *this;
}

int File::ReadTextInt() { return ReadTextNumber<int>("%d%n"); }
float File::ReadTextFloat() { return ReadTextNumber<float>("%f%n"); }

File& File::operator>>(Vector2& value) { return *this >> value.x >> value.y; }
File& File::operator>>(Vector3& value) { return *this >> value.x >> value.y >> value.z; }
File& File::operator>>(Vector4& value) { return *this >> value.x >> value.y >> value.z >> value.w; }
File& File::operator>>(Quaternion& value) { return *this >> value.x >> value.y >> value.z >> value.w; }

File& File::operator>>(GFXColor& value) {
    if (bBinary)
        Read(&value.iRGBA, 4);
    else
        value.iRGBA = static_cast<u32>(ReadTextNumber<int>("%d%n"));
    return *this;
}

File& File::operator>>(Wave& value) {
    Read(&value.type, 1);
    Read(&value.reserved0, 1);
    Read(&value.reserved1, 2);
    return *this >> value.base >> value.amplitude >> value.phase >> value.frequency;
}

File& File::operator>>(FileUtils::FileTime& value) {
    return *this >> value.iYear >> value.iMonth >> value.iDayOfWeek >> value.iDay >> value.iHour >> value.iMinute >>
           value.iSecond >> value.iMilliseconds;
}

File& File::WriteBuffer(const void* data, u32 size, u32 count) {
    // Multiplied in 64 bits: 65536 * 65536 would wrap to 0 in 32 bits. A product that does not fit
    // in 32 bits writes nothing.
    const u64 bytes = static_cast<u64>(size) * count;
    if (data && bytes > 0 && bytes <= 0xFFFFFFFFu) Write(data, static_cast<u32>(bytes));
    return *this;
}

// Unlike Read, a short read leaves the rest of the destination untouched and moves the cursor only
// over the bytes copied: with 5 bytes left, a request for 8 changes 5 and advances 5.
File& File::ReadBuffer(void* data, u32 size, u32 count) {
    const u64 bytes = static_cast<u64>(size) * count;
    if (!data || bytes == 0) return *this;
    const u32 streamSize = oStream.GetSize();
    const u32 left = iPosition < streamSize ? streamSize - iPosition : 0;
    const u32 taken = bytes < left ? static_cast<u32>(bytes) : left;
    if (taken) std::memcpy(data, oStream.GetData() + iPosition, taken);
    iPosition += taken;
    return *this;
}

// The limit applies to the binary form only. There, a count that is zero, above the limit or
// larger than the remaining data leaves the string empty and the cursor just after the count.
File& File::GetSecureString(String& out, u32 limit) {
    out.Empty();
    const u32 size = oStream.GetSize();
    if (!bBinary) {
        // Text token: separators are skipped first (when asked), then the token runs up to the
        // next separator or the end of the data.
        const char* separators = sSeparators.GetText();
        const u8* data = oStream.GetData();
        if (bSkipSeparators) {
            // The byte is tested for zero first because strchr also finds the terminator of the
            // separator list, which would make a zero byte count as a separator.
            while (iPosition < size && data[iPosition] && std::strchr(separators, data[iPosition]))
                iLastChar = data[iPosition++];
        }
        const u32 start = iPosition;
        // The closing separator is not consumed. With blank and comma as separators, "  ab,cd"
        // skips to 2, yields "ab" and stops at 4. If skipping is off and the cursor is already on
        // a separator, the token is empty and the cursor does not move.
        while (iPosition < size && !(data[iPosition] && std::strchr(separators, data[iPosition])))
            iLastChar = data[iPosition++];
        out.AddData(iPosition - start, reinterpret_cast<const char*>(data + start));
        return *this;
    }
    u32 count = 0;
    Read(&count, sizeof(count));
    const u32 left = iPosition < size ? size - iPosition : 0;
    if (count != 0 && count <= limit && count <= left) {
        out.AddData(count, reinterpret_cast<const char*>(oStream.GetData() + iPosition));
        iPosition += count;
    }
    return *this;
}

// Remembers where the section starts and reserves four bytes for its size, which is known only in
// EndWriteSection. When this returns false nothing was written or pushed, so calling the end would
// close the enclosing section instead.
bool File::BeginWriteSection() {
    const Section section = {iPosition, 0};
    if (aSections.Add(section) == kInvalidIndex) {
        bWriteFailed = true;
        return false;
    }
    const u32 placeholder = 0;
    Write(&placeholder, sizeof(placeholder));
    return true;
}

bool File::EndWriteSection() {
    const u32 count = aSections.GetCount();
    if (count == 0) return false;
    Section& section = aSections[count - 1];
    // The size leaves out its own four bytes: a section at 100 with 20 bytes of content ends with
    // the cursor at 124 and stores 20.
    section.iSize = iPosition - section.iOffset - 4;
    // Patches the reserved bytes directly, since Write would also move the cursor.
    if (!oStream.WriteDataAt(sizeof(section.iSize), &section.iSize, section.iOffset)) bWriteFailed = true;
    const u64 end = static_cast<u64>(section.iOffset) + 4 + section.iSize;
    // Continues after the content, or at the end of the stream if failed writes left it shorter
    // than the cursor suggested.
    iPosition = end < oStream.GetSize() ? static_cast<u32>(end) : oStream.GetSize();
    aSections.RemoveAt(count - 1);
    return true;
}

bool File::BeginReadSection() {
    Section section = {iPosition, 0};
    // If the data has already ended, Read supplies 0 and the section is empty.
    Read(&section.iSize, sizeof(section.iSize));
    return aSections.Add(section) != kInvalidIndex;
}

bool File::EndReadSection() {
    const u32 count = aSections.GetCount();
    if (count == 0) return false;
    const Section& section = aSections[count - 1];
    // Jumps to the recorded end however much was read, so a reader may leave the rest of a section
    // unread: offset 100 with size 20 continues at 124. The 64-bit sum is capped so that an
    // oversized value cannot wrap back to an earlier position.
    const u64 end = static_cast<u64>(section.iOffset) + 4 + section.iSize;
    iPosition = end < 0xFFFFFFFFull ? static_cast<u32>(end) : 0xFFFFFFFFu;
    aSections.RemoveAt(count - 1);
    return true;
}

u32 File::GetCurrentSectionSize() const {
    const u32 count = aSections.GetCount();
    // While a section is being written this is 0, because the size is filled in only as the
    // section closes.
    return count ? aSections[count - 1].iSize : 0;
}

// The nearest end among the stream and all open sections, since an inner section may claim more
// than its parent holds: with 200 bytes, an outer end at 124 and an inner end at 150, the limit is
// 124.
u32 File::GetReadLimit() const {
    u64 limit = oStream.GetSize();
    for (const Section& section : aSections) {
        const u64 end = static_cast<u64>(section.iOffset) + 4 + section.iSize;
        if (end < limit) limit = end;
    }
    return static_cast<u32>(limit);
}

File& File::WriteCompressedBuffer(const void* data, u32 size, u32 count) {
    const u64 bytes = static_cast<u64>(size) * count;
    if (!data || bytes == 0) return *this;
    // Leaves room for data that grows when compressed: 1000 bytes get 1 + 1000 + 32 = 1033.
    const u64 bound = bytes / 1000 + bytes + 32;
    u32 compressedSize = 0;
    u8* scratch = nullptr;
    if (bound <= 0xFFFFFFFFu &&
        AllocArray(scratch, static_cast<u32>(bound), false, kFileSerialisationSourcePath, __LINE__, 0)) {
        // Passed in as the capacity of scratch and replaced by the size actually used.
        compressedSize = static_cast<u32>(bound);
        if (!Compressor::CompressZLIB(static_cast<const u8*>(data), static_cast<u32>(bytes), scratch, &compressedSize))
            compressedSize = 0;
    }
    // After a failed allocation or compression the block is just a size of 0, which
    // ReadCompressedBuffer answers with zeroed output.
    Write(&compressedSize, sizeof(compressedSize));
    Write(scratch, compressedSize);
    FreeArray(scratch, false);
    return *this;
}

File& File::ReadCompressedBuffer(void* data, u32 size, u32 count) {
    const u64 bytes = static_cast<u64>(size) * count;
    if (!data || bytes == 0 || bytes > 0xFFFFFFFFu) return *this;
    u32 compressedSize = 0;
    Read(&compressedSize, sizeof(compressedSize));
    const u32 streamSize = oStream.GetSize();
    const u32 left = iPosition < streamSize ? streamSize - iPosition : 0;
    // A block cut off by the end of the stream is still tried with the bytes that are there.
    const u32 available = compressedSize < left ? compressedSize : left;
    u32 produced = static_cast<u32>(bytes);
    if (available == 0 ||
        !Compressor::DecompressZLIB(oStream.GetData() + iPosition, available, static_cast<u8*>(data), &produced)) {
        produced = 0;
        Log::WarningF(Log::kCategoryLoadSave, "Could not decompress a block of '%s'", sPath.GetText());
    }
    // Covers both a failed block and one that unpacks to less than requested, so the destination
    // is always completely filled.
    if (produced < bytes) std::memset(static_cast<u8*>(data) + produced, 0, static_cast<size_t>(bytes - produced));
    // A complete block is stepped over even if it could not be unpacked, which keeps the following
    // data aligned. A truncated one, such as 500 bytes claimed with 200 left, moves the cursor to
    // the end of the stream.
    iPosition = available == compressedSize ? iPosition + compressedSize : streamSize;
    return *this;
}

}  // namespace EngineCore
}  // namespace Velmora
