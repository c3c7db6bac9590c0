// ObjectSensorAttributes: the sensor list, world-space sensor shapes, the block's box, copy and
// the record section.
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"

#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Reserved byte, ID, type and shape type, two corners and the radius.
const u32 kSensorRecordSize = 32;
const u8 kVersionCategoryBits = 50;

Vector3 Scaled(const Vector3& v, const Vector3& scale) { return Vector3(v.x * scale.x, v.y * scale.y, v.z * scale.z); }

// The object's own scale, its global rotation and its global translation.
struct Placement {
    explicit Placement(const Transform& transform)
        : vScale(transform.GetScale()),
          qRotation(transform.ComputeGlobalRotation()),
          vTranslation(transform.ComputeGlobalTranslation()) {}
    // Rotates, then translates, without scaling: callers first multiply the point by vScale, since
    // the scale acts along the object's local axes.
    Vector3 ToWorld(const Vector3& v) const { return Transform::RotateVector(qRotation, v) + vTranslation; }

    Vector3 vScale;
    Quaternion qRotation;
    Vector3 vTranslation;
};

// A sphere can take only one factor, so the radius uses the mean of the three scale components:
// scale (1, 2, 3) and radius 2 give 2 * 6 / 3 = 4.
Sphere WorldSphere(const ObjectSensorAttributes::Sensor& sensor, const Placement& placement) {
    const Vector3& s = placement.vScale;
    return Sphere(placement.ToWorld(Scaled(sensor.vFirst, s)), sensor.fRadius * (s.x + s.y + s.z) / 3.0f);
}

// The first call overwrites box, whatever it held, and clears first; later calls only grow it.
// Both boxes are axis-aligned, so the two extreme corners are enough to enclose other.
void Widen(Box& box, const Box& other, bool& first) {
    if (first) {
        box = other;
        first = false;
        return;
    }
    box.Extend(other.min);
    box.Extend(other.max);
}
}  // namespace

// Load relies on these defaults: the active flag is not in the record, and versions before 50
// carry no category or mask bits, so those sensors keep 1 for both.
ObjectSensorAttributes::Sensor::Sensor()
    : iFlags(kFlagActive),
      iID(0),
      eType(kObjectSensorTypeCollision),
      eShapeType(kObjectSensorShapeTypeSphere),
      iCategoryBits(1),
      iMaskBits(1),
      vFirst(0, 0, 0),
      vBoxMax(0, 0, 0),
      fRadius(1.0f) {}

// Sets the block flag without looking at the sensor's own flag, so copying in an inactive sensor
// sets it too. A failed append leaves the flags alone.
bool ObjectSensorAttributes::AddSensor(const Sensor& sensor, u32& index) {
    index = aSensors.Add(sensor);
    if (index == kInvalidIndex) return false;
    iFlags |= kFlagHasActiveSensor;
    return true;
}

void ObjectSensorAttributes::InvalidateObjectBoundingVolumes() {
    if (GetObject()) GetObject()->InvalidateBoundingVolumesInternal(true, false);
}

bool ObjectSensorAttributes::CreateSensor(u32& index) { return AddSensor(Sensor(), index); }

bool ObjectSensorAttributes::CreateSensor(u32& index, const Object* source, u32 sourceIndex,
                                          const Matrix44* transform) {
    index = kInvalidIndex;
    const ObjectAttributes* block = source ? source->GetAttributes(Object::kTypeSensor) : nullptr;
    if (!block) return false;
    const ObjectSensorAttributes* sensors = static_cast<const ObjectSensorAttributes*>(block);
    if (sourceIndex >= sensors->GetSensorCount()) return false;
    // Works on a copy, so the source block keeps its values when the corners are transformed
    // below.
    Sensor sensor = sensors->aSensors[sourceIndex];
    if (transform) {
        sensor.vFirst = transform->TransformVector34(sensor.vFirst);
        if (sensor.eShapeType == kObjectSensorShapeTypeBox) {
            // A rotation or mirroring can swap which corner is smaller on an axis, so the order is
            // rebuilt per component: corners carried to (3, 0, 1) and (1, 2, 4) give minimum (1,
            // 0, 1) and maximum (3, 2, 4).
            const Vector3 a = sensor.vFirst;
            const Vector3 b = transform->TransformVector34(sensor.vBoxMax);
            sensor.vFirst = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
            sensor.vBoxMax = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        }
    }
    return AddSensor(sensor, index);
}

void ObjectSensorAttributes::DestroySensorAt(u32 index) {
    if (index < aSensors.GetCount()) aSensors.RemoveAt(index);
    InvalidateObjectBoundingVolumes();
}

void ObjectSensorAttributes::DestroyAllSensors() {
    while (aSensors.GetCount() > 0) DestroySensorAt(0);
}

void ObjectSensorAttributes::SetSensorShapeTypeAt(u32 index, ObjectSensorShapeType type) {
    aSensors[index].eShapeType = type;
    InvalidateObjectBoundingVolumes();
}

// Activation sets the block flag at once; deactivation clears it, then looks for another active
// sensor to set it again. The object's box needs no invalidation, because ComputeBoundingBox
// counts inactive sensors as well.
void ObjectSensorAttributes::SetSensorActiveAt(u32 index, bool active) {
    Sensor& sensor = aSensors[index];
    if (((sensor.iFlags & Sensor::kFlagActive) != 0) == active) return;
    if (active) {
        sensor.iFlags |= Sensor::kFlagActive;
        iFlags |= kFlagHasActiveSensor;
        return;
    }
    sensor.iFlags &= ~Sensor::kFlagActive;
    iFlags &= ~kFlagHasActiveSensor;
    if (aSensors.GetCount() == 1) return;
    for (const Sensor& other : aSensors) {
        if (other.iFlags & Sensor::kFlagActive) {
            iFlags |= kFlagHasActiveSensor;
            return;
        }
    }
}

// vFirst serves both shapes, so this also overwrites the minimum corner of a box; the shape type
// does not change.
void ObjectSensorAttributes::SetSensorLocalSphereAt(u32 index, const Sphere& sphere) {
    aSensors[index].vFirst = sphere.center;
    aSensors[index].fRadius = sphere.radius;
    InvalidateObjectBoundingVolumes();
}

Sphere ObjectSensorAttributes::GetSensorLocalSphereAt(u32 index) const {
    return Sphere(aSensors[index].vFirst, aSensors[index].fRadius);
}

void ObjectSensorAttributes::SetSensorLocalBoxAt(u32 index, const Box& box) {
    aSensors[index].vFirst = box.min;
    aSensors[index].vBoxMax = box.max;
    InvalidateObjectBoundingVolumes();
}

Sphere ObjectSensorAttributes::GetSensorSphereAt(u32 index) const {
    return WorldSphere(aSensors[index], Placement(GetObject()->GetTransform()));
}

Box ObjectSensorAttributes::GetSensorLocalBoxScaledAt(u32 index) const {
    const Sensor& sensor = aSensors[index];
    const Vector3& scale = GetObject()->GetTransform().GetScale();
    return Box(Scaled(sensor.vFirst, scale), Scaled(sensor.vBoxMax, scale));
}

// The block must be attached to an object. The global placement is computed once for all sensors,
// and a shape type that is neither sphere nor box adds nothing.
bool ObjectSensorAttributes::ComputeBoundingBox(Box& box) {
    const Placement placement(GetObject()->GetTransform());
    bool first = true;
    for (const Sensor& sensor : aSensors) {
        if (sensor.eShapeType == kObjectSensorShapeTypeSphere) {
            const Sphere sphere = WorldSphere(sensor, placement);
            const Vector3 half(sphere.radius, sphere.radius, sphere.radius);
            Widen(box, Box(sphere.center - half, sphere.center + half), first);
        } else if (sensor.eShapeType == kObjectSensorShapeTypeBox) {
            const Vector3 center = placement.ToWorld(Scaled((sensor.vFirst + sensor.vBoxMax) * 0.5f, placement.vScale));
            const Vector3 extent = Scaled(sensor.vBoxMax - sensor.vFirst, placement.vScale);
            // A negative scale turns the extent negative; fabs keeps the half sizes positive, so
            // an extent of -4 gives 2.
            const Vector3 half(std::fabs(extent.x) * 0.5f, std::fabs(extent.y) * 0.5f, std::fabs(extent.z) * 0.5f);
            for (unsigned corner = 0; corner < 8; ++corner) {
                // Each bit of corner picks the side on one axis: 5 is binary 101, giving +x, -y,
                // +z.
                const Vector3 offset((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                     (corner & 4) ? half.z : -half.z);
                const Vector3 point = center + Transform::RotateVector(placement.qRotation, offset);
                Widen(box, Box(point, point), first);
            }
        }
    }
    return !first;
}

bool ObjectSensorAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    const u32 end = file.GetReadLimit();
    u32 recordSize = kSensorRecordSize;
    // These are minimum sizes, each old string counting as 4 bytes: version 12 needs 32 + 4 + 4 =
    // 40 and version 50 needs 32 + 4 = 36.
    if (version <= 15) recordSize += 4;
    if (version == 12) recordSize += 4;
    if (version >= kVersionCategoryBits) recordSize += 4;
    u32 count = 0;
    file >> count;
    // The position is compared with end before the subtraction, which is unsigned and would wrap
    // to a huge value past the end. A count larger than the section can hold just ends the loop
    // early.
    for (u32 i = 0; i < count && file.GetPosition() < end && end - file.GetPosition() >= recordSize; ++i) {
        Sensor sensor;
        u8 reserved = 0;
        file >> reserved >> sensor.iID >> sensor.eType >> sensor.eShapeType >> sensor.vFirst >> sensor.vBoxMax >>
            sensor.fRadius;
        String discarded;
        if (version <= 15) file >> discarded;
        if (version == 12) file >> discarded;
        if (version >= kVersionCategoryBits) file >> sensor.iCategoryBits >> sensor.iMaskBits;
        u32 index;
        AddSensor(sensor, index);
    }
    file.EndReadSection();
    return true;
}

bool ObjectSensorAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << aSensors.GetCount();
    for (const Sensor& sensor : aSensors) {
        // The order must match Load, reserved byte first. The category and mask bits are written
        // for each sensor, so the record has to be loaded as version 50 or later.
        file << u8(0) << sensor.iID << sensor.eType << sensor.eShapeType << sensor.vFirst << sensor.vBoxMax
             << sensor.fRadius << sensor.iCategoryBits << sensor.iMaskBits;
    }
    file.EndWriteSection();
    return true;
}

bool ObjectSensorAttributes::Copy(const Object* source) {
    aSensors.RemoveAll(true);
    const ObjectAttributes* block = source ? source->GetAttributes(Object::kTypeSensor) : nullptr;
    if (!block) return true;
    // Whole sensors are copied, active flag included, whereas a save and load brings them all back
    // active.
    for (const Sensor& sensor : static_cast<const ObjectSensorAttributes*>(block)->aSensors) {
        u32 index;
        AddSensor(sensor, index);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
