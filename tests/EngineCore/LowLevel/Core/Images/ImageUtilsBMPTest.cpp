/*
 * Tests the bitmap reader and the PPM writer of ImageUtils against ImageMagick, which RunTool runs
 * with bytes piped in and out. Valid bitmaps must decode to the pixels ImageMagick gets from the
 * same file. For the refusals, one good bitmap is decoded first and then copied and changed in a
 * single header field, so that each failure comes from that field. The PPM test goes the other
 * way: ImageUtils writes and ImageMagick reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ImageTestTools.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Bytes = std::vector<u8>;

namespace {

u32 Size(const Bytes& bytes) { return static_cast<u32>(bytes.size()); }

// Overwrites four bytes in place, low byte first, as BMP header fields are stored. The file must
// already reach offset + 4.
void Put32(Bytes& file, u32 offset, u32 value) {
    for (u32 i = 0; i < 4; ++i) file[offset + i] = u8(value >> (8 * i));
}

// BMP files normally keep the bottom row first, while the expected bytes start with the top row,
// so the decoder has to turn the rows over and drop their padding. The channels stay in blue,
// green, red order.
TEST(ImageUtilsBMP, ImageMagickBitmapsDecode) {
    // Row lengths 111, 3 and 48 bytes: padding of 1, 1 and 0 bytes.
    const u32 sizes[][2] = {{37, 9}, {1, 3}, {16, 5}};
    for (const auto& size : sizes) {
        const std::string geometry = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        Bytes bmp, expected;
        ASSERT_TRUE(RunTool("convert -size " + geometry + " -seed 4 plasma:fractal -alpha off -type TrueColor BMP3:-",
                            Bytes(), bmp));
        ASSERT_TRUE(RunTool("convert bmp:- -depth 8 bgr:-", bmp, expected));  // top row first
        Bytes pixels(size[0] * size[1] * 3);
        ASSERT_TRUE(ImageUtils::DecompressBMP(bmp.data(), Size(bmp), size[0], size[1], pixels.data())) << geometry;
        EXPECT_EQ(pixels, expected) << geometry;
    }
}

// The size passed in must match the header, and one missing byte is enough to refuse a file. The
// 53 bytes are one short of the 14-byte file header and 40-byte info header.
TEST(ImageUtilsBMP, RefusedBitmaps) {
    Bytes bmp;
    ASSERT_TRUE(RunTool("convert -size 5x4 -seed 4 plasma:fractal -alpha off -type TrueColor BMP3:-", Bytes(), bmp));
    Bytes out(5 * 4 * 3);
    ASSERT_TRUE(ImageUtils::DecompressBMP(bmp.data(), Size(bmp), 5, 4, out.data()));
    EXPECT_FALSE(ImageUtils::DecompressBMP(bmp.data(), Size(bmp), 4, 4, out.data()));
    EXPECT_FALSE(ImageUtils::DecompressBMP(bmp.data(), Size(bmp) - 1, 5, 4, out.data()));
    EXPECT_FALSE(ImageUtils::DecompressBMP(bmp.data(), 53, 5, 4, out.data()));
    EXPECT_FALSE(ImageUtils::DecompressBMP(nullptr, Size(bmp), 5, 4, out.data()));

    Bytes topDown = bmp;
    // A negative height marks a top-down bitmap. The caller passes the same bits, 0xFFFFFFFC, so
    // comparing the sizes alone would not refuse it.
    Put32(topDown, 22, static_cast<u32>(-4));
    EXPECT_FALSE(ImageUtils::DecompressBMP(topDown.data(), Size(topDown), 5, 0xFFFFFFFC, out.data()));
    Bytes farOffset = bmp;
    // The start of the pixels. Four rows of 16 bytes added to 0xFFFFFFF0 wrap to 48 in 32 bits,
    // which would look like a place inside the file.
    Put32(farOffset, 10, 0xFFFFFFF0);
    EXPECT_FALSE(ImageUtils::DecompressBMP(farOffset.data(), Size(farOffset), 5, 4, out.data()));
    Bytes bigImageSize = bmp;
    // The stated image size, here far larger than the file.
    Put32(bigImageSize, 34, 0xFFFFFF00);
    EXPECT_FALSE(ImageUtils::DecompressBMP(bigImageSize.data(), Size(bigImageSize), 5, 4, out.data()));

    // Run-length compressed (8 bits, compression 1) and 32-bit bitmaps.
    Bytes rle, alpha;
    ASSERT_TRUE(RunTool("convert -size 5x4 xc:red -type Palette -compress RLE BMP3:-", Bytes(), rle));
    ASSERT_EQ(rle[30], 1);
    EXPECT_FALSE(ImageUtils::DecompressBMP(rle.data(), Size(rle), 5, 4, out.data()));
    ASSERT_TRUE(RunTool("convert -size 5x4 xc:red -alpha set -channel A -evaluate set 50% -type TrueColorAlpha BMP:-",
                        Bytes(), alpha));
    ASSERT_EQ(alpha[28], 32);
    EXPECT_FALSE(ImageUtils::DecompressBMP(alpha.data(), Size(alpha), 5, 4, out.data()));
    Bytes relabelled = bmp;  // 24-bit rows claimed to be 32-bit
    // At 32 bits the rows would need 5 * 4 * 4 = 80 bytes, but the file holds only 4 * 16 = 64.
    relabelled[28] = 32;
    EXPECT_FALSE(ImageUtils::DecompressBMP(relabelled.data(), Size(relabelled), 5, 4, out.data()));
}

TEST(ImageUtilsPPM, WrittenFilesReadBackInImageMagick) {
    Bytes topDown;
    ASSERT_TRUE(RunTool("convert -size 13x7 -seed 2 plasma:fractal -depth 8 rgb:-", Bytes(), topDown));
    Velmora::Test::ScratchFile file;
    ASSERT_TRUE(ImageUtils::WritePPM(file.GetPath(), 13, 7, 3, topDown.data()));
    Bytes ppm, back;
    ASSERT_TRUE(file.Read(ppm));
    ASSERT_TRUE(RunTool("convert ppm:- -depth 8 rgb:-", ppm, back));
    EXPECT_EQ(back, topDown);

    // Four bytes per pixel: the fourth byte is left out.
    const u8 rgba[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    ASSERT_TRUE(ImageUtils::WritePPM(file.GetPath(), 2, 1, 4, rgba));
    ASSERT_TRUE(file.Read(ppm));
    const std::string header = "P6\n2 1\n255\n";
    Bytes expected(header.begin(), header.end());
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 6});
    // Comparing the whole file also shows that nothing remains of the larger image written to the
    // same path before.
    EXPECT_EQ(ppm, expected);

    // A path that can't be opened and a pixel size of two bytes both make the writer return false.
    EXPECT_FALSE(ImageUtils::WritePPM("/nonexistent-folder/x.ppm", 2, 1, 3, rgba));
    EXPECT_FALSE(ImageUtils::WritePPM(file.GetPath(), 2, 1, 2, rgba));
}

}  // namespace
