// The engine's text type: a byte string in a buffer from the string manager (exact size, save for
// long texts grown by appends, which keep room to grow), with its editing, comparison, search,
// trimming, path and number-parsing operations.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class String {
public:
    // Capacity of the text that Format produces (longer results are cut).
    static constexpr u32 kFormatLimit = 2047;

    constexpr String() : iLength(0), pBuffer(nullptr) {}
    String(const char* text);
    // Digits of value in base 10 or 16, lowercase, no prefix.
    String(unsigned int value, unsigned char base);
    explicit String(int value);
    // The "%f" text of value.
    explicit String(float value);
    String(const String& other);
    String(String&& other) noexcept : iLength(other.iLength), pBuffer(other.pBuffer) {
        other.iLength = 0;
        other.pBuffer = nullptr;
    }
    ~String() { Empty(); }

    // Length counting the terminating zero; 0 when no buffer is held.
    u32 GetLength() const { return iLength; }
    // Number of characters (bytes before the terminator).
    u32 GetCharCount() const { return iLength > 1 ? iLength - 1 : 0; }
    bool IsEmpty() const { return iLength <= 1; }
    // The buffer itself: null when no buffer is held.
    const char* GetBuffer() const { return pBuffer; }
    // The text, never null.
    const char* GetText() const { return pBuffer ? pBuffer : ""; }

    void Empty();
    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    String& operator+=(const String& text);
    String& operator+=(const char* text);
    String& operator+=(char c);
    String& AddData(const char* text);
    // Appends exactly count bytes (zero bytes included); nothing when the first byte is zero.
    String& AddData(u32 count, const char* bytes);

    // Positions and counts beyond the text are cut to it.
    String& InsertData(const String& text, u32 position);
    String& RemoveData(u32 position, u32 count);
    String Left(u32 count) const;
    String Mid(u32 position, u32 count) const;
    String& Reverse();

    // Sign of the comparison: bytes (strcmp) with case, else ASCII upper case as signed bytes with
    // the shorter text first on a tie.
    int Compare(const String& other, bool caseSensitive) const;
    bool BeginsBy(const String& prefix) const;
    bool EndsBy(const String& suffix) const;
    // Same text (no text and the terminator alone are both the empty text).
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }

    // Search: a position, or 0xFFFFFFFF. An end of 0xFFFFFFFF means the end of the text.
    // Characters of set at start <= p < end (end cut to the text).
    u32 FindFirstOf(const char* set, u32 start = 0, u32 end = kInvalidIndex, bool caseSensitive = true) const;
    // Characters of set at start <= p <= end (end cut to the last character).
    u32 FindLastOf(const char* set, u32 start = 0, u32 end = kInvalidIndex, bool caseSensitive = true) const;
    // Occurrences ending at or before end; an end at or beyond the length finds nothing.
    u32 FindFirst(const char* pattern, u32 start = 0, u32 end = kInvalidIndex, bool caseSensitive = true,
                  bool wholeWord = false) const;
    // The last such occurrence; an end beyond the text is cut to it.
    u32 FindLast(const char* pattern, u32 start = 0, u32 end = kInvalidIndex, bool caseSensitive = true,
                 bool wholeWord = false) const;

    String& Replace(char what, char with);
    // Replaces non-overlapping occurrences left to right; with wholeWord and a non-empty
    // wordCharacters, occurrences glued to one of those characters stay.
    String& Replace(const String& what, const String& with, bool wholeWord = false,
                    const String& wordCharacters = String());
    String& TrimLeft(const char* set);
    String& TrimRight(const char* set);

    // Paths split at their last '/'.
    bool SplitAfterLastSlash(String& folder, String& file, bool dropSlash) const;
    String TrimAfterLastSlash(bool dropSlash, bool emptyIfNoSlash) const;
    String TrimBeforeLastSlash(bool dropSlash, bool emptyIfNoSlash) const;

    // Whether the text from start matches pattern, where '*' matches any run of characters.
    bool Match(const char* pattern, u32 start = 0, bool caseSensitive = true) const;

    bool IsUint(u32* value) const;
    bool IsInt(u32* value) const;
    bool IsFloat(float* value) const;
    bool IsBoolean(bool* value) const;
    // Parses at most count characters of text (stopping at its terminator); strict refuses any
    // character that is not part of a number, lenient skips leading blanks and stops there.
    static bool ParseFloat(const char* text, u32 count, bool strict, float* value);

    // Web and markup escapes, rewritten in place; on a failed allocation the text stays as it was.
    // URL: letters and digits stay, a space becomes '+', any other byte "%XX" (upper-case hex).
    String& URLEncode();
    // '+' becomes a space, "%XX" (either case) its byte ("%00" is dropped); other '%' stay.
    String& URLDecode();
    // Bytes other than letters, digits and control characters become decimal references ("&#60;"),
    // a whole valid UTF-8 sequence giving one reference; a space after a space becomes "&#160;".
    String& HTMLEncode();
    // Decodes "&#160" (with the character after it) to a space, decimal references and the named
    // references of the engine's table; see StringEncodings.cpp.
    String& HTMLDecode();
    // A copy in which every escape that format describes becomes the UTF-8 bytes of the code point
    // it holds. format must be literal characters ("%%" included) around exactly one integer
    // conversion ('u', 'd', 'i', 'o', 'x' or 'X', with an optional width), as "\\u%4x" or "&#%u;";
    // any other format gives the text unchanged.
    String UTF8Encode(const char* format) const;

    // Searches from..to (to 0xFFFFFFFF or beyond the text: its end) for the first match of a Lua
    // 5.1 string pattern, extended by the look-behind item "%f(sub)". Gives the match's first
    // position and the position after it. Malformed patterns are logged as warnings and match
    // nothing.
    bool FindFirstMatching(const char* pattern, int& matchStart, int& matchEnd, unsigned from, unsigned to) const;

private:
    // A buffer of length bytes from the string manager (null when none can be had).
    static char* TakeBuffer(u32 length);
    // Replaces the content with length bytes of text (the last one being the terminator).
    void Assign(const char* text, u32 length);
    // Appends count bytes and a terminator.
    void Append(const char* bytes, u32 count);
    // Puts buffer (of length bytes) in place of the current one, which goes back to the manager.
    void Adopt(char* buffer, u32 length);
    // Puts in target (which may be this) the bytes that coder writes for this text: coder is run
    // once to count them and once to write them. False, target unchanged, when no buffer is had.
    template <class Coder>
    bool Recode(const Coder& coder, String& target) const;

    u32 iLength;
    char* pBuffer;
};

}  // namespace EngineCore
}  // namespace Velmora
