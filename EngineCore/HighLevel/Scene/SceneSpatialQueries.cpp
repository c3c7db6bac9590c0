// Scene: geometric questions about the objects, answered from their bounding volumes: the objects
// of a type, those in a frustum, those a sphere or a segment touches, the shape a segment hits
// first and the sensor a segment hits first.
#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneTypeSelection.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef ObjectSensorAttributes::Sensor Sensor;

bool SpheresOverlap(const Sphere& a, const Sphere& b) {
    const float reach = a.radius + b.radius;
    return reach * reach > (a.center - b.center).GetSqrLength();
}

// Shapes are picked against the mesh of their mesh instance.
bool GetShapePickingMesh(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh) {
    return shape.GetPickingMesh(mesh);
}

// The point in the object's frame without its scale: the global translation taken off, then the
// global rotation undone.
Vector3 GlobalToUnscaledLocal(const Transform& transform, const Vector3& point) {
    return Transform::RotateVector(transform.ComputeGlobalRotation().GetConjugate(),
                                   point - transform.ComputeGlobalTranslation());
}

// Whether the point lies in the box, faces included; the box is taken about its centre with its
// extents' magnitudes, as the segment test takes it.
bool InsideBox(const Box& box, const Vector3& point) {
    const Vector3 center = box.GetCenter();
    for (unsigned k = 0; k < 3; ++k)
        if (!(std::fabs(point[k] - center[k]) <= std::fabs(box.max[k] - box.min[k]) * 0.5f)) return false;
    return true;
}

// Where the segment meets the sensor, when it does.
bool CastAtSensor(const Object* object, const ObjectSensorAttributes* sensors, u32 index, const Ray3& segment,
                  float& sqrDist) {
    const u8 shape = sensors->GetSensorAt(index).eShapeType;
    if (shape == kObjectSensorShapeTypeSphere) return segment.Intersect(sensors->GetSensorSphereAt(index), sqrDist);
    if (shape != kObjectSensorShapeTypeBox) return false;
    const Transform& transform = object->GetTransform();
    const Ray3 local(GlobalToUnscaledLocal(transform, segment.start), GlobalToUnscaledLocal(transform, segment.end));
    const Box& box = sensors->GetSensorLocalBoxScaledAt(index);
    // A start inside the box meets it at once, as inside a sphere, however short the segment.
    if (InsideBox(box, local.start)) {
        sqrDist = 0.0f;
        return true;
    }
    return local.Intersect(box, sqrDist);
}
}  // namespace

bool Scene::SearchAllObjects(u32 type, Array<Object*, 0>& found) const {
    bool appended = false;
    ForEachObjectOfType(type, [&](Object* object) {
        if (found.Add(object) != kInvalidIndex) appended = true;
    });
    return appended;
}

bool Scene::SearchAllObjectsInFrustum(u32 type, const Frustum& frustum, Array<Object*, 0>& found) const {
    bool considered = false;
    ForEachObjectOfType(type, [&](Object* object) {
        considered = true;
        // The sphere test rejects on the first plane the sphere lies wholly behind, touching included.
        if (frustum.Intersect(object->GetBoundingSphere()) == Frustum::kOutside) return;
        if (frustum.IntersectFast(object->GetBoundingBox())) found.Add(object);
    });
    return considered;
}

bool Scene::SearchCollidingObjects(u32 type, const Object& object, Array<Object*, 0>& found) const {
    return SearchCollidingObjects(type, object.GetBoundingSphere(), found);
}

bool Scene::SearchCollidingObjects(u32 type, const Sphere& sphere, Array<Object*, 0>& found) const {
    bool appended = false;
    ForEachObjectOfType(type, [&](Object* object) {
        if (SpheresOverlap(object->GetBoundingSphere(), sphere) && found.Add(object) != kInvalidIndex) appended = true;
    });
    return appended;
}

bool Scene::SearchCollidingObjects(u32 type, const Ray3& segment, Array<Object*, 0>& found) const {
    bool appended = false;
    ForEachObjectOfType(type, [&](Object* object) {
        if (segment.Intersect(object->GetBoundingSphere()) && found.Add(object) != kInvalidIndex) appended = true;
    });
    return appended;
}

bool Scene::LaunchRay(u32 type, const Ray3& segment, Object*& hit, Vector3* point, Vector3* normal) {
    return LaunchRay(type, segment, GetShapePickingMesh, hit, point, normal);
}

bool Scene::LaunchRay(u32 type, const Ray3& segment, ShapePickingMeshGetter getMesh, Object*& hit, Vector3* point,
                      Vector3* normal) {
    aScratch.RemoveAll(false);
    if (!SearchCollidingObjects(type, segment, aScratch)) return false;

    // Only hits strictly before the end point count.
    float best = (segment.end - segment.start).GetSqrLength();
    Object* nearest = nullptr;
    for (Object* candidate : aScratch) {
        const ObjectShapeAttributes* shape =
            static_cast<const ObjectShapeAttributes*>(candidate->GetAttributes(Object::kTypeShape));
        MeshRayPicking::Mesh mesh;
        if (!shape || !getMesh(*shape, mesh)) continue;
        u32 subset;
        float sqrDist;
        if (shape->SearchNearestIntersectingMeshSubset(mesh, segment, subset, &sqrDist, nullptr) && sqrDist < best) {
            nearest = candidate;
            best = sqrDist;
        }
    }
    if (!nearest) return false;

    hit = nearest;
    if (point) *point = segment.start + (segment.end - segment.start).GetNormalized() * std::sqrt(best);
    if (normal) *normal = Vector3(0.0f, 1.0f, 0.0f);
    return true;
}

bool Scene::GetFirstHitSensorObject(const Ray3& segment, Object*& hit, float& sqrDist, u8& sensorID) {
    return FindFirstHitSensor(segment, 0, 0xFF, hit, sqrDist, sensorID);
}

bool Scene::GetFirstHitSensorObjectWithID(const Ray3& segment, Object*& hit, float& sqrDist, u8 sensorID) {
    u8 found;
    return FindFirstHitSensor(segment, sensorID, sensorID, hit, sqrDist, found);
}

bool Scene::GetFirstHitSensorObjectWithIDInRange(const Ray3& segment, Object*& hit, float& sqrDist, u8& sensorID,
                                                 u8 lowest, u8 highest) {
    return FindFirstHitSensor(segment, lowest, highest, hit, sqrDist, sensorID);
}

bool Scene::FindFirstHitSensor(const Ray3& segment, u8 lowest, u8 highest, Object*& hit, float& sqrDist, u8& sensorID) {
    hit = nullptr;
    sqrDist = FLT_MAX;
    sensorID = 0;
    const ObjectFastAccessCache::ObjectSet& objects = oFastAccessCache.Get(ObjectFastAccessCache::kSensors);
    for (u32 i = 0; i < objects.GetCount(); ++i) {
        Object* object = objects.GetValueAt(i);
        if (!(object->GetState() & Object::kStateActive)) continue;
        if (object->GetState() & Object::kStateBoundingVolumesOutOfDate) object->UpdateBoundingVolumes();
        float reach;
        if (!segment.Intersect(object->GetBoundingSphere(), reach) || !(reach < sqrDist)) continue;
        const ObjectSensorAttributes* sensors =
            static_cast<const ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor));
        if (!sensors) continue;
        for (u32 index = 0; index < sensors->GetSensorCount(); ++index) {
            const Sensor& sensor = sensors->GetSensorAt(index);
            if (!(sensor.iFlags & Sensor::kFlagActive) || sensor.eType != kObjectSensorTypeCollision) continue;
            if (sensor.iID < lowest || sensor.iID > highest) continue;
            float distance;
            if (CastAtSensor(object, sensors, index, segment, distance) && distance < sqrDist) {
                hit = object;
                sqrDist = distance;
                sensorID = sensor.iID;
            }
        }
    }
    return hit != nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
