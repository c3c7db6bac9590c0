// The two passes of the antialiasing filter over a rectangle copy of the frame: the colour with
// the square root of its luma in alpha, then FXAA, which reads that luma at the pixel's corners
// and blends along the edge they show.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

typedef GFXDeviceContext Context;

// The program pairs; both fragment programs exist only for a rectangle source.
constexpr u64 kVertexLumaInAlpha = 53;
constexpr u64 kFragmentLumaInAlpha = 63;
constexpr u64 kVertexFXAA = 54;
constexpr u64 kFragmentFXAA = 64;

// The pass's context with its programs and source scale, or null when it cannot draw.
Context* BeginRectanglePass(GFXDevice& device, const GFXRenderTexture* source, u64 vertexId, u64 fragmentNumber) {
    if (!source || !source->bRectangle) return nullptr;
    bool programs = false;
    Context* context = BeginSourcePass(device, source, vertexId, fragmentNumber, true, programs);
    if (context) SetSourceScale(*context, source);
    return context;
}

}  // namespace

bool GFXDevice::DrawSfxLumaInAlpha(const GFXRenderTexture* texture) {
    Context* context = BeginRectanglePass(*this, texture, kVertexLumaInAlpha, kFragmentLumaInAlpha);
    if (!context) return false;
    FinishSourcePass(*this, *context, texture, true, kSfxBlendReplace, 1.0f);
    return true;
}

bool GFXDevice::DrawSfxFXAA(const GFXRenderTexture* texture) {
    Context* context = BeginRectanglePass(*this, texture, kVertexFXAA, kFragmentFXAA);
    if (!context) return false;
    // The corners half a texel out; the edge taps half a texel and two texels along the direction.
    SetVertexLocal(*context, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    SetFragmentLocal(*context, 0, 2.0f, 2.0f, 0.5f, 0.5f);
    FinishSourcePass(*this, *context, texture, false, kSfxBlendReplace, 1.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
