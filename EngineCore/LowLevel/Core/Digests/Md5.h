// MD5 digests (RFC 1321) as hexadecimal text, and the "$1$" MD5 password hash.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Md5 {
public:
    struct MD5_CTX {
        u32 state[4];
        // Bits hashed, low word first.
        u32 count[2];
        u8 buffer[64];
    };

    // 32 lower-case hexadecimal digits: the digest of the text's bytes (without the terminator),
    // computed by OpenSSL; empty when OpenSSL fails.
    static String Compute(const String& text);

    static void MD5Init(MD5_CTX* context);
    static void MD5Update(MD5_CTX* context, const unsigned char* data, unsigned int length);
    // Pads, writes the 16 digest bytes and clears the context.
    static void MD5Final(unsigned char* digest, MD5_CTX* context);
    // Writes 2 * length lower-case hexadecimal digits of data and a terminator.
    static void MD5make_digest_ex(char* out, const unsigned char* data, int length);
    // "$1$", the salt (after an optional "$1$", up to the first '$', at most 8 characters), '$'
    // and 22 characters of hash. The text lives in a static buffer that the next call overwrites.
    static const char* MD5Crypt(const char* password, const char* salt);
};

}  // namespace EngineCore
}  // namespace Velmora
