// The display modes the device offers for OpenGL: those of the display's current colour depth
// that are safe and not stretched, one per size at its highest refresh rate, smallest first.
#pragma once

#include <vector>

#include "Platform/Linux/LinuxDisplay.h"

namespace Velmora {
namespace EngineCore {

// The usable modes of the source in the order above; empty when it has no current mode.
std::vector<Platform::Linux::DisplayMode> GetDisplayModesUsefulForOpenGL(Platform::Linux::DisplayModeSource& source);

// The order of that list: by area, then bits per pixel, then refresh rate; negative, 0 or
// positive as lhs comes before, with or after rhs.
int CompareModes(const Platform::Linux::DisplayMode& lhs, const Platform::Linux::DisplayMode& rhs);

}  // namespace EngineCore
}  // namespace Velmora
