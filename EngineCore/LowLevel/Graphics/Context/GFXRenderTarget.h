// A surface the engine draws into: the player's window, or on the null back end a window-less
// surface of a given size. It owns the graphics state of that surface (its main device context)
// and is made only by the graphics device; holders count their references. It also carries the
// full-screen effects' textures, frame buffers and switches (GFXRenderTarget_FSFX*.cpp).
#pragma once

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXDeviceContext;
class GFXIndexBuffer;
class GFXPixelBuffer;
class GFXVertexBuffer;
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
    // The effect parameters, 83 in all; the renderer writes those of each enabled effect before
    // the chain runs. 3, 50, 51, 53 and 54 are read by nothing.
    enum FSFXParameter : u8 {
        kFSFXParameterBloomExposure = 0,
        kFSFXParameterBloomThreshold = 1,
        kFSFXParameterBloomPasses = 2,
        kFSFXParameterBloomColoring = 4,
        kFSFXParameterBloomMotionBlur = 5,
        kFSFXParameterLevelsStrength = 6,
        kFSFXParameterLevelsRed = 7,
        kFSFXParameterLevelsGreen = 8,
        kFSFXParameterLevelsBlue = 9,
        kFSFXParameterSaturationStrength = 10,
        kFSFXParameterSaturationRed = 11,
        kFSFXParameterSaturationGreen = 12,
        kFSFXParameterSaturationBlue = 13,
        kFSFXParameterMotionBlurFactor = 14,
        kFSFXParameterMonochromeStrength = 15,
        kFSFXParameterMonochromeRed = 16,
        kFSFXParameterMonochromeGreen = 17,
        kFSFXParameterMonochromeBlue = 18,
        kFSFXParameterDepthBlurFactor = 19,
        // The focus range as fractions of the near-to-far range.
        kFSFXParameterDepthBlurRangeStart = 20,
        kFSFXParameterDepthBlurRangeEnd = 21,
        kFSFXParameterDepthBlurNear = 22,
        kFSFXParameterDepthBlurFar = 23,
        kFSFXParameterSSAOStrength = 24,
        kFSFXParameterSSAODistance = 25,
        kFSFXParameterSSAOSamples = 26,
        kFSFXParameterSSAODepthBias = 27,
        kFSFXParameterSSAOFadeDistance = 28,
        kFSFXParameterSSAOClipDistance = 29,
        kFSFXParameterSSAORed = 30,
        kFSFXParameterSSAOGreen = 31,
        kFSFXParameterSSAOBlue = 32,
        kFSFXParameterSSAONear = 33,
        kFSFXParameterSSAOFar = 34,
        kFSFXParameterDistortionFactor = 35,
        kFSFXParameterDistortionAmplitude = 36,
        kFSFXParameterDistortionFrequency = 37,
        kFSFXParameterDistortionTiling = 38,
        kFSFXParameterDepthOutlineStrength = 39,
        kFSFXParameterDepthOutlineThreshold = 40,
        kFSFXParameterDepthOutlineThickness = 41,
        kFSFXParameterDepthOutlineFadeDistance = 42,
        kFSFXParameterDepthOutlineClipDistance = 43,
        kFSFXParameterDepthOutlineRed = 44,
        kFSFXParameterDepthOutlineGreen = 45,
        kFSFXParameterDepthOutlineBlue = 46,
        kFSFXParameterDepthOutlineNear = 47,
        kFSFXParameterDepthOutlineFar = 48,
        kFSFXParameterContrast = 49,
        kFSFXParameterVelocityBlurFactor = 52,
        kFSFXParameterDistortionMapFactor = 55,
        kFSFXParameterDistortionMapAmplitude = 56,
        kFSFXParameterDistortionMapOffsetU = 57,
        kFSFXParameterDistortionMapOffsetV = 58,
        kFSFXParameterDistortionMapScaleU = 59,
        kFSFXParameterDistortionMapScaleV = 60,
        // 0 repeat, 1 clamp.
        kFSFXParameterDistortionMapAddressingU = 61,
        kFSFXParameterDistortionMapAddressingV = 62,
        // The mesh's frame is cleared first when above 0, to the colour (0 to 1) that follows.
        kFSFXParameterDistortionMeshClear = 63,
        kFSFXParameterDistortionMeshRed = 64,
        kFSFXParameterDistortionMeshGreen = 65,
        kFSFXParameterDistortionMeshBlue = 66,
        kFSFXParameterGamma = 67,
        kFSFXParameterColorGradingStrength = 68,
        // From the previous table (0) to the current one (1).
        kFSFXParameterColorGradingProgress = 69,
        kFSFXParameterColorGradingFiltering = 70,
        // Warp coefficients k0 to k3, then the lens centre, screen centre, input scale and output
        // scale, x and y each.
        kFSFXParameterHMDWarpK0 = 71,
        kFSFXParameterHMDWarpK1 = 72,
        kFSFXParameterHMDWarpK2 = 73,
        kFSFXParameterHMDWarpK3 = 74,
        kFSFXParameterHMDWarpLensCenterX = 75,
        kFSFXParameterHMDWarpLensCenterY = 76,
        kFSFXParameterHMDWarpScreenCenterX = 77,
        kFSFXParameterHMDWarpScreenCenterY = 78,
        kFSFXParameterHMDWarpScaleInX = 79,
        kFSFXParameterHMDWarpScaleInY = 80,
        kFSFXParameterHMDWarpScaleX = 81,
        kFSFXParameterHMDWarpScaleY = 82,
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

    // The effect chain (GFXRenderTarget_FSFXChain.cpp). An effect is enabled only where it is
    // supported; an index past the last type or parameter is ignored.
    void EnableFSFX(FSFXType type, bool enable);
    void SetFSFXParameter(FSFXParameter index, float value);
    // The renderer's inputs, each a counted reference swapped only when it changes (null: none)
    // with what the device binds or draws of it: the distortion map texture, the distortion
    // mesh with the buffers of its first subset (valid while the mesh is held), and the current
    // (index 0) and previous (1) colour-grading tables.
    void SetFSFXDistortionMapTexture(RefCounter* texture, const GFXRenderTexture* description);
    void SetFSFXDistortionMesh(RefCounter* mesh, GFXVertexBuffer* vertices, GFXIndexBuffer* indices);
    void SetFSFXColorGradingTexture(u8 index, RefCounter* texture, const GFXRenderTexture* description);
    // Once per camera pass, after the switches and parameters are set: decides where the frame is
    // drawn (off screen, straight into copy 0 for a single effect, or the window). Always true.
    bool PrepareFSFX();
    // After the opaque geometry: ambient occlusion and depth outlines. The device's matrices are
    // left as they were. Always true.
    bool PerformDepthBasedFSFX();
    // At the end of the camera pass: every enabled colour effect in a fixed order, the last one
    // drawing into the window, or the closing copy of the off-screen buffer. Always true.
    bool PerformColorBasedFSFX();
    // Draws copy 0 of the colour, of the depth, or of both back over the current target after a
    // pass into a texture wiped it; false without fragment programs or without the copies.
    bool RestoreFramebufferColorFromCopyTexture();
    bool RestoreFramebufferDepthFromCopyTexture();
    bool RestoreFramebufferFromCopyTextures();

    // The effects (GFXRenderTarget_FSFXColorEffects.cpp, GFXRenderTarget_FSFXDepthEffects.cpp).
    // final asks for the result in the window rather than in the next effect buffer; false, with
    // nothing drawn, when the device cannot run the effect or a resource cannot be made.
    bool PerformFSFX_SSAO(bool final);
    bool PerformFSFX_DepthOutline(bool final);
    bool PerformFSFX_DepthBlur(bool final);
    bool PerformFSFX_VelocityBlur(bool final);
    bool PerformFSFX_Distortion(bool final);
    bool PerformFSFX_DistortionMap(bool final);
    bool PerformFSFX_Levels(bool final);
    bool PerformFSFX_Saturation(bool final);
    bool PerformFSFX_Contrast(bool final);
    bool PerformFSFX_Monochrome(bool final);
    bool PerformFSFX_ColorGrading(bool final);
    bool PerformFSFX_Gamma(bool final);
    bool PerformFSFX_MotionBlur(bool final);
    bool PerformFSFX_DistortionGrid(bool final);
    bool PerformFSFX_DistortionMesh(bool final);
    bool PerformFSFX_HMDWarp(bool final);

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
    bool aFSFXEnabled[kFSFXTypeCount];
    float aFSFXParameters[kFSFXParameterCount];
    // The previous frame's view-projection (kept by the velocity blur), the camera's current one
    // and its projection (written by the renderer for the velocity blur and ambient occlusion).
    Matrix44 mFSFXPreviousViewProjection;
    Matrix44 mFSFXViewProjection;
    Matrix44 mFSFXProjection;
    // The frame is drawn with its normals into the copy-and-normal frame buffer (ambient occlusion).
    bool bFSFXNormalBufferActive;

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
    // Set by the renderer, one reference each: the distortion map texture, the distortion mesh and
    // the current and previous colour-grading tables, with what the device draws of them; and the
    // distortion grid's vertex buffer, which nothing sets yet.
    RefCounter* pFSFXDistortionMapTexture;
    const GFXRenderTexture* pFSFXDistortionMapDescription;
    GFXVertexBuffer* pFSFXDistortionGridBuffer;
    RefCounter* pFSFXDistortionMesh;
    GFXVertexBuffer* pFSFXDistortionMeshVertices;
    GFXIndexBuffer* pFSFXDistortionMeshIndices;
    RefCounter* aFSFXColorGradingTextures[2];
    const GFXRenderTexture* aFSFXColorGradingDescriptions[2];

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
    // The two routings of the colour effects. In the window, the frame is copied into colour copy
    // 0 unless the copy or the direct frame buffer holds it already, and the pass draws from the
    // copy over the window. Off screen, the buffer drawn into is swapped, and the pass draws from
    // the old buffer's copy into the new buffer, or into the window when final. RouteColorEffect
    // picks the routing of the current mode for an effect that needs fragment programs.
    template <typename Pass>
    bool RouteInWindow(Pass pass);
    template <typename Pass>
    bool RouteOffscreen(bool final, Pass pass);
    template <typename Pass>
    bool RouteColorEffect(bool final, Pass pass);
    // The device's projection, view and inverse view around a chain.
    void SaveFSFXMatrices(Matrix44 (&saved)[3]) const;
    void RestoreFSFXMatrices(const Matrix44 (&saved)[3]) const;
    // Whether the frame of this pass can go straight into colour copy 0 for the one effect.
    bool CanDrawDirectlyIntoCopy();
    // The effect the colour chain ends with (kFSFXTypeCount for none).
    FSFXType ChooseFinalFSFX() const;
    // Makes colour (depth) copy 0 hold the frame unless its bit says it does (or, for the colour
    // with directCounts, the frame is being drawn into it); false when the copy fails.
    bool MakeColorCopyCurrent(bool directCounts);
    bool MakeDepthCopyCurrent();
    // Draws copy 0 of the colour, the depth or both over the current target.
    bool RestoreFramebuffer(bool color, bool depth);
};

}  // namespace EngineCore
}  // namespace Velmora
