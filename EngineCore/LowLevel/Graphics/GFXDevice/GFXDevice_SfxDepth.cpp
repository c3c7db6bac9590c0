// The depth passes: depth linearised and packed into colour, the depth-of-field blend, silhouette
// outlines at depth steps, and the copies of depth into the target.
#include <cmath>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

// The passes take one of two routes. Packing and the copies begin with BeginSourcePass and can
// fall back to a fixed-function copy, while the depth-of-field blend and the outline need their
// programs and pick a variant by the kind of texture they read. The last two share
// SetViewDistanceLocal, which hands the program the near and far planes in a form it can apply to
// a raw depth sample. DepthCopy serves both copies; it changes the write masks of the shared
// context around its draw, so its order of steps matters.
typedef GFXDeviceContext Context;
typedef Context::State State;

constexpr u64 kFragmentDepthOfField = 9;
constexpr u64 kFragmentOutline = 37;
constexpr u64 kFragmentDepthCopy = 46;
constexpr u64 kFragmentColorAndDepthCopy = 51;
constexpr u64 kFragmentDepthPack = 76;

float ClampDepth01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// (1/n, -(f - n)/(f n), 1/(f - n), 0): a depth sample z gives the view distance
// 1 / (x + z y), and that times z over the near-to-far range.
void SetViewDistanceLocal(Context& context, u32 local, float n, float f) {
    // With n = 1 and f = 100 the first two values are 1 and -0.99: a sample of 0 gives the
    // distance 1, a sample of 1 gives 1 / 0.01 = 100, and 0.5 gives only about 1.98, as stored
    // depth is far from linear.
    SetFragmentLocal(context, local, SafeInverse(n), -(f - n) * SafeInverse(f * n), SafeInverse(f - n), 0.0f);
}

// The copies: colour writes off for depth alone, depth writes on, the textures nearest and no
// blending; without programs only (this back end has no programs for them).
bool DepthCopy(GFXDevice& device, const GFXRenderTexture* color, const GFXRenderTexture* depth) {
    // A null colour is allowed and means depth alone; a colour that is given but cannot be bound
    // fails the whole copy.
    if (!IsBindable(depth) || (color && !IsBindable(color))) return false;
    bool programs = false;
    // With a colour, depth moves to the second texture; alone it is the source of unit 0.
    const GFXRenderTexture* unit0 = color ? color : depth;
    Context* context = BeginSourcePass(device, unit0, kVertexFullScreen,
                                       color ? kFragmentColorAndDepthCopy : kFragmentDepthCopy, false, programs);
    if (!context) return false;
    if (programs)
        SetSourceScale(*context, unit0);
    else
        SetupFixedFunctionCopy(*context);
    // Without this the depth-only draw would also overwrite the target's colour.
    if (!color) context->SetState(Context::kBitColorWriteMask, &State::iColorWriteMask, 0u);
    context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 1u);
    if (color)
        DrawTwoTextures(device, *context, color, true, depth, true, GFXDevice::kSfxBlendReplace, 1.0f);
    else
        FinishSourcePass(device, *context, depth, true, GFXDevice::kSfxBlendReplace, 1.0f);
    // The masks are set to fixed values, not to those found on entry: the four colour channels on
    // and depth writes off. A caller that needs depth writes afterwards has to turn them on again.
    context->SetState(Context::kBitColorWriteMask, &State::iColorWriteMask, 15u);
    context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 0u);
    return true;
}

}  // namespace

namespace GFXDeviceSfxPass {

// Rounds the width to a whole number of texels, at least 1: 0.3 gives 1 and 2.6 gives 3.
s32 OutlineStep(float width) {
    // Halves round down: 1.5 gives 1, anything above gives 2.
    const s32 k = s32(std::ceil(width - 0.5f));
    // A step of 0 would put the neighbouring samples on the centre texel itself, and no depth
    // difference could be found.
    return k < 1 ? 1 : k;
}

}  // namespace GFXDeviceSfxPass

bool GFXDevice::DrawSfxDepthLinearizeAndPack(const GFXRenderTexture* depth, float near, float far) {
    bool programs = false;
    Context* context = BeginSourcePass(*this, depth, kVertexFullScreen, kFragmentDepthPack, false, programs);
    if (!context) return false;
    if (programs) {
        const float n = near, f = far, inverseNear = SafeInverse(n);
        SetSourceScale(*context, depth);
        // With t = 2z - 1, the sum x + t y is the far distance over the view distance. For near 1
        // and far 100 the values are 50.5 and -49.5: z = 0 gives 100, whose inverse is 0.01, and z
        // = 1 gives 1.
        SetFragmentLocal(*context, 0, (f + n) * inverseNear * 0.5f, -(f - n) * inverseNear * 0.5f, 2.0f, -1.0f);
        // The factors are 255 to the powers 0 to 3, for a value spread over four 8-bit channels;
        // the 1/255 in local 2 belongs to the carry between neighbouring channels.
        SetFragmentLocal(*context, 1, 1.0f, 255.0f, 65025.0f, 16581375.0f);
        SetFragmentLocal(*context, 2, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 0.0f);
    } else {
        // On this path near and far go unused, and the depth is copied as it is.
        SetupFixedFunctionCopy(*context);
    }
    FinishSourcePass(*this, *context, depth, true, kSfxBlendReplace, 1.0f);
    return true;
}

bool GFXDevice::DrawSfxDepthBlend(const GFXRenderTexture* texture, SfxBlendType blend, float opacity,
                                  const GFXRenderTexture* depth, float near, float far, float focus, float range) {
    if (!IsBindable(texture) || !IsBindable(depth)) return false;
    Context* context =
        BeginProgrammedPass(*this, kVertexFullScreen, FragmentVariant(kFragmentDepthOfField, texture, depth));
    if (!context) return false;
    const float focusClamped = ClampDepth01(focus), rangeClamped = ClampDepth01(range);
    // A range of 0.25 gives 0.75 * 0.5 = 0.375. The product peaks at 0.5 for a range of 0.5 and is
    // 0 at both ends, which is why its inverse goes through SafeInverse.
    const float t = (1.0f - rangeClamped) * 2.0f * rangeClamped;
    // The coordinate stays 0..1 because the two textures may differ in size; their sizes go to the
    // program in local 2.
    SetSourceScale(*context, nullptr);
    SetFragmentLocal(*context, 0, SafeInverse(focusClamped), focusClamped, 0.0f, opacity);
    SetFragmentLocal(*context, 1, SafeInverse(t), rangeClamped, 1.0f, opacity);
    SetFragmentLocal(*context, 2, float(texture->iWidth), float(texture->iHeight), float(depth->iWidth),
                     float(depth->iHeight));
    SetViewDistanceLocal(*context, 3, near, far);
    DrawTwoTextures(*this, *context, texture, false, depth, false, blend, opacity);
    return true;
}

bool GFXDevice::DrawSfxDepthOutline(GFXColor color, SfxBlendType blend, float opacity, float threshold, float width,
                                    float fadeStart, float fadeEnd, const GFXRenderTexture* depth, float near,
                                    float far) {
    if (!IsBindable(depth)) return false;
    // Only the variant reading a rectangle depth texture exists.
    Context* context =
        BeginProgrammedPass(*this, kVertexFullScreen, FragmentVariant(kFragmentOutline, depth, nullptr));
    if (!context) return false;
    const float k = float(OutlineStep(width));
    // A rectangle texture is addressed in texels, others in 0..1: a step of 2 on a width of 1280
    // is 2 for the first and 0.0015625 for the second.
    const float sx = depth->bRectangle ? k : k * SafeInverse(float(depth->iWidth));
    const float sy = depth->bRectangle ? k : k * SafeInverse(float(depth->iHeight));
    const u32 rgba = color.iRGBA;
    SetSourceScale(*context, depth);
    SetViewDistanceLocal(*context, 0, near, far);
    // The top byte goes into the first component and the lowest byte is dropped; the opacity
    // argument takes its place.
    SetFragmentLocal(*context, 1, float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFFu) / 255.0f,
                     float((rgba >> 8) & 0xFFu) / 255.0f, opacity);
    // The fade is passed as a start and an inverse length: 10 to 30 gives 10 and 0.05. The
    // threshold is kept at 0.005 or more.
    SetFragmentLocal(*context, 2, fadeStart, SafeInverse(fadeEnd - fadeStart), 1.0f,
                     threshold > 0.005f ? threshold : 0.005f);
    // These four offsets, a diagonal, a horizontal, the other diagonal and a vertical, cover the
    // eight neighbours when taken together with their negatives.
    SetFragmentLocal(*context, 3, sx, sy, 0.0f, 0.0f);
    SetFragmentLocal(*context, 4, sx, 0.0f, 0.0f, 0.0f);
    SetFragmentLocal(*context, 5, sx, -sy, 0.0f, 0.0f);
    SetFragmentLocal(*context, 6, 0.0f, sy, 0.0f, 0.0f);
    // Nearest sampling, since a filtered depth at an edge would be an average that belongs to
    // neither surface.
    FinishSourcePass(*this, *context, depth, true, blend, opacity);
    return true;
}

bool GFXDevice::DrawSfxDepthCopy(const GFXRenderTexture* depth) { return DepthCopy(*this, nullptr, depth); }

bool GFXDevice::DrawSfxColorAndDepthCopy(const GFXRenderTexture* color, const GFXRenderTexture* depth) {
    // A null colour is refused here because DepthCopy would take it as a request for depth alone.
    return color ? DepthCopy(*this, color, depth) : false;
}

}  // namespace EngineCore
}  // namespace Velmora
