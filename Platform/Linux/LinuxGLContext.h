// What the engine draws into: an OpenGL context with its surface, the desktop window that is
// such a context, and the source that makes windows. The off-screen surface of headless runs
// and the SDL window of the player both answer to it.
#pragma once

#include "Platform/Linux/LinuxDisplay.h"

namespace Velmora {
namespace Platform {
namespace Linux {

// An OpenGL context with the surface it draws into. Made current, released and destroyed through
// the functions of LinuxGL.h, which know which context is current on the calling thread.
struct GLContext {
    virtual ~GLContext() = default;
    // Makes the context current on the calling thread.
    virtual bool MakeCurrent() = 0;
    // Leaves the calling thread, on which this context is current, without a context.
    virtual bool ReleaseCurrent() = 0;
    // Presents the back buffer.
    virtual bool Swap() = 0;
    // Frames to wait for at each swap, 0 for none; this context must be current.
    virtual bool SetSwapInterval(int interval) = 0;
    // The address of a GL function of this context's library; null when unknown.
    virtual void* GetProcAddress(const char* name) = 0;
};

// A window's client area in desktop pixels.
struct WindowRect {
    int iTop;
    int iLeft;
    int iBottom;
    int iRight;
};

// A window with its GL context; the same context draws in it windowed and full screen.
struct GLWindow : GLContext {
    // The samples per pixel of its multisampled format, 0 without multisampling.
    virtual unsigned GetSampleCount() const = 0;
    virtual bool GetContentRect(WindowRect& rect) const = 0;
    virtual bool SetContentRect(const WindowRect& rect) = 0;
    // The desktop mode of the display the window is on; false without a display.
    virtual bool GetDisplayMode(DisplayMode& mode) const = 0;
    // Switches the display to its mode closest to width x height and fills it with the window,
    // giving the mode chosen; false, with nothing changed, when no mode suits.
    virtual bool SetFullScreen(unsigned width, unsigned height, DisplayMode& chosen) = 0;
    // Back to a window on the desktop, the display back in its desktop mode.
    virtual bool SetWindowed() = 0;
};

struct GLWindowRequest {
    int iX;
    int iY;
    unsigned iWidth;
    unsigned iHeight;
    // 0 for a single-sampled format, else the samples per pixel it must have at least.
    unsigned iSamples;
};

// Makes windows of 8-bit RGBA with a 24-bit depth and 8-bit stencil buffer, double buffered.
class GLWindowSource {
public:
    virtual ~GLWindowSource() = default;
    // A new window with its context current; null, with the reason in error when given, when the
    // format or the window cannot be had.
    virtual GLWindow* CreateGLWindow(const GLWindowRequest& request, const char** error) = 0;
};

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
