// Capability detection of the OpenGL back end: fills the device's capability record from the GL
// strings, the extension list and the limits of the current context.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceCaps.h"

namespace Velmora {
namespace EngineCore {

// The GL vendor string of the software reference rasterizer (vendor code 3).
extern const char* const kGFXSoftwareRendererVendor;

// Fills caps from the current context; false only for a GL version text beginning "1.0". The
// pointer argument is not used. lowRenderLevel turns the advanced capabilities off.
bool GFXDeviceGL_DetectCaps(GFXDeviceCaps* caps, void*, bool lowRenderLevel);

// The vendor code that the vendor-gated capabilities (occlusion queries, processor skinning) are
// decided on in place of the detected one; 0, the default, uses the detected vendor. For tests,
// so that those paths run on drivers of any vendor.
void GFXDeviceGL_SetVendorGateOverride(u32 vendor);

}  // namespace EngineCore
}  // namespace Velmora
