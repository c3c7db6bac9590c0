// A check of UTF-8 text written from the encoding's rules alone (RFC 3629), for tests and fuzz
// targets to judge the engine's text against: where each character starts, or that the text is not
// well-formed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velmora {
namespace Test {

// True when text is well-formed UTF-8, with the byte index of each of its characters in starts: a
// lead byte 0xxxxxxx, 110xxxxx, 1110xxxx or 11110xxx, then that many bytes 10xxxxxx; the code
// point in its shortest form, not a surrogate half (U+D800 to U+DFFF), not above U+10FFFF.
inline bool WellFormedUTF8CharacterStarts(const std::string& text, std::vector<size_t>& starts) {
    starts.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned codePoint = 0;
        if ((lead & 0x80) == 0x00) {
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;  // the sequence runs past the text
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const unsigned shortest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < shortest[extra] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        starts.push_back(i);
        i += 1 + extra;
    }
    return true;
}

}  // namespace Test
}  // namespace Velmora
