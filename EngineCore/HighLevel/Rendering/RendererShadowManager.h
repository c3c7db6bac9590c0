// The dynamic shadows of a camera pass: the settings the game's options write, the choice of the
// shadowing method the device can draw, the shadow buffers the maps are drawn into, the pass that
// turns the shadow-casting lights into shadow sources, and the sources' maps (cascades of
// directional lights, cube faces of point lights) rendered from the casters that can shadow the
// view.
#pragma once

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXMaterial;
class GFXTexture;
class Object;
class Renderer;

class RendererShadowManager {
public:
    static constexpr u32 kMaxMaps = 4;
    static constexpr u32 kFacesPerPointLight = 6;

    // One object added as a shadow caster of the pass.
    struct ShadowCaster {
        Object* pObject;
        // Filled by Draw from the camera.
        float fScreenSize;
        u16 iLightMask;
        bool bTerrain;
    };

    // One render target of a shadow map. The textures are temporary resources the buffer owns;
    // the handle is the device's render-to-texture object over them (0 when none).
    struct ShadowBuffer {
        GFXTexture* pColorTexture;
        GFXTexture* pDepthTexture;
        GFXHardwareHandle hRenderToTexture;
    };

    // What one shadow-casting light gives the pass: a directional light, or one cube face of a
    // point light.
    struct ShadowSource {
        enum Kind : u8 { kKindNone = 0, kKindPointFace = 1, kKindDirectional = 2 };

        ShadowSource();

        Object* pLight;
        u8 iKind;
        // The shadow maps the source draws: 1 for a face, the prepared cascades for a directional
        // light.
        u8 iMapCount;
        float fRange;
        Vector3 vPosition;
        // The position in the camera's view space (faces only).
        Vector3 vViewSpacePosition;
        Quaternion qRotation;
        Vector3 vDirection;
        // The direction in the camera's view space, normalised (directional lights only).
        Vector3 vViewSpaceDirection;
        // Minimum x, minimum y, maximum x, maximum y in the camera's normalised device
        // coordinates, turned with the display.
        float aClipRect[4];
        // The shadow frustum narrowed to the clip rectangle.
        Frustum oClipFrustum;
        Matrix44 aLightViewMatrices[kMaxMaps];
        Matrix44 aLightProjectionMatrices[kMaxMaps];
        Matrix44 aShadowTextureMatrices[kMaxMaps];
        Matrix44 aSpareMatrices[kMaxMaps];
        Frustum aLightFrustums[kMaxMaps];
        Frustum aSliceFrustums[kMaxMaps];
        Vector3 aSliceCorners[kMaxMaps][8];
        Box aSliceBoxes[kMaxMaps];
        // The shadow buffer of each map (0xFFFFFFFF: none yet).
        u32 aBufferIndices[kMaxMaps];
        float aSplitDistances[kMaxMaps];
        float fNear;
        float fFar;
        Frustum oViewFrustum;
        Array<u32> aReceivers;
        Array<Object*> aCasters;
    };

    RendererShadowManager();
    ~RendererShadowManager();
    RendererShadowManager(const RendererShadowManager&) = delete;
    RendererShadowManager& operator=(const RendererShadowManager&) = delete;

    // Links the renderer, and through it the device: the caster material, the depth range and the
    // texture bias matrix of the device's driver, its default depth bias.
    void SetRenderer(Renderer* renderer);

    // Turning shadows off empties the pass's lists and destroys the shadow buffers.
    void Enable(bool enable);
    void EnableSoftShadows(bool enable) { bSoftShadowsRequested = enable; }
    // The setters store requested values; SetupBestShadowingMethod turns them into active ones.
    // The map size and cascade count clamps depend on the driver: link the renderer first.
    void SetShadowCascadeCount(u16 count);
    void SetShadowPCFSampleCount(u16 count);
    void SetShadowMapSize(u16 size);
    void SetShadowDepthBias(float bias) { fDepthBias = bias; }
    void SetShadowScreenSpaceBlurPassCount(u8 count) { iBlurPassCount = count >= 8 ? 8 : count; }
    void SetShadowScreenSpaceBlurBufferDownScaleU(u8 factor) { iRequestedDownScaleU = factor >= 3 ? 3 : factor; }
    void SetShadowScreenSpaceBlurBufferDownScaleV(u8 factor) { iRequestedDownScaleV = factor >= 3 ? 3 : factor; }
    void EnableFixedResolution(bool enable) { bFixedResolution = enable; }
    void EnableNormalAttenuation(bool enable) { bNormalAttenuation = enable; }
    // The pass's scene settings, written by the renderer before each pass.
    void SetMaxShadowDistance(float distance) { fMaxShadowDistance = distance; }
    void SetShadowFadeDistance(float distance) { fShadowFadeDistance = distance; }
    void SetMinCasterScreenSize(float size) { fMinCasterScreenSize = size; }

    // Empties the pass's lights, casters and receivers (keeping their storage) and the prepared
    // sources.
    void Reset();
    // The pass's lists; each adder ignores the object while shadows are disabled.
    void AddShadowReceiver(Object* object);
    void AddShadowCaster(Object* object, u16 lightMask, bool terrain);
    void AddShadowLight(Object* light);

    // The shadows of the pass seen through the camera; true when they were drawn. Every exit
    // after the device's state was saved puts it back.
    bool Draw(Object* camera);
    // Steps of Draw offered on their own, over the current camera and lists.
    bool BuildShadowLightList();
    bool PrepareShadowCasters();
    bool ComputeShadowReceiversBoundingBox();
    // Turns the lights into shadow sources and gives the prepared ones their buffers.
    bool PrepareShadowSources();

    // Casters of a source (RendererShadowManager_Casters.cpp). The list keeps the casters big
    // enough on screen that the light's flags, mask and scope let through and whose shadow can
    // reach the view, dynamic occluders first and casters of one mesh together; false when it is
    // empty.
    bool BuildShadowCasterList(u32 source);
    // The caster's shadow can reach the shadow frustum: swept along a directional light, or cast
    // away from a point light by its box edges.
    bool IsShadowInsideFrustum(u32 source, const Object* object);
    // The box around the source's casters; false when it has none.
    bool ComputeShadowCastersBoundingBox(u32 source);
    // Renders the depth of the source's casters into the shadow buffer of the map, through the
    // map's light matrices, and puts the device's matrices and viewport back.
    bool DrawShadowCasters(u32 source, u8 map);
    bool DrawShadowCaster(u32 source, u8 map, Object* object);

    // Cascaded maps of a directional source (RendererShadowManager_Cascades.cpp). Prepare builds the
    // casters, the depth range and the splits, then the cascades' light matrices until one fails.
    // Draw draws every prepared map and is always true.
    bool CSM_Prepare(u32 source);
    // The depth range the cascades cover and the source's view frustum between its ends.
    void CSM_ComputeViewFrustumNearFar(u32 source);
    // The source's split distances for the active cascade count; that count.
    u8 CSM_ComputeSplitDistances(u32 source);
    // Split distances of count cascades (1 to 4) over the depth range: each between the even and
    // the logarithmic split, and at least its cascade number plus one beyond the near end.
    static void ComputeSplitDistances(u8 count, float nearDistance, float farDistance, float splits[kMaxMaps]);
    void CSM_ComputeViewFrustum(u32 source, u8 cascade);
    void CSM_ComputeViewFrustumPoints(u32 source, u8 cascade);
    void ComputeViewFrustumBoundingBox(u32 source, u8 cascade);
    // The cascade's orthographic light view fitted to its slice and to the casters (snapped to
    // whole texels with fixed resolution), or to the slice alone when no caster crosses it; false
    // for a source that is not a directional light.
    bool CSM_ComputeLightMatrices(u32 source, u8 cascade);
    bool CSM_Draw(u32 source);

    // The cube faces of a point light (RendererShadowManager_PointFaces.cpp): one perspective map
    // each, seen from the light.
    bool PSM_Prepare(u32 source);
    // False for a light whose range does not reach past the map's near distance.
    bool TSM_ComputeLightMatrices(u32 source);
    bool PSM_Draw(u32 source);

    // Receivers of the sources (RendererShadowManager_Receivers.cpp). The build gives every
    // receiver subset that a prepared source can shade one render info, keyed (receiver << 16) |
    // subset (receivers and subsets from 65536 on are left out), and lists in each source the keys
    // inside its clip rectangle; false when no render info exists.
    bool BuildShadowReceiversRenderInfos();
    // Draws the source's listed receivers through the device's shadow path with its maps.
    bool DrawShadowReceivers(u32 source);
    // False when the key has no render info. The two switches are unused.
    bool DrawShadowReceiver(u32 source, u32 key, bool, bool);
    const IntegerHashTable<RenderInfo>& GetReceiverRenderInfos() const { return oReceiverRenderInfos; }

    // Soft shadows (RendererShadowManager_Soft.cpp): the receiver passes add their shadow weight
    // to the frame's alpha, which is copied into mask A (reduced by the blur down-scale factors),
    // blurred through B and laid over the frame. Prepare clears the alpha, or makes the frame's
    // shadows hard when the textures are missing; both always true.
    bool PrepareSoftShadows();
    bool ApplySoftShadows(float, float);
    // Half the current render target's size; false without soft shadows or a render target.
    bool CreateSoftShadowTextures();
    // Remakes the set at the main render target's size reduced by the down-scale factors; false
    // when a texture is missing or the set cannot be made.
    bool AdjustSoftShadowTextureSize();
    void DestroySoftShadowTextures();
    bool SetupSoftShadowTextures();
    // Index 0 the mask A, 1 the blur's intermediate B, 2 the shared depth C.
    GFXTexture* GetSoftShadowTexture(u32 index) const { return index < 3 ? pSoftShadowTextures[index] : nullptr; }

    // Soft-shadow support, the PCF and cascade limits of the device; false without an initialised
    // device.
    bool CheckCapabilities();
    // Turns the requested settings into active ones, logging each change; destroys the buffers
    // when their size, count or the blur factors changed. False when the capabilities fail.
    bool SetupBestShadowingMethod();

    // Appends one buffer at the active map size; false (the record kept) when it cannot be made.
    bool CreateShadowBuffer();
    void DestroyShadowBuffer(u32 index);
    // Last first.
    void DestroyShadowBuffers();
    // Gives each prepared source the buffers of its maps, creating them on demand; on a failure
    // every buffer is destroyed.
    bool SetupShadowBuffers();
    bool CreateShadowBuffers() { return SetupShadowBuffers(); }
    bool CreateShadowCasterMaterial();
    void DestroyShadowCasterMaterial();

    void HandleGraphicContextLoss() { DestroyShadowBuffers(); }
    void HandleApplicationGoingBackground() { DestroyShadowBuffers(); }
    void HandleApplicationGoingForeground() {}

    // The six cube faces of a point light: each face turns the previous one (the first the light's
    // own orientation) a quarter turn about its Y axis for faces 1 to 3, a quarter turn about its X
    // axis for face 4 and a half turn about its X axis for face 5; each face looks down its own
    // negated Z axis.
    static void ComputePointLightFaces(const Quaternion& rotation, Quaternion rotations[kFacesPerPointLight],
                                       Vector3 directions[kFacesPerPointLight]);
    // The light's clip rectangle turned with the display rotation (degrees).
    static void RotateClipRect(const float rect[4], s16 rotation, float out[4]);
    // A shadow buffer's depth holds the map itself: a depth texture that can be sampled, not the
    // depth render buffer behind a map packed into colour.
    static bool IsDepthMap(const GFXTexture* depth);

    bool IsEnabled() const { return bEnabled; }
    bool IsSoftShadowsSupported() const { return bSoftShadowsSupported; }
    bool IsSoftShadowsRequested() const { return bSoftShadowsRequested; }
    bool IsSoftShadowsActive() const { return bSoftShadowsActive; }
    bool IsFixedResolution() const { return bFixedResolution; }
    bool IsNormalAttenuation() const { return bNormalAttenuation; }
    bool IsZeroToOneDepthRange() const { return bZeroToOneDepthRange; }
    bool IsSeparateBuffersPerSource() const { return bSeparateBuffersPerSource; }
    u8 GetCascadeLimit() const { return iCascadeLimit; }
    u8 GetPCFLimit() const { return iPCFLimit; }
    u8 GetActiveCascadeCount() const { return iActiveCascadeCount; }
    u8 GetActivePCFSampleCount() const { return iActivePCFSampleCount; }
    u16 GetActiveShadowMapSize() const { return iActiveShadowMapSize; }
    u8 GetRequestedCascadeCount() const { return iRequestedCascadeCount; }
    u8 GetRequestedPCFSampleCount() const { return iRequestedPCFSampleCount; }
    u16 GetRequestedShadowMapSize() const { return iRequestedShadowMapSize; }
    u8 GetRequestedDownScaleU() const { return iRequestedDownScaleU; }
    u8 GetRequestedDownScaleV() const { return iRequestedDownScaleV; }
    u8 GetActiveDownScaleU() const { return iActiveDownScaleU; }
    u8 GetActiveDownScaleV() const { return iActiveDownScaleV; }
    u8 GetBlurPassCount() const { return iBlurPassCount; }
    float GetDepthBias() const { return fDepthBias; }
    float GetMaxShadowDistance() const { return fMaxShadowDistance; }
    float GetShadowFadeDistance() const { return fShadowFadeDistance; }
    float GetMinCasterScreenSize() const { return fMinCasterScreenSize; }
    GFXMaterial* GetCasterMaterial() const { return pCasterMaterial; }
    const Matrix44& GetTextureBiasMatrix() const { return mTextureBias; }
    const Array<ShadowBuffer>& GetShadowBuffers() const { return aShadowBuffers; }
    const Array<ShadowCaster>& GetCasters() const { return aCasters; }
    const Array<Object*>& GetReceivers() const { return aReceivers; }
    const Array<Object*>& GetLights() const { return aLights; }
    // The records persist from frame to frame; the first GetPreparedSourceCount are this frame's.
    const Array<ShadowSource>& GetSources() const { return aSources; }
    u32 GetPreparedSourceCount() const { return nPreparedSources; }
    Object* GetCamera() const { return pCamera; }
    const Vector3& GetCameraPosition() const { return vCameraPosition; }
    const Vector3& GetCameraDirection() const { return vCameraDirection; }
    const Frustum& GetViewFrustum() const { return oViewFrustum; }
    const Frustum& GetShadowFrustum() const { return oShadowFrustum; }
    const Box& GetReceiversBoundingBox() const { return oReceiversBox; }
    const Box& GetCastersBoundingBox() const { return oCastersBox; }
    // Whether the last shadow map went straight into its buffer's texture.
    bool IsRenderingToTexture() const { return bRenderingToTexture; }

private:
    GFXDevice* GetDevice() const;
    // Fill the next free source from a directional light, or the six faces of a point light
    // into the next free records.
    void FillDirectionalSource(ShadowSource& source, Object* light) const;
    void FillPointFaceSources(Object* light);
    // The light's clip rectangle and the clip frustum through it.
    void SetupClipping(ShadowSource& source, Object* light, s16 rotation) const;

    Renderer* pRenderer;
    GFXMaterial* pCasterMaterial;
    Array<ShadowBuffer> aShadowBuffers;
    Object* pCamera;
    Vector3 vCameraPosition;
    Vector3 vCameraDirection;
    Frustum oViewFrustum;
    Frustum oShadowFrustum;
    Array<ShadowCaster> aCasters;
    Array<Object*> aReceivers;
    Array<Object*> aLights;
    Array<ShadowSource> aSources;
    u32 nPreparedSources;
    IntegerHashTable<RenderInfo> oReceiverRenderInfos;
    // The soft-shadow set: colour textures A and B, depth texture C, and the render-to-texture
    // objects over (A, C) and (B, C).
    GFXTexture* pSoftShadowTextures[3];
    GFXHardwareHandle aSoftShadowRenderToTextures[2];
    Matrix44 mTextureBias;
    float fMaxShadowDistance;
    float fShadowFadeDistance;
    float fDepthBias;
    Box oReceiversBox;
    Box oCastersBox;
    float fMinCasterScreenSize;
    // The quads of a point-light caster's box edges, clipped against the shadow frustum's planes
    // in turn from one work array into the other.
    Array<Vector3> aClipQuad;
    Array<Vector3> aClipWork[2];
    bool bRenderingToTexture;
    bool bEnabled;
    bool bSoftShadowsSupported;
    bool bSoftShadowsRequested;
    bool bSoftShadowsActive;
    bool bFixedResolution;
    bool bNormalAttenuation;
    u8 iCascadeLimit;
    u8 iPCFLimit;
    u8 iActiveCascadeCount;
    u8 iActivePCFSampleCount;
    u16 iActiveShadowMapSize;
    u8 iRequestedCascadeCount;
    u8 iRequestedPCFSampleCount;
    u16 iRequestedShadowMapSize;
    u8 iRequestedDownScaleU;
    u8 iRequestedDownScaleV;
    u8 iActiveDownScaleU;
    u8 iActiveDownScaleV;
    u8 iBlurPassCount;
    bool bSeparateBuffersPerSource;
    bool bZeroToOneDepthRange;
};

}  // namespace EngineCore
}  // namespace Velmora
