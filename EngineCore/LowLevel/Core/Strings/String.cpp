// String construction, assignment, editing and comparison.
#include "EngineCore/LowLevel/Core/Strings/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Length of a C text with its terminator; 0 for a null or empty text.
u32 TextLength(const char* text) { return text && *text ? static_cast<u32>(std::strlen(text)) + 1 : 0; }
}  // namespace

// Builds and edits texts held in StringManager buffers, with a length that counts the terminator.
// Assignments funnel into Assign and the appending operators into Append; both, like InsertData
// and RemoveData, fill a new buffer from TakeBuffer when the size changes and pass it to Adopt,
// which releases the old one last. That order lets an argument point into the text being edited,
// and a refused buffer leaves the text unchanged.
char* String::TakeBuffer(u32 length) { return StringManager::GetInstance()->GetBuffer(length); }

String::String(const char* text) : iLength(0), pBuffer(nullptr) { Assign(text, TextLength(text)); }

String::String(unsigned int value, unsigned char base) : iLength(0), pBuffer(nullptr) {
    static const char kDigits[] = "0123456789abcdef";
    if (base < 2 || base > 16) return;
    // Base 2 is the widest case: a value with its top bit set fills all 32 places. The terminator
    // is written only to pBuffer.
    char digits[32];
    u32 count = 0;
    do {
        digits[count++] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    // Always an 11-byte request, whatever the digit count: the same pool class for every number.
    pBuffer = TakeBuffer(count < 11 ? 11 : count + 1);
    if (!pBuffer) return;
    for (u32 i = 0; i < count; ++i) pBuffer[i] = digits[count - 1 - i];
    pBuffer[count] = 0;
    iLength = count + 1;
}

String::String(int value) : iLength(0), pBuffer(nullptr) {
    // Exactly enough for the longest int, "-2147483648": 11 characters and the terminator.
    pBuffer = TakeBuffer(12);
    if (!pBuffer) return;
    const int written = std::snprintf(pBuffer, 12, "%d", value);
    iLength = static_cast<u32>(written) + 1;
}

String::String(float value) : iLength(0), pBuffer(nullptr) {
    // The largest float takes 46 characters in "%f".
    char text[64];
    // Without it a process locale with a decimal comma would turn 1.5 into "1,500000".
    const ScopedCLocale locale;
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    Assign(text, TextLength(text));
}

String::String(const String& other) : iLength(0), pBuffer(nullptr) { Assign(other.pBuffer, other.iLength); }

void String::Empty() {
    if (iLength == 0) return;
    StringManager::GetInstance()->ReleaseBuffer(iLength, pBuffer);
    iLength = 0;
}

String& String::operator=(const char* text) {
    Assign(text, TextLength(text));
    return *this;
}

String& String::operator=(const String& other) {
    // Self-assignment needs no test: equal lengths take Assign's in-place branch.
    Assign(other.pBuffer, other.iLength);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // A self-move must be skipped, as Empty would release the very buffer about to be taken.
    if (this != &other) {
        Empty();
        iLength = other.iLength;
        pBuffer = other.pBuffer;
        other.iLength = 0;
        other.pBuffer = nullptr;
    }
    return *this;
}

String& String::Format(const char* format, ...) {
    char text[kFormatLimit + 1];
    va_list arguments;
    const ScopedCLocale locale;
    va_start(arguments, format);
    const int written = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // A negative result is a formatting error, after which the array's content can't be relied on;
    // it becomes the empty text.
    if (written <= 0) text[0] = 0;
    // The text is assigned only once formatting is over, so the arguments may point into this
    // string.
    return *this = text;
}

String& String::operator+=(const String& text) {
    if (text.iLength > 1) Append(text.pBuffer, text.iLength - 1);
    return *this;
}

String& String::operator+=(const char* text) {
    const u32 length = TextLength(text);
    if (length) Append(text, length - 1);
    return *this;
}

String& String::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

String& String::AddData(const char* text) { return *this += text; }

String& String::AddData(u32 count, const char* bytes) {
    if (count != 0 && bytes && bytes[0] != 0) Append(bytes, count);
    return *this;
}

String& String::InsertData(const String& text, u32 position) {
    if (text.iLength <= 1) return *this;
    if (iLength == 0) return *this = text;
    const u32 chars = iLength - 1;
    const u32 inserted = text.iLength - 1;
    // Keeps the new length from wrapping around 32 bits, which would request too small a buffer
    // for the copies below.
    if (inserted > 0xFFFFFFFFu - iLength) return *this;
    if (position > chars) position = chars;
    const u32 length = iLength + inserted;
    char* buffer = TakeBuffer(length);
    if (!buffer) return *this;
    // Everything is copied out of the old buffers before either is released, so text may be this.
    std::memcpy(buffer, pBuffer, position);
    std::memcpy(buffer + position, text.pBuffer, inserted);
    // iLength - position takes the terminator along. Inserting "cd" at 2 in "abef" copies 2 bytes,
    // 2 bytes, then the 3 bytes of "ef" and its zero, filling the 7 requested.
    std::memcpy(buffer + position + inserted, pBuffer + position, iLength - position);
    Adopt(buffer, length);
    return *this;
}

String& String::RemoveData(u32 position, u32 count) {
    const u32 chars = GetCharCount();
    if (position > chars) position = chars;
    // Compared by subtraction, since position + count could wrap; a count of 0xFFFFFFFF thus means
    // "to the end".
    if (count > chars - position) count = chars - position;
    if (count == 0) return *this;
    const u32 length = iLength - count;
    char* buffer = TakeBuffer(length);
    if (!buffer) return *this;
    std::memcpy(buffer, pBuffer, position);
    // Removing 3 at 2 from "abcdef" (iLength 7) copies "ab", then 7 - 2 - 3 = 2 bytes: "f" and the
    // terminator. Removing everything leaves a one-byte buffer holding just the terminator.
    std::memcpy(buffer + position, pBuffer + position + count, iLength - position - count);
    Adopt(buffer, length);
    return *this;
}

String String::Left(u32 count) const { return Mid(0, count); }

String String::Mid(u32 position, u32 count) const {
    const u32 chars = GetCharCount();
    if (position > chars) position = chars;
    if (count > chars - position) count = chars - position;
    String result;
    if (count != 0) result.AddData(count, pBuffer + position);
    return result;
}

String& String::Reverse() {
    const u32 chars = GetCharCount();
    // j is one past the character to swap, so an empty text, with j at 0, stops at once without an
    // unsigned underflow.
    for (u32 i = 0, j = chars; i + 1 < j; ++i, --j) {
        const char c = pBuffer[i];
        pBuffer[i] = pBuffer[j - 1];
        pBuffer[j - 1] = c;
    }
    return *this;
}

int String::Compare(const String& other, bool caseSensitive) const {
    if (caseSensitive) {
        // strcmp promises only a sign, hence the mapping to -1, 0 or 1. It stops at the first zero
        // byte, so texts that differ only after one are equal here but not for operator==.
        const int result = std::strcmp(GetText(), other.GetText());
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    const u32 chars = GetCharCount();
    const u32 otherChars = other.GetCharCount();
    const u32 common = chars < otherChars ? chars : otherChars;
    for (u32 i = 0; i < common; ++i) {
        // Signed bytes: text above 0x7F sorts before ASCII here.
        const signed char a = static_cast<signed char>(TextSearch::ToUpper(static_cast<unsigned char>(pBuffer[i])));
        const signed char b =
            static_cast<signed char>(TextSearch::ToUpper(static_cast<unsigned char>(other.pBuffer[i])));
        if (a != b) return a < b ? -1 : 1;
    }
    if (chars == otherChars) return 0;
    return chars < otherChars ? -1 : 1;
}

bool String::BeginsBy(const String& prefix) const {
    const u32 count = prefix.GetCharCount();
    // An empty prefix may have no buffer at all, so it is answered before memcmp sees a pointer.
    if (count == 0) return true;
    if (count > GetCharCount()) return false;
    return std::memcmp(pBuffer, prefix.pBuffer, count) == 0;
}

bool String::EndsBy(const String& suffix) const {
    const u32 count = suffix.GetCharCount();
    if (count == 0) return true;
    const u32 chars = GetCharCount();
    if (count > chars) return false;
    return std::memcmp(pBuffer + chars - count, suffix.pBuffer, count) == 0;
}

bool String::operator==(const String& other) const {
    const u32 chars = GetCharCount();
    return chars == other.GetCharCount() && (chars == 0 || std::memcmp(pBuffer, other.pBuffer, chars) == 0);
}

void String::Assign(const char* text, u32 length) {
    if (!text || length == 0) {
        Empty();
        return;
    }
    if (length == iLength) {
        // Same size: overwrite in place (memmove: text may lie inside this buffer).
        std::memmove(pBuffer, text, length);
        return;
    }
    char* buffer = TakeBuffer(length);
    if (!buffer) return;
    std::memcpy(buffer, text, length);
    Adopt(buffer, length);
}

void String::Append(const char* bytes, u32 count) {
    // Leaves room for the terminator as well, so length below can't wrap.
    if (!bytes || count == 0 || count > 0xFFFFFFFFu - 1 - iLength) return;
    const u32 chars = GetCharCount();
    const u32 length = chars + count + 1;
    // Only texts above the pooled sizes can carry spare room, and only for them is
    // GetHeapBufferSize asked.
    const bool heap = iLength > StringManager::kLargestPooledSize;
    if (heap && length <= StringManager::GetHeapBufferSize(pBuffer)) {
        // Room left by an earlier append (bytes may lie inside the text: memmove).
        std::memmove(pBuffer + chars, bytes, count);
        pBuffer[length - 1] = 0;
        iLength = length;
        return;
    }
    // A long text that keeps growing gets half as much room again, so that appending piece by
    // piece copies each byte a bounded number of times; short texts stay in their exact pools.
    const u64 grown = heap ? static_cast<u64>(length) + length / 2 : length;
    // For a heap text of 2000 characters, appending 500 gives length 2501 and a request of 3751
    // bytes. iLength still records 2501, and the spare room is found again through
    // GetHeapBufferSize. Short texts have grown equal to length and skip this request.
    char* buffer = grown > length && grown <= 0xFFFFFFFFu ? TakeBuffer(static_cast<u32>(grown)) : nullptr;
    // Also the fallback when the larger request is refused: the append can still succeed without
    // spare room.
    if (!buffer) buffer = TakeBuffer(length);
    if (!buffer) return;
    // Copied before the old buffer goes back, so bytes may lie inside it.
    if (chars) std::memcpy(buffer, pBuffer, chars);
    std::memcpy(buffer + chars, bytes, count);
    buffer[length - 1] = 0;
    Adopt(buffer, length);
}

void String::Adopt(char* buffer, u32 length) {
    // Must come before the two assignments, because Empty releases whatever pBuffer and iLength
    // describe at that moment.
    Empty();
    pBuffer = buffer;
    iLength = length;
}

}  // namespace EngineCore
}  // namespace Velmora
