// Frame control of the graphics device: scenes, clearing, flushing, presenting with the frame
// statistics, suspension, the current render target and the device's content dump.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

namespace {
// 24 × 60 × 60. Swap keeps fTime below this: a reading of 86399.5 is stored as it is, one of 86400
// is stored as 0.
const float kSecondsPerDay = 86400.0f;
const char* const kEquals = "========================================================";
}  // namespace

// Fails before any device state changes when no context is current or the context refuses the
// scene, so a false return leaves bInScene and the target's copy flags as they were.
bool GFXDevice::BeginScene(bool clearColor, bool clearDepth, bool clearStencil) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!context || !context->BeginScene()) return false;
    oInput.bInScene = 1;
    // The effect copies of the target hold an earlier scene's frame.
    if (GFXRenderTarget* target = oInput.pCurrentRenderTarget)
        target->iFSFXFlags &= ~u32(GFXRenderTarget::kFSFXFlagColorCopyCurrent | GFXRenderTarget::kFSFXFlagDepthCopyCurrent);
    SetupViewport(1.0f, nullptr);
    if (clearColor || clearDepth || clearStencil)
        context->Clear(clearColor, clearDepth, clearStencil, oInput.cClearColor, true, true, true, true);
    context->Reset();
    context->ApplyChanges();
    return true;
}

bool GFXDevice::EndScene() {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    // Comes before the context check so that the draw references are dropped even when no context
    // is current.
    DropDrawReferences();
    if (!context) return false;
    // The scene's draws kept their bindings from one to the next; GL code drawing after the scene
    // (a plug-in, a caller's own loop) finds none of them.
    context->CloseShaders();
    context->CloseStreams();
    context->pVertexProgram = nullptr;
    context->aVertexProgramDescriptor[0] = context->aVertexProgramDescriptor[1] = 0;
    context->pFragmentProgram = nullptr;
    context->iFragmentProgramDescriptor = 0;
    oInput.bInScene = 0;
    context->Reset();
    context->ApplyChanges();
    return context->EndScene();
}

bool GFXDevice::SetOutputRoute(OutputRoute route) {
    oInput.iOutputRoute = route;
    return true;
}

// Unlike the clear in BeginScene, this takes its own colour and channel write masks. It returns
// true even when no context is current and nothing was cleared.
bool GFXDevice::Clear(bool color, bool depth, bool stencil, bool setViewport, GFXColor clearColor, bool red, bool green,
                      bool blue, bool alpha) {
    if (setViewport) SetupViewport(1.0f, nullptr);
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent())
        context->Clear(color, depth, stencil, clearColor, red, green, blue, alpha);
    return true;
}

void GFXDevice::Flush(bool finish) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (bSuspended || !context) return;
    context->Flush(finish);
}

// While suspended, this reports success without presenting, and the time and statistics stand
// still. Without a current context nothing is presented, but both still advance.
bool GFXDevice::Swap() {
    if (bSuspended) return true;
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (context) context->Swap();
    oTimer.Update();
    // A clock installed in pClock takes precedence; the timer is updated either way.
    const float seconds = pClock ? pClock() : oTimer.GetElapsed();
    fTime = seconds >= kSecondsPerDay ? 0.0f : seconds;
    // The finished frame's counts must be copied before the reset, or readers of
    // oLastFrameStatistics would see only a fresh record.
    oLastFrameStatistics = oStatistics;
    oStatistics = FrameStatistics();
    if (context) {
        context->Reset();
        context->ApplyChanges();
    }
    return true;
}

void GFXDevice::Suspend(bool suspended) {
    // Without bSuspendSupport the request is ignored and bSuspended keeps its value.
    if (oCaps.bSuspendSupport) bSuspended = suspended;
}

// The device holds one reference on the current target, taken here and released when another
// target or null replaces it.
bool GFXDevice::SetRenderTarget(GFXRenderTarget* target) {
    // Besides saving work, this keeps the Release below from dropping what may be the last
    // reference to the very target about to be kept.
    if (target == oInput.pCurrentRenderTarget) return true;
    DropDrawReferences();
    if (oInput.pCurrentRenderTarget) oInput.pCurrentRenderTarget->Release();
    oInput.pCurrentRenderTarget = target;
    if (!target) return GFXDeviceContext::SetCurrent(nullptr, true);
    target->AddRef();
    // A target without a context is still recorded as current, while the current context stays
    // unchanged.
    if (!target->pCurrentContext) return true;
    return GFXDeviceContext::SetCurrent(target->pCurrentContext, true);
}

void GFXDevice::DumpContent() const {
    const int debug = Log::kCategoryDebug;
    const GFXDeviceResources& r = oResources;
    Log::Message(debug, kEquals);
    Log::Message(debug, "Dumping Graphic Device Content :");
    Log::Message(debug, kEquals);
    Log::MessageF(debug, "Active vertex buffers: %d", static_cast<int>(r.aVertexBuffers.GetCount()));
    Log::MessageF(debug, "Active index  buffers: %d", static_cast<int>(r.aIndexBuffers.GetCount()));
    Log::MessageF(debug, "Active render buffers: %d", static_cast<int>(r.aRenderBuffers.GetCount()));
    // One total for the three kinds: 10 2D, 1 3D and 2 cube textures print as 13.
    Log::MessageF(debug, "Active textures:       %d",
                  static_cast<int>(r.aTextures2D.GetCount() + r.aTextures3D.GetCount() + r.aTexturesCube.GetCount()));
    Log::Message(debug, kEquals);
}

}  // namespace EngineCore
}  // namespace Velmora
