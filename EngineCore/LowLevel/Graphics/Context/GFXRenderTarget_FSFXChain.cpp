// Render target: the full-screen effect chain. The switches, parameters and inputs the renderer
// sets, where each camera pass draws its frame, the depth chain after the opaque geometry, the
// colour chain that runs every enabled effect in a fixed order with the last one drawing into the
// window, and the restores of the frame from its copies.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXRenderTarget Target;

constexpr u32 kCopyBits =
    Target::kFSFXFlagColorCopyCurrent | Target::kFSFXFlagDepthCopyCurrent | Target::kFSFXFlagCopySpare;

// Effects that read more than the one frame: with any of them the frame cannot skip the window.
const Target::FSFXType kEffectsNeedingTheWindow[] = {Target::kFSFXTypeMotionBlur, Target::kFSFXTypeDepthBlur,
                                                     Target::kFSFXTypeVelocityBlur, Target::kFSFXTypeDepthOutline};
// Effects that, alone, may have the frame drawn straight into their source.
const Target::FSFXType kSingleSourceEffects[] = {Target::kFSFXTypeContrast,       Target::kFSFXTypeGamma,
                                                 Target::kFSFXTypeColorGrading,   Target::kFSFXTypeBloom,
                                                 Target::kFSFXTypeMonochrome,     Target::kFSFXTypeDistortion,
                                                 Target::kFSFXTypeDistortionMap,  Target::kFSFXTypeDistortionGrid,
                                                 Target::kFSFXTypeDistortionMesh, Target::kFSFXTypeHMDWarp};
// The effects that can end the colour chain in the window, the first enabled one winning; each
// runs after the ones behind it. The distortion grid draws over whatever is bound without ever
// reaching the window, so it never ends the chain.
const Target::FSFXType kFinalCandidates[] = {Target::kFSFXTypeHMDWarp,       Target::kFSFXTypeDistortionMesh,
                                             Target::kFSFXTypeMotionBlur,    Target::kFSFXTypeGamma,
                                             Target::kFSFXTypeColorGrading,  Target::kFSFXTypeMonochrome,
                                             Target::kFSFXTypeContrast,      Target::kFSFXTypeBloom,
                                             Target::kFSFXTypeDistortionMap, Target::kFSFXTypeDistortion};

}  // namespace

void GFXRenderTarget::EnableFSFX(FSFXType type, bool enable) {
    if (type >= kFSFXTypeCount) return;
    aFSFXEnabled[type] = enable && aFSFXSupported[type];
}

void GFXRenderTarget::SetFSFXParameter(FSFXParameter index, float value) {
    if (index >= kFSFXParameterCount) return;
    aFSFXParameters[index] = value;
}

namespace {

// Swaps a counted reference only when it changes.
void SwapReference(RefCounter*& held, RefCounter* given) {
    if (held == given) return;
    if (given) given->AddRef();
    if (held) held->Release();
    held = given;
}

}  // namespace

void GFXRenderTarget::SetFSFXDistortionMapTexture(RefCounter* texture, const GFXRenderTexture* description) {
    SwapReference(pFSFXDistortionMapTexture, texture);
    pFSFXDistortionMapDescription = texture ? description : nullptr;
}

void GFXRenderTarget::SetFSFXDistortionMesh(RefCounter* mesh, GFXVertexBuffer* vertices, GFXIndexBuffer* indices) {
    SwapReference(pFSFXDistortionMesh, mesh);
    pFSFXDistortionMeshVertices = mesh ? vertices : nullptr;
    pFSFXDistortionMeshIndices = mesh ? indices : nullptr;
}

void GFXRenderTarget::SetFSFXColorGradingTexture(u8 index, RefCounter* texture, const GFXRenderTexture* description) {
    if (index > 1) return;
    SwapReference(aFSFXColorGradingTextures[index], texture);
    aFSFXColorGradingDescriptions[index] = texture ? description : nullptr;
}

bool GFXRenderTarget::CanDrawDirectlyIntoCopy() {
    const GFXDevice* device = FSFXDevice();
    if (!device || device->oInput.bMultisamplingActive || !device->oInput.bProgrammableFragment ||
        !device->oCaps.bDirectFramebufferRendering)
        return false;
    for (FSFXType type : kEffectsNeedingTheWindow)
        if (aFSFXEnabled[type]) return false;
    u32 single = 0;
    for (FSFXType type : kSingleSourceEffects) single += aFSFXEnabled[type] ? 1u : 0u;
    return single == 1 && CheckFSFXDrawToCopyTexture(0);
}

bool GFXRenderTarget::PrepareFSFX() {
    iFSFXFlags &= ~u32(kFSFXFlagDirectFramebuffer);
    GFXDevice* device = FSFXDevice();

    if (aFSFXEnabled[kFSFXTypeSSAO] && device) {
        // Ambient occlusion needs the frame's normals beside its depth: the frame goes off screen,
        // at the surface's size, whatever the option asked.
        if (!bOffscreenActive) {
            bOffscreenActive = true;
            iOffscreenEffectiveWidth = pCurrentContext->iWidth;
            iOffscreenEffectiveHeight = pCurrentContext->iHeight;
        }
        if (CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1) && CheckFSFXDrawToCopyAndNormalTexture() &&
            CheckFSFXBlurTextures() && CheckFSFXDownsampleDepthAndPackTextures()) {
            bFSFXNormalBufferActive = device->oCaps.bFragmentPrograms != 0;
            device->oStageInput.bDepthNormalPass = bFSFXNormalBufferActive;
        }
    } else if (bFSFXNormalBufferActive) {
        // Without the normal buffer the draws stop writing normals.
        bFSFXNormalBufferActive = false;
        if (device) device->oStageInput.bDepthNormalPass = 0;
    }

    bOffscreenBlitThisFrame = bOffscreenRequested ? bOffscreenBlitToScreen : bOffscreenActive;
    if (!device) return true;

    bool bound = false;
    if (bOffscreenActive) {
        iOffscreenBufferIndex = 0;
        bound = device->EnableRenderToFramebuffer(bFSFXNormalBufferActive ? hFSFXDrawToCopyAndNormalFramebuffer
                                                                          : aFSFXDrawToCopyFramebuffers[0]);
    } else if (CanDrawDirectlyIntoCopy()) {
        bound = device->EnableRenderToFramebuffer(aFSFXDrawToCopyFramebuffers[0]);
    }
    if (bound) {
        device->Clear(true, true, true, true, device->oInput.cClearColor, true, true, true, true);
        iFSFXFlags |= kFSFXFlagDirectFramebuffer;
    }
    return true;
}

void GFXRenderTarget::SaveFSFXMatrices(Matrix44 (&saved)[3]) const {
    const GFXDevice* device = FSFXDevice();
    saved[0] = device->oInput.mProjection;
    saved[1] = device->oInput.mView;
    saved[2] = device->oInput.mInverseView;
}

void GFXRenderTarget::RestoreFSFXMatrices(const Matrix44 (&saved)[3]) const {
    GFXDevice* device = FSFXDevice();
    device->SetViewMatrix(&saved[1], &saved[2]);
    device->oInput.mProjection = saved[0];
}

bool GFXRenderTarget::PerformDepthBasedFSFX() {
    GFXDevice* device = FSFXDevice();
    if (!device) return true;
    Matrix44 saved[3];
    SaveFSFXMatrices(saved);
    iFSFXFlags &= ~u32(kFSFXFlagDepthCopyCurrent | kFSFXFlagCopySpare);
    device->oDraw.bVerticalFlip = device->oCaps.bOriginAtTop;
    if (aFSFXEnabled[kFSFXTypeSSAO]) PerformFSFX_SSAO(false);
    if (aFSFXEnabled[kFSFXTypeDepthOutline]) PerformFSFX_DepthOutline(false);
    device->oDraw.bVerticalFlip = 0;
    RestoreFSFXMatrices(saved);
    return true;
}

GFXRenderTarget::FSFXType GFXRenderTarget::ChooseFinalFSFX() const {
    // Off screen without the copy to the window, every effect stays in the buffers.
    if (bOffscreenActive && !bOffscreenBlitThisFrame) return kFSFXTypeCount;
    for (FSFXType type : kFinalCandidates)
        if (aFSFXEnabled[type]) return type;
    return kFSFXTypeCount;
}

bool GFXRenderTarget::PerformColorBasedFSFX() {
    GFXDevice* device = FSFXDevice();
    // A frame drawn straight into copy 0 is there now; drawing goes to the window again.
    if (device && !bOffscreenActive && (iFSFXFlags & kFSFXFlagDirectFramebuffer)) device->DisableRenderToFramebuffer();
    if (!device) return true;

    Matrix44 saved[3];
    SaveFSFXMatrices(saved);
    iFSFXFlags &= ~kCopyBits;
    device->oDraw.bVerticalFlip = device->oCaps.bOriginAtTop;

    const FSFXType last = ChooseFinalFSFX();
    const bool* enabled = aFSFXEnabled;
    if (enabled[kFSFXTypeDepthBlur]) PerformFSFX_DepthBlur(false);
    if (enabled[kFSFXTypeVelocityBlur])
        PerformFSFX_VelocityBlur(false);
    else
        iFSFXFlags |= kFSFXFlagVelocityBlurRestart;
    if (enabled[kFSFXTypeDistortion]) PerformFSFX_Distortion(last == kFSFXTypeDistortion);
    if (enabled[kFSFXTypeDistortionMap]) PerformFSFX_DistortionMap(last == kFSFXTypeDistortionMap);
    if (!enabled[kFSFXTypeBloom])
        iFSFXFlags |= kFSFXFlagBloomRestart;
    else if (device->oInput.bProgrammableFragment)
        PerformFSFX_Bloom_PFP(last == kFSFXTypeBloom);
    if (enabled[kFSFXTypeLevels]) PerformFSFX_Levels(false);
    if (enabled[kFSFXTypeSaturation]) PerformFSFX_Saturation(false);
    if (enabled[kFSFXTypeContrast]) PerformFSFX_Contrast(last == kFSFXTypeContrast);
    if (enabled[kFSFXTypeMonochrome]) PerformFSFX_Monochrome(last == kFSFXTypeMonochrome);
    if (enabled[kFSFXTypeColorGrading]) PerformFSFX_ColorGrading(last == kFSFXTypeColorGrading);
    if (enabled[kFSFXTypeGamma]) PerformFSFX_Gamma(last == kFSFXTypeGamma);
    if (enabled[kFSFXTypeMotionBlur])
        PerformFSFX_MotionBlur(last == kFSFXTypeMotionBlur);
    else
        iFSFXFlags |= kFSFXFlagMotionBlurRestart;
    if (enabled[kFSFXTypeDistortionGrid]) PerformFSFX_DistortionGrid(false);
    if (enabled[kFSFXTypeDistortionMesh]) PerformFSFX_DistortionMesh(last == kFSFXTypeDistortionMesh);
    if (enabled[kFSFXTypeHMDWarp]) PerformFSFX_HMDWarp(last == kFSFXTypeHMDWarp);

    if (bOffscreenActive && last == kFSFXTypeCount) {
        // No effect drew into the window: the buffer last drawn into is copied there.
        const u8 drawn = iOffscreenBufferIndex;
        device->DisableRenderToFramebuffer();
        iOffscreenBufferIndex = u8(1 - drawn);
        if (bOffscreenBlitThisFrame && device->DrawSfxBegin()) {
            device->DrawSfxColorCopy(Describe(aFSFXColorCopyTextures[drawn]), false);
            device->DrawSfxEnd();
        }
    }

    device->oDraw.bVerticalFlip = 0;
    iFSFXFlags &= ~kCopyBits;
    RestoreFSFXMatrices(saved);
    return true;
}

bool GFXRenderTarget::RestoreFramebuffer(bool color, bool depth) {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment) return false;
    if ((color && !aFSFXColorCopyTextures[0]) || (depth && !aFSFXDepthCopyTextures[0])) return false;
    device->oDraw.bVerticalFlip = device->oCaps.bOriginAtTop;
    if (device->DrawSfxBegin()) {
        const GFXRenderTexture* colorCopy = Describe(aFSFXColorCopyTextures[0]);
        const GFXRenderTexture* depthCopy = Describe(aFSFXDepthCopyTextures[0]);
        if (color && depth)
            device->DrawSfxColorAndDepthCopy(colorCopy, depthCopy);
        else if (color)
            device->DrawSfxColorCopy(colorCopy, false);
        else
            device->DrawSfxDepthCopy(depthCopy);
        device->DrawSfxEnd();
    }
    device->oDraw.bVerticalFlip = 0;
    return true;
}

bool GFXRenderTarget::RestoreFramebufferColorFromCopyTexture() { return RestoreFramebuffer(true, false); }

bool GFXRenderTarget::RestoreFramebufferDepthFromCopyTexture() { return RestoreFramebuffer(false, true); }

bool GFXRenderTarget::RestoreFramebufferFromCopyTextures() { return RestoreFramebuffer(true, true); }

}  // namespace EngineCore
}  // namespace Velmora
