/*
 * Tests how ImageUtils reads DDS headers and decodes uncompressed and DXT pixels. Most inputs are
 * built by hand from MakeHeader and Dxt1Block, so the expected bytes can be worked out on paper.
 * Files made by ImageMagick then check whole images against a second decoder. The last test reads
 * headers by path from a temporary folder and collects the logged warnings in a global list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Bytes = std::vector<u8>;

namespace {

// Writes low byte first, the order of DDS header fields and of the index bits in a DXT block. The
// data must already reach offset + 4.
void PutU32(Bytes& data, size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<u8>(value >> (8 * i));
}

// A DDS header with the fields the readers look at.
Bytes MakeHeader(u32 width, u32 height, u32 flags, u32 fourCC, u32 bitCount, u32 mipmaps = 1) {
    Bytes data(128, 0);
    std::memcpy(data.data(), "DDS ", 4);
    PutU32(data, 12, height);
    PutU32(data, 16, width);
    PutU32(data, 28, mipmaps);
    PutU32(data, 80, flags);
    PutU32(data, 84, fourCC);
    PutU32(data, 88, bitCount);
    return data;
}

// Runs the header reader over combinations of flags, code and bit count, then over a header that
// is too short and one with a wrong signature.
TEST(ImageUtilsDDS, HeaderReaders) {
    struct Case {
        u32 flags, fourCC, bitCount;
        u32 components, format;  // 0: refused
    };
    // With flag 0x40 the bit count decides and the code is ignored, as the last row shows: flags
    // 0x44 with 24 bits give format 1 despite the code. 32 bits are accepted only together with
    // flag 0x01, and 24 bits only without it.
    const Case cases[] = {
        {0x41, 0, 32, 4, 7},          {0x40, 0, 24, 3, 1},          {0x04, 0x31545844, 0, 3, 11},
        {0x04, 0x33545844, 0, 4, 12}, {0x04, 0x35545844, 0, 4, 13}, {0x40, 0, 16, 0, 0},
        {0x41, 0, 24, 0, 0},          {0x40, 0, 32, 0, 0},          {0x04, 0x30315844, 0, 0, 0},
        {0x00, 0x31545844, 0, 0, 0},  {0x44, 0x31545844, 24, 3, 1},
    };
    for (const Case& c : cases) {
        // The header states 0 mipmaps, which the reader must report as 1 level.
        const Bytes data = MakeHeader(20, 10, c.flags, c.fourCC, c.bitCount, 0);
        u32 width = 0, height = 0, components = 0, format = 0, levels = 0;
        // 125 is the smallest size accepted here, although the header is 128 bytes long. Further
        // down, 124 is refused.
        const bool ok = ImageUtils::ReadHeaderInfosDDS(data.data(), 125, width, height, components, format, levels);
        EXPECT_EQ(ok, c.format != 0) << c.flags << " " << c.bitCount;
        if (!ok) continue;
        EXPECT_EQ(width, 20u);
        EXPECT_EQ(height, 10u);
        EXPECT_EQ(levels, 1u);
        EXPECT_EQ(components, c.components);
        EXPECT_EQ(format, c.format);
    }
    Bytes data = MakeHeader(4, 4, 0x40, 0, 24);
    u32 width, height, components;
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosDDS(data.data(), 124, width, height, components));
    data[3] = 'Z';
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosDDS(data.data(), 128, width, height, components));
}

// Pixels are stored blue first and come out red first, so 10, 20, 30, 40 becomes 30, 20, 10, 40
// with alpha in place.
TEST(ImageUtilsDDS, UncompressedPixelsAndRefusals) {
    Bytes data = MakeHeader(1, 1, 0x41, 0, 32);
    data.insert(data.end(), {10, 20, 30, 40});
    u8 pixel[4] = {};
    ASSERT_TRUE(ImageUtils::DecompressDDS(data.data(), static_cast<u32>(data.size()), 1, 1, pixel));
    EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{30, 20, 10, 40}));

    EXPECT_FALSE(
        ImageUtils::DecompressDDS(data.data(), static_cast<u32>(data.size()), 2, 1, pixel));  // not the caller's size
    EXPECT_FALSE(ImageUtils::DecompressDDS(data.data(), static_cast<u32>(data.size() - 1), 1, 1, pixel));  // truncated
    // Both bytes of the single 16-bit pixel are present, so this is refused for its format and not
    // for its length.
    Bytes r5g6b5 = MakeHeader(1, 1, 0x40, 0, 16);
    r5g6b5.insert(r5g6b5.end(), {1, 2});
    EXPECT_FALSE(ImageUtils::DecompressDDS(r5g6b5.data(), static_cast<u32>(r5g6b5.size()), 1, 1, pixel));
    Bytes dxt = MakeHeader(8, 8, 0x04, 0x35545844, 0);
    // 8x8 pixels take four blocks of 16 bytes, 64 in all, but only 48 follow the header.
    dxt.resize(128 + 3 * 16);  // one block short
    Bytes out(8 * 8 * 4);
    EXPECT_FALSE(ImageUtils::DecompressDDS(dxt.data(), static_cast<u32>(dxt.size()), 8, 8, out.data()));
    EXPECT_FALSE(ImageUtils::DecompressDDZ(dxt.data(), static_cast<u32>(dxt.size()), 8, 8, out.data()));
}

// A DXT1 block: colours c0, c1 and the same 2-bit index for all 16 pixels.
Bytes Dxt1Block(u16 c0, u16 c1, u32 index) {
    u32 indices = 0;
    // Index 2, for example, fills the word with 0xAAAAAAAA.
    for (int i = 0; i < 16; ++i) indices |= index << (2 * i);
    Bytes block(8);
    block[0] = u8(c0), block[1] = u8(c0 >> 8), block[2] = u8(c1), block[3] = u8(c1 >> 8);
    PutU32(block, 4, indices);
    return block;
}

// Compares the first pixels of single blocks with palettes worked out by hand. Each output format
// is checked by its byte order in memory.
TEST(ImageUtilsDXT, PaletteRules) {
    Bytes out(16 * 4);
    // c0 > c1 selects four opaque colours, and index 2 is two parts c0 to one part c1: (2 * 255 +
    // 0) / 3 = 170.
    Bytes block = Dxt1Block(0xFFFF, 0x0000, 2);
    ASSERT_TRUE(ImageUtils::DecompressDXT1(4, 4, block.data(), out.data(), ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{170, 170, 170, 255}));

    // c0 <= c1: the third colour is the midpoint and the fourth transparent black.
    block = Dxt1Block(0x0000, 0xFFFF, 3);
    ASSERT_TRUE(ImageUtils::DecompressDXT1(4, 4, block.data(), out.data(), ImageUtils::kPixelFormatB8G8R8A8));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0, 0, 0, 0}));
    block = Dxt1Block(0x0000, 0xFFFF, 2);
    ASSERT_TRUE(ImageUtils::DecompressDXT1(4, 4, block.data(), out.data(), ImageUtils::kPixelFormatA8R8G8B8));
    // Alpha comes first in this format. The midpoint of 0 and 255 is rounded down to 127.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{255, 127, 127, 127}));

    // DXT5 with a0 = 0 < a1 = 255: indices 6 and 7 are 0 and 255, 2 is (4*0 + 255 + 2) / 5.
    Bytes dxt5(16, 0);
    dxt5[0] = 0, dxt5[1] = 255;
    // Three bits per pixel, the first pixel lowest: 6 + 56 + 128 = 190, so only the first of the
    // index bytes is not zero.
    const u32 alphaIndices = 6 | (7 << 3) | (2 << 6);
    dxt5[2] = u8(alphaIndices), dxt5[3] = u8(alphaIndices >> 8), dxt5[4] = u8(alphaIndices >> 16);
    const Bytes colour = Dxt1Block(0xF800, 0x001F, 0);
    // A DXT5 block has 8 bytes of alpha followed by 8 bytes of colour laid out as in DXT1.
    std::copy(colour.begin(), colour.end(), dxt5.begin() + 8);
    ASSERT_TRUE(ImageUtils::DecompressDXT5(4, 4, dxt5.data(), out.data(), ImageUtils::kPixelFormatR8G8B8A8));
    // c0 = 0xF800 is pure red, so the three pixels differ only in alpha: 0, 255 and 257 / 5 = 51.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), (Bytes{255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 51}));

    // 11 is a value the header reader reports for compressed data, so it can't be an output
    // format, and neither can 0.
    EXPECT_FALSE(ImageUtils::DecompressDXT1(4, 4, block.data(), out.data(), ImageUtils::PixelFormat(11)));
    EXPECT_FALSE(ImageUtils::DecompressDXT1(4, 4, block.data(), out.data(), ImageUtils::PixelFormat(0)));
    // A height of 0 succeeds without touching the block, which at 8 bytes is only half of a DXT3
    // block.
    EXPECT_TRUE(ImageUtils::DecompressDXT3(4, 0, block.data(), out.data(), ImageUtils::kPixelFormatR8G8B8));
}

// 6x6 pixels need 2x2 blocks, which cover 8x8, so two columns and two rows must be left out when
// writing.
TEST(ImageUtilsDXT, EdgeBlocksWriteOnlyInsideTheImage) {
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        const Bytes block = Dxt1Block(0xFFFF, 0xFFFF, 0);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    // The image takes 108 bytes. The 16 bytes after it keep the value 7 unless the decoder writes
    // past the end.
    Bytes out(6 * 6 * 3 + 16, 7);
    ASSERT_TRUE(ImageUtils::DecompressDXT1(6, 6, blocks.data(), out.data(), ImageUtils::kPixelFormatR8G8B8));
    for (size_t i = 0; i < 6 * 6 * 3; ++i) ASSERT_EQ(out[i], 255) << i;
    for (size_t i = 6 * 6 * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 7) << i;
}

// Files written by ImageMagick decode to what ImageMagick itself decodes, within the rounding
// of the colours and alphas between the two stored ones.
TEST(ImageUtilsDDS, ImageMagickFiles) {
    struct Case {
        const char* compression;
        const char* size;
        bool alpha;
        // Largest difference allowed per byte. Uncompressed files must match exactly, while
        // palette colours and alphas may round differently by 1.
        int colourTolerance, alphaTolerance;
    };
    const Case cases[] = {
        {"none", "13x7", false, 0, 0},  {"none", "13x7", true, 0, 0}, {"dxt1", "13x7", false, 1, 0},
        {"dxt1", "16x16", false, 1, 0}, {"dxt3", "9x11", true, 1, 1}, {"dxt5", "13x7", true, 1, 1},
    };
    for (const Case& c : cases) {
        // The sizes 13x7 and 9x11 leave partial blocks at the edges. With alpha, i/w makes it rise
        // from left to right, so the blocks hold different alphas.
        const std::string source = std::string("convert -size ") + c.size + " -seed 5 plasma:fractal " +
                                   (c.alpha ? "-alpha set -channel A -fx 'i/w' +channel " : "") +
                                   "-define dds:compression=" + c.compression + " -define dds:mipmaps=2 dds:-";
        Bytes dds, expected;
        ASSERT_TRUE(RunTool(source, Bytes(), dds)) << source;
        ASSERT_TRUE(RunTool("convert dds:- -depth 8 rgba:-", dds, expected));
        u32 width, height, components, format, levels;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosDDS(dds.data(), static_cast<u32>(dds.size()), width, height, components,
                                                   format, levels))
            << c.compression;
        // ImageMagick always gives four bytes per pixel here, while the decoder gives as many as
        // the header has components, so the two buffers are stepped through separately.
        ASSERT_EQ(expected.size(), static_cast<size_t>(width) * height * 4);
        Bytes pixels(static_cast<size_t>(width) * height * components);
        ASSERT_TRUE(ImageUtils::DecompressDDS(dds.data(), static_cast<u32>(dds.size()), width, height, pixels.data()));
        int worstColour = 0, worstAlpha = 0;
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            for (u32 k = 0; k < 3; ++k)
                worstColour = std::max(worstColour, std::abs(pixels[i * components + k] - expected[i * 4 + k]));
            // Files without alpha count as opaque and are compared with 255.
            const int alpha = components == 4 ? pixels[i * components + 3] : 255;
            worstAlpha = std::max(worstAlpha, std::abs(alpha - expected[i * 4 + 3]));
        }
        EXPECT_LE(worstColour, c.colourTolerance) << c.compression << " " << c.size;
        EXPECT_LE(worstAlpha, c.alphaTolerance) << c.compression << " " << c.size;
    }
}

}  // namespace

namespace {

// The callback has no argument for its caller's data, so the warnings are gathered in a global.
std::vector<std::string> gWarnings;
void OnWarning(int, const char* text) { gWarnings.push_back(text); }

// The files hold only the 128 header bytes and no pixels, which is enough for the path readers.
TEST(ImageUtilsDDSFiles, PathReaders) {
    Velmora::Test::TemporaryFolder folder;
    Bytes dds = MakeHeader(32, 16, 0x04, 0x31545844, 0);
    folder.WriteFile("a.dds", std::string(dds.begin(), dds.end()));
    Bytes ddz = dds;
    // Turns the leading "DDS " into "DDZ ", the only difference between the two files.
    ddz[2] = 'Z';
    folder.WriteFile("a.ddz", std::string(ddz.begin(), ddz.end()));
    folder.WriteFile("empty.dds", "");

    u32 width = 0, height = 0, components = 99;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosDDS((folder / "a.dds").c_str(), width, height, components));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
    EXPECT_EQ(components, 3u);
    width = height = 0;
    // 99 marks the value as untouched: the DDZ reader fills in width and height but leaves
    // components alone.
    components = 99;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosDDZ((folder / "a.ddz").c_str(), width, height, components));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
    EXPECT_EQ(components, 99u);

    Log::SetWarningCallback(OnWarning);
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosDDZ((folder / "a.dds").c_str(), width, height, components));
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosDDS((folder / "empty.dds").c_str(), width, height, components));
    Log::SetWarningCallback(nullptr);
    // Only the file with the wrong signature is reported. The empty one is refused without a
    // warning, so the list has one entry.
    EXPECT_EQ(gWarnings, (std::vector<std::string>{"The file \"" + folder / "a.dds" +
                                                   "\" doesn't appear to be a valid .ddz file !"}));
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosDDS((folder / "none.dds").c_str(), width, height, components));
}

}  // namespace
