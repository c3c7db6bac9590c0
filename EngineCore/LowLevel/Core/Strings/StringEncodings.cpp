// URL, HTML and UTF-8 escapes of a String. Each rewrite counts its output first, then writes it
// once into an exact-size buffer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/IntegerText.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Where a coder writes: with no buffer it only counts.
struct ByteSink {
    explicit ByteSink(char* out) : pOut(out), iCount(0) {}
    void Put(char c) {
        if (pOut) pOut[iCount] = c;
        ++iCount;
    }
    void Put(const char* bytes, u32 count) {
        if (pOut) std::memcpy(pOut + iCount, bytes, count);
        iCount += count;
    }
    void PutUTF8(unsigned int codePoint) {
        unsigned char bytes[4];
        Put(reinterpret_cast<const char*>(bytes), static_cast<u32>(Unicode::UCS4toUTF8(codePoint, bytes)));
    }

    char* pOut;
    u64 iCount;
};

const char kUpperHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Whether the count-byte text holds word at position.
bool HoldsAt(const char* text, u32 count, u32 position, const char* word, u32 wordLength) {
    return position <= count && count - position >= wordLength && std::memcmp(text + position, word, wordLength) == 0;
}

void EncodeURL(const char* text, u32 count, ByteSink& out) {
    for (u32 i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (TextSearch::IsAlnum(c)) {
            out.Put(static_cast<char>(c));
        } else if (c == ' ') {
            out.Put('+');
        } else {
            const char escape[3] = {'%', kUpperHexDigits[c >> 4], kUpperHexDigits[c & 15]};
            out.Put(escape, 3);
        }
    }
}

void DecodeURL(const char* text, u32 count, ByteSink& out) {
    for (u32 i = 0; i < count; ++i) {
        const char c = text[i];
        if (c == '+') {
            out.Put(' ');
            continue;
        }
        const int high = c == '%' && count - i > 2 ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            out.Put(c);
            continue;
        }
        const int value = high << 4 | low;
        if (value != 0) out.Put(static_cast<char>(value));
        i += 2;
    }
}

void EncodeHTML(const char* text, u32 count, ByteSink& out) {
    // Whether the last byte written is a space that stayed a space.
    bool afterSpace = false;
    for (u32 i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool wasAfterSpace = afterSpace;
        afterSpace = false;
        if (TextSearch::IsAlnum(c)) {
            out.Put(static_cast<char>(c));
            continue;
        }
        if (c == ' ' && wasAfterSpace) {
            out.Put("&#160;", 6);
            continue;
        }
        if (c < 0x21) {
            out.Put(static_cast<char>(c));
            afterSpace = c == ' ';
            continue;
        }
        // The text is terminated, so decoding stops at its end at the latest.
        unsigned int codePoint;
        const int length = Unicode::UTF8toUCS4(reinterpret_cast<const unsigned char*>(text + i), &codePoint);
        if (length == 0 || static_cast<u32>(length) > count - i) {
            codePoint = c;
        } else {
            i += static_cast<u32>(length) - 1;
        }
        char digits[34];
        _UITOA(static_cast<int>(codePoint), digits, 10);
        out.Put("&#", 2);
        out.Put(digits, static_cast<u32>(std::strlen(digits)));
        out.Put(';');
    }
}

struct NamedReference {
    const char* szName;
    unsigned char iByte;
};

// Windows-1252 bytes of the names decoded; nbsp gives a plain space and mdash 0x96.
const NamedReference kNamedReferences[] = {
    {"lt", 0x3C},     {"gt", 0x3E},     {"amp", 0x26},    {"quot", 0x22},   {"nbsp", 0x20},   {"reg", 0xAE},
    {"yen", 0xA5},    {"euro", 0x80},   {"copy", 0xA9},   {"sect", 0xA7},   {"cent", 0xA2},   {"para", 0xB6},
    {"mdash", 0x96},  {"micro", 0xB5},  {"pound", 0xA3},  {"iexcl", 0xA1},  {"laquo", 0xAB},  {"raquo", 0xBB},
    {"iquest", 0xBF}, {"divide", 0xF7}, {"middot", 0xB7}, {"plusmn", 0xB1}, {"szlig", 0xDF},  {"Auml", 0xC4},
    {"Euml", 0xCB},   {"Iuml", 0xCF},   {"Ouml", 0xD6},   {"Uuml", 0xDC},   {"auml", 0xE4},   {"euml", 0xEB},
    {"iuml", 0xEF},   {"ouml", 0xF6},   {"uuml", 0xFC},   {"yuml", 0xFF},   {"Acirc", 0xC2},  {"Ecirc", 0xCA},
    {"Icirc", 0xCE},  {"Ocirc", 0xD4},  {"Ucirc", 0xDB},  {"acirc", 0xE2},  {"ecirc", 0xEA},  {"icirc", 0xEE},
    {"ocirc", 0xF4},  {"ucirc", 0xFB},  {"Aacute", 0xC1}, {"Eacute", 0xC9}, {"Iacute", 0xCD}, {"Oacute", 0xD3},
    {"Uacute", 0xDA}, {"aacute", 0xE1}, {"eacute", 0xE9}, {"iacute", 0xED}, {"oacute", 0xF3}, {"uacute", 0xFA},
    {"Agrave", 0xC0}, {"Egrave", 0xC8}, {"Igrave", 0xCC}, {"Ograve", 0xD2}, {"Ugrave", 0xD9}, {"agrave", 0xE0},
    {"egrave", 0xE8}, {"igrave", 0xEC}, {"ograve", 0xF2}, {"ugrave", 0xF9}, {"Atilde", 0xC3}, {"Ntilde", 0xD1},
    {"Otilde", 0xD5}, {"atilde", 0xE3}, {"ntilde", 0xF1}, {"otilde", 0xF5}, {"Aring", 0xC5},  {"aring", 0xE5},
    {"AElig", 0xC6},  {"aelig", 0xE6},  {"Ccedil", 0xC7}, {"ccedil", 0xE7}, {"Oslash", 0xD8}, {"oslash", 0xF8},
};

// Decodes the reference whose '&' is at amp (a ';' lies among the 7 bytes after it); returns the
// number of bytes it replaced, 0 when it is not one.
u32 DecodeReference(const char* text, u32 count, u32 amp, ByteSink& out) {
    const u32 name = amp + 1;
    if (HoldsAt(text, count, name, "#160", 4)) {
        out.Put(' ');
        return 6;
    }
    if (text[name] == '#') {
        // Reads digits up to the ';' at the latest (the text is terminated).
        const unsigned int value = static_cast<unsigned int>(std::strtoul(text + name + 1, nullptr, 10));
        const u32 end = static_cast<u32>(static_cast<const char*>(std::memchr(text + name, ';', count - name)) - text);
        if (value >= 255) {
            out.PutUTF8(value);
        } else if (value != 0) {
            out.Put(static_cast<char>(value));
        }
        return end + 1 - amp;
    }
    for (const NamedReference& reference : kNamedReferences) {
        const u32 length = static_cast<u32>(std::strlen(reference.szName));
        if (HoldsAt(text, count, name, reference.szName, length)) {
            out.Put(static_cast<char>(reference.iByte));
            return length + 2;
        }
    }
    return 0;
}

void DecodeHTML(const char* text, u32 count, ByteSink& out) {
    if (count <= 1) {
        out.Put(text, count);
        return;
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 window = count - 1 - i < 7 ? count - 1 - i : 7;
        const u32 replaced =
            text[i] == '&' && std::memchr(text + i + 1, ';', window) ? DecodeReference(text, count, i, out) : 0;
        if (replaced == 0) {
            out.Put(text[i]);
        } else {
            i += replaced - 1;
        }
    }
}

// The one integer conversion of a format made of literal characters and exactly one such
// conversion, with an optional width (zero-led too) and an optional length modifier hh, h, l or
// ll, as the C library reads them; a letter 0 for any other format.
struct IntegerConversion {
    // The type of the value the conversion stores, by its length modifier.
    enum Length { kLengthChar, kLengthShort, kLengthInt, kLengthLong, kLengthLongLong };
    char cLetter = 0;
    Length eLength = kLengthInt;
};

IntegerConversion FindIntegerConversion(const char* format) {
    IntegerConversion found;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p >= '0' && *p <= '9') ++p;
        IntegerConversion::Length length = IntegerConversion::kLengthInt;
        if (p[0] == 'h' || p[0] == 'l') {
            const bool doubled = p[1] == p[0];
            if (p[0] == 'h')
                length = doubled ? IntegerConversion::kLengthChar : IntegerConversion::kLengthShort;
            else
                length = doubled ? IntegerConversion::kLengthLongLong : IntegerConversion::kLengthLong;
            p += doubled ? 2 : 1;
        }
        if (found.cLetter != 0 || *p == 0 || !std::strchr("udioxX", *p)) return IntegerConversion();
        found.cLetter = *p;
        found.eLength = length;
    }
    return found;
}

// sscanf of text with the working format into a value of type T, taken as a code point.
template <typename T>
int ScanCodePoint(const char* text, const char* format, unsigned int& codePoint, int& consumed) {
    T value = 0;
    const int converted = std::sscanf(text, format, &value, &consumed);
    codePoint = static_cast<unsigned int>(value);
    return converted;
}

// The same with the value's type chosen by the conversion.
int ScanCodePoint(const IntegerConversion& conversion, const char* text, const char* format, unsigned int& codePoint,
                  int& consumed) {
    const bool isSigned = conversion.cLetter == 'd' || conversion.cLetter == 'i';
    switch (conversion.eLength) {
        case IntegerConversion::kLengthChar:
            return isSigned ? ScanCodePoint<signed char>(text, format, codePoint, consumed)
                            : ScanCodePoint<unsigned char>(text, format, codePoint, consumed);
        case IntegerConversion::kLengthShort:
            return isSigned ? ScanCodePoint<short>(text, format, codePoint, consumed)
                            : ScanCodePoint<unsigned short>(text, format, codePoint, consumed);
        case IntegerConversion::kLengthInt:
            return isSigned ? ScanCodePoint<int>(text, format, codePoint, consumed)
                            : ScanCodePoint<unsigned int>(text, format, codePoint, consumed);
        case IntegerConversion::kLengthLong:
            return isSigned ? ScanCodePoint<long>(text, format, codePoint, consumed)
                            : ScanCodePoint<unsigned long>(text, format, codePoint, consumed);
        case IntegerConversion::kLengthLongLong:
            return isSigned ? ScanCodePoint<long long>(text, format, codePoint, consumed)
                            : ScanCodePoint<unsigned long long>(text, format, codePoint, consumed);
    }
    return 0;
}

// How many characters of the text one scan of a UTF-8 escape sees at most: far more than any
// escape a game writes, few enough that the C library's measure of its input stays cheap.
constexpr u32 kUTF8ScanWindow = 255;

// One sscanf of the working format at text, count characters before its end, into a value of the
// conversion's type, storing the code point and the characters consumed; returns what sscanf
// returns. The scan is given a copy of the
// first kUTF8ScanWindow characters, since sscanf measures all of its input first. The copy's end
// can only change the outcome where the scan reached it (the input ended, a conversion ran to it,
// or a number's sign or "0x" prefix stood last); the scan is then made again on the text itself.
int ScanUTF8Escape(const IntegerConversion& conversion, const char* text, u32 count, const char* scanFormat,
                   unsigned int& codePoint, int& consumed) {
    auto scan = [&](const char* input) {
        consumed = -1;
        return ScanCodePoint(conversion, input, scanFormat, codePoint, consumed);
    };
    if (count <= kUTF8ScanWindow) return scan(text);
    char window[kUTF8ScanWindow + 1];
    std::memcpy(window, text, kUTF8ScanWindow);
    window[kUTF8ScanWindow] = 0;
    const int converted = scan(window);
    const char last = window[kUTF8ScanWindow - 1];
    const bool reachedEnd = converted == EOF ||
                            (converted >= 1 && (consumed < 0 || static_cast<u32>(consumed) >= kUTF8ScanWindow - 8)) ||
                            (converted == 0 && last != 0 && std::strchr("xX+-", last));
    return reachedEnd ? scan(text) : converted;
}

}  // namespace

template <class Coder>
bool String::Recode(const Coder& coder, String& target) const {
    const char* text = GetText();
    const u32 chars = GetCharCount();
    ByteSink counter(nullptr);
    coder(text, chars, counter);
    if (counter.iCount >= 0xFFFFFFFFu) return false;
    if (counter.iCount == 0) {
        target.Empty();
        return true;
    }
    const u32 length = static_cast<u32>(counter.iCount) + 1;
    char* buffer = TakeBuffer(length);
    if (!buffer) return false;
    ByteSink writer(buffer);
    coder(text, chars, writer);
    buffer[length - 1] = 0;
    target.Adopt(buffer, length);
    return true;
}

String& String::URLEncode() {
    Recode(EncodeURL, *this);
    return *this;
}

String& String::URLDecode() {
    Recode(DecodeURL, *this);
    return *this;
}

String& String::HTMLEncode() {
    Recode(EncodeHTML, *this);
    return *this;
}

String& String::HTMLDecode() {
    Recode(DecodeHTML, *this);
    return *this;
}

String String::UTF8Encode(const char* format) const {
    String result;
    const IntegerConversion conversion = FindIntegerConversion(format);
    if (conversion.cLetter == 0) return result = *this;
    String working(format);
    working += "%n";
    const char* scanFormat = working.GetText();
    // sscanf fails at once where the format's leading literal is missing: such positions are
    // copied without calling it.
    const char lead = format[0] == '%' ? (format[1] == '%' ? '%' : 0) : format[0];
    const bool leadIsLiteral = lead != 0 && lead != ' ' && (lead < '\t' || lead > '\r');
    auto coder = [&](const char* text, u32 count, ByteSink& out) {
        for (u32 p = 0; p < count;) {
            int consumed = -1;
            unsigned int codePoint = 0;
            int converted = 0;
            if (!leadIsLiteral || text[p] == lead)
                converted = ScanUTF8Escape(conversion, text + p, count - p, scanFormat, codePoint, consumed);
            // Only a whole escape counts: a conversion followed by a mismatch leaves the text.
            if (converted >= 1 && consumed > 0 && static_cast<u32>(consumed) <= count - p) {
                out.PutUTF8(codePoint);
                p += static_cast<u32>(consumed);
            } else {
                out.Put(text[p]);
                ++p;
            }
        }
    };
    Recode(coder, result);
    return result;
}

}  // namespace EngineCore
}  // namespace Velmora
