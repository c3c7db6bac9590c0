// The renderer: draws one frame of a scene into the graphics device's current render target (the
// render maps of the scene's cameras first, then the active camera's view, the HUD, the mask and
// the fade), and owns the materials and the sky box mesh its passes draw with.
#pragma once

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXMaterialTypes.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXLight.h"

namespace Velmora {
namespace EngineCore {

struct Box;
struct Matrix44;
class GFXDevice;
class GFXIndexBuffer;
class GFXMaterial;
class GFXMesh;
class GFXMeshInstance;
class GFXMeshSubset;
class GFXPixelBuffer;
class GFXRenderMap;
class GFXTexture;
class GFXVertexBuffer;
class MOVMovie;
class Object;
class ObjectCameraAttributes;
class RendererEffectManager;
class RendererHUDManager;
class RendererOcclusionManager;
class RendererReflectionManager;
class RendererShadowManager;
class Scene;
class Terrain;
class TerrainVegetationLayer;
class Transform;

class Renderer {
public:
    // Which passes draw: full-screen effects only in modes 0 and 3. Nothing in the engine changes it.
    typedef u32 DisplayMode;

    // The stereo modes of the frame's special views; the interleaved ones mask each eye's pixels
    // through the stencil.
    enum StereoMode : u32 { kStereoModeNone = 0, kStereoModeRowInterleaved = 3, kStereoModeColumnInterleaved = 4 };

    // Takes the kernel's graphics device, makes the internal resources and the effect manager.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame of the scene (null: a cleared frame) on the device's current render target, the
    // queued HUDs over it (the camera pass skipped when one hides the whole viewport); clear
    // clears colour, depth and stencil first. False, with nothing touched, while the kernel shuts
    // down or when the target has no drawing surface of a size; true otherwise, also when the
    // frame cannot begin.
    bool Draw(Scene* scene, bool clear);
    // The camera pass: the stored scene seen through the camera, between the caller's BeginScene
    // and EndScene. A clip plane becomes the near plane and a second plane the far plane. False,
    // with nothing drawn, when the camera cannot be set up.
    bool Draw(Object* camera, const Plane* clipPlane, const Plane* secondPlane);
    // The camera's matrices and frustum for the current viewport, its aspect and its turn; false
    // when the object is no camera or the target has no drawing size.
    bool ComputeCameraMatrices(Object* camera);
    // The camera's matrices for the current viewport, handed to the device, and the frustum.
    bool SetupCamera(Object* camera, const Plane* clipPlane, const Plane* secondPlane);
    // The scene's fog handed to the device for the camera, and copied into the frame's fog block.
    void SetupFog(Object* camera);

    // Render queues (RendererDisplayLists.cpp): what the camera can see of the stored scene, as
    // display lists of visible shapes, effects, lights and projectors and as sorted queues of
    // single draws. Rebuilt by every camera pass; main is false for the reduced form of
    // render-map and reflection cameras. True.
    bool SetupDisplayLists(Object* camera, bool main);
    // The opaque, alpha and curves queues from the visible shapes.
    void SortShapeObjects(Object* camera);
    // The particle and trail queues from the visible effects, split at the ocean surface.
    void SortSfxObjects(Object* camera);
    // When there are more visible lights than a material takes, the first 128 are ordered
    // directional first, then by distance to the camera; the others keep their places.
    void SortLightObjects(Object* camera);
    // The object's sector was reached by this pass (or it has none), its bounding sphere is not
    // behind any frustum plane and its box meets the frustum.
    bool IsInFrustum(const Object* object) const;
    // The subset, placed by the transform, meets the frustum: its box centre inside all planes,
    // else the world box around its eight corners.
    bool IsInFrustum(const GFXMeshSubset* subset, const Transform& transform) const;

    // Per-draw setup (RendererDrawSetup.cpp), from the display lists of the last camera pass.
    // The device's model matrix for the object, facing the camera for the billboard options.
    void SetupModelMatrix(Object* camera, Object* object, GFXMeshInstance* instance);
    // The device's joint matrices for a skinned subset (none otherwise).
    void SetupSkinning(const GFXMesh* mesh, const GFXMeshInstance* instance, const GFXMeshSubset* subset);
    // Adds to the device the visible lights that may reach the subset, at most the lights a
    // material takes. True.
    bool SetupLighting(Object* object, GFXMeshSubset* subset, u16 lightMask);
    // Adds every visible light that may reach the world box (terrain). True.
    bool SetupLighting(const Box& box);
    // Adds the visible projectors that cover the object; true when one was added. The subset is
    // not looked at: projectors are chosen per object.
    bool SetupProjectors(Object* object, GFXMeshSubset* subset, u16 projectorMask);
    // The same for a world box (terrain).
    bool SetupProjectors(const Box& box);

    // Shape passes (RendererShapePasses.cpp), steps of the camera pass. With batching on, runs
    // of small subsets of one material and layout are drawn as one batch. The background picture
    // behind everything (main form only); true when something was drawn.
    bool DrawBackgroundTexture(Object* camera, bool main);
    // The opaque queue, in display modes 0, 3 and 5; the outline of an outlined material drawn
    // again as black lines. True.
    bool DrawOpaqueShapeObjects(Object* camera, bool main);
    // The alpha queue, blended without depth writes, behind a depth pre-pass for z-shell
    // materials. The flag has no effect. True.
    bool DrawTransparentShapeObjects(Object* camera, bool flag);
    // The scene's sky box faces around the camera at its far distance, where nothing opaque was
    // drawn; false, with nothing changed, when the scene has no face.
    bool DrawSkyBox(Object* camera);
    // The curves queue (RendererCurves.cpp), each curve drawn with its object's transform and
    // fade. The flag has no effect. True.
    bool DrawCurves(Object* camera, bool flag);
    // Segments per span of a curve at a screen size: 32 for one that fills the view, the nearest
    // whole number, a half going down.
    static u32 ComputeCurveSegments(float screenSize);
    // Per-draw setup of one opaque or alpha queue entry (RendererShapeDraw.cpp): model matrix,
    // joints, lights, projectors, fog switches, buffers (level of detail by screen size, unindexed
    // for lightmaps of another vertex count), material and the instance's overrides with the
    // normal-map and specular fades. False, with nothing handed over, for an entry without
    // geometry.
    bool SetupShapeDraw(Object* camera, const RenderInfo& entry);
    // The material maps normals (or parallax) and so needs the subset's tangents.
    static bool MaterialNeedsTangents(const GFXMaterial* material);
    // The normal mapping taken away at a screen size: 1 below minSize (none left), 0 above
    // fadeSize, linear between.
    static float ComputeNormalMapAttenuation(float screenSize, float minSize, float fadeSize);
    // The specular override of a draw at a screen size, from the material's specular colour and
    // the instance's specular override (weight in its low byte, 0 for none). False when the
    // specular is left as it is.
    static bool ComputeSpecularFade(float screenSize, float minSize, float fadeSize, GFXColor material,
                                    GFXColor instanceOverride, GFXColor& result);
    // What a pass leaves: no lights, projectors, overrides, buffers, material or open batch.
    void ReleaseShapeDrawState();

    const Array<Object*>& GetVisibleShapes() const { return aVisibleShapes; }
    const Array<Object*>& GetVisibleSfx() const { return aVisibleSfx; }
    const Array<Object*>& GetVisibleLights() const { return aVisibleLights; }
    const Array<GFXLight>& GetLightRecords() const { return aLightRecords; }
    const Array<Object*>& GetVisibleProjectors() const { return aVisibleProjectors; }
    const Array<float>& GetProjectorFades() const { return aProjectorFades; }
    const Array<RenderInfo>& GetOpaqueQueue() const { return aOpaqueQueue; }
    const Array<RenderInfo>& GetAlphaQueue() const { return aAlphaQueue; }
    const Array<RenderInfo>& GetCurvesQueue() const { return aCurvesQueue; }
    const Array<RenderInfo>& GetParticlesBeforeOcean() const { return aParticlesBeforeOcean; }
    const Array<RenderInfo>& GetParticlesAfterOcean() const { return aParticlesAfterOcean; }
    const Array<RenderInfo>& GetTrailsBeforeOcean() const { return aTrailsBeforeOcean; }
    const Array<RenderInfo>& GetTrailsAfterOcean() const { return aTrailsAfterOcean; }
    // A mesh subset with more vertices is never batched.
    u32 GetBatchVertexLimit() const { return iBatchVertexLimit; }

    // Particle and trail queues (RendererParticleQueues.cpp), steps of the camera pass: unlit,
    // blended, without depth writes. A particle queue of the main form with soft particles on
    // reads the frame's depth copy; with low-resolution particles as well, its systems that do not
    // force full resolution are drawn into the render target's small off-screen target in runs,
    // each composited onto the frame as it ends (additive runs added, the others premultiplied).
    // True.
    bool DrawParticlesRenderQueue(const Array<RenderInfo>& queue, Object* camera, bool main);
    // The trail queue, each trail's opacity times its entry's. True.
    bool DrawTrailsRenderQueue(const Array<RenderInfo>& queue, Object* camera, bool main);
    // The off-screen particle image composited over the screen rectangle (normalised device
    // coordinates: min x, min y, max x, max y), the matrices kept. True.
    bool DrawParticlesRenderQueue_ApplyOffscreenRender(GFXTexture* texture, bool additive, const Vector4& rect);
    // Grows the rectangle (min x, min y, max x, max y) by the screen extent of the object's world
    // box under the view-projection: the whole screen when a corner lies beyond the far plane or
    // behind the eye.
    static void GrowScreenRectangle(Vector4& rect, const Object* object, const Matrix44& viewProjection);

    // Hooks of passes that have nothing to do here (RendererShapeGeometry.cpp): true, and false
    // for the edition helpers.
    bool DrawOccludersDepth(Object* camera, bool main);
    bool DrawNormalAndDepthPrepass(Object* camera, bool main);
    bool DrawEditionHelpers(Object* camera);
    // The shape's mesh in one colour through the geometry material: lit or flat, as lines when
    // wireframe, pre-lit from the colour stream (or the instance's vertex colours). True.
    bool DrawShapeObjectGeometry(Object* camera, Object* shape, GFXColor color, bool wireframe, bool preLit, bool lit,
                                 bool halfDetail, bool depthWrite, float depthOffset, GFXVertexBuffer* colourStream);

    // Draw-call batching (RendererBatching.cpp): small subsets of one material and vertex layout
    // transformed to world space on the processor and appended to shared buffers, drawn in one
    // call. The shared buffers of the device's vertex layout; a buffer that cannot be made stays
    // null. True.
    bool CreateBatchingBuffers();
    bool DestroyBatchingBuffers();
    // Appends one subset, placed by the device's current model matrix, to the open batch (opening
    // one on the first piece): its vertices (formats 1, 15, 17 and 18), its indices or null, a
    // per-vertex colour buffer or null, and the texture-coordinate offset and scale baked in.
    // True while the batch can take more; false when it is full, or when the piece was refused
    // (another format, a mirroring transform, an index past its vertices, a buffer that cannot
    // grow), the batch then left as it was.
    bool AddToCurrentBatch(GFXVertexBuffer* vertices, GFXIndexBuffer* indices, GFXVertexBuffer* colours,
                           const Vector2& offset, const Vector2& scale);
    // Empties and closes the open batch.
    void ClearCurrentBatch();
    // The open batch's buffers (null when none is open; the index buffer also for an unindexed
    // batch), and the shared buffers by layout (interleaved: texture coordinate first).
    GFXVertexBuffer* GetCurrentBatchVertexBuffer() const { return pCurrentBatchVB; }
    GFXIndexBuffer* GetCurrentBatchIndexBuffer() const { return pCurrentBatchIB; }
    GFXIndexBuffer* GetBatchIndexBuffer() const { return pBatchIB; }
    GFXVertexBuffer* GetBatchVertexBuffer(bool coloured, bool interleaved) const {
        return aBatchVBs[(interleaved ? 2 : 0) + (coloured ? 1 : 0)];
    }
    void SetBatchLimits(u32 vertices, u32 indices) {
        iBatchVertexLimit = vertices;
        iBatchIndexLimit = indices;
    }
    u32 GetBatchIndexLimit() const { return iBatchIndexLimit; }
    // The whole frame given to an overlay movie: a black screen with the movie's current picture
    // fitted into it at its own aspect ratio. A movie without a texture, or a picture without an
    // area, leaves the black screen. False when the frame cannot begin, else EndScene's result;
    // the target's viewport is the same afterwards.
    bool DrawOverlayMovie(MOVMovie* movie);
    // The same for a texture holding the whole picture upside down (a host player's overlay).
    bool DrawOverlayMovieTexture(GFXTexture* texture);

    // Special views (RendererSpecialViews.cpp): the scene drawn through Draw with a modified
    // camera and viewport, both put back before they return.
    // Both eyes of a stereo mode (the game's stereo option, 1 to 6): the first into route 1 and the
    // left viewport, the second into route 2; the camera moved by half the separation to each
    // side with its lens warp set. Without a scene both eyes still draw. True when both drew.
    bool DrawStereo(Scene* scene, float separation, float convergence, const Vector2& centerOffset,
                    const Vector4& coefficients, const Vector2& scale, u8 mode, bool clear);
    // A 360 degree panorama in four quarters of the viewport; true when any quarter drew.
    bool DrawPanoramic(Scene* scene, bool clear);
    // Face 0 to 5 of a cube map around the camera (none, yaw +90, 180, -90, pitch +90, -90 degrees),
    // a 90 degree view over the whole target.
    bool DrawCubeFace(Scene* scene, u8 face, bool clear);
    // The part (x0..x1, y0..y1, 0..1 from the bottom left) of the camera's picture over the whole
    // target.
    bool DrawTile(Scene* scene, float x0, float y0, float x1, float y1, bool clear);
    // The scene's picture of width x height pixels into out (rows from the bottom), in tiles of
    // the surface's size when it is larger. False when out holds fewer pixels, or a copy fails.
    bool DrawToPixelBuffer(Scene* scene, u16 width, u16 height, GFXPixelBuffer* out);

    void SetDefaultClearColor(GFXColor color) { cDefaultClearColor = color; }
    GFXColor GetDefaultClearColor() const { return cDefaultClearColor; }
    void SetMaxLightsPerMaterial(u32 count) { iMaxLightsPerMaterial = count; }
    u32 GetMaxLightsPerMaterial() const { return iMaxLightsPerMaterial; }
    void SetUseSoftParticles(bool use) { bUseSoftParticles = use; }
    bool GetUseSoftParticles() const { return bUseSoftParticles; }
    void SetUseLowResolutionParticles(bool use) { bUseLowResolutionParticles = use; }
    bool GetUseLowResolutionParticles() const { return bUseLowResolutionParticles; }
    void SetUseBatching(bool use) { bUseBatching = use; }
    bool GetUseBatching() const { return bUseBatching; }
    void SetDisplayMode(DisplayMode mode) { iDisplayMode = mode; }
    DisplayMode GetDisplayMode() const { return iDisplayMode; }
    // Set by the special views for the time of their draw.
    void SetStereoMode(u32 mode) { iStereoMode = mode; }
    u32 GetStereoMode() const { return iStereoMode; }

    // Terrain steps of the camera pass (RendererTerrain.cpp). The base: the active nodes of the
    // terrain's chunk tree in the tree's order, culled by visibility set and frustum, each with the
    // maps it is drawn with; wireframe in display mode 1. True.
    bool DrawTerrainBase(Object* camera, bool main);
    bool DrawTerrainBase_BakedLayers(Object* camera, bool main);
    // Terrains made of tiled layers are not drawn by this player. True.
    bool DrawTerrainBase_TiledLayers(Object* camera, bool main);
    // A node's square within the texture it is drawn with, as effect map 0's mapping: the map's
    // coordinates scaled, then offset; switched off for a scale u of 1 (the node's own maps).
    static void SetupTerrainNodeMapping(GFXMaterialTypes::TextureMappingModifier& mapping, const Vector2& offset,
                                        const Vector2& scale);
    // The vegetation step (RendererVegetation.cpp): each shown layer's visible instances, the last
    // of them up to the layer's limit, as grass quads or as copies of the model's mesh (drawn from
    // the last backwards). Layers are left out of reflection and refraction views unless flagged
    // for them. True.
    bool DrawTerrainVegetation(Object* camera, bool main);
    // The roads' step: its matrices and fog switches only; roads are not drawn. True.
    bool DrawTerrainRoads(Object* camera, bool main);

    // The ocean step (RendererOcean.cpp): the scene's ocean surface through the device's ocean
    // draw path, left out of reflection and refraction views; as lines in display mode 1. True.
    bool DrawOcean(Object* camera, bool main);

    // Dynamic shadows (RendererShadows.cpp). Starts the shadow manager's part of a main camera
    // pass: its lists emptied and the scene's shadow distances and caster size copied in.
    void PrepareShadows(Object* camera);
    // The shadow step of a main camera pass (nothing otherwise).
    void DrawShadows(Object* camera, bool main);
    // After the graphic context was lost: drops what the passes keep on the device.
    void HandleGraphicContextLoss();
    RendererShadowManager* GetShadowManager() const { return pShadowManager; }

    // Full-screen effects (RendererFSFX.cpp). Switches the current render target's effects on or
    // off for a main camera pass and writes their parameters from the scene's and the camera's
    // settings, then lets the target decide where the frame is drawn. Without a scene every effect
    // is off.
    void PrepareFSFX(Object* camera);
    // The colour-grading fade from the previous table to the current one after elapsed of the
    // crossfade time's seconds; 1 (the current table) without a crossfade time.
    static float ComputeColorGradingProgress(float crossfadeTime, float elapsed);
    // The depth and colour halves of the target's effect chain for a main camera pass in display
    // modes 0 and 3 (nothing otherwise).
    void DrawDepthBasedPostRenders(Object* camera, bool main);
    void DrawColorBasedPostRenders(Object* camera, bool main);

    // Drawing into a render map (RendererFrame.cpp), for the render-map cameras and the reflection
    // views. The map is drawn straight into its texture when the device can render into it
    // (render-to-texture is then left on for the caller to switch off), else into the frame buffer,
    // the map sized after it, and copied afterwards. The target's viewport becomes the part the map
    // covers; the caller saves it first. Unusable, with nothing changed, when the map is left
    // without a texture.
    enum RenderMapRoute : u8 { kRenderMapUnusable, kRenderMapDirect, kRenderMapByCopy };
    RenderMapRoute BeginRenderMapRoute(GFXRenderMap* map);
    // The pixel size of the current render target's drawing surface; false without one or when
    // it has no area.
    bool GetDrawingSize(u16& width, u16& height) const;

    GFXDevice* GetDevice() const { return pDevice; }
    Scene* GetScene() const { return pScene; }
    RendererEffectManager* GetEffectManager() const { return pEffectManager; }
    RendererHUDManager* GetHUDManager() const { return pHUDManager; }
    RendererOcclusionManager* GetOcclusionManager() const { return pOcclusionManager; }
    RendererReflectionManager* GetReflectionManager() const { return pReflectionManager; }
    const Frustum& GetFrustum() const { return oFrustum; }
    // The frustum the visibility tests judge against until the next camera pass sets its own.
    void SetFrustum(const Frustum& frustum) { oFrustum = frustum; }
    GFXMaterial* GetDefaultMaterial() const { return pDefaultMaterial; }
    GFXMaterial* GetOutlineMaterial() const { return pOutlineMaterial; }
    GFXMaterial* GetGeometryMaterial() const { return pGeometryMaterial; }
    GFXMaterial* GetTerrainMaterial() const { return pTerrainMaterial; }
    GFXMaterial* GetSkyBoxMaterial() const { return pSkyBoxMaterial; }
    GFXMaterial* GetOceanMaterial() const { return pOceanMaterial; }
    GFXMesh* GetSkyBoxMesh() const { return pSkyBoxMesh; }

    // The frame's fog block: put back to these values at the start of every frame.
    bool bDrawingReflection;
    bool bDrawingRefraction;
    bool bFogAlreadySet;
    bool bDistanceFog;
    bool bHeightFog;
    bool bCombinedFog;
    float fHeightFogLevel;
    float fHeightFogDensityFactor;
    float fDistanceFogStart;

private:
    void CreateInternalResources();
    void DestroyInternalResources();
    void ResetFogBlock();
    // The terrain material for the display mode, made the device's current one: the terrain's
    // colours lit by the scene in modes 0 and 3, else grey lit by a light of the camera.
    void SetupTerrainMaterial(Object* camera, const Terrain& terrain);
    // One layer's instances from first to the last visible one, as grass or model copies.
    void DrawVegetationGrass(const TerrainVegetationLayer& layer, u32 first);
    void DrawVegetationMeshes(Object* camera, const TerrainVegetationLayer& layer, u32 first);
    // The ocean material for the stored scene, made the device's current one.
    void SetupOceanMaterial();
    // The fog switches of one terrain node's draws from its world box.
    void SetupTerrainNodeFog(const Box& box);
    // The node's sector may be seen from the camera's sector, and the node is in the frustum.
    bool IsTerrainNodeInView(const Object* object, u32 cameraSector) const;
    // Draws the views of the scene's render-map cameras into their maps.
    void PrepareRenderMaps();
    // Draws one render map; false when its scene could not begin.
    bool DrawRenderMap(Object* camera);
    // The black bands of the effect manager's mask mode.
    void DrawMask();
    // What the walks of one SetupDisplayLists share about its camera: the camera's attributes,
    // its position and sector, and whether this is the main form.
    struct DisplayListCamera {
        ObjectCameraAttributes* pView;
        Vector3 vPosition;
        u32 iSector;
        bool bMain;
    };
    // The walks of SetupDisplayLists over the scene's tables.
    void AddReflectorQueries(const DisplayListCamera& camera);
    void AddVisibleShapes(const DisplayListCamera& camera);
    // Hands the shadow manager a shape of the main form: a receiver when in view and not occluded,
    // a caster.
    void AddShadowShape(Object* object, bool inView, bool occluded);
    void AddVisibleSfx(const DisplayListCamera& camera);
    void AddVisibleLights(const DisplayListCamera& camera);
    void AddVisibleProjectors(const DisplayListCamera& camera);
    // In the main form, an object that can be occluded and whose box leaves the camera outside
    // becomes a query candidate (when query is set); then whether the camera's readings found it
    // hidden long enough to be left out.
    bool IsOccluded(const DisplayListCamera& camera, Object* object, bool query);
    // Whether the potentially visible set of the camera's sector lets the object be seen.
    bool IsPotentiallyVisible(const Object* object, u32 cameraSector) const;
    // The sector of a camera position when it lies in the visibility sets' area, else none.
    u32 FindCameraSector(const Vector3& eye) const;
    // Whether the camera's sector's visibility set lets the sector be seen (yes without a set, or
    // for a sector out of range).
    bool IsSectorSeenFrom(u32 cameraSector, u32 sector) const;
    // Appends one subset of a visible shape to the opaque or the alpha queue.
    void AddSubsetToQueues(Object* object, GFXMeshInstance* instance, u32 subset, float distance, float screenSize,
                           float fade);
    // Whether the visible light (by index) may light the subset of the object.
    bool IsLightReaching(u32 light, const Object* object, const GFXMeshSubset* subset, u16 lightMask) const;
    // Hands the device the visible projector (by index), its opacity faded.
    void AddProjectorToDevice(u32 projector);
    // The occlusion manager's boxes for the camera, tested against the depth drawn so far: colour
    // and depth writes only while its debug drawing is on, then both back on.
    void SubmitOcclusionQueries(Object* camera);
    // The entry drawn again as black lines with the culling reversed; the transparent pass also
    // drops the texture-coordinate overrides.
    void DrawShapeOutline(const RenderInfo& entry, float opacity, bool clearMappingOverrides);
    // The background colour of the stored scene, else the default clear colour.
    GFXColor GetFrameClearColor() const;
    // The overlay frame: the black screen, then the texture's used part (usedU x usedV, v
    // flipped when flip is set) over the centred box of the picture's aspect ratio.
    bool DrawOverlayFrame(GFXTexture* texture, u16 pictureWidth, u16 pictureHeight, float usedU, float usedV,
                          bool flip);
    // The tiles of a picture larger than the surface (width x height pixels of it), copied in
    // place into out.
    bool DrawPixelBufferTiles(Scene* scene, u16 width, u16 height, u16 surfaceWidth, u16 surfaceHeight,
                              GFXPixelBuffer* out);

    GFXDevice* pDevice;
    Scene* pScene;
    RendererEffectManager* pEffectManager;
    Frustum oFrustum;
    GFXMaterial* pDefaultMaterial;
    GFXMaterial* pOutlineMaterial;
    GFXMaterial* pGeometryMaterial;
    GFXMaterial* pTerrainMaterial;
    GFXMesh* pSkyBoxMesh;
    GFXMaterial* pSkyBoxMaterial;
    GFXMaterial* pOceanMaterial;
    // The light of the terrain in the display modes that do not light it from the scene.
    GFXLight oTerrainCameraLight;
    DisplayMode iDisplayMode;
    u32 iStereoMode;
    GFXColor cDefaultClearColor;
    u32 iMaxLightsPerMaterial;
    u32 iBatchVertexLimit;
    // The display lists: light records and projector fades run beside their objects.
    Array<Object*> aVisibleShapes;
    Array<Object*> aVisibleSfx;
    Array<Object*> aVisibleLights;
    Array<GFXLight> aLightRecords;
    Array<Object*> aVisibleProjectors;
    Array<float> aProjectorFades;
    // The render queues; they keep their storage from pass to pass.
    Array<RenderInfo> aOpaqueQueue;
    Array<RenderInfo> aAlphaQueue;
    Array<RenderInfo> aCurvesQueue;
    Array<RenderInfo> aParticlesBeforeOcean;
    Array<RenderInfo> aParticlesAfterOcean;
    Array<RenderInfo> aTrailsBeforeOcean;
    Array<RenderInfo> aTrailsAfterOcean;
    // Work room of SortLightObjects.
    Array<RenderLightInfo> aLightSortWork;
    bool bUseSoftParticles;
    bool bUseLowResolutionParticles;
    bool bUseBatching;
    // Dynamic shadows.
    RendererShadowManager* pShadowManager;
    // The users' HUDs drawn over the frame.
    RendererHUDManager* pHUDManager;
    // Occlusion culling of the main camera pass and the frame's reflection views.
    RendererOcclusionManager* pOcclusionManager;
    RendererReflectionManager* pReflectionManager;

    // Draw-call batching: how AppendToCurrentBatch ended for a piece.
    enum BatchAppend : u8 { kBatchRefused = 0, kBatchAppendedFull = 1, kBatchAppendedOpen = 2 };
    // What the shape pass draws for an entry after its batching step: nothing (it waits in the
    // open batch), the entry itself, the batch (bound in its place), or the batch and then the
    // entry, which the batch refused.
    enum ShapeBatchStep : u8 { kShapeBatchKept, kShapeBatchDrawEntry, kShapeBatchDrawBatch, kShapeBatchDrawBoth };
    BatchAppend AppendToCurrentBatch(GFXVertexBuffer* vertices, GFXIndexBuffer* indices, GFXVertexBuffer* colours,
                                     const Vector2& offset, const Vector2& scale);
    // The batching step of a shape pass for queue[index], after its per-draw setup; the
    // transparent pass also chains only entries of one opacity.
    ShapeBatchStep BatchShapeEntry(const Array<RenderInfo>& queue, u32 index, bool transparent);
    // Binds the open batch in place of the entry's buffers: identity model matrix, no overrides.
    void BindCurrentBatch(bool coloured);
    // Two neighbouring queue entries may share a batch: both batchable, one material, vertex
    // format and colour-buffer flag, one primitive list type, both dynamic occluders or neither,
    // and, when asked, one instance opacity.
    static bool AreChainable(const RenderInfo& a, const RenderInfo& b, bool sameOpacity);
    // The batch index buffer and the plain and coloured vertex buffers of the two layouts.
    GFXIndexBuffer* pBatchIB;
    GFXVertexBuffer* aBatchVBs[4];
    GFXVertexBuffer* pCurrentBatchVB;
    GFXIndexBuffer* pCurrentBatchIB;
    u32 iBatchIndexLimit;
    bool bBatchOpen;
};

}  // namespace EngineCore
}  // namespace Velmora
