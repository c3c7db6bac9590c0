// The camera glue over a test camera: the device list, starts and stops, and the copy of the
// latest frame (row order, mirror, pixel formats, refused frames).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeVideoSource.h"

namespace Velmora {
namespace Platform {
namespace Linux {
namespace {

using Test::FakeVideoSource;
using Test::RedCornerFrame;
typedef std::vector<unsigned char> Bytes;

Bytes Pixel(const Bytes& image, uint32_t pitch, uint32_t x, uint32_t y) {
    const unsigned char* p = image.data() + y * pitch * 4 + x * 4;
    return Bytes(p, p + 4);
}

TEST(VideoCapture, TheRedTopLeftPixelLandsInTheLastRowFirstOrLastWhenMirrored) {
    struct Case {
        uint32_t iFormat;
        bool bFlip;
        uint32_t iPadding;
        unsigned char iAlpha;
    };
    const Case cases[] = {
        {kVideoFrameFormatBGRA32, false, 0, 200}, {kVideoFrameFormatBGRA32, true, 8, 200},
        {kVideoFrameFormatARGB32, false, 4, 200}, {kVideoFrameFormatARGB32, true, 0, 200},
        {kVideoFrameFormatRGB24, false, 3, 255},  {kVideoFrameFormatRGB24, true, 1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iFormat << (c.bFlip ? " mirrored" : "") << " padding " << c.iPadding);
        FakeVideoSource camera;
        ASSERT_TRUE(VideoCapture_InternalCaptureStart(0, 4, 3, 15));
        camera.Deliver(RedCornerFrame(c.iFormat, 4, 3, c.iPadding));
        Bytes image(4 * 3 * 4, 0x11);
        ASSERT_TRUE(VideoCapture_CaptureGetImageData(image.data(), c.bFlip));
        const uint32_t redX = c.bFlip ? 3 : 0;
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                const Bytes expected = x == redX && y == 2 ? Bytes{255, 0, 0, c.iAlpha} : Bytes{0, 0, 255, 255};
                EXPECT_EQ(Pixel(image, 4, x, y), expected) << x << "," << y;
            }
        }
    }
}

// Nothing is written for a frame that would not fit the size asked for, or that has an unknown
// format or too few bytes, or before the first frame; a smaller frame keeps the requested rows.
TEST(VideoCapture, OnlyFramesWithinTheRequestedSizeAreCopied) {
    struct Case {
        const char* sWhat;
        uint32_t iFormat;
        uint16_t iWidth, iHeight;
        bool bShort;
        bool bCopied;
    };
    const Case cases[] = {
        {"same size", kVideoFrameFormatBGRA32, 4, 3, false, true},
        {"smaller", kVideoFrameFormatRGB24, 2, 2, false, true},
        {"wider", kVideoFrameFormatBGRA32, 5, 3, false, false},
        {"taller", kVideoFrameFormatRGB24, 4, 4, false, false},
        {"unknown format", 0x32595559u, 4, 3, false, false},
        {"short bytes", kVideoFrameFormatARGB32, 4, 3, true, false},
        {"no frame", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sWhat);
        FakeVideoSource camera;
        ASSERT_TRUE(VideoCapture_InternalCaptureStart(0, 4, 3, 15));
        if (c.iWidth != 0) {
            VideoFrame frame = RedCornerFrame(c.iFormat, c.iWidth, c.iHeight);
            if (c.bShort) frame.aBytes.resize(frame.aBytes.size() - 1);
            camera.Deliver(frame);
        }
        Bytes image(4 * 3 * 4 + 4, 0x11);
        EXPECT_EQ(VideoCapture_CaptureGetImageData(image.data(), false), c.bCopied);
        if (c.bCopied) {
            EXPECT_EQ(Pixel(image, 4, 0, c.iHeight - 1)[0], 255);
        } else {
            EXPECT_EQ(image, Bytes(image.size(), 0x11));
        }
        // Whatever the frame, the buffer's end is never reached.
        EXPECT_EQ(Bytes(image.end() - 4, image.end()), Bytes(4, 0x11));
    }
}

TEST(VideoCapture, ASecondStartChangesNothingAndAStopWithoutStartDoesNothing) {
    FakeVideoSource camera;
    uint16_t width = 9, height = 9;
    VideoCapture_InternalCaptureStop();
    EXPECT_FALSE(VideoCapture_CaptureGetImageSize(&width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    ASSERT_TRUE(VideoCapture_InternalCaptureStart(3, 640, 480, 30));
    EXPECT_EQ(camera.iRate, 30);
    EXPECT_TRUE(VideoCapture_InternalCaptureStart(0, 320, 240, 15));
    EXPECT_EQ(camera.iStarts, 1);
    // Before the first frame the size is known and there is no data.
    ASSERT_TRUE(VideoCapture_CaptureGetImageSize(&width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    Bytes image(4, 0x11);
    EXPECT_FALSE(VideoCapture_CaptureGetImageData(image.data(), false));

    VideoCapture_InternalCaptureStop();
    EXPECT_FALSE(camera.IsRunning());
    EXPECT_FALSE(VideoCapture_CaptureGetImageSize(&width, &height));
    EXPECT_EQ(width, 0);

    // A camera held by another program does not start, and leaves nothing behind.
    camera.bBusy = true;
    EXPECT_FALSE(VideoCapture_InternalCaptureStart(0, 320, 240, 15));
    EXPECT_FALSE(VideoCapture_CaptureGetImageSize(&width, &height));
    EXPECT_FALSE(VideoCapture_CaptureGetImageData(image.data(), false));
}

TEST(VideoCapture, OnlyACameraWithAnASCIINameIsListed) {
    struct Case {
        std::string sName;
        bool bPresent;
        unsigned char iCount;
        std::string sListed;
    };
    const Case cases[] = {
        {"Integrated Camera", true, 1, "Integrated Camera"},     {"Cam\xC3\xA9ra", true, 0, ""}, {"", true, 1, ""},
        {std::string(300, 'c'), true, 1, std::string(255, 'c')}, {"Gone", false, 0, ""},
    };
    for (const Case& c : cases) {
        FakeVideoSource camera;
        camera.sName = c.sName;
        camera.bPresent = c.bPresent;
        unsigned char count = 7;
        std::vector<char> names(kVideoDeviceNameSize * 8, 0);
        EXPECT_EQ(VideoCapture_DetectCaptureDevices(&count, names.data()), c.iCount == 1) << c.sName;
        EXPECT_EQ(count, c.iCount) << c.sName;
        EXPECT_EQ(std::string(names.data()), c.sListed);
    }
}

}  // namespace
}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
