// The glow passes: the high pass that keeps the bright channels of the frame (down-sampled or not,
// alone or over the previous frame's glow), the glow composite and the bloom composite.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

// The passes check their textures, start a program variant that suits them, set the coordinate
// scales and fragment constants, and draw; there is no route without programs. The two simple high
// passes blend their result into the target. Their counterparts that read a previous glow, and the
// bloom composite, overwrite it, because whatever has to survive is already one of their inputs.
// Coordinates must match the chosen variant, so the choice of variant and the call that sets the
// scales belong together and have to be changed together.
typedef GFXDeviceContext Context;

// The vertex programs with two coordinate sets and with four down-sampling taps plus a fifth
// coordinate for the previous glow.
constexpr u64 kGlowVertexTwoCoordinates = 8;
constexpr u64 kVertexDownsampleOver = 61;
// The fragment programs.
constexpr u64 kFragmentHighPass = 7;
constexpr u64 kFragmentGlow = 8;
constexpr u64 kFragmentHighPassOver = 80;
constexpr u64 kFragmentBloom = 94;
constexpr u64 kFragmentDownsampleHighPassOver = 96;
constexpr u64 kFragmentDownsampleHighPass = 97;

// The luminance weights and the colouring, which the high pass mixes the colour with.
void SetColoring(Context& context, float coloring) { SetFragmentLocal(context, 1, 0.299f, 0.587f, 0.114f, coloring); }

}  // namespace

// The blend decides how the bright parts meet the target, and the opacity is also handed to the
// program in the fourth component of local 0.
bool GFXDevice::DrawSfxHiPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float threshold,
                              float coloring) {
    if (!IsBindable(texture)) return false;
    Context* context = BeginProgrammedPass(*this, kVertexFullScreen, FragmentVariant(kFragmentHighPass, texture, nullptr));
    if (!context) return false;
    SetSourceScale(*context, texture);
    // Here the threshold is repeated for the three channels, whereas the other high passes send it
    // once, followed by 0 and 1. The layouts belong to their programs and cannot be exchanged.
    SetFragmentLocal(*context, 0, threshold, threshold, threshold, opacity);
    SetColoring(*context, coloring);
    BindTexture(*context, 0, texture);
    SetupAlphaBlending(*context, blend, opacity);
    DrawQuad(*this);
    return true;
}

bool GFXDevice::DrawSfxDownsampleHiPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity,
                                        float threshold, float coloring) {
    if (!IsBindable(texture)) return false;
    Context* context =
        BeginProgrammedPass(*this, kVertexDownsample, FragmentVariant(kFragmentDownsampleHighPass, texture, nullptr));
    if (!context) return false;
    SetDownsampleTaps(*context, texture);
    SetFragmentLocal(*context, 0, threshold, 0.0f, 1.0f, opacity);
    SetColoring(*context, coloring);
    BindTexture(*context, 0, texture);
    // Nearest, so that each tap reads one texel. The filter is set after the texture is bound and
    // before the draw.
    SetUnitFilter(*context, 0, true);
    SetupAlphaBlending(*context, blend, opacity);
    DrawQuad(*this);
    // Put back, or the next pass that reads unit 0 without setting a filter would sample it
    // unfiltered.
    SetUnitFilter(*context, 0, false);
    return true;
}

// The fourth component of local 0 carries the persistence here, not an opacity. The previous glow
// is read while the target is written, so the two have to be different textures.
bool GFXDevice::DrawSfxHiPass2(const GFXRenderTexture* texture, const GFXRenderTexture* previous, float persistence,
                               float threshold, float coloring) {
    if (!IsBindable(texture) || !IsBindable(previous)) return false;
    Context* context =
        BeginProgrammedPass(*this, kGlowVertexTwoCoordinates, FragmentVariant(kFragmentHighPassOver, texture, nullptr));
    if (!context) return false;
    // The two textures get a coordinate set each, so the previous glow need not have the size of
    // the frame.
    SetTwoCoordinateScales(*context, texture, previous);
    SetFragmentLocal(*context, 0, threshold, 0.0f, 1.0f, persistence);
    SetColoring(*context, coloring);
    DrawTwoTextures(*this, *context, texture, false, previous, false, kSfxBlendReplace, 1.0f);
    return true;
}

bool GFXDevice::DrawSfxDownsampleHiPass2(const GFXRenderTexture* texture, const GFXRenderTexture* previous,
                                         float persistence, float threshold, float coloring) {
    if (!IsBindable(texture) || !IsBindable(previous)) return false;
    Context* context = BeginProgrammedPass(*this, kVertexDownsampleOver,
                                           FragmentVariant(kFragmentDownsampleHighPassOver, texture, nullptr));
    if (!context) return false;
    SetDownsampleTaps(*context, texture);
    // The flag comes from the frame and not from the previous glow: the variant was chosen by the
    // frame alone, so the fifth coordinate has to be in the units that variant works with.
    SetVertexScale(*context, 5, previous, texture->bRectangle != 0);
    SetFragmentLocal(*context, 0, threshold, 0.0f, 1.0f, persistence);
    SetColoring(*context, coloring);
    // The frame is read unfiltered for its taps, while the previous glow, read at a single
    // coordinate, is filtered.
    DrawTwoTextures(*this, *context, texture, true, previous, false, kSfxBlendReplace, 1.0f);
    return true;
}

// Composites the glow with the frame in one program and blends the result into the target by the
// opacity.
bool GFXDevice::DrawSfxSaturation(const GFXRenderTexture* texture, SfxBlendType blend, float opacity,
                                  const GFXRenderTexture* glow, float intensity) {
    if (!IsBindable(texture) || !IsBindable(glow)) return false;
    Context* context = BeginProgrammedPass(*this, kVertexFullScreen, FragmentVariant(kFragmentGlow, texture, glow));
    if (!context) return false;
    // The coordinate stays 0..1: a rectangle texture is scaled by its own size in the program.
    SetSourceScale(*context, nullptr);
    SetFragmentLocal(*context, 0, intensity, intensity, intensity, opacity);
    // Both sizes are sent because the variant is picked by both textures, and either may need its
    // coordinate turned into texels.
    SetFragmentLocal(*context, 1, float(texture->iWidth), float(texture->iHeight), float(glow->iWidth),
                     float(glow->iHeight));
    DrawTwoTextures(*this, *context, texture, true, glow, false, blend, opacity);
    return true;
}

// The two weights are independent and are not made to add up to 1, so 1 and 0.5 keep the frame
// whole with half the glow. The target is replaced, so the frame has to come in as a texture and
// cannot be the target itself.
bool GFXDevice::DrawSfxBloomComposite(const GFXRenderTexture* texture, float weight, const GFXRenderTexture* glow,
                                      float glowWeight) {
    if (!IsBindable(texture) || !IsBindable(glow)) return false;
    Context* context =
        BeginProgrammedPass(*this, kGlowVertexTwoCoordinates, FragmentVariant(kFragmentBloom, texture, nullptr));
    if (!context) return false;
    SetTwoCoordinateScales(*context, texture, glow);
    SetFragmentLocal(*context, 0, weight, glowWeight, 1.0f, 0.0f);
    DrawTwoTextures(*this, *context, texture, false, glow, false, kSfxBlendReplace, 1.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
