// The OpenGL back end of the device (driver 1): initialisation after capability detection, and
// shutdown.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Fills oCaps before anything else, because the programmable flags, the hint quality and the dummy
// resources come after detection. Init_GL then shares the window target with the device internals,
// and bit 0 of iInitialized marks the device as up. Shutdown_GL lets the render targets go before
// it clears that bit.
const char* const kDashes = "--------------------------------------------";
}  // namespace

bool GFXDevice::Init_GL(u16, u16, u16, u16, bool, bool, u8, bool, void*, bool lowRenderLevel, bool) {
    Log::Message(Log::kCategoryRendering, kDashes);
    Log::Message(Log::kCategoryRendering, "Using OpenGL device driver");
    Log::Message(Log::kCategoryRendering, kDashes);
    // A version string starting with 1.0 makes detection fail; the context is then unset and the
    // window target's reference given up, so no window target remains in oInput.
    if (!GFXDeviceGL_DetectCaps(&oCaps, nullptr, lowRenderLevel)) {
        GFXDeviceContext::SetCurrent(nullptr, true);
        oInput.pWindowRenderTarget->Release();
        oInput.pWindowRenderTarget = nullptr;
        return false;
    }
    oInput.bProgrammableVertex = oCaps.bVertexPrograms;
    oInput.bProgrammableFragment = oCaps.bFragmentPrograms;
    oInternal.pMainRenderTarget = oInput.pWindowRenderTarget;
    // Two fields now point at one target, so the second takes its own reference.
    oInternal.pMainRenderTarget->AddRef();
    const GLenum hints[] = {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT,
                            GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT};
    for (const GLenum hint : hints) glDriver.glHint(hint, oCaps.bHardwareRendering ? GL_NICEST : GL_FASTEST);
    glDriver.glFlush();
    glDriver.glFinish();
    iInitialized |= 1u;
    return CreateDummyTexture() && CreateDummyMaterial();
}

bool GFXDevice::Shutdown_GL() {
    ReleaseRenderTargets();
    iInitialized &= ~1u;
    Log::Message(Log::kCategoryRendering, "Graphic device shut down...");
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
