/*
 * Checks the ImageUtils functions that work on file paths: writing BMP and PNG, and reading the
 * sizes in JPEG and PVR headers. Written files are decoded by ImageMagick, so a mistake shared by
 * the engine's writer and reader would still show. Every file lives in a TemporaryFolder made by
 * the test, and paths into folders that were never created provoke the failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Velmora::Test::TemporaryFolder;
using Bytes = std::vector<u8>;

namespace {

TEST(ImageUtilsFiles, WriteBMPReadsBackInImageMagick) {
    TemporaryFolder folder;
    // 1 x 2 pixels, 4 bytes apart: rows of 3 bytes and 1 byte of padding.
    const Bytes pixels = {10, 20, 30, 99, 40, 50, 60, 99};
    const std::string path = folder / "tall.bmp";
    ASSERT_TRUE(ImageUtils::WriteBMP(path.c_str(), 1, 2, 4, pixels.data()));
    const std::string file = TemporaryFolder::ReadFile(path);
    // 54 bytes of headers (14 + 40), then two rows of 3 bytes padded to 4.
    ASSERT_EQ(file.size(), 54u + 8u);
    // Each pixel's first three bytes are reversed, 10, 20, 30 becoming 30, 20, 10, and the fourth
    // byte, 99, is replaced by zero padding. The length 8 is given because the string would
    // otherwise end at its first zero byte.
    EXPECT_EQ(file.substr(54), std::string("\x1e\x14\x0a\x00\x3c\x32\x28\x00", 8));
    Bytes back;
    ASSERT_TRUE(RunTool("convert " + path + " -depth 8 rgb:-", Bytes(), back));
    EXPECT_EQ(back, (Bytes{40, 50, 60, 10, 20, 30}));  // the first row is the bottom of the picture

    // And our reader takes it back, top row first, B, G, R.
    Bytes decoded(6);
    ASSERT_TRUE(ImageUtils::DecompressBMP(reinterpret_cast<const u8*>(file.data()), static_cast<u32>(file.size()), 1,
                                          2, decoded.data()));
    EXPECT_EQ(decoded, (Bytes{60, 50, 40, 30, 20, 10}));
    EXPECT_FALSE(ImageUtils::WriteBMP((folder / "no/such.bmp").c_str(), 1, 2, 4, pixels.data()));
}

// ImageMagick reads the picture back top row first, whichever row order the pixels came in.
TEST(ImageUtilsFiles, WritePNGReadsBackInImageMagickInEitherRowOrder) {
    TemporaryFolder folder;
    const Bytes top = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes bottom = {9, 10, 11, 12, 13, 14, 15, 255};
    // Both cases describe the same picture, with the two rows swapped in memory and the flag set
    // to match. The file read back must therefore be identical.
    const struct {
        bool bottomRowFirst;
        Bytes pixels;
    } cases[] = {{false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255}},
                 {true, {9, 10, 11, 12, 13, 14, 15, 255, 1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto& c : cases) {
        const std::string path = folder / "picture.png";
        ASSERT_TRUE(ImageUtils::WritePNG(path.c_str(), 2, 2, c.pixels.data(), c.bottomRowFirst));
        Bytes read;
        ASSERT_TRUE(RunTool("convert '" + path + "' -depth 8 rgba:-", Bytes(), read));
        Bytes expected = top;
        expected.insert(expected.end(), bottom.begin(), bottom.end());
        EXPECT_EQ(read, expected) << c.bottomRowFirst;
    }
    // A file that cannot be made: false with libpng's reason.
    char reason[64] = "";
    EXPECT_FALSE(ImageUtils::WritePNG((folder / "missing/picture.png").c_str(), 2, 2, top.data(), false, reason,
                                      sizeof(reason)));
    // reason started out empty, so any text in it was put there by the failed call.
    EXPECT_NE(reason[0], '\0');
    EXPECT_FALSE(ImageUtils::WritePNG(nullptr, 2, 2, top.data(), false));
    EXPECT_FALSE(ImageUtils::WritePNG((folder / "empty.png").c_str(), 0, 2, top.data(), false));
}

TEST(ImageUtilsFiles, HeaderReadersByPath) {
    TemporaryFolder folder;
    const std::string jpeg = folder / "a.jpg";
    Bytes ignored;
    // Unequal sides make swapped width and height visible.
    ASSERT_TRUE(RunTool("convert -size 33x17 gradient:red-blue " + jpeg + " && true", Bytes(), ignored));
    u32 width = 0, height = 0, components = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(jpeg.c_str(), width, height));
    EXPECT_EQ(width, 33u);
    EXPECT_EQ(height, 17u);
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG((folder / "none.jpg").c_str(), width, height));

    // A version-3 PVR header: 4 bpp RGB, 64 x 32.
    Bytes pvr(52, 0);
    // Thirteen words fill the 52-byte header. Height (word 6) comes before width (word 7), and
    // word 2 is the pixel format. The memcpy gives the file's little-endian order only on a
    // little-endian machine.
    const u32 words[] = {0x03525650, 0, 2, 0, 0, 0, 32, 64, 1, 1, 1, 1, 0};
    std::memcpy(pvr.data(), words, sizeof(words));
    folder.WriteFile("a.pvr", std::string(pvr.begin(), pvr.end()));
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR((folder / "a.pvr").c_str(), width, height, components));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 32u);
    EXPECT_EQ(components, 3u);
}

}  // namespace
