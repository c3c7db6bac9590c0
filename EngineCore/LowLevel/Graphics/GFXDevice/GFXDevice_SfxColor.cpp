// The colour passes: a flat colour, copies, the 2 x 2 down-sample, monochrome, contrast, luminance,
// gamma and colour grading through 3D look-up tables, each recolouring one source texture over
// the whole current render target.
#include <cmath>
#include <initializer_list>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

// Most passes turn their arguments into a fragment program number and up to two constant vectors,
// then go through CopyPass, which can also run without programs, or ProgrammedPass, which cannot.
// Both follow one order: begin the pass on the source, set the constants on the context it
// returns, and let FinishSourcePass come last. The flat colour, the down-sample and the grading
// spell their steps out, because they need no source, other coordinates or extra textures. A null
// context ends a pass with false before its constants are set. The passes share the current
// context, so a texture or filter set on a further unit has to be put back by the pass that set
// it.
typedef GFXDeviceContext Context;

// The fragment programs of the colour passes (2D source numbers).
constexpr u64 kFragmentLuminance = 0;
constexpr u64 kFragmentMonochrome = 1;
constexpr u64 kFragmentContrast = 2;
constexpr u64 kFragmentByPass = 6;
constexpr u64 kFragmentVertexColor = 41;
constexpr u64 kFragmentAlphaReplicate = 57;
constexpr u64 kColorFragmentCopy = 60;
constexpr u64 kFragmentGamma = 61;
constexpr u64 kFragmentMonochromeMix = 66;
constexpr u64 kFragmentGrading = 77;
constexpr u64 kFragmentGradingMix = 78;
constexpr u64 kFragmentDownsample = 95;

// A NaN fails both comparisons and comes back unchanged, so the result is within 0..1 for ordinary
// numbers only.
float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// The copy-like passes, which also run without programs.
bool CopyPass(GFXDevice& device, const GFXRenderTexture* source, u64 fragmentNumber, bool nearest,
              GFXDevice::SfxBlendType blend, float opacity, float alpha) {
    bool programs = false;
    // The false argument lets the pass go on without programs; the programs flag then tells which
    // of the two set-ups below applies.
    Context* context =
        BeginSourcePass(device, source, GFXDeviceSfxPass::kVertexFullScreen, fragmentNumber, false, programs);
    if (!context) return false;
    if (programs) {
        SetSourceScale(*context, source);
        // Local 0 is set for the by-pass program alone, so the alpha given by the other callers
        // has no effect.
        if (fragmentNumber == kFragmentByPass) SetFragmentLocal(*context, 0, 0.0f, 0.0f, 0.0f, alpha);
    } else {
        SetupFixedFunctionCopy(*context);
    }
    FinishSourcePass(device, *context, source, nearest, blend, opacity);
    return true;
}

// A programmed pass through the full-screen vertex program with fragment locals 0 and 1 (local 1
// only when given).
bool ProgrammedPass(GFXDevice& device, const GFXRenderTexture* source, u64 vertexId, u64 fragmentNumber,
                    const float local0[4], const float* local1, bool nearest, GFXDevice::SfxBlendType blend,
                    float opacity) {
    bool programs = false;
    // Here the argument is true and the programs flag is not looked at again: a non-null context
    // is taken to mean that the programs are in place.
    Context* context = BeginSourcePass(device, source, vertexId, fragmentNumber, true, programs);
    if (!context) return false;
    SetSourceScale(*context, source);
    SetFragmentLocal(*context, 0, local0[0], local0[1], local0[2], local0[3]);
    // Contrast is the one pass that gives a second vector; for the others local 1 is left as it
    // was.
    if (local1) SetFragmentLocal(*context, 1, local1[0], local1[1], local1[2], local1[3]);
    FinishSourcePass(device, *context, source, nearest, blend, opacity);
    return true;
}

}  // namespace

// No source texture is involved: the scaled colour travels in the context state and the quad is
// drawn with unit 0 empty. The factor acts twice, once on the colour's bytes and once as the
// opacity of the blend.
bool GFXDevice::DrawSfxColor(GFXColor color, SfxBlendType blend, float factor) {
    Context* context = Context::GetCurrent();
    if (!context) return false;
    if (ProgramsDriven(*this)) {
        // A failed set-up returns before the colour, the texture or the blending has been touched.
        if (!SetupPrograms(*this, *context, GFXDeviceSfxPass::kVertexFlatColor, kFragmentVertexColor)) return false;
        // The flat colour program reads neither; they are set as for every full-screen pass.
        SetSourceScale(*context, nullptr);
    } else {
        // Cleared so that a program left by an earlier pass does not take over the fixed-function
        // draw.
        context->pVertexProgram = nullptr;
        context->pFragmentProgram = nullptr;
    }

    // Each channel, alpha too, scaled and saturated.
    u32 rgba = 0;
    // The four bytes are treated alike, so the loop does not depend on which byte holds which
    // channel.
    for (u32 shift = 0; shift < 32; shift += 8) {
        float v = float((color.iRGBA >> shift) & 0xFFu) / 255.0f * factor;
        // The upper limit is applied before the conversion to an integer, so a large factor cannot
        // overflow it. A byte of 200 with a factor of 2 gives about 1.57, which becomes 1 and then
        // 255.
        if (v > 1.0f) v = 1.0f;
        // The conversion cuts off the fraction: a byte of 255 with a factor of 0.5 gives 127.5 and
        // is stored as 127. A negative factor gives a negative number, which the next line raises
        // to 0.
        s32 byte = s32(v * 255.0f);
        byte = byte < 0 ? 0 : (byte > 255 ? 255 : byte);
        rgba |= u32(byte) << shift;
    }
    const GFXColor scaled(rgba);
    context->SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor, scaled);
    context->SetState(Context::kBitEmissive, &Context::State::cEmissive, scaled);
    BindTexture(*context, 0, nullptr);
    SetupAlphaBlending(*context, blend, factor);
    DrawQuad(*this);
    return true;
}

bool GFXDevice::DrawSfxColorCopy(const GFXRenderTexture* texture, bool blendIt) {
    // Blended, the copy mixes over the target by its own alpha.
    return CopyPass(*this, texture, kColorFragmentCopy, true, blendIt ? kSfxBlendInterpolate : kSfxBlendReplace,
                    blendIt ? 0.999f : 1.0f, 1.0f);
}

// The opacity is passed twice, to the blend set-up and as the alpha that CopyPass puts into local
// 0 for this program.
bool GFXDevice::DrawSfxByPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity) {
    return CopyPass(*this, texture, kFragmentByPass, false, blend, opacity, opacity);
}

bool GFXDevice::DrawSfxAlphaReplicate(const GFXRenderTexture* texture) {
    return CopyPass(*this, texture, kFragmentAlphaReplicate, false, kSfxBlendReplace, 1.0f, 1.0f);
}

bool GFXDevice::DrawSfxColorDownsample(const GFXRenderTexture* texture) {
    bool programs = false;
    Context* context =
        BeginSourcePass(*this, texture, GFXDeviceSfxPass::kVertexDownsample, kFragmentDownsample, true, programs);
    if (!context) return false;
    // The taps take the place of the single scaled coordinate of the other passes; the nearest
    // filter asked for below makes each tap read one texel.
    SetDownsampleTaps(*context, texture);
    FinishSourcePass(*this, *context, texture, true, kSfxBlendReplace, 1.0f);
    return true;
}

// The mix with the picture behind is left to blending, with the opacity also in the fourth
// component of the tint. The overload below gives the program a factor instead and overwrites the
// target.
bool GFXDevice::DrawSfxMonochrome(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float r,
                                  float g, float b) {
    const float tint[4] = {r, g, b, opacity};
    return ProgrammedPass(*this, texture, GFXDeviceSfxPass::kVertexFullScreen, kFragmentMonochrome, tint, nullptr,
                          true, blend, opacity);
}

bool GFXDevice::DrawSfxMonochrome(const GFXRenderTexture* texture, float factor, float r, float g, float b) {
    const float tint[4] = {r, g, b, factor};
    return ProgrammedPass(*this, texture, GFXDeviceSfxPass::kVertexFullScreen, kFragmentMonochromeMix, tint,
                          nullptr, true, kSfxBlendReplace, 1.0f);
}

// The amount is used twice, as the scale in local 1 and as the opacity of the blend; the pivot
// stays at 0.5 in every component.
bool GFXDevice::DrawSfxContrast(const GFXRenderTexture* texture, SfxBlendType blend, float amount) {
    const float pivot[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float scale[4] = {amount, amount, amount, amount};
    return ProgrammedPass(*this, texture, GFXDeviceSfxPass::kVertexFullScreen, kFragmentContrast, pivot, scale, false,
                          blend, amount);
}

bool GFXDevice::DrawSfxLuminance(const GFXRenderTexture* texture, SfxBlendType blend, float opacity) {
    // The three weights add up to 1, so a white texel has the luminance 1 and a grey one keeps its
    // value.
    const float weights[4] = {0.299f, 0.587f, 0.114f, opacity};
    return ProgrammedPass(*this, texture, GFXDeviceSfxPass::kVertexFullScreen, kFragmentLuminance, weights, nullptr,
                          false, blend, opacity);
}

bool GFXDevice::DrawSfxGamma(const GFXRenderTexture* texture, float gamma) {
    // A gamma of 0 gives the exponent 0 rather than a division by zero.
    const float exponent = std::fabs(gamma) < kEpsilon ? 0.0f : 1.0f / gamma;
    // The same exponent serves the three colour channels: a gamma of 2 gives 0.5, and a gamma of 1
    // gives 1, which leaves a value as it is.
    const float local0[4] = {exponent, exponent, exponent, 0.0f};
    return ProgrammedPass(*this, texture, GFXDeviceSfxPass::kVertexGamma, kFragmentGamma, local0, nullptr, true,
                          kSfxBlendReplace, 1.0f);
}

// One usable table is enough: the single-table program then runs with whichever is there, and the
// two-table program runs only when both are.
bool GFXDevice::DrawSfxColorGrading(const GFXRenderTexture* texture, float intensity, const GFXRenderTexture* lutA,
                                    const GFXRenderTexture* lutB, float mix, u8 filteringMode) {
    const bool hasA = IsBindable(lutA), hasB = IsBindable(lutB);
    if (!hasA && !hasB) return false;
    // The tables are 3D: a flat (or empty) one is refused.
    for (const GFXRenderTexture* table : {lutA, lutB}) {
        // The width is a divisor in the coordinate scales below, so a width of 0 has to be turned
        // away here, before any state changes.
        if (IsBindable(table) && (table->iDepth < 2 || table->iWidth == 0)) return false;
    }

    const float blend = Clamp01(mix);
    float alpha = Clamp01(intensity);
    if (!hasB)
        alpha *= blend;
    else if (!hasA)
        alpha *= 1.0f - blend;
    const bool both = hasA && hasB;
    bool programs = false;
    Context* context = BeginSourcePass(*this, texture, GFXDeviceSfxPass::kVertexFullScreen,
                                       both ? kFragmentGradingMix : kFragmentGrading, true, programs);
    if (!context) return false;

    // The table coordinates map 0..1 onto the centres of the first and last texels.
    const GFXRenderTexture* first = hasA ? lutA : lutB;
    const float n = float(first->iWidth);
    SetSourceScale(*context, texture);
    // For a table 32 wide the scale is 31/32 = 0.96875 and the offset 0.5/32 = 0.015625, so 0
    // lands on 0.015625 and 1 on 0.984375, half a texel inside each end. Only the width is used,
    // so a table is taken to be equally large along its three axes.
    SetFragmentLocal(*context, 0, (n - 1.0f) / n, 0.5f / n, alpha, 0.0f);
    if (both) {
        // The second table has a scale and offset of its own, so the two may differ in size.
        const float m = float(lutB->iWidth);
        SetFragmentLocal(*context, 1, (m - 1.0f) / m, 0.5f / m, blend, 0.0f);
    }

    const bool nearestTables = filteringMode == 0 || filteringMode == 3;
    // The tables have to be on their units before FinishSourcePass draws; unit 0 is left for the
    // source.
    BindTexture(*context, 1, first);
    SetUnitFilter(*context, 1, nearestTables);
    if (both) {
        BindTexture(*context, 2, lutB);
        SetUnitFilter(*context, 2, nearestTables);
    }
    FinishSourcePass(*this, *context, texture, true, kSfxBlendInterpolate, alpha);
    // The table units are emptied again, and a nearest filter is switched back, so that later
    // passes do not inherit either. With other filtering modes the filter is already in that
    // state.
    for (u32 unit = 1; unit <= (both ? 2u : 1u); ++unit) {
        BindTexture(*context, unit, nullptr);
        if (nearestTables) SetUnitFilter(*context, unit, false);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
