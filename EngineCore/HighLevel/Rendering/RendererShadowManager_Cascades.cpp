// The cascaded maps of a directional light: the depth range the shadows need, cut into slices by
// split distances, each slice with an orthographic light view fitted to it and to the casters
// (or fixed to whole texels), the texture matrix the receivers look their maps up with, and the
// cascades' draw.
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The logarithmic weight of each cascade's split, one row per cascade count.
const float aLogTable[RendererShadowManager::kMaxMaps + 1][RendererShadowManager::kMaxMaps] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.25f, 1.0f, 0.0f, 0.0f},
    {0.1f, 0.45f, 1.0f, 0.0f},
    {0.05f, 0.25f, 0.55f, 1.0f}};
// The light's eye stands this many slice diagonals back along the light.
const float kEyeDistanceInDiagonals = 16.0f;
// The depth margin around the casters and slice, as a share of their depth (at least one unit).
const float kDepthMargin = 0.1f;

// The plane of unit normal through the point, its d-term -(normal . point).
Plane PlaneThrough(const Vector3& normal, const Vector3& point) {
    return Plane(normal.x, normal.y, normal.z, -normal.Dot(point));
}
}  // namespace

void RendererShadowManager::ComputeSplitDistances(u8 count, float nearDistance, float farDistance,
                                                  float splits[kMaxMaps]) {
    const float range = farDistance - nearDistance;
    for (u8 i = 0; i < count && i < kMaxMaps; ++i) {
        const float even = 0.5f * (i + 1) * range / count;
        const float logarithmic = 0.5f * aLogTable[count][i] * range;
        const float minimum = float(i + 1);
        splits[i] = nearDistance + (even + logarithmic > minimum ? even + logarithmic : minimum);
    }
}

u8 RendererShadowManager::CSM_ComputeSplitDistances(u32 index) {
    ShadowSource& source = aSources[index];
    const u8 count = iActiveCascadeCount > kMaxMaps ? u8(kMaxMaps) : iActiveCascadeCount;
    ComputeSplitDistances(count, source.fNear, source.fFar, source.aSplitDistances);
    return count;
}

bool RendererShadowManager::CSM_Prepare(u32 index) {
    if (!BuildShadowCasterList(index) || !ComputeShadowCastersBoundingBox(index)) return false;
    CSM_ComputeViewFrustumNearFar(index);
    const u8 count = CSM_ComputeSplitDistances(index);
    ShadowSource& source = aSources[index];
    // A cascade that cannot be fitted ends the cascades: the source keeps those before it. A slice
    // without casters is still prepared, so that its map is drawn empty and the later slices follow.
    source.iMapCount = 0;
    for (u8 cascade = 0; cascade < count && CSM_ComputeLightMatrices(index, cascade); ++cascade) ++source.iMapCount;
    return true;
}

void RendererShadowManager::CSM_ComputeViewFrustumNearFar(u32 index) {
    ShadowSource& source = aSources[index];
    const ObjectCameraAttributes* camera = CameraAttributes(pCamera);
    const float nearClip = camera ? camera->GetNearDistance() : 0.0f;
    const float farClip = camera ? camera->GetFarDistance() : 0.0f;
    if (bFixedResolution) {
        source.fNear = nearClip;
        source.fFar = nearClip + fMaxShadowDistance;
    } else {
        // Fitted to the receivers, measured from the near plane.
        const Plane& nearPlane = oViewFrustum.GetPlane(Frustum::kPlaneNear);
        float smallest = nearPlane.GetDistance(oReceiversBox.GetCorner(0)), largest = smallest;
        for (unsigned i = 1; i < 8; ++i) {
            const float distance = nearPlane.GetDistance(oReceiversBox.GetCorner(i));
            smallest = distance < smallest ? distance : smallest;
            largest = distance > largest ? distance : largest;
        }
        float reach = largest > 0.0f ? largest : 0.0f;
        reach = reach < fMaxShadowDistance ? reach : fMaxShadowDistance;
        reach = reach < farClip ? reach : farClip;
        source.fNear = nearClip + (smallest > 0.0f ? smallest : 0.0f);
        source.fFar = nearClip + reach;
    }
    source.oViewFrustum = oViewFrustum;
    source.oViewFrustum.SetPlane(Frustum::kPlaneNear,
                                 PlaneThrough(vCameraDirection, vCameraPosition + vCameraDirection * source.fNear));
    source.oViewFrustum.SetPlane(Frustum::kPlaneFar,
                                 PlaneThrough(-vCameraDirection, vCameraPosition + vCameraDirection * source.fFar));
}

void RendererShadowManager::CSM_ComputeViewFrustum(u32 index, u8 cascade) {
    ShadowSource& source = aSources[index];
    const float from = cascade == 0 ? source.fNear : source.aSplitDistances[cascade - 1];
    const float to = source.aSplitDistances[cascade];
    Frustum& slice = source.aSliceFrustums[cascade];
    slice = oViewFrustum;
    slice.SetPlane(Frustum::kPlaneNear, PlaneThrough(vCameraDirection, vCameraPosition + vCameraDirection * from));
    slice.SetPlane(Frustum::kPlaneFar, PlaneThrough(-vCameraDirection, vCameraPosition + vCameraDirection * to));
}

void RendererShadowManager::CSM_ComputeViewFrustumPoints(u32 index, u8 cascade) {
    ShadowSource& source = aSources[index];
    const Frustum& slice = source.aSliceFrustums[cascade];
    // Corners 0 to 3 on the near plane, 4 to 7 on the far one, each where two side planes meet it.
    static const unsigned kSides[4][2] = {{Frustum::kPlaneBottom, Frustum::kPlaneLeft},
                                          {Frustum::kPlaneBottom, Frustum::kPlaneRight},
                                          {Frustum::kPlaneTop, Frustum::kPlaneRight},
                                          {Frustum::kPlaneTop, Frustum::kPlaneLeft}};
    Vector3* corners = source.aSliceCorners[cascade];
    for (unsigned i = 0; i < 4; ++i) {
        const Plane& first = slice.GetPlane(kSides[i][0]);
        const Plane& second = slice.GetPlane(kSides[i][1]);
        slice.GetPlane(Frustum::kPlaneNear).ComputeIntersectionPoint(first, second, corners[i]);
        slice.GetPlane(Frustum::kPlaneFar).ComputeIntersectionPoint(first, second, corners[i + 4]);
    }
}

void RendererShadowManager::ComputeViewFrustumBoundingBox(u32 index, u8 cascade) {
    ShadowSource& source = aSources[index];
    source.aSliceBoxes[cascade] = Box::Around(source.aSliceCorners[cascade], 8);
}

bool RendererShadowManager::CSM_ComputeLightMatrices(u32 index, u8 cascade) {
    ShadowSource& source = aSources[index];
    if (source.iKind != ShadowSource::kKindDirectional) return false;
    CSM_ComputeViewFrustum(index, cascade);
    CSM_ComputeViewFrustumPoints(index, cascade);
    ComputeViewFrustumBoundingBox(index, cascade);
    const Vector3* corners = source.aSliceCorners[cascade];
    const Box& sliceBox = source.aSliceBoxes[cascade];

    const float diagonal = (sliceBox.max - sliceBox.min).GetLength();
    const Vector3 eye = sliceBox.GetCenter() - source.vDirection * (kEyeDistanceInDiagonals * diagonal);
    const Quaternion inverse = source.qRotation.GetConjugate();
    Matrix44 rotation;
    rotation.CreateRotation(inverse);
    Vector3 translation = -rotation.TransformVector33(eye);

    const float size = std::fmax((corners[0] - corners[6]).GetLength(), (corners[4] - corners[6]).GetLength());
    if (bFixedResolution && iActiveShadowMapSize > 0) {
        // Whole texels keep the map's texels fixed in the world while the camera moves.
        const float texel = size / iActiveShadowMapSize;
        for (unsigned axis = 0; axis < 3 && texel > 0.0f; ++axis) {
            const float q = translation[axis] / texel;
            float whole = std::floor(q);
            if (q - whole > 0.5f) whole += 1.0f;
            translation[axis] = whole * texel;
        }
    }
    Matrix44& view = source.aLightViewMatrices[cascade];
    view.CreateTransfo(translation, inverse);

    // The casters' box and the slice in light space.
    Vector3 casters[8], slice[8];
    for (unsigned i = 0; i < 8; ++i) {
        casters[i] = view.TransformVector34(oCastersBox.GetCorner(i));
        slice[i] = view.TransformVector34(corners[i]);
    }
    const Box castersBox = Box::Around(casters, 8);
    const Box sliceLightBox = Box::Around(slice, 8);

    Vector2 lower, upper;
    if (bFixedResolution) {
        lower = Vector2(-0.5f * size, -0.5f * size);
        upper = Vector2(0.5f * size, 0.5f * size);
    } else {
        lower =
            Vector2(std::fmax(castersBox.min.x, sliceLightBox.min.x), std::fmax(castersBox.min.y, sliceLightBox.min.y));
        upper =
            Vector2(std::fmin(castersBox.max.x, sliceLightBox.max.x), std::fmin(castersBox.max.y, sliceLightBox.max.y));
        if (!(lower.x < upper.x) || !(lower.y < upper.y)) {
            // No caster across the slice: the map covers the slice alone and stays empty, rather
            // than mirrored by crossed bounds.
            lower = Vector2(sliceLightBox.min.x, sliceLightBox.min.y);
            upper = Vector2(sliceLightBox.max.x, sliceLightBox.max.y);
        }
        if (bZeroToOneDepthRange) {
            const Vector2 centre = (lower + upper) * 0.5f;
            view.m[12] -= centre.x;
            view.m[13] -= centre.y;
            lower = lower - centre;
            upper = upper - centre;
        }
    }

    // Light space looks down -z.
    float nearDepth = -casters[0].z, farDepth = -slice[0].z;
    for (unsigned i = 0; i < 8; ++i) {
        nearDepth = std::fmin(nearDepth, std::fmin(-casters[i].z, -slice[i].z));
        farDepth = std::fmax(farDepth, -slice[i].z);
    }
    const float margin = kDepthMargin * std::fmax(1.0f, farDepth - nearDepth);
    Matrix44& projection = source.aLightProjectionMatrices[cascade];
    projection.CreateOrtho(lower, upper, nearDepth - margin, farDepth + margin, bZeroToOneDepthRange);
    source.aShadowTextureMatrices[cascade] = (mTextureBias * projection) * view;
    source.aLightFrustums[cascade].Setup(view, projection);
    return true;
}

bool RendererShadowManager::CSM_Draw(u32 index) {
    // This device keeps the frame's colour while drawing into textures: no copy around the maps.
    // Every prepared map is drawn, one that fails to be included; the cascades report no failure.
    for (u8 cascade = 0; cascade < aSources[index].iMapCount; ++cascade) DrawShadowCasters(index, cascade);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
