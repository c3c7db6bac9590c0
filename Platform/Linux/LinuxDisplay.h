// The display modes of the main screen, through SDL's video subsystem (started for the query
// and stopped again); without a display there are none.
#pragma once

#include <vector>

namespace Velmora {
namespace Platform {
namespace Linux {

struct DisplayMode {
    unsigned iWidth;
    unsigned iHeight;
};

// The current mode of the main display; false without a display.
bool GetCurrentDisplayMode(DisplayMode& mode);
// Every mode the main display offers, in the order SDL lists them (one per size, refresh rate
// and pixel format); empty without a display.
std::vector<DisplayMode> GetDisplayModes();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
