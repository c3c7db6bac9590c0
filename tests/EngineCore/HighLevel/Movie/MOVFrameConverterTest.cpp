// Frame conversion on small hand-made planes: every chroma layout, planes stored bottom-up with
// negative strides, each texture byte order, odd widths and the colour key's bounds.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Movie/MOVFrameConverter.h"

namespace Velmora {
namespace EngineCore {
namespace {

int Clamp(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The reference formula for one pixel: R, G, B.
void Expected(int luma, int cb, int cr, int out[3]) {
    // Chroma is stored with 128 as its neutral value, so a sample of 128 adds no colour and leaves
    // a grey of the luma's value.
    cb -= 128;
    cr -= 128;
    out[0] = Clamp(luma + ((cr * 91881) >> 16));
    // The factors are 16.16 fixed point: 46801 / 65536 is about 0.714. Each product is shifted on
    // its own, which rounds negative ones down, so summing the two before a single shift could
    // give a green one step away from this.
    out[1] = Clamp(luma - (((cb * 22553) >> 16) + ((cr * 46801) >> 16)));
    out[2] = Clamp(luma + ((cb * 116129) >> 16));
}

TEST(MOVFrameConverterTest, ConvertsEveryChromaLayoutFromBottomUpPlanes) {
    const u32 w = 7, h = 5;
    struct Case {
        const char* szName;
        u8 iShiftX, iShiftY;
    };
    const Case cases[] = {{"4:2:0", 1, 1}, {"4:2:2", 1, 0}, {"4:4:4", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Chroma sizes round up, so an odd last column or row still has a sample: at 4:2:0, 7x5
        // luma has 4x3 chroma.
        const u32 cw = (w + c.iShiftX) >> c.iShiftX, ch = (h + c.iShiftY) >> c.iShiftY;
        // Values in image order (row 0 at the top); stored with the top row last.
        auto value = [](u32 plane, u32 x, u32 y) { return static_cast<u8>((plane * 97 + x * 37 + y * 53) % 256); };
        // Both strides are longer than the longest row of 7, so a converter that steps by the
        // width instead of the stride reads wrong samples.
        const s32 yStride = 9, cStride = 8;
        std::vector<u8> yPlane(yStride * h), cb(cStride * ch), cr(cStride * ch);
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) yPlane[(h - 1 - y) * yStride + x] = value(0, x, y);
        for (u32 y = 0; y < ch; ++y)
            for (u32 x = 0; x < cw; ++x) {
                cb[(ch - 1 - y) * cStride + x] = value(1, x, y);
                cr[(ch - 1 - y) * cStride + x] = value(2, x, y);
            }
        // Each pointer addresses the top image row, which is the last in memory, and the negative
        // stride walks back from there. For luma, row 0 is at byte 36 and row 4 at byte 0.
        MOVFrameConverter::Planes planes = {yPlane.data() + (h - 1) * yStride, cb.data() + (ch - 1) * cStride,
                                            cr.data() + (ch - 1) * cStride,    -yStride,
                                            -cStride,                          c.iShiftX,
                                            c.iShiftY};
        // Rows are 8 texels long for a picture of 7, so column 7 is padding that the conversion
        // must not touch.
        const u32 pitch = 8 * 4;
        std::vector<u8> out(pitch * h, 0xEE);
        MOVFrameConverter::Convert(planes, w, h, out.data(), pitch, MOVFrameConverter::GetLayout(3, 4));
        for (u32 r = 0; r < h; ++r) {
            // The output is bottom-up: its row 0 holds image row 4.
            const u32 y = h - 1 - r;
            for (u32 x = 0; x < 8; ++x) {
                const u8* texel = out.data() + r * pitch + x * 4;
                // The odd last column and the alpha bytes are left alone.
                if (x >= 6) {
                    EXPECT_EQ(texel[0], 0xEE);
                    continue;
                }
                EXPECT_EQ(texel[3], 0xEE);
                int rgb[3];
                // Chroma is repeated, not interpolated. At 4:2:0, pixels 2 and 3 both use chroma
                // column 1, and image row 4 uses chroma row 2, the one gained by rounding up.
                Expected(value(0, x, y), value(1, x >> c.iShiftX, y >> c.iShiftY),
                         value(2, x >> c.iShiftX, y >> c.iShiftY), rgb);
                EXPECT_EQ(texel[0], rgb[0]) << r << " " << x;
                EXPECT_EQ(texel[1], rgb[1]) << r << " " << x;
                EXPECT_EQ(texel[2], rgb[2]) << r << " " << x;
            }
        }
    }
}

TEST(MOVFrameConverterTest, WritesEachFormatsByteOrder) {
    const u8 y[2] = {100, 100}, cb[1] = {90}, cr[1] = {200};
    const MOVFrameConverter::Planes planes = {y, cb, cr, 2, 1, 1, 1};
    int rgb[3];
    // Gives (200, 63, 32): three different values, so any two swapped channels fail the
    // comparison.
    Expected(100, 90, 200, rgb);
    struct Case {
        u8 iFormat;
        u32 iTexelSize;
        // Positions of R, G, B and the untouched alpha (-1: none).
        int aAt[4];
    };
    const Case cases[] = {{3, 4, {0, 1, 2, 3}}, {4, 4, {0, 1, 2, 3}}, {1, 3, {0, 1, 2, -1}}, {2, 3, {2, 1, 0, -1}},
                          {5, 4, {2, 1, 0, 3}}, {6, 4, {2, 1, 0, 3}}, {7, 4, {1, 2, 3, 0}},  {8, 4, {1, 2, 3, 0}},
                          {9, 4, {3, 2, 1, 0}}, {10, 4, {3, 2, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.iFormat));
        const MOVFrameConverter::Layout layout = MOVFrameConverter::GetLayout(c.iFormat, c.iTexelSize);
        // The fill of 0x11 (17) equals none of the expected colour values, so a colour written
        // over the alpha byte is noticed.
        std::vector<u8> out(2 * c.iTexelSize, 0x11);
        MOVFrameConverter::Convert(planes, 2, 1, out.data(), 2 * c.iTexelSize, layout);
        for (u32 pixel = 0; pixel < 2; ++pixel) {
            const u8* texel = out.data() + pixel * c.iTexelSize;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(texel[c.aAt[k]], rgb[k]);
            if (c.aAt[3] >= 0) {
                EXPECT_EQ(texel[c.aAt[3]], 0x11);
            }
        }
    }
}

TEST(MOVFrameConverterTest, ColorKeyToleranceStaysWithinTheByteRange) {
    const MOVFrameConverter::Layout layout = MOVFrameConverter::GetLayout(3, 4);
    // Texels around a key of (250, 10, 128) with tolerance 10.
    const u8 texels[][3] = {{250, 10, 128}, {255, 0, 138}, {240, 20, 118}, {239, 10, 128}, {250, 21, 128},
                            {250, 10, 139}};
    // The bounds are inclusive: red 240 to 255 (260 is cut to the byte range), green 0 to 20, blue
    // 118 to 138. The first three texels lie inside. Each of the others misses in one channel by
    // one: red 239, green 21, blue 139.
    const u8 expected[] = {0, 0, 0, 255, 255, 255};
    std::vector<u8> out;
    // Alpha starts at 7, neither 0 nor 255, so both outcomes have to be written.
    for (const auto& t : texels) out.insert(out.end(), {t[0], t[1], t[2], 7});
    MOVFrameConverter::ApplyColorKey(out.data(), 6, 1, 24, layout, GFXColor(250, 10, 128, 10));
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(out[i * 4 + 3], expected[i]) << i;
    // Tolerance 0 keeps exact matches only; 255 takes every colour.
    MOVFrameConverter::ApplyColorKey(out.data(), 6, 1, 24, layout, GFXColor(250, 10, 128, 0));
    // The same buffer is keyed again: texels 1 and 2, transparent after the first pass, must
    // return to 255.
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(out[i * 4 + 3], i == 0 ? 0 : 255) << i;
    MOVFrameConverter::ApplyColorKey(out.data(), 6, 1, 24, layout, GFXColor(0, 0, 0, 255));
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(out[i * 4 + 3], 0) << i;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
