// OpenGL contexts: the off-screen target of headless runs through EGL (a compatibility-profile
// context drawing into a pbuffer of exact 8-bit RGBA with depth and stencil, made on Mesa's
// surfaceless platform so that no display is needed), the context current on each thread, and
// the lookup of GL entry points.
#pragma once

#include "Platform/Linux/LinuxGLContext.h"

namespace Velmora {
namespace Platform {
namespace Linux {

// A new context with its pbuffer of width x height pixels, not current; null (with the reason in
// error, when given) when EGL, a matching configuration, the surface or the context is missing.
GLContext* CreateOffscreenGLContext(unsigned width, unsigned height, const char** error);
// Makes off-screen "windows": single-sampled pbuffers of the requested size (a request for
// multisampling fails), current once made. They have no display, so they never go full screen.
GLWindowSource& GetHeadlessWindowSource();
// Destroys the context and its surface, releasing them first when current. Null does nothing.
void DestroyGLContext(GLContext* context);
// Makes the context current on the calling thread; null releases whatever is current.
bool MakeGLContextCurrent(GLContext* context);
// Presents the back buffer (a pbuffer has none to present: this only finishes the frame).
bool SwapGLContext(GLContext* context);
// The address of a GL function by name, from the library of the context current on the calling
// thread (EGL's when none is); null when unknown.
void* GetGLProcAddress(const char* name);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
