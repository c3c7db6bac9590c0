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
    unsigned iBitsPerPixel;
    // Hertz, 0 when unknown.
    unsigned iRefreshRate;
    // The display can show the mode without damage.
    bool bSafeForHardware;
    // The mode stretches a smaller picture over the whole display.
    bool bStretched;
};

// The current mode of the main display; false without a display.
bool GetCurrentDisplayMode(DisplayMode& mode);
// Every mode the main display offers, in the order SDL lists them (one per size, refresh rate
// and pixel format); empty without a display.
std::vector<DisplayMode> GetDisplayModes();

// Where display modes come from: the main display, or a stand-in of the tests.
class DisplayModeSource {
public:
    virtual ~DisplayModeSource() = default;
    virtual bool GetCurrentDisplayMode(DisplayMode& mode) = 0;
    virtual std::vector<DisplayMode> GetDisplayModes() = 0;
};

// The main display through the two functions above.
DisplayModeSource& GetMainDisplayModeSource();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
