// The device-level operations of off-screen rendering and occlusion queries: frame buffer objects
// through the OpenGL back end, and the queries, which exist only there.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

// Forwards off-screen rendering and occlusion query requests to the matching _GL methods once
// IsOnGL() agrees, and otherwise answers false or does nothing. The create calls zero the caller's
// handle before anything can fail, so 0 is the mark of no object. The query calls also need
// oCaps.bOcclusionQueries, and those that take an existing query refuse 0, so the result of a
// failed create can be handed on to them without reaching the back end. Switching
// render-to-texture on or off first zeroes the viewport and scissor state of the current context.
bool GFXDevice::CreateRenderToFramebufferObject(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                                const GFXRenderTexture* color2, HardwareHandle& handle) {
    handle = 0;
    return IsOnGL() && CreateRenderToFramebufferObject_GL(color, depth, color2, handle);
}

// Checks IsInitialized() rather than IsOnGL(): a running device under another driver still gets
// its handle zeroed, while a device that is not running leaves the handle as it was.
void GFXDevice::DestroyRenderToFramebufferObject(HardwareHandle& handle) {
    if (!IsInitialized()) return;
    if (eDriver == kDriverGL) DestroyRenderToFramebufferObject_GL(handle);
    handle = 0;
}

bool GFXDevice::CreateRenderToTextureObject(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                            const GFXRenderTexture* color2, HardwareHandle& handle) {
    handle = 0;
    return IsOnGL() && CreateRenderToTextureObject_GL(color, depth, color2, handle);
}

void GFXDevice::DestroyRenderToTextureObject(HardwareHandle& handle) {
    if (!IsInitialized()) return;
    if (eDriver == kDriverGL) DestroyRenderToTextureObject_GL(handle);
    handle = 0;
}

bool GFXDevice::EnableRenderToFramebuffer(HardwareHandle handle) {
    return IsOnGL() && EnableRenderToFramebuffer_GL(handle);
}

bool GFXDevice::DisableRenderToFramebuffer() { return IsOnGL() && DisableRenderToFramebuffer_GL(); }

// Does nothing without a current context, and the two callers go on to the back end all the same.
void GFXDevice::ClearViewportAndScissor() {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context) return;
    typedef GFXDeviceContext Context;
    context->SetState(Context::kBitViewportX, &Context::State::iViewportX, s32(0));
    context->SetState(Context::kBitViewportY, &Context::State::iViewportY, s32(0));
    context->SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, s32(0));
    context->SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, s32(0));
    context->SetState(Context::kBitScissorX, &Context::State::iScissorX, s32(0));
    context->SetState(Context::kBitScissorY, &Context::State::iScissorY, s32(0));
    context->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, s32(0));
    context->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, s32(0));
}

// The viewport and scissor are cleared before the back end is asked, so they stay at zero even
// when it returns false.
bool GFXDevice::EnableRenderToTexture(HardwareHandle handle) {
    if (!IsOnGL()) return false;
    ClearViewportAndScissor();
    return EnableRenderToTexture_GL(handle);
}

bool GFXDevice::DisableRenderToTexture() {
    if (!IsOnGL()) return false;
    ClearViewportAndScissor();
    return DisableRenderToTexture_GL();
}

bool GFXDevice::CreateOcclusionQuery(HardwareHandle& query) {
    query = 0;
    return IsOnGL() && oCaps.bOcclusionQueries && CreateOcclusionQuery_GL(query);
}

// The query comes by value: the caller's copy keeps its number and has to be zeroed there.
void GFXDevice::DestroyOcclusionQuery(HardwareHandle query) {
    if (IsOnGL() && oCaps.bOcclusionQueries && query != 0) DestroyOcclusionQuery_GL(query);
}

bool GFXDevice::BeginOcclusionQuery(HardwareHandle query) {
    return IsOnGL() && oCaps.bOcclusionQueries && query != 0 && BeginOcclusionQuery_GL(query);
}

// The query only decides whether the call goes through; the back end is not told which one to end.
void GFXDevice::EndOcclusionQuery(HardwareHandle query) {
    if (IsOnGL() && oCaps.bOcclusionQueries && query != 0) EndOcclusionQuery_GL();
}

// When one of these checks fails, sampleCount is not written, so read it only after a true result.
bool GFXDevice::CheckOcclusionQuery(HardwareHandle query, u32& sampleCount) {
    return IsOnGL() && oCaps.bOcclusionQueries && query != 0 && CheckOcclusionQuery_GL(query, sampleCount);
}

}  // namespace EngineCore
}  // namespace Velmora
