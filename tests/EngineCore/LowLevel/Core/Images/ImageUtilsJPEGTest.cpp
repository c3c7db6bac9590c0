/*
 * Checks the JPEG half of ImageUtils: header reading, decoding at native and other sizes, encoding
 * to memory and to files, and the memory wrapper. ImageMagick makes most of the input, and djpeg
 * supplies the reference pixels. The engine keeps the bottom row first while the tools give the
 * top row first, so Djpeg and the encoding test reverse rows before comparing. The failure tests
 * damage real streams at chosen markers, so that decoding gets as far as the part under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/LargestAllocation.h"

using namespace Velmora::EngineCore;
using Velmora::Test::ParsePPM;
using Velmora::Test::ReverseRows;
using Velmora::Test::RunTool;
using Bytes = std::vector<u8>;

namespace {

Bytes MakeJPEG(const std::string& options, u32 width, u32 height) {
    Bytes jpeg;
    // The fixed seed makes the fractal the same on each run, so failures can be repeated.
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " -seed 7 plasma:fractal " + options + " jpg:-";
    // EXPECT rather than ASSERT: an ASSERT returns without a value, which a function returning
    // Bytes cannot do. Djpeg has the same limit.
    EXPECT_TRUE(RunTool(command, Bytes(), jpeg)) << command;
    return jpeg;
}

// djpeg's decoding, in the engine's row order (bottom row first).
Bytes Djpeg(const Bytes& jpeg, u32& width, u32& height, const std::string& options = "") {
    Bytes ppm, pixels;
    EXPECT_TRUE(RunTool("djpeg -ppm " + options, jpeg, ppm));
    unsigned w = 0, h = 0;
    EXPECT_TRUE(ParsePPM(ppm, w, h, pixels));
    width = w, height = h;
    return ReverseRows(pixels, w, h, 3);
}

u32 ByteCount(const Bytes& bytes) { return static_cast<u32>(bytes.size()); }

// Only positions present in both arrays are compared, so a difference in length does not show
// here. {10, 200} against {12, 190} gives 10.
int LargestDifference(const Bytes& a, const Bytes& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

TEST(ImageUtilsJPEG, NativeSizeDecodeMatchesDjpeg) {
    const char* const variants[] = {
        "-quality 85 -sampling-factor 2x2",
        "-quality 95 -sampling-factor 1x1",
        "-quality 70 -sampling-factor 2x1 -interlace Plane",  // progressive
        "-quality 80 -define jpeg:restart-interval=2",
    };
    for (const char* options : variants) {
        // Neither 37 nor 23 is a multiple of 8 or 16, so the blocks at the right and bottom edges
        // are only partly used. With 2x2 sampling the coded width is 48, of which 11 columns must
        // be dropped.
        const Bytes jpeg = MakeJPEG(options, 37, 23);
        u32 width = 0, height = 0;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(jpeg.data(), ByteCount(jpeg), width, height)) << options;
        EXPECT_EQ(width, 37u);
        EXPECT_EQ(height, 23u);
        u32 djpegWidth, djpegHeight;
        const Bytes expected = Djpeg(jpeg, djpegWidth, djpegHeight);
        ASSERT_EQ(djpegWidth, width);
        Bytes pixels(width * height * 3);
        ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), width, height, pixels.data())) << options;
        // Equality is exact, so changing how the engine decodes, for example its chroma
        // upsampling, would break this even where the picture looks the same.
        EXPECT_EQ(pixels, expected) << options;
    }
}

TEST(ImageUtilsJPEG, OtherSizesAreResampledFromTheDecodedPicture) {
    const Bytes jpeg = MakeJPEG("-quality 90", 300, 200);
    u32 width, height;
    const Bytes native = Djpeg(jpeg, width, height);
    ASSERT_EQ(width, 300u);
    Bytes expected(512 * 256 * 3);
    // Both target sides exceed 300 x 200, so the expected picture is resampled from the full-size
    // decode.
    ImageUtils::Resample(300, 200, 3, native.data(), 512, 256, expected.data(), 0);
    Bytes pixels(512 * 256 * 3);
    ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 512, 256, pixels.data()));
    EXPECT_EQ(pixels, expected);

    // Without room for the rescaling block the decode fails cleanly.
    {
        // 180000 bytes is the native picture at 3 bytes per pixel, which must be held before it
        // can be resampled. The braces end the allocator's life before the next decode.
        Velmora::Test::FailingAllocator failing(300 * 200 * 3);
        EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 512, 256, pixels.data()));
    }

    // A smaller size is resampled from libjpeg's smallest scaling still as large: 2/8 gives 75 x 50.
    const Bytes scaled = Djpeg(jpeg, width, height, "-scale 2/8");
    ASSERT_EQ(width, 75u);
    ASSERT_EQ(height, 50u);
    Bytes small(64 * 32 * 3), smallExpected(64 * 32 * 3);
    ImageUtils::Resample(75, 50, 3, scaled.data(), 64, 32, smallExpected.data(), 0);
    ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 64, 32, small.data()));
    EXPECT_EQ(small, smallExpected);
}

TEST(ImageUtilsJPEG, HeaderOfOtherColourSpaces) {
    const Bytes grey = MakeJPEG("-colorspace Gray", 20, 10);
    u32 width = 0, height = 0;
    // The call refuses the colour space but still fills in the size, so a caller can't take a
    // changed width as a sign of success.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(grey.data(), ByteCount(grey), width, height));
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 10u);
    Bytes pixels(20 * 10 * 3);
    EXPECT_FALSE(ImageUtils::DecompressJPG(grey.data(), ByteCount(grey), 20, 10, pixels.data()));

    const Bytes cmyk = MakeJPEG("-colorspace CMYK", 8, 8);
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(cmyk.data(), ByteCount(cmyk), width, height));
    EXPECT_FALSE(ImageUtils::DecompressJPG(cmyk.data(), ByteCount(cmyk), 8, 8, pixels.data()));
}

TEST(ImageUtilsJPEG, EncodingReadsBackInDjpegAndImageMagick) {
    Bytes topDown;
    // The blur removes fine detail, which keeps the loss from JPEG coding within the tolerance
    // used below.
    ASSERT_TRUE(RunTool("convert -size 64x48 -seed 3 plasma:fractal -blur 0x2 -depth 8 rgb:-", Bytes(), topDown));
    const Bytes pixels = ReverseRows(topDown, 64, 48, 3);
    Bytes jpeg(64 * 48 * 3);
    u32 size = ByteCount(jpeg);
    ASSERT_TRUE(ImageUtils::CompressJPG(64, 48, 3, pixels.data(), jpeg.data(), size, 90, false));
    // size held the capacity, 64 * 48 * 3 = 9216, and must now hold the shorter encoded length,
    // which the resize relies on.
    ASSERT_LT(size, ByteCount(jpeg));
    jpeg.resize(size);

    u32 width, height;
    const Bytes djpeg = Djpeg(jpeg, width, height);
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 48u);
    // JPEG is lossy, so up to 24 levels of difference per byte are accepted. Rows in the wrong
    // order would be expected to differ by far more.
    EXPECT_LE(LargestDifference(djpeg, pixels), 24);
    Bytes magick;
    ASSERT_TRUE(RunTool("convert jpg:- -depth 8 rgb:-", jpeg, magick));
    // ImageMagick gives the top row first, so its output is compared with the picture before its
    // rows were reversed.
    EXPECT_LE(LargestDifference(magick, topDown), 24);
    Bytes quality;
    ASSERT_TRUE(RunTool("identify -format %Q jpg:-", jpeg, quality));
    // identify works the quality out from the quantization tables, so this shows that the argument
    // 90 reached the encoder.
    EXPECT_EQ(std::string(quality.begin(), quality.end()), "90");

    // Our own decoder gives back what djpeg gives.
    Bytes ours(pixels.size());
    ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), size, 64, 48, ours.data()));
    // Two decoders reading the same stream can be compared exactly, unlike the comparison with the
    // source pixels above.
    EXPECT_EQ(ours, djpeg);
}

TEST(ImageUtilsJPEG, EncodingStartsWithTheLastMemoryRow) {
    // Memory row 0 black, row 1 white: the picture's top (the JPEG's first scanline) is white.
    Bytes pixels(16 * 3, 0);
    // resize gives 255 only to the bytes it adds, 48 to 95, which are row 1; row 0 keeps its
    // zeros.
    pixels.resize(16 * 2 * 3, 255);
    // The pixels take only 96 bytes, but the headers and tables of a JPEG need several hundred, so
    // the capacity can't follow the pixel count here.
    Bytes jpeg(2048);
    u32 size = ByteCount(jpeg);
    ASSERT_TRUE(ImageUtils::CompressJPG(16, 2, 3, pixels.data(), jpeg.data(), size, 90, false));
    jpeg.resize(size);
    Bytes ppm, topDown;
    ASSERT_TRUE(RunTool("djpeg -ppm", jpeg, ppm));
    unsigned width, height;
    ASSERT_TRUE(ParsePPM(ppm, width, height, topDown));
    ASSERT_EQ(height, 2u);
    // Index 1 is the green of the first pixel, and 16 * 3 + 1 = 49 is the green just below it. The
    // wide limits leave room for coding loss.
    EXPECT_GT(topDown[1], 200);          // first scanline: white
    EXPECT_LT(topDown[16 * 3 + 1], 50);  // second: black
}

TEST(ImageUtilsJPEG, EncodingFailures) {
    // Four bytes per pixel, so the refusal of 4 components below is not caused by a short source.
    const Bytes pixels(32 * 32 * 4, 128);
    Bytes jpeg(32 * 32 * 3);
    u32 size = ByteCount(jpeg);
    EXPECT_FALSE(ImageUtils::CompressJPG(32, 32, 4, pixels.data(), jpeg.data(), size, 90, false));
    // A failed call leaves size alone, so the calls that follow can pass it again as the capacity.
    EXPECT_EQ(size, ByteCount(jpeg));
    EXPECT_FALSE(ImageUtils::CompressJPG(32, 32, 3, nullptr, jpeg.data(), size, 90, false));
    EXPECT_FALSE(ImageUtils::CompressJPG(0, 32, 3, pixels.data(), jpeg.data(), size, 90, false));
    // A destination too small for the tables: the encoding fails and size stays the capacity.
    size = 100;
    EXPECT_FALSE(ImageUtils::CompressJPG(32, 32, 3, pixels.data(), jpeg.data(), size, 90, false));
    EXPECT_EQ(size, 100u);
    // JPEG stores each side in 16 bits, so 70000 can't be written. The source holds 4096 bytes,
    // far fewer than the 210000 of such a row, so the call must fail before reading the row
    // through.
    EXPECT_FALSE(ImageUtils::CompressJPG(70000, 1, 3, pixels.data(), jpeg.data(), size, 90, false));
}

TEST(ImageUtilsJPEG, DamagedStreamsAreRefused) {
    const Bytes jpeg = MakeJPEG("-quality 90", 64, 64);
    Bytes pixels(64 * 64 * 3);
    u32 width, height;
    ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 64, 64, pixels.data()));

    // Every truncation, including those that cut the header, at native and other sizes.
    for (u32 length = 0; length < ByteCount(jpeg); length += 97) {
        // Lengths start at 0, an empty input, and go up in steps of 97 to keep the test short.
        EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), length, 64, 64, pixels.data())) << length;
        EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), length, 32, 32, pixels.data())) << length;
    }
    // 100 bytes end before the frame header, which holds the picture's size.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(jpeg.data(), 100, width, height));

    // Corrupt entropy-coded data after a valid header.
    size_t scan = 0;
    // Finds the start-of-scan marker, FF DA. An offset of 0 can stand for not found, because a
    // JPEG begins with FF D8.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    Bytes corrupt = jpeg;
    // Starting 40 bytes on leaves the scan header whole, and stopping 2 bytes early keeps the
    // end-of-image marker. Inside coded data an FF must be followed by 00 or a restart marker, so
    // the stray ones cut the data short.
    for (size_t i = scan + 40; i < corrupt.size() - 2; i += 7) corrupt[i] = 0xFF;
    EXPECT_FALSE(ImageUtils::DecompressJPG(corrupt.data(), ByteCount(corrupt), 64, 64, pixels.data()));

    // A damaged Huffman table and random bytes.
    Bytes badTable = jpeg;
    for (size_t i = 0; i + 1 < badTable.size(); ++i)
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
            // After the FF C4 marker come two length bytes and a table id; the 16 bytes from i + 5
            // count the codes of each length. All FF claims 16 * 255 = 4080 codes, where a table
            // can hold at most 256.
            for (size_t k = i + 5; k < i + 21; ++k) badTable[k] = 0xFF;
            break;
        }
    EXPECT_FALSE(ImageUtils::DecompressJPG(badTable.data(), ByteCount(badTable), 64, 64, pixels.data()));
    Bytes noise(5000);
    // The product is taken first and then shifted, which gives the same noise on each run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<u8>(i * 2654435761u >> 13);
    // The start-of-image marker lets the noise pass for a JPEG at first, so the failure comes from
    // what follows.
    noise[0] = 0xFF, noise[1] = 0xD8;
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(noise.data(), ByteCount(noise), width, height));
    EXPECT_FALSE(ImageUtils::DecompressJPG(noise.data(), ByteCount(noise), 64, 64, pixels.data()));
    EXPECT_FALSE(ImageUtils::DecompressJPG(nullptr, 10, 64, 64, pixels.data()));
    EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 0, 64, pixels.data()));
}

TEST(ImageUtilsJPEG, OversizedHeaderDoesNotAllocateThePicture) {
    Bytes jpeg = MakeJPEG("-quality 90", 64, 64);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // In the baseline frame header two length bytes and a precision byte follow FF C0,
            // then height and width, high byte first. 65500 is the largest side libjpeg accepts;
            // at 3 bytes per pixel the picture would need 12870750000 bytes, more than 32 bits can
            // count.
            jpeg[i + 5] = 0xFF, jpeg[i + 6] = 0xDC;  // height 65500
            jpeg[i + 7] = 0xFF, jpeg[i + 8] = 0xDC;  // width 65500
            break;
        }
    u32 width = 0, height = 0;
    // The header is well formed, so reading it succeeds; the refusal is left to the decode.
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(jpeg.data(), ByteCount(jpeg), width, height));
    EXPECT_EQ(width, 65500u);
    Bytes pixels(64 * 64 * 3);
    EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), 64, 64, pixels.data()));
}

// A small file whose header claims 16000 x 16000: its data ends within the first rows, and the
// decode stops there without asking for the picture's memory.
TEST(ImageUtilsJPEG, AFileThatEndsEarlyFailsBeforeTakingThePicturesMemory) {
    Bytes jpeg = MakeJPEG("-quality 75", 32, 32);
    bool patched = false;
    for (size_t i = 0; i + 8 < jpeg.size() && !patched; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // 0x3E80 is 62 * 256 + 128 = 16000.
            jpeg[i + 5] = 0x3E, jpeg[i + 6] = 0x80;  // height 16000
            jpeg[i + 7] = 0x3E, jpeg[i + 8] = 0x80;  // width 16000
            patched = true;
        }
    // Without this check a file with no FF C0 marker would stay a valid 32 x 32 picture and test
    // something else.
    ASSERT_TRUE(patched);
    u32 width = 0, height = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(jpeg.data(), ByteCount(jpeg), width, height));
    EXPECT_EQ(width, 16000u);
    // The two sizes lead to different libjpeg scalings: 1/8 (2000 x 2000) covers 256, while 4000
    // needs 2/8. Even the smaller picture is 12000000 bytes, well above the limit of 1 MiB checked
    // below.
    for (u32 size : {256u, 4000u}) {
        SCOPED_TRACE(size);
        Bytes pixels(size * size * 3);
        // Declared after pixels, so that it watches only from the decode on.
        Velmora::Test::LargestAllocation largest;
        EXPECT_FALSE(ImageUtils::DecompressJPG(jpeg.data(), ByteCount(jpeg), size, size, pixels.data()));
        EXPECT_LT(largest.Get(), 1u << 20);
    }

    // The same stream cut before its end-of-image marker fails as well.
    const Bytes valid = MakeJPEG("-quality 75", 32, 32);
    Bytes pixels(32 * 32 * 3);
    EXPECT_TRUE(ImageUtils::DecompressJPG(valid.data(), ByteCount(valid), 32, 32, pixels.data()));
    EXPECT_FALSE(ImageUtils::DecompressJPG(valid.data(), ByteCount(valid) - 2, 32, 32, pixels.data()));
}

TEST(ImageUtilsJPEG, WriteJPGFiles) {
    Bytes bgr;
    // One flat colour makes the row order irrelevant and keeps the coding loss small enough for a
    // tolerance of 3.
    for (u32 i = 0; i < 24 * 16; ++i) bgr.insert(bgr.end(), {200, 100, 30});  // B, G, R
    Velmora::Test::ScratchFile file;
    // The last argument marks the source as B, G, R: red reads back near 30 and blue near 200, the
    // reverse of their order in memory.
    ASSERT_TRUE(ImageUtils::WriteJPG(file.GetPath(), 24, 16, 3, bgr.data(), 90, true));
    Bytes jpeg, rgb;
    ASSERT_TRUE(file.Read(jpeg));
    ASSERT_TRUE(RunTool("convert jpg:- -depth 8 rgb:-", jpeg, rgb));
    ASSERT_EQ(rgb.size(), bgr.size());
    EXPECT_NEAR(rgb[0], 30, 3);
    EXPECT_NEAR(rgb[2], 200, 3);

    // A 1x1 picture needs more room than its pixels.
    ASSERT_TRUE(ImageUtils::WriteJPG(file.GetPath(), 1, 1, 3, bgr.data(), 90, false));
    // The comma expression reads the file into jpeg first and then passes jpeg on, so the tool
    // gets the new file and not the previous picture.
    ASSERT_TRUE(RunTool("convert jpg:- -depth 8 rgb:-", (file.Read(jpeg), jpeg), rgb));
    EXPECT_EQ(rgb.size(), 3u);

    EXPECT_FALSE(ImageUtils::WriteJPG(file.GetPath(), 24, 16, 4, bgr.data(), 90, false));
    EXPECT_FALSE(ImageUtils::WriteJPG("/nonexistent-folder/x.jpg", 24, 16, 3, bgr.data(), 90, false));
}

TEST(ImageUtilsJPEG, MemoryWrapperCountsItsBlocks) {
    EXPECT_EQ(ImageUtils::JPGMemoryWrapper_malloc(0), nullptr);
    ImageUtils::JPGMemoryWrapper_free(nullptr);
    // Later checks are relative to these values, because other blocks may already be counted when
    // the test starts.
    const u32 count = Memory::GetAllocCount(), bytes = Memory::GetAllocSize();
    void* block = ImageUtils::JPGMemoryWrapper_malloc(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), count + 1);
    // Each block is counted with 4 bytes on top of the size asked for: 1000 becomes 1004.
    EXPECT_EQ(Memory::GetAllocSize(), bytes + 1004);
    // Writes the last byte asked for: all 1000 belong to the caller, so the 4 extra bytes must not
    // come out of them.
    static_cast<u8*>(block)[999] = 1;
    ImageUtils::JPGMemoryWrapper_free(block);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), bytes);
    // Placed last because it stays in force until the test ends, and the allocation above has to
    // succeed.
    Velmora::Test::FailingAllocator failing;
    EXPECT_EQ(ImageUtils::JPGMemoryWrapper_malloc(16), nullptr);
}

}  // namespace
