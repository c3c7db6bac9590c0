// The OpenGL back end's copies of a render target's frame: into a texture and into a pixel buffer.
// Both read from the target's drawing rectangle, whose lower left corner is the stored position.
#include <algorithm>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The texture formats with an alpha channel, copied as RGBA.
bool HasAlpha(u8 format) {
    switch (format) {
        case 3: case 5: case 7: case 9: case 12: case 13: case 20: case 21: case 26: case 27: case 28: case 30:
        case 31: case 33: case 36: case 37:
            return true;
        default:
            return false;
    }
}

// Makes a target current on the device for the time of a copy, and the one that was current
// before again afterwards.
class CurrentTargetScope {
public:
    CurrentTargetScope(GFXDevice& device, GFXRenderTarget* target)
        : rDevice(device), pPrevious(device.oInput.pCurrentRenderTarget) {
        if (pPrevious) pPrevious->AddRef();
        rDevice.SetRenderTarget(target);
    }
    ~CurrentTargetScope() {
        rDevice.SetRenderTarget(pPrevious);
        if (pPrevious) pPrevious->Release();
    }
    CurrentTargetScope(const CurrentTargetScope&) = delete;
    CurrentTargetScope& operator=(const CurrentTargetScope&) = delete;

private:
    GFXDevice& rDevice;
    GFXRenderTarget* pPrevious;
};

GFXDevice* DeviceOf(const GFXRenderTarget& target) {
    if (target.pMainContext) return target.pMainContext->pDevice;
    return target.pCurrentContext ? target.pCurrentContext->pDevice : nullptr;
}

}  // namespace

bool GFXRenderTarget::CopyToTexture_GL(const GFXRenderTexture* texture) {
    // A texture without its device object has nothing to copy into.
    if (!texture || !texture->hHardware) return false;
    GFXDevice* device = DeviceOf(*this);
    if (!device) return false;
    const CurrentTargetScope scope(*device, this);
    if (glDriver.glActiveTextureARB) glDriver.glActiveTextureARB(GL_TEXTURE0);
    const GLenum target = texture->bRectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
    glDriver.glDisable(texture->bRectangle ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB);
    glDriver.glEnable(target);
    glDriver.glBindTexture(target, GFXDeviceGL_GetGLName(texture->hHardware));

    const u16 viewportWidth = device->nViewportWidth;
    const u16 viewportHeight = device->nViewportHeight;
    if (texture->iWidth == viewportWidth && texture->iHeight == viewportHeight) {
        // The copy keeps the texture's own size: a texture the size of a viewport smaller than the
        // surface (a render map drawn by copy) would otherwise grow to the surface's height.
        const GLsizei height = viewportHeight;
        const u8 format = texture->iFormat;
        if (format != 0) {
            const GLenum internal = format >= 14 && format <= 17 ? GL_DEPTH_COMPONENT
                                    : HasAlpha(format)           ? GL_RGBA
                                                                 : GL_RGB;
            glDriver.glCopyTexImage2D(target, 0, internal, iX, iY, viewportWidth, height, 0);
        }
    } else {
        glDriver.glCopyTexSubImage2D(target, 0, 0, 0, iX, iY, std::min(texture->iWidth, viewportWidth),
                                     std::min(texture->iHeight, viewportHeight));
    }
    // The unit's binding and enabled targets changed behind the context.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentTextureUnits();
    return true;
}

bool GFXRenderTarget::CopyToPixelBuffer_GL(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height) {
    if (!buffer || !buffer->GetPixelData()) return false;
    GLenum format = 0;
    switch (buffer->GetPixelFormat()) {
        case GFXPixelBuffer::kFormatRGB: format = GL_RGB; break;
        case GFXPixelBuffer::kFormatRGBA: format = GL_RGBA; break;
        case GFXPixelBuffer::kFormatBGR: format = GL_BGR; break;
        case GFXPixelBuffer::kFormatBGRA: format = GL_BGRA; break;
        default: return false;
    }
    GFXDevice* device = DeviceOf(*this);
    if (!device) return false;
    const CurrentTargetScope scope(*device, this);
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // What lies beyond the viewport is not read; the rows keep the buffer's row length of width
    // pixels, and no row is read past the buffer's end.
    const s32 columns = std::min(s32(device->nViewportWidth) - s32(x), s32(width));
    s32 rows = std::min(s32(device->nViewportHeight) - s32(y), s32(height));
    if (columns <= 0 || rows <= 0) return true;
    const u32 count = buffer->GetPixelCount();
    const s32 rowsInBuffer = count < u32(columns) ? 0 : s32((count - u32(columns)) / width + 1);
    rows = std::min(rows, rowsInBuffer);
    if (rows <= 0) return true;
    glDriver.glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glDriver.glReadPixels(s32(iX) + x, s32(iY) + y, columns, rows, format, GL_UNSIGNED_BYTE, buffer->GetPixelData());
    glDriver.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
