/*
 * Checks how the OpenGL device gets its window, switches to full screen and back, and sets the
 * swap interval. A fake window source stands in for the window system: it accepts sample counts up
 * to a given limit and records the counts tried and the window calls made, which the tests compare
 * in exact order. One test calls the window creation function directly, the fixture tests go
 * through the device's Init, and the last ones run the device with no source at all. Since the
 * record keeps growing, tests clear it before the step they want to look at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Window.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/FakeGLWindowSource.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Platform::Linux::DisplayMode;
using Platform::Linux::GLWindow;
using Platform::Linux::GLWindowRequest;
using Platform::Linux::WindowRect;
using Test::FakeWindowSource;

// Errors of the log, as "category:text".
std::vector<std::string>& Errors() {
    // Static, because RecordError is a plain function and has no other way to reach the list.
    static std::vector<std::string> errors;
    return errors;
}
void RecordError(int category, const char* text) { Errors().push_back(std::to_string(category) + ":" + text); }

// One row of the fallback table: the taps asked for, the most samples the source grants, and what
// must come out. A maximum of -1 refuses even a window without multisampling.
struct FallbackCase {
    u8 iTaps;
    int iMaxSamples;
    std::vector<unsigned> aExpectedTries;
    bool bMade;
    u8 iExpectedFlag;
};

TEST(GFXDeviceGLWindow, MultisamplingFallsBackFromTheTapsAskedFor) {
    // With 4 taps and a limit of 2, the try with 4 is refused and the one with 2 succeeds, so the
    // flag is 1. Falling all the way to 0 samples still makes a window, but the flag is 0. Taps of
    // 3 or 1 are not rounded to a nearby count: they go straight to 0 samples.
    const FallbackCase cases[] = {
        {4, 8, {4}, true, 1}, {4, 2, {4, 2}, true, 1}, {4, 0, {4, 2, 0}, true, 0},
        {2, 4, {2}, true, 1}, {2, 0, {2, 0}, true, 0}, {3, 8, {0}, true, 0},
        {1, 8, {0}, true, 0}, {0, 8, {0}, true, 0},    {4, -1, {4, 2, 0}, false, 0},
    };
    Log::SetErrorCallback(RecordError);
    for (const FallbackCase& test : cases) {
        Errors().clear();
        FakeWindowSource source(test.iMaxSamples);
        // 7 is neither of the expected results, so the check on the flag also proves that it is
        // written when no window is made.
        u8 flag = 7;
        const GLWindowRequest request = {0, 0, 32, 16, 99};
        GLWindow* window = GFXDeviceGL_CreateWindow(source, request, test.iTaps, flag);
        const std::string name = "taps " + std::to_string(test.iTaps) + ", at most " + std::to_string(test.iMaxSamples);
        EXPECT_EQ(source.aTriedSamples, test.aExpectedTries) << name;
        EXPECT_EQ(window != nullptr, test.bMade) << name;
        EXPECT_EQ(flag, test.iExpectedFlag) << name;
        if (window) {
            // The search stops at the first count that works, so the last one tried is the one the
            // window has.
            EXPECT_EQ(window->GetSampleCount(), source.aTriedSamples.back()) << name;
        }
        // Refused tries along the way report no error; the one message comes when the last try has
        // failed too.
        const std::vector<std::string> expectedErrors =
            test.bMade ? std::vector<std::string>()
                       : std::vector<std::string>{"2:Could not find valid window pixel format"};
        EXPECT_EQ(Errors(), expectedErrors) << name;
        Platform::Linux::DestroyGLContext(window);
    }
    // The callback outlives this test unless it is taken out, and later tests would then write
    // into the list.
    Log::SetErrorCallback(nullptr);
}

// The environment variable is declared first, so it is set before the device is constructed and
// restored after the device is destroyed.
class GFXDeviceWindow : public ::testing::Test {
protected:
    GFXDeviceWindow() : oVideo("SDL_VIDEODRIVER", "dummy") {}
    // Runs after each test of the fixture, including the one where Init fails and the one that has
    // already called Shutdown, so Shutdown has to accept a repeated call.
    ~GFXDeviceWindow() override {
        Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        oDevice.Shutdown();
    }

    // Left 30, top 10, 320 wide and 200 high. The full-screen test relies on these numbers when it
    // checks the restored rectangle.
    bool Start(FakeWindowSource* source, u8 taps = 4) {
        return oDevice.Init(30, 10, 320, 200, false, true, taps, false, source, false, false, false, false);
    }
    GFXDeviceContext* Context() { return oDevice.GetMainRenderTarget()->pMainContext; }

    Velmora::Test::ScopedEnvironment oVideo;
    Velmora::Test::LogRecorder oLog;
    GFXDevice oDevice;
};

TEST_F(GFXDeviceWindow, TheWindowComesFromTheSourceWithItsSamplesVsyncAndABlackFrame) {
    FakeWindowSource source(2);
    ASSERT_TRUE(Start(&source));
    EXPECT_EQ(source.aTriedSamples, (std::vector<unsigned>{4, 2}));
    EXPECT_EQ(oDevice.oInput.bMultisamplingActive, 1);
    GFXRenderTarget* target = oDevice.GetMainRenderTarget();
    EXPECT_EQ(target->pCreationWindow, &source);
    ASSERT_NE(target->pWindow, nullptr);
    // The pointer goes back to GLWindow first and then to its GLContext part, because that second
    // conversion may shift the address, and the context holds the shifted one.
    EXPECT_EQ(static_cast<Platform::Linux::GLContext*>(static_cast<GLWindow*>(target->pWindow)),
              Context()->pActiveGLContext);
    // Nothing else may reach the source during Init: one swap interval, then one swap that
    // presents the first frame.
    EXPECT_EQ(source.aCalls, (std::vector<std::string>{"SetSwapInterval 1", "Swap"}));
    const std::vector<std::string> lines = oLog.Get();
    const auto created = std::find(lines.begin(), lines.end(), "2:Created window render target : 320x200");
    ASSERT_NE(created, lines.end());
    // The separator and the threading line must stand directly before the creation line, so a
    // message logged in between fails the test.
    EXPECT_EQ(*(created - 1), "2:--------------------------------------------");
    EXPECT_EQ(*(created - 2), "2:GL context multi-threading enabled : No");
    EXPECT_TRUE(oDevice.IsInitialized());
}

TEST_F(GFXDeviceWindow, ASourceWithoutAnyFormatLeavesNoDevice) {
    // With -1 the source refuses both the 2 samples asked for and the fallback to 0, so Init has
    // to fail and leave no render target behind.
    FakeWindowSource source(-1);
    EXPECT_FALSE(Start(&source, 2));
    EXPECT_EQ(source.aTriedSamples, (std::vector<unsigned>{2, 0}));
    EXPECT_TRUE(oLog.Has("2:Could not create 3D window"));
    EXPECT_FALSE(oDevice.IsInitialized());
    EXPECT_EQ(oDevice.oInput.pWindowRenderTarget, nullptr);
}

TEST_F(GFXDeviceWindow, FullScreenAndBackKeepTheWindowBelowTheTopBar) {
    FakeWindowSource source(0);
    ASSERT_TRUE(Start(&source));
    EXPECT_EQ(oDevice.oInput.bMultisamplingActive, 0);
    // Before any switch, going windowed changes nothing.
    source.aCalls.clear();
    EXPECT_TRUE(oDevice.SwitchToWindowed());
    EXPECT_TRUE(source.aCalls.empty());

    // 0 x 0 asks for the display's own size; the surface takes the size of the mode chosen.
    EXPECT_TRUE(oDevice.SwitchToFullScreen(0, 0));
    EXPECT_EQ(source.aCalls, (std::vector<std::string>{"SetFullScreen 1280x1024", "Swap"}));
    EXPECT_TRUE(oDevice.GetFullScreenState());
    EXPECT_EQ(Context()->iWidth, 1280);
    EXPECT_EQ(Context()->iHeight, 1024);
    source.aCalls.clear();
    // Already in full screen, a request for another size succeeds without touching the window, so
    // the 1280x1024 mode stays.
    EXPECT_TRUE(oDevice.SwitchToFullScreen(640, 480));
    EXPECT_TRUE(source.aCalls.empty());

    // The window stood at top 10 with a height of 200: it comes back at 21, as high as before.
    EXPECT_TRUE(oDevice.SwitchToWindowed());
    // The rectangle reads top, left, bottom, right: 21 + 200 = 221 and 30 + 320 = 350.
    EXPECT_EQ(source.aCalls, (std::vector<std::string>{"SetWindowed", "SetContentRect 21 30 221 350", "Swap"}));
    EXPECT_FALSE(oDevice.GetFullScreenState());
    EXPECT_EQ(Context()->iWidth, 320);
    EXPECT_EQ(Context()->iHeight, 200);

    // A size no mode covers leaves the window as it was.
    source.aCalls.clear();
    EXPECT_FALSE(oDevice.SwitchToFullScreen(4000, 3000));
    // The request reaches the source and is refused there; no swap follows, and the context keeps
    // its old size.
    EXPECT_EQ(source.aCalls, (std::vector<std::string>{"SetFullScreen 4000x3000"}));
    EXPECT_FALSE(oDevice.GetFullScreenState());
    EXPECT_EQ(Context()->iWidth, 320);
}

TEST_F(GFXDeviceWindow, ShutdownLeavesFullScreenFirst) {
    FakeWindowSource source(0);
    ASSERT_TRUE(Start(&source));
    ASSERT_TRUE(oDevice.SwitchToFullScreen(640, 480));
    source.aCalls.clear();
    EXPECT_TRUE(oDevice.Shutdown());
    ASSERT_FALSE(source.aCalls.empty());
    // Just the first call is fixed; what the rest of the shutdown sends to the window is left
    // open.
    EXPECT_EQ(source.aCalls[0], "SetWindowed");
}

TEST_F(GFXDeviceWindow, SwapIntervalIsClampedAndReachesTheWindow) {
    FakeWindowSource source(0);
    ASSERT_TRUE(Start(&source));
    source.aCalls.clear();
    // Intervals are held to 0 through 4: 7 becomes 4 and -3 becomes 0.
    EXPECT_TRUE(oDevice.SetSwapInterval(7));
    EXPECT_EQ(oDevice.oInput.iSwapInterval, 4);
    EXPECT_TRUE(oDevice.SetSwapInterval(0));
    EXPECT_EQ(oDevice.oInput.iSwapInterval, 0);
    EXPECT_TRUE(oDevice.SetSwapInterval(-3));
    // The clamped -3 is sent although the interval is already 0, so an unchanged value is not
    // filtered out.
    EXPECT_EQ(source.aCalls, (std::vector<std::string>{"SetSwapInterval 4", "SetSwapInterval 0", "SetSwapInterval 0"}));
    // Without swap control nothing reaches the window, and it still succeeds.
    source.aCalls.clear();
    oDevice.oCaps.bSwapIntervalControl = 0;
    EXPECT_TRUE(oDevice.SetSwapInterval(2));
    EXPECT_EQ(oDevice.oInput.iSwapInterval, 2);
    EXPECT_TRUE(source.aCalls.empty());
}

TEST(GFXDeviceSwapInterval, TheNullDriverStoresTheIntervalAndFails) {
    Velmora::Test::ScopedEnvironment video("SDL_VIDEODRIVER", "dummy");
    Velmora::Test::LogRecorder log;
    GFXDevice device;
    // Before Init there is no driver to pass the interval to, so the call fails, yet the value is
    // kept.
    EXPECT_FALSE(device.SetSwapInterval(3));
    EXPECT_EQ(device.oInput.iSwapInterval, 3);
    // The last argument, true in this test alone, selects the driver without a window.
    ASSERT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    EXPECT_FALSE(device.SetSwapInterval(9));
    // The clamp from 9 to 4 takes place even though the call reports failure.
    EXPECT_EQ(device.oInput.iSwapInterval, 4);
    // No window to fill the display with.
    EXPECT_FALSE(device.SwitchToFullScreen(0, 0));
    EXPECT_FALSE(device.SwitchToWindowed());
}

// The headless target as the window of the OpenGL device: it clears to opaque black when made,
// then draws what the device context clears it to.
TEST(GFXDeviceHeadlessWindow, RendersAndReadsBackAClearedFrame) {
    Velmora::Test::ScopedEnvironment video("SDL_VIDEODRIVER", "dummy");
    Velmora::Test::LogRecorder log;
    GFXDevice device;
    // No source is given and the last argument is false, so the OpenGL device makes its own
    // off-screen target.
    ASSERT_TRUE(device.Init(0, 0, 16, 8, false, true, 0, false, nullptr, false, false, false, false));
    GFXRenderTarget* target = device.GetMainRenderTarget();
    EXPECT_EQ(target->pCreationWindow, nullptr);
    ASSERT_NE(target->pWindow, nullptr);
    const auto readPixel = [](int x, int y) {
        // The starting bytes would give 0x01020304, which matches none of the expected colours, so
        // a read that writes nothing is noticed.
        GLubyte rgba[4] = {1, 2, 3, 4};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Red goes into the highest byte and alpha into the lowest, the order in which the
        // GFXColor below is written.
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    };
    // (15, 7) is the last pixel of the 16 x 8 target, and 0x000000FF is black with full alpha.
    EXPECT_EQ(readPixel(15, 7), 0x000000FFu);
    GFXDeviceContext* context = target->pMainContext;
    context->Clear(true, false, false, GFXColor(0x3380CCFFu), true, true, true, true);
    context->Swap();
    // Read after Swap, so the swap must leave the frame readable. Two opposite corners show that
    // the clear covered the whole target.
    EXPECT_EQ(readPixel(0, 0), 0x3380CCFFu);
    EXPECT_EQ(readPixel(15, 7), 0x3380CCFFu);
    // The off-screen target has no display to fill.
    EXPECT_FALSE(device.SwitchToFullScreen(0, 0));
    EXPECT_FALSE(device.GetFullScreenState());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
