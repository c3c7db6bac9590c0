#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

using namespace Velmora::EngineCore;

namespace {

TEST(Crc32, CheckValueAndTable) {
    EXPECT_EQ(Crc32::Compute("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(9, "123456789", 0), 0xCBF43926u);
    EXPECT_EQ(Crc32::GetTableEntry(1), 0x77073096u);
    EXPECT_EQ(Crc32::GetTableEntry(255), 0x2D02EF8Du);
}

TEST(Crc32, EmptyAndNullInputsReturnTheSeed) {
    EXPECT_EQ(Crc32::Compute(0, "", 0), 0u);
    EXPECT_EQ(Crc32::Compute(0, "", 0x1234u), 0x1234u);
    EXPECT_EQ(Crc32::Compute(static_cast<const char*>(nullptr), 77u), 77u);
    EXPECT_EQ(Crc32::Compute(""), 0u);
}

TEST(Crc32, CaseMattersForNameKeys) {
    EXPECT_NE(Crc32::Compute("Camera"), Crc32::Compute("camera"));
}

TEST(Crc32, EqualsZlibOnRandomBuffersAndChains) {
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> data(random() % 5000);
        for (auto& byte : data) byte = static_cast<unsigned char>(random());
        const u32 seed = round % 3 == 0 ? 0 : random();
        const u32 expected = static_cast<u32>(crc32(seed, data.data(), static_cast<uInt>(data.size())));
        ASSERT_EQ(Crc32::Compute(static_cast<u32>(data.size()), data.data(), seed), expected);

        const u32 split = data.empty() ? 0 : random() % data.size();
        const u32 first = Crc32::Compute(split, data.data(), seed);
        ASSERT_EQ(Crc32::Compute(static_cast<u32>(data.size() - split), data.data() + split, first), expected);
    }
}

}  // namespace
