// Conversions between UTF-8 byte sequences and 16- or 32-bit code points.
#pragma once

namespace Velmora {
namespace EngineCore {

class Unicode {
public:
    // Writes the 1 to 3 UTF-8 bytes of c; returns their count.
    static int UCS2toUTF8(unsigned short c, unsigned char* out);
    // Writes the 1 to 4 UTF-8 bytes of c; returns their count. Beyond 21 bits the lead byte keeps
    // only its low 8 bits.
    static int UCS4toUTF8(unsigned int c, unsigned char* out);
    // Decodes the sequence at p (lead byte of 1 to 6 bytes, overlong forms accepted); returns its
    // length and stores the code point, or returns 0 and stores 0 when it is invalid. Reading stops
    // at the first byte that is not a continuation byte, so a terminated text is never overrun.
    static int UTF8toUCS4(const unsigned char* p, unsigned int* c);
    // The code point at p, 0 when invalid.
    static unsigned int UTF8toUCS4(const unsigned char* p);
    // The code point at p kept to 16 bits, 0 when invalid.
    static unsigned short UTF8toUCS2(const unsigned char* p);
    // Converts nothing: returns 0 and leaves c alone.
    static int UTF8toUCS2(const unsigned char* p, unsigned short* c);
    // The length of the well-formed UTF-8 character at p, of which count bytes are readable:
    // shortest form only, no surrogate halves, nothing above U+10FFFF; 0 when none starts there.
    static unsigned int WellFormedUTF8Length(const unsigned char* p, unsigned int count);
    // Bytes of the terminated text that are not continuation bytes (0x80-0xBF); 0 for null.
    static int UTF8StringCharCount(const unsigned char* p);
};

}  // namespace EngineCore
}  // namespace Velmora
