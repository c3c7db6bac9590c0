// The device-level operations on GPU objects: each sends the call to the OpenGL back end, or
// answers it for the null back end and for a device that is not running.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

// Passes the creation, update and destruction of buffers, render buffers and textures to the _GL
// methods when IsOnGL() holds. Vertex and index buffers share the same back-end methods, told
// apart by a closing flag that is true for indices; 2D and 3D textures share their destruction in
// the same way. The create calls zero their output handles first, so a refused call leaves 0
// behind. Only creating and updating a 2D texture have an answer of their own for the null driver,
// which is success. Unnamed parameters are accepted and ignored.
bool GFXDevice::CreateHardwareVertexBuffer(HardwareHandle& handle, u32, u64 size, u32 usage, u32, u32) {
    handle = 0;
    return IsOnGL() && CreateHardwareBuffer_GL(handle, size, usage, false);
}

bool GFXDevice::CreateHardwareIndexBuffer(HardwareHandle& handle, u32, u64 size, u32 usage, u32) {
    handle = 0;
    return IsOnGL() && CreateHardwareBuffer_GL(handle, size, usage, true);
}

// The offset, size and discard value go through unchecked, so the range has to fit the buffer as
// the caller created it.
bool GFXDevice::UpdateHardwareVertexBuffer(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard) {
    return IsOnGL() && UpdateHardwareBuffer_GL(handle, offset, size, data, discard, false);
}

bool GFXDevice::UpdateHardwareIndexBuffer(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard) {
    return IsOnGL() && UpdateHardwareBuffer_GL(handle, offset, size, data, discard, true);
}

// The back end gets the handle by reference; when the device is not on OpenGL the caller's value
// stays untouched.
void GFXDevice::DestroyHardwareVertexBuffer(HardwareHandle& handle) {
    if (IsOnGL()) DestroyHardwareBuffer_GL(handle, false);
}

void GFXDevice::DestroyHardwareIndexBuffer(HardwareHandle& handle) {
    if (IsOnGL()) DestroyHardwareBuffer_GL(handle, true);
}

// Width and height go straight to the back end; the unnamed last handle has no effect here.
bool GFXDevice::CreateHardwareRenderBuffer(HardwareHandle& handle, u32 format, u32 width, u32 height, HardwareHandle) {
    handle = 0;
    return IsOnGL() && CreateHardwareRenderBuffer_GL(handle, format, width, height);
}

void GFXDevice::DestroyHardwareRenderBuffer(HardwareHandle& handle, HardwareHandle) {
    if (IsOnGL()) DestroyHardwareRenderBuffer_GL(handle);
}

// Both handles are zeroed before the null driver answers, so true can come with a handle of 0.
// Callers have to judge success by the result and not by the handle.
bool GFXDevice::CreateHardwareTexture2D(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 levelCount,
                                        u32 usage, u32, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer,
                                        HardwareHandle, GFXColor borderColor) {
    handle = 0;
    pixelBuffer = 0;
    if (eDriver == kDriverNULL) return true;
    return IsOnGL() && CreateHardwareTexture2D_GL(handle, format, width, height, levelCount, usage, data, dataFormat,
                                                  pixelBuffer, borderColor);
}

// Under the null driver this reports success without looking at the data or the handle, in step
// with the creation above, which gave out 0.
bool GFXDevice::UpdateHardwareTexture2D(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height, u32,
                                        const void* data, u32 dataFormat, HardwareHandle pixelBuffer, HardwareHandle) {
    if (eDriver == kDriverNULL) return true;
    return IsOnGL() && UpdateHardwareTexture2D_GL(handle, level, x, y, width, height, data, dataFormat, pixelBuffer);
}

// Unbinding comes first, while the handle still holds the texture's number: the back end takes it
// by reference and may change it. The unbinding also runs when the device is not on OpenGL.
void GFXDevice::DestroyHardwareTexture2D(HardwareHandle& handle, HardwareHandle& pixelBuffer, HardwareHandle) {
    UnbindTexture(handle);
    if (IsOnGL()) DestroyHardwareTexture_GL(handle, pixelBuffer, false);
}

// Has no special answer for the null driver, unlike the 2D form, so success here depends on
// IsOnGL(). The usage value is not passed on either.
bool GFXDevice::CreateHardwareTexture3D(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 depth,
                                        u32 levelCount, u32, u32, const void* data, u32 dataFormat,
                                        HardwareHandle& pixelBuffer, HardwareHandle, u32) {
    handle = 0;
    pixelBuffer = 0;
    return IsOnGL() &&
           CreateHardwareTexture3D_GL(handle, format, width, height, depth, levelCount, data, dataFormat, pixelBuffer);
}

// Same order as for 2D textures: unbind by number, then destroy, with true selecting the 3D kind.
void GFXDevice::DestroyHardwareTexture3D(HardwareHandle& handle, HardwareHandle& pixelBuffer, HardwareHandle) {
    UnbindTexture(handle);
    if (IsOnGL()) DestroyHardwareTexture_GL(handle, pixelBuffer, true);
}

// One faceSize serves as both width and height, and no pixel buffer is involved.
bool GFXDevice::CreateHardwareTextureCUBE(HardwareHandle& handle, u32 format, u32 faceSize, u32 levelCount,
                                          const void* data, u32 dataFormat) {
    handle = 0;
    return IsOnGL() && CreateHardwareTextureCUBE_GL(handle, format, faceSize, levelCount, data, dataFormat);
}

bool GFXDevice::UpdateHardwareTextureCUBE(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                          const void* data, u32 dataFormat) {
    return IsOnGL() && UpdateHardwareTextureCUBE_GL(handle, level, x, y, width, height, data, dataFormat);
}

void GFXDevice::DestroyHardwareTextureCUBE(HardwareHandle& handle) {
    if (IsOnGL()) DestroyHardwareTextureCUBE_GL(handle);
}

}  // namespace EngineCore
}  // namespace Velmora
