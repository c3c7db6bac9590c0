// Render target: the effects that read the frame's depth. Ambient occlusion and depth outlines run
// in the depth chain after the opaque geometry; the depth of field and velocity blurs open the
// colour chain, in the window only.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXValues.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Draws the four effects that use depth, all driven by GFXRenderTarget's two effect chains.
// Ambient occlusion works on the off-screen buffers and the normals set up by PrepareFSFX, and
// multiplies its blurred result into the frame. The outline draws over whatever is bound, while
// the two blurs refuse to run off screen. Depth copy 0 is shared through its flag, so one copy
// serves later effects of the same chain; the colour copy's flag is dropped after each blur,
// because the window has changed.
typedef GFXDevice::SfxBlendType Blend;
// The depth outline never hides the frame completely.
constexpr float kOutlineMaximum = 0.999f;
constexpr float kDepthBlurScale = 0.999f;
// The smart blur of the occlusion reaches two texels per tap.
constexpr float kOcclusionBlurStep = 2.0f;

// One pass into a render-to-texture object, inside its own bracket; nothing when the object cannot
// be bound.
template <typename Pass>
void DrawIntoEffectObject(GFXDevice& device, GFXHardwareHandle object, Pass pass) {
    if (!device.EnableRenderToTexture(object)) return;
    // The object is unbound below even if drawing could not begin, so a failed pass does not leave
    // later draws going into it.
    if (device.DrawSfxBegin()) {
        pass(device);
        device.DrawSfxEnd();
    }
    device.DisableRenderToTexture();
}

}  // namespace

// Copies the frame's depth into depth copy 0 unless the flag says it is there. Callers check the
// texture first. The effects here leave the flag set after drawing, and the chains clear it when
// they start.
bool GFXRenderTarget::MakeDepthCopyCurrent() {
    if (!(iFSFXFlags & kFSFXFlagDepthCopyCurrent) && !CopyToTexture(Describe(aFSFXDepthCopyTextures[0]))) return false;
    iFSFXFlags |= kFSFXFlagDepthCopyCurrent;
    return true;
}

// Packs linear depth into a smaller texture, computes the occlusion from it and the normals,
// smooths that in two directions and multiplies it into the frame. It does nothing unless
// PrepareFSFX managed to activate the normal buffer.
bool GFXRenderTarget::PerformFSFX_SSAO(bool final) {
    GFXDevice* device = FSFXDevice();
    if (!device || !bFSFXNormalBufferActive || !device->oInput.bProgrammableFragment) return false;
    device->oStageInput.bDepthNormalPass = device->oCaps.bFragmentPrograms;
    // The passes below read depth and normals that the bound frame buffer was writing, so it is
    // released first.
    device->DisableRenderToFramebuffer();
    // PrepareFSFX starts the camera pass in buffer 0, so the index goes to 1 here and returns to 0
    // after the combined frame is drawn.
    iOffscreenBufferIndex = u8(1 - iOffscreenBufferIndex);

    const float* p = aFSFXParameters;
    const float nearDistance = p[kFSFXParameterSSAONear], farDistance = p[kFSFXParameterSSAOFar];
    const float distance = p[kFSFXParameterSSAODistance];
    const GFXRenderTexture* depth = Describe(aFSFXDepthCopyTextures[0]);
    const GFXRenderTexture* packed = Describe(pFSFXDownsampleDepthAndPackColorTexture);
    const GFXRenderTexture* normals = Describe(pFSFXNormalTexture);
    const GFXRenderTexture* halfA = Describe(aFSFXBlurTextures[kFSFXBlurHalfA]);
    const GFXRenderTexture* halfB = Describe(aFSFXBlurTextures[kFSFXBlurHalfB]);
    DrawIntoEffectObject(*device, hFSFXDownsampleDepthAndPackObject,
                         [&](GFXDevice& d) { d.DrawSfxDepthLinearizeAndPack(depth, nearDistance, farDistance); });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurHalfB], [&](GFXDevice& d) {
        d.DrawSfxSSAO(
            FSFXValues::PackColor(p[kFSFXParameterSSAORed], p[kFSFXParameterSSAOGreen], p[kFSFXParameterSSAOBlue]),
            GFXDevice::kSfxBlendReplace, 1.0f, distance, p[kFSFXParameterSSAOStrength], p[kFSFXParameterSSAODepthBias],
            p[kFSFXParameterSSAOFadeDistance], p[kFSFXParameterSSAOClipDistance],
            FSFXValues::Unsigned(p[kFSFXParameterSSAOSamples]), packed, normals, nullptr, farDistance, mFSFXProjection);
    });
    // The horizontal blur goes from half B to half A and the vertical one back to half B, so
    // neither pass reads the texture it writes, and the finished occlusion ends in half B.
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurHalfA], [&](GFXDevice& d) {
        d.DrawSfxSmartBlurU(halfB, GFXDevice::kSfxBlendReplace, 1.0f, kOcclusionBlurStep, packed, nearDistance,
                            farDistance, distance);
    });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurHalfB], [&](GFXDevice& d) {
        d.DrawSfxSmartBlurV(halfA, GFXDevice::kSfxBlendReplace, 1.0f, kOcclusionBlurStep, packed, nearDistance,
                            farDistance, distance);
    });
    if (final) return false;

    // The frame times the occlusion into the other buffer, then back into buffer 0, where the
    // camera pass goes on drawing.
    if (!device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex])) return false;
    if (!device->DrawSfxBegin()) return false;
    device->DrawSfxColorCopy(Describe(aFSFXColorCopyTextures[0]), false);
    // Multiplies the occlusion over the frame copied just before: a value of 1 leaves a pixel
    // alone and 0.5 halves it.
    device->DrawSfxByPass(halfB, GFXDevice::kSfxBlendModulate, 1.0f);
    device->DrawSfxEnd();
    device->DisableRenderToFramebuffer();
    iOffscreenBufferIndex = u8(1 - iOffscreenBufferIndex);
    if (device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex]) &&
        device->DrawSfxBegin()) {
        device->DrawSfxColorCopy(Describe(aFSFXColorCopyTextures[1]), false);
        device->DrawSfxEnd();
    }
    return true;
}

// Blends lines over the bound target where the depth calls for them, without needing a colour
// copy. It follows ambient occlusion in the depth chain, so the occlusion does not darken the
// lines.
bool GFXRenderTarget::PerformFSFX_DepthOutline(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment || !CheckFSFXDepthCopyTexture(0)) return false;
    // A bound frame buffer drawing into depth copy 0 holds the depth already; copying it onto
    // itself would read and write one texture.
    const GFXHardwareHandle bound = device->oResources.hActiveFramebuffer;
    // Either frame buffer may be bound here, as ambient occlusion ends with buffer 0 bound instead
    // of the one with normals. Zero means the window, and without that test a frame buffer handle
    // of 0 would match it.
    const bool holdsDepth =
        bound != 0 && (bound == aFSFXDrawToCopyFramebuffers[0] || bound == hFSFXDrawToCopyAndNormalFramebuffer);
    if (holdsDepth)
        iFSFXFlags |= kFSFXFlagDepthCopyCurrent;
    else if (!MakeDepthCopyCurrent())
        return false;
    if (!device->DrawSfxBegin()) return true;

    const float* p = aFSFXParameters;
    const float strength = p[kFSFXParameterDepthOutlineStrength];
    device->DrawSfxDepthOutline(
        FSFXValues::PackColor(p[kFSFXParameterDepthOutlineRed], p[kFSFXParameterDepthOutlineGreen],
                              p[kFSFXParameterDepthOutlineBlue]),
        GFXDevice::kSfxBlendInterpolate, strength < kOutlineMaximum ? strength : kOutlineMaximum,
        p[kFSFXParameterDepthOutlineThreshold], p[kFSFXParameterDepthOutlineThickness],
        p[kFSFXParameterDepthOutlineFadeDistance], p[kFSFXParameterDepthOutlineClipDistance],
        Describe(aFSFXDepthCopyTextures[0]), p[kFSFXParameterDepthOutlineNear], p[kFSFXParameterDepthOutlineFar]);
    device->DrawSfxEnd();
    return true;
}

// Blurs a copy of the frame in ever smaller textures, then blends the result over the sharp frame
// in the window according to depth.
bool GFXRenderTarget::PerformFSFX_DepthBlur(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || bOffscreenActive || !device->oInput.bProgrammableFragment) return false;
    if (!CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0) || !CheckFSFXBlurTextures()) return false;
    // Direct drawing does not count as a current copy here, since CanDrawDirectlyIntoCopy refuses
    // it while this blur is enabled.
    if (!MakeColorCopyCurrent(false) || !MakeDepthCopyCurrent()) return false;

    const GFXRenderTexture* copy = Describe(aFSFXColorCopyTextures[0]);
    const GFXRenderTexture* halfA = Describe(aFSFXBlurTextures[kFSFXBlurHalfA]);
    const GFXRenderTexture* quarterA = Describe(aFSFXBlurTextures[kFSFXBlurQuarterA]);
    const GFXRenderTexture* quarterB = Describe(aFSFXBlurTextures[kFSFXBlurQuarterB]);
    const Blend replace = GFXDevice::kSfxBlendReplace;
    // The five passes alternate directions and go copy, half A, quarter A, quarter B, quarter A,
    // quarter B. Each reads what the one before wrote, so their order is fixed, and the two
    // quarter textures can be reused because their earlier content has been consumed.
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurHalfA],
                         [&](GFXDevice& d) { d.DrawSfxBlurU(copy, replace, 1.0f, 1.0f); });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurQuarterA],
                         [&](GFXDevice& d) { d.DrawSfxBlurV(halfA, replace, 1.0f, 1.0f); });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurQuarterB],
                         [&](GFXDevice& d) { d.DrawSfxBlurU(quarterA, replace, 1.0f, 1.0f); });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurQuarterA],
                         [&](GFXDevice& d) { d.DrawSfxBlurV(quarterB, replace, 1.0f, 1.0f); });
    DrawIntoEffectObject(*device, aFSFXBlurObjects[kFSFXBlurQuarterB],
                         [&](GFXDevice& d) { d.DrawSfxBlurU(quarterA, replace, 1.0f, 1.0f); });

    if (device->DrawSfxBegin()) {
        const float* p = aFSFXParameters;
        device->DrawSfxDepthBlend(
            quarterB, GFXDevice::kSfxBlendInterpolate, p[kFSFXParameterDepthBlurFactor] * kDepthBlurScale,
            Describe(aFSFXDepthCopyTextures[0]), p[kFSFXParameterDepthBlurNear], p[kFSFXParameterDepthBlurFar],
            p[kFSFXParameterDepthBlurRangeStart], p[kFSFXParameterDepthBlurRangeEnd]);
        device->DrawSfxEnd();
    }
    // The colour copy no longer matches the window, but the depth copy stays valid and the
    // velocity blur can use it without copying again.
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

// Blurs by camera movement, using the depth copy, the inverse of this frame's view-projection and
// the view-projection stored on the previous run.
bool GFXRenderTarget::PerformFSFX_VelocityBlur(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || bOffscreenActive || !device->oInput.bProgrammableFragment) return false;
    if (!CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0)) return false;
    if (!MakeColorCopyCurrent(false) || !MakeDepthCopyCurrent()) return false;

    Matrix44 inverse;
    // A matrix that cannot be inverted is replaced by the identity, so the draw still gets a
    // defined matrix.
    if (!inverse.SetInverse(mFSFXViewProjection)) inverse.CreateIdentity();
    // PerformColorBasedFSFX raises this flag while the effect is off. Without it, the first frame
    // after switching on would be blurred from a camera position that is long out of date.
    if (iFSFXFlags & kFSFXFlagVelocityBlurRestart) {
        // The first frame only records where the camera was.
        iFSFXFlags &= ~u32(kFSFXFlagVelocityBlurRestart);
    } else if (device->DrawSfxBegin()) {
        device->DrawSfxVelocityBlur(Describe(aFSFXColorCopyTextures[0]), GFXDevice::kSfxBlendReplace,
                                    aFSFXParameters[kFSFXParameterVelocityBlurFactor],
                                    Describe(aFSFXDepthCopyTextures[0]), mFSFXPreviousViewProjection, inverse);
        device->DrawSfxEnd();
    }
    // Stored after the draw, since storing it earlier would make the previous and current matrices
    // equal and leave no movement to blur.
    mFSFXPreviousViewProjection = mFSFXViewProjection;
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
