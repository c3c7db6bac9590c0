// Frame buffer objects of the OpenGL back end: creation with their completeness check, the two
// tables they are found in, and switching rendering to them and back.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Builds frame buffer objects from colour, depth and second colour textures and redirects
// rendering to them. Two parallel sets share the helpers here: frame buffers and render-to-texture
// objects, each with its own table, active handle, saved binding and current textures in
// oResources. Creation checks an object once and enters it in its table; enabling looks the handle
// up there, saves the current binding and binds the object, and disabling goes back to the saved
// binding. A render-to-texture pass may start inside a frame buffer pass but not the reverse, so
// the inner pass has to be ended first.
const char* const kGFXDeviceGLRenderToTextureSourcePath =
    "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_RenderToTexture";
const int kRenderToTextureLog = Log::kCategoryRendering;
const GLenum aGLDrawBuffers[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};

const char* FramebufferStatusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT";
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
            return "GL_FRAMEBUFFER_UNSUPPORTED_EXT";
        default:
            return "GL FBO PROGRAMMING ERROR";
    }
}

// Judges whichever frame buffer is bound at the time, so the caller binds the new object and
// finishes its attachments first.
bool CheckFramebufferStatus() {
    const GLenum status = glDriver.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
    Log::Warning(kRenderToTextureLog, FramebufferStatusName(status));
    return false;
}

// The name 0 stands for the window's own frame buffer, so the result can be bound again later
// without a special case.
u32 CurrentFramebuffer() {
    GLint binding = 0;
    glDriver.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
    return static_cast<u32>(binding);
}

void Attach(GLenum attachment, const GFXRenderTexture& texture) {
    // A texture without a hardware handle gives name 0, which in GL detaches whatever is at that
    // point; the completeness check then decides about the result.
    const GLuint name = texture.hHardware ? GFXDeviceGL_GetGLName(texture.hHardware) : 0;
    if (texture.eUsage == GFXRenderTexture::kUsageDepthRenderBuffer)
        glDriver.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, name);
    else
        glDriver.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment,
                                           texture.bRectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D, name, 0);
}

// Draw and read buffers are state of the bound frame buffer object, so that object must be bound
// before this call. glDrawBuffersARB is used only with a second colour texture, which creation
// refuses when the device lacks multiple draw buffers.
void SetColorBuffers(bool twoColors) {
    if (twoColors)
        glDriver.glDrawBuffersARB(2, aGLDrawBuffers);
    else
        glDriver.glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glDriver.glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
}

bool IsRenderTexture(const GFXRenderTexture* texture) {
    return texture && texture->eUsage == GFXRenderTexture::kUsageRenderTexture;
}
// Null is not a depth target, which makes the depth texture mandatory for both kinds of object.
bool IsDepthTarget(const GFXRenderTexture* texture) {
    return texture && (texture->eUsage == GFXRenderTexture::kUsageRenderTexture ||
                       texture->eUsage == GFXRenderTexture::kUsageDepthRenderBuffer);
}

// Makes and checks the frame buffer of either kind; on success adds it to table.
bool CreateFramebuffer(const GFXDeviceCaps& caps, GFXDeviceResources::FBOTable& table, const GFXRenderTexture* color,
                       const GFXRenderTexture* depth, const GFXRenderTexture* color2, GFXHardwareHandle& handle) {
    handle = 0;
    if (!caps.bFrameBufferObjects) {
        Log::Warning(kRenderToTextureLog, "GFXDevice: frame buffer objects are not supported");
        return false;
    }
    if (color2 && !caps.bMultipleDrawBuffers) {
        Log::Warning(kRenderToTextureLog, "GFXDevice: multiple render targets are not supported");
        return false;
    }
    // Without a colour texture the depth one must be a render texture: a null colour with a depth
    // render buffer is refused, while a null colour with a render texture as depth passes. A
    // second colour is accepted only next to a first one.
    if ((color && !IsRenderTexture(color)) || !IsDepthTarget(depth) || (color2 && !IsRenderTexture(color2)) ||
        (!color && !IsRenderTexture(depth)) || (color2 && !color)) {
        Log::Warning(kRenderToTextureLog, "GFXDevice: wrong render target textures for a frame buffer");
        return false;
    }
    if (!GFXDeviceGL_AllocHardwareObject(handle, Memory::kCategoryBuffers, kGFXDeviceGLRenderToTextureSourcePath,
                                         __LINE__))
        return false;
    // Creation has to bind the new object to set it up, so the caller's binding is remembered here
    // and put back whether or not the object turns out complete.
    const u32 previous = CurrentFramebuffer();
    GLuint name = 0;
    glDriver.glGenFramebuffersEXT(1, &name);
    if (name == 0) {
        GFXDeviceGL_FreeHardwareObject(handle);
        return false;
    }
    GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0] = name;
    glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    if (color) {
        SetColorBuffers(color2 != nullptr);
        Attach(GL_COLOR_ATTACHMENT0_EXT, *color);
    } else {
        // A depth-only object has no colour attachment, and GL would report it incomplete if a
        // draw or read buffer still named one.
        glDriver.glDrawBuffer(GL_NONE);
        glDriver.glReadBuffer(GL_NONE);
    }
    Attach(GL_DEPTH_ATTACHMENT_EXT, *depth);
    if (color2) Attach(GL_COLOR_ATTACHMENT1_EXT, *color2);
    // The status must be read before the previous binding returns, because the check looks at the
    // bound object.
    const bool complete = CheckFramebufferStatus();
    glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, previous);
    // The entry holds pointers to the textures and to the caller's handle variable, not copies, so
    // these must stay where they are for as long as the entry is used.
    const GFXFBOData entry = {color, depth, color2, &handle};
    // An incomplete object never reaches the table. If either the check or the insertion fails,
    // the GL name and the handle's block are both released below.
    if (complete && table.Add(reinterpret_cast<const void*>(handle), entry)) return true;
    glDriver.glDeleteFramebuffersEXT(1, &name);
    GFXDeviceGL_FreeHardwareObject(handle);
    return false;
}

void DestroyFramebuffer(GFXDeviceResources::FBOTable& table, GFXHardwareHandle& handle) {
    if (!handle) return;
    // The GL name and the table key both come from the handle, so they are used before its block
    // is freed.
    const GLuint name = GFXDeviceGL_GetGLName(handle);
    if (name != 0) glDriver.glDeleteFramebuffersEXT(1, &name);
    table.Remove(reinterpret_cast<const void*>(handle));
    GFXDeviceGL_FreeHardwareObject(handle);
}

// A handle is found only in the table of its own kind, so one made as a render-to-texture object
// cannot be enabled as a frame buffer.
const GFXFBOData* FindFramebuffer(const GFXDeviceResources::FBOTable& table, GFXHardwareHandle handle) {
    u32 index = 0;
    if (!handle || !table.SearchIndex(reinterpret_cast<const void*>(handle), index)) return nullptr;
    return &table.GetValueAt(index);
}

}  // namespace

bool GFXDevice::CreateRenderToFramebufferObject_GL(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                                   const GFXRenderTexture* color2, HardwareHandle& handle) {
    // This kind insists on a colour texture; the render-to-texture kind also allows depth only.
    if (!color) {
        handle = 0;
        Log::Warning(kRenderToTextureLog, "GFXDevice: a frame buffer needs a colour texture");
        return false;
    }
    return CreateFramebuffer(oCaps, oResources.oFramebuffers, color, depth, color2, handle);
}

void GFXDevice::DestroyRenderToFramebufferObject_GL(HardwareHandle& handle) {
    DestroyFramebuffer(oResources.oFramebuffers, handle);
}

bool GFXDevice::CreateRenderToTextureObject_GL(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                               const GFXRenderTexture* color2, HardwareHandle& handle) {
    return CreateFramebuffer(oCaps, oResources.oRenderToTextures, color, depth, color2, handle);
}

void GFXDevice::DestroyRenderToTextureObject_GL(HardwareHandle& handle) {
    DestroyFramebuffer(oResources.oRenderToTextures, handle);
}

bool GFXDevice::EnableRenderToFramebuffer_GL(HardwareHandle handle) {
    // Binding a frame buffer now would break the order in which the saved bindings are unwound, so
    // an active render-to-texture pass blocks it.
    if (oResources.hActiveRenderToTexture) return false;
    const GFXFBOData* entry = FindFramebuffer(oResources.oFramebuffers, handle);
    if (!entry) return false;
    // Must be read before the bind below, otherwise disabling would return to this same object.
    oResources.iFramebufferPreviousBinding = CurrentFramebuffer();
    glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GFXDeviceGL_GetGLName(handle));
    SetColorBuffers(entry->pColor2 != nullptr);
    oResources.aFramebuffer[0] = entry->pColor;
    oResources.aFramebuffer[1] = entry->pDepth;
    oResources.aFramebuffer[2] = entry->pColor2;
    oResources.hActiveFramebuffer = handle;
    return true;
}

bool GFXDevice::DisableRenderToFramebuffer_GL() {
    // With nothing active the GL binding is left alone, while the recorded state is still cleared
    // and the call succeeds.
    if (oCaps.bFrameBufferObjects && oResources.hActiveFramebuffer)
        glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, oResources.iFramebufferPreviousBinding);
    oResources.aFramebuffer[0] = oResources.aFramebuffer[1] = oResources.aFramebuffer[2] = nullptr;
    oResources.iFramebufferPreviousBinding = 0;
    oResources.hActiveFramebuffer = 0;
    return true;
}

bool GFXDevice::EnableRenderToTexture_GL(HardwareHandle handle) {
    const GFXFBOData* entry = FindFramebuffer(oResources.oRenderToTextures, handle);
    if (!entry) return false;
    // Inside a frame buffer pass this saves that object's name, so disabling resumes the outer
    // pass; outside one it is usually 0.
    oResources.iRenderToTexturePreviousBinding = CurrentFramebuffer();
    glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GFXDeviceGL_GetGLName(handle));
    if (!entry->pColor) {
        glDriver.glDrawBuffer(GL_NONE);
        glDriver.glReadBuffer(GL_NONE);
    } else {
        SetColorBuffers(entry->pColor2 != nullptr);
    }
    oResources.aRenderToTexture[0] = entry->pColor;
    oResources.aRenderToTexture[1] = entry->pDepth;
    oResources.aRenderToTexture[2] = entry->pColor2;
    oResources.hActiveRenderToTexture = handle;
    return true;
}

bool GFXDevice::DisableRenderToTexture_GL() {
    if (oCaps.bFrameBufferObjects && oResources.hActiveRenderToTexture) {
        const u32 previous = oResources.iRenderToTexturePreviousBinding;
        glDriver.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, previous);
        // Attachment points are valid only for a frame buffer object and GL_BACK only for the
        // window, so the saved name decides: 0 selects GL_BACK.
        glDriver.glDrawBuffer(previous ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
        glDriver.glReadBuffer(previous ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    }
    oResources.aRenderToTexture[0] = oResources.aRenderToTexture[1] = oResources.aRenderToTexture[2] = nullptr;
    oResources.iRenderToTexturePreviousBinding = 0;
    oResources.hActiveRenderToTexture = 0;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
