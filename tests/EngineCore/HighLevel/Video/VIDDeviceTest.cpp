// The video device over a test camera: its consumers and when the capture runs, the capture
// texture's size, the pixel map refresh at the capture rate, Reset; and the kernel's device on a
// machine without a camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "tests/EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapFixture.h"
#include "tests/support/FakeVideoSource.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::FakeVideoSource;
using Test::RedCornerFrame;
namespace Glue = Platform::Linux;

class VIDDeviceTest : public PixelMapTestBase {};

TEST_F(VIDDeviceTest, ListsTheCameraAndStartsNothingWhenItIsBusy) {
    FakeVideoSource camera;
    camera.bBusy = true;
    VIDDevice device;
    ASSERT_EQ(device.GetCaps()->iDeviceCount, 1);
    EXPECT_STREQ(device.GetDeviceName(0), "Test Camera");
    EXPECT_EQ(device.GetDeviceName(1), nullptr);
    PixelMapHolder map = NewMap(8, 8);
    EXPECT_FALSE(device.CaptureToTextureAddRef());
    EXPECT_FALSE(device.CaptureToPixelMapStart(map.get()));
    EXPECT_EQ(device.GetTextureUserCount(), 0u);
    EXPECT_EQ(device.CaptureGetPixelMap(), nullptr);
    EXPECT_FALSE(device.IsCapturing());
}

// The texture is a power of two above each side of the frame; one at least as large stays.
TEST_F(VIDDeviceTest, TheCaptureTextureIsAPowerOfTwoAboveTheFrameAndAtLeastAsLargeStays) {
    struct Case {
        u16 iWidth, iHeight, iTextureWidth, iTextureHeight;
    };
    const Case cases[] = {{640, 480, 1024, 512}, {320, 240, 512, 256}, {256, 1, 512, 2}};
    for (const Case& c : cases) {
        FakeVideoSource camera;
        VIDDevice device;
        EXPECT_EQ(device.CaptureGetTexture(), nullptr);
        device.CaptureSetDesiredWidth(c.iWidth);
        device.CaptureSetDesiredHeight(c.iHeight);
        ASSERT_TRUE(device.CaptureToTextureAddRef());
        EXPECT_EQ(camera.iWidth, c.iWidth);
        camera.Deliver(RedCornerFrame(Glue::kVideoFrameFormatBGRA32, c.iWidth, c.iHeight));
        GFXTexture* texture = device.CaptureGetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.iTextureWidth);
        EXPECT_EQ(texture->GetHeight(), c.iTextureHeight);
        EXPECT_EQ(device.CaptureGetTexture(), texture);
        device.CaptureToTextureRelease();
        EXPECT_FALSE(camera.IsRunning());
    }

    // A camera that now gives 320 x 240 frames keeps the 1024 x 512 texture.
    FakeVideoSource camera;
    VIDDevice device;
    device.CaptureSetDesiredWidth(640);
    device.CaptureSetDesiredHeight(480);
    ASSERT_TRUE(device.CaptureToTextureAddRef());
    GFXTexture* texture = device.CaptureGetTexture();
    ASSERT_NE(texture, nullptr);
    Glue::VideoCapture_InternalCaptureStop();
    ASSERT_TRUE(Glue::VideoCapture_InternalCaptureStart(0, 320, 240, 15));
    EXPECT_EQ(device.CaptureGetTexture(), texture);
    EXPECT_EQ(texture->GetWidth(), 1024);
}

// Two HUD users of the texture and a pixel map, stopped in every order: the capture runs until the
// last of them goes.
TEST_F(VIDDeviceTest, TheCaptureRunsUntilTheLastConsumerGoesInAnyOrder) {
    std::vector<int> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        FakeVideoSource camera;
        VIDDevice device;
        PixelMapHolder map = NewMap(8, 8);
        ASSERT_TRUE(device.CaptureToTextureAddRef());
        ASSERT_TRUE(device.CaptureToPixelMapStart(map.get()));
        ASSERT_TRUE(device.CaptureToTextureAddRef());
        EXPECT_EQ(camera.iStarts, 1);
        EXPECT_EQ(device.GetTextureUserCount(), 2u);
        for (size_t step = 0; step < order.size(); ++step) {
            EXPECT_TRUE(camera.IsRunning());
            if (order[step] == 2)
                device.CaptureToPixelMapStop();
            else
                device.CaptureToTextureRelease();
        }
        EXPECT_FALSE(camera.IsRunning());
        EXPECT_FALSE(device.IsCapturing());
        EXPECT_EQ(device.GetTextureUserCount(), 0u);
        EXPECT_EQ(device.CaptureGetPixelMap(), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(VIDDeviceTest, ResetDropsThePixelMapKeepsACaptureTheHUDUsesAndRestoresTheRequest) {
    FakeVideoSource camera;
    VIDDevice device;
    PixelMapHolder map = NewMap(8, 8);
    device.CaptureSetDesiredWidth(640);
    device.CaptureSetDesiredHeight(480);
    device.CaptureSetDesiredRate(30);
    device.CaptureSetDesiredDevice(2);
    device.CaptureSetHorizontalFlip(false);
    ASSERT_TRUE(device.CaptureToTextureAddRef());
    ASSERT_TRUE(device.CaptureToPixelMapStart(map.get()));
    // The device cannot change under a running capture.
    device.CaptureSetDesiredDevice(5);
    EXPECT_EQ(device.CaptureGetDesiredDevice(), 2);

    EXPECT_FALSE(device.Reset());
    EXPECT_EQ(device.CaptureGetPixelMap(), nullptr);
    EXPECT_TRUE(camera.IsRunning());
    EXPECT_EQ(device.GetTextureUserCount(), 1u);
    EXPECT_EQ(device.CaptureGetDesiredWidth(), 320);
    EXPECT_EQ(device.CaptureGetDesiredHeight(), 240);
    EXPECT_EQ(device.CaptureGetDesiredRate(), 15);
    EXPECT_EQ(device.CaptureGetDesiredDevice(), 0);
    EXPECT_FALSE(device.CaptureGetHorizontalFlip());

    // With only a pixel map, Reset ends the capture.
    device.CaptureToTextureRelease();
    ASSERT_TRUE(device.CaptureToPixelMapStart(map.get()));
    device.Reset();
    EXPECT_FALSE(camera.IsRunning());
}

// At rate 1 (what 0 becomes) the pixel map takes a frame at most once a second; a frame larger
// than the map is never copied. The red top-left pixel lands mirrored in the last row.
TEST_F(VIDDeviceTest, ThePixelMapTakesTheLatestFrameAtMostOncePerPeriod) {
    // The device's period runs on the real clock: what must not happen within a period is checked
    // only when this thread got there within it, as a loaded machine may hold it back for longer.
    using Clock = std::chrono::steady_clock;
    const std::chrono::seconds period(1);
    FakeVideoSource camera;
    const Clock::time_point made = Clock::now();
    VIDDevice device;
    device.CaptureSetDesiredRate(0);
    EXPECT_EQ(device.CaptureGetDesiredRate(), 1);
    device.CaptureSetDesiredWidth(4);
    device.CaptureSetDesiredHeight(3);
    PixelMapHolder map = NewMap(8, 8);
    ASSERT_TRUE(device.CaptureToPixelMapStart(map.get()));
    EXPECT_EQ(camera.iRate, 1);
    const std::vector<u32> blank = Canvas(*map);
    camera.Deliver(RedCornerFrame(Glue::kVideoFrameFormatBGRA32, 4, 3));
    device.Update();
    if (Clock::now() - made < period) EXPECT_EQ(Canvas(*map), blank);

    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    const Clock::time_point taken = Clock::now();
    device.Update();
    EXPECT_EQ(map->GetPixel(3, 2), Px(255, 0, 0, 200));
    EXPECT_EQ(map->GetPixel(0, 2), Px(0, 0, 255, 255));
    EXPECT_EQ(map->GetPixel(4, 2), blank[4 + 2 * 8]);
    const std::vector<u32> first = Canvas(*map);
    // The next frame waits for the next second.
    camera.Deliver(RedCornerFrame(Glue::kVideoFrameFormatRGB24, 4, 3));
    device.Update();
    if (Clock::now() - taken < period) EXPECT_EQ(Canvas(*map), first);
    device.CaptureToPixelMapStop();

    // A capture larger than the map leaves it as it is.
    device.CaptureSetDesiredRate(255);
    device.CaptureSetDesiredWidth(16);
    device.CaptureSetDesiredHeight(3);
    PixelMapHolder small = NewMap(8, 8);
    ASSERT_TRUE(device.CaptureToPixelMapStart(small.get()));
    camera.Deliver(RedCornerFrame(Glue::kVideoFrameFormatBGRA32, 16, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device.Update();
    EXPECT_EQ(Canvas(*small), blank);

    // A map without pixels is taken, with nothing to copy into.
    PixelMapHolder empty = NewMap(0, 0);
    EXPECT_TRUE(device.CaptureToPixelMapStart(empty.get()));
    EXPECT_EQ(device.CaptureGetPixelMap(), empty.get());
    device.Update();
}

// The kernel's device on a machine without a camera (skipped where one is plugged in).
TEST_F(VIDDeviceTest, WithoutACameraNothingStarts) {
    for (int i = 0; i < 64; ++i) {
        if (std::filesystem::exists("/dev/video" + std::to_string(i))) GTEST_SKIP() << "a camera is present";
    }
    VIDDevice* device = Kernel::GetInstance()->GetVIDDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetCaps()->iDeviceCount, 0);
    PixelMapHolder map = NewMap(8, 8);
    EXPECT_FALSE(device->CaptureToTextureAddRef());
    EXPECT_FALSE(device->CaptureToPixelMapStart(map.get()));
    u16 width = 7, height = 7;
    EXPECT_FALSE(device->CaptureGetImageSize(width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(device->CaptureGetTexture(), nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
