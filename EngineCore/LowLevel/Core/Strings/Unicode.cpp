// UTF-8 encoding and decoding.
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace EngineCore {

// Converts single characters between code points and UTF-8 bytes, checks sequences and counts
// characters. The 16-bit forms go through the 32-bit ones. Decoding with UTF8toUCS4 looks only at
// bit patterns, while WellFormedUTF8Length applies the strict rules, so a sequence can decode and
// still be rejected there.
int Unicode::UCS2toUTF8(unsigned short c, unsigned char* out) { return UCS4toUTF8(c, out); }

// Writes no terminator, and out needs room for up to 4 bytes. Surrogate values are encoded like
// any other 3-byte value.
int Unicode::UCS4toUTF8(unsigned int c, unsigned char* out) {
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c <= 0xFFFF) {
        // The top 4 bits go into the lead byte and 6 into each following one: 0x20AC becomes E2 82
        // AC.
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

int Unicode::UTF8toUCS4(const unsigned char* p, unsigned int* c) {
    const unsigned char lead = p[0];
    int length;
    unsigned int value;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        length = 5;
        value = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        length = 6;
        value = lead & 0x01;
    } else {
        *c = 0;
        // Reached by a stray continuation byte and by 0xFE and 0xFF. A NUL byte also stores 0 but
        // returns length 1, so only the return value tells the two apart.
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *c = 0;
            return 0;
        }
        // Each continuation byte adds 6 bits: C3 A9 starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
        value = value << 6 | (p[i] & 0x3F);
    }
    *c = value;
    return length;
}

unsigned int Unicode::UTF8toUCS4(const unsigned char* p) {
    unsigned int c;
    UTF8toUCS4(p, &c);
    return c;
}

// Values above 0xFFFF lose their high bits: 0x1F600 becomes 0xF600.
unsigned short Unicode::UTF8toUCS2(const unsigned char* p) { return static_cast<unsigned short>(UTF8toUCS4(p)); }

int Unicode::UTF8toUCS2(const unsigned char*, unsigned short*) { return 0; }

unsigned int Unicode::WellFormedUTF8Length(const unsigned char* p, unsigned int count) {
    if (count == 0) return 0;
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    unsigned int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // Leads C0 and C1 are left out because they could only spell ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte decides the limits: after E0 a lower one would be an overlong form, and
        // after ED a higher one a surrogate, so ED A0 80 gives 0.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The count is tested first, so p[1] is read only when it is within the readable bytes.
    if (length > count || p[1] < low || p[1] > high) return 0;
    for (unsigned int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return length;
}

int Unicode::UTF8StringCharCount(const unsigned char* p) {
    if (!p) return 0;
    int count = 0;
    for (; *p; ++p) {
        // Counts lead bytes without validating: 61 C3 A9 gives 2.
        if ((*p & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace EngineCore
}  // namespace Velmora
