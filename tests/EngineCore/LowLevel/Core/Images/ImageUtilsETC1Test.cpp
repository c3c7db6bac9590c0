/*
 * Checks the ETC1 decoder against etc1tool and against values worked out by hand. Raw blocks go to
 * Decode directly, and to ReferenceDecode wrapped in a PKM header; the two pixel arrays must then
 * be identical. The last test covers sizes that are not multiples of 4 and inputs that are too
 * short, relying on the marker value with which Decode fills its output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Bytes = std::vector<u8>;

namespace {

const u32 kPKMHeader = 16;

// A PKM file (the container etc1tool reads) around ETC1 blocks.
Bytes PKM(u16 width, u16 height, const Bytes& blocks) {
    // Sizes are stored high byte first, so 300 would become 1, 44. The same pair fills both size
    // fields of the header, the padded size and the real one, which suits sides that are multiples
    // of 4.
    const u8 w0 = u8(width >> 8), w1 = u8(width), h0 = u8(height >> 8), h1 = u8(height);
    Bytes file = {'P', 'K', 'M', ' ', '1', '0', 0, 0, w0, w1, h0, h1, w0, w1, h0, h1};
    file.resize(kPKMHeader + blocks.size());
    std::copy(blocks.begin(), blocks.end(), file.begin() + kPKMHeader);
    return file;
}

// etc1tool's decoding of a PKM file as R, G, B pixels, top row first.
Bytes ReferenceDecode(const Bytes& pkm) {
    Bytes pixels;
    EXPECT_TRUE(RunTool("(etc1tool /dev/stdin --decode -o /dev/stdout | convert png:- -depth 8 rgb:-)", pkm, pixels));
    return pixels;
}

Bytes Decode(u16 width, u16 height, const Bytes& blocks) {
    // 0xAB marks bytes the decoder leaves alone; PartialBlocksAndShortData looks for it outside
    // the whole blocks.
    Bytes pixels(width * height * 3, 0xAB);
    EXPECT_TRUE(ImageUtils::DecompressETC1(width, height, blocks.data(), static_cast<u32>(blocks.size()), pixels.data(),
                                           ImageUtils::kPixelFormatR8G8B8A8));
    return pixels;
}

TEST(ImageUtilsETC1, RandomBlocksMatchEtc1tool) {
    // Arbitrary bytes reach every mode, flip, table and clamp, and differential sums that leave 0..31.
    Bytes blocks(32 * 16 / 2);
    // A fixed seed makes a failure repeatable. The bytes come from bits 16 to 23 because the low
    // bits of such a generator repeat after short periods.
    u32 state = 12345;
    for (u8& byte : blocks) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<u8>(state >> 16);
    }
    EXPECT_EQ(Decode(32, 16, blocks), ReferenceDecode(PKM(32, 16, blocks)));
}

TEST(ImageUtilsETC1, Etc1toolEncodedPictureMatchesEtc1tool) {
    Bytes png, pkm;
    ASSERT_TRUE(RunTool("convert -size 40x24 -seed 11 plasma:fractal png:-", Bytes(), png));
    ASSERT_TRUE(RunTool("etc1tool /dev/stdin --encode -o /dev/stdout", png, pkm));
    // Each 4 x 4 block takes 8 bytes, half a byte per pixel: 40 x 24 is 60 blocks, or 480 bytes
    // after the header.
    ASSERT_EQ(pkm.size(), kPKMHeader + 40 * 24 / 2);
    const Bytes blocks(pkm.begin() + kPKMHeader, pkm.end());
    EXPECT_EQ(Decode(40, 24, blocks), ReferenceDecode(pkm));
}

TEST(ImageUtilsETC1, HandComputedBlock) {
    // Differential mode, flipped (top and bottom halves): red 30 (247) with delta -2 (28, 231),
    // green and blue 0; tables 7 (47, 183) and 0 (2, 8). Indices: top-left pixel 0 (+47),
    // the pixel below it 3 (-183); bottom-left pixel 1 (+8).
    const u32 high = (30u << 27) | (6u << 24) | (7u << 5) | (0u << 2) | 2u | 1u;
    // Index bits run down the columns, so pixel (x, y) uses bit 4 * x + y in both halves. At y = 1
    // both bits are set, giving 3; at y = 2 only the low one is, giving 1.
    const u32 msb = 1u << 1, lsb = (1u << 1) | (1u << 2);  // column 0: y=1 index 3, y=2 index 1
    const u32 low = (msb << 16) | lsb;
    const Bytes block = {u8(high >> 24), u8(high >> 16), u8(high >> 8), u8(high),
                         u8(low >> 24),  u8(low >> 16),  u8(low >> 8),  u8(low)};
    const Bytes pixels = Decode(4, 4, block);
    EXPECT_EQ(pixels[0], 255);          // 247 + 47, clamped
    EXPECT_EQ(pixels[1], 47);           // 0 + 47
    EXPECT_EQ(pixels[4 * 3], 64);       // 247 - 183
    EXPECT_EQ(pixels[4 * 3 + 2], 0);    // 0 - 183, clamped
    EXPECT_EQ(pixels[2 * 4 * 3], 239);  // 231 + 8
    EXPECT_EQ(pixels[3 * 4 * 3], 233);  // 231 + 2
    EXPECT_EQ(pixels, ReferenceDecode(PKM(4, 4, block)));
}

TEST(ImageUtilsETC1, PartialBlocksAndShortData) {
    // One block is enough for 6 x 6 because only whole blocks are decoded: 6 / 4 = 1 each way.
    // Columns and rows 4 and 5 stay untouched.
    const Bytes blocks(8, 0x5A);
    const Bytes pixels = Decode(6, 6, blocks);
    const Bytes full = Decode(4, 4, blocks);
    for (u32 y = 0; y < 6; ++y)
        for (u32 x = 0; x < 6; ++x)
            for (u32 c = 0; c < 3; ++c) {
                const u8 value = pixels[(y * 6 + x) * 3 + c];
                EXPECT_EQ(value, x < 4 && y < 4 ? full[(y * 4 + x) * 3 + c] : 0xAB) << x << "," << y;
            }
    Bytes out(8 * 8 * 3);
    // 8 x 8 needs four blocks, 32 bytes, so 31 is one too few. The 3 x 3 case below holds no whole
    // block and succeeds with no data.
    EXPECT_FALSE(ImageUtils::DecompressETC1(8, 8, blocks.data(), 31, out.data(), ImageUtils::kPixelFormatR8G8B8));
    EXPECT_FALSE(ImageUtils::DecompressETC1(8, 8, nullptr, 32, out.data(), ImageUtils::kPixelFormatR8G8B8));
    EXPECT_TRUE(ImageUtils::DecompressETC1(3, 3, blocks.data(), 0, out.data(), ImageUtils::kPixelFormatR8G8B8));
}

}  // namespace
