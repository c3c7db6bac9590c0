// AIScriptAPISensor: the sensor list, switches, IDs, shapes in spaces and filter bits of an
// object's sensor block.
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"

#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Both filter sets are this many bits wide.
const u32 kSensorFilterBits = 16;

// The block when the index names one of its sensors.
ObjectSensorAttributes* SensorsWith(Object* object, u32 index) {
    // Null stands for three cases at once: no object, no sensor block, or a position at or past
    // the count. Callers therefore need one test, and a non-null result also proves that object is
    // non-null, which the shape methods rely on when they dereference it. The index is unsigned,
    // so a negative script number converted to u32 without clamping would normally be far past the
    // count.
    ObjectSensorAttributes* sensors = AIScriptAPISensor::GetSensors(object);
    return sensors && index < sensors->GetSensorCount() ? sensors : nullptr;
}

// v is a by-value copy that the transform rewrites in place, so the caller's point is untouched. A
// space that is neither global nor parent falls through both tests and returns v as given, already
// local.
Vector3 PointToLocal(const Object& object, Vector3 v, u32 space) {
    if (space == kGlobalSpace)
        object.GetTransform().GlobalToLocal(v, true, true, true, true);
    else if (space == kParentSpace)
        object.GetTransform().ParentToLocal(v, true, true, true, true);
    return v;
}

// Inverse of PointToLocal: the same space number must select the matching opposite transform in
// both, or a centre that is set and read back in one space would come back changed.
Vector3 PointFromLocal(const Object& object, Vector3 v, u32 space) {
    if (space == kGlobalSpace)
        object.GetTransform().LocalToGlobal(v, true, true, true, true);
    else if (space == kParentSpace)
        object.GetTransform().LocalToParent(v, true, true, true, true);
    return v;
}

Box LocalBox(const ObjectSensorAttributes::Sensor& sensor) { return Box(sensor.vFirst, sensor.vBoxMax); }

// The bit's mask within a 16-bit set; 0 for the numbers past it.
u16 FilterBit(u32 bit) {
    // Bit 35 wraps to 3 and gives mask 8; bit 20 stays 20, is past the 16 bits and gives 0. The
    // wrap also keeps the shift count below the width of the type.
    const u32 b = bit % 32;
    return b < kSensorFilterBits ? static_cast<u16>(1u << b) : 0;
}

// One bit of a sensor's category or mask set, read or written through the block's setter.
using FilterBits = u16 ObjectSensorAttributes::Sensor::*;
using FilterBitsSetter = void (ObjectSensorAttributes::*)(u32, u16);

bool GetFilterBit(Object* object, u32 index, u32 bit, FilterBits bits) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    // A zero mask makes the test false, so bits 16 to 31 need no check of their own. The member
    // access through .* binds tighter than &.
    return sensors && (sensors->GetSensorAt(index).*bits & FilterBit(bit)) != 0;
}

void SetFilterBit(Object* object, u32 index, u32 bit, bool value, FilterBits bits, FilterBitsSetter set) {
    ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return;
    // Reads the whole set, changes one bit and writes it all back, so the other bits survive. With
    // current 0x0001, setting bit 3 writes 0x0009, and clearing bit 0 from that writes 0x0008.
    // ~mask is computed as an int with its high bits set, hence the cast back to u16. A zero mask
    // writes the set back unchanged.
    const u16 current = sensors->GetSensorAt(index).*bits, mask = FilterBit(bit);
    (sensors->*set)(index, static_cast<u16>(value ? current | mask : current & ~mask));
}

// The true marks the value as present; a default-constructed result is what getters return when
// there is no sensor.
AIScriptAPISensorNumber Found(float value) { return AIScriptAPISensorNumber{value, true}; }
AIScriptAPISensorVector Found(const Vector3& value) { return AIScriptAPISensorVector{value, true}; }
}  // namespace

ObjectSensorAttributes* AIScriptAPISensor::GetSensors(Object* object) {
    return object ? static_cast<ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor)) : nullptr;
}

u32 AIScriptAPISensor::GetCount(Object* object) {
    const ObjectSensorAttributes* sensors = GetSensors(object);
    return sensors ? sensors->GetSensorCount() : 0;
}

bool AIScriptAPISensor::Add(Object* object, u32 shapeType) {
    if (!object) return false;
    // The block is created only when absent, so sensors already in the list are kept. It is then
    // looked up again, and that lookup, not the creation call, decides whether there is a block to
    // use.
    if (!GetSensors(object)) object->CreateAttributes(Object::kTypeSensor, true);
    ObjectSensorAttributes* sensors = GetSensors(object);
    u32 index = 0;
    if (!sensors || !sensors->CreateSensor(index)) return false;
    // CreateSensor has filled in index, so the shape goes to the new sensor. Only the low byte is
    // kept: 257 becomes 1.
    sensors->SetSensorShapeTypeAt(index, static_cast<ObjectSensorShapeType>(shapeType & 0xFF));
    return true;
}

void AIScriptAPISensor::RemoveAt(Object* object, u32 index) {
    ObjectSensorAttributes* sensors = GetSensors(object);
    if (!sensors) return;
    sensors->DestroySensorAt(index);
    // The count is read after the removal. Once the block is destroyed the local pointer must not
    // be used again, and a later Add starts with a new block.
    if (sensors->GetSensorCount() == 0) object->DestroyAttributes(Object::kTypeSensor, true);
}

void AIScriptAPISensor::RemoveAll(Object* object) {
    ObjectSensorAttributes* sensors = GetSensors(object);
    if (!sensors) return;
    // The sensors go first, while the block is still attached to the object; the pointer is dead
    // after the next call.
    sensors->DestroyAllSensors();
    object->DestroyAttributes(Object::kTypeSensor, true);
}

void AIScriptAPISensor::SetActiveAt(Object* object, u32 index, bool active) {
    if (ObjectSensorAttributes* sensors = SensorsWith(object, index)) sensors->SetSensorActiveAt(index, active);
}

bool AIScriptAPISensor::IsActiveAt(Object* object, u32 index) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    return sensors && (sensors->GetSensorAt(index).iFlags & ObjectSensorAttributes::Sensor::kFlagActive) != 0;
}

void AIScriptAPISensor::SetAllActive(Object* object, bool active) {
    ObjectSensorAttributes* sensors = GetSensors(object);
    if (!sensors) return;
    // Each switch goes through the same setter as SetActiveAt; an empty list runs no pass.
    for (u32 i = 0; i < sensors->GetSensorCount(); ++i) sensors->SetSensorActiveAt(i, active);
}

AIScriptAPISensorNumber AIScriptAPISensor::GetIDAt(Object* object, u32 index) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    return sensors ? Found(static_cast<float>(sensors->GetSensorAt(index).iID)) : AIScriptAPISensorNumber();
}

void AIScriptAPISensor::SetIDAt(Object* object, u32 index, u32 id) {
    // The cast keeps the low 8 bits, so 300 is stored as 44.
    if (ObjectSensorAttributes* sensors = SensorsWith(object, index))
        sensors->SetSensorIDAt(index, static_cast<u8>(id));
}

AIScriptAPISensorNumber AIScriptAPISensor::GetShapeTypeAt(Object* object, u32 index) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    return sensors ? Found(static_cast<float>(sensors->GetSensorAt(index).eShapeType)) : AIScriptAPISensorNumber();
}

void AIScriptAPISensor::SetSphereCenterAt(Object* object, u32 index, float x, float y, float z, u32 space) {
    ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return;
    // The stored sphere is read first so that its radius survives when only the centre is
    // replaced. The sensor's shape kind is not checked.
    Sphere sphere = sensors->GetSensorLocalSphereAt(index);
    sphere.center = PointToLocal(*object, Vector3(x, y, z), space);
    sensors->SetSensorLocalSphereAt(index, sphere);
}

void AIScriptAPISensor::SetSphereRadiusAt(Object* object, u32 index, float radius) {
    ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return;
    Sphere sphere = sensors->GetSensorLocalSphereAt(index);
    // Stored exactly as passed, with no scaling and no check of sign; the centre is carried over
    // from the sphere just read.
    sphere.radius = radius;
    sensors->SetSensorLocalSphereAt(index, sphere);
}

AIScriptAPISensorVector AIScriptAPISensor::GetSphereCenterAt(Object* object, u32 index, u32 space) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return AIScriptAPISensorVector();
    return Found(PointFromLocal(*object, sensors->GetSensorAt(index).vFirst, space));
}

AIScriptAPISensorNumber AIScriptAPISensor::GetSphereRadiusAt(Object* object, u32 index) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    return sensors ? Found(sensors->GetSensorAt(index).fRadius) : AIScriptAPISensorNumber();
}

void AIScriptAPISensor::SetBoxCenterAt(Object* object, u32 index, float x, float y, float z, u32 space) {
    ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return;
    const Box box = LocalBox(sensors->GetSensorAt(index));
    // The target is made local before the subtraction because the stored corners are local. A box
    // from (0,0,0) to (2,4,6) has centre (1,2,3); moving it to local (5,5,5) gives shift (4,3,2)
    // and corners (4,3,2) and (6,7,8). Adding one shift to both corners keeps the size.
    const Vector3 shift = PointToLocal(*object, Vector3(x, y, z), space) - box.GetCenter();
    sensors->SetSensorLocalBoxAt(index, Box(box.min + shift, box.max + shift));
}

void AIScriptAPISensor::SetBoxSizeAt(Object* object, u32 index, float sx, float sy, float sz) {
    ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return;
    const Vector3 centre = LocalBox(sensors->GetSensorAt(index)).GetCenter();
    // Half the size goes to each side of the old centre: size (2,4,6) around (5,5,5) gives corners
    // (4,3,2) and (6,7,8). With sx = -2 the half is -1, so the first corner's x is 6 and the
    // second's is 4.
    const Vector3 half = Vector3(sx, sy, sz) * 0.5f;
    sensors->SetSensorLocalBoxAt(index, Box(centre - half, centre + half));
}

AIScriptAPISensorVector AIScriptAPISensor::GetBoxCenterAt(Object* object, u32 index, u32 space) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return AIScriptAPISensorVector();
    return Found(PointFromLocal(*object, LocalBox(sensors->GetSensorAt(index)).GetCenter(), space));
}

AIScriptAPISensorVector AIScriptAPISensor::GetBoxSizeAt(Object* object, u32 index) {
    const ObjectSensorAttributes* sensors = SensorsWith(object, index);
    if (!sensors) return AIScriptAPISensorVector();
    const Box box = LocalBox(sensors->GetSensorAt(index));
    // The absolute value covers corners swapped by a negative size: 4 - 6 gives -2, reported as 2.
    return Found(
        Vector3(std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y), std::fabs(box.max.z - box.min.z)));
}

void AIScriptAPISensor::SetCategoryBitAt(Object* object, u32 index, u32 bit, bool value) {
    // The field and the setter must name the same set, since SetFilterBit reads through one and
    // writes through the other; a mixed pair would copy one set over the other.
    SetFilterBit(object, index, bit, value, &ObjectSensorAttributes::Sensor::iCategoryBits,
                 &ObjectSensorAttributes::SetSensorCategoryBitsAt);
}

bool AIScriptAPISensor::GetCategoryBitAt(Object* object, u32 index, u32 bit) {
    return GetFilterBit(object, index, bit, &ObjectSensorAttributes::Sensor::iCategoryBits);
}

void AIScriptAPISensor::SetMaskBitAt(Object* object, u32 index, u32 bit, bool value) {
    SetFilterBit(object, index, bit, value, &ObjectSensorAttributes::Sensor::iMaskBits,
                 &ObjectSensorAttributes::SetSensorMaskBitsAt);
}

bool AIScriptAPISensor::GetMaskBitAt(Object* object, u32 index, u32 bit) {
    return GetFilterBit(object, index, bit, &ObjectSensorAttributes::Sensor::iMaskBits);
}

}  // namespace EngineCore
}  // namespace Velmora
