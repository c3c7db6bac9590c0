// The shadow manager's life and settings: construction, the renderer link, the setters and their
// clamps, the device's capabilities and the per-frame choice of the shadowing method.
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kDefaultMaxShadowDistance = 1000.0f;
const float kDefaultShadowFadeDistance = 700.0f;
const float kDefaultMinCasterScreenSize = 0.03f;
const u16 kMinShadowMapSize = 128;
// Applies in two places: to requests on driver 4, and to the active size whenever more than one
// cascade is requested.
const u16 kCappedShadowMapSize = 1024;
// Room the clipping work arrays start with: a quad clipped by six planes keeps at most ten points.
const u32 kClipWorkPoints = 32;

// Drivers of other platforms keep their rows: only driver 1 (OpenGL) and 12 (null) exist here.
bool IsZeroToOneDepthDriver(u8 driver) { return driver == 4 || driver == 5 || driver == 9; }
// Used for clamping requests; CheckCapabilities sets the limit for the active count with its own
// driver tests, so a change to this list has to be matched there.
bool IsFourCascadeDriver(u8 driver) { return driver == 1 || driver == 5 || driver == 8; }

u8 Smaller(u8 a, u8 b) { return a < b ? a : b; }
}  // namespace

// A new source is empty, not usable: it has no light, no kind and no maps, and its zero quaternion
// and zero matrices are not valid transforms. Whatever prepares a source has to fill these in
// before they are read.
RendererShadowManager::ShadowSource::ShadowSource()
    : pLight(nullptr),
      iKind(kKindNone),
      iMapCount(0),
      fRange(0.0f),
      vPosition(0.0f, 0.0f, 0.0f),
      vViewSpacePosition(0.0f, 0.0f, 0.0f),
      qRotation(0.0f, 0.0f, 0.0f, 0.0f),
      vDirection(0.0f, 0.0f, 0.0f),
      vViewSpaceDirection(0.0f, 0.0f, 0.0f),
      aClipRect{0.0f, 0.0f, 0.0f, 0.0f},
      aBufferIndices{0, 0, 0, 0},
      aSplitDistances{0.0f, 0.0f, 0.0f, 0.0f},
      fNear(0.0f),
      fFar(0.0f) {
    // Gives each frustum plane a unit normal from the start; six equal planes still bound no
    // volume.
    const Plane up(0.0f, 1.0f, 0.0f, 0.0f);
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) {
        oClipFrustum.SetPlane(i, up);
        oViewFrustum.SetPlane(i, up);
        for (u32 map = 0; map < kMaxMaps; ++map) {
            aLightFrustums[map].SetPlane(i, up);
            aSliceFrustums[map].SetPlane(i, up);
        }
    }
    for (u32 map = 0; map < kMaxMaps; ++map) {
        for (Matrix44* matrix : {&aLightViewMatrices[map], &aLightProjectionMatrices[map], &aShadowTextureMatrices[map],
                                 &aSpareMatrices[map]})
            for (float& element : matrix->m) element = 0.0f;
        for (Vector3& corner : aSliceCorners[map]) corner = Vector3(0.0f, 0.0f, 0.0f);
        aSliceBoxes[map] = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    }
}

// The active counts, sizes and factors start at 0 while the requested ones hold real defaults, so
// the first SetupBestShadowingMethod with a usable device finds them different and adopts them
// within the device's limits.
RendererShadowManager::RendererShadowManager()
    : pRenderer(nullptr),
      pCasterMaterial(nullptr),
      pCamera(nullptr),
      vCameraPosition(0.0f, 0.0f, 0.0f),
      vCameraDirection(0.0f, 0.0f, 0.0f),
      nPreparedSources(0),
      pSoftShadowTextures{nullptr, nullptr, nullptr},
      aSoftShadowRenderToTextures{0, 0},
      fMaxShadowDistance(kDefaultMaxShadowDistance),
      fShadowFadeDistance(kDefaultShadowFadeDistance),
      fDepthBias(0.0f),
      oReceiversBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      oCastersBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      fMinCasterScreenSize(kDefaultMinCasterScreenSize),
      bRenderingToTexture(false),
      bEnabled(true),
      bSoftShadowsSupported(false),
      bSoftShadowsRequested(true),
      bSoftShadowsActive(true),
      bFixedResolution(false),
      bNormalAttenuation(false),
      iCascadeLimit(4),
      iPCFLimit(8),
      iActiveCascadeCount(0),
      iActivePCFSampleCount(0),
      iActiveShadowMapSize(0),
      iRequestedCascadeCount(3),
      iRequestedPCFSampleCount(4),
      iRequestedShadowMapSize(1024),
      iRequestedDownScaleU(1),
      iRequestedDownScaleV(1),
      iActiveDownScaleU(0),
      iActiveDownScaleV(0),
      iBlurPassCount(1),
      bSeparateBuffersPerSource(false),
      bZeroToOneDepthRange(false) {
    // Stands until SetRenderer finds a device and writes the real clip-to-texture matrix.
    mTextureBias.CreateIdentity();
    for (Array<Vector3>& work : aClipWork) work.Grow(kClipWorkPoints);
}

RendererShadowManager::~RendererShadowManager() {
    DestroyShadowCasterMaterial();
    DestroyShadowBuffers();
    DestroySoftShadowTextures();
    aShadowBuffers.RemoveAll(true);
    aCasters.RemoveAll(true);
    aReceivers.RemoveAll(true);
    aLights.RemoveAll(true);
    aSources.RemoveAll(true);
    aClipQuad.RemoveAll(true);
    for (Array<Vector3>& work : aClipWork) work.RemoveAll(true);
}

// Null while no renderer is linked, so callers that can run before SetRenderer have to test the
// result.
GFXDevice* RendererShadowManager::GetDevice() const { return pRenderer ? pRenderer->GetDevice() : nullptr; }

// Passing null just drops the link: the caster material, the bias matrix and the settings stay. A
// different renderer keeps the existing material but takes the depth range, bias and buffer mode
// from its own device.
void RendererShadowManager::SetRenderer(Renderer* renderer) {
    if (renderer == pRenderer) return;
    pRenderer = renderer;
    if (!renderer) return;
    CreateShadowCasterMaterial();
    GFXDevice* device = GetDevice();
    // The renderer should have its device by now: linking the same renderer again returns at the
    // top, so these values would not be filled in later.
    if (!device) return;
    bZeroToOneDepthRange = IsZeroToOneDepthDriver(device->GetDriver());
    // Clip-space x and y from -1..1 to 0..1, and the clip depth of the driver to 0..1.
    const float zScale = bZeroToOneDepthRange ? 1.0f : 0.5f;
    // On a -1..1 driver a depth of -1 gives -1 * 0.5 + 0.5 = 0 and a depth of 1 gives 1; on a 0..1
    // driver depth passes through unchanged.
    const float zOffset = bZeroToOneDepthRange ? 0.0f : 0.5f;
    for (float& element : mTextureBias.m) element = 0.0f;
    mTextureBias.m[0] = mTextureBias.m[5] = 0.5f;
    // Elements 12 to 14 hold the translation. A clip x of -1 becomes 0, and 0.2 becomes 0.6.
    mTextureBias.m[12] = mTextureBias.m[13] = 0.5f;
    mTextureBias.m[10] = zScale;
    mTextureBias.m[14] = zOffset;
    mTextureBias.m[15] = 1.0f;
    fDepthBias = device->oCaps.fDefaultShadowDepthBias;
    bSeparateBuffersPerSource = device->oCaps.bSeparateShadowBuffers != 0;
}

// Keeps a material that already exists, so repeated calls are harmless; the result tells whether
// there is one afterwards.
bool RendererShadowManager::CreateShadowCasterMaterial() {
    if (!pCasterMaterial) {
        ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
        pCasterMaterial =
            factory ? static_cast<GFXMaterial*>(factory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
        if (pCasterMaterial) {
            // With every colour term black and fog off, a caster contributes no light or fog
            // colour, while its depth is still written.
            const GFXColor black(0x000000FFu);
            pCasterMaterial->SetEmissiveColor(black);
            pCasterMaterial->SetAmbientColor(black);
            pCasterMaterial->SetDiffuseColor(black);
            pCasterMaterial->SetSpecularColor(black);
            pCasterMaterial->SetUseDepthWrite(true);
            pCasterMaterial->SetOpacity(255);
            pCasterMaterial->SetUseFog(false);
        } else {
            // The pointer stays null after a failure, so the next call tries again.
            Log::Warning(Log::kCategoryRendering, "Could not create the shadow caster material");
        }
    }
    return pCasterMaterial != nullptr;
}

void RendererShadowManager::DestroyShadowCasterMaterial() {
    if (pCasterMaterial) pCasterMaterial->Release();
    // Cleared so that a second call releases nothing and a later create makes a new material.
    pCasterMaterial = nullptr;
}

// Disabling empties the gathered lists and frees the shadow buffers, but leaves the soft shadow
// textures and the requested settings alone. Enabling only sets the flag.
void RendererShadowManager::Enable(bool enable) {
    if (enable == bEnabled) return;
    bEnabled = enable;
    if (enable) return;
    aCasters.RemoveAll(false);
    aReceivers.RemoveAll(false);
    aLights.RemoveAll(false);
    DestroyShadowBuffers();
}

// Without a device the maximum is 2, so a request for 4 made before SetRenderer is stored as 2 and
// is not raised later.
void RendererShadowManager::SetShadowCascadeCount(u16 count) {
    const GFXDevice* device = GetDevice();
    const u16 maximum = device && IsFourCascadeDriver(device->GetDriver()) ? 4 : 2;
    // Clamped before the narrowing cast: on a four-cascade driver 300 becomes 4, where a bare cast
    // would give 44.
    iRequestedCascadeCount = u8(count == 0 ? 1 : (count > maximum ? maximum : count));
}

void RendererShadowManager::SetShadowPCFSampleCount(u16 count) {
    // Rounds down to a supported count: 3 gives 0, 5 gives 4 and 20 gives 8.
    iRequestedPCFSampleCount = count >= 8 ? 8 : (count >= 4 ? 4 : 0);
}

// Sizes are clamped but not rounded: 100 becomes 128 and 1000 stays 1000. The device's own texture
// limit is applied later, in SetupBestShadowingMethod.
void RendererShadowManager::SetShadowMapSize(u16 size) {
    const GFXDevice* device = GetDevice();
    if (size < kMinShadowMapSize)
        size = kMinShadowMapSize;
    else if (device && device->GetDriver() == 4 && size > kCappedShadowMapSize)
        size = kCappedShadowMapSize;
    iRequestedShadowMapSize = size;
}

// Drops what was gathered for a frame and keeps settings, buffers and material. The entries of
// aSources stay; just the count of prepared ones returns to 0.
void RendererShadowManager::Reset() {
    aLights.RemoveAll(false);
    aCasters.RemoveAll(false);
    aReceivers.RemoveAll(false);
    nPreparedSources = 0;
    oReceiverRenderInfos.RemoveAll(false);
}

// Refreshes the limits that SetupBestShadowingMethod clamps the requests to. Without an
// initialised device it withdraws soft shadow support and leaves the other limits as they were.
bool RendererShadowManager::CheckCapabilities() {
    const GFXDevice* device = GetDevice();
    if (!device || !device->IsInitialized()) {
        bSoftShadowsSupported = false;
        return false;
    }
    const GFXDeviceCaps& caps = device->oCaps;
    const u8 driver = device->GetDriver();
    bSoftShadowsSupported = caps.bFrameBufferObjects && caps.bRectangleTextures && caps.bShadowComparison &&
                            caps.bDepthTextures && device->oInput.bProgrammableVertex &&
                            device->oInput.bProgrammableFragment &&
                            (driver == 1 || driver == 4 || driver == 5 || driver == 8);
    const bool pcf = driver == 1 || driver == 3 || driver == 4 || driver == 5 || driver == 8 || driver == 9;
    // With a limit of 8 or 0, a request for 4 or 8 samples is either met in full or turned off.
    iPCFLimit = pcf ? 8 : 0;
    // Drivers not named here get one cascade, so the 2 that SetShadowCascadeCount accepts for them
    // becomes 1 when the active count is chosen.
    if (driver == 1 || driver == 8)
        iCascadeLimit = 4;
    else if (driver == 5)
        iCascadeLimit = caps.bDepthTextures ? 4 : 1;
    else
        iCascadeLimit = 1;
    return true;
}

// Moves the active settings towards the requested ones, leaving the requests untouched so that
// they can be met later if the limits change. Each setting is compared again after clamping;
// otherwise a request the device cannot meet would log and rebuild the buffers on every call.
bool RendererShadowManager::SetupBestShadowingMethod() {
    if (!CheckCapabilities()) return false;
    bool rebuild = false;
    // Follows the soft shadow state as it stands after the switch below, so the blur factors are
    // left alone under hard shadows.
    bool blurFactors = bSoftShadowsActive;
    bool switched = false;
    if (bSoftShadowsActive && (!bSoftShadowsSupported || !bSoftShadowsRequested)) {
        Log::MessageF(Log::kCategoryRendering, "Switching to hard shadows");
        bSoftShadowsActive = false;
        blurFactors = false;
        switched = true;
    } else if (!bSoftShadowsActive && bSoftShadowsSupported && bSoftShadowsRequested) {
        Log::MessageF(Log::kCategoryRendering, "Switching to soft shadows");
        bSoftShadowsActive = true;
        blurFactors = true;
        switched = true;
    }

    if (blurFactors && (iActiveDownScaleU != iRequestedDownScaleU || iActiveDownScaleV != iRequestedDownScaleV)) {
        // Factors of 3 and more all become 3. A request for 5 keeps differing from the active 3,
        // but the second comparison then finds nothing to change.
        const u8 u = iRequestedDownScaleU > 2 ? 3 : iRequestedDownScaleU;
        const u8 v = iRequestedDownScaleV > 2 ? 3 : iRequestedDownScaleV;
        if (u != iActiveDownScaleU || v != iActiveDownScaleV) {
            Log::MessageF(Log::kCategoryRendering, "Switching to %d-%d shadow blur downscale factors", u, v);
            iActiveDownScaleU = u;
            iActiveDownScaleV = v;
            rebuild = true;
        }
    }

    if (iActiveShadowMapSize != iRequestedShadowMapSize) {
        const GFXDevice* device = GetDevice();
        // The cap depends on the requested cascade count. With one cascade and a texture limit of
        // 4096, a request for 2048 is kept; with three it becomes 1024. CheckCapabilities has
        // already made sure that the device exists.
        const u32 limit = iRequestedCascadeCount > 1 ? kCappedShadowMapSize : device->oCaps.iMaxTextureSize;
        // The cast loses nothing: the limit is taken only when it does not exceed the requested
        // size, itself a u16.
        const u16 size = iRequestedShadowMapSize < limit ? iRequestedShadowMapSize : u16(limit);
        if (size != iActiveShadowMapSize) {
            Log::MessageF(Log::kCategoryRendering, "Switching to %dx%d shadow buffers", size, size);
            iActiveShadowMapSize = size;
            rebuild = true;
        }
    }

    if (iActiveCascadeCount != iRequestedCascadeCount) {
        // A request for 3 under a limit of 1 gives 1.
        const u8 count = Smaller(iRequestedCascadeCount, iCascadeLimit);
        if (count != iActiveCascadeCount) {
            Log::MessageF(Log::kCategoryRendering, "Switching to %d shadow cascades", count);
            iActiveCascadeCount = count;
            rebuild = true;
        }
    }

    if (iActivePCFSampleCount != iRequestedPCFSampleCount) {
        const u8 count = Smaller(iRequestedPCFSampleCount, iPCFLimit);
        if (count != iActivePCFSampleCount) {
            Log::MessageF(Log::kCategoryRendering, "Switching to PCF%d shadows", count);
            // Unlike the size and the cascade count, a new sample count does not ask for the
            // buffers to be rebuilt.
            iActivePCFSampleCount = count;
        }
    }

    // The next frame pass creates the buffers again at the active size.
    if (rebuild) DestroyShadowBuffers();
    // The textures are created or destroyed just on a call that changes between hard and soft
    // shadows. One missing texture is enough to create them, and one existing texture is enough to
    // destroy them.
    if (switched) {
        const bool missing = !pSoftShadowTextures[0] || !pSoftShadowTextures[1] || !pSoftShadowTextures[2];
        // A failure here is returned to the caller although the new active settings are already in
        // place.
        if (bSoftShadowsActive && missing) return CreateSoftShadowTextures();
        if (!bSoftShadowsActive && (pSoftShadowTextures[0] || pSoftShadowTextures[1] || pSoftShadowTextures[2]))
            DestroySoftShadowTextures();
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
