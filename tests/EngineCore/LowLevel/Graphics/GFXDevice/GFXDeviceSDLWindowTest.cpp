// The player's window on a real display. Disabled: it is run by hand where a display exists (see
// the README), since test machines have none.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxSDLWindow.h"

namespace Velmora {
namespace EngineCore {
namespace {

// A pixel near the bottom left corner, inside the window whether or not a window manager has
// resized it to the display yet.
u32 ReadCorner() {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
}

// Lets the window system map the window or take it to its new size: until then its pixels are
// not the context's to read.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Shows each colour for half a second, checking that the window's back buffer holds it.
void ShowColours(GFXDeviceContext* context) {
    Settle();
    for (const u32 colour : {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu}) {
        context->Clear(true, false, false, GFXColor(colour), true, true, true, true);
        EXPECT_EQ(ReadCorner(), colour);
        context->Swap();
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// SDL's video driver: the test means something only when it talks to a real display.
class VideoDriver {
public:
    VideoDriver() : bStarted(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoDriver() {
        if (bStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool IsStarted() const { return bStarted; }
    std::string GetName() const {
        const char* name = bStarted ? SDL_GetCurrentVideoDriver() : nullptr;
        return name ? name : "";
    }

private:
    bool bStarted;
};

TEST(GFXDeviceSDLWindow, DISABLED_OpensOnTheDisplayGoesFullScreenAndBack) {
    const VideoDriver video;
    ASSERT_TRUE(video.IsStarted()) << "SDL's video does not start: " << SDL_GetError();
    const std::string driver = video.GetName();
    std::printf("SDL video driver: %s\n", driver.c_str());
    // These two draw nowhere: no window would ever appear.
    if (driver == "offscreen" || driver == "dummy") GTEST_SKIP() << "SDL's video driver '" << driver << "' has no display";
    Platform::Linux::SDLWindowSource source("Velmora window check");
    GFXDevice device;
    ASSERT_TRUE(device.Init(100, 100, 640, 360, false, true, 4, false, &source, false, false, false, false));
    GFXRenderTarget* target = device.GetMainRenderTarget();
    ASSERT_NE(target->pWindow, nullptr);
    std::printf("Multisampled window: %s\n", device.oInput.bMultisamplingActive ? "yes" : "no");
    ShowColours(target->pMainContext);
    EXPECT_TRUE(device.SetSwapInterval(0));
    ASSERT_TRUE(device.SwitchToFullScreen(0, 0));
    std::printf("Full screen: %d x %d\n", target->pMainContext->iWidth, target->pMainContext->iHeight);
    ShowColours(target->pMainContext);
    EXPECT_TRUE(device.SwitchToWindowed());
    EXPECT_EQ(target->pMainContext->iWidth, 640);
    ShowColours(target->pMainContext);
    EXPECT_TRUE(device.Shutdown());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
