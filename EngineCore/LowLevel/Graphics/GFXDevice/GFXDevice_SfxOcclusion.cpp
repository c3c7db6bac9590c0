// Screen-space ambient occlusion: each pixel's view position rebuilt from packed depth, a kernel
// of hemisphere samples around its normal turned by the noise texture, and the share of samples
// hidden behind nearer depth darkening white towards the occlusion colour.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;

constexpr u64 kVertexOcclusion = 55;
// The fragment programs by kernel size (8, 16, 24, 32 samples); all read rectangle textures.
constexpr u64 kFragmentOcclusion[4] = {0x10023, 0x10049, 0x1004A, 0x1004B};
// The kernel follows the other locals.
constexpr u32 kFirstKernelLocal = 9;

}  // namespace

bool GFXDevice::DrawSfxSSAO(GFXColor color, SfxBlendType blend, float opacity, float radius, float strength,
                            float bias, float fadeStart, float fadeEnd, u32 samples,
                            const GFXRenderTexture* packedDepth, const GFXRenderTexture* normals,
                            const GFXRenderTexture*, float depthScale, const Matrix44& projection) {
    if (samples == 0 || samples % 8 != 0 || samples > InternalDatas::kHemisphereKernelSize) return false;
    // The programs read both as rectangle textures.
    if (!IsBindable(packedDepth) || !IsBindable(normals) || !packedDepth->bRectangle || !normals->bRectangle)
        return false;
    Matrix44 inverse;
    if (!inverse.SetInverse(projection)) return false;
    if (!CheckNoiseTexture()) return false;
    const GFXRenderTexture* noise = DescribeOwnTexture(oInternal.pNoiseTexture);
    if (!IsBindable(noise)) return false;
    Context* context = BeginProgrammedPass(*this, kVertexOcclusion, kFragmentOcclusion[samples / 8 - 1]);
    if (!context) return false;

    // Vertex program: the screen position's build, the three textures' scales (the noise tiled so
    // that one of its texels covers one texel of the normals) and the inverse projection's rows.
    SetVertexLocal(*context, 0, 2.0f, -1.0f, 1.0f, 0.0f);
    SetVertexScale(*context, 1, packedDepth, packedDepth->bRectangle != 0);
    SetVertexLocal(*context, 2, float(normals->iWidth) * SafeInverse(float(noise->iWidth)),
                   float(normals->iHeight) * SafeInverse(float(noise->iHeight)), 1.0f, 1.0f);
    for (u32 row = 0; row < 4; ++row) {
        const float* m = inverse.m;
        SetVertexLocal(*context, 3 + row, m[row], m[4 + row], m[8 + row], m[12 + row]);
    }
    SetVertexScale(*context, 7, normals, normals->bRectangle != 0);

    const u32 rgba = color.iRGBA;
    SetFragmentLocal(*context, 0, float(packedDepth->iWidth), float(packedDepth->iHeight), 0.0f, radius);
    SetFragmentLocal(*context, 1, depthScale, SafeInverse(radius), 0.5f, strength / float(samples));
    SetFragmentLocal(*context, 2, 1.0f, bias < 0.0f ? -bias : bias, 2.0f, 0.0f);
    SetFragmentRows(*context, 3, projection, {0, 1, 3});
    SetFragmentLocal(*context, 6, fadeStart, SafeInverse(fadeEnd - fadeStart), 0.0f, 0.0f);
    SetFragmentLocal(*context, 7, 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f);
    SetFragmentLocal(*context, 8, float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFFu) / 255.0f,
                     float((rgba >> 8) & 0xFFu) / 255.0f, 0.0f);
    for (u32 i = 0; i < samples; ++i) {
        const float* k = oInternal.aRandomHemisphereKernel[i];
        SetFragmentLocal(*context, kFirstKernelLocal + i, k[0], k[1], k[2], 0.0f);
    }

    // All units nearest, the noise mirrored as it repeats; left so after the draw.
    BindTexture(*context, 0, packedDepth);
    BindTexture(*context, 1, normals);
    BindTexture(*context, 2, noise);
    const u32 wrap = oCaps.bMirroredRepeat ? Context::kWrapMirroredRepeat : Context::kWrapRepeat;
    context->SetUnitState(2, Unit::kBitWrapU, &Unit::eWrapU, wrap);
    context->SetUnitState(2, Unit::kBitWrapV, &Unit::eWrapV, wrap);
    for (u32 unit = 0; unit < 3; ++unit) SetUnitFilter(*context, unit, true);
    SetupAlphaBlending(*context, blend, opacity);
    DrawQuad(*this);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
