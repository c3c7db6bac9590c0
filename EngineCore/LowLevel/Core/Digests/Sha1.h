// SHA-1 digests (RFC 3174) and HMAC-SHA1 (RFC 2104) as hexadecimal text.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// The routines over a caller's context take the bytes in pieces; the Compute functions hash whole
// buffers through OpenSSL.
struct SHA1Context {
    // The chaining words; after SHA1Result, the digest.
    u32 hash[5];
    // Bits hashed.
    u32 lengthLow;
    u32 lengthHigh;
    u8 block[64];
    s32 blockLength;
    s32 finished;
    // Set once input was refused (after the digest was finished, or past 2^64 bits).
    s32 failed;
};

void SHA1Reset(SHA1Context* context);
// Adds length bytes; returns 0 (and sets failed) when they are refused.
int SHA1Input(SHA1Context* context, const void* data, unsigned int length);
// Pads once and leaves the digest in hash; 0 when input was refused.
int SHA1Result(SHA1Context* context);
void SHA1PadMessage(SHA1Context* context);
void SHA1ProcessMessageBlock(SHA1Context* context);

class Sha1 {
public:
    // 40 lower-case hexadecimal digits: the digest of size bytes at data. Empty when OpenSSL fails,
    // here and in the two below.
    static String Compute(unsigned int size, const void* data);
    // The digest of the text's bytes, without the terminator.
    static String Compute(const String& text);
    // HMAC-SHA1 of message under key, for a message of any length.
    static String Compute(const String& message, const String& key);
};

}  // namespace EngineCore
}  // namespace Velmora
