// The name blocks behind hardware handles of the OpenGL back end: allocation in a memory
// category, the GL name of the current rendering context, and release.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

inline GFXHardwareObject* GFXDeviceGL_GetHardwareObject(GFXHardwareHandle handle) {
    return reinterpret_cast<GFXHardwareObject*>(handle);
}

// The GL name of a non-zero handle for rendering context 0, the only one on this platform.
inline u32 GFXDeviceGL_GetGLName(GFXHardwareHandle handle) {
    return GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0];
}

// A zeroed block; the handle stays 0 when the allocation fails.
inline bool GFXDeviceGL_AllocHardwareObject(GFXHardwareHandle& handle, u8 category, const char* file, u32 line) {
    GFXHardwareObject* object = nullptr;
    handle = 0;
    if (!Alloc(object, true, file, line, category)) return false;
    handle = reinterpret_cast<GFXHardwareHandle>(object);
    return true;
}

inline void GFXDeviceGL_FreeHardwareObject(GFXHardwareHandle& handle) {
    GFXHardwareObject* object = GFXDeviceGL_GetHardwareObject(handle);
    if (object) Free(object);
    handle = 0;
}

}  // namespace EngineCore
}  // namespace Velmora
