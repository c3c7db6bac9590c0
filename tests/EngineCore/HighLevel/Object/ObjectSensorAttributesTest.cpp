/*
 * Tests the sensor attribute block: creating, copying and destroying sphere and box sensors, their
 * shapes in world space, the bounding box around them, and the record format. Sensors are
 * addressed by index in a list, and the block keeps a flag telling whether it has an active
 * sensor. Shapes are stored in local space and combined with the object's transform when they are
 * asked for. The record tests build sections for several versions, load them, and compare the
 * sensors or the bytes saved again. Failed allocations, cut sections and oversized counts are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

namespace {

// Half of pi, in radians, as a float.
const float kQuarterTurn = 1.5707963f;
// The flag on the whole block, not to be confused with Sensor::kFlagActive, which each sensor
// carries.
const u32 kHasActive = ObjectSensorAttributes::kFlagHasActiveSensor;

class ObjectSensorAttributesTest : public AttributeTestFixture {
protected:
    ObjectSensorAttributes* NewSensors() { return NewBlock<ObjectSensorAttributes>(Object::kTypeSensor); }
    // One sphere sensor of the given centre and radius.
    static u32 AddSphere(ObjectSensorAttributes* sensors, const Vector3& center, float radius) {
        // EXPECT_TRUE does not stop the helper, so after a failed creation the caller gets
        // kInvalidIndex.
        u32 index = kInvalidIndex;
        EXPECT_TRUE(sensors->CreateSensor(index));
        // New sensors are spheres already, so no shape type has to be set here.
        sensors->SetSensorLocalSphereAt(index, Sphere(center, radius));
        return index;
    }
    static u32 AddBox(ObjectSensorAttributes* sensors, const Vector3& min, const Vector3& max) {
        u32 index = kInvalidIndex;
        EXPECT_TRUE(sensors->CreateSensor(index));
        // The type must be changed as well, because a new sensor starts as a sphere and setting
        // the box corners is a separate step.
        sensors->SetSensorShapeTypeAt(index, kObjectSensorShapeTypeBox);
        sensors->SetSensorLocalBoxAt(index, Box(min, max));
        return index;
    }
    // A sensor in the given record version's layout.
    static RecordBytes& SensorRecord(RecordBytes& bytes, u8 version, u8 id, u8 shape, float base) {
        // The leading 0x7F is a byte the loader must not take over: loaded sensors have just the
        // active flag, and saving writes 0 in its place. The floats count up from base, so base 10
        // gives vFirst (10, 11, 12), vBoxMax (13, 14, 15) and radius 16.
        bytes.U8(0x7F).U8(id).U8(2).U8(shape).Vec3(base, base + 1, base + 2).Vec3(base + 3, base + 4, base + 5).F32(base + 6);
        // Records up to version 15 carry a name, and version 12 carries two. The loader has to
        // step over them, or the next sensor is read from the wrong position.
        if (version <= 15) bytes.Str("name");
        if (version == 12) bytes.Str("second name");
        // Category bits, then mask bits. Older records lack them, and the sensor then keeps the
        // default of 1 for both.
        if (version >= 50) bytes.U16(0x00F0).U16(0x0F00);
        return bytes;
    }
};

TEST_F(ObjectSensorAttributesTest, NewSensorsHaveTheDefaults) {
    ObjectSensorAttributes* sensors = NewSensors();
    ASSERT_NE(sensors, nullptr);
    EXPECT_EQ(sensors->GetFlags(), 0u);
    // Both start at 7, a value neither creation returns, so the checks prove that the indices were
    // written.
    u32 first = 7, second = 7;
    ASSERT_TRUE(sensors->CreateSensor(first));
    ASSERT_TRUE(sensors->CreateSensor(second));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(sensors->GetFlags(), kHasActive);
    const ObjectSensorAttributes::Sensor& sensor = sensors->GetSensorAt(0);
    EXPECT_EQ(sensor.iFlags, ObjectSensorAttributes::Sensor::kFlagActive);
    EXPECT_EQ(sensor.iID, 0u);
    EXPECT_EQ(sensor.eType, kObjectSensorTypeCollision);
    EXPECT_EQ(sensor.eShapeType, kObjectSensorShapeTypeSphere);
    EXPECT_EQ(sensor.iCategoryBits, 1u);
    EXPECT_EQ(sensor.iMaskBits, 1u);
    EXPECT_EQ(sensor.vFirst, Vector3(0, 0, 0));
    EXPECT_EQ(sensor.vBoxMax, Vector3(0, 0, 0));
    EXPECT_EQ(sensor.fRadius, 1.0f);
}

TEST_F(ObjectSensorAttributesTest, CreateFailsWhenTheListCannotGrow) {
    ObjectSensorAttributes* sensors = NewSensors();
    ObjectSensorAttributes* source = NewSensors();
    u32 sourceIndex;
    // The source sensor is created before the failing allocator takes effect, since creating it
    // needs memory as well.
    ASSERT_TRUE(source->CreateSensor(sourceIndex));
    u32 index = 0;
    {
        // Allocations fail for the lifetime of this object, so the inner scope limits the failure
        // to the two creations.
        Velmora::Test::FailingAllocator failing;
        EXPECT_FALSE(sensors->CreateSensor(index));
        // A failed creation overwrites the caller's index with kInvalidIndex. It is set back to 0
        // below so that the copying overload is tested for the same rule.
        EXPECT_EQ(index, kInvalidIndex);
        index = 0;
        EXPECT_FALSE(sensors->CreateSensor(index, source->GetObject(), sourceIndex, nullptr));
        EXPECT_EQ(index, kInvalidIndex);
    }
    EXPECT_EQ(sensors->GetSensorCount(), 0u);
    // The active flag may be set only once the sensor is really in the list.
    EXPECT_EQ(sensors->GetFlags(), 0u);
}

TEST_F(ObjectSensorAttributesTest, WorldSphereUsesTheObjectsOwnScale) {
    ObjectSensorAttributes* sensors = NewSensors();
    Transform& transform = sensors->GetObject()->GetTransform();
    const u32 index = AddSphere(sensors, Vector3(1, 0, 0), 1.0f);
    const Quaternion rotation = Quaternion().SetAxisAngle(Vector3(0, 0, 1), kQuarterTurn);
    transform.SetRotation(rotation, kGlobalSpace);
    transform.SetTranslation(Vector3(5, 6, 7), kGlobalSpace);

    transform.SetScale(Vector3(2, 2, 2));
    Sphere sphere = sensors->GetSensorSphereAt(index);
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), turns to
    // (0, -2, 0) and ends at (5, 4, 7).
    EXPECT_TRUE(VectorsNear(sphere.center, Vector3(5, 6, 7) + Transform::RotateVector(rotation, Vector3(2, 0, 0)), 1e-5f));
    EXPECT_TRUE(VectorsNear(sphere.center, Vector3(5, 4, 7), 1e-5f));  // a quarter turn takes +X to -Y
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);

    transform.SetScale(Vector3(1, 2, 3));
    sphere = sensors->GetSensorSphereAt(index);
    // The uneven scale shows the order. The local centre lies on X, where the factor is 1, so it
    // turns to (0, -1, 0) and ends at (5, 5, 7). Scaling after the turn would use the Y factor 2
    // and give (5, 4, 7).
    EXPECT_TRUE(VectorsNear(sphere.center, Vector3(5, 5, 7), 1e-5f));
    // Neither the smallest factor, 1, nor the largest, 3, decides the radius here.
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);
    // The local sphere stays unscaled.
    EXPECT_EQ(sensors->GetSensorLocalSphereAt(index).center, Vector3(1, 0, 0));
    EXPECT_EQ(sensors->GetSensorLocalSphereAt(index).radius, 1.0f);
}

TEST_F(ObjectSensorAttributesTest, ParentMovesButDoesNotScaleTheSensors) {
    ObjectSensorAttributes* sensors = NewSensors();
    Object* object = sensors->GetObject();
    const u32 index = AddSphere(sensors, Vector3(0, 0, 1), 1.0f);
    Object* parent = NewObject(Object::kTypeDummy);
    parent->GetTransform().SetScale(Vector3(4, 4, 4));
    parent->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(1, 0, 0), kQuarterTurn), kGlobalSpace);
    parent->GetTransform().SetTranslation(Vector3(0, 10, 0), kGlobalSpace);
    ASSERT_TRUE(object->SetParent(parent, false));
    object->GetTransform().SetTranslation(Vector3(1, 0, 0), kParentSpace);
    // Updating the parent passes its transform on to the child before the global values are read.
    parent->Update(true);

    const Sphere sphere = sensors->GetSensorSphereAt(index);
    // The parent's scale of 4 reaches neither the radius nor the length of the sensor's offset,
    // which stays 1 in the check of the centre below.
    EXPECT_FLOAT_EQ(sphere.radius, 1.0f);
    const Vector3 origin = object->GetTransform().ComputeGlobalTranslation();
    const Vector3 axis = Transform::RotateVector(object->GetTransform().ComputeGlobalRotation(), Vector3(0, 0, 1));
    EXPECT_TRUE(VectorsNear(sphere.center, origin + axis, 1e-5f));
    // The offset (1, 0, 0) is scaled to (4, 0, 0) and added to (0, 10, 0). It lies on the rotation
    // axis, so the parent's turn does not move it.
    EXPECT_TRUE(VectorsNear(origin, Vector3(4, 10, 0), 1e-5f));  // the parent scales the offset
    EXPECT_GT(std::fabs(axis.y), 0.99f);                             // and turns the sensor's axis
    // Unlinks the two objects so that neither refers to the other when the test ends.
    object->SetParent(nullptr, false);
}

TEST_F(ObjectSensorAttributesTest, BoxesScaledAndBoundedInWorldSpace) {
    ObjectSensorAttributes* sensors = NewSensors();
    Object* object = sensors->GetObject();
    const u32 index = AddBox(sensors, Vector3(-1, -1, -1), Vector3(1, 1, 1));
    object->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 1, 0), kQuarterTurn / 2), kGlobalSpace);
    object->GetTransform().SetTranslation(Vector3(3, 0, 0), kGlobalSpace);
    object->Update(true);
    Box box;
    ASSERT_TRUE(sensors->ComputeBoundingBox(box));
    // A half extent of 1 on X and Z turned by 45 degrees reaches cos 45 + sin 45 = sqrt(2) on both
    // axes. Y is the rotation axis and keeps its extent of 1.
    const float r2 = std::sqrt(2.0f);
    EXPECT_TRUE(VectorsNear(box.min, Vector3(3 - r2, -1, -r2), 1e-5f));
    EXPECT_TRUE(VectorsNear(box.max, Vector3(3 + r2, 1, r2), 1e-5f));
    // The object's own bounding box takes in the sensors as well, once Update has run.
    EXPECT_TRUE(VectorsNear(object->GetBoundingBox().max, Vector3(3 + r2, 1, r2), 1e-5f));

    // The scaled local box keeps its corners in place, even under a negative scale.
    object->GetTransform().SetScale(Vector3(-1, 2, 3));
    const Box scaled = sensors->GetSensorLocalBoxScaledAt(index);
    // Each corner is multiplied by the scale on its own and not sorted: -1 * -1 = 1 for min.x,
    // which is then greater than max.x. Callers needing an ordered box must not rely on this one.
    EXPECT_EQ(scaled.min, Vector3(1, -2, -3));
    EXPECT_EQ(scaled.max, Vector3(-1, 2, 3));
    ASSERT_TRUE(sensors->ComputeBoundingBox(box));
    // The world box is put in order, unlike the scaled local box above.
    EXPECT_GT(box.max.x, box.min.x);
    // Half extents (1, 2, 3) turned by 45 degrees about Y: (1 + 3)/sqrt(2) on X and on Z.
    EXPECT_TRUE(VectorsNear(box.max - box.min, Vector3(4 * r2, 4, 4 * r2), 1e-4f));

    // A sphere widens the union; an unknown shape is skipped; none gives false.
    object->GetTransform().SetScale(Vector3(1, 1, 1));
    AddSphere(sensors, Vector3(0, 10, 0), 1.0f);
    ASSERT_TRUE(sensors->ComputeBoundingBox(box));
    // The sphere's top is at 10 + 1 = 11, while the box still sets the lower end at -1. The turn
    // about Y leaves both heights alone.
    EXPECT_NEAR(box.max.y, 11.0f, 1e-5f);
    EXPECT_NEAR(box.min.y, -1.0f, 1e-5f);
    sensors->DestroyAllSensors();
    const u32 odd = AddSphere(sensors, Vector3(0, 0, 0), 1.0f);
    // The value 3 is neither the sphere nor the box type, and this is the only sensor left.
    sensors->SetSensorShapeTypeAt(odd, static_cast<ObjectSensorShapeType>(3));
    // The box is filled beforehand to show that a false result leaves the caller's value
    // untouched.
    box = Box(Vector3(7, 7, 7), Vector3(8, 8, 8));
    EXPECT_FALSE(sensors->ComputeBoundingBox(box));
    EXPECT_EQ(box.min, Vector3(7, 7, 7));
}

TEST_F(ObjectSensorAttributesTest, ActiveFlagFollowsTheSensors) {
    ObjectSensorAttributes* sensors = NewSensors();
    const u32 only = AddSphere(sensors, Vector3(0, 0, 0), 1.0f);
    sensors->SetSensorActiveAt(only, false);
    EXPECT_EQ(sensors->GetFlags(), 0u);
    // Switching off a sensor that is already off must leave the block's flag clear.
    sensors->SetSensorActiveAt(only, false);
    EXPECT_EQ(sensors->GetFlags(), 0u);
    sensors->SetSensorActiveAt(only, true);
    EXPECT_EQ(sensors->GetFlags(), kHasActive);

    const u32 second = AddSphere(sensors, Vector3(0, 0, 0), 1.0f);
    sensors->SetSensorActiveAt(second, false);
    EXPECT_EQ(sensors->GetFlags(), kHasActive);  // the first is still active
    // With the second sensor already off, this was the last active one, so the flag goes.
    sensors->SetSensorActiveAt(only, false);
    EXPECT_EQ(sensors->GetFlags(), 0u);
    // Creating a sensor sets the flag again.
    AddSphere(sensors, Vector3(0, 0, 0), 1.0f);
    // The two older sensors are still inactive, so the flag comes from the new one.
    EXPECT_EQ(sensors->GetFlags(), kHasActive);
}

TEST_F(ObjectSensorAttributesTest, DestroyShiftsTheFollowingSensorsAndInvalidatesBounds) {
    ObjectSensorAttributes* sensors = NewSensors();
    Object* object = sensors->GetObject();
    // The IDs 1 to 3 mark the sensors, so the checks can tell which ones moved when an index is
    // removed.
    for (u8 id = 1; id <= 3; ++id) sensors->SetSensorIDAt(AddSphere(sensors, Vector3(0, 0, 0), 1.0f), id);
    // Brings the bounds up to date first, so that the state bit is clear and the effect of
    // destroying can be seen.
    object->UpdateBoundingVolumes();
    EXPECT_EQ(object->GetState() & Object::kStateBoundingVolumesOutOfDate, 0u);
    sensors->DestroySensorAt(5);  // out of range: nothing removed, bounds still invalidated
    EXPECT_NE(object->GetState() & Object::kStateBoundingVolumesOutOfDate, 0u);
    sensors->DestroySensorAt(0);
    ASSERT_EQ(sensors->GetSensorCount(), 2u);
    // Removing index 0 moves IDs 2 and 3 down to indices 0 and 1. An index kept from before a
    // removal may therefore name another sensor or none.
    EXPECT_EQ(sensors->GetSensorAt(0).iID, 2u);
    EXPECT_EQ(sensors->GetSensorAt(1).iID, 3u);
    sensors->DestroyAllSensors();
    EXPECT_EQ(sensors->GetSensorCount(), 0u);
}

TEST_F(ObjectSensorAttributesTest, CopyingCreateSensorCarriesBothBoxCornersThroughTheTransform) {
    ObjectSensorAttributes* source = NewSensors();
    const u32 box = AddBox(source, Vector3(1, 2, 3), Vector3(2, 4, 6));
    source->SetSensorIDAt(box, 9);
    source->SetSensorCategoryBitsAt(box, 0x30);
    source->SetSensorMaskBitsAt(box, 0x0C);
    // New sensors are active, so an inactive source is needed to show that the copy takes over the
    // sensor's own flag.
    source->SetSensorActiveAt(box, false);
    const u32 sphere = AddSphere(source, Vector3(1, 0, 0), 0.5f);

    ObjectSensorAttributes* target = NewSensors();
    u32 index = 0;
    // The source has sensors 0 and 1, so 2 is the first index out of range. This call and the next
    // two, with an object without sensors and with no object, must fail without adding anything.
    EXPECT_FALSE(target->CreateSensor(index, source->GetObject(), 2, nullptr));
    EXPECT_EQ(index, kInvalidIndex);
    EXPECT_FALSE(target->CreateSensor(index, NewObject(Object::kTypeDummy), 0, nullptr));
    EXPECT_FALSE(target->CreateSensor(index, nullptr, 0, nullptr));
    EXPECT_EQ(target->GetSensorCount(), 0u);

    // Without a transform every field is copied as it is, the active flag included.
    ASSERT_TRUE(target->CreateSensor(index, source->GetObject(), box, nullptr));
    EXPECT_EQ(index, 0u);
    // Creation sets the block's flag even though the copied sensor itself is inactive.
    EXPECT_EQ(target->GetFlags(), kHasActive);
    // Read only before the next CreateSensor call, because a list that grows may move its
    // elements.
    const ObjectSensorAttributes::Sensor& copied = target->GetSensorAt(0);
    EXPECT_EQ(copied.iFlags, 0u);
    EXPECT_EQ(copied.iID, 9u);
    EXPECT_EQ(copied.eShapeType, kObjectSensorShapeTypeBox);
    EXPECT_EQ(copied.iCategoryBits, 0x30u);
    EXPECT_EQ(copied.iMaskBits, 0x0Cu);
    EXPECT_EQ(copied.vFirst, Vector3(1, 2, 3));
    EXPECT_EQ(copied.vBoxMax, Vector3(2, 4, 6));

    // A half turn about Y and a shift: both box corners move and the box is put back in order.
    Matrix44 transform;
    transform.CreateIdentity();
    // Entries 0 and 10 negate X and Z, and entry 12 is the shift on X, so x becomes 10 - x and z
    // becomes -z.
    transform.m[0] = -1;
    transform.m[10] = -1;
    transform.m[12] = 10;
    ASSERT_TRUE(target->CreateSensor(index, source->GetObject(), box, &transform));
    // The corners (1, 2, 3) and (2, 4, 6) map to (9, 2, -3) and (8, 4, -6). Sorting them per axis
    // gives the minimum (8, 2, -6) and the maximum (9, 4, -3).
    EXPECT_EQ(target->GetSensorAt(index).vFirst, Vector3(8, 2, -6));
    EXPECT_EQ(target->GetSensorAt(index).vBoxMax, Vector3(9, 4, -3));
    // A sphere moves its centre; the radius is kept.
    ASSERT_TRUE(target->CreateSensor(index, source->GetObject(), sphere, &transform));
    EXPECT_EQ(target->GetSensorAt(index).vFirst, Vector3(9, 0, 0));
    EXPECT_EQ(target->GetSensorAt(index).fRadius, 0.5f);
    EXPECT_EQ(target->GetSensorCount(), 3u);
}

TEST_F(ObjectSensorAttributesTest, LoadsEveryVersionGate) {
    // Versions on both sides of each layout change: 11, 12 and 13 for the second name, 15 and 16
    // for the first, 49 and 50 for the category and mask bits.
    for (u8 version : {1, 11, 12, 13, 15, 16, 49, 50, 52}) {
        SCOPED_TRACE(static_cast<int>(version));
        RecordBytes body;
        body.U32(2);
        // The two records use different bases and IDs, so a sensor filled from the wrong record is
        // noticed.
        SensorRecord(body, version, 4, kObjectSensorShapeTypeSphere, 1.0f);
        SensorRecord(body, version, 5, kObjectSensorShapeTypeBox, 10.0f);
        ObjectSensorAttributes* sensors = NewSensors();
        u32 existing;
        sensors->CreateSensor(existing);
        // The present sensor is switched off, so the block's flag can come only from the loaded
        // ones.
        sensors->SetSensorActiveAt(existing, false);
        oFile.Load(SectionThenMarker(body));
        ASSERT_TRUE(sensors->Load(oFile.Get(), version));
        // The reader must stop exactly at the marker after the section; a name left unread or read
        // twice would show here.
        EXPECT_TRUE(AtSectionEnd(oFile));

        // Appended after the present sensor, all active.
        ASSERT_EQ(sensors->GetSensorCount(), 3u);
        EXPECT_EQ(sensors->GetFlags(), kHasActive);
        const ObjectSensorAttributes::Sensor& box = sensors->GetSensorAt(2);
        EXPECT_EQ(box.iFlags, ObjectSensorAttributes::Sensor::kFlagActive);
        EXPECT_EQ(box.iID, 5u);
        EXPECT_EQ(box.eType, 2u);
        EXPECT_EQ(box.eShapeType, kObjectSensorShapeTypeBox);
        EXPECT_EQ(box.vFirst, Vector3(10, 11, 12));
        EXPECT_EQ(box.vBoxMax, Vector3(13, 14, 15));
        EXPECT_EQ(box.fRadius, 16.0f);
        EXPECT_EQ(box.iCategoryBits, version >= 50 ? 0x00F0u : 1u);
        EXPECT_EQ(box.iMaskBits, version >= 50 ? 0x0F00u : 1u);
        // Index 1 is the first record, so loading keeps the order of the file.
        EXPECT_EQ(sensors->GetSensorAt(1).iID, 4u);
    }
}

TEST_F(ObjectSensorAttributesTest, SaveWritesTheNewestLayoutAndRoundTrips) {
    for (u8 version : {12, 15, 49, 52}) {
        SCOPED_TRACE(static_cast<int>(version));
        RecordBytes body;
        body.U32(1);
        SensorRecord(body, version, 4, kObjectSensorShapeTypeBox, 1.0f);
        ObjectSensorAttributes* sensors = NewSensors();
        oFile.Load(RecordBytes().Section(body).Get());
        ASSERT_TRUE(sensors->Load(oFile.Get(), version));
        const std::vector<u8> saved = SaveBytes(*sensors);
        RecordBytes expected;
        // Whatever version was loaded, the names are dropped and the leading 0x7F comes back as 0.
        expected.U32(1).U8(0).U8(4).U8(2).U8(2).Vec3(1, 2, 3).Vec3(4, 5, 6).F32(7);
        if (version >= 50)
            expected.U16(0x00F0).U16(0x0F00);
        else
            expected.U16(1).U16(1);
        // Sensors from records before version 50 are saved with the default bits written out, so
        // the saved section can be longer than its source apart from the names.
        EXPECT_EQ(saved, RecordBytes().Section(expected).Get());

        ObjectSensorAttributes* reloaded = NewSensors();
        oFile.Load(saved);
        // The saved bytes are in the newest layout, so they are read as version 52 and not as the
        // version loaded first.
        ASSERT_TRUE(reloaded->Load(oFile.Get(), 52));
        EXPECT_EQ(SaveBytes(*reloaded), saved);
    }
}

TEST_F(ObjectSensorAttributesTest, DamagedSectionsLoadCleanly) {
    RecordBytes body;
    body.U32(2);
    // Version 12 has two strings per sensor, so the cuts also fall inside strings and their
    // neighbouring fields.
    SensorRecord(body, 12, 1, kObjectSensorShapeTypeSphere, 0.0f);
    SensorRecord(body, 12, 2, kObjectSensorShapeTypeSphere, 0.0f);
    const std::vector<u8> full = RecordBytes().Section(body).Get();
    for (size_t size = 0; size < full.size(); ++size) {
        ObjectSensorAttributes* sensors = NewSensors();
        oFile.Load(std::vector<u8>(full.begin(), full.begin() + size));
        // A cut section is not an error: loading returns true and keeps no more sensors than the
        // record's count of 2.
        EXPECT_TRUE(sensors->Load(oFile.Get(), 12));
        EXPECT_LE(sensors->GetSensorCount(), 2u);
    }
    // A huge count stops at the section's end.
    ObjectSensorAttributes* sensors = NewSensors();
    RecordBytes huge;
    // The count claims 4294967295 sensors but one record follows, so the end of the section has to
    // stop the loop.
    huge.U32(0xFFFFFFFF);
    SensorRecord(huge, 52, 1, kObjectSensorShapeTypeSphere, 0.0f);
    oFile.Load(RecordBytes().Section(huge).Get());
    EXPECT_TRUE(sensors->Load(oFile.Get(), 52));
    EXPECT_EQ(sensors->GetSensorCount(), 1u);
}

TEST_F(ObjectSensorAttributesTest, CopyReplacesTheSensors) {
    ObjectSensorAttributes* source = NewSensors();
    const u32 box = AddBox(source, Vector3(-1, -2, -3), Vector3(1, 2, 3));
    source->SetSensorActiveAt(box, false);
    source->SetSensorIDAt(AddSphere(source, Vector3(1, 1, 1), 2.0f), 8);
    ObjectSensorAttributes* target = NewSensors();
    // This sensor must be gone after the copy. Copy replaces the list, whereas Load appends to it.
    AddSphere(target, Vector3(5, 5, 5), 5.0f);
    ASSERT_TRUE(target->Copy(source->GetObject()));
    ASSERT_EQ(target->GetSensorCount(), 2u);
    EXPECT_EQ(target->GetSensorAt(0).iFlags, 0u);  // inactive as in the source
    EXPECT_EQ(target->GetSensorAt(1).iID, 8u);
    EXPECT_EQ(target->GetFlags(), kHasActive);
    // An active sensor is saved with 0 in its leading byte, so equal bytes say nothing about the
    // active state; that is why iFlags is checked separately above.
    EXPECT_EQ(SaveBytes(*target), SaveBytes(*source));

    // Copying from an object without sensors succeeds and leaves the target empty.
    ASSERT_TRUE(target->Copy(NewObject(Object::kTypeDummy)));
    EXPECT_EQ(target->GetSensorCount(), 0u);
}

}  // namespace
