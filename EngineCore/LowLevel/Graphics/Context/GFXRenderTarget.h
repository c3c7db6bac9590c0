// A surface the engine draws into: the player's window, or on the null back end a window-less
// surface of a given size. It owns the graphics state of that surface (its main device context)
// and is made only by the graphics device; holders count their references. It also carries the
// full-screen effects' textures, frame buffers and switches (GFXRenderTarget_FSFX*.cpp).
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXDeviceContext;
class GFXPixelBuffer;
class GFXTexture;
struct GFXRenderTexture;

class GFXRenderTarget : public RefCounter {
public:
    GFXRenderTarget();
    // Releases the effect resources, then destroys what the back end made for the target
    // (Destroy_GL or Destroy_NULL by driver).
    ~GFXRenderTarget() override;
    void Release() override { ReleaseObject(this); }

    // Targets are made only by the graphics device: always false, out untouched.
    static bool Create(u16 x, u16 y, u16 width, u16 height, bool, bool, GFXRenderTarget** out);
    // The window is the one the device created the target with: always false.
    bool SetWindow(void* window);
    // Moves the drawing rectangle inside the window; the device's viewport and scissor follow
    // from the next frame. Always true; nothing changes without a window or a main context.
    bool Reposition(u16 x, u16 y);
    // The surface size of the main context, which the next frame's viewport takes; the effect
    // resources are rebuilt at it. False, with nothing changed, without a main context or when the
    // size is the current one.
    bool Resize(u16 width, u16 height);

    // Selects the context drawing uses: only index 0, the main context. True when it is current
    // afterwards.
    bool SetCurrentContext(u16 index, bool force);

    // Copies the drawn frame into a texture (the lower left part when the sizes differ; nothing
    // for format 0) and the rectangle (x, y, width, height) of it, clipped to the device's
    // viewport and to the buffer, into a pixel buffer whose rows are width pixels long. Only on
    // OpenGL; false otherwise, the texture or buffer left untouched.
    bool CopyToTexture(const GFXRenderTexture* texture);
    bool CopyToPixelBuffer(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height);
    bool CopyToTexture_GL(const GFXRenderTexture* texture);
    bool CopyToPixelBuffer_GL(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height);

    // The full-screen effect types, indices into the supported flags.
    enum FSFXType : u8 {
        kFSFXTypeBloom = 0,
        kFSFXTypeLevels = 1,
        kFSFXTypeSaturation = 2,
        kFSFXTypeMotionBlur = 3,
        kFSFXTypeMonochrome = 4,
        kFSFXTypeDepthBlur = 5,
        kFSFXTypeSSAO = 6,
        kFSFXTypeDistortion = 7,
        kFSFXTypeDepthOutline = 8,
        kFSFXTypeContrast = 9,
        kFSFXTypeVelocityBlur = 10,
        kFSFXTypeDistortionMap = 11,
        kFSFXTypeDistortionGrid = 12,
        kFSFXTypeDistortionMesh = 13,
        kFSFXTypeGamma = 14,
        kFSFXTypeColorGrading = 15,
        kFSFXTypeHMDWarp = 16,
        kFSFXTypeCount = 17
    };
    // The effect parameters the bloom reads; 83 in all.
    enum FSFXParameter : u8 {
        kFSFXParameterBloomExposure = 0,
        kFSFXParameterBloomThreshold = 1,
        kFSFXParameterBloomPasses = 2,
        kFSFXParameterBloomColoring = 4,
        kFSFXParameterBloomMotionBlur = 5,
        kFSFXParameterCount = 83
    };
    // The bits of iFSFXFlags.
    enum FSFXFlag : u32 {
        // The next motion blur, bloom or velocity blur starts again without the previous frame.
        kFSFXFlagMotionBlurRestart = 1,
        kFSFXFlagBloomRestart = 2,
        // Colour (depth) copy texture 0 holds the frame as currently drawn.
        kFSFXFlagColorCopyCurrent = 4,
        kFSFXFlagDepthCopyCurrent = 8,
        kFSFXFlagCopySpare = 16,
        // This camera pass draws into an effect frame buffer instead of the window.
        kFSFXFlagDirectFramebuffer = 32,
        kFSFXFlagVelocityBlurRestart = 64
    };
    // The six textures of the blur set, by size: half, quarter and sixteenth of the reference size.
    enum FSFXBlur : u8 {
        kFSFXBlurHalfA = 0,
        kFSFXBlurHalfB = 1,
        kFSFXBlurQuarterA = 2,
        kFSFXBlurQuarterB = 3,
        kFSFXBlurSixteenthA = 4,
        kFSFXBlurSixteenthB = 5,
        kFSFXBlurCount = 6
    };

    // Full-screen effect resources (GFXRenderTarget_FSFXResources.cpp). Switching support on or
    // off releases every effect object and texture; on, the effects' supported flags follow the
    // device, and nothing but the off-screen frame buffers is made until an effect needs it. False
    // without a device that can run the effects or below 16 x 16 pixels.
    bool EnableFSFXSupport(bool enable);
    // Each makes its texture or object at the reference size on first use; true when it exists.
    bool CheckFSFXColorCopyTexture(u8 index);
    bool CheckFSFXDepthCopyTexture(u8 index);
    bool CheckFSFXNormalTexture();
    bool CheckFSFXDownsampleDepthAndPackColorTexture();
    bool CheckFSFXBloomColorTexture();
    bool CheckFSFXMotionBlurColorTexture();
    bool CheckFSFXDrawToCopyTexture(u8 index);
    bool CheckFSFXDrawToCopyAndNormalTexture();
    bool CheckFSFXDownsampleDepthAndPackTextures();
    bool CheckFSFXDrawToBloomTexture();
    bool CheckFSFXDrawToMotionBlurTexture();
    bool CheckFSFXBlurTextures();
    // A copy of the frame as drawn so far: without force, a copy already made of this frame is
    // given again; while drawing off screen the copy always goes into the buffer not drawn into.
    // Null when it cannot be made.
    GFXTexture* GetFSFXColorCopyTexture(bool force);
    GFXTexture* GetFSFXDepthCopyTexture(bool force);
    // The quarter-size blur object and its texture (0 or null without the blur set).
    GFXHardwareHandle GetFSFXDownsampledRenderToTextureObject();
    GFXTexture* GetFSFXDownsampledColorTexture();
    // The width and height every effect texture derives from: the off-screen size while drawing off
    // screen, else the surface size.
    u16 GetFSFXReferenceWidth() const;
    u16 GetFSFXReferenceHeight() const;

    // Off-screen rendering (GFXRenderTarget_Offscreen.cpp): every camera pass draws into one of two
    // frame buffers of the requested size. True when it is on afterwards.
    bool SupportOffscreenRendering() const;
    bool EnableOffscreenRendering(bool enable);
    // Unbinds the buffer drawn into and draws into the other from now on.
    bool SwapOffscreenRenderingBuffers();

    // Bloom (GFXRenderTarget_Bloom.cpp): the frame's bright parts blurred and added over it, fed
    // back from frame to frame; false, drawing nothing, without fragment programs or resources.
    // final says no camera pass follows in this frame's off-screen buffers.
    bool PerformFSFX_Bloom(bool final);
    bool PerformFSFX_Bloom_FFP(bool final);
    bool PerformFSFX_Bloom_PFP(bool final);

    // Antialiasing (GFXRenderTarget_FSAA.cpp): the finished frame's edges smoothed in place.
    bool EnableFSAASupport(bool enable);
    bool PerformFSAA();
    bool PerformFSAA_FXAA();

    // Releases the platform context of the main context (OpenGL back end).
    void Destroy_GL();
    // Frees the main context and its light lists; nothing without one (null back end).
    void Destroy_NULL();

    // Fractions of the surface: x, y, width, height.
    float aViewport[4];
    GFXDeviceContext* pCurrentContext;
    // On OpenGL the Platform::Linux::GLWindow drawn into; null on the null back end.
    void* pWindow;
    void* pCreationWindow;
    // The drawing rectangle's lower left corner in the window, in pixels.
    u16 iX;
    u16 iY;
    // Owned.
    GFXDeviceContext* pMainContext;
    bool bFullScreen;
    bool bCreationFlag;

    // Full-screen effect state (the FSFXFlag bits, 3 after construction), the supported types and
    // the parameters the effects read.
    u32 iFSFXFlags;
    bool aFSFXSupported[kFSFXTypeCount];
    float aFSFXParameters[kFSFXParameterCount];

    // Effect textures, one reference each, made through the device's texture maker.
    GFXTexture* aFSFXColorCopyTextures[2];
    GFXTexture* aFSFXDepthCopyTextures[2];
    GFXTexture* pFSFXNormalTexture;
    GFXTexture* pFSFXDownsampleDepthAndPackColorTexture;
    GFXTexture* pFSFXBloomColorTexture;
    GFXTexture* pFSFXMotionBlurColorTexture;
    GFXTexture* aFSFXBlurTextures[kFSFXBlurCount];
    // Depth of the half, quarter and sixteenth blur objects, shared by the packed depth and bloom
    // objects.
    GFXTexture* aFSFXBlurDepthTextures[3];
    // Frame buffers drawing into colour and depth copy 0 or 1, and into copy 0 with the normals.
    GFXHardwareHandle aFSFXDrawToCopyFramebuffers[2];
    GFXHardwareHandle hFSFXDrawToCopyAndNormalFramebuffer;
    // Render-to-texture objects.
    GFXHardwareHandle hFSFXDownsampleDepthAndPackObject;
    GFXHardwareHandle hFSFXBloomObject;
    GFXHardwareHandle hFSFXMotionBlurObject;
    GFXHardwareHandle aFSFXBlurObjects[kFSFXBlurCount];
    // Set by the renderer, one reference each: the distortion map texture, the distortion grid's
    // vertex buffer, the distortion mesh and the current and previous colour-grading tables.
    RefCounter* pFSFXDistortionMapTexture;
    RefCounter* pFSFXDistortionGridBuffer;
    RefCounter* pFSFXDistortionMesh;
    RefCounter* aFSFXColorGradingTextures[2];

    // Off-screen rendering: the requested size (0: the surface's), the size of its buffers, whether
    // the result is copied to the window (always, or this frame), the last request, whether it is on,
    // the buffer drawn into, and the bloom's quality.
    u16 iOffscreenRequestedWidth;
    u16 iOffscreenRequestedHeight;
    u16 iOffscreenEffectiveWidth;
    u16 iOffscreenEffectiveHeight;
    bool bOffscreenBlitToScreen;
    bool bOffscreenRequested;
    bool bOffscreenBlitThisFrame;
    bool bOffscreenActive;
    u8 iOffscreenBufferIndex;
    bool bHighQualityBloom;

private:
    // The device of the current context, null without one.
    GFXDevice* FSFXDevice() const;
    // What the device binds of an effect texture (null for none).
    const GFXRenderTexture* Describe(const GFXTexture* texture) const;
    // Makes a missing texture of the maker's kind (0 colour 32, 1 colour 16, 2 depth) and usage.
    bool CheckFSFXTexture(GFXTexture*& texture, u16 width, u16 height, u8 kind, u8 usage);
    void ReleaseFSFXTexture(GFXTexture*& texture);
    bool CheckFSFXFramebuffer(GFXHardwareHandle& handle, GFXTexture* color, GFXTexture* depth, GFXTexture* color2);
    void DestroyFSFXObjects();
    // Any effect texture, object or renderer-set reference exists.
    bool HoldsFSFXResources() const;
    void ReleaseFSFXTextures();
    // The bloom's bright, blur and combine passes into the blur set and the bloom texture.
    void DrawBloomPasses(const GFXRenderTexture* source, float feedback, float threshold, float coloring, s32 passes);
    // Draws one pass into a render-to-texture object inside its own bracket.
    template <typename Pass>
    void DrawInto(GFXHardwareHandle object, Pass pass);
};

}  // namespace EngineCore
}  // namespace Velmora
