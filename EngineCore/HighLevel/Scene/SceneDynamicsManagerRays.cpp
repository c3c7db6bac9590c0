// Scene dynamics manager: ray queries against the static collision geometry. Three closest-hit
// queries on the world's ray (objects, objects of one collision surface ID, terrain chunks) and an
// any-hit query on a ray of its own for per-particle tests; each box-tests a geometry before its
// triangles.
#include <ode/ode.h>

#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Record filters of the closest-hit queries.
enum RayFilter { kRayFilterObjects = 0, kRayFilterSurfaceID = 1, kRayFilterTerrain = 2 };
// A ray of this length or shorter is answered with no hit.
const float kMinRayLength = 1e-6f;
// Compared with the squared length, so a direction shorter than about 1e-5 is refused.
const float kMinDirectionLength2 = 1e-10f;
// The low bits ask dCollide for one contact, and the flag tells ODE that any contact will do, so
// it need not look for the best one.
const int kAnyContact = 1 | CONTACTS_UNIMPORTANT;

// ODE's boxes are (min x, max x, min y, max y, min z, max z); touching boxes overlap.
bool BoxesApart(const dReal* a, const dReal* b) {
    // One axis with a gap is enough. Spans 0..2 and 3..5 are apart because 3 > 2, while 0..2 and
    // 2..5 still count as overlapping.
    for (int axis = 0; axis < 3; ++axis)
        if (a[2 * axis] > b[2 * axis + 1] || b[2 * axis] > a[2 * axis + 1]) return true;
    return false;
}

// The material the object's mesh instance gives the subset, or null.
const GFXMaterial* SubsetMaterial(const Object* object, u32 subset) {
    // The type bit is tested before the cast. A null result means surface ID 0 to the plain object
    // query and a rejected record to the query by surface ID.
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    const ObjectShapeAttributes* shape =
        static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    return instance ? instance->GetMaterialAt(subset) : nullptr;
}

// Terrain records are built without an object and could not pass this test, so the terrain query
// bypasses it.
bool PassesObjectFilter(const SceneDynamicsManager::ODEStaticGeom* record) {
    if (!record || !record->pObject || !record->pGeometry) return false;
    const ObjectColliderAttributes* collider =
        static_cast<const ObjectColliderAttributes*>(record->pObject->GetAttributes(Object::kTypeCollider));
    return collider && (collider->GetState() & ObjectColliderAttributes::kStateEnabled);
}

// Leaves the ray at the origin with no reach once a query is over. The direction is still a unit
// vector, because ODE does not accept a zero one.
void ResetRay(dGeomID ray) {
    dGeomRaySet(ray, 0, 0, 0, 0, 0, 1);
    dGeomRaySetLength(ray, 0);
}

// The type of the caller's hitKey picks the specialisation: an Object* receives the record's
// object, a u32 its index, which for terrain is the chunk. The general template has no body, so
// another key type would not link.
template <typename Key>
Key KeyOf(const SceneDynamicsManager::ODEStaticGeom* record);
template <>
Object* KeyOf<Object*>(const SceneDynamicsManager::ODEStaticGeom* record) {
    return record->pObject;
}
template <>
u32 KeyOf<u32>(const SceneDynamicsManager::ODEStaticGeom* record) {
    return record->iIndex;
}
}  // namespace

// Callers hold oMutex, because the one pRay is shared and changed here. A refused ray or an empty
// table leaves every output as it was. A valid ray that misses still sets hitDistance to the ray's
// length, while the other outputs are written only on a hit.
template <typename Table, typename Key>
bool SceneDynamicsManager::LaunchClosestRay(const Ray3& ray, const Table& table, int filter, u8 requestedID,
                                            Key& hitKey, Vector3& hitPosition, Vector3& hitNormal, float& hitDistance,
                                            u32& hitSubset) {
    if (!pRay || table.GetCount() == 0 || !ray.start.IsFinite() || !ray.end.IsFinite()) return false;
    // In double: the difference of two finite floats is finite there, and so is its length.
    const double dx = double(ray.end.x) - ray.start.x, dy = double(ray.end.y) - ray.start.y,
                 dz = double(ray.end.z) - ray.start.z;
    const double exactLength = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float length = static_cast<float>(exactLength);
    // The negated comparison also refuses a NaN. The second test catches ends that are finite but
    // too far apart: from -3e38 to 3e38 the length is 6e38, past the range of a float.
    if (!(length > kMinRayLength) || !std::isfinite(length)) return false;
    // Any ray longer than the minimum has a direction: ODE stops the process on a zero one.
    dGeomRaySet(pRay, ray.start.x, ray.start.y, ray.start.z, dx / exactLength, dy / exactLength, dz / exactLength);
    dGeomRaySetLength(pRay, length);
    // The ray does not move during the loop, so its box is taken once and compared with each
    // geometry's.
    dReal rayBox[6];
    dGeomGetAABB(pRay, rayBox);
    // Only one contact is requested per geometry, so the mesh must return its nearest one. Culling
    // is off, so triangles hit from behind count too.
    dGeomRaySetClosestHit(pRay, 1);
    dGeomRaySetFirstContact(pRay, 0);
    dGeomRaySetBackfaceCull(pRay, 0);
    // Starting from the full length makes the loop a search for the minimum: with length 10 and
    // contacts at 7, 4 and 6, the 7 is taken, then the 4, and the 6 is passed over.
    hitDistance = length;
    bool hit = false;
    for (u32 i = 0; i < table.GetCount(); ++i) {
        const ODEStaticGeom* record = table.GetValueAt(i);
        if (!record || !record->pGeometry) continue;
        // The boxes first: most geometries lie away from the ray, and the filters look further.
        dReal box[6];
        dGeomGetAABB(record->pGeometry, box);
        if (BoxesApart(rayBox, box)) continue;
        if (filter != kRayFilterTerrain) {
            if (!PassesObjectFilter(record)) continue;
            // The surface ID belongs to the subset's material, so one object can pass with some
            // subsets and fail with others. A subset without a material never matches.
            if (filter == kRayFilterSurfaceID) {
                const GFXMaterial* material = SubsetMaterial(record->pObject, record->iIndex);
                if (!material || material->GetCollisionSurfaceID() != requestedID) continue;
            }
        }
        dContactGeom contact;
        std::memset(&contact, 0, sizeof(contact));
        if (dCollide(pRay, record->pGeometry, 1, &contact, sizeof(dContactGeom)) <= 0) continue;
        // For a ray, ODE stores the distance from the start to the hit in the contact's depth.
        const float depth = static_cast<float>(contact.depth);
        // At equal distance the record earlier in the table wins. A depth that is not a number is
        // skipped as well.
        if (!(hitDistance > depth)) continue;
        hitKey = KeyOf<Key>(record);
        hitPosition = ODEBoundary::ToVector3(contact.pos);
        hitNormal = ODEBoundary::ToVector3(contact.normal);
        hitDistance = depth;
        hitSubset = record->iIndex;
        hit = true;
    }
    ResetRay(pRay);
    return hit;
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeom(const Ray3& ray, Object*& hitObject, Vector3& hitPosition,
                                                       Vector3& hitNormal, float& hitDistance, u8& hitSurfaceID) {
    Thread::ScopedLock lock(oMutex);
    Object* object = hitObject;
    u32 subset = 0;
    if (!LaunchClosestRay(ray, oObjectStaticGeoms, kRayFilterObjects, 0, object, hitPosition, hitNormal, hitDistance,
                          subset))
        return false;
    hitObject = object;
    // The subset that was hit decides the material, hence the surface ID. Without a material the
    // ID is 0.
    const GFXMaterial* material = SubsetMaterial(object, subset);
    hitSurfaceID = material ? material->GetCollisionSurfaceID() : 0;
    return true;
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeomWithSurfaceID(const Ray3& ray, Object*& hitObject,
                                                                    Vector3& hitPosition, Vector3& hitNormal,
                                                                    float& hitDistance, u8 requestedID) {
    Thread::ScopedLock lock(oMutex);
    u32 subset = 0;
    // The filter admits only requestedID, so there is no surface ID to hand back.
    return LaunchClosestRay(ray, oObjectStaticGeoms, kRayFilterSurfaceID, requestedID, hitObject, hitPosition,
                            hitNormal, hitDistance, subset);
}

bool SceneDynamicsManager::LaunchRayOnTerrainStaticGeom(const Ray3& ray, u32& hitChunk, Vector3& hitPosition,
                                                        Vector3& hitNormal, float& hitDistance, u8& hitSurfaceID) {
    Thread::ScopedLock lock(oMutex);
    u32 subset = 0;
    // The key is a u32 here, so hitChunk receives the record's chunk index.
    if (!LaunchClosestRay(ray, oTerrainStaticGeoms, kRayFilterTerrain, 0, hitChunk, hitPosition, hitNormal, hitDistance,
                          subset))
        return false;
    hitSurfaceID = 0;
    return true;
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeomFast(const Vector3& origin, const Vector3& direction,
                                                           float length, Vector3& hitNormal) {
    Thread::ScopedLock lock(oMutex);
    // The locked half takes no lock itself, so a caller with many rays can hold oMutex once around
    // all of them.
    return LaunchRayOnObjectStaticGeomFastLocked(origin, direction, length, hitNormal);
}

// The direction need not be of unit length, as the reach comes from length alone. Only the normal
// is reported, and it is left untouched on a miss.
bool SceneDynamicsManager::LaunchRayOnObjectStaticGeomFastLocked(const Vector3& origin, const Vector3& direction,
                                                                 float length, Vector3& hitNormal) {
    if (!pFastRay || oObjectStaticGeoms.GetCount() == 0) return false;
    // ODE normalises the direction and stops the process on one it cannot.
    const float direction2 = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // Finite components can still overflow when squared: 1e20 gives 1e40, infinite in a float, so
    // direction2 is tested as well.
    if (!origin.IsFinite() || !direction.IsFinite() || !(direction2 > kMinDirectionLength2) ||
        !std::isfinite(direction2) || !(length > kMinRayLength) || !std::isfinite(length))
        return false;
    dGeomRaySet(pFastRay, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    dGeomRaySetLength(pFastRay, length);
    dReal rayBox[6];
    dGeomGetAABB(pFastRay, rayBox);
    // The opposite of the closest-hit settings: the mesh test may stop at the first triangle
    // found.
    dGeomRaySetClosestHit(pFastRay, 0);
    dGeomRaySetFirstContact(pFastRay, 1);
    dGeomRaySetBackfaceCull(pFastRay, 0);
    bool hit = false;
    // Ends at the first record hit in table order, so the normal is not necessarily that of the
    // nearest surface.
    for (u32 i = 0; i < oObjectStaticGeoms.GetCount() && !hit; ++i) {
        const ODEStaticGeom* record = oObjectStaticGeoms.GetValueAt(i);
        if (!record || !record->pGeometry) continue;
        dReal box[6];
        dGeomGetAABB(record->pGeometry, box);
        // The cheap box test goes first, since the filter has to reach into the object's
        // attributes.
        if (BoxesApart(rayBox, box) || !PassesObjectFilter(record)) continue;
        dContactGeom contact;
        std::memset(&contact, 0, sizeof(contact));
        if (dCollide(pFastRay, record->pGeometry, kAnyContact, &contact, sizeof(dContactGeom)) <= 0) continue;
        hitNormal = ODEBoundary::ToVector3(contact.normal);
        hit = true;
    }
    ResetRay(pFastRay);
    return hit;
}

}  // namespace EngineCore
}  // namespace Velmora
