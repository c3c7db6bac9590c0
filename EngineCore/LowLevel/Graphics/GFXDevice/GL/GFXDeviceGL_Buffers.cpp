// Vertex and index buffer objects and depth render buffers of the OpenGL back end.
#include <cstdint>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_TextureFormats.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Creates, fills and destroys GL buffer objects and depth render buffers behind opaque handles. A
// create method checks its arguments against oCaps, allocates the handle's record, generates the
// GL name into aGLNames[0] and lists the handle in oResources; the destroy methods undo this.
// Buffer storage starts without data and is filled later by UpdateHardwareBuffer_GL. Binds made
// here go through the current context when there is one, so that its record of sent state stays
// true.
const char* const kGFXDeviceGLBuffersSourcePath = "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Buffers";
const int kRendering = Log::kCategoryRendering;

const char* BufferKind(bool index) { return index ? "index" : "vertex"; }

// A buffer written to is bound whatever the record says (data must never land in another), then
// recorded by the current context, whose draws find it bound.
void BindBuffer(GLenum target, GLuint name) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context) {
        glDriver.glBindBufferARB(target, name);
        return;
    }
    // Forgetting the recorded name first keeps the context from treating the bind as already done.
    GFXSentBindings& sent = context->oSent.oBindings;
    (target == GL_ELEMENT_ARRAY_BUFFER_ARB ? sent.iElementBuffer : sent.iArrayBuffer) = GFXSentBindings::kUnknown;
    context->BindBuffer_GL(target, name);
}

}  // namespace

bool GFXDevice::CreateHardwareBuffer_GL(HardwareHandle& handle, u64 size, u32 usage, bool index) {
    handle = 0;
    // GLsizeiptrARB is signed and pointer sized, so a size above PTRDIFF_MAX would turn negative
    // in the cast below.
    if (size == 0 || size > u64(PTRDIFF_MAX)) {
        Log::WarningF(kRendering, "GFXDevice: cannot create a %s buffer of %llu bytes", BufferKind(index),
                      static_cast<unsigned long long>(size));
        return false;
    }
    if (usage > 1) {
        Log::WarningF(kRendering, "GFXDevice: unknown %s buffer usage %u", BufferKind(index), usage);
        return false;
    }
    // Usage 0 is static and ends as GL_STATIC_DRAW_ARB, usage 1 is dynamic and ends as
    // GL_STREAM_DRAW_ARB; each pairing with vertex or index has its own capability flag.
    const u8 supported = usage == 0
                             ? (index ? oCaps.bStaticHardwareIndexBuffers : oCaps.bStaticHardwareVertexBuffers)
                             : (index ? oCaps.bDynamicHardwareIndexBuffers : oCaps.bDynamicHardwareVertexBuffers);
    if (!supported) {
        Log::WarningF(kRendering, "GFXDevice: %s %s buffers are not supported", usage == 0 ? "static" : "dynamic",
                      BufferKind(index));
        return false;
    }
    if (!GFXDeviceGL_AllocHardwareObject(handle, Memory::kCategoryBuffers, kGFXDeviceGLBuffersSourcePath, __LINE__))
        return false;
    GLuint name = 0;
    glDriver.glGenBuffersARB(1, &name);
    // The record already exists at this point, so a failed name generation has to give it back.
    if (name == 0) {
        GFXDeviceGL_FreeHardwareObject(handle);
        return false;
    }
    GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0] = name;
    const GLenum target = index ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
    BindBuffer(target, name);
    // A null pointer reserves the storage and leaves its contents undefined until the first
    // update.
    glDriver.glBufferDataARB(target, static_cast<GLsizeiptrARB>(size), nullptr,
                             usage == 1 ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB);
    (index ? oResources.aIndexBuffers : oResources.aVertexBuffers).AddIfNotPresent(handle);
    return true;
}

bool GFXDevice::UpdateHardwareBuffer_GL(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard,
                                        bool index) {
    if (!handle || !data) return false;
    const u32 name = GFXDeviceGL_GetGLName(handle);
    // A handle without a GL name has no storage to write, and the update counts as done.
    if (name == 0) return true;
    if (size == 0) {
        Log::WarningF(kRendering, "GFXDevice: empty %s buffer update", BufferKind(index));
        return false;
    }
    const GLenum target = index ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
    BindBuffer(target, name);
    GLint stored = 0;
    // GL itself is asked for the size, as the record is not read for one here. The query acts on
    // the bound buffer, so the bind must come first.
    glDriver.glGetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &stored);
    // Subtracting avoids the overflow that offset + size could have. With 1024 bytes stored,
    // offset 1000 and size 100, 100 exceeds the remaining 24 and the update is refused; the first
    // test keeps the subtraction from wrapping.
    if (offset > u64(stored) || size > u64(stored) - offset) {
        Log::WarningF(kRendering, "GFXDevice: %s buffer update of %llu bytes at %llu goes past its %d bytes",
                      BufferKind(index), static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset),
                      stored);
        return false;
    }
    // Specifying the storage again with the same size and usage lets the driver supply fresh
    // memory instead of waiting for draws that still read the old one. Bytes outside the updated
    // range are undefined afterwards.
    if (discard == 1) {
        GLint usage = GL_STATIC_DRAW_ARB;
        glDriver.glGetBufferParameterivARB(target, GL_BUFFER_USAGE_ARB, &usage);
        glDriver.glBufferDataARB(target, stored, nullptr, static_cast<GLenum>(usage));
    }
    glDriver.glBufferSubDataARB(target, static_cast<GLintptrARB>(offset), static_cast<GLsizeiptrARB>(size), data);
    return true;
}

void GFXDevice::DestroyHardwareBuffer_GL(HardwareHandle& handle, bool index) {
    if (!handle) return;
    const GLuint name = GFXDeviceGL_GetGLName(handle);
    if (name != 0) {
        glDriver.glDeleteBuffersARB(1, &name);
        // GL drops a deleted buffer from the current context's bindings and may hand the same name
        // out again, so the record must forget it too.
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->oSent.oBindings.BufferDeleted(name);
    }
    GFXDeviceResources::BufferList& list = index ? oResources.aIndexBuffers : oResources.aVertexBuffers;
    // The lookup needs the handle's value, so it runs before the record is freed.
    const u32 at = list.Find(handle);
    if (at != kInvalidIndex) list.RemoveAt(at);
    GFXDeviceGL_FreeHardwareObject(handle);
}

bool GFXDevice::CreateHardwareRenderBuffer_GL(HardwareHandle& handle, u32 format, u32 width, u32 height) {
    handle = 0;
    if (!oCaps.bFrameBufferObjects) {
        Log::Warning(kRendering, "GFXDevice: render buffers need frame buffer objects");
        return false;
    }
    const GFXTextureFormatGL* row = GFXDeviceGL_FindTextureFormat(format);
    // Only formats marked as depth in the texture format table are accepted; a colour format is
    // refused like an unknown one.
    if (!row || !row->bDepth) {
        Log::WarningF(kRendering, "GFXDevice: unsupported render buffer format %u", format);
        return false;
    }
    // The largest texture size serves as the limit for each side, and an empty side is refused.
    if (width == 0 || height == 0 || width > oCaps.iMaxTextureSize || height > oCaps.iMaxTextureSize) {
        Log::WarningF(kRendering, "GFXDevice: cannot create a render buffer of %u x %u", width, height);
        return false;
    }
    if (!GFXDeviceGL_AllocHardwareObject(handle, Memory::kCategoryTextures, kGFXDeviceGLBuffersSourcePath, __LINE__))
        return false;
    GLuint name = 0;
    glDriver.glGenRenderbuffersEXT(1, &name);
    if (name == 0) {
        GFXDeviceGL_FreeHardwareObject(handle);
        return false;
    }
    GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0] = name;
    glDriver.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    glDriver.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, row->eInternalFormat, static_cast<GLsizei>(width),
                                      static_cast<GLsizei>(height));
    // The binding is needed only while the storage is specified, so none is left behind.
    glDriver.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    oResources.aRenderBuffers.AddIfNotPresent(handle);
    return true;
}

void GFXDevice::DestroyHardwareRenderBuffer_GL(HardwareHandle& handle) {
    if (!handle) return;
    const GLuint name = GFXDeviceGL_GetGLName(handle);
    if (name != 0) glDriver.glDeleteRenderbuffersEXT(1, &name);
    const u32 at = oResources.aRenderBuffers.Find(handle);
    if (at != kInvalidIndex) oResources.aRenderBuffers.RemoveAt(at);
    GFXDeviceGL_FreeHardwareObject(handle);
}

}  // namespace EngineCore
}  // namespace Velmora
