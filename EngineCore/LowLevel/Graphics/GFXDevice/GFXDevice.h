// The one graphics device of the process: it owns the window's render target and the capability
// record, keeps the per-draw inputs of the renderer, and sends each operation to its OpenGL back
// end (driver 1) or its null back end (driver 12).
#pragma once

#include <cstddef>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IndexedHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable128.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceCaps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStages.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXMaterialTypes.h"

namespace Velmora {
namespace Platform {
namespace Linux {
class DisplayModeSource;
}
}  // namespace Platform

namespace EngineCore {

class Curve3;
class GFXDeviceDataHolder;
class GFXDeviceMaterialDescriber;
class GFXDeviceMaterialMaker;
class GFXDeviceTextureMaker;
class GFXFont;
class GFXIndexBuffer;
class GFXMaterial;
struct GFXEntityAnchor;
struct GFXOceanDrawView;
struct GFXParticle;
class GFXRenderTarget;
class GFXTexture;
class GFXVertexBuffer;
class RefCounter;
class Resource;
struct GFXTrailDrawView;

// What the programs are made of: the stage records, the program texts, precompiled programs.
struct GFXVPUConfig;
struct GFXFPUConfig;
class GFXDeviceContext;
class GFXDeviceProgramTexts;
class Buffer;
class PakFile;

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

        // Unit quads and disks of 2D drawing, keyed by their quantised texture rectangle (and, for
        // disks, the segment count).
        IntegerHashTable64<GFXVertexBuffer*, 0> o2DQuadBuffers;
        IntegerHashTable128<GFXVertexBuffer*, 0> o2DDiskBuffers;
        // The dynamic buffers that draw paths refill, each with the first and end vertex of the
        // range they last filled.
        GFXVertexBuffer* p2DRenderingBuffer;
        u32 n2DRenderingBaseVertex;
        u32 n2DRenderingNextVertex;
        GFXVertexBuffer* pSkinningBuffer;
        u32 nSkinningBaseVertex;
        u32 nSkinningNextVertex;
        GFXVertexBuffer* pParticleBuffer;
        u32 nParticleBaseVertex;
        u32 nParticleNextVertex;
        GFXVertexBuffer* pParticleSheetBuffer;
        u32 nParticleSheetBaseVertex;
        u32 nParticleSheetNextVertex;
        GFXVertexBuffer* pTrailBuffer;
        u32 nTrailBaseVertex;
        u32 nTrailNextVertex;
        GFXVertexBuffer* pGrassBuffer;
        u32 nGrassBaseVertex;
        u32 nGrassNextVertex;
        GFXVertexBuffer* pCurveBuffer;
        u32 nCurveBaseVertex;
        u32 nCurveNextVertex;
        // Index buffers that draw a run of vertices as a triangle list, fan or strip, keyed by
        // their index count.
        IntegerHashTable<GFXIndexBuffer*, 0> oFakeTriangleListBuffers;
        IntegerHashTable<GFXIndexBuffer*, 0> oFakeTriangleFanBuffers;
        IntegerHashTable<GFXIndexBuffer*, 0> oFakeTriangleStripBuffers;
        // Built-in textures, one reference each: the dummy texture lives from Init to Shutdown,
        // the others from their first use.
        GFXTexture* pDummyTexture;
        GFXTexture* pNoiseTexture;
        GFXTexture* pExponentialTexture;
        // The projector material's maps: white, then grey, both with transparent first and last rows.
        GFXTexture* aProjectorTextures[2];
        // Built-in materials, one reference each: the dummy material lives from Init to Shutdown,
        // the projector material from its first use.
        GFXMaterial* pDummyMaterial;
        GFXMaterial* pProjectorMaterial;
    };

    // A projector of the next draw, as the renderer adds it.
    struct GFXProjector {
        Box oBox;
        Matrix44 mWorld;
        Matrix44 mProjection;
        float fMinClip;
        float fMaxClip;
        // Its alpha already multiplied by the projector's fade.
        GFXColor cColor;
        u8 iBlendMode;
        u8 iMapType;
        // The projected map, of the kind iMapType names; not referenced.
        Resource* pMap;
    };

    // Per-instance changes to the material of the next draw. Colour overrides carry their amount
    // in alpha (0 none, 255 full replacement); the other amounts are 0 to 1. A map override of
    // type 0 is none.
    struct MaterialOverrides {
        enum Value : u8 {
            kValueEffectMap1Factor = 0,
            kValueOpacity = 1,
            kValueAlphaReference = 2,
            kValueNormalStrength = 3
        };
        enum Map : u8 { kMapEffectMap0 = 0, kMapEffectMap1 = 1, kMapNormalMap = 2, kMapSpecularMap = 3 };
        enum InUse : u8 { kInUseOffset = 0, kInUseScale = 1, kInUseRotation = 2 };

        // Emissive, ambient, diffuse and specular.
        GFXColor aColors[4];
        GFXColor cFresnelColor;
        float fFresnelAmount;
        float fShininess;
        float fShininessAmount;
        // Map types (GFXMaterialTypes::TextureMapType) and one reference per map (Map order).
        u8 aMapTypes[4];
        RefCounter* aMaps[4];
        // Value then amount (Value order).
        float aValues[4][2];
        // Texture-mapping overrides of effect maps 0 and 1.
        float aMappingOffsets[2][2];
        float aMappingScales[2][2];
        float aMappingRotations[2][3];
        // Offset, scale and rotation in use (InUse order), of effect map 0 then effect map 1.
        u8 aMappingInUse[2][3];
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

        // Lights of the next draw, pointers into the renderer's lights: directional, first point
        // and second point lists of light sets 0 and 1, then those of the current pass.
        Array<GFXLight*> aDirectionalLights[2];
        Array<GFXLight*> aPointLights[2];
        Array<GFXLight*> aSecondPointLights[2];
        Array<GFXLight*> aPassDirectionalLights;
        Array<GFXLight*> aPassPointLights;
        Array<GFXLight*> aPassSecondPointLights;
        Array<GFXProjector> aProjectors;
        // Applied to the lightmap unit's coordinates.
        GFXMaterialTypes::TextureMappingModifier oLightMapMappingModifier;
        // Red, green, blue and alpha writes, then depth test and write, as last set.
        u8 aColorWrite[4];
        u8 bDepthTest;
        u8 bDepthWrite;
        MaterialOverrides oOverrides;
    };

    // What a frame drew; Swap moves the running counts to the previous frame's.
    struct FrameStatistics {
        u32 iDrawCalls;
        u32 iTriangles;
        u32 iVertices;
        // The lights the lit draws drew: summed over the draws, and the most that one draw lit.
        u32 aLightPasses[2];
        u32 iCompiledPrograms;
        float fCompileSeconds;
    };

    GFXDevice();
    ~GFXDevice();

    // Without a window (window null) the device draws off screen and lists no display modes: the
    // display is not asked for them.
    bool Init(u16 windowX, u16 windowY, u16 width, u16 height, bool fullScreen, bool flag6, u8 multisampleTaps,
              bool fullScreenEffects, void* window, bool lowRenderLevel, bool lowestRenderLevel, bool allowExperimental,
              bool forceNullDriver);
    bool Shutdown();
    bool IsInitialized() const { return (iInitialized & 1u) != 0; }
    u8 GetDriver() const { return eDriver; }

    bool DetectCurrentDisplayMode(DisplayMode& mode) const;
    // True when at least one mode was found.
    bool DetectValidDisplayModes(Array<DisplayMode, 0>& modes) const;
    // Where the two detections above ask for modes: the main display (null), or a stand-in.
    void SetDisplayModeSource(Platform::Linux::DisplayModeSource* source) { pDisplayModeSource = source; }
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
    GFXDeviceTextureMaker* GetTextureMaker() const { return pTextureMaker; }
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

    // The font that text drawing uses when it is given none, held by one counted reference; setting
    // the current font again does nothing. Fonts live above the device, so a font is handed over
    // with its counted base as well (the template does it from the caller's complete type).
    template <typename Font>
    bool SetDefaultFont(Font* font) {
        return SetDefaultFontReference(font, font);
    }
    bool SetDefaultFont(std::nullptr_t) { return SetDefaultFontReference(nullptr, nullptr); }
    bool GetDefaultFont(GFXFont** font) const {
        *font = pDefaultFont;
        return true;
    }
    bool SetDefaultFontReference(GFXFont* font, RefCounter* reference);

    // Built-in materials, made through the material maker (none without a maker).
    void SetMaterialMaker(GFXDeviceMaterialMaker* maker);
    // A material with all its defaults; a previous one is released first.
    bool CreateDummyMaterial();
    void ReleaseDummyMaterial();
    // Creates the projector material on first use; always true.
    bool CheckProjectorMaterial();
    // The projector material and its two textures; what cannot be made stays null. Always true.
    bool CreateProjectorMaterial();
    // Releases the projector material and its two textures.
    void ReleaseProjectorMaterial();

    // Per-draw inputs of the renderer. A light whose red, green and blue are all 0 is ignored;
    // the others go to the lists of their set and type, and a light or projector that cannot be
    // stored is dropped.
    void AddLight(GFXLight* light);
    void AddProjector(const Box& box, const Matrix44* world, const Matrix44* projection, float minClip, float maxClip,
                      GFXMaterialTypes::TextureMapType mapType, Resource* map, GFXColor color, u8 blendMode);
    // Empties the six lists of the light sets, keeping their storage.
    void EmptyLightLists();
    // Without an inverse the inverse is computed.
    bool SetModelMatrix(const Matrix44* model, const Matrix44* inverse);
    // Also decomposes the view into the eye position, rotation, scale and shear and the camera
    // axes; a view that cannot be decomposed leaves those but the axes, which become the unit
    // axes.
    bool SetViewMatrix(const Matrix44* view, const Matrix44* inverse);
    bool SetTileOffsetAndScale(const Vector2& offset, const Vector2& scale);
    // Constant waves for the components away from offset 0 and scale 1.
    bool SetLightMapMappingModifier(const Vector2& offset, const Vector2& scale);
    // Stored in the device and written to the current context's desired state.
    bool SetColorBufferAcces(bool enable);
    bool SetColorBufferAcces(bool red, bool green, bool blue, bool alpha);
    bool SetDepthBufferAcces(bool test, bool write);
    // No override in use, the map references released.
    bool ResetMaterialOverrides();
    // Drops the per-draw inputs: lights, projectors and override maps. Nothing before Init.
    bool Reset();

    // Frame control on the current render target's context. A scene may clear when it begins; the
    // context's state is reset and applied again at each scene begin and end and at each swap.
    // False when a scene is already open or the back end draws no scenes.
    bool BeginScene(bool clearColor, bool clearDepth, bool clearStencil);
    bool EndScene();
    bool SetOutputRoute(OutputRoute route);
    // With setViewport the viewport of the current render target is set up first.
    bool Clear(bool color, bool depth, bool stencil, bool setViewport, GFXColor clearColor, bool red, bool green,
               bool blue, bool alpha);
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

    // Dynamic vertex buffers, made on first use and only grown; a check makes room for count
    // vertices and prepares the new ones, a range initialisation prepares any range. The 2D
    // buffer grows by 1024 vertices at a time, the curve buffer by 256, the others exactly.
    bool Check2DRenderingBuffer(u32 count);
    bool Init2DRenderingBufferRange(u32 first, u32 count);
    bool Create2DRenderingBuffer(u32 count);
    void Destroy2DRenderingBuffer();
    bool CheckSkinningBuffer(u32 count);
    bool InitSkinningBufferRange(u32 first, u32 count);
    bool CreateSkinningBuffer(u32 count);
    void DestroySkinningBuffer();
    bool CheckParticleBuffer(u32 count);
    bool InitParticleBufferRange(u32 first, u32 count);
    bool CreateParticleBuffer(u32 count);
    void DestroyParticleBuffer();
    bool CheckParticleSheetBuffer(u32 count);
    bool InitParticleSheetBufferRange(u32 first, u32 count);
    bool CreateParticleSheetBuffer(u32 count);
    void DestroyParticleSheetBuffer();
    bool CheckTrailBuffer(u32 count);
    bool InitTrailBufferRange(u32 first, u32 count);
    bool CreateTrailBuffer(u32 count);
    void DestroyTrailBuffer();

    // The particle and trail draw paths (GFXDevice_DrawParticles.cpp, GFXDevice_DrawTrail.cpp).
    // Each run is a Begin, any number of draws and an End; the draws write their vertices into the
    // dynamic buffers as a ring (no-overwrite locks behind the last range while the next fits,
    // else a discard lock from vertex 0) and draw the range written.
    static constexpr u32 kParticleBufferVertexCount = 65536;
    static constexpr u32 kTrailBufferVertexCount = 2048;
    // depth: the frame's depth copy for soft particles (a rectangle texture), or null; near and
    // far: the camera's clipping distances; offscreen: the run draws into the low-resolution
    // off-screen target, without depth test. False, with no run open, when the programs of soft
    // particles cannot be set up (a 2D depth texture has none).
    bool DrawParticlesBegin(const GFXRenderTexture* depth, float near, float far, bool offscreen);
    // One system's particles as quads facing the camera (or around the custom axis, or stretched
    // along their velocity), with the texture (null: the dummy texture) and, when both sheet
    // counts are at least 1 and their sum at least 3, the sheet frame of each particle. At most
    // kParticleBufferVertexCount vertices' worth of particles are drawn. False only when a dynamic
    // buffer cannot be made.
    bool DrawParticles(const GFXParticle* particles, u32 count, const GFXRenderTexture* texture, bool depthTest,
                       bool additive, bool objectSpace, float opacity, bool useCustomAxis, const Vector3& customAxis,
                       bool rotate, bool velocityOriented, bool velocityScaled, float maxVelocityScale, float softness,
                       u8 sheetColumns, u8 sheetRows, float sheetFrequency, bool sheetUsesLifeTime, float aspectRatio);
    // Always true.
    bool DrawParticlesEnd();
    // False, with no run open, when the trail buffer cannot be made.
    bool DrawTrailBegin();
    // One trail as triangle strips through its segments, oldest first, cut after each closed
    // segment; the opacity scales every vertex's alpha. The trail buffer grows when the trail
    // needs more than it holds. Always true.
    bool DrawTrail(const GFXTrailDrawView& trail, float opacity);
    // Always true.
    bool DrawTrailEnd();
    // What particle and trail runs share: the fixed render state (blending from the source alpha,
    // no lighting, culling, fog, alpha test or polygon offset, depth test as given, depth function
    // less-or-equal), and without programs unit 0 modulating its texture by the vertex colour
    // with every other unit empty.
    void SetupEffectRunStates(bool depthTest, bool smoothShading);
    void SetupEffectTextureStage();
    // Unit 0's sampling for a run: u clamped to the edge, v wrapping as given, the minification
    // given and linear magnification, no texture matrix or generated coordinates.
    void SetupEffectUnitSampling(u32 wrapV, u32 minFilter);
    // The unit-0 texture of a system or trail (null: the dummy texture), mipmapped minification
    // only for a texture of its own with mipmaps.
    void SetupEffectTexture(const GFXRenderTexture* texture);
    // Set by DrawParticlesBegin: the run has a depth texture, the run draws off screen.
    bool bParticleRunSoft = false;
    bool bParticleRunOffscreen = false;
    // The vertex counts after each closed segment of the trail being drawn.
    Array<u32, 0> aTrailBreaks;

    // The curve, grass and ocean draw paths (GFXDevice_DrawCurve.cpp, GFXDevice_DrawGrass.cpp,
    // GFXDevice_DrawOcean.cpp). Curves and grass stream through their dynamic buffers like the
    // particle and trail runs: a Begin, any number of draws and an End.
    static constexpr u32 kCurveBufferVertexCount = 1024;
    static constexpr u32 kGrassBufferVertexCount = 65536;
    // False when the curve buffer cannot be made or the curve programs cannot be set up.
    bool DrawCurveBegin();
    // One curve as a line strip of segments per span between control points (the control points
    // themselves for a polyline), coloured from start to end; alphaScale scales only the change
    // of alpha from the start. Nothing is drawn for fewer than 2 points, for no segment per span
    // (a curve that is not a polyline) or when both alphas are 0. False only when the curve
    // buffer cannot hold the curve.
    bool DrawCurve(Curve3& curve, GFXColor startColor, GFXColor endColor, u32 segments, float alphaScale);
    // The control points as points of one colour; the last argument is not used.
    bool DrawCurvePoints(const Curve3& curve, GFXColor color, u32);
    // Always true.
    bool DrawCurveEnd();
    // False when the grass buffer cannot be made or the grass programs cannot be set up.
    bool DrawGrassBegin();
    // One textured quad per anchor (null texture: none bound), alpha-tested against the reference,
    // its top swayed by the wind (amplitude 0 or less: none) at windSpeed times the device time;
    // filteringMode 0 to 4 sets unit 0's filters, any other keeps them. Always true.
    bool DrawGrass(const GFXEntityAnchor* anchors, u32 count, const GFXRenderTexture* texture, float alphaReference,
                   float windAmplitude, float windSpeed, u8 filteringMode);
    // Always true.
    bool DrawGrassEnd();
    // The sway of a grass entity's top corners on the processor (the vertex program computes the
    // same): top right moves by amplitude cos(x + t) sin(z + t) on all three axes, top left by
    // amplitude sin(x + t) cos(z + t), each from its own unswayed position.
    static void ComputeGrassWind(Vector3& topRight, Vector3& topLeft, float amplitude, float time);
    // Grass draws with the alternative special fragment program (44 in place of 98); the sway is
    // computed in the vertex program while the device draws through its special programs.
    bool bAlternativeGrassFragmentProgram = false;
    bool bGrassWindInVertexProgram = true;
    // One subset of the ocean surface: the caller binds its vertex stream (wave heights in y, the
    // surface normal), index buffer and model matrix first. Always true; without programs the
    // surface is drawn with the first texture projected on the screen.
    bool DrawOcean(const GFXOceanDrawView& ocean);

    // The shadow receiver pass (GFXDevice_DrawShadow.cpp). The shadow manager fills the shadow
    // inputs, brackets the receivers of one source with DrawShadowBegin and DrawShadowEnd, and
    // draws each receiver subset with DrawShadow, which looks the pixel up in up to four maps and
    // darkens the frame (hard) or adds the shadow weight to its alpha (soft).
    struct ShadowInputs {
        // Per slot a depth map, or a packed-depth map in a colour texture: the counted reference
        // and what the units bind of it. A slot is filled when either is set.
        RefCounter* aDepthTextures[4];
        const GFXRenderTexture* aDepthDescriptions[4];
        RefCounter* aColorTextures[4];
        const GFXRenderTexture* aColorDescriptions[4];
        // The view-space depth at which map i ends.
        float aSplitDistances[4];
        float fMaxDistance;
        float fFadeDistance;
        // In texels of the map.
        float fPCFSpacing;
        // 0, 4 or 8.
        u8 iPCFSampleCount;
        bool bNormalAttenuation;
        // Set from DrawShadowBegin to DrawShadowEnd.
        bool bDrawingShadows;
    };
    ShadowInputs oShadow;
    // Slot i takes the texture (a counted reference, the one it held released); null empties it.
    void SetShadowDepthTexture(u32 slot, RefCounter* texture, const GFXRenderTexture* description);
    void SetShadowColorTexture(u32 slot, RefCounter* texture, const GFXRenderTexture* description);
    void ReleaseShadowTextures();
    // The filled slots from slot 0 up to the first empty one.
    u32 GetShadowMapCount() const;
    // The clip rectangle becomes the viewport; hard shadows multiply the frame, soft ones add to
    // it. Always true.
    bool DrawShadowBegin(bool soft, const Vector4* clip);
    bool SetupShadowDepthTexture(u8 stage, u32 slot);
    bool SetupShadowColorTexture(u8 stage, u32 slot);
    // One receiver subset with the current streams and model matrix: direction for a directional
    // source (view space), position and range for a point-light face. A receiver of packed-depth
    // maps has no program and is not drawn (unless fixedFunction asks for the texture stages).
    // Always true.
    bool DrawShadow(bool fixedFunction, const Vector3* direction, const Vector3* position, float range, float depthBias,
                    bool fade);
    bool DrawShadowEnd();
    // The receiver program DrawShadow chose last, 0 when it drew through the texture stages or not
    // at all.
    u64 GetLastShadowProgram() const { return iLastShadowProgram; }

private:
    // The first of the program and its fallbacks that can be made, bound; 0 when none.
    u64 BindShadowFragmentProgram(u32 mapCount, float spacing, bool packed, const Vector3* direction,
                                  const Vector3* position, float range, bool fade);
    // Loads the locals of the program's family.
    void SetupShadowProgramLocals(u64 program, const Vector3* direction, const Vector3* position, float range,
                                  float depthBias);
    u64 iLastShadowProgram = 0;

public:
    bool CheckGrassBuffer(u32 count);
    bool InitGrassBufferRange(u32 first, u32 count);
    bool CreateGrassBuffer(u32 count);
    void DestroyGrassBuffer();
    bool CheckCurveBuffer(u32 count);
    bool CreateCurveBuffer(u32 count);
    void DestroyCurveBuffer();

    // Cached unit squares (5 vertices, a closed fan) and disks (centre and segments + 1 rim
    // vertices) whose texture coordinates cover the rectangle; null when the rectangle leaves 0..1.
    GFXVertexBuffer* Get2DQuadBuffer(float x, float y, float width, float height);
    GFXVertexBuffer* Get2DDiskBuffer(float x, float y, float width, float height, u32 segments);
    void Destroy2DQuadBuffers();
    void Destroy2DDiskBuffers();

    // Cached static index buffers of count indices that draw consecutive vertices as a triangle
    // list, fan or strip; null when one cannot be made.
    GFXIndexBuffer* GetFakeTriangleListBuffer(u32 count);
    GFXIndexBuffer* GetFakeTriangleFanBuffer(u32 count);
    GFXIndexBuffer* GetFakeTriangleStripBuffer(u32 count);
    void DestroyFakeTriangleListBuffers();
    void DestroyFakeTriangleFanBuffers();
    void DestroyFakeTriangleStripBuffers();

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
    // Draws the current per-draw inputs once per matrix (the model matrix becomes the identity),
    // each copy inside the query of the same position (GL query names). False for a count of 0 or
    // without a current context; otherwise the draw's result.
    bool SubmitInstancedOcclusionQueries(u32 count, const Matrix44* matrices, const u32* queries);

    // ---- The next draw: its resources and flags, its submission, viewport, texture units and
    // fixed render state ----

    // Primitive types of the next draw.
    enum PrimitiveType : u8 {
        kPrimitiveTriangleList = 0,
        kPrimitiveTriangleStrip = 1,
        kPrimitiveTriangleFan = 2,
        kPrimitiveLineList = 3,
        kPrimitiveLineStrip = 4,
        kPrimitiveQuadList = 5,
        kPrimitivePointList = 6
    };

    // What the render states and texture stages read of the draw's material. The material resource
    // lives above the device, so the draw path that sets the material fills this record from it.
    struct DrawMaterial {
        enum Flags : u32 {
            kFlagDoubleSided = 0x1,
            kFlagAdditiveBlending = 0x2,
            kFlagDepthTest = 0x4,
            kFlagDepthWrite = 0x8,
            kFlagAlphaTest = 0x10,
            kFlagFresnelOpacity = 0x20,
            kFlagVertexAlphaOpacity = 0x40,
            kFlagPerPixelDynLighting = 0x80,
            kFlagPreLightingReceiver = 0x100
        };
        u32 iFlags;
        GFXColor cEmissive;
        GFXColor cAmbient;
        GFXColor cDiffuse;
        GFXColor cSpecular;
        GFXColor cFresnel;
        // 255 is opaque; the alpha-test threshold is reference / 255; the specular exponent is
        // shininess / 255 x 128.
        u8 iOpacity;
        u8 iAlphaReference;
        u8 iShininess;
        // 0 blend, 1 test, 2 and 3 kept.
        u8 iEffectMap0AlphaMode;
        // 0 repeat, 1 clamp, 2 mirrored repeat.
        u8 iAddressingMode;
        // 0 nearest, 1 bilinear, 2 trilinear, 3 nearest and 4 bilinear without mipmaps.
        u8 iFilteringMode;
        // The pixel format of the base map's texture, the override's or else effect map 0's; 0 when
        // there is none or effect map 0 shows the frame-buffer copy.
        u8 iBaseTextureFormat;
    };

    // The resources and flags of the next draw, set by the renderer and the draw paths. The buffers,
    // the lightmap texture and the material hold one reference each.
    struct DrawInputs {
        GFXVertexBuffer* pVertexBuffer;
        // Colour-only vertices of the instance; tangents; the lightmap coordinates.
        GFXVertexBuffer* pColorBuffer;
        GFXVertexBuffer* pTangentBuffer;
        GFXVertexBuffer* pLightMapCoordBuffer;
        GFXIndexBuffer* pIndexBuffer;
        RefCounter* pLightMapTexture;
        // What the units bind of the lightmap texture; valid while pLightMapTexture is set.
        const GFXRenderTexture* pLightMapDescription;
        RefCounter* pMaterial;
        // Valid while pMaterial is set.
        DrawMaterial oMaterial;
        // The texture each map shows in this draw, by GFXStageMaterial::Slot, filled by the draw
        // path that sets the material (texture resources live above the device): the override's,
        // else the material's; a texture clip's frame at the device's clip time, a movie's, render
        // map's or pixel map's current texture; for effect map 0 showing the frame buffer, the
        // render target's colour copy. Null where the map shows none: the unit then binds the
        // device's dummy texture. Each stays valid while the material or override holding it is
        // set; releasing the draw's resources clears them.
        const GFXRenderTexture* aMapTextures[4];
        // The map's source is a movie, render map or pixel map: sampled without mipmaps.
        u8 aMapsWithoutMipmaps[4];
        u8 iPrimitiveType;
        // Set between the begin and end of the shadow map passes: indexed draws then stop at the
        // index buffer's shadow draw count.
        u8 bDrawingShadowMaps;
        // The dynamic buffer whose current range the next non-indexed draw takes.
        u8 b2DRange;
        u8 bParticleRange;
        u8 bTrailRange;
        u8 bGrassRange;
        u8 bCurveRange;
        u8 bWireframe;
        u8 bInvertedCulling;
        // Mirrors the image vertically (rendering into textures).
        u8 bVerticalFlip;
        u8 bExtraLightPass;
        u8 bSlopeScaledDepthBias;
        u8 bPerPixelLightingAllowed;
        // Set by the renderer per object: the lit draw adds the passes of the projector list.
        u8 bProjectorsEnabled;
        float fLineWidth;
        float fOpacityMultiplier;
        float fDepthBias;
        u8 bFog;
        u8 bHeightFog;
        float fFogDensity;
        GFXColor cFogColor;
        float aFogParams[2];
    };

    // Draws the current per-draw inputs with the streams and programs already in the current
    // context; only the OpenGL back end draws. Counted in the frame statistics.
    void DrawPrimitives();
    void DrawPrimitives_GL();
    // The GL mode of one of the primitive types above; false for an unknown type.
    static bool PrimitiveMode_GL(u8 primitiveType, u32& mode);
    // The setters take a reference on the new resource and release the old one; null clears.
    void SetCurrentVertexBuffer(GFXVertexBuffer* buffer);
    void SetCurrentColorBuffer(GFXVertexBuffer* buffer);
    void SetCurrentTangentBuffer(GFXVertexBuffer* buffer);
    void SetCurrentLightMapCoordBuffer(GFXVertexBuffer* buffer);
    void SetCurrentIndexBuffer(GFXIndexBuffer* buffer);
    // The lightmap texture with the record of what the units bind of it.
    void SetCurrentLightMapTexture(RefCounter* texture, const GFXRenderTexture* description);
    // The material with the record of what drawing reads of it (ignored for a null material).
    void SetCurrentMaterial(RefCounter* material, const DrawMaterial* description);
    // Releases every resource of the next draw.
    void ReleaseDrawResources();

    // What the draw's material gives the render states, stages and texture units; the layer that
    // holds material resources describes a material with it (GFXDeviceMaterialDescriber).
    struct MaterialDescription {
        DrawMaterial oMaterial;
        GFXStageMaterial oStage;
        // By GFXStageMaterial::Slot, as DrawInputs::aMapTextures.
        const GFXRenderTexture* aMapTextures[4];
        u8 aMapsWithoutMipmaps[4];
    };
    // The description of the current material (kept with a null material too, unused then).
    void SetCurrentMaterialDescription(const MaterialDescription& description);
    void GetCurrentMaterialDescription(MaterialDescription& description) const;
    void SetMaterialDescriber(GFXDeviceMaterialDescriber* describer) { pMaterialDescriber = describer; }

    // ---- 2D drawing: the frame, the steps its operations share, and the shapes ----
    // Between Draw2DBegin and Draw2DEnd the device draws in normalised viewport coordinates (x and
    // y from -1 to 1, y up) with no depth, alpha blending and one texture stage. Colours have their
    // red, green and blue doubled (128 leaves a texel as it is). Blend modes: 0 alpha blending,
    // 1 modulate, 2 additive; any other leaves the factors as they are. The shapes and the text of
    // the Draw area stream their vertices through the 2D rendering buffer, each behind the last.
    enum Blend2D : u8 { kBlend2DDefault = 0, kBlend2DModulate = 1, kBlend2DAdd = 2 };
    // Vertices the frame makes room for in the 2D rendering buffer.
    static constexpr u32 k2DFrameVertexCount = 4096;
    // False, with the 2D mode off, when the buffer cannot hold the frame's vertices or a 2D
    // program cannot be made. keepProjection ignores the screen rotation (off-screen outputs).
    bool Draw2DBegin(bool keepProjection, float aspectScale);
    // Always true.
    bool Draw2DEnd();
    bool Is2DMode() const { return b2DMode; }
    // The area shapes: the box p0 (lower left) to p1, turned by rotation radians about its centre,
    // filled or outlined, with the texture (null: the device's dummy texture) over the box less its
    // crops (fractions of the box removed on each side), the texture coordinates moved by the
    // offset and scaled, each wrap non-zero to clamp, filter 3 nearest and any other linear.
    // False only when the 2D programs cannot be set up; a failed lock draws nothing.
    bool Draw2DRectangle(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                         u8 blendMode, const GFXRenderTexture* texture, float cropLeft, float cropRight, float cropTop,
                         float cropBottom, float offsetU, float offsetV, float scaleU, float scaleV, u8 wrapU, u8 wrapV,
                         u8 filter);
    // Corners of radius (in box heights) drawn as quarter ellipses of 9 points.
    bool Draw2DRoundRectangle(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color,
                              u8 blendMode, const GFXRenderTexture* texture, float cropLeft, float cropRight,
                              float cropTop, float cropBottom, float offsetU, float offsetV, float scaleU, float scaleV,
                              u8 wrapU, u8 wrapV, u8 filter, float radius);
    // The arc from startAngle to endAngle (radians) in 32 segments; 0 to 2 pi is the whole ellipse.
    bool Draw2DEllipse(const Vector2& p0, const Vector2& p1, float rotation, bool filled, GFXColor color, u8 blendMode,
                       const GFXRenderTexture* texture, float cropLeft, float cropRight, float cropTop,
                       float cropBottom, float offsetU, float offsetV, float scaleU, float scaleV, u8 wrapU, u8 wrapV,
                       u8 filter, float startAngle, float endAngle);
    // False on a device that draws no lines.
    bool Draw2DLine(const Vector2& p0, const Vector2& p1, GFXColor color, u8 blendMode);
    // Fades the current target toward the colour by amount (0 to 1): one full-screen rectangle of
    // half the colour, since 2D colours are doubled. True, also when the 2D frame cannot begin.
    bool BlendColor(GFXColor color, float amount);

    // Steps of the 2D operations, in the order they run them. The world matrix: identity below a
    // rotation of 1e-6 radians, else the turn about the box centre with x measured in y units.
    static Matrix44 Compute2DWorldMatrix(const Vector2& p0, const Vector2& p1, float rotation, float aspect);
    // Stage 0 samples the texture (null: the dummy texture) with the wraps and the filter.
    void Setup2DTexture(const GFXRenderTexture* texture, u8 wrapU, u8 wrapV, u8 filter);
    // The blend mode's factors with blending on; opaque turns blending and the alpha test off.
    void Setup2DBlending(u8 blendMode, bool opaque);
    // Fixed-function stage 1 keeps the destination where the modulate mode's colour is transparent.
    void Setup2DModulateStage(u8 blendMode);
    // The colour as the context's current, emission and texture-environment colour, doubled first
    // where no stage can double it.
    void Setup2DColor(GFXColor color);
    // The 2D fragment program of a blend mode, for a texture addressed in texels or for text whose
    // pages hold alpha only; and the linking of the 2D vertex program with it (true on
    // fixed-function stages).
    static u64 Get2DFragmentProgram(u8 blendMode, bool texelAddressed, bool alphaText);
    bool Setup2DPrograms(u64 fragmentProgram);
    // Locks count vertices of the 2D rendering buffer behind its last range when they fit (and,
    // with appendCheck, the device may write a buffer in use), else from vertex 0 discarding the
    // rest; null when it cannot. Draw2DVertices unlocks and draws the count written.
    GFXVertexBuffer* Lock2DVertices(u32 count, bool appendCheck);
    void Draw2DVertices(u32 count, u8 primitiveType);
    // A texture whose coordinates stay in texels: a rectangle texture on a device that does not
    // normalise them.
    bool Is2DTexelAddressed(const GFXRenderTexture* texture) const;
    bool Can2DDrawLines() const { return oCaps.bFlag53 != 0; }
    // Text drawing samples a static font's texture through its mip levels only while this is clear.
    bool Is2DTextMipmappingOff() const { return oCaps.bFlag79 != 0; }
    // The glyph list that text drawing works in, only grown (zero-filled).
    Array<u16, 0> a2DGlyphWork;
    bool Uses2DPrograms() const { return oInput.bProgrammableVertex && oInput.bProgrammableFragment; }

    // ---- Lit mesh drawing: the entry of every mesh draw, its light passes and projector passes ----

    // Draws the current per-draw inputs: the lit passes of light set 0, those of set 1 over them,
    // then (unless wireframe) one pass per projector. The line width is clamped to the supported
    // range; the depth bias is the material's (0 to 255). Without vertex buffer or material, or
    // with an opacity that leaves nothing visible, nothing is drawn. False only for a wireframe
    // draw where the driver draws none.
    bool Draw(bool wireframe, bool invertCulling, bool thirdFlag, float opacity, float depthBias, float lineWidth);
    // Forgets what the set-up steps derived for one draw: programs and their configurations, the
    // streams, the pass opacity and the per-draw stream and blending flags.
    void PostDrawCleanup();
    bool DrawBatteryIcon() { return false; }
    bool DrawProfilerStatistics() { return false; }

    // How the lights of one set are split over the passes of a lit draw.
    struct LightPassPlan {
        // Directional, first point list, second point list, and their sum.
        u32 aCounts[3];
        u32 nLights;
        // The lights of a kind and of every kind one pass takes; the total is at least 1.
        u32 aMaxima[3];
        u32 nPassTotal;
        u32 nPasses;
        // The material's diffuse or specular colour, after the overrides, has some red, green or
        // blue: lights contribute.
        bool bLit;
        bool bPerPixel;
        // The first pass draws the vertex-colour pre-lighting alone.
        bool bPreLitPass;
    };
    // False, with nothing planned, when the set has no light and an earlier set drew.
    bool PlanLightPasses(u32 lightSet, bool earlierDrawn, LightPassPlan& plan) const;
    // Fills the pass light lists with the lights of the next pass, from the running starts of the
    // three kinds (advanced past the lights taken); empty for an unlit pass.
    void FillPassLights(const LightPassPlan& plan, u32 lightSet, bool lightsThisPass, u32 starts[3]);
    // Draws the mesh lit by one light set (context: the current GFXDeviceContext), additively when
    // earlierDrawn; true when something was drawn. A pass that cannot be set up lowers the lights
    // per pass by one, with a warning, and draws again; false once the total is down to 1.
    bool Draw_Lights(void* context, float depthBias, u32 lightSet, bool earlierDrawn);

    // The normalised screen rectangle (x min, y min, x max, y max) of an axis-aligned box (centre,
    // half extent) under a world-to-screen matrix; the full screen when a corner projects to a
    // depth of 1 or more.
    static Vector4 ComputeAABoxScreenClipRect(const Matrix44& worldToScreen, const Vector3& centre,
                                              const Vector3& halfExtent);
    // Limits the current context's scissor to a normalised screen rectangle of the viewport.
    void SetScissorFromScreenRect(const Vector4& rectangle);

    // What a projector's blend mode (0 to 3) sets: the projector material's effect type, whether
    // the colour's alpha becomes opaque, the fog colour (the draw's for mode 0), the blend factors
    // and the falloff texture (0 white, 1 grey). False, with nothing written, above 3.
    struct ProjectorBlend {
        u8 iEffectType;
        bool bOpaqueColor;
        bool bDrawFogColor;
        GFXColor cFogColor;
        u32 eBlendSrc;
        u32 eBlendDst;
        u8 iFalloffTexture;
    };
    static bool GetProjectorBlend(u8 mode, ProjectorBlend& blend);
    // The coordinate generation planes of a projector pass, one per row: unit 0 projects the
    // object's positions onto the projected map, unit 1 maps their distance along the projector's
    // axis onto the falloff texture (falloffWidth texels wide).
    static void ComputeProjectorPlanes(const Matrix44& model, const GFXProjector& projector, u32 falloffWidth,
                                       float projection[4][4], float falloff[4][4]);
    // One pass per projector of the list over the drawn mesh, with the projector material; the
    // caller's material and overrides come back after (the overrides cleared). Always true.
    bool Draw_Projectors(void* context, float depthBias);
    // Where Swap reads the device time; null (the default) reads the device's own timer.
    void SetClock(float (*clock)()) { pClock = clock; }

    // The viewport of the current render target, scaled by its viewport fractions, into the
    // current context's viewport and scissor; the clip rectangle (x0, y0, x1, y1, in -1..1 of the
    // viewport) narrows the scissor. The aspect is height x pixelAspect / width.
    void SetupViewport(float pixelAspect, const Vector4* clip);
    // Wrap, filters, anisotropy and mipmap bias of a unit from the material's modes and the game's
    // texture options (anisotropy level in aTextureQuality[0], mipmap bias as the bits of a float
    // in aTextureQuality[1]).
    void SetupTextureFilteringAndAddressing(const DrawMaterial* material, u32 unit, bool noMipmaps, bool forceClamp);
    // Coordinate generation and texture matrix of a unit from a mapping modifier (may be null) and
    // the draw's offset (u, v), scale (u, v) and rotation (centre x, centre y, radians).
    void SetupTextureMappingModifier(const GFXMaterialTypes::TextureMappingModifier* modifier, const Vector2& offset,
                                     const Vector2& scale, const Vector3& rotation, u32 unit);

    // The texture units of a pass. Each binds one texture with its filtering and coordinates:
    // the draw's maps (the device's dummy texture where a map shows none; the dummy too for the
    // frame-buffer copy while rendering into a texture), the lightmap, or the device's own noise
    // and dummy textures. Only the noise unit can fail, when its texture cannot be made; the
    // unit is then left as it was.
    bool SetupBaseTexture(u32 unit);
    bool SetupEffectTexture(u32 unit);
    bool SetupSpecularTexture(u32 unit);
    bool SetupNormalTexture(u32 unit);
    bool SetupLightMapTexture(u32 unit);
    bool SetupNoiseTexture(u32 unit);
    bool SetupDummyTexture(u32 unit);

    // The fixed render state of a mesh pass, in this order; each is always true.
    bool SetupRS();
    bool SetupRS_Matrices();
    bool SetupRS_FillMode();
    bool SetupRS_CullMode();
    bool SetupRS_AlphaBlending();
    bool SetupRS_Fog();
    bool SetupRS_Material();
    bool SetupRS_Lights();

    DrawInputs oDraw;
    // Written by SetupViewport: the size of the surface, the pixel rectangle, its sizes as floats,
    // their reciprocals (0 below 1e-6) and the aspect.
    u16 nViewportTargetWidth;
    u16 nViewportTargetHeight;
    u16 nViewportX;
    u16 nViewportY;
    u16 nViewportWidth;
    u16 nViewportHeight;
    float fViewportWidth;
    float fViewportHeight;
    float fViewportInvWidth;
    float fViewportInvHeight;
    float fViewportAspect;
    // Written by SetupRS for the vertex and fragment stages: the material's colours after the
    // draw's overrides, the pass opacity, whether the pass blends because of its own opacity,
    // whether the base map's alpha drives the alpha, and whether the model matrix scales.
    GFXColor nPassDiffuseColor;
    GFXColor nPassSpecularColor;
    GFXColor nPassFresnelColor;
    float fPassOpacity;
    bool bPassBlending;
    bool bBaseTextureAlpha;
    bool bScaledModel;
    float (*pClock)();

    Caps oCaps;
    InternalDatas oInternal;
    InputDatas oInput;
    GFXDeviceResources oResources;
    FrameStatistics oStatistics;
    FrameStatistics oLastFrameStatistics;

    // The vertex and fragment stages of a mesh pass, called after the render states and before
    // the program link and the draw. Each fills its configuration from the stage inputs, the
    // pass's light lists and the pass flags, then sets up the current context for the
    // programmable path or the fixed-function one.
    typedef GFXStageInputs StageInputs;
    typedef GFXStageMaterial StageMaterial;
    // The configuration, then the height-fog constants (programmable path), the skinning and
    // the streams; the skinning's result is not passed on.
    bool SetupVPU();
    bool SetupVPUConfig();
    bool SetupVPU_FFP();
    bool SetupVPU_PFP();
    // Skins the draw's vertices into the shared skinning buffer; false when that buffer cannot
    // be provided.
    bool SetupVPU_SkinningC();
    // Uploads the joint palette as vertex program constants.
    bool SetupVPU_SkinningVP();
    // A palette of jointCount joints fits the vertex program's constants.
    bool IsSkinningPaletteUsable(u32 jointCount) const;
    // Every influence of the buffer's vertices names a joint below jointCount (true when the
    // buffer cannot be read).
    static bool IsSkinningPaletteCovering(const GFXVertexBuffer* buffer, u32 jointCount);
    // Binds the draw's streams to the current context; also used alone by draw paths that fill
    // their own buffers (with the skinning flags clear).
    bool SetupVPU_Streams();
    // After the fragment stage: the generic program pair of both configurations (programmable
    // vertex path; the fixed-function path has nothing to do).
    bool SetupVPU2();
    bool SetupVPU2_PFP();
    bool SetupFPU();
    bool SetupFPUConfig();
    bool SetupFPU_PFP();
    bool SetupFPU_FFP();
    // What each texture unit of the pass samples, as the fragment stage decides it: the
    // programmable path in its unit order, the fixed-function path per combiner stage.
    enum StageMap : u8 {
        kStageMapNone = 0,
        kStageMapLightMap,
        kStageMapBase,
        kStageMapEffect,
        kStageMapNormal,
        kStageMapSpecular,
        kStageMapDummy
    };
    static constexpr u32 kStageUnitCount = 8;
    // Fills the stage maps of the programmable path; gives the number of units used.
    u32 AssignFragmentProgramUnits();
    // Binds the texture of each stage map below unitCount to its unit.
    void SetupStageTextures(u32 unitCount);
    // The units from first to unitCount (at most eight) that still hold a texture are left
    // without one.
    void ClearTextureUnitsFrom(u32 first, u32 unitCount);

    GFXVPUConfig oVPUConfig = {};
    GFXFPUConfig oFPUConfig = {};
    StageInputs oStageInput = {};
    // The current draw is skinned, in the vertex program or on the processor.
    bool bSkinning = false;
    bool bSkinningInVP = false;
    // The colour stream is bound for the current draw.
    bool bVertexColorStream = false;
    StageMap aStageMaps[kStageUnitCount] = {};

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
    // Destroys the dynamic buffers and the caches of quads, disks and fake index buffers.
    void DestroyBuiltInBuffers();
    GFXTexture* MakeTexture(u16 width, u16 height, const u8* pixels);
    // What the units bind of a texture the device made; null without it or its maker.
    const GFXRenderTexture* DescribeOwnTexture(const GFXTexture* texture) const;
    // The unit of a draw's map (GFXStageMaterial::Slot): its texture, filtering and coordinates.
    bool SetupMapTexture(u32 slot, u32 unit);
    // The units of the current and the main context that hold the texture's names get none, so
    // that no application reads the names once the texture is destroyed.
    void UnbindTexture(HardwareHandle handle);
    // Gives the texture back to the maker and clears the field.
    void ReleaseTexture(GFXTexture*& texture);
    // The built-in textures, in the order of shutdown.
    void ReleaseBuiltInTextures();
    void ReleaseMaterial(GFXMaterial*& material);
    // The built-in materials, in the order of shutdown.
    void ReleaseBuiltInMaterials();
    // The override map references released, their types cleared.
    void ReleaseOverrideMaps();
    // Resources, lights, projectors and override maps of the draw: dropped by Reset, EndScene and
    // SetRenderTarget.
    void DropDrawReferences();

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
    bool CreateOcclusionQuery_GL(HardwareHandle& query);
    void DestroyOcclusionQuery_GL(HardwareHandle query);
    bool BeginOcclusionQuery_GL(HardwareHandle query);
    void EndOcclusionQuery_GL();
    bool CheckOcclusionQuery_GL(HardwareHandle query, u32& sampleCount);
    // Sets the current context's desired viewport and scissor to zero.
    void ClearViewportAndScissor();
    bool IsOnGL() const { return eDriver == kDriverGL && IsInitialized(); }

    GFXDeviceTextureMaker* pTextureMaker = nullptr;
    GFXDeviceMaterialMaker* pMaterialMaker = nullptr;
    GFXDeviceMaterialDescriber* pMaterialDescriber = nullptr;
    GFXFont* pDefaultFont = nullptr;
    // Set between Draw2DBegin and Draw2DEnd.
    bool b2DMode = false;
    RefCounter* pDefaultFontReference = nullptr;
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

    // Full-screen passes (GFXDevice_Sfx*.cpp): each draws one quad over the current render target
    // through a pair of special programs, reading texture records, and blends its output into the
    // target. Passes run between DrawSfxBegin and DrawSfxEnd; each is true when it drew.
public:
    // How a pass's output meets what the target holds; only the first two read the opacity
    // (below 1 they blend, from 1 on they write), a value above the last changes no blending.
    enum SfxBlendType : u8 {
        kSfxBlendReplace = 0,
        kSfxBlendInterpolate = 1,
        kSfxBlendModulate = 2,
        kSfxBlendModulate2X = 3,
        kSfxBlendAddAlpha = 4,
        kSfxBlendPremultiplied = 5,
        kSfxBlendAdd = 6
    };
    // Resets the current context to the pass state over the whole target: the quad of (0, 0)-(1, 1)
    // bound, each pixel's texture coordinate its position in the target, every unit empty, clamped
    // and linear. False only when the quad buffer cannot be made.
    bool DrawSfxBegin();
    // Drops the quad and the other draw buffers and the programs; always true.
    bool DrawSfxEnd();
    // The colour with each channel scaled by factor (saturating), blended by factor.
    bool DrawSfxColor(GFXColor color, SfxBlendType blend, float factor);
    // The texture as it is; blendIt mixes it over the target by its own alpha.
    bool DrawSfxColorCopy(const GFXRenderTexture* texture, bool blendIt);
    // The texture's colour with the opacity as alpha.
    bool DrawSfxByPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity);
    // The texture's alpha in every channel.
    bool DrawSfxAlphaReplicate(const GFXRenderTexture* texture);
    // Each output pixel the mean of the 2 x 2 source texels under it (into a target of half size).
    bool DrawSfxColorDownsample(const GFXRenderTexture* texture);
    // The luminance tinted by (r, g, b): alone with the opacity as alpha, or mixed over the
    // texture's colour by factor and written opaque.
    bool DrawSfxMonochrome(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float r, float g,
                           float b);
    bool DrawSfxMonochrome(const GFXRenderTexture* texture, float factor, float r, float g, float b);
    // Each channel pushed away from 0.5 by amount, clamped to 0..1.
    bool DrawSfxContrast(const GFXRenderTexture* texture, SfxBlendType blend, float amount);
    // The luminance in every channel, the opacity as alpha.
    bool DrawSfxLuminance(const GFXRenderTexture* texture, SfxBlendType blend, float opacity);
    // Each channel raised to 1 / gamma (to 0 for a gamma of 0).
    bool DrawSfxGamma(const GFXRenderTexture* texture, float gamma);
    // The texture's colour looked up in the 3D table lutA, lutB or both mixed by mix (1: lutA
    // alone), blended over the target by intensity; filtering mode 0 or 3 reads the tables nearest.
    // False without texture, without any table, or with a table less than 2 deep.
    bool DrawSfxColorGrading(const GFXRenderTexture* texture, float intensity, const GFXRenderTexture* lutA,
                             const GFXRenderTexture* lutB, float mix, u8 filteringMode);

    // Blurs, glow and motion (GFXDevice_SfxBlur.cpp, GFXDevice_SfxGlow.cpp): all need programs.
    // Seven taps along x (U) or y (V), step texels apart per unit of offset, the opacity as alpha.
    bool DrawSfxBlurU(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step);
    bool DrawSfxBlurV(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step);
    // The blur with each outer tap weighted down as its depth (packed in depth, unpacked times
    // depthScale) leaves the centre's by up to depthRange; without depth, the plain blur.
    bool DrawSfxSmartBlurU(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step,
                           const GFXRenderTexture* depth, float spare, float depthScale, float depthRange);
    bool DrawSfxSmartBlurV(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float step,
                           const GFXRenderTexture* depth, float spare, float depthScale, float depthRange);
    // The channels of the colour (desaturated by 1 - coloring) that reach the threshold; the
    // down-sampling forms read the 2 x 2 mean; the forms 2 keep the brighter of that and the
    // previous glow times persistence, written opaque.
    bool DrawSfxHiPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float threshold,
                       float coloring);
    bool DrawSfxDownsampleHiPass(const GFXRenderTexture* texture, SfxBlendType blend, float opacity, float threshold,
                                 float coloring);
    bool DrawSfxHiPass2(const GFXRenderTexture* texture, const GFXRenderTexture* previous, float persistence,
                        float threshold, float coloring);
    bool DrawSfxDownsampleHiPass2(const GFXRenderTexture* texture, const GFXRenderTexture* previous, float persistence,
                                  float threshold, float coloring);
    // The glow composite: the texture plus intensity times the glow, the opacity as alpha.
    bool DrawSfxSaturation(const GFXRenderTexture* texture, SfxBlendType blend, float opacity,
                           const GFXRenderTexture* glow, float intensity);
    // weight x texture + glowWeight x glow, opaque.
    bool DrawSfxBloomComposite(const GFXRenderTexture* texture, float weight, const GFXRenderTexture* glow,
                               float glowWeight);
    // From the previous image to the texture by factor, opaque.
    bool DrawSfxMotionBlur(const GFXRenderTexture* texture, const GFXRenderTexture* previous, float factor);
    // Eight taps along each pixel's screen motion between the previous view-projection and the
    // current one (whose inverse is given), read from the depth; rectangle textures only.
    bool DrawSfxVelocityBlur(const GFXRenderTexture* texture, SfxBlendType blend, float strength,
                             const GFXRenderTexture* depth, const Matrix44& previousViewProjection,
                             const Matrix44& inverseViewProjection);

    // Depth passes (GFXDevice_SfxDepth.cpp, GFXDevice_SfxOcclusion.cpp). A depth sample z is the
    // window depth of a perspective projection from near to far.
    // The view distance over far, packed into the four 8-bit channels.
    bool DrawSfxDepthLinearizeAndPack(const GFXRenderTexture* depth, float near, float far);
    // The texture with the alpha of depth of field: 1 in front of the focus distance fading to 0
    // at it, rising again behind range, times the opacity.
    bool DrawSfxDepthBlend(const GFXRenderTexture* texture, SfxBlendType blend, float opacity,
                           const GFXRenderTexture* depth, float near, float far, float focus, float range);
    // Screen-space ambient occlusion from packed depth and normals with 8, 16, 24 or 32 kernel
    // samples: white darkened towards the colour where occluded, faded out with distance.
    bool DrawSfxSSAO(GFXColor color, SfxBlendType blend, float opacity, float radius, float strength, float bias,
                     float fadeStart, float fadeEnd, u32 samples, const GFXRenderTexture* packedDepth,
                     const GFXRenderTexture* normals, const GFXRenderTexture* spare, float depthScale,
                     const Matrix44& projection);
    // The colour where the diagonal neighbours (width texels away) lie farther than the pixel by
    // threshold of its distance, faded with distance; rectangle depth only.
    bool DrawSfxDepthOutline(GFXColor color, SfxBlendType blend, float opacity, float threshold, float width,
                             float fadeStart, float fadeEnd, const GFXRenderTexture* depth, float near, float far);
    // The frame modulated from white to the shadow colour by the mask's red channel.
    bool DrawSfxApplySoftShadows(const GFXRenderTexture* mask);
    // The particle buffer added (or laid over, premultiplied) inside the screen rectangle (x0, y0,
    // x1, y1 in -1..1), which stays the scissor.
    bool DrawSfxApplyOffscreenSoftParticles(const GFXRenderTexture* buffer, bool additive, const Vector4& rect);
    // The depth (and colour) of textures into the target: only without programs.
    bool DrawSfxDepthCopy(const GFXRenderTexture* depth);
    bool DrawSfxColorAndDepthCopy(const GFXRenderTexture* color, const GFXRenderTexture* depth);
    // Antialiasing (GFXDevice_SfxAntialiasing.cpp), rectangle textures only: the colour with the
    // square root of its luma in alpha, then FXAA over a copy holding that luma.
    bool DrawSfxLumaInAlpha(const GFXRenderTexture* texture);
    bool DrawSfxFXAA(const GFXRenderTexture* texture);

    // Distortion passes (GFXDevice_SfxDistortion.cpp): the texture redrawn at displaced coordinates.
    // The wave of the device time: amplitude clamped to 0..1, frequency to 0..10, tiling to
    // 0.1..1000; the border pixels stay in place; the factor is the opacity.
    bool DrawSfxDistortion(const GFXRenderTexture* texture, SfxBlendType blend, float factor, float amplitude,
                           float frequency, float tiling);
    // Moved by amplitude × (map × 2 − 254/255): the map (a 2D texture) read at the quad coordinate
    // × scale + offset, clamped on an axis whose flag is 1, else repeated.
    bool DrawSfxDistortionMap(const GFXRenderTexture* texture, SfxBlendType blend, float factor, float amplitude,
                              const GFXRenderTexture* map, float offsetU, float offsetV, float scaleU, float scaleV,
                              u8 clampU, u8 clampV);
    // The grid's triangle list (positions in the quad's 0..1 space, one coordinate set) drawn with
    // the texture in place of the quad; also without programs.
    bool DrawSfxDistortionGrid(const GFXRenderTexture* texture, GFXVertexBuffer* grid);
    // The same with the indexed triangle list of a mesh's first subset; false without one.
    bool DrawSfxDistortionMesh(const GFXRenderTexture* texture, GFXVertexBuffer* vertices, GFXIndexBuffer* indices);
    // The barrel warp of one eye of a side-by-side picture (a rectangle texture): polynomial warp
    // (k0..k3) of r² around the lens centre, black outside the eye's half around screenCenter.
    bool DrawSfxHMDWarp(const GFXRenderTexture* texture, const Vector2& lensCenter, const Vector2& screenCenter,
                        const Vector2& scaleIn, const Vector2& scale, const Vector4& warp);

    // Programs: every draw runs ARB programs named by 64-bit identifiers, generic ones packed from
    // the stage records, special ones chosen by the draw paths. Each is made from its text on
    // first use and cached until shutdown or a reload.
public:
    typedef GFXVPUConfig VPUConfig;
    typedef GFXFPUConfig FPUConfig;
    enum ProgramKind : u8 { kProgramGeneric = 0, kProgramSpecial = 1 };
    enum ProgramType : u8 { kProgramVertex = 0, kProgramFragment = 1 };
    // The handle of a program whose compilation failed and is not tried again.
    static constexpr HardwareHandle kFailedProgram = 0xFFFFFFFFu;

    // A cached program: its handle (0 none, else the address of the block holding its GL name)
    // and what the driver counted of it.
    struct VertexProgram {
        HardwareHandle hHandle;
        u16 nInstructions;
        u16 nParameters;
        u16 nAttributes;
        u16 nTemporaries;
        // The joint matrices of the skinning palette the text declares (generic programs).
        u16 nSkinMatrices;
        u16 iLength;
    };
    struct FragmentProgram {
        HardwareHandle hHandle;
        u16 nTexInstructions;
        u16 nALUInstructions;
        u16 nTexIndirections;
        u16 nParameters;
        u16 nAttributes;
        u16 nTemporaries;
        u16 iLength;
    };
    // In the order the programs were made, found through a hash of their identifier.
    typedef IndexedHashTable<u64, VertexProgram, 0> VertexProgramCache;
    typedef IndexedHashTable<u64, FragmentProgram, 0> FragmentProgramCache;

    // 0 when the device cannot run programs of that type.
    u64 GetGenericVertexProgramID(const VPUConfig& config) const;
    u64 GetGenericFragmentProgramID(const FPUConfig& config) const;
    u64 GetDowngradedGenericVertexProgramID(u64 id) const { return id; }
    u64 GetDowngradedGenericFragmentProgramID(u64 id) const { return id; }
    // Kind: ProgramKind; type: ProgramType. Only generic fragment programs can be unfit: a
    // second colour output without multiple draw buffers, a rectangle base texture without
    // rectangle textures, or the alpha test in the program where the device tests alpha itself.
    bool IsShaderValidForCurrentPlatform(u8 kind, u8 type, u64 id) const;
    // The identifier without its rectangle-texture bits; the platform is not used.
    u64 GetPlatformValidShaderID(u32 platform, u8 kind, u8 type, u64 id) const;
    // Makes the program unless it is cached (whatever its state).
    bool CompileShader(u8 kind, u8 type, u64 id);
    // No back end of this platform links programs: false.
    bool LinkShaders(u8 kind, const uint128& key);
    // Makes the programs when needed and makes them the current context's; false, with the
    // failing type's current program cleared, when one cannot be made. Generic programs are set
    // only for the programmable types of the device; special ones always, and a failed special
    // program stays failed until the caches are emptied.
    bool SetupGenericLinkedProgram(u64 vertexId, u64 fragmentId);
    bool SetupSpecialLinkedProgram(u64 vertexId, u64 fragmentId);
    // The special fragment program alone, over the vertex program already bound; false, with no
    // fragment program bound, when it cannot be made (or has no text).
    bool SetupSpecialFragmentProgram(u64 fragmentId);
    bool CreateGenericVertexProgram(u64 id, const Buffer* precompiled);
    bool CreateSpecialVertexProgram(u64 id, const Buffer* precompiled);
    bool CreateGenericFragmentProgram(u64 id, const Buffer* precompiled);
    bool CreateSpecialFragmentProgram(u64 id, const Buffer* precompiled);
    // Compiles the text into the record's handle and statistics.
    bool CompileVertexProgram(VertexProgram& program, const char* text, const Buffer* precompiled);
    bool CompileFragmentProgram(FragmentProgram& program, const char* text, const Buffer* precompiled);
    bool DestroyVertexProgram(HardwareHandle handle);
    bool DestroyFragmentProgram(HardwareHandle handle);
    // Destroy every program of both caches of the type and empty them.
    void DestroyVertexPrograms();
    void DestroyFragmentPrograms();
    // Destroys every program, then makes again those that were cached, in cache order, until
    // maxSeconds have passed; true when all were remade in time. The others are made again when
    // a draw needs them.
    bool ReloadShaders(float maxSeconds);
    // No back end of this platform loads precompiled programs: false.
    bool PreloadShaders(const String&) { return false; }
    bool PreloadShadersFromPackFile(const String&, const String&) { return false; }
    bool PreloadShadersFromPackFile(const PakFile*) { return false; }
    // While on, each compiled text is written to "Shaders/" under the work path.
    void EnableShadersDumping(bool enable) { bShadersDumping = enable; }
    void DumpProgramToFile(u64 id, const char* text, bool special, bool fragment) const;
    // Where the program texts come from instead of the device's own (null, the default).
    void SetProgramTexts(GFXDeviceProgramTexts* texts) { pProgramTexts = texts; }
    // The device's generic vertex program of id, valid until the next generation, with the size
    // of its skinning palette in joint matrices.
    const char* GenGenericVertexProgramString_ARBVP(u64 id, u16* skinMatrixCount);
    // The device's built-in special programs of id: the empty vertex text for an identifier
    // without one; no fragment text, or an empty one, for such fragment identifiers.
    const char* GenSpecialVertexProgramString_ARBVP(u64 id) const;
    const char* GenSpecialFragmentProgramString_ARBFP(u64 id) const;
    // The device's generic fragment program of id, valid until the next generation.
    const char* GenGenericFragmentProgramString_ARBFP(u64 id);

    // Lists of programs as items "G0000000100000abc.vps" (kind letter, identifier, type)
    // separated by single spaces: those that failed, those that compiled (compact: the generic
    // ones reduced to which light fields are non-zero), every light combination up to those of
    // the listed items, and the compilation of a list.
    String GetShadersThatFailedToCompileAsString() const;
    String GetShadersThatDidCompileAsString(bool compact) const;
    String GetShadersEstimatedVariationsAsString(const String& list);
    void CompileShadersList(const String& list);

    VertexProgramCache oGenericVertexPrograms;
    VertexProgramCache oSpecialVertexPrograms;
    FragmentProgramCache oGenericFragmentPrograms;
    FragmentProgramCache oSpecialFragmentPrograms;

private:
    bool CreateGenericVertexProgram_GL(u64 id, const Buffer* precompiled);
    bool CreateSpecialVertexProgram_GL(u64 id, const Buffer* precompiled);
    bool CreateGenericFragmentProgram_GL(u64 id, const Buffer* precompiled);
    bool CreateSpecialFragmentProgram_GL(u64 id, const Buffer* precompiled);
    bool CompileVertexProgram_GL(VertexProgram& program, const char* text, const Buffer* precompiled);
    bool CompileFragmentProgram_GL(FragmentProgram& program, const char* text, const Buffer* precompiled);
    bool DestroyVertexProgram_GL(HardwareHandle handle);
    bool DestroyFragmentProgram_GL(HardwareHandle handle);
    // The creation of one type and kind, dispatched on the driver.
    bool CreateProgram(u8 kind, u8 type, u64 id);
    // True when cached (whatever its state), else the creation's result.
    bool FindOrCreateProgram(u8 kind, u8 type, u64 id);
    // Finds or makes the program and gives the context its GL names, or none when it is not
    // usable: failed, or without a program unless acceptNone.
    template <typename Cache>
    bool BindProgram(Cache& cache, u8 kind, u8 type, u64 id, bool acceptNone, GFXDeviceContext* context,
                     const u32* GFXDeviceContext::*current);
    // Compiles, accounts, dumps and caches a made text; a cache that cannot take the program
    // gets it destroyed.
    bool AddVertexProgram_GL(VertexProgramCache& cache, u64 id, const char* text, u16 skinMatrices, bool special);
    bool AddFragmentProgram_GL(FragmentProgramCache& cache, u64 id, const char* text, bool special);

    GFXDeviceProgramTexts* pProgramTexts = nullptr;
    bool bShadersDumping = false;
    String sProgramText;
    // The source the display-mode detections ask: the set one, else the main display.
    Platform::Linux::DisplayModeSource& DisplayModes() const;
    Platform::Linux::DisplayModeSource* pDisplayModeSource = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
