// SHA-1 over a caller's context, and the digests and HMAC of whole buffers through OpenSSL.
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/OpenSSLDigest.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Hashes SHA-1 piecewise over a caller's context. SHA1Reset must come first; SHA1Input then
// collects bytes in block and hashes each full 64, and SHA1Result pads and closes the context. The
// finished and failed flags enforce that order, and a failure lasts until the next SHA1Reset. The
// Sha1 class uses no such context and delegates to OpenSSLDigest.
inline u32 Rotl32(u32 x, int n) { return x << n | x >> (32 - n); }

// A set bit in b picks the bit of c, a clear one that of d; the same function as (b & c) | (~b &
// d) with one operation less.
inline u32 Choose(u32 b, u32 c, u32 d) { return d ^ (b & (c ^ d)); }
inline u32 Parity(u32 b, u32 c, u32 d) { return b ^ c ^ d; }
inline u32 Majority(u32 b, u32 c, u32 d) { return (b & c) | (d & (b | c)); }

// 20 rounds of one stage. Five rounds at a time, the words change roles in place of moving: a
// round adds into e and rotates b, and the next round takes (e, a, b, c, d) as (a, b, c, d, e).
template <u32 (*F)(u32, u32, u32), u32 K>
void Stage(u32& a, u32& b, u32& c, u32& d, u32& e, const u32* w) {
    // After five rounds each name is back in its starting role, so the loop can repeat, and the
    // next Stage call can continue with the same references.
    for (int t = 0; t < 20; t += 5) {
        e += Rotl32(a, 5) + F(b, c, d) + K + w[t];
        b = Rotl32(b, 30);
        d += Rotl32(e, 5) + F(a, b, c) + K + w[t + 1];
        a = Rotl32(a, 30);
        c += Rotl32(d, 5) + F(e, a, b) + K + w[t + 2];
        e = Rotl32(e, 30);
        b += Rotl32(c, 5) + F(d, e, a) + K + w[t + 3];
        d = Rotl32(d, 30);
        a += Rotl32(b, 5) + F(c, d, e) + K + w[t + 4];
        c = Rotl32(c, 30);
    }
}

void ProcessBlock(u32* hash, const u8* block) {
    u32 w[80];
    for (int t = 0; t < 16; ++t) {
        // SHA-1 reads its words high byte first, unlike MD5.
        w[t] = static_cast<u32>(block[4 * t]) << 24 | static_cast<u32>(block[4 * t + 1]) << 16 |
               static_cast<u32>(block[4 * t + 2]) << 8 | block[4 * t + 3];
    }
    // Must run in ascending order, as each word builds on words up to 16 places earlier, including
    // ones just computed.
    for (int t = 16; t < 80; ++t) w[t] = Rotl32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    u32 a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    Stage<Choose, 0x5A827999>(a, b, c, d, e, w);
    Stage<Parity, 0x6ED9EBA1>(a, b, c, d, e, w + 20);
    Stage<Majority, 0x8F1BBCDC>(a, b, c, d, e, w + 40);
    Stage<Parity, 0xCA62C1D6>(a, b, c, d, e, w + 60);
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

}  // namespace

void SHA1Reset(SHA1Context* context) {
    context->lengthLow = context->lengthHigh = 0;
    context->blockLength = 0;
    context->hash[0] = 0x67452301;
    context->hash[1] = 0xEFCDAB89;
    context->hash[2] = 0x98BADCFE;
    context->hash[3] = 0x10325476;
    context->hash[4] = 0xC3D2E1F0;
    context->finished = 0;
    context->failed = 0;
}

int SHA1Input(SHA1Context* context, const void* data, unsigned int length) {
    // Input after the digest was finished also marks the context failed, so a later SHA1Result
    // returns 0 even though it succeeded before.
    if (context->finished || context->failed) {
        context->failed = 1;
        return 0;
    }
    // The bit count must stay within 64 bits.
    const u64 bitsBefore = static_cast<u64>(context->lengthHigh) << 32 | context->lengthLow;
    const u64 bits = static_cast<u64>(length) * 8;
    // An unsigned sum that wrapped is smaller than what it started from. The check precedes the
    // stores, so a refused call leaves the count and the block untouched.
    if (bitsBefore + bits < bitsBefore) {
        context->failed = 1;
        return 0;
    }
    context->lengthLow = static_cast<u32>(bitsBefore + bits);
    context->lengthHigh = static_cast<u32>((bitsBefore + bits) >> 32);
    if (length == 0) return 1;
    const u8* bytes = static_cast<const u8*>(data);
    u32 i = 0;
    // Completes a partly filled block before hashing directly from data: with 60 bytes held and 10
    // given, 4 fill the block and 6 are kept for later.
    if (context->blockLength > 0) {
        const u32 room = 64 - static_cast<u32>(context->blockLength);
        const u32 taken = length < room ? length : room;
        std::memcpy(context->block + context->blockLength, bytes, taken);
        context->blockLength += static_cast<s32>(taken);
        i = taken;
        if (context->blockLength < 64) return 1;
        SHA1ProcessMessageBlock(context);
    }
    for (; length - i >= 64; i += 64) ProcessBlock(context->hash, bytes + i);
    // At most 63 bytes remain, so block is never full between calls and SHA1PadMessage has room
    // for its marker byte.
    std::memcpy(context->block, bytes + i, length - i);
    context->blockLength = static_cast<s32>(length - i);
    return 1;
}

int SHA1Result(SHA1Context* context) {
    if (context->failed) return 0;
    // A repeated call skips the padding, which would otherwise be hashed into the digest again.
    if (!context->finished) {
        SHA1PadMessage(context);
        context->finished = 1;
    }
    return 1;
}

void SHA1PadMessage(SHA1Context* context) {
    context->block[context->blockLength++] = 0x80;
    // The last eight bytes are reserved for the bit count. With 55 bytes held the marker makes 56
    // and it fits; with 56 it makes 57, so this block is zero-filled and hashed, and the count
    // goes into another.
    if (context->blockLength > 56) {
        std::memset(context->block + context->blockLength, 0, 64 - static_cast<u32>(context->blockLength));
        context->blockLength = 64;
        SHA1ProcessMessageBlock(context);
    }
    std::memset(context->block + context->blockLength, 0, 56 - static_cast<u32>(context->blockLength));
    // Both halves are stored high byte first, the high word in front. The padding bypasses
    // SHA1Input, so the count still covers the message alone.
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = static_cast<u8>(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = static_cast<u8>(context->lengthLow >> (24 - 8 * i));
    }
    context->blockLength = 64;
    SHA1ProcessMessageBlock(context);
}

void SHA1ProcessMessageBlock(SHA1Context* context) {
    ProcessBlock(context->hash, context->block);
    // SHA1PadMessage relies on this reset when it needs a second block.
    context->blockLength = 0;
}

String Sha1::Compute(unsigned int size, const void* data) {
    return OpenSSLDigest::Compute(OpenSSLDigest::kSHA1, data, size);
}

String Sha1::Compute(const String& text) { return Compute(text.GetCharCount(), text.GetText()); }

// The message comes first here but the key comes first in ComputeHMAC; swapping them would still
// compile and give a different digest.
String Sha1::Compute(const String& message, const String& key) {
    return OpenSSLDigest::ComputeHMAC(OpenSSLDigest::kSHA1, key.GetText(), key.GetCharCount(), message.GetText(),
                                      message.GetCharCount());
}

}  // namespace EngineCore
}  // namespace Velmora
