// The OpenGL back end's window: the choice of its multisampled format by falling back from the
// samples asked for, one window and context per try.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "Platform/Linux/LinuxGLContext.h"

namespace Velmora {
namespace EngineCore {

// A window from the source with the most samples that it offers of those the taps allow: with
// taps 4 four, then two, then none; with taps 2 two, then none; otherwise none. The request's
// own samples are not read. multisamplingActive becomes 1 when the window is multisampled, 0
// otherwise. Null, with an error logged, when even the last try fails.
Platform::Linux::GLWindow* GFXDeviceGL_CreateWindow(Platform::Linux::GLWindowSource& source,
                                                    const Platform::Linux::GLWindowRequest& request, u8 taps,
                                                    u8& multisamplingActive);

}  // namespace EngineCore
}  // namespace Velmora
