// MD5, SHA-1, HMAC-SHA1 and MD5-crypt against the RFC vectors, the openssl tool, coreutils and
// python3; CRC-32 with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Digests/Md5.h"
#include "EngineCore/LowLevel/Core/Digests/Sha1.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/StringBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Velmora::Test::StringFromBytes;

namespace {

using Bytes = std::vector<unsigned char>;

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// These helpers take std::string, which carries its length, so a message may contain zero bytes.
std::string Md5Of(const std::string& bytes) { return Md5::Compute(StringFromBytes(bytes)).GetText(); }
std::string Sha1Of(const std::string& bytes) { return Sha1::Compute(StringFromBytes(bytes)).GetText(); }
// The two-argument Compute is the HMAC, with the message first and the key second.
std::string HmacOf(const std::string& message, const std::string& key) {
    return Sha1::Compute(StringFromBytes(message), StringFromBytes(key)).GetText();
}

// The generator comes by reference, so successive calls continue one sequence and the fixed seed
// in the test reproduces every buffer.
Bytes RandomBytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Lower case with the high half of the byte first, as the tools print digests: 0xA0 becomes "a0".
std::string Hex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The first word of a tool's output ("openssl dgst -r" prints the digest, a space and the name).
std::string Tool(const std::string& command, const Bytes& input) {
    Bytes output;
    // The returned text can't equal a digest, so the caller's comparison fails and shows the
    // command.
    if (!RunTool(command, input, output)) return "tool failed: " + command;
    const std::string text(output.begin(), output.end());
    // When neither a space nor a newline is found, substr takes the whole output.
    return text.substr(0, text.find_first_of(" \n"));
}

// RFC 1321, appendix A.5.
TEST(Md5, RfcVectors) {
    EXPECT_EQ(Md5Of(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Of("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Md5Of("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Of("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5Of("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    EXPECT_EQ(Md5Of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    // Eighty bytes, so the message runs over the first 64-byte block into a second.
    EXPECT_EQ(Md5Of(Repeat("1234567890", 8)), "57edf4a22be3c955ac49da2e2107b67a");
}

// RFC 3174, section 7.3, and the empty message.
TEST(Sha1, RfcVectors) {
    EXPECT_EQ(Sha1Of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // A null pointer is accepted with length 0. The std::string on the right makes this a
    // comparison of texts and not of pointers.
    EXPECT_EQ(Sha1::Compute(0u, nullptr).GetText(), std::string("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These 56 bytes leave no room in their block for the padding byte and the eight-byte length
    // (56 + 1 + 8 = 65), so a second block is needed.
    EXPECT_EQ(Sha1Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Of(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // Ten times 64 bytes ends exactly on a block boundary, and the padding takes a block of its
    // own.
    EXPECT_EQ(Sha1Of(Repeat("0123456701234567012345670123456701234567012345670123456701234567", 10)),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

// RFC 2202, section 3.
TEST(Sha1, HmacRfcVectors) {
    std::string key4;
    // The key is the bytes 1 to 25 in rising order.
    for (char c = 1; c <= 25; ++c) key4 += c;
    EXPECT_EQ(HmacOf("Hi There", std::string(20, '\x0b')), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(HmacOf("what do ya want for nothing?", "Jefe"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(HmacOf(std::string(50, '\xdd'), std::string(20, '\xaa')), "125d7342b9ac11cd91a39af48aa17b4f63f175d3");
    EXPECT_EQ(HmacOf(std::string(50, '\xcd'), key4), "4c9007f4026250c6bc8414f9bf50c86c2d7235da");
    EXPECT_EQ(HmacOf("Test With Truncation", std::string(20, '\x0c')), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04");
    EXPECT_EQ(HmacOf("Test Using Larger Than Block-Size Key - Hash Key First", std::string(80, '\xaa')),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    EXPECT_EQ(HmacOf("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
                     std::string(80, '\xaa')),
              "e8e99d0f45237d786d6bbaa7965c7808bbff1a91");
}

// Sizes around the block and padding boundaries, and messages well past 4 KB.
TEST(Digest, AgreesWithOpenssl) {
    std::mt19937 random(1321);
    // 55 is the longest message that fits one block with its padding (55 + 1 + 8 = 64), and 56
    // spills over; 119 and 120 are the same pair one block later. 4032 is 63 whole blocks.
    for (const size_t size : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 1000u, 4032u, 4033u, 4096u, 100003u}) {
        const Bytes bytes = RandomBytes(random, size);
        const String text = StringFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(Md5::Compute(text).GetText(), Tool("openssl dgst -md5 -r", bytes)) << size;
        EXPECT_EQ(Sha1::Compute(text).GetText(), Tool("openssl dgst -sha1 -r", bytes)) << size;
        // The overload taking a length and a pointer must agree with the one taking a String.
        EXPECT_EQ(Sha1::Compute(static_cast<unsigned int>(size), bytes.data()).GetText(),
                  Tool("openssl dgst -sha1 -r", bytes))
            << size;
        // Keys of every kind: empty, short, exactly one block (used as it is), one byte more (hashed).
        for (const size_t keySize : {0u, 20u, 64u, 65u, 200u}) {
            const Bytes key = RandomBytes(random, keySize);
            // openssl refuses an empty key; one zero byte pads to the same key block.
            const std::string command = "openssl dgst -sha1 -r -mac HMAC -macopt hexkey:" + (keySize ? Hex(key) : "00");
            EXPECT_EQ(Sha1::Compute(text, StringFromBytes(key.data(), key.size())).GetText(), Tool(command, bytes))
                << size << " " << keySize;
        }
    }
}

// Bytes fed to the context routines in pieces of odd sizes, across block boundaries and within blocks.
template <typename Feed>
void FeedInPieces(const std::string& bytes, Feed feed) {
    // One round of the eight pieces takes 1300 bytes, 20 more than a multiple of 64, so the next
    // round meets the block boundaries at other places.
    static const size_t kPieces[] = {1, 3, 7, 13, 63, 65, 127, 1021};
    for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
        // The last piece is cut to what is left. Empty input never calls feed, so the context is
        // then finished without any update.
        const size_t size = std::min(kPieces[i % 8], bytes.size() - at);
        feed(bytes.data() + at, size);
        at += size;
    }
}

// The context goes through MD5Init, any number of MD5Update calls and one MD5Final, which writes
// the 16 raw bytes that are then turned into hex.
std::string Md5InPieces(const std::string& bytes) {
    Md5::MD5_CTX context;
    Md5::MD5Init(&context);
    FeedInPieces(bytes, [&](const char* data, size_t size) {
        Md5::MD5Update(&context, reinterpret_cast<const unsigned char*>(data), static_cast<unsigned int>(size));
    });
    unsigned char digest[16];
    // Two digits for each of the 16 bytes and the terminator.
    char hex[33];
    Md5::MD5Final(digest, &context);
    Md5::MD5make_digest_ex(hex, digest, 16);
    return hex;
}

std::string Sha1InPieces(const std::string& bytes) {
    SHA1Context context;
    SHA1Reset(&context);
    FeedInPieces(bytes, [&](const char* data, size_t size) {
        SHA1Input(&context, data, static_cast<unsigned int>(size));
    });
    // A zero result means the context refused its input; the text returned here then fails the
    // comparison with a digest.
    if (!SHA1Result(&context)) return "refused";
    char hex[41];
    // The hash is held as five 32-bit words, so printing them as numbers gives the digest's digits
    // in order. Each call writes eight digits and a terminator, which the next call overwrites;
    // the last one lands in hex[40].
    for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08x", context.hash[i]);
    return hex;
}

std::string Crc32InPieces(const std::string& bytes) {
    u32 crc = 0;
    // Each piece is seeded with the CRC of all the pieces before it, starting from 0.
    FeedInPieces(bytes, [&](const char* data, size_t size) { crc = Crc32::Compute(static_cast<u32>(size), data, crc); });
    char hex[9];
    // The width of eight keeps leading zeros, as the python3 script's own format does.
    std::snprintf(hex, sizeof(hex), "%08x", crc);
    return hex;
}

// Whole buffers and the same bytes fed in pieces, against python3 (hashlib, zlib, hmac), md5sum,
// sha1sum and "openssl dgst -sha1 -hmac".
TEST(Digest, AgreesWithStandardTools) {
    std::string high;
    // All 256 byte values from 0xFF down to 0, with the zero byte last.
    for (int b = 0xFF; b >= 0; --b) high += static_cast<char>(b);
    std::string pattern(1 << 20, '\0');
    // Only the low byte is kept: 7, 138, then 13 (269 - 256). As 131 is odd, all 256 values occur
    // before the pattern repeats.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 131 + 7);
    const std::string text = Repeat("Pack entries, plug-in manifests and script strings are hashed here. ", 40);
    const struct {
        const char* sWhat;
        std::string bytes;
        std::string key;
    } cases[] = {
        {"empty, empty key", "", ""},
        {"abc", "abc", "key"},
        {"bytes above 0x7F and zero, key of UTF-8", high, "cl\xC3\xA9 \xC3\xA0 \xE2\x82\xAC"},
        {"1 MB of pattern, key over one block", pattern, Repeat("0123456789", 10)},
        {"text, key one byte over a block", text, std::string(65, 'k')},
        {"text, empty key", text, ""},
    };
    for (const auto& c : cases) {
        const Bytes input(c.bytes.begin(), c.bytes.end());
        const Bytes key(c.key.begin(), c.key.end());
        const String bytes = StringFromBytes(c.bytes);
        // The key is pasted between single quotes into the openssl command below, and a quote
        // inside it would end the argument early.
        ASSERT_EQ(c.key.find('\''), std::string::npos) << c.sWhat;

        Bytes output;
        // The data goes in through standard input and the key as hex digits in an argument, so its
        // bytes need no shell quoting. The quotes around the digits keep an empty key as an
        // argument, which sys.argv[1] needs.
        ASSERT_TRUE(RunTool("python3 -c 'import sys, hashlib, hmac, zlib\n"
                            "d = sys.stdin.buffer.read()\n"
                            "k = bytes.fromhex(sys.argv[1])\n"
                            "print(hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest(), \"%08x\" % zlib.crc32(d),\n"
                            "      hmac.new(k, d, hashlib.sha1).hexdigest())' '" +
                                Hex(key) + "'",
                            input, output))
            << c.sWhat;
        std::istringstream python(std::string(output.begin(), output.end()));
        std::string md5, sha1, crc, hmac;
        // The order must follow the print call in the script: MD5, SHA-1, CRC-32, HMAC.
        python >> md5 >> sha1 >> crc >> hmac;

        EXPECT_EQ(Md5::Compute(bytes).GetText(), md5) << c.sWhat;
        EXPECT_EQ(Md5::Compute(bytes).GetText(), Tool("md5sum", input)) << c.sWhat;
        EXPECT_EQ(Md5InPieces(c.bytes), md5) << c.sWhat;
        EXPECT_EQ(Sha1::Compute(static_cast<unsigned int>(c.bytes.size()), c.bytes.data()).GetText(), sha1)
            << c.sWhat;
        EXPECT_EQ(Sha1::Compute(bytes).GetText(), Tool("sha1sum", input)) << c.sWhat;
        EXPECT_EQ(Sha1InPieces(c.bytes), sha1) << c.sWhat;
        EXPECT_EQ(Crc32InPieces(c.bytes), crc) << c.sWhat;
        EXPECT_EQ(Sha1::Compute(bytes, StringFromBytes(c.key)).GetText(), hmac) << c.sWhat;
        // Here the key is given to the tool as text, whereas the test above passes it as hex
        // digits.
        EXPECT_EQ(Sha1::Compute(bytes, StringFromBytes(c.key)).GetText(),
                  Tool("openssl dgst -sha1 -r -hmac '" + c.key + "'", input))
            << c.sWhat;
    }
}

// A 64-byte key is the key block itself; a 65-byte key is replaced by its digest.
TEST(Sha1, HmacKeyOfOneBlockAndMore) {
    // Turns the 40 hex digits back into the 20 raw bytes, because the HMAC replaces a long key by
    // the digest itself and not by its printed form.
    const auto digestBytes = [](const std::string& key) {
        const String digest = Sha1::Compute(String(key.c_str()));
        std::string bytes;
        for (int i = 0; i < 20; ++i) {
            bytes += static_cast<char>(std::stoi(std::string(digest.GetText() + 2 * i, 2), nullptr, 16));
        }
        return bytes;
    };
    const std::string key64(64, 'k');
    const std::string key65(65, 'k');
    EXPECT_EQ(HmacOf("message", key65), HmacOf("message", digestBytes(key65)));
    // If a key of exactly one block were hashed as well, the two sides would be equal.
    EXPECT_NE(HmacOf("message", key64), HmacOf("message", digestBytes(key64)));
}

TEST(Sha1, RefusedInputGivesNoDigest) {
    SHA1Context context;
    SHA1Reset(&context);
    const char text[] = "abc";
    // SHA1Input and SHA1Result return 1 when they succeed and 0 when they refuse.
    EXPECT_EQ(SHA1Input(&context, text, 3), 1);
    EXPECT_EQ(SHA1Result(&context), 1);
    EXPECT_EQ(SHA1Result(&context), 1);  // padded once only
    // The first word of the digest of "abc", whose text begins a9993e36 in the vectors above.
    EXPECT_EQ(context.hash[0], 0xA9993E36u);
    EXPECT_EQ(SHA1Input(&context, text, 3), 0);  // input after the digest
    EXPECT_EQ(context.failed, 1);
    // The failure sticks to the context: the digest that could be had a moment ago is now refused.
    EXPECT_EQ(SHA1Result(&context), 0);

    // A bit count that would pass 2^64.
    SHA1Reset(&context);
    // The counter is set by hand, since no test could feed that much data. It stands at 2^64 - 8
    // bits, and one more byte adds 8 and would wrap it to 0.
    context.lengthHigh = 0xFFFFFFFF;
    context.lengthLow = 0xFFFFFFF8;
    EXPECT_EQ(SHA1Input(&context, text, 1), 0);
    EXPECT_EQ(SHA1Result(&context), 0);
}

TEST(Md5, CryptAgreesWithOpenssl) {
    // The salt given to MD5Crypt may begin with "$1$", ends at the next "$" and counts for at most
    // eight characters; opensslSalt is the part that remains. The passwords of 16 and 17 bytes lie
    // on either side of the 16-byte MD5 digest size, which the algorithm repeats to cover the
    // password.
    const struct {
        std::string password;
        std::string salt;
        std::string opensslSalt;
    } cases[] = {
        {"password", "saltsalt", "saltsalt"},
        {"password", "$1$saltsalt", "saltsalt"},
        {"password", "$1$ab$rest", "ab"},
        {"password", "toolongsalt", "toolongs"},
        {"", "salt", "salt"},
        {"x", "", ""},
        {"a much longer password than sixteen bytes, with spaces", "S4lt./", "S4lt./"},
        {std::string(16, 'p'), "16", "16"},
        {std::string(17, 'p'), "17", "17"},
    };
    for (const auto& c : cases) {
        Bytes input(c.password.begin(), c.password.end());
        // The tool reads one password per line, so even the empty password needs its newline.
        input.push_back('\n');
        Bytes output;
        ASSERT_TRUE(RunTool("openssl passwd -1 -stdin -salt '" + c.opensslSalt + "'", input, output));
        // The next line drops the final newline through end() - 1, which needs at least one byte
        // of output.
        ASSERT_FALSE(output.empty());
        const std::string expected(output.begin(), output.end() - 1);
        // The whole string is compared, with its "$1$" prefix and the shortened salt as well as
        // the hash.
        EXPECT_EQ(Md5::MD5Crypt(c.password.c_str(), c.salt.c_str()), expected) << c.password << " " << c.salt;
    }
}

TEST(Md5, HexDigits) {
    const unsigned char data[] = {0x00, 0x9f, 0xA0, 0xff};
    // Eight digits for four bytes, and the terminator that the call writes after them.
    char out[9];
    Md5::MD5make_digest_ex(out, data, 4);
    EXPECT_STREQ(out, "009fa0ff");
}

}  // namespace
