// A window source that stands for a desktop in tests: its windows draw through a real off-screen
// context and write down what they are asked to do.
#pragma once

#include <string>
#include <vector>

#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace Test {

using Platform::Linux::DisplayMode;
using Platform::Linux::GLWindow;
using Platform::Linux::GLWindowRequest;
using Platform::Linux::WindowRect;

// A window source standing for a desktop: it offers formats of at most iMaxSamples samples (-1:
// none at all), a desktop of 1280 x 1024 with the modes of aModes, and writes what its windows
// are asked to do in one list. Its windows draw through a real off-screen context.
class FakeWindowSource : public Platform::Linux::GLWindowSource {
public:
    explicit FakeWindowSource(int maxSamples) : iMaxSamples(maxSamples) {}

    GLWindow* CreateGLWindow(const GLWindowRequest& request, const char** error) override;

    int iMaxSamples;
    std::vector<unsigned> aTriedSamples;
    std::vector<DisplayMode> aModes = {{640, 480, 32, 60, true, false}, {1280, 1024, 32, 60, true, false}};
    std::vector<std::string> aCalls;
};

class FakeWindow : public GLWindow {
public:
    FakeWindow(FakeWindowSource& source, GLWindow* surface, unsigned samples, const WindowRect& rect)
        : oSource(source), pSurface(surface), iSamples(samples), oRect(rect) {}
    ~FakeWindow() override { Platform::Linux::DestroyGLContext(pSurface); }

    bool MakeCurrent() override { return pSurface->MakeCurrent(); }
    bool ReleaseCurrent() override { return pSurface->ReleaseCurrent(); }
    bool Swap() override {
        oSource.aCalls.push_back("Swap");
        return pSurface->Swap();
    }
    bool SetSwapInterval(int interval) override {
        oSource.aCalls.push_back("SetSwapInterval " + std::to_string(interval));
        return true;
    }
    void* GetProcAddress(const char* name) override { return pSurface->GetProcAddress(name); }
    unsigned GetSampleCount() const override { return iSamples; }
    bool GetContentRect(WindowRect& rect) const override {
        rect = oRect;
        return true;
    }
    bool SetContentRect(const WindowRect& rect) override {
        oRect = rect;
        oSource.aCalls.push_back("SetContentRect " + std::to_string(rect.iTop) + " " + std::to_string(rect.iLeft) +
                                 " " + std::to_string(rect.iBottom) + " " + std::to_string(rect.iRight));
        return true;
    }
    bool GetDisplayMode(DisplayMode& mode) const override {
        mode = {1280, 1024, 32, 60, true, false};
        return true;
    }
    // The listed mode of the least area that covers the size asked for.
    bool SetFullScreen(unsigned width, unsigned height, DisplayMode& chosen) override {
        oSource.aCalls.push_back("SetFullScreen " + std::to_string(width) + "x" + std::to_string(height));
        for (const DisplayMode& mode : oSource.aModes) {
            if (mode.iWidth >= width && mode.iHeight >= height) {
                chosen = mode;
                return true;
            }
        }
        return false;
    }
    bool SetWindowed() override {
        oSource.aCalls.push_back("SetWindowed");
        return true;
    }

private:
    FakeWindowSource& oSource;
    GLWindow* pSurface;
    unsigned iSamples;
    WindowRect oRect;
};

inline GLWindow* FakeWindowSource::CreateGLWindow(const GLWindowRequest& request, const char** error) {
    aTriedSamples.push_back(request.iSamples);
    if (iMaxSamples < 0 || request.iSamples > static_cast<unsigned>(iMaxSamples)) {
        if (error) *error = "no such format";
        return nullptr;
    }
    GLWindowRequest plain = request;
    plain.iSamples = 0;
    GLWindow* surface = Platform::Linux::GetHeadlessWindowSource().CreateGLWindow(plain, error);
    if (!surface) return nullptr;
    const WindowRect rect = {request.iY, request.iX, request.iY + static_cast<int>(request.iHeight),
                             request.iX + static_cast<int>(request.iWidth)};
    FakeWindow* window = new FakeWindow(*this, surface, request.iSamples, rect);
    Platform::Linux::MakeGLContextCurrent(window);
    return window;
}

}  // namespace Test
}  // namespace Velmora
