// The "scene" package's ray rows: the ray built from the arguments, the dynamics manager's collider
// and terrain queries (each under the manager's own lock) and the scene's sensor query, and the
// rows' results laid out for both twins.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneRays.h"

#include <cmath>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {
using Results = AIScriptAPISceneRayResults;

// The shortest ray cast at sensors and terrain.
constexpr float kMinVolumeRayLength = 0.00001f;
// Together with the highest identifier this spans every u8 value, so the unfiltered sensor row can
// share the range query.
constexpr u8 kLowestSensorID = 0;
constexpr u8 kHighestSensorID = 0xFF;

// From the start along the unit direction over length (backwards for a negative one).
Ray3 BuildRay(const AIScriptAPISceneRay& ray, float length) {
    double sqrLength = 0.0;
    // The direction is normalised before scaling, so its own length has no effect: from (1, 0, 0)
    // along (0, 0, 4) with length 5, the ray ends at (1, 0, 5). A direction too short to normalise
    // becomes the zero vector, and the ray then ends where it starts.
    return Ray3(ray.vStart, ray.vStart + Ray3::UnitDirection(ray.vDirection, sqrLength) * length);
}

// The length of a ray cast at sensors or terrain (a NaN length gives the shortest).
float VolumeRayLength(float length) { return length > kMinVolumeRayLength ? length : kMinVolumeRayLength; }

// Results appended in order.
class ResultsLayout {
public:
    // The adders return the layout itself, so a row is written as one chain whose order is the
    // order of the script's results.
    ResultsLayout& Number(float value) { return Add(Results::kNumber, value); }
    ResultsLayout& HitObject(Object* object) {
        // There is a single object slot for the whole row; the kind marks its position and the
        // number beside it stays 0.
        oResults.pObject = object;
        return Add(Results::kObject, 0.0f);
    }
    // The truth value is carried by the kind alone, not by the number.
    ResultsLayout& Boolean(bool value) { return Add(value ? Results::kTrue : Results::kFalse, 0.0f); }
    ResultsLayout& Point(const Vector3& value) { return Number(value.x).Number(value.y).Number(value.z); }
    const Results& Get() const { return oResults; }

private:
    // There is no bounds check, so a chain must not exceed kMaxCount. The longest one is object,
    // distance, identifier, point and normal: 1 + 1 + 1 + 3 + 3 = 9, which fills the arrays
    // exactly.
    ResultsLayout& Add(Results::Kind kind, float value) {
        oResults.aKinds[oResults.iCount] = kind;
        oResults.aNumbers[oResults.iCount] = value;
        ++oResults.iCount;
        return *this;
    }
    Results oResults;
};

// A miss: nil (false for launchRay) and zeros, count results in all.
Results Miss(Results::Kind first, u32 count) {
    // The arrays start zeroed and kNumber is the first enumerator, so slots after the first
    // already read as the number 0. Miss(kNil, 3) therefore gives nil, 0, 0. The count must match
    // the row's hit layout.
    Results results;
    results.aKinds[0] = first;
    results.iCount = count;
    return results;
}

// One record serves all the queries, but each fills only part of it: sensors give no point or
// normal, the collider query by identifier leaves iID at 0, and only terrain sets iChunk. Read it
// only after a query has reported a hit.
struct RayHit {
    Object* pObject = nullptr;
    u32 iChunk = 0;
    Vector3 vPoint;
    Vector3 vNormal;
    float fDistance = 0.0f;
    u8 iID = 0;
};

bool CastAtColliders(Scene* scene, const AIScriptAPISceneRay& ray, RayHit& hit) {
    SceneDynamicsManager* dynamics = scene ? scene->GetDynamicsManager() : nullptr;
    // The length goes in unchanged, so a negative one casts backwards; the minimum used for
    // sensors and terrain does not apply here.
    return dynamics && dynamics->LaunchRayOnObjectStaticGeom(BuildRay(ray, ray.fLength), hit.pObject, hit.vPoint,
                                                             hit.vNormal, hit.fDistance, hit.iID);
}

bool CastAtCollidersWithID(Scene* scene, const AIScriptAPISceneRay& ray, u32 surfaceID, RayHit& hit) {
    SceneDynamicsManager* dynamics = scene ? scene->GetDynamicsManager() : nullptr;
    // Only the low 8 bits of the identifier take part: 259 looks for surface 3.
    return dynamics &&
           dynamics->LaunchRayOnObjectStaticGeomWithSurfaceID(BuildRay(ray, ray.fLength), hit.pObject, hit.vPoint,
                                                              hit.vNormal, hit.fDistance, static_cast<u8>(surfaceID));
}

// The nearest sensor whose identifier lies in lowest..highest, kept only within the length given.
bool CastAtSensors(Scene* scene, const AIScriptAPISceneRay& ray, u8 lowest, u8 highest, RayHit& hit) {
    float sqrDistance = 0.0f;
    const Ray3 segment = BuildRay(ray, VolumeRayLength(ray.fLength));
    if (!scene ||
        !scene->GetFirstHitSensorObjectWithIDInRange(segment, hit.pObject, sqrDistance, hit.iID, lowest, highest))
        return false;
    // The sensor query reports a squared distance, while the rows return a plain one.
    hit.fDistance = std::sqrt(sqrDistance);
    // This compares with the length as given, not the one cast. With length 0 a start inside a
    // sensor has distance 0 and counts; with length -2 the short forward ray may find the same
    // sensor, but -2 >= 0 fails and it is a miss. A NaN length fails too.
    return ray.fLength >= hit.fDistance;
}
}  // namespace

Results AIScriptAPISceneRays::GetFirstHitCollider(Scene* scene, const AIScriptAPISceneRay& ray) {
    RayHit hit;
    if (!CastAtColliders(scene, ray, hit)) return Miss(Results::kNil, 3);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Number(hit.iID).Get();
}

Results AIScriptAPISceneRays::GetFirstHitColliderEx(Scene* scene, const AIScriptAPISceneRay& ray) {
    RayHit hit;
    if (!CastAtColliders(scene, ray, hit)) return Miss(Results::kNil, 9);
    return ResultsLayout()
        .HitObject(hit.pObject)
        .Number(hit.fDistance)
        .Number(hit.iID)
        .Point(hit.vPoint)
        .Point(hit.vNormal)
        .Get();
}

Results AIScriptAPISceneRays::GetFirstHitColliderWithID(Scene* scene, const AIScriptAPISceneRay& ray, u32 surfaceID) {
    RayHit hit;
    // Two results, because the caller already knows the identifier it asked for.
    if (!CastAtCollidersWithID(scene, ray, surfaceID, hit)) return Miss(Results::kNil, 2);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Get();
}

Results AIScriptAPISceneRays::GetFirstHitColliderWithIDEx(Scene* scene, const AIScriptAPISceneRay& ray, u32 surfaceID) {
    RayHit hit;
    if (!CastAtCollidersWithID(scene, ray, surfaceID, hit)) return Miss(Results::kNil, 8);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Point(hit.vPoint).Point(hit.vNormal).Get();
}

Results AIScriptAPISceneRays::LaunchRay(Scene* scene, const AIScriptAPISceneRay& ray) {
    RayHit hit;
    // The miss starts with false instead of nil to match the boolean a hit starts with; the count
    // is 1 + 3 + 3 + 1 = 8.
    if (!CastAtColliders(scene, ray, hit)) return Miss(Results::kFalse, 8);
    return ResultsLayout().Boolean(true).Point(hit.vPoint).Point(hit.vNormal).Number(hit.fDistance).Get();
}

Results AIScriptAPISceneRays::GetFirstHitSensor(Scene* scene, const AIScriptAPISceneRay& ray) {
    RayHit hit;
    if (!CastAtSensors(scene, ray, kLowestSensorID, kHighestSensorID, hit)) return Miss(Results::kNil, 3);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Number(hit.iID).Get();
}

Results AIScriptAPISceneRays::GetFirstHitSensorWithID(Scene* scene, const AIScriptAPISceneRay& ray, u32 sensorID) {
    RayHit hit;
    const u8 id = static_cast<u8>(sensorID);
    // A single identifier is a range whose two ends are equal.
    if (!CastAtSensors(scene, ray, id, id, hit)) return Miss(Results::kNil, 2);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Get();
}

Results AIScriptAPISceneRays::GetFirstHitSensorWithIDInRange(Scene* scene, const AIScriptAPISceneRay& ray,
                                                             u32 minSensorID, u32 maxSensorID) {
    RayHit hit;
    // Each end is cut to 8 bits on its own, so a range of 0 to 256 is searched as 0 to 0; callers
    // should keep both ends within 0 to 255.
    if (!CastAtSensors(scene, ray, static_cast<u8>(minSensorID), static_cast<u8>(maxSensorID), hit))
        return Miss(Results::kNil, 3);
    return ResultsLayout().HitObject(hit.pObject).Number(hit.fDistance).Number(hit.iID).Get();
}

Results AIScriptAPISceneRays::GetFirstHitTerrainChunk(Scene* scene, const AIScriptAPISceneRay& ray) {
    SceneDynamicsManager* dynamics = scene ? scene->GetDynamicsManager() : nullptr;
    RayHit hit;
    // The order of the tests matters: the manager must exist before it is asked, and the distance
    // is filled in only by a successful query, so the length test comes last. Written as a negated
    // >=, that test also turns a NaN length into a miss.
    if (!dynamics ||
        !dynamics->LaunchRayOnTerrainStaticGeom(BuildRay(ray, VolumeRayLength(ray.fLength)), hit.iChunk, hit.vPoint,
                                                hit.vNormal, hit.fDistance, hit.iID) ||
        !(ray.fLength >= hit.fDistance))
        return Miss(Results::kNil, 3);
    // Results hold floats only, so the chunk index is converted; a float represents whole numbers
    // exactly up to 16777216.
    return ResultsLayout().Number(static_cast<float>(hit.iChunk)).Number(hit.fDistance).Number(hit.iID).Get();
}

}  // namespace EngineCore
}  // namespace Velmora
