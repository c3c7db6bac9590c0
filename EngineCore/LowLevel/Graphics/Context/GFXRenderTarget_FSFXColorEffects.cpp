// Render target: the colour effects of the chain (levels, saturation, contrast, monochrome, colour
// grading, gamma, motion blur, the distortions and the head-mounted display's lens warp), each
// drawn from a copy of the frame in the window or from the other off-screen buffer.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXValues.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Draws the colour effects that PerformColorBasedFSFX calls one after another. Effects such as
// contrast and gamma hand a small drawing function to RouteColorEffect, which picks the source and
// the target for it. In the window the source is colour copy 0, refreshed from the frame when its
// flag says it is stale. Off screen the two buffers take turns as source and target, and
// iOffscreenBufferIndex names the one drawn into last. Levels and saturation need no source and
// blend a flat colour over whatever is bound, while motion blur, the grid and the mesh do their
// own routing.
typedef GFXRenderTarget Target;
typedef GFXDevice::SfxBlendType Blend;
// The motion blur never keeps all of the previous frames.
constexpr float kMotionBlurMaximum = 0.99f;

}  // namespace

// Copies the frame into colour copy 0 unless a flag says the copy already holds it. With
// directCounts, a frame that was drawn straight into the copy also counts as held, which saves the
// copy. The flag is raised only on success, so after a failed copy the next caller tries again.
bool GFXRenderTarget::MakeColorCopyCurrent(bool directCounts) {
    const u32 holding = kFSFXFlagColorCopyCurrent | (directCounts ? u32(kFSFXFlagDirectFramebuffer) : 0u);
    if (!(iFSFXFlags & holding) && !CopyToTexture(Describe(aFSFXColorCopyTextures[0]))) return false;
    iFSFXFlags |= kFSFXFlagColorCopyCurrent;
    return true;
}

// Draws one effect over the window from copy 0. RouteColorEffect has already checked the device
// and the copy texture, so neither is tested here.
template <typename Pass>
bool GFXRenderTarget::RouteInWindow(Pass pass) {
    GFXDevice* device = FSFXDevice();
    if (!MakeColorCopyCurrent(true)) return false;
    if (device->DrawSfxBegin()) {
        pass(*device, Describe(aFSFXColorCopyTextures[0]));
        device->DrawSfxEnd();
    }
    // The window now differs from copy 0, so the flag is dropped and the next effect copies the
    // frame again. Left set, that effect would read the picture from before this one and undo it.
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

// Draws one effect from the buffer last drawn into, either into the other buffer or, for the final
// effect, into the window. With the index at 0, texture 0 is read, frame buffer 1 is bound and the
// index becomes 1; the next effect goes back from 1 to 0.
template <typename Pass>
bool GFXRenderTarget::RouteOffscreen(bool final, Pass pass) {
    GFXDevice* device = FSFXDevice();
    // The old buffer must stop being the target before its texture is read as the source.
    device->DisableRenderToFramebuffer();
    const u8 old = iOffscreenBufferIndex;
    // The index flips for the final effect too, although no buffer is drawn then.
    // PerformColorBasedFSFX flips it in the same way when it copies the last buffer to the window
    // itself.
    iOffscreenBufferIndex = u8(1 - old);
    // The final effect binds nothing and so draws into the window.
    if (!final && !device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex])) return false;
    if (!device->DrawSfxBegin()) return false;
    pass(*device, Describe(aFSFXColorCopyTextures[old]));
    device->DrawSfxEnd();
    return true;
}

// Pass is called with the device and the source texture, inside the begin and end bracket. The
// final flag matters only off screen, since in the window the effect draws there anyway. The pass
// runs before this returns, so the lambdas below can hold plain pointers to the parameters.
template <typename Pass>
bool GFXRenderTarget::RouteColorEffect(bool final, Pass pass) {
    const GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment) return false;
    if (bOffscreenActive) return RouteOffscreen(final, pass);
    if (!CheckFSFXColorCopyTexture(0)) return false;
    return RouteInWindow(pass);
}

bool GFXRenderTarget::PerformFSFX_Distortion(bool final) {
    const float* p = aFSFXParameters;
    return RouteColorEffect(final, [p](GFXDevice& device, const GFXRenderTexture* source) {
        // Factor and amplitude act only as a product: a factor of 0.5 with an amplitude of 0.2
        // gives 0.1, and a factor of 0 gives no amplitude.
        device.DrawSfxDistortion(source, GFXDevice::kSfxBlendReplace, 1.0f,
                                 p[kFSFXParameterDistortionFactor] * p[kFSFXParameterDistortionAmplitude],
                                 p[kFSFXParameterDistortionFrequency], p[kFSFXParameterDistortionTiling]);
    });
}

bool GFXRenderTarget::PerformFSFX_DistortionMap(bool final) {
    // The copy is checked in both routings.
    if (!CheckFSFXColorCopyTexture(0)) return false;
    const float* p = aFSFXParameters;
    const GFXRenderTexture* map = pFSFXDistortionMapDescription;
    return RouteColorEffect(final, [p, map](GFXDevice& device, const GFXRenderTexture* source) {
        // Parameters are stored as floats, so the two addressing modes are turned into bytes here.
        // As in the plain distortion, the factor scales the amplitude.
        device.DrawSfxDistortionMap(source, GFXDevice::kSfxBlendReplace, 1.0f,
                                    p[kFSFXParameterDistortionMapFactor] * p[kFSFXParameterDistortionMapAmplitude], map,
                                    p[kFSFXParameterDistortionMapOffsetU], p[kFSFXParameterDistortionMapOffsetV],
                                    p[kFSFXParameterDistortionMapScaleU], p[kFSFXParameterDistortionMapScaleV],
                                    FSFXValues::Byte(p[kFSFXParameterDistortionMapAddressingU]),
                                    FSFXValues::Byte(p[kFSFXParameterDistortionMapAddressingV]));
    });
}

bool GFXRenderTarget::PerformFSFX_Contrast(bool final) {
    const float amount = aFSFXParameters[kFSFXParameterContrast];
    return RouteColorEffect(final, [amount](GFXDevice& device, const GFXRenderTexture* source) {
        device.DrawSfxContrast(source, GFXDevice::kSfxBlendReplace, amount);
    });
}

bool GFXRenderTarget::PerformFSFX_Monochrome(bool final) {
    const float* p = aFSFXParameters;
    // The lambda does not capture the render target, so the routing is noted here for it to choose
    // the matching draw.
    const bool offscreen = bOffscreenActive;
    return RouteColorEffect(final, [p, offscreen](GFXDevice& device, const GFXRenderTexture* source) {
        const float strength = p[kFSFXParameterMonochromeStrength];
        const float r = p[kFSFXParameterMonochromeRed], g = p[kFSFXParameterMonochromeGreen],
                    b = p[kFSFXParameterMonochromeBlue];
        // Over the window the tint blends over the frame; into a new buffer it is mixed in.
        if (offscreen)
            device.DrawSfxMonochrome(source, strength, r, g, b);
        else
            device.DrawSfxMonochrome(source, GFXDevice::kSfxBlendInterpolate, strength, r, g, b);
    });
}

// Passes the textures from both slots of SetFSFXColorGradingTexture, slot 0 as the current one and
// slot 1 as the previous one, together with the progress between them.
bool GFXRenderTarget::PerformFSFX_ColorGrading(bool final) {
    const float* p = aFSFXParameters;
    const bool offscreen = bOffscreenActive;
    const GFXRenderTexture* current = aFSFXColorGradingDescriptions[0];
    const GFXRenderTexture* previous = aFSFXColorGradingDescriptions[1];
    return RouteColorEffect(final, [=](GFXDevice& device, const GFXRenderTexture* source) {
        // The grading blends over the frame, which a new buffer first needs.
        if (offscreen) device.DrawSfxColorCopy(source, false);
        device.DrawSfxColorGrading(source, p[kFSFXParameterColorGradingStrength], current, previous,
                                   p[kFSFXParameterColorGradingProgress],
                                   FSFXValues::Byte(p[kFSFXParameterColorGradingFiltering]));
    });
}

bool GFXRenderTarget::PerformFSFX_Gamma(bool final) {
    const float gamma = aFSFXParameters[kFSFXParameterGamma];
    return RouteColorEffect(
        final, [gamma](GFXDevice& device, const GFXRenderTexture* source) { device.DrawSfxGamma(source, gamma); });
}

// Runs last in the colour chain and stands first among the final candidates, so when it is enabled
// and the chain ends in the window, this is the effect that draws there.
bool GFXRenderTarget::PerformFSFX_HMDWarp(bool final) {
    const float* p = aFSFXParameters;
    return RouteColorEffect(final, [p](GFXDevice& device, const GFXRenderTexture* source) {
        device.DrawSfxHMDWarp(source, Vector2(p[kFSFXParameterHMDWarpLensCenterX], p[kFSFXParameterHMDWarpLensCenterY]),
                              Vector2(p[kFSFXParameterHMDWarpScreenCenterX], p[kFSFXParameterHMDWarpScreenCenterY]),
                              Vector2(p[kFSFXParameterHMDWarpScaleInX], p[kFSFXParameterHMDWarpScaleInY]),
                              Vector2(p[kFSFXParameterHMDWarpScaleX], p[kFSFXParameterHMDWarpScaleY]),
                              Vector4(p[kFSFXParameterHMDWarpK0], p[kFSFXParameterHMDWarpK1],
                                      p[kFSFXParameterHMDWarpK2], p[kFSFXParameterHMDWarpK3]));
    });
}

// Needs no copy and swaps no buffers, because the blend works on what the bound target already
// holds. For the same reason it takes no notice of the final flag.
bool GFXRenderTarget::PerformFSFX_Levels(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->DrawSfxBegin()) return false;
    // Drawn doubled over the frame, each channel of the frame is scaled by p x strength + 1 - strength.
    const float* p = aFSFXParameters;
    const float strength = p[kFSFXParameterLevelsStrength];
    const float keep = 1.0f - strength;
    // The halves cancel the doubling of the blend. With red at 1.5 and strength at 0.5, the sum is
    // 0.75 + 0.5 = 1.25, the colour drawn is 0.625, and the frame's red is scaled by 1.25. A
    // strength of 0 gives 0.5 in each channel, which leaves the frame as it was.
    const GFXColor color = FSFXValues::PackColor((p[kFSFXParameterLevelsRed] * strength + keep) * 0.5f,
                                                 (p[kFSFXParameterLevelsGreen] * strength + keep) * 0.5f,
                                                 (p[kFSFXParameterLevelsBlue] * strength + keep) * 0.5f);
    device->DrawSfxColor(color, GFXDevice::kSfxBlendModulate2X, 1.0f);
    device->DrawSfxEnd();
    return true;
}

bool GFXRenderTarget::PerformFSFX_Saturation(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->DrawSfxBegin()) return false;
    const float* p = aFSFXParameters;
    const float strength = p[kFSFXParameterSaturationStrength];
    // Strength scales the colour that is added: red at 0.4 with strength 0.5 adds 0.2, and
    // strength 0 adds black, which changes nothing.
    const GFXColor color =
        FSFXValues::PackColor(p[kFSFXParameterSaturationRed] * strength, p[kFSFXParameterSaturationGreen] * strength,
                              p[kFSFXParameterSaturationBlue] * strength);
    device->DrawSfxColor(color, GFXDevice::kSfxBlendAddAlpha, 1.0f);
    device->DrawSfxEnd();
    return true;
}

// Blends the accumulated earlier frames over the new one, then stores the result as the
// accumulation for the next frame. The blend is done in place, so the off-screen index does not
// change.
bool GFXRenderTarget::PerformFSFX_MotionBlur(bool final) {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment) return false;
    // Off screen the new accumulation is drawn into the motion blur object; in the window (or
    // without that object) the frame is copied into the accumulation texture.
    if (!(bOffscreenActive && CheckFSFXDrawToMotionBlurTexture()) &&
        !(CheckFSFXColorCopyTexture(0) && CheckFSFXMotionBlurColorTexture()))
        return false;

    const float factor = aFSFXParameters[kFSFXParameterMotionBlurFactor];
    // The opacity is the share of the old picture that stays. A factor of 1 is held at 0.99, so a
    // hundredth of the new frame still gets in and the picture cannot freeze. After a restart it
    // is 0, because the accumulation may hold an old picture or none.
    const float opacity =
        (iFSFXFlags & kFSFXFlagMotionBlurRestart) ? 0.0f : (factor < kMotionBlurMaximum ? factor : kMotionBlurMaximum);
    const GFXRenderTexture* accumulation = Describe(pFSFXMotionBlurColorTexture);
    if (device->DrawSfxBegin()) {
        device->DrawSfxByPass(accumulation, GFXDevice::kSfxBlendInterpolate, opacity);
        device->DrawSfxEnd();
    }

    if (bOffscreenActive) {
        const GFXRenderTexture* frame = Describe(aFSFXColorCopyTextures[iOffscreenBufferIndex]);
        // The buffer just blended into is read next, so it has to be unbound first.
        device->DisableRenderToFramebuffer();
        if (device->EnableRenderToTexture(hFSFXMotionBlurObject)) {
            if (device->DrawSfxBegin()) {
                device->DrawSfxColorCopy(frame, false);
                device->DrawSfxEnd();
            }
            device->DisableRenderToTexture();
        }
        if (final) {
            if (device->DrawSfxBegin()) {
                device->DrawSfxColorCopy(frame, false);
                device->DrawSfxEnd();
            }
        } else {
            // Binds the same buffer again, so that effects drawing over the bound target, such as
            // the grid, still reach the frame.
            device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex]);
        }
    } else {
        // The window holds the blended picture by now, so this copy must come after the draw
        // above.
        CopyToTexture(accumulation);
    }
    // From the next frame on the accumulation is used. PerformColorBasedFSFX raises the flag again
    // whenever the effect is disabled, so switching it back on does not show an old picture.
    iFSFXFlags &= ~u32(kFSFXFlagMotionBlurRestart);
    return true;
}

bool GFXRenderTarget::PerformFSFX_DistortionGrid(bool) {
    GFXDevice* device = FSFXDevice();
    if (!device || !CheckFSFXColorCopyTexture(0) || !MakeColorCopyCurrent(true)) return false;
    // The grid draws over whatever is bound, from copy 0, and never swaps the off-screen buffers.
    if (device->DrawSfxBegin()) {
        device->DrawSfxDistortionGrid(Describe(aFSFXColorCopyTextures[0]), pFSFXDistortionGridBuffer);
        device->DrawSfxEnd();
    }
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

// Does its own routing because the optional clear has to fall between choosing the target and
// drawing the mesh. The setter clears the vertex and index pointers along with the mesh reference,
// so testing the reference covers a mesh that was taken away.
bool GFXRenderTarget::PerformFSFX_DistortionMesh(bool final) {
    GFXDevice* device = FSFXDevice();
    if (!device || !pFSFXDistortionMesh) return false;
    const float* p = aFSFXParameters;
    // The switch is a float parameter, and any value above 0 turns the clear on. The colour then
    // shows wherever the mesh does not cover the target.
    const bool clear = p[kFSFXParameterDistortionMeshClear] > 0.0f;
    const GFXColor color = FSFXValues::PackColor(
        p[kFSFXParameterDistortionMeshRed], p[kFSFXParameterDistortionMeshGreen], p[kFSFXParameterDistortionMeshBlue]);

    if (bOffscreenActive) {
        device->DisableRenderToFramebuffer();
        const u8 old = iOffscreenBufferIndex;
        iOffscreenBufferIndex = u8(1 - old);
        if (!final && !device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[iOffscreenBufferIndex]))
            return false;
        if (clear) device->Clear(true, false, false, true, color, true, true, true, true);
        if (!device->DrawSfxBegin()) return false;
        device->DrawSfxDistortionMesh(Describe(aFSFXColorCopyTextures[old]), pFSFXDistortionMeshVertices,
                                      pFSFXDistortionMeshIndices);
        device->DrawSfxEnd();
        return true;
    }

    if (!CheckFSFXColorCopyTexture(0)) return false;
    const GFXRenderTexture* copy = Describe(aFSFXColorCopyTextures[0]);
    if (!(iFSFXFlags & (kFSFXFlagColorCopyCurrent | kFSFXFlagDirectFramebuffer)) && !CopyToTexture(copy)) return false;
    // Clearing comes after the copy; the other way round, the copy would take the cleared window
    // instead of the frame.
    if (clear) device->Clear(true, false, false, false, color, true, true, true, true);
    if (device->DrawSfxBegin()) {
        device->DrawSfxDistortionMesh(copy, pFSFXDistortionMeshVertices, pFSFXDistortionMeshIndices);
        device->DrawSfxEnd();
    }
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
