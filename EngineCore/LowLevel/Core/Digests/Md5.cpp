// MD5 (RFC 1321) over a caller's context, which the MD5-based "$1$" password hash runs on, and
// the digest of a whole text through OpenSSL.
#include "EngineCore/LowLevel/Core/Digests/Md5.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Digests/OpenSSLDigest.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Hashes MD5 piecewise over a caller's context and builds the "$1$" password hash on top of it. A
// context goes through MD5Init, then any number of MD5Update calls, then MD5Final, which wipes it,
// so it needs MD5Init again before reuse. Full 64-byte blocks go to MD5Transform, while a shorter
// rest waits in the context's buffer. Md5::Compute takes none of this path: it passes the whole
// text to OpenSSLDigest.
inline u32 RotateLeft(u32 x, int n) { return x << n | x >> (32 - n); }

// Assembling the word from single bytes gives the same value on any host byte order and needs no
// alignment of p, which may point anywhere in a caller's data.
inline u32 LoadLittleEndian(const unsigned char* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

inline void StoreLittleEndian(u32 value, unsigned char* p) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// Per step: the message word, the shift and the sine constant of RFC 1321.
const u8 kWordIndex[64] = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 1, 6, 11, 0,  5,  10,
                           15, 4, 9,  14, 3,  8,  13, 2,  7,  12, 5,  8,  11, 14, 1,  4,  7, 10, 13, 0, 3, 6,
                           9,  12, 15, 2, 0, 7,  14, 5,  12, 3,  10, 1,  8,  15, 6,  13, 4, 11, 2,  9};
// The shifts run from 4 to 23, so RotateLeft never meets a shift by 0 or 32; the latter would be
// undefined for a u32.
const u8 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                       14, 20, 5, 9, 14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                       4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
const u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one 64-byte block into state. The working words start as a copy, because the old state
// must still be there to be added at the end.
void MD5Transform(u32* state, const unsigned char* block) {
    u32 x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
    u32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        u32 f;
        if (i < 16) {
            f = (b & c) | (~b & d);
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
        } else if (i < 48) {
            f = b ^ c ^ d;
        } else {
            f = c ^ (b | ~d);
        }
        // Only one new word is computed per step; the others move along one place (b to c, c to d,
        // d to a), so four steps replace all four words.
        const u32 rotated = b + RotateLeft(a + f + x[kWordIndex[i]] + kSine[i], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Update(Md5::MD5_CTX& context, const char* data, unsigned int length) {
    Md5::MD5Update(&context, reinterpret_cast<const unsigned char*>(data), length);
}

// Not the order of the Base64 alphabet: here '.' and '/' stand for 0 and 1 and the digits follow,
// so the two tables cannot be exchanged.
const char kCryptAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Writes count characters of the crypt alphabet for value, least significant six bits first.
char* WriteCryptDigits(char* out, u32 value, int count) {
    // Value 1 with count 4 gives "/...", as the low six bits come out first. Bits above 6 * count
    // are dropped.
    for (int i = 0; i < count; ++i, value >>= 6) *out++ = kCryptAlphabet[value & 0x3F];
    return out;
}

}  // namespace

void Md5::MD5Init(MD5_CTX* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void Md5::MD5Update(MD5_CTX* context, const unsigned char* data, unsigned int length) {
    // The buffer position is not stored but derived from the bit count: after 70 bytes the count
    // is 560, and 560 / 8 modulo 64 is 6.
    u32 index = (context->count[0] >> 3) & 0x3F;
    const u32 bits = length << 3;
    context->count[0] += bits;
    // A sum below the addend means the low word wrapped, so one is carried. The three top bits
    // that length << 3 loses are added to the high word by the next line.
    if (context->count[0] < bits) ++context->count[1];
    context->count[1] += length >> 29;
    const u32 room = 64 - index;
    u32 i = 0;
    // Tops up the buffered part first, then hashes further whole blocks straight from data without
    // copying them. With 60 bytes held and 70 given, 4 complete the first block, 64 form the
    // second and 2 are left.
    if (length >= room) {
        std::memcpy(context->buffer + index, data, room);
        MD5Transform(context->state, context->buffer);
        for (i = room; length - i >= 64; i += 64) MD5Transform(context->state, data + i);
        index = 0;
    }
    // Fewer than 64 bytes are ever buffered on return, which keeps index valid for the next call.
    // A zero length copies nothing.
    if (length > i) std::memcpy(context->buffer + index, data + i, length - i);
}

void Md5::MD5Final(unsigned char* digest, MD5_CTX* context) {
    unsigned char bits[8];
    // The count must be saved before padding, because MD5Update counts the padding bytes as well.
    StoreLittleEndian(context->count[0], bits);
    StoreLittleEndian(context->count[1], bits + 4);
    // Pads to 56 bytes modulo 64, then appends the bit count.
    static const unsigned char kPadding[64] = {0x80};
    const u32 index = (context->count[0] >> 3) & 0x3F;
    // With 55 bytes buffered one padding byte is enough; with 56 the eight count bytes no longer
    // fit, so 64 are added and the count lands in another block. That is the most kPadding can
    // supply.
    MD5Update(context, kPadding, index < 56 ? 56 - index : 120 - index);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 4; ++i) StoreLittleEndian(context->state[i], digest + 4 * i);
    std::memset(context, 0, sizeof(*context));
}

void Md5::MD5make_digest_ex(char* out, const unsigned char* data, int length) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < length; ++i) {
        *out++ = kDigits[data[i] >> 4];
        *out++ = kDigits[data[i] & 15];
    }
    *out = 0;
}

String Md5::Compute(const String& text) {
    return OpenSSLDigest::Compute(OpenSSLDigest::kMD5, text.GetText(), text.GetCharCount());
}

const char* Md5::MD5Crypt(const char* password, const char* salt) {
    static const char kMagic[] = "$1$";
    // Sized for the prefix, the longest salt, '$', 22 hash characters and the terminator.
    static char aResult[3 + 8 + 1 + 22 + 1];
    if (!password) password = "";
    if (!salt) salt = "";
    if (std::strncmp(salt, kMagic, 3) == 0) salt += 3;
    u32 saltLength = 0;
    while (saltLength < 8 && salt[saltLength] != 0 && salt[saltLength] != '$') ++saltLength;
    const u32 passwordLength = static_cast<u32>(std::strlen(password));

    MD5_CTX context, alternate;
    unsigned char digest[16];
    // This side digest of password, salt, password is fed into the main context below.
    MD5Init(&alternate);
    Update(alternate, password, passwordLength);
    Update(alternate, salt, saltLength);
    Update(alternate, password, passwordLength);
    MD5Final(digest, &alternate);

    MD5Init(&context);
    Update(context, password, passwordLength);
    Update(context, kMagic, 3);
    Update(context, salt, saltLength);
    // Adds as many digest bytes as the password has, repeating the digest when needed: a length of
    // 20 takes 16 bytes and then 4.
    for (u32 left = passwordLength; left > 0; left -= left > 16 ? 16 : left) {
        MD5Update(&context, digest, left > 16 ? 16 : left);
    }
    // One byte per bit of the length: a zero byte for a set bit, the password's first otherwise.
    static const unsigned char kZero = 0;
    // Runs from the lowest bit up: length 6 (binary 110) adds the first character, then two zero
    // bytes. An empty password skips the loop.
    for (u32 bits = passwordLength; bits != 0; bits >>= 1) {
        if (bits & 1) {
            MD5Update(&context, &kZero, 1);
        } else {
            Update(context, password, 1);
        }
    }
    MD5Final(digest, &context);

    // Each round hashes the previous digest again, with the order of the parts set by the round
    // number. Round 0 takes digest, password; round 1 takes password, salt, password, digest.
    // Changing any of these conditions or their order would make existing hashes stop matching.
    for (int round = 0; round < 1000; ++round) {
        MD5Init(&context);
        if (round & 1) {
            Update(context, password, passwordLength);
        } else {
            MD5Update(&context, digest, 16);
        }
        if (round % 3) Update(context, salt, saltLength);
        if (round % 7) Update(context, password, passwordLength);
        if (round & 1) {
            MD5Update(&context, digest, 16);
        } else {
            Update(context, password, passwordLength);
        }
        MD5Final(digest, &context);
    }

    char* out = aResult;
    std::memcpy(out, kMagic, 3);
    out += 3;
    std::memcpy(out, salt, saltLength);
    out += saltLength;
    *out++ = '$';
    // The digest bytes are emitted in this fixed shuffled order. Five groups of three bytes give
    // 20 characters, and byte 11, left over, gives the last two.
    static const u8 kGroups[5][3] = {{0, 6, 12}, {1, 7, 13}, {2, 8, 14}, {3, 9, 15}, {4, 10, 5}};
    for (const u8* group : kGroups) {
        const u32 value = static_cast<u32>(digest[group[0]]) << 16 | static_cast<u32>(digest[group[1]]) << 8 |
                          digest[group[2]];
        out = WriteCryptDigits(out, value, 4);
    }
    out = WriteCryptDigits(out, digest[11], 2);
    *out = 0;
    return aResult;
}

}  // namespace EngineCore
}  // namespace Velmora
