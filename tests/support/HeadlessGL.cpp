// Headless GL context for tests.
#include "tests/support/HeadlessGL.h"

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace Test {

using EngineCore::glDriver;

HeadlessGL::HeadlessGL(unsigned width, unsigned height) : pContext(nullptr) {
    const char* error = "";
    pContext = Platform::Linux::CreateOffscreenGLContext(width, height, &error);
    if (!pContext) {
        sError = error;
        return;
    }
    // The driver setup below runs only with a context current. On failure the context is destroyed
    // at once and the pointer nulled, so that IsReady reports false.
    if (!Platform::Linux::MakeGLContextCurrent(pContext)) {
        sError = "cannot make the context current";
        Platform::Linux::DestroyGLContext(pContext);
        pContext = nullptr;
        return;
    }
    EngineCore::GFXDeviceDriverGL_InitCore(true);
    EngineCore::GFXDeviceDriverGL_InitExtensions(true);
}

HeadlessGL::~HeadlessGL() { Platform::Linux::DestroyGLContext(pContext); }

EngineCore::u32 HeadlessGL::ReadPixel(int x, int y) const {
    // A read that GL rejects leaves these bytes untouched and so yields 0.
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Bytes 0x11, 0x22, 0x33, 0x44 give 0x11223344. Each is widened to u32 first, as a promoted
    // int could overflow when shifted by 24.
    return (EngineCore::u32(rgba[0]) << 24) | (EngineCore::u32(rgba[1]) << 16) | (EngineCore::u32(rgba[2]) << 8) |
           rgba[3];
}

}  // namespace Test
}  // namespace Velmora
