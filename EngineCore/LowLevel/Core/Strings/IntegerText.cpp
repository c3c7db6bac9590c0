// Integer to text conversion.
#include "EngineCore/LowLevel/Core/Strings/IntegerText.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Produces the digits by repeated division, least significant first, then reverses them in place;
// _ITOA and _UITOA both run through here and differ only in whether a minus may be written. With
// -255 in base 10 the buffer holds "552-" before the reversal and "-255" after it.
char* WriteInteger(int value, char* buffer, int base, bool withSign) {
    static const char kDigits[] = "0123456789abcdef";
    if (base < 2 || base > 16) {
        buffer[0] = 0;
        return buffer;
    }
    // The magnitude as unsigned, so that the most negative int has one too.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char* end = buffer;
    // The test comes last so that 0 still yields one digit.
    do {
        *end++ = kDigits[magnitude % static_cast<unsigned int>(base)];
        magnitude /= static_cast<unsigned int>(base);
    } while (magnitude != 0);
    if (withSign && value < 0 && base == 10) *end++ = '-';
    *end = 0;
    // end - 1 leaves the terminator out of the reversal.
    _STRREVERSE(buffer, end - 1);
    return buffer;
}
}  // namespace

char* _ITOA(int value, char* buffer, int base) { return WriteInteger(value, buffer, base, true); }

char* _UITOA(int value, char* buffer, int base) { return WriteInteger(value, buffer, base, false); }

void _STRREVERSE(char* first, char* last) {
    while (first < last) {
        const char c = *first;
        *first++ = *last;
        *last-- = c;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
