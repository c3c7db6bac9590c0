// The one graphics device of the process: it owns the window's render target and the capability
// record, keeps the per-draw inputs of the renderer, and sends each operation to its OpenGL back
// end (driver 1) or its null back end (driver 12).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDeviceCaps.h"

namespace Velmora {
namespace EngineCore {

class GFXRenderTarget;

class GFXDevice {
public:
    typedef GFXDeviceCaps Caps;

    enum Driver : u8 { kDriverNone = 0, kDriverGL = 1, kDriverNULL = 12 };

    struct DisplayMode {
        u16 iWidth;
        u16 iHeight;
        u16 iPixelDensity;
        bool operator==(const DisplayMode& other) const {
            return iWidth == other.iWidth && iHeight == other.iHeight && iPixelDensity == other.iPixelDensity;
        }
    };

    // What the device owns.
    struct InternalDatas {
        static constexpr u32 kHemisphereKernelSize = 32;

        GFXRenderTarget* pMainRenderTarget;
        // (x, y, z, 0) per entry, the same on every run; read by the ambient occlusion effect.
        float aRandomHemisphereKernel[kHemisphereKernelSize][4];
        // Lights per pass, vertex-lit then pixel-lit: directional, first point list, second point
        // list, total.
        u32 aLightsPerPass[8];
        Array<DisplayMode, 0> aValidDisplayModes;
        float fPixelAspectRatio;
        u16 iPixelDensity;
    };

    // The inputs of the next draw, written by the renderer and the draw paths.
    struct InputDatas {
        float aTileOffset[2];
        float aTileScale[2];
        Matrix44 mProjection;
        Matrix44 mView;
        Matrix44 mInverseView;
        Matrix44 mModel;
        Matrix44 mInverseModel;
        Matrix44 aShadowMatrices[4];
        Vector3 vEyePosition;
        Quaternion qEyeRotation;
        Vector3 vEyeScale;
        Vector3 vEyeShear;
        Vector3 vCameraXAxis;
        Vector3 vCameraYAxis;
        Vector3 vCameraZAxis;
        GFXColor cSceneAmbient;
        GFXColor cShadowColor;
        GFXColor cClearColor;
        u32 aTextureQuality[2];
        s16 iViewportRotation;
        u8 bMultisamplingActive;
        u8 bProgrammableVertex;
        u8 bProgrammableFragment;
        u8 iSwapInterval;
        u8 iOutputRoute;
        GFXRenderTarget* pWindowRenderTarget;
    };

    GFXDevice();
    ~GFXDevice();

    bool Init(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen, bool flag6, u8 multisampleTaps,
              bool fullScreenEffects, void* window, bool lowRenderLevel, bool lowestRenderLevel, bool allowExperimental,
              bool forceNullDriver);
    bool Shutdown();
    bool IsInitialized() const { return (iInitialized & 1u) != 0; }
    u8 GetDriver() const { return eDriver; }

    bool DetectCurrentDisplayMode(DisplayMode& mode) const;
    // True when at least one mode was found.
    bool DetectValidDisplayModes(Array<DisplayMode, 0>& modes) const;
    String DetectPrimaryDisplayAdapter() const { return String("Unknown"); }
    u8 DetectBestDriver(bool, bool, bool) const { return kDriverGL; }

    // On OpenGL the window handle is the Platform::Linux::GLWindowSource that makes the window (the
    // player's SDL source, for instance); null draws into an off-screen surface of the size given.
    GFXRenderTarget* CreateWindowRenderTarget(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen,
                                              bool flag6, u8 taps, void* window, bool lowestRenderLevel);
    bool CreateMemoryRenderTarget() { return false; }
    bool GetFullScreenState() const;
    // The main window fills the display in its mode closest to width x height (0: the display's
    // own size); false, with the window unchanged, when no mode suits or there is no window.
    bool SwitchToFullScreen(u16 width, u16 height);
    // The main window back where and as large as it was before going full screen.
    bool SwitchToWindowed();
    // Frames between buffer swaps, 0 for none; larger than 4 is stored as 4. False unless on OpenGL.
    bool SetSwapInterval(int interval);
    GFXRenderTarget* GetMainRenderTarget() const { return oInternal.pMainRenderTarget; }
    void* GetDirect3DDevice() const { return nullptr; }
    u32 GetSPUJobQueuePort() const { return 0; }
    u32 GetCurrentRenderingContextID() const { return 0; }

    // Fills the hemisphere kernel from fixed seeds, leaving the process's random seeds as they were.
    void CreateRandomHemisphereKernel();

    Caps oCaps;
    InternalDatas oInternal;
    InputDatas oInput;

private:
    GFXDevice(const GFXDevice&) = delete;
    GFXDevice& operator=(const GFXDevice&) = delete;

    bool Init_GL(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen, bool flag6, u8 multisampleTaps,
                 bool fullScreenEffects, void* window, bool lowRenderLevel, bool lowestRenderLevel);
    bool Shutdown_GL();
    GFXRenderTarget* CreateWindowRenderTarget_GL(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen,
                                                 bool flag6, u8 taps, void* window, bool lowestRenderLevel);
    bool Init_NULL(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen, bool flag6, u8 multisampleTaps,
                   bool fullScreenEffects, void* window, bool lowRenderLevel, bool lowestRenderLevel);
    bool Shutdown_NULL();
    GFXRenderTarget* CreateWindowRenderTarget_NULL(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen,
                                                   bool flag6, u8 taps, void* window, bool lowestRenderLevel);
    bool SetSwapInterval_GL(int interval);
    // Releases and clears the window and main render targets and the current context.
    void ReleaseRenderTargets();

    u8 eDriver;
    u8 iInitialized;

    // The main window as it was before going full screen: its client area (top, left, bottom,
    // right), whether a switch saved it, and the render target's size.
    s16 oBeforeSwitchFrame[4];
    bool bBeforeSwitchSaved;
    u16 iBeforeSwitchWidth;
    u16 iBeforeSwitchHeight;
};

}  // namespace EngineCore
}  // namespace Velmora
