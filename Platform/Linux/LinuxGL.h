// OpenGL contexts through EGL: a compatibility-profile context drawing into an off-screen pbuffer
// of exact 8-bit RGBA with depth and stencil, made on Mesa's surfaceless platform so that no
// display is needed, and the lookup of GL entry points.
#pragma once

namespace Velmora {
namespace Platform {
namespace Linux {

struct GLContext;

// A new context with its pbuffer of width x height pixels, not current; null (with the reason in
// error, when given) when EGL, a matching configuration, the surface or the context is missing.
GLContext* CreateOffscreenGLContext(unsigned width, unsigned height, const char** error);
// Destroys the context and its surface, releasing them first when current. Null does nothing.
void DestroyGLContext(GLContext* context);
// Makes the context current on the calling thread; null releases whatever is current.
bool MakeGLContextCurrent(GLContext* context);
// Presents the back buffer (a pbuffer has none to present: this only finishes the frame).
bool SwapGLContext(GLContext* context);
// The address of a GL function by name; null when EGL knows no such function.
void* GetGLProcAddress(const char* name);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
