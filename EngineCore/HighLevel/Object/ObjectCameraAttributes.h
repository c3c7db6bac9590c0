// The camera attribute block: projection, view and frustum of an object seen as a camera, the
// per-camera post-effect settings the renderer reads, and the screen-size estimate used for level
// of detail.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXMesh;
class GFXPixelMap;
class Object;
class GFXRenderMap;
class GFXTexture;
class RefCounter;

class ObjectCameraAttributes : public ObjectAttributes {
public:
    enum DirtyFlags : u32 { kDirtyProjection = 0x1, kDirtyView = 0x2 };

    ObjectCameraAttributes();
    // Releases the render map, the distortion map and the distortion mesh, and destroys the
    // occlusion queries.
    ~ObjectCameraAttributes() override;

    // Radians, from the view axis to the top edge of the view.
    float GetFieldOfView() const { return fFieldOfView; }
    void SetFieldOfView(float angle) { SetAndDirty(fFieldOfView, angle); }
    float GetNearDistance() const { return fNearDistance; }
    void SetNearDistance(float distance) { SetAndDirty(fNearDistance, distance); }
    float GetFarDistance() const { return fFarDistance; }
    void SetFarDistance(float distance) { SetAndDirty(fFarDistance, distance); }
    // Multiplies the horizontal scale of the projection.
    float GetAspectRatioScale() const { return fAspectRatioScale; }
    void SetAspectRatioScale(float scale) { SetAndDirty(fAspectRatioScale, scale); }
    // Horizontal eye offset of a stereo view and the distance at which both eyes converge.
    float GetStereoEyeOffset() const { return fStereoEyeOffset; }
    float GetStereoConvergenceDistance() const { return fStereoConvergenceDistance; }
    void SetStereo(float eyeOffset, float convergenceDistance);
    // The lens warp of a head-mounted display's eye, written by the stereo drawing before each eye
    // and read by the warp effect: coefficients k0 to k3, the eye's screen centre and lens centre,
    // the input and output scales (fractions of the picture). All 0 outside stereo drawing, the
    // centres (0.5, 0.5) after it.
    const Vector4& GetStereoWarpCoefficients() const { return vStereoWarpCoefficients; }
    const Vector2& GetStereoWarpScreenCenter() const { return vStereoWarpScreenCenter; }
    const Vector2& GetStereoWarpLensCenter() const { return vStereoWarpLensCenter; }
    const Vector2& GetStereoWarpScaleIn() const { return vStereoWarpScaleIn; }
    const Vector2& GetStereoWarpScale() const { return vStereoWarpScale; }
    // Writes the settings that differ; a write marks the matrices out of date.
    void SetStereoWarp(const Vector4& coefficients, const Vector2& screenCenter, const Vector2& lensCenter,
                       const Vector2& scaleIn, const Vector2& scale);
    // Clip-space shift applied to a stereo projection.
    const Vector2& GetProjectionOffset() const { return vProjectionOffset; }
    void SetProjectionOffset(const Vector2& offset);
    // The part of the full view the projection covers, as fractions of its width and height from
    // the left and bottom edges; (0, 0, 1, 1) is the whole view.
    void GetViewTile(float& x0, float& y0, float& x1, float& y1) const;
    void SetViewTile(float x0, float y0, float x1, float y1);
    // World-unit distances by which the frustum sides move outward at the next view rebuild.
    void SetFrustumMargins(float left, float right, float top, float bottom);

    u32 GetDirtyFlags() const { return iDirtyFlags; }
    const Frustum& GetFrustum() const { return oFrustum; }
    const Matrix44& GetProjection() const { return mProjection; }
    const Matrix44& GetSkyProjection() const { return mSkyProjection; }
    const Matrix44& GetView() const { return mView; }
    const Matrix44& GetInverseView() const { return mInverseView; }
    const Matrix44& GetViewProjection() const { return mViewProjection; }
    const Matrix44& GetInverseViewProjection() const { return mInverseViewProjection; }
    float GetProjectionHeightFactor() const { return fProjectionHeightFactor; }
    float GetScreenSizeFactor() const { return fScreenSizeFactor; }
    float GetAspectRatio() const { return fAspectRatio; }
    s16 GetScreenRotation() const { return iScreenRotation; }

    // Rebuilds what is stale for a viewport of the given height-to-width ratio shown at rotation
    // degrees (0, 90, 180 or -90), then follows the object's transform.
    void ComputeMatrices(float aspect, s16 rotation);
    // How much of the view height the volume covers, seen from the camera object, 0..1.
    float ComputeScreenSize(const Box& box) const;
    float ComputeScreenSize(const Sphere& sphere) const;

    // Post-effect settings, handed to the full-screen effects by the renderer.
    float fVelocityBlurFactor;
    float fMotionBlurFactor;
    float fDepthBlurFactor;
    float fDepthBlurFocusRangeMin;
    float fDepthBlurFocusRangeMax;
    float fDistortionFactor;
    float fDistortionAmplitude;
    float fDistortionFrequency;
    float fDistortionTiling;
    float fDistortionMapFactor;
    float fDistortionMapAmplitude;
    Vector2 vDistortionMapUVOffset;
    Vector2 vDistortionMapUVScale;
    // 0 repeat, 1 clamp.
    u8 iDistortionMapAddressingModeU;
    u8 iDistortionMapAddressingModeV;
    // The distortion mesh is drawn only while enabled (1 at construction); with the clear flag its
    // frame is first cleared to the colour (red, green, blue).
    u8 bDistortionMeshEnabled;
    u8 bDistortionMeshClear;
    u8 aDistortionMeshClearColor[3];

    // The distortion map: a texture or a pixel map, whose kind says which, one reference held.
    enum DistortionMapKind : u8 { kDistortionMapNone = 0, kDistortionMapTexture = 1, kDistortionMapPixelMap = 5 };
    u8 GetDistortionMapKind() const { return iDistortionMapKind; }
    // Null unless the map is of that kind.
    GFXTexture* GetDistortionMapTexture() const;
    GFXPixelMap* GetDistortionMapPixelMap() const;
    // A map of either kind is released first unless it is the same one; null leaves none.
    void SetDistortionMapTexture(GFXTexture* texture);
    void SetDistortionMapPixelMap(GFXPixelMap* pixelMap);
    // The mesh the distortion mesh effect draws the frame through, one reference held.
    GFXMesh* GetDistortionMesh() const { return pDistortionMesh; }
    void SetDistortionMesh(GFXMesh* mesh);

    // The render map the camera draws into, or null. The camera
    // holds one reference; setting another map swaps the references.
    GFXRenderMap* GetRenderMap() const { return pRenderMap; }
    void SetRenderMap(GFXRenderMap* renderMap);

    // The renderer's occlusion-query bookkeeping for this camera: filled and read by the
    // renderer's occlusion manager; the camera owns it, clears it and destroys its queries.
    struct OcclusionData {
        OcclusionData() : bOccludersInView(false), bCollecting(false), iResumeIndex(0) {}
        bool bOccludersInView;
        // The results of the last submission are still being read; no candidates are taken.
        bool bCollecting;
        // The next submitted query to read.
        u32 iResumeIndex;
        // Object -> number of readings in a row that found it hidden.
        PointerHashTable<u32> oHiddenObjects;
        // Object -> the query submitted for it.
        PointerHashTable<uintptr_t> oSubmittedQueries;
        Array<Object*> aCandidates;
        // The camera's query objects, reused from one submission to the next.
        Array<uintptr_t> aQueryPool;
    };
    OcclusionData& GetOcclusionData() { return oOcclusionData; }
    const OcclusionData& GetOcclusionData() const { return oOcclusionData; }
    // Destroys the pooled queries on the graphics device and empties everything, storage included.
    void ClearOcclusionData();
    // The queries and counts of another scene mean nothing here: the occlusion data is cleared.
    void OnObjectSceneChanged() override;

    // The camera's record section: lens, render map name and effect settings, by record version.
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;
    // Copies the lens and effect settings and the render map of the source object's camera block.
    bool Copy(const Object* source) override;
    // The render map, for type kTypeRenderMap or kTypeAll.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;
    // The camera has no box: six zeros, true.
    bool ComputeBoundingBox(Box& box) override;
    // Follows the object's transform and rebuilds the view-dependent data when it is stale.
    void OnObjectUpdate() override;

private:
    void SetAndDirty(float& field, float value) {
        field = value;
        iDirtyFlags |= kDirtyProjection | kDirtyView;
    }
    // The perspective of the stored settings with the given far distance, before rotation.
    void BuildProjection(float farDistance, Matrix44& projection) const;
    float ComputeScreenSize(const Vector3& center, float size) const;

    u32 iDirtyFlags;
    OcclusionData oOcclusionData;
    Frustum oFrustum;
    float fFieldOfView;
    float fAspectRatioScale;
    float fNearDistance;
    float fFarDistance;
    Matrix44 mProjection;
    Matrix44 mView;
    Matrix44 mInverseView;
    Matrix44 mViewProjection;
    Matrix44 mInverseViewProjection;
    Matrix44 mSkyProjection;
    float fProjectionHeightFactor;
    float fScreenSizeFactor;
    GFXRenderMap* pRenderMap;
    u8 iDistortionMapKind;
    RefCounter* pDistortionMap;
    GFXMesh* pDistortionMesh;
    float aViewTile[4];
    float fStereoEyeOffset;
    float fStereoConvergenceDistance;
    Vector2 vProjectionOffset;
    Vector4 vStereoWarpCoefficients;
    Vector2 vStereoWarpScreenCenter;
    Vector2 vStereoWarpLensCenter;
    Vector2 vStereoWarpScaleIn;
    Vector2 vStereoWarpScale;
    // Left, right, top, bottom.
    float aFrustumMargins[4];
    float fAspectRatio;
    s16 iScreenRotation;
    Quaternion qCachedGlobalRotation;
    Vector3 vCachedGlobalTranslation;
    Vector3 vCachedScale;
};

}  // namespace EngineCore
}  // namespace Velmora
