// The graphics device core: construction defaults, initialisation and shutdown with their log
// lines, display modes, the hemisphere kernel and the choice of back end.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDisplayModes.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxDisplay.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kDashes = "--------------------------------------------";
const int kRendering = Log::kCategoryRendering;

#if defined(__SSE__)
// Fixed when the engine is compiled: it tells which instruction set the compiler was allowed to
// target, not what the processor it runs on offers. The NEON constant below works the same way,
// and both are only logged by Init.
const int kSupportSSE = 1;
#else
const int kSupportSSE = 0;
#endif
#if defined(__ARM_NEON)
const int kSupportNEON = 1;
#else
const int kSupportNEON = 0;
#endif

}  // namespace

// The initialiser list clears the aggregates, so the body only writes the inputs whose starting
// value is not zero. No driver is chosen here: eDriver stays kDriverNone and bit 0 of iInitialized
// stays clear until Init.
GFXDevice::GFXDevice()
    : oCaps(),
      oInternal(),
      oInput(),
      oStatistics(),
      oLastFrameStatistics(),
      eDriver(kDriverNone),
      iInitialized(0),
      bSuspended(false),
      oTimer(),
      fTime(0.0f),
      oBeforeSwitchFrame(),
      bBeforeSwitchSaved(false),
      iBeforeSwitchWidth(0),
      iBeforeSwitchHeight(0) {
    // Two groups of four, in the order directional, first point list, second point list, total.
    // The total is smaller than the sum of its lists: 3 + 3 + 3 is 9 against a total of 6, and 6 +
    // 12 + 12 is 30 against a total of 12.
    const u32 lightsPerPass[8] = {3, 3, 3, 6, 6, 12, 12, 12};
    std::memcpy(oInternal.aLightsPerPass, lightsPerPass, sizeof(lightsPerPass));
    oInternal.fPixelAspectRatio = 1.0f;

    oInput.aTileScale[0] = oInput.aTileScale[1] = 1.0f;
    oInput.mProjection.CreateIdentity();
    oInput.mView.CreateIdentity();
    oInput.mModel.CreateIdentity();
    for (Matrix44& shadow : oInput.aShadowMatrices) shadow.CreateIdentity();
    oInput.vEyeScale = Vector3(1.0f, 1.0f, 1.0f);
    oInput.vCameraXAxis = Vector3(1.0f, 0.0f, 0.0f);
    oInput.vCameraYAxis = Vector3(0.0f, 1.0f, 0.0f);
    oInput.vCameraZAxis = Vector3(0.0f, 0.0f, 1.0f);
    oInput.cSceneAmbient = GFXColor(0x000000FFu);
    oInput.cShadowColor = GFXColor(0x888888FFu);
    oShadow = ShadowInputs();
    // The largest finite float, so no finite distance lies beyond the limit until a real one is
    // set.
    oShadow.fMaxDistance = 3.4028235e38f;
    oShadow.fFadeDistance = 3.4028235e38f;
    oShadow.fPCFSpacing = 0.5f;
    oShadow.iPCFSampleCount = 8;
    oInput.cClearColor = GFXColor(0x000000FFu);
    oInput.aTextureQuality[0] = 1;
    oInput.iSwapInterval = 1;
    // Needs neither a driver nor a window, only the random generators, so the kernel is ready
    // before Init.
    CreateRandomHemisphereKernel();

    oDraw = DrawInputs();
    oDraw.fLineWidth = 1.0f;
    oDraw.fOpacityMultiplier = 1.0f;
    nViewportTargetWidth = nViewportTargetHeight = 0;
    nViewportX = nViewportY = nViewportWidth = nViewportHeight = 0;
    fViewportWidth = fViewportHeight = fViewportInvWidth = fViewportInvHeight = 0.0f;
    fViewportAspect = 1.0f;
    nPassDiffuseColor = nPassSpecularColor = nPassFresnelColor = GFXColor(0xFFFFFFFFu);
    fPassOpacity = 1.0f;
    bPassBlending = bBaseTextureAlpha = bScaledModel = false;
    pClock = nullptr;
}

// The releases after Shutdown run whether or not the device was ever initialised. Shutdown has
// already called some of them, such as ReleaseShadowTextures and DestroyBuiltInBuffers, so these
// must accept being called again with nothing left to release.
GFXDevice::~GFXDevice() {
    if (IsInitialized()) Shutdown();
    ReleaseOverrideMaps();
    ReleaseShadowTextures();
    ReleaseDrawResources();
    // Buffers made while the device was not running.
    DestroyBuiltInBuffers();
}

void GFXDevice::CreateRandomHemisphereKernel() {
    // Both generators are saved before either is seeded and restored after the loop. The order and
    // number of draws inside the loop decide the contents, so adding or swapping a draw changes
    // the whole kernel.
    const int gaussianSeed = Math::GetGaussianRandomSeed();
    const int uniformSeed = Math::GetRandomSeed();
    Math::SetGaussianRandomSeed(1);
    Math::SetRandomSeed(1);
    for (float(&entry)[4] : oInternal.aRandomHemisphereKernel) {
        const float x = Math::GaussianRand(0.0f, 1.0f);
        const float y = Math::GaussianRand(0.0f, 1.0f);
        // Maps a draw r to r / 2 + 1 / 2, so that -1 gives 0 and 1 gives 1. This keeps the vectors
        // on the positive z side.
        const float z = Math::Rand() * 0.5f + 0.5f;
        const float length = Math::GaussianRand(0.0f, 0.75f);
        const float squared = x * x + y * y + z * z;
        // Dividing by the vector's length and multiplying by the drawn one keeps the direction and
        // replaces the distance. For (0.6, 0, 0.8) and a drawn length of 0.25, squared is 1, scale
        // is 0.5 and the entry becomes (0.3, 0, 0.4). A vector too short to normalise gives a zero
        // entry instead of a division by almost zero.
        const float scale = squared > 1e-10f ? std::fabs(length + 0.25f) / std::sqrt(squared) : 0.0f;
        entry[0] = x * scale;
        entry[1] = y * scale;
        entry[2] = z * scale;
        entry[3] = 0.0f;
    }
    Math::SetGaussianRandomSeed(gaussianSeed);
    Math::SetRandomSeed(uniformSeed);
}

bool GFXDevice::Init(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen, bool flag6, u8 multisampleTaps,
                     bool fullScreenEffects, void* window, bool lowRenderLevel, bool lowestRenderLevel,
                     bool allowExperimental, bool forceNullDriver) {
    Log::Message(kRendering, kDashes);
    Log::MessageF(kRendering, "Engine build    : %s", SystemUtils::GetEngineBuildString());
    Log::Message(kRendering, kDashes);
    // The casts here and below are required: sizeof gives a size_t, while %d reads an int from the
    // variable arguments.
    Log::MessageF(kRendering, "Size of bool    : %d", static_cast<int>(sizeof(bool)));
    Log::MessageF(kRendering, "Size of float   : %d", static_cast<int>(sizeof(float)));
    Log::MessageF(kRendering, "Size of uint8   : %d", static_cast<int>(sizeof(u8)));
    Log::MessageF(kRendering, "Size of uint16  : %d", static_cast<int>(sizeof(u16)));
    Log::MessageF(kRendering, "Size of uint32  : %d", static_cast<int>(sizeof(u32)));
    Log::MessageF(kRendering, "Size of uint64  : %d", static_cast<int>(sizeof(u64)));
    Log::MessageF(kRendering, "Size of uintptr : %d", static_cast<int>(sizeof(uintptr_t)));
    Log::Message(kRendering, kDashes);
    Log::MessageF(kRendering, "Support SSE     : %d", kSupportSSE);
    Log::MessageF(kRendering, "Support VFP     : %d", 0);
    Log::MessageF(kRendering, "Support VFPU    : %d", 0);
    Log::MessageF(kRendering, "Support NEON    : %d", kSupportNEON);
    Log::Message(kRendering, kDashes);

    const String adapter = DetectPrimaryDisplayAdapter();
    // GetText may give null, which %s must not receive, hence the empty string.
    Log::MessageF(kRendering, "Primary display adapter : %s", adapter.GetText() ? adapter.GetText() : "");
    const char* driverVersion = SystemUtils::GetDeviceVideoDriverVersionString();
    if (driverVersion && driverVersion[0])
        Log::MessageF(kRendering, "Primary display adapter driver infos : %s", driverVersion);
    if (SystemUtils::GetDeviceVideoMemorySize() != 0)
        Log::MessageF(kRendering, "Primary display adapter memory size : %dMb",
                      static_cast<int>(SystemUtils::GetDeviceVideoMemorySize()));

    // Without a window the device draws off screen: there is no display to ask, and SDL's video
    // is left alone.
    const bool onDisplay = window != nullptr;
    oInternal.aValidDisplayModes.RemoveAll(false);
    DisplayMode current;
    // The window test comes first so that the short circuit skips the display query when drawing
    // off screen. The same holds for the list of valid modes below.
    if (onDisplay && DetectCurrentDisplayMode(current)) {
        oInternal.iPixelDensity = current.iPixelDensity;
        Log::MessageF(kRendering, "Current display mode : %d x %d (%d ppi)", current.iWidth, current.iHeight,
                      current.iPixelDensity);
    }
    Log::MessageF(kRendering, "Desired display mode : %d x %d", width, height);
    Log::MessageF(kRendering, "Desired multisampling taps : %d", multisampleTaps);
    if (onDisplay && DetectValidDisplayModes(oInternal.aValidDisplayModes)) {
        Log::Message(kRendering, kDashes);
        Log::Message(kRendering, "Valid display modes :");
        for (u32 i = 0; i < oInternal.aValidDisplayModes.GetCount(); ++i) {
            const DisplayMode& mode = oInternal.aValidDisplayModes[i];
            Log::MessageF(kRendering, "%.2d) %d x %d", static_cast<int>(i), mode.iWidth, mode.iHeight);
        }
    }

    // Must be settled before the window is made, because CreateWindowRenderTarget picks the back
    // end from eDriver.
    eDriver = forceNullDriver ? static_cast<u8>(kDriverNULL)
                              : DetectBestDriver(lowRenderLevel, lowestRenderLevel, allowExperimental);
    if (eDriver == kDriverNone) {
        Log::Warning(kRendering, "Could not find a suitable 3D driver");
        return false;
    }
    // A low render level asks for a window without multisampling, whatever number of taps was
    // desired.
    oInput.pWindowRenderTarget =
        CreateWindowRenderTarget(windowX, windowY, width, height, fullScreen, flag6,
                                 lowRenderLevel ? 0 : multisampleTaps, window, lowestRenderLevel);
    if (!oInput.pWindowRenderTarget) {
        Log::Warning(kRendering, "Could not create 3D window");
        return false;
    }
    // The result of the back end's initialisation is not read here. Success is judged from
    // iInitialized alone, so a back end has to set its bit 0 for Init to return true.
    if (eDriver == kDriverNULL)
        Init_NULL(windowX, windowY, width, height, fullScreen, flag6, multisampleTaps, fullScreenEffects, window,
                  lowRenderLevel, lowestRenderLevel);
    else if (eDriver == kDriverGL)
        Init_GL(windowX, windowY, width, height, fullScreen, flag6, multisampleTaps, fullScreenEffects, window,
                lowRenderLevel, lowestRenderLevel);
    if (IsInitialized()) {
        if (GFXRenderTarget* target = oInternal.pMainRenderTarget) {
            // The main target stays current between frames, so that whatever a game makes outside
            // the drawing (textures, buffers, programs) finds its context.
            SetRenderTarget(target);
            target->EnableFSFXSupport(fullScreenEffects);
            target->EnableFSAASupport(fullScreenEffects);
        }
        Log::Message(kRendering, "Graphic device initialized !");
    }
    return IsInitialized();
}

// Returns true at once when the device is not initialised, including after an Init that failed.
// Otherwise whatever depends on the graphics context is given up first, and the back end's own
// shutdown comes last.
bool GFXDevice::Shutdown() {
    if (!IsInitialized()) return true;
    Log::Message(kRendering, "Graphic device shutting down...");
    // Done while the main render target still exists, since the switch acts on its window.
    if (GetFullScreenState()) SwitchToWindowed();
    DropDrawReferences();
    SetDefaultFont(nullptr);
    ReleaseShadowTextures();
    oInput.aPassDirectionalLights.RemoveAll(false);
    oInput.aPassPointLights.RemoveAll(false);
    oInput.aPassSecondPointLights.RemoveAll(false);
    // The main target's effect textures go while its context is still current.
    if (GFXRenderTarget* target = oInternal.pMainRenderTarget) {
        // The reverse of the order in which Init enabled them.
        target->EnableFSAASupport(false);
        target->EnableFSFXSupport(false);
    }
    ReleaseBuiltInTextures();
    ReleaseBuiltInMaterials();
    DestroyBuiltInBuffers();
    DestroyVertexPrograms();
    DestroyFragmentPrograms();
    if (eDriver == kDriverNULL) return Shutdown_NULL();
    if (eDriver == kDriverGL) return Shutdown_GL();
    return false;
}

// Makes the font the default and holds it through the given counter, which may be null for a font
// that is not counted. Passing the current font again returns early, so the counter given with it
// is neither retained nor stored.
bool GFXDevice::SetDefaultFontReference(GFXFont* font, RefCounter* reference) {
    if (font == pDefaultFont) return true;
    // The new reference is taken before the old one is dropped, because two fonts may share one
    // counter. With a count of 1 it goes to 2 and back to 1; the other order would pass through 0
    // and could destroy what is about to be used.
    if (reference) reference->AddRef();
    if (pDefaultFontReference) pDefaultFontReference->Release();
    pDefaultFont = font;
    pDefaultFontReference = reference;
    return true;
}

// The context is made non-current before the targets go. Each of the three fields stands for a
// reference of its own, so a target held by several is released once for each. Clearing the fields
// lets a second call find nothing to release.
void GFXDevice::ReleaseRenderTargets() {
    GFXDeviceContext::SetCurrent(nullptr, true);
    if (oInput.pCurrentRenderTarget) {
        oInput.pCurrentRenderTarget->Release();
        oInput.pCurrentRenderTarget = nullptr;
    }
    if (oInput.pWindowRenderTarget) {
        oInput.pWindowRenderTarget->Release();
        oInput.pWindowRenderTarget = nullptr;
    }
    if (oInternal.pMainRenderTarget) {
        oInternal.pMainRenderTarget->Release();
        oInternal.pMainRenderTarget = nullptr;
    }
}

// The source set on the device takes precedence over the platform's main one. It is looked up at
// each call and not owned through the returned reference.
Platform::Linux::DisplayModeSource& GFXDevice::DisplayModes() const {
    return pDisplayModeSource ? *pDisplayModeSource : Platform::Linux::GetMainDisplayModeSource();
}

// Leaves mode untouched when the source has no answer. The density is a fixed 72, not a measured
// value.
bool GFXDevice::DetectCurrentDisplayMode(DisplayMode& mode) const {
    Platform::Linux::DisplayMode current;
    if (!DisplayModes().GetCurrentDisplayMode(current)) return false;
    mode.iWidth = static_cast<u16>(current.iWidth);
    mode.iHeight = static_cast<u16>(current.iHeight);
    mode.iPixelDensity = 72;
    return true;
}

// Empties the caller's list first, so earlier entries are lost even when nothing is found.
bool GFXDevice::DetectValidDisplayModes(Array<DisplayMode, 0>& modes) const {
    modes.RemoveAll(false);
    for (const Platform::Linux::DisplayMode& listed :
         GetDisplayModesUsefulForOpenGL(DisplayModes())) {
        // Equality includes the density, so giving every entry 0 makes modes of the same size
        // equal: two listed modes of 1920 x 1080 leave one entry. For the same reason, the current
        // mode, with its density of 72, never compares equal to an entry of this list.
        const DisplayMode mode = {static_cast<u16>(listed.iWidth), static_cast<u16>(listed.iHeight), 0};
        modes.AddIfNotPresent(mode);
    }
    return !modes.IsEmpty();
}

// Gives null while no driver is chosen, which Init reports as a window that could not be created.
GFXRenderTarget* GFXDevice::CreateWindowRenderTarget(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen,
                                                     bool flag6, u8 taps, void* window, bool lowestRenderLevel) {
    if (eDriver == kDriverGL)
        return CreateWindowRenderTarget_GL(windowX, windowY, width, height, fullScreen, flag6, taps, window,
                                           lowestRenderLevel);
    if (eDriver == kDriverNULL)
        return CreateWindowRenderTarget_NULL(windowX, windowY, width, height, fullScreen, flag6, taps, window,
                                             lowestRenderLevel);
    return nullptr;
}

// False when there is no main render target, so it can be asked before Init.
bool GFXDevice::GetFullScreenState() const {
    return oInternal.pMainRenderTarget && oInternal.pMainRenderTarget->bFullScreen;
}

bool GFXDevice::SetSwapInterval(int interval) {
    // The clamp comes before the narrowing to u8: 300 is stored as 4, where a bare cast would give
    // 44, and -1 is stored as 0. The value is kept even when the driver is not OpenGL and the call
    // returns false.
    oInput.iSwapInterval = static_cast<u8>(interval > 4 ? 4 : interval < 0 ? 0 : interval);
    if (eDriver == kDriverGL) return SetSwapInterval_GL(oInput.iSwapInterval);
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
