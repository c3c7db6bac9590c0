/*
 * Checks pixel conversion, blitting, rotation, flipping, resampling and packing on tiny images
 * whose expected bytes are written out or computed beside the call. PixelIn supplies the same
 * colour in each source layout, so the conversion table only has to list the bytes that must come
 * out. Formats are plain numbers cast to the enum through F. Each test builds its own buffers, so
 * none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<u8>;
using F = ImageUtils::PixelFormat;

namespace {

// One pixel a=0x0A r=0x11 g=0x22 b=0x33 (grey 0x44) in every layout a conversion reads.
Bytes PixelIn(u32 format) {
    // Formats sharing a case have the same byte order, such as 3 and 4, yet they are not
    // interchangeable: the table below accepts some pairs and refuses others.
    switch (format) {
        case 1:
            return {0x11, 0x22, 0x33};
        case 2:
            return {0x33, 0x22, 0x11};
        case 3:
        case 4:
            return {0x11, 0x22, 0x33, 0x0A};
        case 5:
        case 6:
            return {0x33, 0x22, 0x11, 0x0A};
        case 7:
        case 8:
            return {0x0A, 0x11, 0x22, 0x33};
        case 9:
        case 10:
            return {0x0A, 0x33, 0x22, 0x11};
        default:
            // Formats 11 and 22 land here too; as sources they occur only in refused pairs, so one
            // byte is enough.
            return {0x44};
    }
}

TEST(ImageUtilsConvert, TableOfFormatPairs) {
    struct Case {
        u32 from, to;
        Bytes expected;  // empty: the pair is refused
    };
    // Refusal belongs to the pair, not to one format: 3 to 4 converts while 4 to 4 does not, and 7
    // to 3 converts while 7 to 5 does not.
    const Case cases[] = {
        {1, 1, {0x11, 0x22, 0x33}},
        {1, 2, {0x33, 0x22, 0x11}},
        {1, 3, {0x11, 0x22, 0x33, 0xFF}},
        {1, 6, {0x33, 0x22, 0x11, 0xFF}},
        {1, 7, {0xFF, 0x11, 0x22, 0x33}},
        {1, 10, {0xFF, 0x33, 0x22, 0x11}},
        {2, 1, {0x11, 0x22, 0x33}},
        {2, 4, {0x11, 0x22, 0x33, 0xFF}},
        {3, 1, {0x11, 0x22, 0x33}},
        {3, 2, {0x33, 0x22, 0x11}},
        {3, 4, {0x11, 0x22, 0x33, 0x0A}},
        {3, 5, {0x33, 0x22, 0x11, 0x0A}},
        {3, 8, {0x0A, 0x11, 0x22, 0x33}},
        {3, 9, {0x0A, 0x33, 0x22, 0x11}},
        {7, 3, {0x11, 0x22, 0x33, 0x0A}},
        {8, 7, {0x0A, 0x11, 0x22, 0x33}},
        {7, 2, {0x33, 0x22, 0x11}},
        {8, 9, {0x0A, 0x33, 0x22, 0x11}},
        {9, 1, {0x11, 0x22, 0x33}},
        {10, 3, {0x11, 0x22, 0x33, 0x0A}},
        {9, 7, {0x0A, 0x11, 0x22, 0x33}},
        {32, 1, {0x44, 0x44, 0x44}},
        {32, 3, {0x44, 0x44, 0x44, 0xFF}},
        {32, 5, {0x44, 0x44, 0x44, 0xFF}},
        {32, 32, {0x44}},
        {4, 4, {}},
        {5, 1, {}},
        {6, 3, {}},
        {7, 5, {}},
        {9, 6, {}},
        {32, 7, {}},
        {1, 22, {}},
        {3, 32, {}},
        {11, 3, {}},
        {22, 3, {}},
    };
    for (const Case& c : cases) {
        const Bytes in = PixelIn(c.from);
        // Four bytes hold the widest result in the table, and the 0xEE filling reveals a refused
        // pair that wrote something.
        Bytes out(4, 0xEE);
        const bool ok = ImageUtils::Convert(1, 1, in.data(), F(c.from), out.data(), F(c.to));
        if (c.expected.empty()) {
            EXPECT_FALSE(ok) << c.from << " -> " << c.to;
            EXPECT_EQ(out, Bytes(4, 0xEE)) << c.from << " -> " << c.to;
        } else {
            EXPECT_TRUE(ok) << c.from << " -> " << c.to;
            EXPECT_EQ(Bytes(out.begin(), out.begin() + c.expected.size()), c.expected) << c.from << " -> " << c.to;
        }
    }
}

TEST(ImageUtilsConvert, GreyToR5G6B5AndBadArguments) {
    const u8 grey[2] = {255, 8};
    u16 words[2] = {};
    ASSERT_TRUE(ImageUtils::Convert(2, 1, grey, F(32), reinterpret_cast<u8*>(words), F(22)));
    EXPECT_EQ(words[0], 0xFFFF);
    // Grey 8 keeps its top 5, 6 and 5 bits: 8 >> 3 = 1, 8 >> 2 = 2 and again 1, so the word is
    // 0x0800 + 0x0040 + 0x0001.
    EXPECT_EQ(words[1], 0x0841);

    u8 out[4];
    // Format 32 to 1 is an accepted pair, so each refusal here comes from the one bad argument:
    // zero width, zero height, null source, null destination.
    EXPECT_FALSE(ImageUtils::Convert(0, 1, grey, F(32), out, F(1)));
    EXPECT_FALSE(ImageUtils::Convert(1, 0, grey, F(32), out, F(1)));
    EXPECT_FALSE(ImageUtils::Convert(1, 1, nullptr, F(32), out, F(1)));
    EXPECT_FALSE(ImageUtils::Convert(1, 1, grey, F(32), nullptr, F(1)));
}

TEST(ImageUtilsConvert, InPlaceWideningAndNarrowing) {
    Bytes image = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
    // Widening over the same buffer must not lose unread pixels: written front to back, the first
    // alpha would land on byte 3, where the second pixel's 4 still waits.
    ASSERT_TRUE(ImageUtils::Convert(2, 1, image.data(), F(1), image.data(), F(3)));
    EXPECT_EQ(image, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    // Red and blue trade places within the bytes being read, so a pixel's values must be held
    // before the first one is written.
    ASSERT_TRUE(ImageUtils::Convert(2, 1, image.data(), F(3), image.data(), F(2)));
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 6), (Bytes{3, 2, 1, 6, 5, 4}));

    Bytes grey = {10, 20, 0, 0, 0, 0, 0, 0};
    // Each grey byte grows to four, so expanding the first pixel early would overwrite the 20 at
    // byte 1.
    ASSERT_TRUE(ImageUtils::Convert(2, 1, grey.data(), F(32), grey.data(), F(5)));
    EXPECT_EQ(grey, (Bytes{10, 10, 10, 255, 20, 20, 20, 255}));
}

TEST(ImageUtilsBitBlt, AlphaCompositing) {
    // Source RGBA alpha 128 over a transparent destination: copied as it is.
    const u8 source[4] = {200, 100, 50, 128};
    u8 clear[4] = {1, 2, 3, 0};
    ImageUtils::BitBlt(1, 1, F(3), source, 0, 0, 1, 1, F(3), clear, 0);
    EXPECT_EQ(Bytes(clear, clear + 4), (Bytes{200, 100, 50, 128}));

    // Over an opaque one: m = 127, weights 128/255 and 127/255, alpha 255.
    u8 opaque[4] = {0, 100, 250, 255};
    ImageUtils::BitBlt(1, 1, F(3), source, 0, 0, 1, 1, F(3), opaque, 0);
    // The casts below truncate: channel 0 is 100.39 and becomes 100, channel 2 is 149.61 and
    // becomes 149, where rounding would give 150.
    const float ws = 128.0f / 255.0f, wd = 127.0f / 255.0f;
    EXPECT_EQ(opaque[0], static_cast<u8>(0 * wd + 200 * ws));
    EXPECT_EQ(opaque[1], 100);  // equal channels stay
    EXPECT_EQ(opaque[2], static_cast<u8>(250 * wd + 50 * ws));
    EXPECT_EQ(opaque[3], 255);

    // BGR destination at an offset; pixels outside (negative positions included) are skipped.
    const u8 pair[8] = {9, 8, 7, 255, 6, 5, 4, 0};
    u8 target[2 * 2 * 3] = {};
    // The first pixel lands at (1, 1), byte (1 * 2 + 1) * 3 = 9, stored as 7, 8, 9; the second
    // would land at x = 2 and is dropped.
    ImageUtils::BitBlt(2, 1, F(3), pair, 1, 1, 2, 2, F(2), target, 0);
    EXPECT_EQ(Bytes(target, target + 12), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9}));
    ImageUtils::BitBlt(2, 1, F(3), pair, -1, 0, 2, 2, F(2), target, 0);
    EXPECT_EQ(Bytes(target, target + 3), (Bytes{0, 0, 0}));  // the visible pixel has alpha 0
}

TEST(ImageUtilsGeometry, RotateAndFlip) {
    const Bytes ab = {'A', 'B'};
    Bytes image = ab;
    // The result is one pixel wide and two high; the flag picks the direction, and true puts the
    // last column in the first row.
    ImageUtils::Rotate(2, 1, 1, image.data(), true);
    EXPECT_EQ(image, (Bytes{'B', 'A'}));
    image = ab;
    ImageUtils::Rotate(2, 1, 1, image.data(), false);
    EXPECT_EQ(image, (Bytes{'A', 'B'}));
    // 3x2 image, rows "abc" "def": first way gives rows "cf", "be", "ad".
    image = {'a', 'b', 'c', 'd', 'e', 'f'};
    ImageUtils::Rotate(3, 2, 1, image.data(), true);
    EXPECT_EQ(image, (Bytes{'c', 'f', 'b', 'e', 'a', 'd'}));
    image = {'a', 'b', 'c', 'd', 'e', 'f'};
    ImageUtils::Rotate(3, 2, 1, image.data(), false);
    EXPECT_EQ(image, (Bytes{'d', 'a', 'e', 'b', 'f', 'c'}));

    image = {1, 1, 2, 2, 3, 3};
    // False mirrors each row, moving pixels of two bytes as units; true, used below, reverses the
    // order of the rows. A single column mirrored is unchanged.
    EXPECT_TRUE(ImageUtils::Flip(3, 1, 2, image.data(), false));
    EXPECT_EQ(image, (Bytes{3, 3, 2, 2, 1, 1}));
    image = {1, 2, 3};
    EXPECT_TRUE(ImageUtils::Flip(1, 3, 1, image.data(), false));
    EXPECT_EQ(image, (Bytes{1, 2, 3}));
    EXPECT_TRUE(ImageUtils::Flip(1, 3, 1, image.data(), true));
    EXPECT_EQ(image, (Bytes{3, 2, 1}));

    // While this object lives the flip that just succeeded must report failure. Rotate is checked
    // through the image instead: a completed turn would leave {1, 2, 3}.
    Velmora::Test::FailingAllocator failing;
    EXPECT_FALSE(ImageUtils::Flip(1, 3, 1, image.data(), true));
    ImageUtils::Rotate(3, 1, 1, image.data(), true);
    EXPECT_EQ(image, (Bytes{3, 2, 1}));
}

TEST(ImageUtilsResample, HalvingMatchesTheGeneralPathAndEnlargingRepeats) {
    std::mt19937 random(7);
    Bytes source(8 * 6 * 3);
    for (auto& byte : source) byte = static_cast<u8>(random());
    Bytes halved(4 * 3 * 3), general(4 * 3 * 3);
    ImageUtils::Resample(8, 6, 3, source.data(), 4, 3, halved.data(), 0);
    // The same average through the general path: a row length beyond the width changes nothing
    // but the stride, so copy the image into longer rows and resample that.
    Bytes wide(10 * 6 * 3);
    // Rows are 10 * 3 = 30 bytes apart, of which 24 are image; the last 6 stay zero and would
    // change the averages if they were read as pixels.
    for (u32 row = 0; row < 6; ++row) std::memcpy(&wide[row * 30], &source[row * 24], 24);
    ImageUtils::Resample(8, 6, 3, wide.data(), 4, 3, general.data(), 10);
    EXPECT_EQ(halved, general);
    // Target pixel (1, 2) covers source columns 2 and 3 in rows 4 and 5. The four bytes are summed
    // in 32 bits and shifted by 2, so the average rounds down.
    const u32 x = 1, y = 2, c = 2;
    const u32 sum = source[(2 * y * 8 + 2 * x) * 3 + c] + source[(2 * y * 8 + 2 * x + 1) * 3 + c] +
                    source[((2 * y + 1) * 8 + 2 * x) * 3 + c] + source[((2 * y + 1) * 8 + 2 * x + 1) * 3 + c];
    EXPECT_EQ(halved[(y * 4 + x) * 3 + c], sum >> 2);

    const u8 one[2] = {40, 80};
    Bytes big(3 * 3 * 2);
    ImageUtils::Resample(1, 1, 2, one, 3, 3, big.data(), 0);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(Bytes(big.begin() + i * 2, big.begin() + i * 2 + 2), (Bytes{40, 80}));
}

TEST(ImageUtilsPacking, R5G6B5AndNeutralLUT) {
    const u8 white[4] = {255, 255, 255, 7};
    u16 word = 0;
    // The fourth byte takes no part in packing, and unpacking leaves the destination's 99 alone.
    EXPECT_TRUE(ImageUtils::CompressR5G6B5(1, 1, 4, white, &word));
    EXPECT_EQ(word, 0xFFFF);
    u8 pixel[4] = {0, 0, 0, 99};
    EXPECT_TRUE(ImageUtils::DecompressR5G6B5(1, 1, 4, &word, pixel));
    // Unpacking only shifts back, 31 << 3 = 248 and 63 << 2 = 252, so white does not return to
    // 255.
    EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{248, 252, 248, 99}));

    Bytes cube(8 * 3);
    // The first channel changes fastest and the third slowest; with an edge of 2 each channel is
    // either 0 or 255.
    EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(2, cube.data()));
    EXPECT_EQ(cube,
              (Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255}));
    Bytes single(3, 9);
    // An edge of 1 has no step between entries, so a scale of 255 / (edge - 1) would divide by
    // zero; the single entry must be black.
    EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(1, single.data()));
    EXPECT_EQ(single, (Bytes{0, 0, 0}));
}

}  // namespace
