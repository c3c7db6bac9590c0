// Render target: the bloom effect. The frame's bright parts, reduced to a quarter and a sixteenth
// of its size and blurred, are kept in the bloom texture, fed back into the next frame's bright
// pass and added over the frame.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDevice::SfxBlendType Blend;
constexpr Blend kReplace = GFXDevice::kSfxBlendReplace;
constexpr Blend kAddAlpha = GFXDevice::kSfxBlendAddAlpha;
// Below this the previous frame's bloom is not fed back.
constexpr float kNoFeedback = 1e-6f;
// The first blur iteration reaches twice as far as the later ones.
constexpr float kFirstRadius = 2.0f;
constexpr float kLaterRadius = 1.0f;

// The blur iterations a parameter asks for: truncated, none for a negative value or one that is
// not a number, and no more than an integer holds.
s32 BlurPasses(float value) {
    if (!(value >= 1.0f)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    return s32(value);
}

}  // namespace

template <typename Pass>
void GFXRenderTarget::DrawInto(GFXHardwareHandle object, Pass pass) {
    GFXDevice* device = FSFXDevice();
    if (!device->EnableRenderToTexture(object)) return;
    if (device->DrawSfxBegin()) {
        pass(*device);
        device->DrawSfxEnd();
    }
    device->DisableRenderToTexture();
}

bool GFXRenderTarget::PerformFSFX_Bloom(bool final) {
    const GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment) return false;
    return PerformFSFX_Bloom_PFP(final);
}

bool GFXRenderTarget::PerformFSFX_Bloom_FFP(bool) { return false; }

bool GFXRenderTarget::PerformFSFX_Bloom_PFP(bool final) {
    GFXDevice* device = FSFXDevice();
    if (!device) return false;
    if (!bOffscreenActive && !CheckFSFXColorCopyTexture(0)) return false;
    if (!CheckFSFXDrawToBloomTexture()) return false;

    const GFXRenderTexture* source = nullptr;
    if (bOffscreenActive) {
        source = Describe(aFSFXColorCopyTextures[iOffscreenBufferIndex]);
        device->DisableRenderToFramebuffer();
        if (!final) iOffscreenBufferIndex = u8(1 - iOffscreenBufferIndex);
    } else {
        source = Describe(aFSFXColorCopyTextures[0]);
        if (!(iFSFXFlags & (kFSFXFlagColorCopyCurrent | kFSFXFlagDirectFramebuffer)) && !CopyToTexture(source))
            return false;
        iFSFXFlags |= kFSFXFlagColorCopyCurrent;
    }

    const float feedback =
        (iFSFXFlags & kFSFXFlagBloomRestart) ? 0.0f : aFSFXParameters[kFSFXParameterBloomMotionBlur];
    iFSFXFlags &= ~u32(kFSFXFlagBloomRestart);
    const float exposure = aFSFXParameters[kFSFXParameterBloomExposure];
    DrawBloomPasses(source, feedback, aFSFXParameters[kFSFXParameterBloomThreshold],
                    aFSFXParameters[kFSFXParameterBloomColoring],
                    BlurPasses(aFSFXParameters[kFSFXParameterBloomPasses]));

    if (bOffscreenActive && !final) device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex]);
    const GFXRenderTexture* bloom = Describe(pFSFXBloomColorTexture);
    if (device->DrawSfxBegin()) {
        device->DrawSfxSaturation(source, kReplace, 1.0f, bloom, exposure);
        device->DrawSfxEnd();
    }
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

void GFXRenderTarget::DrawBloomPasses(const GFXRenderTexture* source, float feedback, float threshold, float coloring,
                                      s32 passes) {
    const GFXRenderTexture* blur[kFSFXBlurCount];
    for (u32 i = 0; i < kFSFXBlurCount; ++i) blur[i] = Describe(aFSFXBlurTextures[i]);
    const GFXRenderTexture* halfA = blur[kFSFXBlurHalfA];
    const GFXRenderTexture* quarterA = blur[kFSFXBlurQuarterA];
    const GFXRenderTexture* quarterB = blur[kFSFXBlurQuarterB];
    const GFXRenderTexture* sixteenthA = blur[kFSFXBlurSixteenthA];
    const GFXRenderTexture* sixteenthB = blur[kFSFXBlurSixteenthB];
    const GFXRenderTexture* previous = Describe(pFSFXBloomColorTexture);
    const bool plain = feedback < kNoFeedback;

    // Bright pass: the high-quality form reduces by halves before it keeps the bright parts.
    if (bHighQualityBloom) {
        DrawInto(aFSFXBlurObjects[kFSFXBlurHalfA], [&](GFXDevice& d) { d.DrawSfxColorDownsample(source); });
        DrawInto(aFSFXBlurObjects[kFSFXBlurQuarterA], [&](GFXDevice& d) {
            if (plain)
                d.DrawSfxDownsampleHiPass(halfA, kReplace, 1.0f, threshold, coloring);
            else
                d.DrawSfxDownsampleHiPass2(halfA, previous, feedback, threshold, coloring);
        });
        DrawInto(aFSFXBlurObjects[kFSFXBlurSixteenthA], [&](GFXDevice& d) { d.DrawSfxColorDownsample(quarterA); });
    } else {
        DrawInto(aFSFXBlurObjects[kFSFXBlurQuarterA], [&](GFXDevice& d) {
            if (plain)
                d.DrawSfxHiPass(source, kReplace, 1.0f, threshold, coloring);
            else
                d.DrawSfxHiPass2(source, previous, feedback, threshold, coloring);
        });
        DrawInto(aFSFXBlurObjects[kFSFXBlurSixteenthA], [&](GFXDevice& d) { d.DrawSfxColorCopy(quarterA, false); });
    }

    for (s32 pass = 0; pass < passes; ++pass) {
        const float radius = pass == 0 ? kFirstRadius : kLaterRadius;
        DrawInto(aFSFXBlurObjects[kFSFXBlurQuarterB],
                 [&](GFXDevice& d) { d.DrawSfxBlurU(quarterA, kReplace, 1.0f, radius); });
        DrawInto(aFSFXBlurObjects[kFSFXBlurQuarterA],
                 [&](GFXDevice& d) { d.DrawSfxBlurV(quarterB, kReplace, 1.0f, radius); });
        DrawInto(aFSFXBlurObjects[kFSFXBlurSixteenthB],
                 [&](GFXDevice& d) { d.DrawSfxBlurU(sixteenthA, kReplace, 1.0f, radius); });
        DrawInto(aFSFXBlurObjects[kFSFXBlurSixteenthA],
                 [&](GFXDevice& d) { d.DrawSfxBlurV(sixteenthB, kReplace, 1.0f, radius); });
    }

    // This frame's bloom, which the next frame's bright pass feeds back.
    DrawInto(hFSFXBloomObject, [&](GFXDevice& d) {
        d.DrawSfxByPass(quarterA, kReplace, 0.5f);
        d.DrawSfxByPass(sixteenthA, kAddAlpha, 0.25f);
    });
}

}  // namespace EngineCore
}  // namespace Velmora
