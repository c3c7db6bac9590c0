// The separable blurs: seven linearly filtered taps along one axis, plainly weighted or weighted
// down across depth steps read from a packed depth texture.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

typedef GFXDeviceContext Context;

// The vertex programs giving seven coordinates along x and along y, and the fragment programs.
constexpr u64 kVertexBlurX = 1;
constexpr u64 kVertexBlurY = 2;
constexpr u64 kFragmentBlur = 3;
constexpr u64 kFragmentSmartBlur = 59;

// The tap weights: centre, then 0.75, 1.75 and 2.75 steps out on each side.
constexpr float kWeights[4] = {0.3f, 0.2f, 0.1f, 0.05f};

// One blur pass; the smart form reads the packed depth on unit 1, which stays bound after it.
bool Blur(GFXDevice& device, const GFXRenderTexture* texture, GFXDevice::SfxBlendType blend, float opacity, float step,
          bool vertical, const GFXRenderTexture* depth, float depthScale, float depthRange) {
    if (!IsBindable(texture)) return false;
    const bool smart = IsBindable(depth);
    Context* context = BeginProgrammedPass(device, vertical ? kVertexBlurY : kVertexBlurX,
                                           FragmentVariant(smart ? kFragmentSmartBlur : kFragmentBlur, texture, nullptr));
    if (!context) return false;

    // One step in the texture's coordinates: texels for a rectangle texture, else a fraction of the
    // size along the axis.
    float s = step;
    if (!texture->bRectangle) s *= SafeInverse(float(vertical ? texture->iHeight : texture->iWidth));
    SetSourceScale(*context, texture);
    SetVertexLocal(*context, 0, 0.75f * s, 1.75f * s, 2.75f * s, 0.0f);
    SetFragmentLocal(*context, 0, kWeights[0], kWeights[1], kWeights[2], kWeights[3]);
    if (smart) {
        SetFragmentLocal(*context, 1, depthScale, SafeInverse(depthRange), 0.0f, opacity);
        SetFragmentLocal(*context, 2, 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f);
    } else {
        SetFragmentLocal(*context, 1, opacity, opacity, opacity, opacity);
    }

    BindTexture(*context, 0, texture);
    if (smart) {
        BindTexture(*context, 1, depth);
        SetUnitFilter(*context, 1, true);
    }
    SetupAlphaBlending(*context, blend, opacity);
    DrawQuad(device);
    if (smart) SetUnitFilter(*context, 1, false);
    return true;
}

}  // namespace

bool GFXDevice::DrawSfxBlurU(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step) {
    return Blur(*this, texture, blend, opacity, step, false, nullptr, 0.0f, 0.0f);
}

bool GFXDevice::DrawSfxBlurV(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step) {
    return Blur(*this, texture, blend, opacity, step, true, nullptr, 0.0f, 0.0f);
}

bool GFXDevice::DrawSfxSmartBlurU(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step,
                                  const GFXRenderTexture* depth, float, float depthScale, float depthRange) {
    return Blur(*this, texture, blend, opacity, step, false, depth, depthScale, depthRange);
}

bool GFXDevice::DrawSfxSmartBlurV(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step,
                                  const GFXRenderTexture* depth, float, float depthScale, float depthRange) {
    return Blur(*this, texture, blend, opacity, step, true, depth, depthScale, depthRange);
}

}  // namespace EngineCore
}  // namespace Velmora
