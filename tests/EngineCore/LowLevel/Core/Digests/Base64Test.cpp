/*
 * Checks the Base64 encoder against fixed vectors and then against the command-line tool on random
 * bytes, with input lengths that leave every remainder modulo 3.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Base64.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::EngineCore;

namespace {

// The size is passed apart from the data, so zero bytes inside the input are encoded too.
std::string Encode(const std::string& bytes) {
    return Base64::Encode(static_cast<unsigned int>(bytes.size()), bytes.data()).GetText();
}

// RFC 4648, section 10.
TEST(Base64, RfcVectors) {
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("f"), "Zg==");
    EXPECT_EQ(Encode("fo"), "Zm8=");
    EXPECT_EQ(Encode("foo"), "Zm9v");
    EXPECT_EQ(Encode("foob"), "Zm9vYg==");
    EXPECT_EQ(Encode("fooba"), "Zm9vYmE=");
    EXPECT_EQ(Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Encode("abc"), "YWJj");
    EXPECT_EQ(Encode("ab"), "YWI=");
    EXPECT_EQ(Encode("a"), "YQ==");
    // The bytes 00 FB FF split into the six-bit values 0, 15, 47 and 63, which are A, P, v and /.
    EXPECT_EQ(Encode(std::string("\0\xFB\xFF", 3)), "APv/");
}

// Random bytes of every length remainder, small and large, against coreutils base64.
TEST(Base64, AgreesWithBase64Tool) {
    std::mt19937 random(4648);
    for (const size_t size : {1u, 2u, 3u, 57u, 58u, 59u, 1000u, 100001u}) {
        std::vector<unsigned char> bytes(size);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        std::vector<unsigned char> expected;
        // Without "-w 0" the tool breaks lines after 76 characters, which is the output of 57
        // bytes, and longer inputs would not match.
        ASSERT_TRUE(Velmora::Test::RunTool("base64 -w 0", bytes, expected));
        const String encoded = Base64::Encode(static_cast<unsigned int>(size), bytes.data());
        EXPECT_EQ(std::string(encoded.GetText(), encoded.GetCharCount()),
                  std::string(expected.begin(), expected.end()))
            << size;
    }
}

}  // namespace
