// ObjectCameraAttributes: projection, view and frustum rebuilds and the screen-size estimate.
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"

#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Setters store a value and raise dirty flags, and nothing is rebuilt until ComputeMatrices or
// OnObjectUpdate runs. ComputeMatrices takes the viewport's ratio and rotation, rebuilds the two
// projections when they are stale and hands over to OnObjectUpdate. That method follows the
// object's transform into the view matrix, then derives the combined matrices, screen-size factors
// and frustum. The screen-size estimates read the factor left by the last such rebuild. This
// tolerance decides when a float counts as changed or as zero.
const float kThreshold = 1e-6f;

bool Differs(float a, float b) { return std::fabs(a - b) >= kThreshold; }

bool Differs(const Vector3& a, const Vector3& b) { return Differs(a.x, b.x) || Differs(a.y, b.y) || Differs(a.z, b.z); }

bool Differs(const Quaternion& a, const Quaternion& b) {
    return Differs(a.x, b.x) || Differs(a.y, b.y) || Differs(a.z, b.z) || Differs(a.w, b.w);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// Both dirty flags start raised, so the first ComputeMatrices builds everything. The cached pose
// is the identity, which agrees with the identity view matrices set below: an object still at the
// origin needs no view rebuild. The default field of view is 22 degrees in radians, measured from
// the axis, so the full view is 44 degrees high.
ObjectCameraAttributes::ObjectCameraAttributes()
    : fVelocityBlurFactor(0.0f),
      fMotionBlurFactor(0.0f),
      fDepthBlurFactor(0.0f),
      fDepthBlurFocusRangeMin(0.0f),
      fDepthBlurFocusRangeMax(9999.0f),
      fDistortionFactor(0.0f),
      fDistortionAmplitude(0.01f),
      fDistortionFrequency(0.15f),
      fDistortionTiling(1.0f),
      fDistortionMapFactor(0.0f),
      fDistortionMapAmplitude(0.01f),
      vDistortionMapUVOffset(0.0f, 0.0f),
      vDistortionMapUVScale(1.0f, 1.0f),
      iDistortionMapAddressingModeU(0),
      iDistortionMapAddressingModeV(0),
      bDistortionMeshEnabled(1),
      bDistortionMeshClear(0),
      aDistortionMeshClearColor{0, 0, 0},
      iDirtyFlags(kDirtyProjection | kDirtyView),
      fFieldOfView(0.38397244f),
      fAspectRatioScale(1.0f),
      fNearDistance(0.1f),
      fFarDistance(1000.0f),
      fProjectionHeightFactor(2.0f),
      fScreenSizeFactor(2.0f),
      pRenderMap(nullptr),
      iDistortionMapKind(kDistortionMapNone),
      pDistortionMap(nullptr),
      pDistortionMesh(nullptr),
      aViewTile{0.0f, 0.0f, 1.0f, 1.0f},
      fStereoEyeOffset(0.0f),
      fStereoConvergenceDistance(0.0f),
      vProjectionOffset(0.0f, 0.0f),
      vStereoWarpCoefficients(0.0f, 0.0f, 0.0f, 0.0f),
      vStereoWarpScreenCenter(0.0f, 0.0f),
      vStereoWarpLensCenter(0.0f, 0.0f),
      vStereoWarpScaleIn(0.0f, 0.0f),
      vStereoWarpScale(0.0f, 0.0f),
      aFrustumMargins{0.0f, 0.0f, 0.0f, 0.0f},
      fAspectRatio(1.0f),
      iScreenRotation(0),
      qCachedGlobalRotation(0.0f, 0.0f, 0.0f, 1.0f),
      vCachedGlobalTranslation(0.0f, 0.0f, 0.0f),
      vCachedScale(1.0f, 1.0f, 1.0f) {
    for (u32 i = 0; i < Frustum::kPlaneCount; ++i) oFrustum.SetPlane(i, Plane(0.0f, 1.0f, 0.0f, 0.0f));
    mProjection.CreateIdentity();
    mView.CreateIdentity();
    mInverseView.CreateIdentity();
    mViewProjection.CreateIdentity();
    mInverseViewProjection.CreateIdentity();
    mSkyProjection.CreateIdentity();
}

// Passing null to each setter gives back the reference held on that resource.
ObjectCameraAttributes::~ObjectCameraAttributes() {
    SetRenderMap(nullptr);
    SetDistortionMapTexture(nullptr);
    SetDistortionMesh(nullptr);
    ClearOcclusionData();
}

void ObjectCameraAttributes::SetRenderMap(GFXRenderMap* renderMap) {
    // Without this test, setting the current map again would release it before taking the new
    // reference, and that release could be the last one.
    if (renderMap == pRenderMap) return;
    if (pRenderMap) pRenderMap->Release();
    pRenderMap = renderMap;
    if (renderMap) renderMap->AddRef();
}

void ObjectCameraAttributes::SetStereo(float eyeOffset, float convergenceDistance) {
    SetAndDirty(fStereoEyeOffset, eyeOffset);
    SetAndDirty(fStereoConvergenceDistance, convergenceDistance);
}

void ObjectCameraAttributes::SetProjectionOffset(const Vector2& offset) {
    SetAndDirty(vProjectionOffset.x, offset.x);
    SetAndDirty(vProjectionOffset.y, offset.y);
}

void ObjectCameraAttributes::SetStereoWarp(const Vector4& coefficients, const Vector2& screenCenter,
                                           const Vector2& lensCenter, const Vector2& scaleIn, const Vector2& scale) {
    // The two arrays pair up by position, so a reordering in one must be made in the other.
    const float from[12] = {coefficients.x, coefficients.y, coefficients.z, coefficients.w, screenCenter.x,
                            screenCenter.y, lensCenter.x,   lensCenter.y,   scaleIn.x,      scaleIn.y,
                            scale.x,        scale.y};
    float* to[12] = {&vStereoWarpCoefficients.x, &vStereoWarpCoefficients.y, &vStereoWarpCoefficients.z,
                     &vStereoWarpCoefficients.w, &vStereoWarpScreenCenter.x,  &vStereoWarpScreenCenter.y,
                     &vStereoWarpLensCenter.x,   &vStereoWarpLensCenter.y,    &vStereoWarpScaleIn.x,
                     &vStereoWarpScaleIn.y,      &vStereoWarpScale.x,         &vStereoWarpScale.y};
    // SetAndDirty raises the flags even for an equal value. The exact comparison lets a caller
    // repeat the same warp without forcing a rebuild of the matrices.
    for (int i = 0; i < 12; ++i)
        if (*to[i] != from[i]) SetAndDirty(*to[i], from[i]);
}

void ObjectCameraAttributes::GetViewTile(float& x0, float& y0, float& x1, float& y1) const {
    x0 = aViewTile[0];
    y0 = aViewTile[1];
    x1 = aViewTile[2];
    y1 = aViewTile[3];
}

// BuildProjection divides by x1 - x0 and y1 - y0, so the opposite edges must differ.
void ObjectCameraAttributes::SetViewTile(float x0, float y0, float x1, float y1) {
    SetAndDirty(aViewTile[0], x0);
    SetAndDirty(aViewTile[1], y0);
    SetAndDirty(aViewTile[2], x1);
    SetAndDirty(aViewTile[3], y1);
}

// No dirty flag is raised here: the frustum keeps its present planes until a lens, viewport or
// transform change causes a rebuild. The order must match the sides array in OnObjectUpdate.
void ObjectCameraAttributes::SetFrustumMargins(float left, float right, float top, float bottom) {
    aFrustumMargins[0] = left;
    aFrustumMargins[1] = right;
    aFrustumMargins[2] = top;
    aFrustumMargins[3] = bottom;
}

void ObjectCameraAttributes::BuildProjection(float farDistance, Matrix44& projection) const {
    // r is the viewport's height-to-width ratio as seen once the display rotation is applied.
    float r = fAspectRatio;
    // A quarter turn swaps width and height, so the ratio is inverted: 0.5625 becomes about 1.78.
    // A ratio near zero gives 0 rather than a division by zero.
    if (iScreenRotation == 90 || iScreenRotation == -90) {
        r = std::fabs(fAspectRatio) < kThreshold ? 0.0f : 1.0f / fAspectRatio;
    }
    const float n = fNearDistance;
    const float f = farDistance;
    const float s = fAspectRatioScale;
    const float tanFov = std::tan(fFieldOfView);
    const float h = n * tanFov;
    // The branches below write just the elements they need and rely on the rest being zero.
    std::fill(projection.m, projection.m + 16, 0.0f);

    const bool tiled = Differs(aViewTile[0], 0.0f) || Differs(aViewTile[1], 0.0f) || Differs(aViewTile[2], 1.0f) ||
                       Differs(aViewTile[3], 1.0f);
    // A tile takes precedence over stereo: with one set, neither the eye offset nor the projection
    // offset is applied.
    if (tiled) {
        // The sub-window of the full view from x0..x1 and y0..y1, written so that a zero ratio
        // gives a zero horizontal scale instead of an infinite window.
        const float x0 = aViewTile[0], y0 = aViewTile[1], x1 = aViewTile[2], y1 = aViewTile[3];
        // Example for the left half, x0 = 0 and x1 = 0.5: the horizontal scale doubles and m[8] is
        // -0.5 / 0.5 = -1, which moves the full view's -1..0 range onto -1..1.
        projection.m[0] = s * r / (tanFov * (x1 - x0));
        projection.m[8] = (x0 + x1 - 1.0f) / (x1 - x0);
        projection.m[5] = 1.0f / (tanFov * (y1 - y0));
        projection.m[9] = (y0 + y1 - 1.0f) / (y1 - y0);
    } else if (std::fabs(fStereoEyeOffset) >= kThreshold) {
        // Scales the eye offset down to the near plane by similar triangles: offset 0.03, near 0.1
        // and convergence 2 give 0.0015. A convergence distance shorter than the near distance
        // uses the whole offset, which also avoids dividing by the default convergence of 0.
        const float d = n > fStereoConvergenceDistance ? fStereoEyeOffset
                                                       : fStereoEyeOffset * n / fStereoConvergenceDistance;
        projection.m[0] = s * r / tanFov;
        projection.m[8] = -d * s * r / h;
        projection.m[5] = 1.0f / tanFov;
    } else {
        projection.m[0] = s * r / tanFov;
        projection.m[5] = 1.0f / tanFov;
    }
    // Maps the near distance to depth -1 and the far distance to +1 after the divide by w, which
    // m[11] makes equal to -z. Near and far must differ.
    projection.m[10] = -(f + n) / (f - n);
    projection.m[14] = -2.0f * f * n / (f - n);
    projection.m[11] = -1.0f;

    // The shift is multiplied in after the projection, so it scales with w and moves the picture
    // by the same amount at every depth.
    if (!tiled && std::fabs(fStereoEyeOffset) >= kThreshold &&
        (std::fabs(vProjectionOffset.x) >= kThreshold || std::fabs(vProjectionOffset.y) >= kThreshold)) {
        Matrix44 offset;
        offset.CreateIdentity();
        offset.m[12] = vProjectionOffset.x;
        offset.m[13] = vProjectionOffset.y;
        projection.SetProduct(offset, projection);
    }

    // The rotation is applied last and turns the finished clip-space picture. An angle other than
    // 90, -90 or 180 leaves it unturned.
    float angle = 0.0f;
    if (iScreenRotation == 90) angle = kHalfPi;
    else if (iScreenRotation == -90) angle = -kHalfPi;
    else if (iScreenRotation == 180) angle = kPi;
    if (angle != 0.0f) {
        Quaternion q;
        q.SetAngles(0.0f, 0.0f, angle);
        Matrix44 rotation;
        rotation.CreateRotation(q);
        projection.SetProduct(rotation, projection);
    }
}

void ObjectCameraAttributes::ComputeMatrices(float aspect, s16 rotation) {
    if (rotation != iScreenRotation) {
        iScreenRotation = rotation;
        iDirtyFlags |= kDirtyProjection | kDirtyView;
    }
    // The stored ratio changes only when the difference reaches the threshold, so small drifts add
    // up against it instead of being lost.
    if (Differs(fAspectRatio, aspect)) {
        fAspectRatio = aspect;
        iDirtyFlags |= kDirtyProjection | kDirtyView;
    }
    if (iDirtyFlags & kDirtyProjection) {
        BuildProjection(fFarDistance, mProjection);
        // The sky gets twice the far distance, 2000 for the default 1000, so that it can lie
        // beyond the scene's far plane.
        BuildProjection(2.0f * fFarDistance, mSkyProjection);
        // The view flag is raised again because the combined matrices and the frustum depend on
        // the projection. An earlier OnObjectUpdate may have cleared it while the projection was
        // still stale.
        iDirtyFlags = (iDirtyFlags & ~kDirtyProjection) | kDirtyView;
    }
    // Runs even when no flag is set, since the object may have moved.
    OnObjectUpdate();
}

void ObjectCameraAttributes::OnObjectUpdate() {
    const Object* object = GetObject();
    if (object) {
        const Transform& transform = object->GetTransform();
        const Vector3 p = transform.ComputeGlobalTranslation();
        const Quaternion q = transform.ComputeGlobalRotation();
        const Vector3& scale = transform.GetScale();
        // The comparison is with the pose of the last rebuild, not of the last call, so slow
        // movement still triggers a rebuild once it adds up to the threshold.
        if (Differs(p, vCachedGlobalTranslation) || Differs(q, qCachedGlobalRotation) || Differs(scale, vCachedScale)) {
            // The view is the inverse of the camera's pose. For a unit quaternion the conjugate is
            // the inverse rotation, and the translation is the negated position turned by it: an
            // unrotated camera at (0, 0, 5) gives (0, 0, -5).
            const Quaternion inverse = q.GetConjugate();
            Matrix44 rotation;
            rotation.CreateRotation(inverse);
            mView.CreateTransfo(rotation.TransformVector33(p) * -1.0f, inverse);
            // Scales the first three columns and leaves the translation column alone. The inverse
            // is taken afterwards so that it includes the scale.
            for (int i = 0; i < 3; ++i) {
                mView.m[i] *= scale.x;
                mView.m[4 + i] *= scale.y;
                mView.m[8 + i] *= scale.z;
            }
            mInverseView.SetInverse(mView);
            vCachedGlobalTranslation = p;
            qCachedGlobalRotation = q;
            vCachedScale = scale;
            iDirtyFlags |= kDirtyView;
        }
    }
    if (!(iDirtyFlags & kDirtyView)) return;
    mViewProjection.SetProduct(mProjection, mView);
    mInverseViewProjection.SetInverse(mViewProjection);
    // The height of the view at distance 1, about 0.81 for the default 22 degrees. Its reciprocal,
    // about 1.24, is what ComputeScreenSize multiplies by.
    fProjectionHeightFactor = 2.0f * std::tan(fFieldOfView);
    fScreenSizeFactor = std::fabs(fProjectionHeightFactor) < kThreshold ? 0.0f : 1.0f / fProjectionHeightFactor;
    // Setup starts from fresh planes at each rebuild, so the margins added below do not
    // accumulate. The near and far planes get none.
    oFrustum.Setup(mViewProjection);
    const Frustum::PlaneIndex sides[4] = {Frustum::kPlaneLeft, Frustum::kPlaneRight, Frustum::kPlaneTop,
                                          Frustum::kPlaneBottom};
    for (int i = 0; i < 4; ++i) {
        // Zero and negative margins are skipped, so a side can be widened but not narrowed.
        if (aFrustumMargins[i] <= kThreshold) continue;
        Plane plane = oFrustum.GetPlane(sides[i]);
        plane.d += aFrustumMargins[i];
        oFrustum.SetPlane(sides[i], plane);
    }
    // Leaves the projection flag as it is: when a transform change calls this directly, a pending
    // lens change still waits for ComputeMatrices.
    iDirtyFlags &= ~kDirtyView;
}

// Divides the size by the view height at the centre's distance: size 1 at distance 10 with the
// default lens gives about 0.12. A centre at the eye itself yields 0, not 1.
float ObjectCameraAttributes::ComputeScreenSize(const Vector3& center, float size) const {
    const Object* object = GetObject();
    const Vector3 eye = object ? object->GetTransform().ComputeGlobalTranslation() : Vector3(0.0f, 0.0f, 0.0f);
    const float distance = (center - eye).GetLength();
    const float inverseDistance = distance < kThreshold ? 0.0f : 1.0f / distance;
    return Clamp01(fScreenSizeFactor * size * inverseDistance);
}

// The box diagonal serves as the size, so a unit cube counts as about 1.73 whichever side faces
// the camera.
float ObjectCameraAttributes::ComputeScreenSize(const Box& box) const {
    return ComputeScreenSize(box.GetCenter(), (box.max - box.min).GetLength());
}

float ObjectCameraAttributes::ComputeScreenSize(const Sphere& sphere) const {
    return ComputeScreenSize(sphere.center, 2.0f * sphere.radius);
}

bool ObjectCameraAttributes::Copy(const Object* source) {
    const ObjectCameraAttributes* other =
        static_cast<const ObjectCameraAttributes*>(source->GetAttributes(Object::kTypeCamera));
    // A source without a camera block counts as success and changes nothing here.
    if (!other) return true;
    // The lens goes through the setters so that the matrices become stale, and the render map
    // through its own so that the references stay balanced. The aspect scale, stereo settings,
    // view tile, margins, distortion map and distortion mesh keep this block's values.
    SetFieldOfView(other->fFieldOfView);
    SetNearDistance(other->fNearDistance);
    SetFarDistance(other->fFarDistance);
    SetRenderMap(other->pRenderMap);
    fVelocityBlurFactor = other->fVelocityBlurFactor;
    fMotionBlurFactor = other->fMotionBlurFactor;
    fDepthBlurFactor = other->fDepthBlurFactor;
    fDepthBlurFocusRangeMin = other->fDepthBlurFocusRangeMin;
    fDepthBlurFocusRangeMax = other->fDepthBlurFocusRangeMax;
    fDistortionFactor = other->fDistortionFactor;
    fDistortionAmplitude = other->fDistortionAmplitude;
    fDistortionFrequency = other->fDistortionFrequency;
    fDistortionTiling = other->fDistortionTiling;
    fDistortionMapFactor = other->fDistortionMapFactor;
    fDistortionMapAmplitude = other->fDistortionMapAmplitude;
    vDistortionMapUVOffset = other->vDistortionMapUVOffset;
    vDistortionMapUVScale = other->vDistortionMapUVScale;
    iDistortionMapAddressingModeU = other->iDistortionMapAddressingModeU;
    iDistortionMapAddressingModeV = other->iDistortionMapAddressingModeV;
    return true;
}

bool ObjectCameraAttributes::ComputeBoundingBox(Box& box) {
    box = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
