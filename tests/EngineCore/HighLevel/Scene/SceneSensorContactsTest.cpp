/*
 * Checks the scene's sensor contact pass: which pairs of sensors count as touching, and how a
 * contact's state moves from frame to frame. Most tests run the pass by hand, giving the fixture's
 * Detect a list of objects and then calling Age; others go through UpdateSensors or RunOneFrame,
 * where the scene does both steps. Contacts live in one table keyed by object and sensor IDs:
 * detection adds or marks entries, and aging makes marked entries wait and drops those not seen
 * again. Shapes are tried at exact boundaries, then against brute-force geometry over thousands of
 * random placements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/support/AttributeTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/SensorTestSupport.h"

namespace Velmora {
namespace EngineCore {

// Reaches the frame's list of active sensor objects and the two steps of the contact pass.
struct SceneSensorContactsTestAccess {
    static void SetActiveSensorObjects(Scene& scene, std::initializer_list<Object*> objects) {
        // The old list is dropped first, so passing an empty list clears it, as TearDown does.
        scene.aActiveSensorObjects.RemoveAll(true);
        for (Object* object : objects) scene.aActiveSensorObjects.Add(object);
    }
    static void Detect(Scene& scene) { scene.DetectSensorContacts(); }
    static void Age(Scene& scene) { scene.AgeSensorContacts(nullptr); }
    // Unlike Age, this forgets contacts whatever their state, so the next Detect sees the pair as
    // if it had never met.
    static void ClearContacts(Scene& scene) { scene.oSensorContacts.RemoveAll(true); }
};

}  // namespace EngineCore
}  // namespace Velmora

using namespace Velmora::EngineCore;
using Velmora::Test::AddBoxSensor;
using Velmora::Test::AddSphereSensor;
using Velmora::Test::RandomGeometry;
using Velmora::Test::Sensors;
typedef SceneSensorContactsTestAccess ContactsAccess;

namespace {

// Keeps detection and aging as separate calls, so a test can read the table between them, where
// the states Began and Continued can still be seen.
class SceneSensorContactsTest : public AttributeTestFixture {
protected:
    void TearDown() override {
        // The list is emptied before the base teardown, so that nothing destroyed there is still
        // listed as an active sensor object.
        ContactsAccess::SetActiveSensorObjects(*pScene, {});
        AttributeTestFixture::TearDown();
    }
    // An object of the scene at the position, with or without an AI controller.
    Object* NewSensorObject(const Vector3& position, bool aiController) {
        Object* object = pScene->CreateObject(Object::kTypeSensor);
        // This has to be EXPECT: a fatal ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_NE(object, nullptr);
        // Only the flag is set here; this helper creates no controller.
        if (aiController) object->SetFlags(object->GetFlags() | Object::kFlagHasAIController);
        object->GetTransform().SetTranslation(position, kGlobalSpace);
        return object;
    }
    // One frame's detection over the objects (bounding volumes brought up to date first).
    void Detect(std::initializer_list<Object*> objects) {
        for (Object* object : objects) object->Update(true);
        // The list is replaced on each call, so an object left out of this frame takes no part
        // even if it did in the last one.
        ContactsAccess::SetActiveSensorObjects(*pScene, objects);
        ContactsAccess::Detect(*pScene);
    }
    const IntegerHashTable64<s8, Memory::kCategoryMisc>& Contacts() const { return pScene->GetSensorContacts(); }
    // The state of the one contact between the two sensors; 0 when there is none.
    s8 StateOf(const Object* a, u8 sensorA, const Object* b, u8 sensorB) const {
        u32 index;
        // The key is the same for either order of the pair, so callers may name the two sensors
        // either way round. The index is read only when the search succeeds.
        const u64 key = Scene::MakeSensorContactKey(a->GetID(), sensorA, b->GetID(), sensorB);
        return Contacts().SearchIndex(key, index) ? Contacts().GetValueAt(index) : 0;
    }
};

// A key holds one 32-bit word for each object, its ID combined with its sensor ID shifted up by
// 23. For object 5 with sensor 3 and object 2 with sensor 7, object 2 is smaller and gives the
// high word 0x03800002, while object 5 gives the low word 0x01800005. In the masking case
// 0x7F800009 becomes 9, which is below 0x80000001, so it takes the high word although it was the
// larger number in its low 31 bits.
TEST_F(SceneSensorContactsTest, ContactKeyLayout) {
    // The smaller masked object ID gives the high word; sensor IDs take bits 23 to 30.
    EXPECT_EQ(Scene::MakeSensorContactKey(5, 3, 2, 7), (u64(2 | (7u << 23)) << 32) | (5 | (3u << 23)));
    // Were the key to depend on the order, one pair could fill two entries, depending on which
    // object detection met first.
    EXPECT_EQ(Scene::MakeSensorContactKey(2, 7, 5, 3), Scene::MakeSensorContactKey(5, 3, 2, 7));
    // Bits 23 to 30 of an object ID are dropped before the comparison; the runtime bit is kept.
    EXPECT_EQ(Scene::MakeSensorContactKey(0x7F800009, 1, 0x80000001, 2),
              (u64(9 | (1u << 23)) << 32) | (0x80000001u | (2u << 23)));
    // With equal object IDs the side with sensor 0 lands in the high word here. Sensor 0xFF fills
    // bits 23 to 30 (0x7F800000) and leaves bit 31 alone.
    EXPECT_EQ(Scene::MakeSensorContactKey(4, 0xFF, 4, 0), (u64(4) << 32) | (4 | (0xFFu << 23)));
}

// Follows one contact through its whole life. Two spheres of radius 1 touch while their centres
// are less than 2 apart, so they overlap at 1.5 and at 1, and are apart at 5. Only the first
// object has an AI controller, which is enough for the pair.
TEST_F(SceneSensorContactsTest, ContactBeginsContinuesAndEnds) {
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    Object* b = NewSensorObject(Vector3(1.5f, 0, 0), false);
    AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);

    // Frame 1: the contact begins (Begin and Collision events), then waits for the next frame.
    Detect({a, b});
    ASSERT_EQ(Contacts().GetCount(), 1u);
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactBegan);
    // Aging turns Began into SeenBefore, which means the entry is waiting for the next detection
    // to mark it again.
    ContactsAccess::Age(*pScene);
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactSeenBefore);
    // Frame 2: seen again (Collision).
    Detect({a, b});
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactContinued);
    ContactsAccess::Age(*pScene);
    // Frame 3: apart; the entry still says seen before (End event), then goes.
    b->GetTransform().SetTranslation(Vector3(5, 0, 0), kGlobalSpace);
    // Detection does not touch the entry of a pair that no longer overlaps. An entry still at
    // SeenBefore when Age runs was therefore not seen this frame, and that is what makes Age
    // remove it.
    Detect({a, b});
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactSeenBefore);
    ContactsAccess::Age(*pScene);
    EXPECT_EQ(Contacts().GetCount(), 0u);

    // The whole frame through UpdateSensors: the table holds waiting contacts only.
    b->GetTransform().SetTranslation(Vector3(1, 0, 0), kGlobalSpace);
    b->Update(true);
    pScene->UpdateSensors();
    ASSERT_EQ(Contacts().GetCount(), 1u);
    EXPECT_EQ(Contacts().GetValueAt(0), Scene::kSensorContactSeenBefore);
    // The second call marks the waiting entry and ages it back to waiting, so the pair keeps its
    // single entry.
    pScene->UpdateSensors();
    EXPECT_EQ(Contacts().GetCount(), 1u);
}

TEST_F(SceneSensorContactsTest, PairsNeedAnAIControllerAndMatchingSensors) {
    Object* a = NewSensorObject(Vector3(0, 0, 0), false);
    Object* b = NewSensorObject(Vector3(0.5f, 0, 0), false);
    const u32 sa = AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    const u32 sb = AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);
    Detect({a, b});
    EXPECT_EQ(Contacts().GetCount(), 0u);  // neither has an AI controller

    b->SetFlags(b->GetFlags() | Object::kFlagHasAIController);
    // Category and mask must match crosswise.
    Sensors(a)->SetSensorCategoryBitsAt(sa, 0x1);
    Sensors(a)->SetSensorMaskBitsAt(sa, 0x2);
    // One direction passes and the other fails: b's mask 0x1 accepts a's category 0x1, but a's
    // mask 0x2 shares no bit with b's category 0x1. One matching side is not enough.
    Sensors(b)->SetSensorCategoryBitsAt(sb, 0x1);
    Sensors(b)->SetSensorMaskBitsAt(sb, 0x1);
    Detect({a, b});
    EXPECT_EQ(Contacts().GetCount(), 0u);
    // Category 0x6 contains bit 0x2, which a's mask asks for, and b's mask still accepts a's
    // category, so both directions now pass.
    Sensors(b)->SetSensorCategoryBitsAt(sb, 0x6);
    Sensors(b)->SetSensorMaskBitsAt(sb, 0x1);
    Detect({a, b});
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactBegan);
    // Detection leaves old entries in the table, so without this the counts of zero below would
    // fail on the contact just made.
    ContactsAccess::ClearContacts(*pScene);

    // Inactive sensors and sensors of another type take no part.
    Sensors(a)->SetSensorActiveAt(sa, false);
    Detect({a, b});
    EXPECT_EQ(Contacts().GetCount(), 0u);
    // Switched on again so that the changed type is the only thing keeping the next pair apart.
    Sensors(a)->SetSensorActiveAt(sa, true);
    Sensors(b)->SetSensorTypeAt(sb, static_cast<ObjectSensorType>(1));
    Detect({a, b});
    EXPECT_EQ(Contacts().GetCount(), 0u);
}

TEST_F(SceneSensorContactsTest, TouchingBoundaries) {
    // Spheres exactly touching are apart.
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    // The centres are 2 apart and the radii add up to 2. The sphere test is strict, so equality is
    // no contact.
    Object* b = NewSensorObject(Vector3(2, 0, 0), true);
    AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);
    Detect({a, b});
    EXPECT_EQ(Contacts().GetCount(), 0u);

    // A point on a box face touches a sphere of radius 0, in either order of the pair.
    Object* box = NewSensorObject(Vector3(10, 0, 0), true);
    // The box centred at x = 10 has its face at x = 11, so the point lies exactly on it, at
    // distance 0. The box test counts distance equal to radius as touching, unlike the test of two
    // spheres above.
    Object* point = NewSensorObject(Vector3(11, 0.5f, 0), false);
    AddBoxSensor(box, 3, Vector3(-1, -1, -1), Vector3(1, 1, 1));
    AddSphereSensor(point, 4, Vector3(0, 0, 0), 0.0f);
    Detect({box, point});
    EXPECT_EQ(StateOf(box, 3, point, 4), Scene::kSensorContactBegan);
    ContactsAccess::ClearContacts(*pScene);
    Detect({point, box});
    EXPECT_EQ(Contacts().GetCount(), 1u);
    ContactsAccess::ClearContacts(*pScene);
    // One thousandth beyond the face is already apart for a sphere of radius 0.
    point->GetTransform().SetTranslation(Vector3(11.001f, 0.5f, 0), kGlobalSpace);
    Detect({box, point});
    EXPECT_EQ(Contacts().GetCount(), 0u);

    // The box's rotation and scale carry the sphere test into its frame.
    box->GetTransform().SetScale(Vector3(3, 1, 1));
    // The quarter turn about z lays the box's x axis, scaled to a half length of 3, along world y.
    // The point at y = 2.9 is then inside; without the scale or the turn the box would reach only
    // to y = 1.
    box->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.5707963f), kGlobalSpace);
    point->GetTransform().SetTranslation(Vector3(10, 2.9f, 0), kGlobalSpace);
    Detect({box, point});
    EXPECT_EQ(Contacts().GetCount(), 1u);
}

// Each object carries two shapes under one sensor ID, so up to four shape pairs overlap in a
// frame, yet they share one key and one entry. Finding the pair again within the same frame must
// leave Began as it is; Continued may come only after an Age.
TEST_F(SceneSensorContactsTest, SameSensorIDsThroughSeveralShapesMakeOneContact) {
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    Object* b = NewSensorObject(Vector3(1, 0, 0), true);
    AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    AddBoxSensor(a, 1, Vector3(-1, -1, -1), Vector3(1, 1, 1));
    AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);
    AddBoxSensor(b, 2, Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Detect({a, b});
    ASSERT_EQ(Contacts().GetCount(), 1u);
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactBegan);
    ContactsAccess::Age(*pScene);
    Detect({a, b});
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactContinued);
}

TEST_F(SceneSensorContactsTest, ContactWithADestroyedObjectEndsNextFrame) {
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    Object* b = NewSensorObject(Vector3(1, 0, 0), true);
    AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);
    // The ID and key are taken now because b is destroyed below and can no longer be asked for
    // them.
    const u32 goneID = b->GetID();
    const u64 key = Scene::MakeSensorContactKey(a->GetID(), 1, goneID, 2);
    Detect({a, b});
    ContactsAccess::Age(*pScene);
    ASSERT_TRUE(pScene->RemoveObject(b, true));  // the scene's reference was the last one

    // The list from the last Detect still holds the destroyed b, and this call replaces it before
    // the contact pass runs.
    Detect({a});
    u32 index;
    ASSERT_TRUE(Contacts().SearchIndex(key, index));
    EXPECT_EQ(Contacts().GetValueAt(index), Scene::kSensorContactSeenBefore);
    EXPECT_EQ(pScene->GetObject(goneID), nullptr);  // the survivor's other object is null
    ContactsAccess::Age(*pScene);
    EXPECT_EQ(Contacts().GetCount(), 0u);
}

// Separating-axis test of two boxes given by their world corners, over the 15 candidate axes, in
// double precision: +1 overlapping by more than eps on every axis, -1 apart by more than eps on
// one, 0 too close to call.
int BruteForceOverlap(const Vector3 (&a)[8], const Vector3 (&b)[8], const Vector3 (&axesA)[3],
                      const Vector3 (&axesB)[3]) {
    // Three face axes from each box and the nine cross products of their edges make 15, enough to
    // decide whether two boxes overlap.
    Vector3 candidates[15];
    unsigned count = 0;
    for (const Vector3& axis : axesA) candidates[count++] = axis;
    for (const Vector3& axis : axesB) candidates[count++] = axis;
    for (const Vector3& u : axesA)
        for (const Vector3& v : axesB) candidates[count++] = u.Cross(v);
    // Holds the largest gap found on any axis. It starts far below any real gap, so the first axis
    // tried replaces it.
    double worstGap = -1e30;
    for (const Vector3& axis : candidates) {
        const double x = axis.x, y = axis.y, z = axis.z;
        const double length = std::sqrt(x * x + y * y + z * z);
        // Parallel edges give a cross product near zero, which has no usable direction. Skipping
        // it loses nothing, since the face axes cover that case.
        if (length < 1e-4) continue;
        double minA = 1e30, maxA = -1e30, minB = 1e30, maxB = -1e30;
        for (unsigned i = 0; i < 8; ++i) {
            // Dividing by the axis length makes the projections true distances, so that eps means
            // the same on each axis.
            const double pa = (a[i].x * x + a[i].y * y + a[i].z * z) / length;
            const double pb = (b[i].x * x + b[i].y * y + b[i].z * z) / length;
            minA = std::min(minA, pa), maxA = std::max(maxA, pa);
            minB = std::min(minB, pb), maxB = std::max(maxB, pb);
        }
        // The gap is positive when the two intervals are apart, whichever comes first, and
        // otherwise negative by the overlap. For A from 0 to 1 and B from 3 to 4 the differences
        // are 2 and -4, so the gap is 2.
        worstGap = std::max(worstGap, std::max(minB - maxA, minA - maxB));
    }
    const double eps = 1e-3;
    // A single separating axis proves the boxes apart, so the largest gap alone decides.
    return worstGap > eps ? -1 : (worstGap < -eps ? 1 : 0);
}

TEST_F(SceneSensorContactsTest, BoxContactsAgreeWithABruteForceSeparatingAxisTest) {
    // A fixed seed gives the same trials on each run, so the trial number in a failure message can
    // be found again.
    RandomGeometry random(20261214);
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    Object* b = NewSensorObject(Vector3(0, 0, 0), false);
    const u32 boxA = AddBoxSensor(a, 1, Vector3(0, 0, 0), Vector3(1, 1, 1));
    const u32 boxB = AddBoxSensor(b, 2, Vector3(0, 0, 0), Vector3(1, 1, 1));
    unsigned overlapping = 0, apart = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Object* objects[2] = {a, b};
        const u32 indices[2] = {boxA, boxB};
        Vector3 corners[2][8];
        Vector3 axes[2][3];
        for (unsigned k = 0; k < 2; ++k) {
            Transform& transform = objects[k]->GetTransform();
            const Quaternion rotation = random.Rotation();
            const Vector3 translation = random.Vector(-1.2f, 1.2f);
            Vector3 scale = random.Vector(0.4f, 2.0f);
            // About one trial in five mirrors the box, to cover negative scale.
            if (random.Uniform(0, 1) < 0.2f) scale.y = -scale.y;
            transform.SetRotation(rotation, kGlobalSpace);
            transform.SetTranslation(translation, kGlobalSpace);
            transform.SetScale(scale);
            const Vector3 min = random.Vector(-1.0f, 0.0f);
            // Each side is at least 0.2 long, so min stays below max and the box is never flat.
            const Vector3 max = min + random.Vector(0.2f, 1.5f);
            Sensors(objects[k])->SetSensorLocalBoxAt(indices[k], Box(min, max));
            const Box local(min, max);
            for (unsigned c = 0; c < 8; ++c) {
                const Vector3 p = local.GetCorner(c);
                // The corners are worked out apart from the sensor code, in the order scale,
                // rotate, translate.
                corners[k][c] =
                    Transform::RotateVector(rotation, Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z)) +
                    translation;
            }
            // The axes need only the rotation: scaling along the box's own axes does not turn
            // them, and a mirrored axis separates just as well as its opposite.
            axes[k][0] = Transform::RotateVector(rotation, Vector3(1, 0, 0));
            axes[k][1] = Transform::RotateVector(rotation, Vector3(0, 1, 0));
            axes[k][2] = Transform::RotateVector(rotation, Vector3(0, 0, 1));
        }
        const int expected = BruteForceOverlap(corners[0], corners[1], axes[0], axes[1]);
        // Within a thousandth of touching, single precision may fairly give either answer, so the
        // trial is not counted.
        if (expected == 0) continue;
        // Without this a contact from an earlier trial would stay in the table and be counted in a
        // trial where the boxes are apart.
        ContactsAccess::ClearContacts(*pScene);
        Detect({a, b});
        ASSERT_EQ(Contacts().GetCount(), expected > 0 ? 1u : 0u) << "trial " << trial;
        (expected > 0 ? overlapping : apart)++;
    }
    // Both outcomes are well represented.
    EXPECT_GT(overlapping, 500u);
    EXPECT_GT(apart, 500u);
}

// Squared distance from the point to the oriented box (centre, unit axes, half extents), in
// double precision.
double BruteForceSquaredDistance(const Vector3& point, const Vector3& center, const Vector3 (&axes)[3],
                                 const double (&half)[3]) {
    const double d[3] = {double(point.x) - center.x, double(point.y) - center.y, double(point.z) - center.z};
    double sum = 0.0;
    for (unsigned i = 0; i < 3; ++i) {
        const double along = d[0] * axes[i].x + d[1] * axes[i].y + d[2] * axes[i].z;
        const double outside = std::fabs(along) - half[i];
        // Only the part beyond the face counts, so a point inside the box gets 0. With a half
        // extent of 1 and a coordinate of 3 along the axis, this adds 2 squared, or 4.
        if (outside > 0.0) sum += outside * outside;
    }
    return sum;
}

TEST_F(SceneSensorContactsTest, BoxSphereContactsAgreeWithTheDistanceToTheWorldBox) {
    RandomGeometry random(1214);
    Object* boxObject = NewSensorObject(Vector3(0, 0, 0), true);
    Object* sphereObject = NewSensorObject(Vector3(0, 0, 0), false);
    const u32 box = AddBoxSensor(boxObject, 1, Vector3(0, 0, 0), Vector3(1, 1, 1));
    const u32 sphere = AddSphereSensor(sphereObject, 2, Vector3(0, 0, 0), 1.0f);
    unsigned touching = 0, apart = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Transform& transform = boxObject->GetTransform();
        const Quaternion rotation = random.Rotation();
        const Vector3 translation = random.Vector(-1.0f, 1.0f);
        Vector3 scale = random.Vector(0.4f, 2.0f);
        if (random.Uniform(0, 1) < 0.3f) scale.x = -scale.x;
        transform.SetRotation(rotation, kGlobalSpace);
        transform.SetTranslation(translation, kGlobalSpace);
        transform.SetScale(scale);
        const Vector3 min = random.Vector(-1.0f, 0.0f);
        const Vector3 max = min + random.Vector(0.2f, 1.5f);
        Sensors(boxObject)->SetSensorLocalBoxAt(box, Box(min, max));
        const float radius = random.Uniform(0.05f, 1.0f);
        const Vector3 center = random.Vector(-1.2f, 1.2f);
        Sensors(sphereObject)->SetSensorLocalSphereAt(sphere, Sphere(Vector3(0, 0, 0), radius));
        sphereObject->GetTransform().SetTranslation(center, kGlobalSpace);

        // The local box is rarely centred on the object's origin, so its middle must go through
        // scale, rotation and translation as well.
        const Vector3 mid = (min + max) * 0.5f;
        const Vector3 worldCenter =
            Transform::RotateVector(rotation, Vector3(mid.x * scale.x, mid.y * scale.y, mid.z * scale.z)) + translation;
        const Vector3 axes[3] = {Transform::RotateVector(rotation, Vector3(1, 0, 0)),
                                 Transform::RotateVector(rotation, Vector3(0, 1, 0)),
                                 Transform::RotateVector(rotation, Vector3(0, 0, 1))};
        // The absolute value is needed because a mirrored x scale would make the extent negative:
        // a side of 2 at scale -1.5 has a half extent of 1.5.
        const double half[3] = {std::fabs(double(max.x - min.x) * scale.x) / 2,
                                std::fabs(double(max.y - min.y) * scale.y) / 2,
                                std::fabs(double(max.z - min.z) * scale.z) / 2};
        // A negative gap means touching. A sphere centre inside the box gives minus the radius, at
        // most -0.05, so such trials are never skipped as too close.
        const double gap = std::sqrt(BruteForceSquaredDistance(center, worldCenter, axes, half)) - radius;
        if (std::fabs(gap) < 1e-3) continue;
        ContactsAccess::ClearContacts(*pScene);
        Detect({boxObject, sphereObject});
        ASSERT_EQ(Contacts().GetCount(), gap < 0 ? 1u : 0u) << "trial " << trial;
        (gap < 0 ? touching : apart)++;
    }
    EXPECT_GT(touching, 500u);
    EXPECT_GT(apart, 500u);
}

}  // namespace

// The scene frame collects the active objects that have an active sensor and runs the contact
// pass: an inactive object or one whose sensors are all off takes no part.
TEST_F(SceneSensorContactsTest, TheFrameCollectsActiveSensorObjects) {
    Object* a = NewSensorObject(Vector3(0, 0, 0), true);
    Object* b = NewSensorObject(Vector3(1.5f, 0, 0), true);
    // This sphere would overlap a just as b does, so a count of one shows that its inactive sensor
    // kept it out.
    Object* c = NewSensorObject(Vector3(-1.5f, 0, 0), true);
    AddSphereSensor(a, 1, Vector3(0, 0, 0), 1.0f);
    AddSphereSensor(b, 2, Vector3(0, 0, 0), 1.0f);
    const u32 cSensor = AddSphereSensor(c, 3, Vector3(0, 0, 0), 1.0f);
    Sensors(c)->SetSensorActiveAt(cSensor, false);
    for (Object* object : {a, b, c}) object->Update(true);

    pScene->RunOneFrame(0.02f, 1);
    // A whole frame includes aging, so the new contact is read as SeenBefore rather than Began.
    ASSERT_EQ(Contacts().GetCount(), 1u);
    EXPECT_EQ(StateOf(a, 1, b, 2), Scene::kSensorContactSeenBefore);

    // b never active: the contact ends on the next frame.
    b->SetNeverActive(true, false);
    pScene->RunOneFrame(0.02f, 2);
    EXPECT_EQ(Contacts().GetCount(), 0u);

    // Back again; clearing the scene forgets the contact.
    b->SetNeverActive(false, false);
    pScene->RunOneFrame(0.02f, 3);
    EXPECT_EQ(Contacts().GetCount(), 1u);
    pScene->Clear();
    EXPECT_EQ(Contacts().GetCount(), 0u);
}
