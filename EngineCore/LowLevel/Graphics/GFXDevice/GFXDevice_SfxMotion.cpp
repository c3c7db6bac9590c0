// The motion passes: the frame mixed with the previous one, and the velocity blur that smears each
// pixel along its screen motion between the previous and the current camera.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

typedef GFXDeviceContext Context;

constexpr u64 kMotionVertexTwoCoordinates = 8;
constexpr u64 kFragmentVelocityBlur = 10;
constexpr u64 kFragmentMotionBlur = 93;
// The velocity is spread over the seven steps between the eight taps.
constexpr float kVelocityScale = 0.5f / 7.0f;

}  // namespace

bool GFXDevice::DrawSfxMotionBlur(const GFXRenderTexture* texture, const GFXRenderTexture* previous, float factor) {
    if (!IsBindable(texture) || !IsBindable(previous)) return false;
    Context* context =
        BeginProgrammedPass(*this, kMotionVertexTwoCoordinates, FragmentVariant(kFragmentMotionBlur, texture, nullptr));
    if (!context) return false;
    SetTwoCoordinateScales(*context, texture, previous);
    SetFragmentLocal(*context, 0, 0.0f, 0.0f, 1.0f, factor);
    DrawTwoTextures(*this, *context, texture, false, previous, false, kSfxBlendReplace, 1.0f);
    return true;
}

bool GFXDevice::DrawSfxVelocityBlur(const GFXRenderTexture* texture, SfxBlendType blend, float strength,
                                    const GFXRenderTexture* depth, const Matrix44& previousViewProjection,
                                    const Matrix44& inverseViewProjection) {
    if (!IsBindable(texture) || !IsBindable(depth)) return false;
    // Only the variant over two rectangle textures exists: any 2D texture fails here.
    Context* context =
        BeginProgrammedPass(*this, kVertexFullScreen, FragmentVariant(kFragmentVelocityBlur, texture, depth));
    if (!context) return false;
    SetSourceScale(*context, nullptr);
    SetFragmentLocal(*context, 0, float(texture->iWidth), float(texture->iHeight), float(depth->iWidth),
                     float(depth->iHeight));
    SetFragmentLocal(*context, 1, strength * kVelocityScale, 0.5f, 1.0f, 2.0f);
    SetFragmentRows(*context, 2, previousViewProjection, {0, 1, 2, 3});
    SetFragmentRows(*context, 6, inverseViewProjection, {0, 1, 2, 3});
    DrawTwoTextures(*this, *context, texture, false, depth, true, blend, 1.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
