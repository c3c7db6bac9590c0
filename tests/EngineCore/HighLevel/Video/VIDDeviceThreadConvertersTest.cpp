// The camera pixel converters: each one over a 2 x 2 image (4 x 2 for YUY2) in the four orders
// the flags choose, with the pixel rules checked on values worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Video/VIDDeviceThread.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef std::vector<u8> Bytes;
typedef void (*Converter)(const u8*, u32, u8*, bool, bool, int);

struct Order {
    bool bHorizontal, bVertical;
    // Source pixel of each destination pixel, for 2 rows of 2.
    int aFrom[4];
};
const Order kOrders[] = {
    {true, true, {3, 2, 1, 0}},
    {false, true, {2, 3, 0, 1}},
    {false, false, {0, 1, 2, 3}},
    {true, false, {1, 0, 3, 2}},
};

TEST(VIDDeviceThreadConverters, RGBSourcesInTheFourOrders) {
    struct Case {
        const char* sName;
        Converter pConvert;
        Bytes aSource;
        u32 iOutSize;
        // The output pixel of each source pixel (three bytes).
        Bytes aPixels[4];
    };
    const Case cases[] = {
        {"RGB24ToRGB24",
         VIDDeviceThread::RGB24ToRGB24,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         3,
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
        {"RGB24ToRGB32",
         VIDDeviceThread::RGB24ToRGB32,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         4,
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
        // Little-endian 0xF800, 0x07E0, 0x001F and 0xFFFF.
        {"RGB16ToRGB24",
         VIDDeviceThread::RGB16ToRGB24,
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
         3,
         {{0xF8, 0, 0}, {0, 0xFC, 0}, {0, 0, 0xF8}, {0xF8, 0xFC, 0xF8}}},
        {"RGB16ToRGBA32",
         VIDDeviceThread::RGB16ToRGBA32,
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
         4,
         {{0xF8, 0, 0}, {0, 0xFC, 0}, {0, 0, 0xF8}, {0xF8, 0xFC, 0xF8}}},
    };
    for (const Case& c : cases) {
        for (const Order& o : kOrders) {
            SCOPED_TRACE(testing::Message() << c.sName << " h" << o.bHorizontal << " v" << o.bVertical);
            Bytes out(4 * c.iOutSize + 1, 0xAB);
            c.pConvert(c.aSource.data(), static_cast<u32>(c.aSource.size()), out.data(), o.bHorizontal, o.bVertical, 2);
            Bytes expected;
            for (int from : o.aFrom) {
                expected.insert(expected.end(), c.aPixels[from].begin(), c.aPixels[from].end());
                // The fourth byte of a 4-byte pixel is not written.
                if (c.iOutSize == 4) expected.push_back(0xAB);
            }
            expected.push_back(0xAB);
            EXPECT_EQ(out, expected);
        }
    }
}

// Pairs Y0 U Y1 V, two to a row of 4 pixels; only the orders with the vertical flip convert.
TEST(VIDDeviceThreadConverters, YUY2ToRGBA32FollowsTheBT601FormulaWithTheVerticalFlipOnly) {
    const Bytes source = {16, 128, 235, 128, 81, 90, 145, 240, 255, 255, 0, 255, 0, 0, 100, 0};
    // Pixels of the pairs in source order, worked out with the 16.16 coefficients and clamped.
    const Bytes pixels[8] = {{0, 0, 0},       {254, 254, 254}, {254, 0, 0}, {255, 73, 73},
                             {255, 125, 255}, {184, 0, 237},   {0, 135, 0}, {0, 251, 0}};
    struct Case {
        bool bHorizontal, bVertical;
        std::vector<int> aFrom;
    };
    const Case cases[] = {
        {false, true, {4, 5, 6, 7, 0, 1, 2, 3}},
        {true, true, {7, 6, 5, 4, 3, 2, 1, 0}},
        {false, false, {}},
        {true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h" << c.bHorizontal << " v" << c.bVertical);
        Bytes out(8 * 4, 0xAB);
        VIDDeviceThread::YUY2ToRGBA32(source.data(), static_cast<u32>(source.size()), out.data(), c.bHorizontal,
                                      c.bVertical, 4);
        Bytes expected(8 * 4, 0xAB);
        for (size_t i = 0; i < c.aFrom.size(); ++i)
            std::copy(pixels[c.aFrom[i]].begin(), pixels[c.aFrom[i]].end(), expected.begin() + i * 4);
        EXPECT_EQ(out, expected);
    }
    // The 24-bit YUY2 converter writes nothing.
    Bytes out(8 * 3, 0xAB);
    VIDDeviceThread::YUY2ToRGB24(source.data(), static_cast<u32>(source.size()), out.data(), false, true, 4);
    EXPECT_EQ(out, Bytes(8 * 3, 0xAB));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
