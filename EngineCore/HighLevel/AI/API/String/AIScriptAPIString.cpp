// Text operations of the "string" package.
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIString.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPITable.h"
#include "EngineCore/LowLevel/Core/Digests/Base64.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Md5.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The text up to its first NUL.
const char* Text(StringView text) { return text.GetText(); }
// Scans the whole text on every call; MeasureText exists to avoid repeating that for a held text.
u32 Length(StringView text) { return static_cast<u32>(std::strlen(text.GetText())); }

// The bytes of count characters of text from start, as an engine text (empty for 0).
String Piece(const char* text, u32 start, u32 count) {
    String result;
    // The range isn't checked here, so callers must pass a start and count that lie inside the
    // text.
    if (count > 0) result.AddData(count, text + start);
    return result;
}

// The text up to its first NUL, passed byte by byte through map in the C locale.
String Mapped(StringView text, int (*map)(int)) {
    const ScopedCLocale locale;
    const char* bytes = Text(text);
    const u32 length = Length(text);
    Array<char, Memory::kCategoryStrings> mapped;
    // An empty text and a failed allocation both give an empty result.
    if (length == 0 || mapped.AddEmpty(length, false) == kInvalidIndex) return String();
    // The cast to unsigned char matters: the C character functions are undefined for negative
    // values, which bytes from 0x80 up would be where char is signed.
    for (u32 i = 0; i < length; ++i) mapped[i] = static_cast<char>(map(static_cast<unsigned char>(bytes[i])));
    return Piece(mapped.GetItems(), 0, length);
}
}  // namespace

// A view, not a copy, kept per thread: the text must stay alive and unchanged for as long as its
// length is answered from here.
thread_local StringView AIScriptAPIString::oHeldText;
// kInvalidIndex means that the held text hasn't been measured yet.
thread_local u32 AIScriptAPIString::iHeldLength = kInvalidIndex;

// Dropping the old length matters when a new text lands at the same address with the same count,
// since MeasureText couldn't tell the two apart.
void AIScriptAPIString::HoldText(StringView text) {
    oHeldText = text;
    iHeldLength = kInvalidIndex;
}

// Measures the held text on first need and then reuses the result, so a script reading a long text
// byte by byte pays for one scan. Other texts are measured each time.
u32 AIScriptAPIString::MeasureText(StringView text) {
    // Compares address and count, not contents, which keeps the test cheap.
    const bool held = !oHeldText.IsEmpty() && text.GetText() == oHeldText.GetText() &&
                      text.GetCharCount() == oHeldText.GetCharCount();
    if (!held) return Length(text);
    if (iHeldLength == kInvalidIndex) iHeldLength = Length(text);
    return iHeldLength;
}

bool AIScriptAPIString::IsEmpty(StringView text) { return *Text(text) == 0; }

u32 AIScriptAPIString::GetLength(StringView text) { return Length(text); }

float AIScriptAPIString::GetByte(StringView text, u32 index) {
    if (index >= MeasureText(text)) return -1.0f;
    // Bytes are read as signed: 0xE9 comes back as -23, not 233.
    return static_cast<float>(static_cast<signed char>(Text(text)[index]));
}

// strcmp promises just a sign, so it is reduced to -1, 0 or 1. The order is by byte: "B" comes
// before "a".
float AIScriptAPIString::Compare(StringView text, StringView other) {
    const int sign = std::strcmp(Text(text), Text(other));
    return sign < 0 ? -1.0f : sign > 0 ? 1.0f : 0.0f;
}

// An empty pattern counts as contained in any text, as strstr defines it.
bool AIScriptAPIString::Contains(StringView text, StringView pattern) {
    return std::strstr(Text(text), Text(pattern)) != nullptr;
}

float AIScriptAPIString::FindFirst(StringView text, StringView pattern, u32 start) {
    // Searched in place: String's search over the text's length and its terminator.
    const u32 position =
        TextSearch::FindFirst(Text(text), MeasureText(text) + 1, Text(pattern), start, kInvalidIndex, true, false);
    return position == kInvalidIndex ? -1.0f : static_cast<float>(position);
}

bool AIScriptAPIString::FindFirstMatching(StringView text, StringView pattern, u32 start, u32& matchStart,
                                          u32& matchLength) {
    int first = 0;
    int end = 0;
    // The outputs are written after a match and left untouched otherwise. A match with first 3 and
    // end 7 gives start 3 and length 4.
    if (!String(Text(text)).FindFirstMatching(Text(pattern), first, end, start, kInvalidIndex)) return false;
    matchStart = static_cast<u32>(first);
    matchLength = static_cast<u32>(end - first);
    return true;
}

String AIScriptAPIString::Replace(StringView text, StringView what, StringView with) {
    String result(Text(text));
    result.Replace(String(Text(what)), String(Text(with)));
    return result;
}

// Start and count arrive unsigned but are read as signed, and a negative start counts from the
// end. For "hello", start -3 and count 2 give first = 5 - 3 = 2 and the result "ll"; start -9 is
// clamped to 0. The s64 arithmetic keeps these sums from overflowing.
String AIScriptAPIString::GetSubString(StringView text, u32 start, u32 count) {
    const s64 length = MeasureText(text);
    s64 first = static_cast<s32>(start);
    const s64 wanted = static_cast<s32>(count);
    if (length == 0 || wanted <= 0 || first >= length) return String();
    if (first < 0) first = length + first < 0 ? 0 : length + first;
    // A count past the end is cut short: "hello" from 3 with count 10 takes 2 bytes, "lo".
    const s64 taken = wanted < length - first ? wanted : length - first;
    return Piece(Text(text), static_cast<u32>(first), static_cast<u32>(taken));
}

String AIScriptAPIString::Lower(StringView text) { return Mapped(text, std::tolower); }

String AIScriptAPIString::Upper(StringView text) { return Mapped(text, std::toupper); }

String AIScriptAPIString::Reverse(StringView text) {
    String result(Text(text));
    return result.Reverse();
}

bool AIScriptAPIString::ToNumber(StringView text, float& value) {
    const char* bytes = Text(text);
    // Just a lower-case "0x" selects hexadecimal; "0X" goes to IsFloat. The second byte is read
    // after the first proved to be '0', so it is at worst the terminator.
    if (bytes[0] == '0' && bytes[1] == 'x') {
        // 64-bit strtoull, capped where a 32-bit strtoul saturates.
        errno = 0;
        const unsigned long long number = std::strtoull(bytes, nullptr, 16);
        // "0x1FFFFFFFF" is capped to 0xFFFFFFFF. errno had to be cleared beforehand because
        // strtoull sets it on overflow but doesn't reset it on success.
        value = static_cast<float>(errno == ERANGE || number > 0xFFFFFFFFull ? 0xFFFFFFFFull : number);
        return true;
    }
    return String(bytes).IsFloat(&value);
}

// Appends the pieces to result without clearing it. "a,,b" split at "," adds "a", "" and "b";
// "a,b," adds "a" and "b", with no empty piece at the end. Without a delimiter in the text it adds
// nothing and returns false.
bool AIScriptAPIString::Explode(StringView text, AIVariable::Table& result, StringView delimiter) {
    const char* bytes = Text(text);
    const u32 length = Length(text);
    const u32 step = Length(delimiter);
    // An empty delimiter would match at once without moving position on, and the loop would never
    // end.
    if (length == 0 || step == 0) return false;
    u32 position = 0;
    bool found = false;
    for (const char* hit = std::strstr(bytes, Text(delimiter)); hit; hit = std::strstr(bytes + position, Text(delimiter))) {
        const u32 at = static_cast<u32>(hit - bytes);
        const String piece = Piece(bytes, position, at - position);
        AIScriptValue value;
        value.eKind = AIScriptValue::kString;
        // The value merely views piece, which therefore has to outlive the Add call.
        value.oText = StringView(piece.GetText(), piece.GetCharCount());
        AIScriptAPITable::Add(result, value);
        position = at + step;
        found = true;
    }
    if (found && position < length) {
        const String piece = Piece(bytes, position, length - position);
        AIScriptValue value;
        value.eKind = AIScriptValue::kString;
        value.oText = StringView(piece.GetText(), piece.GetCharCount());
        AIScriptAPITable::Add(result, value);
    }
    return found;
}

String AIScriptAPIString::Crc32(StringView text) {
    // Eight digits and the terminator; %08x pads with zeros, so 0x1A2B becomes "00001a2b".
    char digits[9];
    snprintf(digits, sizeof(digits), "%08x", Crc32::Compute(Text(text)));
    return String(digits);
}

String AIScriptAPIString::Md5(StringView text) { return Md5::Compute(String(Text(text))); }

String AIScriptAPIString::Sha1(StringView text) { return Sha1::Compute(String(Text(text))); }

String AIScriptAPIString::HMACSha1(StringView text, StringView key) {
    return Sha1::Compute(String(Text(text)), String(Text(key)));
}

String AIScriptAPIString::EncodeHTML(StringView text) {
    String result(Text(text));
    return result.HTMLEncode();
}

String AIScriptAPIString::DecodeHTML(StringView text) {
    String result(Text(text));
    return result.HTMLDecode();
}

String AIScriptAPIString::EncodeURL(StringView text) {
    String result(Text(text));
    return result.URLEncode();
}

String AIScriptAPIString::DecodeURL(StringView text) {
    String result(Text(text));
    return result.URLDecode();
}

// With hexadecimal set, the text is read as pairs of digits and the bytes they spell are encoded:
// "4869" becomes 0x48 0x69 and then "SGk=". An odd length can't be paired and gives an empty text.
String AIScriptAPIString::EncodeBase64(StringView text, bool hexadecimal) {
    const char* bytes = Text(text);
    const u32 length = Length(text);
    if (!hexadecimal) return Base64::Encode(length, bytes);
    if (length % 2 != 0) return String();
    Array<u8, Memory::kCategoryStrings> decoded;
    if (length > 0 && decoded.AddEmpty(length / 2, false) == kInvalidIndex) return String();
    for (u32 i = 0; i < length / 2; ++i) {
        const char pair[3] = {bytes[2 * i], bytes[2 * i + 1], 0};
        unsigned int value = 0;
        // A pair such as "zz" becomes a zero byte, so the output still stands for length / 2
        // bytes.
        if (sscanf(pair, "%x", &value) != 1) value = 0;
        decoded[i] = static_cast<u8>(value & 0xFF);
    }
    return Base64::Encode(decoded.GetCount(), decoded.GetItems());
}

String AIScriptAPIString::EncodeUTF8(StringView text, StringView format) {
    return String(Text(text)).UTF8Encode(Text(format));
}

}  // namespace EngineCore
}  // namespace Velmora
