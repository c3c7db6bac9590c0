// The passes that lay a finished buffer over the frame: the soft-shadow mask modulating it, and the
// off-screen soft particles added or laid over inside their screen rectangle.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

// Lays a finished buffer over the current target with one full-screen quad. Both passes start with
// BeginSourcePass, then either scale the source coordinates for the programs or set up the
// fixed-function copy, and end with FinishSourcePass, which binds, blends and draws. The particle
// pass also limits drawing to a scissor worked out by ScreenRectScissor.
typedef GFXDeviceContext Context;

constexpr u64 kFragmentSoftShadow = 58;
constexpr u64 kFragmentCopy = 60;

float ClampUnit(float value) { return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

namespace GFXDeviceSfxPass {

// Turns corners in -1..1 into pixels. With a viewport of {0, 0, 800, 600}, the rectangle (-0.5,
// -1, 0.5, 0) gives x from 200 to 600 and y from 0 to 300, so {200, 0, 400, 300}. Corners outside
// the range are clamped to the viewport; z and w must not be below x and y, or the size turns
// negative.
void ScreenRectScissor(const float viewport[4], const Vector4& rect, bool flip, float targetHeight, s32 scissor[4]) {
    const float x0 = viewport[0] + viewport[2] * (ClampUnit(rect.x) + 1.0f) * 0.5f;
    const float y0 = viewport[1] + viewport[3] * (ClampUnit(rect.y) + 1.0f) * 0.5f;
    const float x1 = viewport[0] + viewport[2] * (ClampUnit(rect.z) + 1.0f) * 0.5f;
    const float y1 = viewport[1] + viewport[3] * (ClampUnit(rect.w) + 1.0f) * 0.5f;
    scissor[0] = s32(x0);
    // Flipped, the start is measured from the other edge: with a target height of 600 the example
    // starts at 600 - 300 = 300.
    scissor[1] = s32(flip ? targetHeight - y1 : y0);
    scissor[2] = s32(x1 - x0);
    scissor[3] = s32(y1 - y0);
}

}  // namespace GFXDeviceSfxPass

bool GFXDevice::DrawSfxApplySoftShadows(const GFXRenderTexture* mask) {
    bool programs = false;
    Context* context = BeginSourcePass(*this, mask, kVertexFullScreen, kFragmentSoftShadow, false, programs);
    if (!context) return false;
    if (programs) {
        // The top byte is the first component: 0x80402000 gives about 0.502, 0.251 and 0.125. The
        // lowest byte is ignored and 1 is sent in its place.
        const u32 rgba = oInput.cShadowColor.iRGBA;
        SetSourceScale(*context, mask);
        SetFragmentLocal(*context, 0, float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFFu) / 255.0f,
                         float((rgba >> 8) & 0xFFu) / 255.0f, 1.0f);
    } else {
        // The mask itself modulates the frame.
        SetupFixedFunctionCopy(*context);
    }
    FinishSourcePass(*this, *context, mask, false, kSfxBlendModulate, 1.0f);
    return true;
}

bool GFXDevice::DrawSfxApplyOffscreenSoftParticles(const GFXRenderTexture* buffer, bool additive,
                                                   const Vector4& rect) {
    bool programs = false;
    Context* context = BeginSourcePass(*this, buffer, kVertexFullScreen, kFragmentCopy, false, programs);
    if (!context) return false;
    if (programs)
        SetSourceScale(*context, buffer);
    else
        SetupFixedFunctionCopy(*context);

    const float viewport[4] = {float(nViewportX), float(nViewportY), float(nViewportWidth), float(nViewportHeight)};
    s32 scissor[4];
    // Has to be worked out and set before FinishSourcePass, since that call draws.
    ScreenRectScissor(viewport, rect, oDraw.bVerticalFlip != 0, float(nViewportTargetHeight), scissor);
    context->SetState(Context::kBitScissorX, &Context::State::iScissorX, scissor[0]);
    context->SetState(Context::kBitScissorY, &Context::State::iScissorY, scissor[1]);
    context->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, scissor[2]);
    context->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, scissor[3]);
    FinishSourcePass(*this, *context, buffer, false, additive ? kSfxBlendAdd : kSfxBlendPremultiplied, 1.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
