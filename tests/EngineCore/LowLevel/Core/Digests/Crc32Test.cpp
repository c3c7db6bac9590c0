// CRC-32: published check values, the table, empty and null inputs, case in name keys, and random
// buffers and chains against a bit-by-bit reference built from the polynomial.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

using namespace Velmora::EngineCore;

namespace {

// Written with the highest power first and the x^32 term left out; reflected it becomes
// 0xEDB88320.
constexpr u32 kPolynomial = 0x04C11DB7u;

// Bit 0 trades places with bit 31, bit 1 with bit 30 and so on, so applying it twice gives the
// value back.
u32 Reflect(u32 value) {
    u32 reflected = 0;
    for (int bit = 0; bit < 32; ++bit) reflected |= ((value >> bit) & 1u) << (31 - bit);
    return reflected;
}

// Eight steps of the least-significant-bit-first register: shift right and take the reflected
// polynomial in whenever a one falls out.
u32 ShiftByte(u32 crc) {
    const u32 polynomial = Reflect(kPolynomial);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? polynomial : 0u);
    return crc;
}

// The seed is complemented on the way in and the register on the way out. These cancel between
// calls, so one call's result can seed the next, and a length of 0 returns the seed itself.
u32 BitwiseCrc32(const void* data, std::size_t length, u32 seed) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    u32 crc = ~seed;
    for (std::size_t i = 0; i < length; ++i) crc = ShiftByte(crc ^ bytes[i]);
    return ~crc;
}

TEST(Crc32, CheckValueAndTable) {
    const struct {
        const char* sText;
        u32 iCrc;
    } published[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"message digest", 0x20159D7Fu},
        {"abcdefghijklmnopqrstuvwxyz", 0x4C2750BDu},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : published) {
        const u32 length = static_cast<u32>(std::strlen(c.sText));
        // The reference is held to the published values as well, because the random test below
        // relies on it alone.
        EXPECT_EQ(BitwiseCrc32(c.sText, length, 0), c.iCrc) << c.sText;
        EXPECT_EQ(Crc32::Compute(c.sText), c.iCrc) << c.sText;
        EXPECT_EQ(Crc32::Compute(length, c.sText, 0), c.iCrc) << c.sText;
    }
    EXPECT_EQ(Crc32::GetTableEntry(1), 0x77073096u);
    EXPECT_EQ(Crc32::GetTableEntry(255), 0x2D02EF8Du);
    // An entry is what eight shifts make of a register holding just that byte, so the reference
    // step yields the whole table.
    for (u32 i = 0; i < 256; ++i) EXPECT_EQ(Crc32::GetTableEntry(i), ShiftByte(i)) << i;
}

TEST(Crc32, EmptyAndNullInputsReturnTheSeed) {
    EXPECT_EQ(Crc32::Compute(0, "", 0), 0u);
    EXPECT_EQ(Crc32::Compute(0, "", 0x1234u), 0x1234u);
    // The cast gives the null the type of a text, and the seed must come back unchanged.
    EXPECT_EQ(Crc32::Compute(static_cast<const char*>(nullptr), 77u), 77u);
    EXPECT_EQ(Crc32::Compute(""), 0u);
}

TEST(Crc32, CaseMattersForNameKeys) {
    EXPECT_NE(Crc32::Compute("Camera"), Crc32::Compute("camera"));
}

TEST(Crc32, EqualsTheBitwiseReferenceOnRandomBuffersAndChains) {
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> data(random() % 5000);
        for (auto& byte : data) byte = static_cast<unsigned char>(random());
        // Every third round starts from seed 0, the others from a random one.
        const u32 seed = round % 3 == 0 ? 0 : random();
        const u32 expected = BitwiseCrc32(data.data(), data.size(), seed);
        ASSERT_EQ(Crc32::Compute(static_cast<u32>(data.size()), data.data(), seed), expected);

        // The empty buffer is kept away from the modulo by zero. Otherwise the split lies below
        // the size, so the second part has at least one byte, while the first may be empty.
        const u32 split = data.empty() ? 0 : random() % data.size();
        const u32 first = Crc32::Compute(split, data.data(), seed);
        // Seeding the second part with the CRC of the first must give the CRC of the whole buffer.
        ASSERT_EQ(Crc32::Compute(static_cast<u32>(data.size() - split), data.data() + split, first), expected);
    }
}

}  // namespace
