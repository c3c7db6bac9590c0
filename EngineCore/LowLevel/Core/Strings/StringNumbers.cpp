// Recognition and parsing of the numbers and booleans held in a String.
#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Plain range tests do not depend on the locale and also accept negative char values, for which
// std::isdigit is undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
bool IsHexDigit(char c) { return IsUpperHexDigit(c) || (c >= 'a' && c <= 'f'); }

// True for a count of 0, so callers rule out empty text themselves.
bool AllOf(const char* text, u32 count, bool (*accepts)(char)) {
    for (u32 i = 0; i < count; ++i) {
        if (!accepts(text[i])) return false;
    }
    return true;
}

// The value of count validated digits, as strtoul gives it for a 32-bit unsigned long: 4294967295
// once the magnitude no longer fits, else the magnitude (negated modulo 2^32 for a '-').
u32 DigitsValue(const char* digits, u32 count, u32 base, bool negative) {
    u64 magnitude = 0;
    for (u32 i = 0; i < count; ++i) {
        const char c = digits[i];
        // Setting bit 0x20 folds upper case to lower: 'B' becomes 'b', which gives 11.
        const u32 digit = IsDigit(c) ? c - '0' : ((c | 0x20) - 'a' + 10);
        magnitude = magnitude * base + digit;
        // Leaving at once also protects the u64: magnitude is at most 0xFFFFFFFF before each
        // multiplication. The sign is not applied to this result.
        if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    const u32 value = static_cast<u32>(magnitude);
    // Unsigned subtraction wraps by definition, so "-5" gives 4294967291.
    return negative ? 0u - value : value;
}

// Asks for a character after the prefix; a bare "0x" is then tried as decimal and fails at the
// 'x'.
bool IsHexText(const char* text, u32 chars) { return chars >= 3 && text[0] == '0' && text[1] == 'x'; }

bool IsFloatCharacter(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'; }

// Whether all count characters are accepted digits (at least one); then writes their value.
bool ParseDigits(const char* digits, u32 count, bool (*accepts)(char), u32 base, bool negative, u32* value) {
    // Checks all the text before writing, so value is untouched on failure. A null value makes
    // this a pure test.
    if (count == 0 || !AllOf(digits, count, accepts)) return false;
    if (value) *value = DigitsValue(digits, count, base, negative);
    return true;
}
}  // namespace

// Takes no sign, and hex digits of either case: "0x1f" gives 31.
bool String::IsUint(u32* value) const {
    const u32 chars = GetCharCount();
    if (IsHexText(pBuffer, chars)) return ParseDigits(pBuffer + 2, chars - 2, IsHexDigit, 16, false, value);
    return ParseDigits(pBuffer, chars, IsDigit, 10, false, value);
}

// Hex digits must be upper case here and take no sign: "0x1F" gives 31, while "0x1f" and "-0x1F"
// fail. A lone "-" leaves no digits and fails too.
bool String::IsInt(u32* value) const {
    const u32 chars = GetCharCount();
    if (IsHexText(pBuffer, chars)) return ParseDigits(pBuffer + 2, chars - 2, IsUpperHexDigit, 16, false, value);
    const bool negative = chars != 0 && pBuffer[0] == '-';
    const u32 first = negative ? 1 : 0;
    return ParseDigits(pBuffer + first, chars - first, IsDigit, 10, negative, value);
}

bool String::IsFloat(float* value) const {
    const u32 chars = GetCharCount();
    if (chars == 0) return false;
    // ParseFloat sets value to 0 before it parses, so a failed call changes it as well.
    if (value) return ParseFloat(pBuffer, chars, true, value);
    return AllOf(pBuffer, chars, IsFloatCharacter);
}

bool String::IsBoolean(bool* value) const {
    const u32 chars = GetCharCount();
    bool result;
    // The length is compared first, so memcmp stays inside the text; case matters.
    if (chars == 4 && std::memcmp(pBuffer, "true", 4) == 0) result = true;
    else if (chars == 5 && std::memcmp(pBuffer, "false", 5) == 0) result = false;
    else return false;
    if (value) *value = result;
    return true;
}

// Builds the number in one pass: for "12.5" sum goes 1, 12, then 12 + 5 * 0.1. Strict mode fails
// on a foreign character, while the other mode stops there and keeps the number so far, so "12px"
// gives 12.
bool String::ParseFloat(const char* text, u32 count, bool strict, float* value) {
    if (value) *value = 0.0f;
    if (!text || count == 0 || !value) return false;
    // Exponents beyond this already give 0 or infinity; the cap keeps the integer from overflowing.
    constexpr u32 kExponentCap = 100000;
    u32 i = 0;
    if (!strict) {
        while (i < count && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13))) ++i;
    }
    float sum = 0.0f;
    float scale = 10.0f;
    u32 exponent = 0;
    bool negative = false;
    bool fraction = false;
    bool inExponent = false;
    bool exponentNegative = false;
    for (; i < count && text[i] != 0; ++i) {
        const char c = text[i];
        if (c == '+') continue;
        if (c == '-') {
            // Outside the exponent a '-' is accepted only while sum is still zero, so "1-2" fails
            // and value keeps the 0 written at the start.
            if (inExponent) exponentNegative = true;
            else if (sum == 0.0f) negative = true;
            else return false;
        } else if (c == '.') {
            // From 1 the first fraction digit brings scale to 0.1, the next to 0.01.
            scale = 1.0f;
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            inExponent = true;
            exponent = exponent < kExponentCap ? exponent * 10 : kExponentCap;
            scale = 1.0f;
        } else if (IsDigit(c)) {
            const u32 digit = static_cast<u32>(c - '0');
            if (inExponent) {
                // The largest value reached is 99999 * 10 + 9 = 999999; one more digit sets it
                // back to the cap.
                exponent = exponent < kExponentCap ? exponent * 10 + digit : kExponentCap;
            } else if (fraction) {
                scale *= 0.1f;
                sum += static_cast<float>(digit) * scale;
            } else {
                sum = sum * scale + static_cast<float>(digit);
            }
        } else if (strict) {
            return false;
        } else {
            break;
        }
    }
    // Applied after the loop, once all exponent digits and the sign are known: "2e-3" gives 2 *
    // 10^-3.
    if (inExponent) {
        const float power = static_cast<float>(exponent);
        sum *= std::pow(10.0f, exponentNegative ? -power : power);
    }
    *value = negative ? -sum : sum;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
