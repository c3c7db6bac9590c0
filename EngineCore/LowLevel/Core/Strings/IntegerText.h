// Integers written as text in bases 2 to 16, for names built on the fly.
#pragma once

namespace Velmora {
namespace EngineCore {

// Writes value in base (2 to 16, digits "0123456789abcdef"), most significant digit first; the
// sign is written only for a negative value in base 10 (so -255 in base 16 gives "ff"). Another
// base writes the empty text. buffer must hold 34 bytes. Returns buffer.
char* _ITOA(int value, char* buffer, int base);
// The same without any sign, for values from 0 to 2147483647.
char* _UITOA(int value, char* buffer, int base);
// Reverses the bytes from first to last inclusive.
void _STRREVERSE(char* first, char* last);

}  // namespace EngineCore
}  // namespace Velmora
