#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<u8>;

namespace {

// Colour halves of a block's colour word.
u32 OpaqueA(u32 r5, u32 g5, u32 b4) { return 0x8000 | (r5 << 10) | (g5 << 5) | (b4 << 1); }
u32 OpaqueB(u32 r5, u32 g5, u32 b5) { return 0x8000 | (r5 << 10) | (g5 << 5) | b5; }
u32 TranslucentA(u32 a3, u32 r4, u32 g4, u32 b3) { return (a3 << 12) | (r4 << 8) | (g4 << 4) | (b3 << 1); }

void AppendBlock(Bytes& data, u32 modulation, u32 colourA, u32 colourB, bool modeBit) {
    const u32 colour = (colourB << 16) | colourA | (modeBit ? 1u : 0u);
    for (u32 word : {modulation, colour})
        data.insert(data.end(), {u8(word), u8(word >> 8), u8(word >> 16), u8(word >> 24)});
}

Bytes Uniform(u32 blockCount, u32 modulation, u32 colourA, u32 colourB, bool modeBit) {
    Bytes data;
    for (u32 i = 0; i < blockCount; ++i) AppendBlock(data, modulation, colourA, colourB, modeBit);
    return data;
}

Bytes Decode(const Bytes& blocks, bool twoBit, u32 width, u32 height) {
    Bytes pixels(width * height * 4);
    EXPECT_TRUE(ImageUtils::DecompressPVRTC(blocks.data(), static_cast<u32>(blocks.size()), twoBit, width, height,
                                            pixels.data()));
    return pixels;
}

const u8* Pixel(const Bytes& pixels, u32 width, u32 x, u32 y) { return &pixels[(y * width + x) * 4]; }

TEST(ImageUtilsPVRTC, FourBitWeightsBlendColoursAAndB) {
    // Black A, white B; pixel i of every block has modulation value i % 4: 0, 3/8, 5/8, all of B.
    u32 modulation = 0;
    for (u32 i = 0; i < 16; ++i) modulation |= (i % 4) << (2 * i);
    const Bytes pixels = Decode(Uniform(4, modulation, OpaqueA(0, 0, 0), OpaqueB(31, 31, 31), false), false, 8, 8);
    const u8 expected[4] = {0, 95, 159, 255};
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) {
            const u8* p = Pixel(pixels, 8, x, y);
            EXPECT_EQ(p[0], expected[x % 4]) << x << "," << y;
            EXPECT_EQ(p[2], expected[x % 4]);
            EXPECT_EQ(p[3], 255);
        }
}

TEST(ImageUtilsPVRTC, ColourWidening) {
    // B opaque 5:5:5 (31, 0, 16) -> (255, 0, 132). A translucent 3:4:4:3 alpha 5, (8, 4, 2) -> 5 bits
    // (17, 8, 9) -> (140, 66, 74), alpha 4 bits 10 -> 170.
    const u32 colourB = OpaqueB(31, 0, 16), colourA = TranslucentA(5, 8, 4, 2);
    const Bytes allA = Decode(Uniform(4, 0x00000000, colourA, colourB, false), false, 8, 8);
    const Bytes allB = Decode(Uniform(4, 0xFFFFFFFF, colourA, colourB, false), false, 8, 8);
    for (u32 i = 0; i < 64; ++i) {
        EXPECT_EQ(Bytes(&allA[4 * i], &allA[4 * i] + 4), (Bytes{140, 66, 74, 170}));
        EXPECT_EQ(Bytes(&allB[4 * i], &allB[4 * i] + 4), (Bytes{255, 0, 132, 255}));
    }
    // Opaque A: its 4-bit blue widens to 5 bits by repeating its top bit (9 -> 19 -> 156).
    const Bytes opaqueA = Decode(Uniform(4, 0, OpaqueA(0, 31, 9), colourB, false), false, 8, 8);
    EXPECT_EQ(Bytes(opaqueA.begin(), opaqueA.begin() + 4), (Bytes{0, 255, 156, 255}));
}

TEST(ImageUtilsPVRTC, PunchThroughMode) {
    // Values 0..3 give A, half way, half way with alpha 0, B.
    u32 modulation = 0;
    for (u32 i = 0; i < 16; ++i) modulation |= (i % 4) << (2 * i);
    const Bytes pixels = Decode(Uniform(4, modulation, OpaqueA(0, 0, 0), OpaqueB(31, 31, 31), true), false, 8, 8);
    const u8 expected[4][2] = {{0, 255}, {127, 255}, {127, 0}, {255, 255}};
    for (u32 x = 0; x < 4; ++x) {
        EXPECT_EQ(Pixel(pixels, 8, x, 1)[1], expected[x][0]) << x;
        EXPECT_EQ(Pixel(pixels, 8, x, 1)[3], expected[x][1]) << x;
    }
}

TEST(ImageUtilsPVRTC, MortonOrderAndBilinearUpscale) {
    // A wide (4 x 2 blocks) and a tall (2 x 4 blocks) texture; block (x, y) has red x + 8y in A.
    // Morton order with y in the lower bit as far as the shorter side reaches, then the rest.
    struct Case {
        u32 blocksWide, blocksHigh;
        std::function<u32(u32, u32)> index;
    };
    const Case cases[] = {
        {4, 2, [](u32 x, u32 y) { return (y & 1) | ((x & 1) << 1) | ((x >> 1) << 2); }},
        {2, 4, [](u32 x, u32 y) { return (y & 1) | ((x & 1) << 1) | ((y >> 1) << 2); }},
    };
    for (const Case& c : cases) {
        const u32 count = c.blocksWide * c.blocksHigh;
        std::vector<u32> red(count);
        for (u32 y = 0; y < c.blocksHigh; ++y)
            for (u32 x = 0; x < c.blocksWide; ++x) red[c.index(x, y)] = x + 8 * y;
        Bytes data;
        for (u32 i = 0; i < count; ++i) AppendBlock(data, 0, OpaqueA(red[i], 0, 0), OpaqueB(0, 0, 0), false);
        const u32 width = 4 * c.blocksWide, height = 4 * c.blocksHigh;
        const Bytes pixels = Decode(data, false, width, height);
        auto widen = [](u32 v) { return u8((v << 3) | (v >> 2)); };
        // At a block's centre only its own texel counts.
        for (u32 y = 0; y < c.blocksHigh; ++y)
            for (u32 x = 0; x < c.blocksWide; ++x)
                EXPECT_EQ(Pixel(pixels, width, 4 * x + 2, 4 * y + 2)[0], widen(x + 8 * y)) << x << "," << y;
        // Half way between blocks (0, 0) and (1, 0): red 0.5 in 5 bits -> 4.
        EXPECT_EQ(Pixel(pixels, width, 4, 2)[0], 4);
        // The texture wraps: pixel (0, 2) lies half way between the last block of row 0 and the first.
        const u32 last = c.blocksWide - 1;
        EXPECT_EQ(Pixel(pixels, width, 0, 2)[0], u8(((last * 64) >> 4) | ((last * 64) >> 9)));
    }
}

// Modulation word of a 2-bit interpolated block from the values of its stored pixels (x + y even).
u32 StoredModulation(const std::function<u32(u32, u32)>& value) {
    u32 modulation = 0;
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = y & 1; x < 8; x += 2) modulation |= value(x, y) << (2 * (4 * y + x / 2));
    return modulation;
}

TEST(ImageUtilsPVRTC, TwoBitModes) {
    const u32 black = OpaqueA(0, 0, 0), white = OpaqueB(31, 31, 31);
    // Direct mode: one bit per pixel picks A or B.
    const Bytes direct = Decode(Uniform(4, 0xF0F0F0F0, black, white, false), true, 16, 8);
    for (u32 x = 0; x < 16; ++x) EXPECT_EQ(Pixel(direct, 16, x, 0)[0], (x % 8) >= 4 ? 255 : 0) << x;

    // Interpolated, horizontal only (bit 0 set, bit 20 clear): stored columns x % 4 < 2 are B
    // (value 3), the others A. Pixel (4, 2) is stored as 2 and read as 3 (bit 20 takes bit 21).
    // Every unstored pixel averages a B and an A neighbour: weight 4 -> 127.
    const u32 horizontal = StoredModulation([](u32 x, u32 y) { return x == 4 && y == 2 ? 2u : (x % 4 < 2 ? 3u : 0u); });
    // Vertical only (bits 0 and 20 set): stored rows 0 and 1 are B, rows 2 and 3 A (pixel (4, 2)
    // stored as 1 is read as 0).
    const u32 vertical = StoredModulation([](u32 x, u32 y) { return x == 4 && y == 2 ? 1u : (y < 2 ? 3u : 0u); });
    for (u32 modulation : {horizontal, vertical}) {
        const Bytes pixels = Decode(Uniform(4, modulation, black, white, true), true, 16, 8);
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 16; ++x) {
                const bool stored = ((x + y) & 1) == 0;
                const bool isB = modulation == horizontal ? x % 4 < 2 : y % 4 < 2;
                EXPECT_EQ(Pixel(pixels, 16, x, y)[1], stored ? (isB ? 255 : 0) : 127) << x << "," << y;
            }
    }

    // Both directions (bit 0 clear; pixel (0, 0) stored as 2 is read as 3): all B but row 2 of
    // each block. Pixel (0, 1) sees three B (one across the left border) and one A: weight
    // (24 + 2) / 4 = 6 -> 191; pixel (1, 2) two of each: 4 -> 127.
    const u32 both = StoredModulation([](u32 x, u32 y) { return x == 0 && y == 0 ? 2u : (y == 2 ? 0u : 3u); });
    const Bytes pixels = Decode(Uniform(4, both, black, white, true), true, 16, 8);
    EXPECT_EQ(Pixel(pixels, 16, 0, 0)[0], 255);
    EXPECT_EQ(Pixel(pixels, 16, 0, 1)[0], 191);
    EXPECT_EQ(Pixel(pixels, 16, 1, 2)[0], 127);
    EXPECT_EQ(Pixel(pixels, 16, 1, 0)[0], 255);
    EXPECT_EQ(Pixel(pixels, 16, 0, 2)[0], 0);
}

TEST(ImageUtilsPVRTC, SmallTexturesUseTheMinimumBlocksAndBadSizesFail) {
    EXPECT_EQ(ImageUtils::GetPVRTCDataSize(4, 4, false), 32u);
    EXPECT_EQ(ImageUtils::GetPVRTCDataSize(8, 8, true), 32u);
    EXPECT_EQ(ImageUtils::GetPVRTCDataSize(256, 128, false), 256u * 128 / 2);
    EXPECT_EQ(ImageUtils::GetPVRTCDataSize(256, 128, true), 256u * 128 / 4);
    const Bytes blocks = Uniform(4, 0xFFFFFFFF, OpaqueA(0, 0, 0), OpaqueB(31, 0, 0), false);
    const Bytes pixels = Decode(blocks, false, 4, 4);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{255, 0, 0, 255}));
    u8 out[64 * 4];
    EXPECT_FALSE(ImageUtils::DecompressPVRTC(blocks.data(), 31, false, 4, 4, out));
    EXPECT_FALSE(ImageUtils::DecompressPVRTC(blocks.data(), 32, false, 6, 4, out));
    EXPECT_FALSE(ImageUtils::DecompressPVRTC(blocks.data(), 32, false, 0, 4, out));
    EXPECT_FALSE(ImageUtils::DecompressPVRTC(blocks.data(), 32, true, 8, 16, out));
}

// A PVR file header of either version around 8 x 8 blocks of red B.
Bytes PVRFile(bool version3, u32 formatOrType, u32 alphaMask, u32 metadata, u32 width = 8, u32 height = 8) {
    Bytes file(52, 0);
    auto put = [&file](u32 offset, u32 value) {
        for (u32 i = 0; i < 4; ++i) file[offset + i] = u8(value >> (8 * i));
    };
    if (version3) {
        put(0, 0x03525650);
        put(8, formatOrType);
        put(24, height);
        put(28, width);
        put(44, 3);
        put(48, metadata);
        file.resize(52 + metadata, 0xEE);
    } else {
        put(4, height);
        put(8, width);
        put(12, 0);
        put(16, 0x8000 | formatOrType);
        put(40, alphaMask);
    }
    const bool twoBit = version3 ? formatOrType <= 1 : (formatOrType == 12 || formatOrType == 24);
    const Bytes blocks = Uniform(static_cast<u32>(ImageUtils::GetPVRTCDataSize(width, height, twoBit) / 8), 0xFFFFFFFF,
                                 TranslucentA(0, 0, 0, 0), OpaqueB(31, 0, 0), false);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

TEST(ImageUtilsPVR, Headers) {
    struct Case {
        Bytes file;
        u32 components, format, mipmaps;
    };
    const Case cases[] = {
        {PVRFile(true, 0, 0, 0), 3, ImageUtils::kPixelFormatPVRTC2RGB, 3},
        {PVRFile(true, 1, 0, 0), 4, ImageUtils::kPixelFormatPVRTC2RGBA, 3},
        {PVRFile(true, 2, 0, 15), 3, ImageUtils::kPixelFormatPVRTC4RGB, 3},
        {PVRFile(true, 3, 0, 0), 4, ImageUtils::kPixelFormatPVRTC4RGBA, 3},
        {PVRFile(true, 7, 0, 0), 4, 0, 3},
        {PVRFile(false, 24, 0, 0), 3, ImageUtils::kPixelFormatPVRTC2RGB, 1},
        {PVRFile(false, 12, 0xFF, 0), 4, ImageUtils::kPixelFormatPVRTC2RGBA, 1},
        {PVRFile(false, 13, 0, 0), 3, ImageUtils::kPixelFormatPVRTC4RGB, 1},
        {PVRFile(false, 25, 1, 0), 4, ImageUtils::kPixelFormatPVRTC4RGBA, 1},
    };
    for (const Case& c : cases) {
        u32 width = 0, height = 0, components = 0, format = 99, mipmaps = 0;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR(c.file.data(), static_cast<u32>(c.file.size()), width, height,
                                                   components, format, mipmaps));
        EXPECT_EQ(width, 8u);
        EXPECT_EQ(height, 8u);
        EXPECT_EQ(components, c.components);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(mipmaps, c.mipmaps);
    }
    // The byte-swapped version word marks version 3 as well; fields stay little-endian.
    Bytes swapped = PVRFile(true, 3, 0, 0, 16, 8);
    swapped[0] = 0x50, swapped[1] = 0x56, swapped[2] = 0x52, swapped[3] = 0x03;
    u32 width, height, components;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR(swapped.data(), 52, width, height, components));
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(components, 4u);
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosPVR(swapped.data(), 51, width, height, components));
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosPVR(nullptr, 52, width, height, components));
}

TEST(ImageUtilsPVR, DecodesTheTopLevel) {
    // Metadata of 15 bytes: the blocks start at 67.
    const Bytes withMetadata = PVRFile(true, 3, 0, 15);
    Bytes rgba(8 * 8 * 4);
    ASSERT_TRUE(
        ImageUtils::DecompressPVR(withMetadata.data(), static_cast<u32>(withMetadata.size()), 8, 8, rgba.data()));
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{255, 0, 0, 255}));

    // Version 2, 2 bits per pixel without alpha mask: 3 bytes per pixel.
    const Bytes opaque = PVRFile(false, 24, 0, 0);
    Bytes rgb(8 * 8 * 3 + 1, 0xCC);
    ASSERT_TRUE(ImageUtils::DecompressPVR(opaque.data(), static_cast<u32>(opaque.size()), 8, 8, rgb.data()));
    EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 6), (Bytes{255, 0, 0, 255, 0, 0}));
    EXPECT_EQ(rgb.back(), 0xCC);
}

TEST(ImageUtilsPVR, RefusedFiles) {
    Bytes out(16 * 16 * 4, 0xCC);
    const Bytes good = PVRFile(true, 2, 0, 0);
    const u32 size = static_cast<u32>(good.size());
    EXPECT_FALSE(ImageUtils::DecompressPVR(good.data(), size, 16, 8, out.data()));  // not the header's size
    EXPECT_EQ(out, Bytes(out.size(), 0xCC));
    EXPECT_FALSE(ImageUtils::DecompressPVR(good.data(), size - 1, 8, 8, out.data()));  // short blocks
    EXPECT_FALSE(ImageUtils::DecompressPVR(good.data(), 40, 8, 8, out.data()));        // short header
    const Bytes unknown = PVRFile(true, 7, 0, 0);
    EXPECT_FALSE(ImageUtils::DecompressPVR(unknown.data(), static_cast<u32>(unknown.size()), 8, 8, out.data()));
    const Bytes rgba8888 = PVRFile(false, 0x12, 0xFF, 0);
    EXPECT_FALSE(ImageUtils::DecompressPVR(rgba8888.data(), static_cast<u32>(rgba8888.size()), 8, 8, out.data()));
    Bytes hugeMetadata = PVRFile(true, 3, 0, 0);
    hugeMetadata[48] = hugeMetadata[49] = hugeMetadata[50] = hugeMetadata[51] = 0xFF;
    EXPECT_FALSE(
        ImageUtils::DecompressPVR(hugeMetadata.data(), static_cast<u32>(hugeMetadata.size()), 8, 8, out.data()));
    const Bytes notPowerOfTwo = PVRFile(true, 3, 0, 0, 12, 8);
    EXPECT_FALSE(
        ImageUtils::DecompressPVR(notPowerOfTwo.data(), static_cast<u32>(notPowerOfTwo.size()), 12, 8, out.data()));
}

}  // namespace
