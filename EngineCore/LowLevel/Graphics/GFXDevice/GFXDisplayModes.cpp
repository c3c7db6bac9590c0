// Filtering, de-duplicating and sorting the display's modes.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDisplayModes.h"

#include <algorithm>

namespace Velmora {
namespace EngineCore {

using Platform::Linux::DisplayMode;

namespace {

int Compare(unsigned long long lhs, unsigned long long rhs) { return lhs < rhs ? -1 : lhs > rhs ? 1 : 0; }

}  // namespace

int CompareModes(const DisplayMode& lhs, const DisplayMode& rhs) {
    if (const int area = Compare(static_cast<unsigned long long>(lhs.iWidth) * lhs.iHeight,
                                 static_cast<unsigned long long>(rhs.iWidth) * rhs.iHeight))
        return area;
    if (const int depth = Compare(lhs.iBitsPerPixel, rhs.iBitsPerPixel)) return depth;
    return Compare(lhs.iRefreshRate, rhs.iRefreshRate);
}

std::vector<DisplayMode> GetDisplayModesUsefulForOpenGL(Platform::Linux::DisplayModeSource& source) {
    std::vector<DisplayMode> useful;
    DisplayMode current;
    if (!source.GetCurrentDisplayMode(current)) return useful;
    for (const DisplayMode& mode : source.GetDisplayModes()) {
        if (!mode.bSafeForHardware || mode.bStretched || mode.iBitsPerPixel != current.iBitsPerPixel) continue;
        // The first entry of the same size with another refresh rate decides: a lower one is
        // replaced, a higher one keeps its place and the mode is dropped. Entries of the same
        // refresh rate decide nothing.
        bool decided = false;
        for (DisplayMode& entry : useful) {
            if (entry.iWidth != mode.iWidth || entry.iHeight != mode.iHeight) continue;
            if (entry.iRefreshRate < mode.iRefreshRate) {
                entry = mode;
                decided = true;
                break;
            }
            if (entry.iRefreshRate > mode.iRefreshRate) {
                decided = true;
                break;
            }
        }
        if (!decided) useful.push_back(mode);
    }
    std::stable_sort(useful.begin(), useful.end(),
                     [](const DisplayMode& lhs, const DisplayMode& rhs) { return CompareModes(lhs, rhs) < 0; });
    return useful;
}

}  // namespace EngineCore
}  // namespace Velmora
