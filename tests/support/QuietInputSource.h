// A window for the client engine's tests that delivers no input, with the key modifiers the test
// says are held.
#pragma once

#include "Platform/Linux/LinuxInput.h"

namespace Velmora {
namespace Test {

class QuietInputSource : public Platform::Linux::InputSource {
public:
    bool IsFullScreen() override { return false; }
    void GetDisplaySize(int& width, int& height) override { width = height = 0; }
    void GetWindowSize(int& width, int& height) override { width = height = 0; }
    void GetPointer(int& x, int& y, unsigned& buttons) override { x = y = 0, buttons = 0; }
    bool IsActive() override { return true; }
    void WarpPointer(int, int) override {}
    void ShowCursor() override {}
    int GetHeldKeys(Platform::Linux::KeyStroke*, int) override { return 0; }
    unsigned GetKeyModifiers() override { return iModifiers; }

    unsigned iModifiers = 0;
};

}  // namespace Test
}  // namespace Velmora
