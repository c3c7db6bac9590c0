// The "video" package through both twins over the kernel's video device with a fake camera: the
// request's limits, the camera list, capture into the pixel map "Canvas" read back with the
// "pixelmap" package, and the answers without a camera.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/support/FakeVideoSource.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace VideoTest {

// Script calls go in through the exposed packages, and the result is then read straight from the
// video device in C++, so a setter is not vouched for by its own getter. The device belongs to the
// kernel singleton and outlives a test, so SetUp refreshes its camera list and TearDown puts its
// settings back.
class AIScriptAPI_VideoTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Video::oInstance);
        Expose(AIScriptAPI_PixelMap::oInstance);
        pMap = LoadCanvasPixelMap(oFolder);
        ASSERT_NE(pMap, nullptr);
        // A fatal assertion above returns from SetUp and skips the test body, but TearDown still
        // runs, hence its null check on pMap.
        Device().UpdateCaps();
    }
    // Reset comes before the map is released because the device may still hold it as its capture
    // target. A test's local camera is destroyed by now, so UpdateCaps lists the devices without
    // it.
    void TearDown() override {
        Device().Reset();
        Device().CaptureSetHorizontalFlip(true);
        Device().UpdateCaps();
        if (pMap) pMap->Release();
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
        NativeTwinHarness::TearDown();
    }
    static VIDDevice& Device() { return *Kernel::GetInstance()->GetVIDDevice(); }

    // Reference owned by the fixture and released in TearDown; tests also compare its address with
    // the device's capture target.
    GFXPixelMap* pMap = nullptr;
};

TEST(AIScriptAPI_VideoRowsTest, TwelveFunctionsAndNoConstants) {
    ExpectPackageShape(AIScriptAPI_Video::oInstance, "video",
                       {{"getCaptureDeviceCount", "nCount", "", 0},
                        {"getCaptureDeviceNameAt", "sName", "nIndex", 0},
                        {"setActiveCaptureDevice", "", "nIndex", 0},
                        {"startCaptureToPixelMap", "bOK", "sPixelMapName", 0},
                        {"stopCapture", "", "", 0},
                        {"getCaptureWidth", "nWidth", "", 0},
                        {"getCaptureHeight", "nHeight", "", 0},
                        {"getCaptureHorizontalFlip", "bFlip", "", 0},
                        {"setCaptureWidth", "", "nWidth", 0},
                        {"setCaptureHeight", "", "nHeight", 0},
                        {"setCaptureRate", "", "nRate", 0},
                        {"setCaptureHorizontalFlip", "", "bFlip", 0}},
                       {});
}

// Each row through both twins (which must agree), then what the device holds.
TEST_F(AIScriptAPI_VideoTest, EdgeCasesThroughBothTwins) {
    // The camera has to exist before UpdateCaps, or the count row below would not find its one
    // device.
    FakeVideoSource camera;
    Device().UpdateCaps();
    // szResults is the number of results, a colon, then type=value. Sizes are held to 0..1024 and
    // rates to 1..60: 2000 gives 1024, NaN gives 0, '640.9' is cut to 640. Device indices wrap at
    // 256, so 258 selects 2 and 256 names camera 0. The width and height getters report the
    // captured size, 0 here, not the desired 320 by 240.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
        const char* szHeld;  // "width,height,rate,device,flip" after the call
    } cases[] = {
        {"video.setCaptureWidth", "2000", "0:", "1024,240,15,0,1"},
        {"video.setCaptureWidth", "-5", "0:", "0,240,15,0,1"},
        {"video.setCaptureWidth", "0/0", "0:", "0,240,15,0,1"},
        {"video.setCaptureWidth", "'640.9'", "0:", "640,240,15,0,1"},
        {"video.setCaptureHeight", "1e9", "0:", "320,1024,15,0,1"},
        {"video.setCaptureRate", "0", "0:", "320,240,1,0,1"},
        {"video.setCaptureRate", "-7", "0:", "320,240,1,0,1"},
        {"video.setCaptureRate", "90", "0:", "320,240,60,0,1"},
        {"video.setActiveCaptureDevice", "258", "0:", "320,240,15,2,1"},
        {"video.setCaptureHorizontalFlip", "false", "0:", "320,240,15,0,0"},
        {"video.getCaptureHorizontalFlip", "", "1: boolean=true", "320,240,15,0,1"},
        {"video.getCaptureDeviceCount", "", "1: number=1", "320,240,15,0,1"},
        {"video.getCaptureDeviceNameAt", "256", "1: string=Test Camera", "320,240,15,0,1"},
        {"video.getCaptureDeviceNameAt", "1", "1: string=", "320,240,15,0,1"},
        {"video.startCaptureToPixelMap", "'Missing'", "1: boolean=false", "320,240,15,0,1"},
        {"video.getCaptureWidth", "", "1: number=0", "320,240,15,0,1"},
        {"video.getCaptureHeight", "", "1: number=0", "320,240,15,0,1"},
    };
    for (const auto& c : cases) {
        for (bool native : {false, true}) {
            // Reset before each run, not each row: otherwise the native twin would start from the
            // value the script twin had just set, and would pass even if it did nothing.
            Device().Reset();
            Device().CaptureSetHorizontalFlip(true);
            const TwinOutcome outcome =
                native ? RunNative(c.szFunction, c.szArguments) : RunScript(c.szFunction, c.szArguments);
            EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << "(" << c.szArguments << ") native " << native;
            const std::string held = std::to_string(Device().CaptureGetDesiredWidth()) + "," +
                                     std::to_string(Device().CaptureGetDesiredHeight()) + "," +
                                     std::to_string(Device().CaptureGetDesiredRate()) + "," +
                                     std::to_string(Device().CaptureGetDesiredDevice()) + "," +
                                     std::to_string(Device().CaptureGetHorizontalFlip());
            EXPECT_EQ(held, c.szHeld) << c.szFunction << "(" << c.szArguments << ") native " << native;
        }
    }
    // The only row that asks for a capture names a missing pixel map, so nothing may be running.
    EXPECT_FALSE(Device().IsCapturing());
}

// The camera's red top-left pixel lands mirrored in the last captured row (rows go bottom up).
TEST_F(AIScriptAPI_VideoTest, TheCameraReachesThePixelMap) {
    FakeVideoSource camera;
    Device().UpdateCaps();
    // The size and rate are requested before the start, and the getters then report the 4x3
    // actually captured.
    EXPECT_EQ(Run("video.setCaptureWidth(4) video.setCaptureHeight(3) video.setCaptureRate(60)"
                  " trace = tostring(video.startCaptureToPixelMap('Canvas')) .. ' ' .. video.getCaptureWidth()"
                  " .. 'x' .. video.getCaptureHeight()"),
              "true 4x3");
    EXPECT_EQ(Device().CaptureGetPixelMap(), pMap);
    EXPECT_EQ(camera.iWidth, 4);
    camera.Deliver(RedCornerFrame(Glue::kVideoFrameFormatBGRA32, 4, 3));
    // 40 ms is longer than a frame interval at the requested rate of 60 (about 17 ms), but shorter
    // than one at the default 15 (about 67 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Device().Update();
    // In a 4x3 frame the top-left pixel mirrors from x 0 to x 3, and the top row is y 2 when rows
    // go bottom up, so red is expected at (3, 2). Blue at (0, 2) rules out an unmirrored copy.
    const char* read =
        "local h = pixelmap.getResourceHandle('Canvas') local function px(x, y) local r, g, b, a = pixelmap.getPixel(h, x, y)"
        " return r .. ',' .. g .. ',' .. b .. ',' .. a end trace = px(3, 2) .. ' ' .. px(0, 2) .. ' ' .. px(0, 0)";
    EXPECT_EQ(Run(read), "255,0,0,200 0,0,255,255 0,0,255,255");
    // Stopping also clears the target, so the device no longer points at the map.
    EXPECT_EQ(Run("video.stopCapture() trace = video.getCaptureWidth()"), "0");
    EXPECT_EQ(Device().CaptureGetPixelMap(), nullptr);
    EXPECT_FALSE(Device().IsCapturing());
}

TEST_F(AIScriptAPI_VideoTest, WithoutACameraNothingStarts) {
    FakeVideoSource camera;
    // Set before UpdateCaps, which then finds no device although the source object exists.
    camera.bPresent = false;
    Device().UpdateCaps();
    EXPECT_EQ(RunTwins("video.getCaptureDeviceCount", "").sResults, "1: number=0");
    EXPECT_EQ(RunTwins("video.getCaptureDeviceNameAt", "0").sResults, "1: string=");
    // "Canvas" does exist, so the refusal comes from the absent camera and not from the name,
    // unlike the 'Missing' row above.
    EXPECT_EQ(RunTwins("video.startCaptureToPixelMap", "'Canvas'").sResults, "1: boolean=false");
    EXPECT_EQ(Device().CaptureGetPixelMap(), nullptr);
}

}  // namespace VideoTest
