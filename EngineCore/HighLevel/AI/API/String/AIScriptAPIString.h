// The text operations of the "string" package, Lua-free. Texts are read up to their first NUL;
// positions and lengths count bytes from 0; a missing text is the empty one unless said otherwise.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIString {
public:
    static bool IsEmpty(StringView text);
    static u32 GetLength(StringView text);
    // The byte as a signed 8-bit value; -1 past the end.
    static float GetByte(StringView text, u32 index);
    // -1, 0 or 1 as the bytes compare unsigned.
    static float Compare(StringView text, StringView other);
    // Plain, case-sensitive; an empty pattern occurs in every text.
    static bool Contains(StringView text, StringView pattern);
    // The position of the first occurrence at or after start; -1 when there is none, when either
    // text is empty or start is past the text.
    static float FindFirst(StringView text, StringView pattern, u32 start);
    // The first match of a Lua pattern at or after start: its position and length; false when none.
    static bool FindFirstMatching(StringView text, StringView pattern, u32 start, u32& matchStart, u32& matchLength);
    // Every occurrence of what replaced by with, left to right; the text as it is for an empty what.
    static String Replace(StringView text, StringView what, StringView with);
    // count bytes from start (both read as signed 32-bit integers; a negative start counts from the
    // end, at least 0); empty when the text is, count is at most 0 or start is past the text.
    static String GetSubString(StringView text, u32 start, u32 count);
    // Byte by byte through the C library's tolower / toupper.
    static String Lower(StringView text);
    static String Upper(StringView text);
    static String Reverse(StringView text);
    // "0x" and hexadecimal digits (read as far as they go, capped at 4294967295), or a whole
    // decimal number; false for anything else.
    static bool ToNumber(StringView text, float& value);
    // Appends to result the pieces between the delimiter's occurrences (a piece after the last
    // one when it is not empty); false, nothing appended, when the text or delimiter is empty or
    // the delimiter does not occur.
    static bool Explode(StringView text, AIVariable::Table& result, StringView delimiter);
    // Digests as lower-case hexadecimal digits.
    static String Crc32(StringView text);
    static String Md5(StringView text);
    static String Sha1(StringView text);
    static String HMACSha1(StringView text, StringView key);
    // The engine's web and markup escapes (String::HTMLEncode and the others).
    static String EncodeHTML(StringView text);
    static String DecodeHTML(StringView text);
    static String EncodeURL(StringView text);
    static String DecodeURL(StringView text);
    // Base64 of the text's bytes, or of the bytes its pairs of hexadecimal digits give (each pair
    // read by sscanf "%x", its low 8 bits kept; 0 for a pair sscanf cannot read); empty for an odd
    // number of digits.
    static String EncodeBase64(StringView text, bool hexadecimal);
    // String::UTF8Encode.
    static String EncodeUTF8(StringView text, StringView format);

    // Declares text held: its bytes stay where and as they are until another text is held (an
    // empty view holds none). GetByte, GetSubString and FindFirst then measure the held text once
    // rather than on every call, so that a walk along a long text costs in proportion to its
    // steps. Per thread.
    static void HoldText(StringView text);

private:
    // The length up to the first NUL, remembered for the held text.
    static u32 MeasureText(StringView text);

    static thread_local StringView oHeldText;
    // The held text's length, or kInvalidIndex before it is first measured.
    static thread_local u32 iHeldLength;
};

}  // namespace EngineCore
}  // namespace Velmora
