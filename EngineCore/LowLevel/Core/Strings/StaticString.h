// A string with an inline buffer of N characters (N - 1 of text); it never allocates, and an
// assignment or append that does not fit leaves the previous text.
#pragma once

#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

namespace Velmora {
namespace EngineCore {

template <u32 N, u8 Category = 0>
class StaticString {
public:
    StaticString() : iLength(0) { aBuffer[0] = 0; }
    explicit StaticString(const char* text) : iLength(0) {
        aBuffer[0] = 0;
        *this = text;
    }

    // Length counting the terminating zero; 0 for a string never set.
    u32 GetLength() const { return iLength; }
    const char* GetBuffer() const { return aBuffer; }
    bool IsEmpty() const { return iLength <= 1; }

    StaticString& operator=(const char* text) {
        const size_t n = text ? std::strlen(text) : 0;
        if (n == 0) {
            if (iLength != 0) {
                iLength = 1;
                aBuffer[0] = 0;
            }
            return *this;
        }
        if (n > N - 1) return *this;
        std::memcpy(aBuffer, text, n + 1);
        iLength = static_cast<u32>(n + 1);
        return *this;
    }

    StaticString& operator+=(const char* text) {
        const size_t n = text ? std::strlen(text) : 0;
        if (iLength == 0 || n == 0 || iLength + n > N) return *this;
        std::memcpy(aBuffer + iLength - 1, text, n);
        iLength += static_cast<u32>(n);
        aBuffer[iLength - 1] = 0;
        return *this;
    }

    // First occurrence of pattern inside [start, end] of the text (end 0xFFFFFFFF: the end of the
    // text), or 0xFFFFFFFF.
    u32 FindFirst(const char* pattern, u32 start = 0, u32 end = kInvalidIndex, bool caseSensitive = true,
                  bool wholeWord = false) const {
        return TextSearch::FindFirst(aBuffer, iLength, pattern, start, end, caseSensitive, wholeWord);
    }

private:
    u32 iLength;
    char aBuffer[N];
};

}  // namespace EngineCore
}  // namespace Velmora
