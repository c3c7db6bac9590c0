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
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXDeviceCaps.h"
#include "EngineCore/LowLevel/Graphics/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceDataHolder;
class GFXDeviceTextureMaker;
class GFXRenderTarget;
class GFXTexture;

class GFXDevice {
public:
    typedef GFXDeviceCaps Caps;
    typedef GFXHardwareHandle HardwareHandle;
    typedef GFXFBOData FBOData;

    enum Driver : u8 { kDriverNone = 0, kDriverGL = 1, kDriverNULL = 12 };
    // Where drawing goes: the normal output, or one of the two views of stereo drawing.
    enum OutputRoute : u8 { kOutputRouteNormal = 0, kOutputRouteFirstView = 1, kOutputRouteSecondView = 2 };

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

        // Built-in textures, one reference each: the dummy texture lives from Init to Shutdown,
        // the others from their first use.
        GFXTexture* pDummyTexture;
        GFXTexture* pNoiseTexture;
        GFXTexture* pExponentialTexture;
        // The projector material's maps: white, then grey, both with transparent first and last rows.
        GFXTexture* aProjectorTextures[2];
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
        // The target drawing goes to (counted), set by SetRenderTarget.
        GFXRenderTarget* pCurrentRenderTarget;
        // Set between BeginScene and EndScene.
        u8 bInScene;
    };

    // What a frame drew; Swap moves the running counts to the previous frame's.
    struct FrameStatistics {
        u32 iDrawCalls;
        u32 iTriangles;
        u32 iVertices;
        u32 aLightPasses[2];
        u32 iCompiledPrograms;
        float fCompileSeconds;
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

    // Built-in textures, all of format 3 (bytes R, G, B, A), made through the texture maker (none
    // without a maker). The texel computations are the textures' contents, rows bottom first.
    static constexpr u16 kNoiseTextureSize = 16;
    static constexpr u32 kNoiseTextureTexelBytes = 16 * 16 * 4;
    static constexpr u16 kExponentialTextureSize = 256;
    static constexpr u32 kExponentialTextureTexelBytes = 256 * 256 * 4;
    static constexpr u16 kProjectorTextureSize = 32;
    static constexpr u32 kProjectorTextureTexelBytes = 32 * 32 * 4;
    void SetTextureMaker(GFXDeviceTextureMaker* maker);
    // The 8 x 8 opaque white texture; a previous one is released first.
    bool CreateDummyTexture();
    void ReleaseDummyTexture();
    // True when the dummy texture exists; it is given without a new reference.
    bool GetDummyTexture(GFXTexture** texture) const;
    // The check operations create on first use and give the creation's result, or true.
    bool CheckNoiseTexture();
    bool CreateNoiseTexture();
    void ReleaseNoiseTexture();
    bool CheckExponentialTexture();
    bool CreateExponentialTexture();
    void ReleaseExponentialTexture();
    // Both projector textures; one that cannot be made stays null.
    void CreateProjectorTextures();
    void ReleaseProjectorTextures();
    // 16 x 16 unit 2D directions around 127, drawn from the uniform generator seeded with 1; the
    // process's seed is left as it was.
    static void ComputeNoiseTexels(u8* texels);
    // 256 x 256, every row red = trunc(2^(-8 i / 255) x 255) in column i, other channels 0.
    static void ComputeExponentialTexels(u8* texels);
    // 32 x 32, rows 0 and 31 (0, 0, 0, 0), the others (255, 255, 255, 255) for index 0 and
    // (127, 127, 127, 255) for index 1.
    static void ComputeProjectorTexels(u32 index, u8* texels);

    // Frame control on the current render target's context. A scene may clear when it begins; the
    // context's state is reset and applied again at each scene begin and end and at each swap.
    // False when a scene is already open or the back end draws no scenes.
    bool BeginScene(bool clearColor, bool clearDepth, bool clearStencil);
    bool EndScene();
    bool SetOutputRoute(OutputRoute route);
    bool Clear(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green, bool blue, bool alpha);
    // Nothing while suspended; finish waits for the commands to complete.
    void Flush(bool finish);
    // Presents the frame, then rolls the statistics over and updates the device time.
    bool Swap();
    bool IsSuspended() const { return bSuspended; }
    // Only where the device can suspend presentation.
    void Suspend(bool suspended);
    // Makes the target (null: none) and its current context current.
    bool SetRenderTarget(GFXRenderTarget* target);
    // Inverts the stencil of every even row (rows) or column of the current window target, so that
    // the stencil test separates the two views of interleaved stereo output. False without a
    // window target.
    bool PrepareStencilForStereoRendering(bool rows);
    // Logs the counts of the live hardware objects.
    void DumpContent() const;
    // Seconds since the device was made, as of the last swap (0 after a whole day).
    float GetTime() const { return fTime; }

    // Hardware buffers (usage 0 static, 1 dynamic); sizes and offsets in bytes. An update must fit
    // in the buffer; discard 1 re-specifies the store first.
    bool CreateHardwareVertexBuffer(HardwareHandle& handle, u32 stride, u64 size, u32 usage, u32 vertexCount,
                                    u32 vertexFormat);
    bool CreateHardwareIndexBuffer(HardwareHandle& handle, u32 indexSize, u64 size, u32 usage, u32 indexCount);
    bool UpdateHardwareVertexBuffer(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard);
    bool UpdateHardwareIndexBuffer(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard);
    void DestroyHardwareVertexBuffer(HardwareHandle& handle);
    void DestroyHardwareIndexBuffer(HardwareHandle& handle);

    // Depth render buffers: formats 14, 15 and 16.
    bool CreateHardwareRenderBuffer(HardwareHandle& handle, u32 format, u32 width, u32 height, HardwareHandle);
    void DestroyHardwareRenderBuffer(HardwareHandle& handle, HardwareHandle);

    // Textures in the engine's pixel formats; data holds every level one after the other, in the
    // source data format. Level 0xFFFFFFFF of an update is level 0 with its mipmaps regenerated.
    bool CreateHardwareTexture2D(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 levelCount, u32 usage,
                                 u32, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer, HardwareHandle,
                                 GFXColor borderColor);
    bool UpdateHardwareTexture2D(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height, u32,
                                 const void* data, u32 dataFormat, HardwareHandle pixelBuffer, HardwareHandle);
    void DestroyHardwareTexture2D(HardwareHandle& handle, HardwareHandle& pixelBuffer, HardwareHandle);
    bool CreateHardwareTexture3D(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 depth, u32 levelCount,
                                 u32, u32, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer,
                                 HardwareHandle, u32);
    void DestroyHardwareTexture3D(HardwareHandle& handle, HardwareHandle& pixelBuffer, HardwareHandle);
    bool CreateHardwareTextureCUBE(HardwareHandle& handle, u32 format, u32 faceSize, u32 levelCount, const void* data,
                                   u32 dataFormat);
    bool UpdateHardwareTextureCUBE(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                   const void* data, u32 dataFormat);
    void DestroyHardwareTextureCUBE(HardwareHandle& handle);

    // Frame buffer objects rendering into textures; the handle variable must outlive the object.
    bool CreateRenderToFramebufferObject(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                         const GFXRenderTexture* color2, HardwareHandle& handle);
    void DestroyRenderToFramebufferObject(HardwareHandle& handle);
    bool CreateRenderToTextureObject(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                     const GFXRenderTexture* color2, HardwareHandle& handle);
    void DestroyRenderToTextureObject(HardwareHandle& handle);
    bool EnableRenderToFramebuffer(HardwareHandle handle);
    bool DisableRenderToFramebuffer();
    bool EnableRenderToTexture(HardwareHandle handle);
    bool DisableRenderToTexture();

    // After the graphic context is lost: frees the device data of the given vertex buffers, index
    // buffers and textures, destroys every frame buffer object, re-creates the buffers and textures
    // with their kept data, then the frame buffer objects on them, each with both colour textures
    // and into its owner's handle variable (0 when it cannot be made again). Always true.
    bool HandleGraphicContextLoss(u32 vertexBufferCount, GFXDeviceDataHolder* const* vertexBuffers,
                                  u32 indexBufferCount, GFXDeviceDataHolder* const* indexBuffers, u32 textureCount,
                                  GFXDeviceDataHolder* const* textures);

    // Occlusion queries, counting the samples that pass; a check never waits for the result.
    bool CreateOcclusionQuery(HardwareHandle& query);
    void DestroyOcclusionQuery(HardwareHandle query);
    bool BeginOcclusionQuery(HardwareHandle query);
    void EndOcclusionQuery(HardwareHandle query);
    bool CheckOcclusionQuery(HardwareHandle query, u32& sampleCount);

    Caps oCaps;
    InternalDatas oInternal;
    InputDatas oInput;
    GFXDeviceResources oResources;
    FrameStatistics oStatistics;
    FrameStatistics oLastFrameStatistics;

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
    // Releases and clears the window, main and current render targets and the current context.
    void ReleaseRenderTargets();
    GFXTexture* MakeTexture(u16 width, u16 height, const u8* pixels);
    // Gives the texture back to the maker and clears the field.
    void ReleaseTexture(GFXTexture*& texture);
    // The built-in textures, in the order of shutdown.
    void ReleaseBuiltInTextures();

    bool CreateHardwareBuffer_GL(HardwareHandle& handle, u64 size, u32 usage, bool index);
    bool UpdateHardwareBuffer_GL(HardwareHandle handle, u64 offset, u64 size, const void* data, u32 discard,
                                 bool index);
    void DestroyHardwareBuffer_GL(HardwareHandle& handle, bool index);
    bool CreateHardwareRenderBuffer_GL(HardwareHandle& handle, u32 format, u32 width, u32 height);
    void DestroyHardwareRenderBuffer_GL(HardwareHandle& handle);
    bool CreateHardwareTexture2D_GL(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 levelCount,
                                    u32 usage, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer,
                                    GFXColor borderColor);
    bool UpdateHardwareTexture2D_GL(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                    const void* data, u32 dataFormat, HardwareHandle pixelBuffer);
    void DestroyHardwareTexture_GL(HardwareHandle& handle, HardwareHandle& pixelBuffer, bool volume);
    bool CreateHardwareTexture3D_GL(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 depth,
                                    u32 levelCount, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer);
    bool CreateHardwareTextureCUBE_GL(HardwareHandle& handle, u32 format, u32 faceSize, u32 levelCount,
                                      const void* data, u32 dataFormat);
    bool UpdateHardwareTextureCUBE_GL(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                      const void* data, u32 dataFormat);
    void DestroyHardwareTextureCUBE_GL(HardwareHandle& handle);

    bool CreateRenderToFramebufferObject_GL(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                            const GFXRenderTexture* color2, HardwareHandle& handle);
    void DestroyRenderToFramebufferObject_GL(HardwareHandle& handle);
    bool CreateRenderToTextureObject_GL(const GFXRenderTexture* color, const GFXRenderTexture* depth,
                                        const GFXRenderTexture* color2, HardwareHandle& handle);
    void DestroyRenderToTextureObject_GL(HardwareHandle& handle);
    bool EnableRenderToFramebuffer_GL(HardwareHandle handle);
    bool DisableRenderToFramebuffer_GL();
    bool EnableRenderToTexture_GL(HardwareHandle handle);
    bool DisableRenderToTexture_GL();
    // Sets the current context's desired viewport and scissor to zero.
    void ClearViewportAndScissor();
    bool IsOnGL() const { return eDriver == kDriverGL && IsInitialized(); }

    GFXDeviceTextureMaker* pTextureMaker = nullptr;
    u8 eDriver;
    u8 iInitialized;
    bool bSuspended;
    Timer oTimer;
    float fTime;

    // The main window as it was before going full screen: its client area (top, left, bottom,
    // right), whether a switch saved it, and the render target's size.
    s16 oBeforeSwitchFrame[4];
    bool bBeforeSwitchSaved;
    u16 iBeforeSwitchWidth;
    u16 iBeforeSwitchHeight;
};

}  // namespace EngineCore
}  // namespace Velmora
