/*
 * Checks how a collider block decides whether its scene geometry is enabled, and how its two flags
 * are saved, loaded and copied. The flags say when geometry must be off; the state holds the
 * resulting enabled bit. In a scene, the flag setters, the activation callbacks and Copy work the
 * state out again, while Load changes the flags alone. Outside a scene the state stays as it was,
 * so several tests compare a collider in pScene with one left out of it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "tests/support/AttributeTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

namespace {

const u32 kEnabled = ObjectColliderAttributes::kStateEnabled;
const u32 kDisableWhenInactive = ObjectColliderAttributes::kFlagDisableWhenObjectInactive;
const u32 kAlwaysDisabled = ObjectColliderAttributes::kFlagAlwaysDisabled;

class ObjectColliderAttributesTest : public AttributeTestFixture {
protected:
    // Out of a scene the block takes flag changes but its state does not move, so the argument
    // decides which of the two behaviours a test sees.
    ObjectColliderAttributes* NewCollider(bool inScene) {
        ObjectColliderAttributes* collider = NewBlock<ObjectColliderAttributes>(Object::kTypeCollider);
        if (inScene) {
            EXPECT_TRUE(pScene->AddObject(collider->GetObject(), true));
        }
        return collider;
    }
    // Stands in for an activity change: the object's active bit is written first and the callback
    // is called by hand after it. The order matters because the rules look at the object's
    // activity. The callback runs even when the bit already had that value.
    static void SetActive(ObjectColliderAttributes* collider, bool active) {
        Object* object = collider->GetObject();
        const u32 state = object->GetState();
        object->SetState(active ? state | Object::kStateActive : state & ~Object::kStateActive);
        if (active)
            collider->OnObjectActivate();
        else
            collider->OnObjectDeactivate();
    }
};

TEST_F(ObjectColliderAttributesTest, NewColliderIsEnabledWithoutGeometry) {
    ObjectColliderAttributes* collider = NewCollider(false);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetObject()->GetType(), static_cast<u32>(Object::kTypeCollider));
    EXPECT_EQ(collider->GetFlags(), 0u);
    EXPECT_EQ(collider->GetState(), kEnabled);
    EXPECT_EQ(collider->GetSceneStaticGeomIDCount(), 0u);
    // Filled with non-zero corners, so that the zeros below prove ComputeBoundingBox wrote to it.
    Box box(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(collider->ComputeBoundingBox(box));
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));
}

// The list alone, out of a scene: in a scene each identifier stands for a reference on the object
// that the scene's dynamics world gives back when it removes the object's geometry.
TEST_F(ObjectColliderAttributesTest, HandlesAreListedOnceInOrder) {
    ObjectColliderAttributes* collider = NewCollider(false);
    EXPECT_TRUE(collider->AddSceneStaticGeomID(7));
    EXPECT_TRUE(collider->AddSceneStaticGeomID(3));
    // A repeated identifier is refused and leaves the list as it was.
    EXPECT_FALSE(collider->AddSceneStaticGeomID(7));
    EXPECT_TRUE(collider->AddSceneStaticGeomID(9));
    collider->RemoveSceneStaticGeomID(3);
    // Removing an identifier that is not listed does nothing. After 7, 3 and 9 go in and 3 comes
    // out, 7 and 9 remain in that order.
    collider->RemoveSceneStaticGeomID(42);
    ASSERT_EQ(collider->GetSceneStaticGeomIDCount(), 2u);
    EXPECT_EQ(collider->GetSceneStaticGeomIDAt(0), 7ul);
    EXPECT_EQ(collider->GetSceneStaticGeomIDAt(1), 9ul);
}

// The geometry is off if the collider is always disabled, or if it disables with the object and
// the object is inactive; otherwise it is on. Each collider below takes one path through that
// rule, with the calls in an order that shows neither flag forgets the other.
TEST_F(ObjectColliderAttributesTest, EnableRulesInAScene) {
    // Always disabled wins over activation and deactivation.
    ObjectColliderAttributes* always = NewCollider(true);
    always->SetDisableWhenObjectInactive(true);
    always->SetAlwaysDisabled(true);
    EXPECT_EQ(always->GetFlags(), kDisableWhenInactive | kAlwaysDisabled);
    EXPECT_EQ(always->GetState(), 0u);
    SetActive(always, true);
    EXPECT_EQ(always->GetState(), 0u);
    SetActive(always, false);
    SetActive(always, true);
    EXPECT_EQ(always->GetState(), 0u);
    always->SetDisableWhenObjectInactive(false);  // still always disabled
    EXPECT_EQ(always->GetState(), 0u);
    // The object was last made active and the other flag is already clear, so nothing holds the
    // geometry off any more.
    always->SetAlwaysDisabled(false);
    EXPECT_EQ(always->GetState(), kEnabled);

    // Disabled while inactive: follows the object's activity.
    ObjectColliderAttributes* follower = NewCollider(true);
    follower->SetDisableWhenObjectInactive(true);
    EXPECT_EQ(follower->GetState(), kEnabled);  // the object is active
    SetActive(follower, false);
    EXPECT_EQ(follower->GetState(), 0u);
    SetActive(follower, true);
    EXPECT_EQ(follower->GetState(), kEnabled);

    // Clearing always-disabled on an inactive object that disables when inactive keeps it off.
    ObjectColliderAttributes* inactive = NewCollider(true);
    inactive->SetAlwaysDisabled(true);
    inactive->SetDisableWhenObjectInactive(true);
    SetActive(inactive, false);
    inactive->SetAlwaysDisabled(false);
    EXPECT_EQ(inactive->GetState(), 0u);
    // Turning the rule off while inactive enables the geometry.
    inactive->SetDisableWhenObjectInactive(false);
    EXPECT_EQ(inactive->GetState(), kEnabled);
    // Setting the rule on an inactive object disables it at once.
    inactive->SetDisableWhenObjectInactive(true);
    EXPECT_EQ(inactive->GetState(), 0u);

    // Without the rule, activity changes nothing.
    ObjectColliderAttributes* plain = NewCollider(true);
    SetActive(plain, false);
    EXPECT_EQ(plain->GetState(), kEnabled);

    // The direct switch records the request once the object is in a scene.
    plain->EnableSceneStaticGeoms(false);
    EXPECT_EQ(plain->GetState(), 0u);
    plain->EnableSceneStaticGeoms(true);
    EXPECT_EQ(plain->GetState(), kEnabled);
}

TEST_F(ObjectColliderAttributesTest, OutsideASceneOnlyTheFlagsChange) {
    ObjectColliderAttributes* collider = NewCollider(false);
    collider->SetAlwaysDisabled(true);
    // Neither this request nor the flag changes around it are kept as state, so the collider still
    // reads as enabled at the end.
    collider->EnableSceneStaticGeoms(false);
    SetActive(collider, false);
    collider->SetDisableWhenObjectInactive(true);
    EXPECT_EQ(collider->GetFlags(), kDisableWhenInactive | kAlwaysDisabled);
    EXPECT_EQ(collider->GetState(), kEnabled);

    // Entering a scene applies nothing by itself; the next change does.
    ASSERT_TRUE(pScene->AddObject(collider->GetObject(), true));
    EXPECT_EQ(collider->GetState(), kEnabled);
    // The activation callback is the next change: it finds the always-disabled flag set and turns
    // the state off, although the object has become active.
    SetActive(collider, true);
    EXPECT_EQ(collider->GetState(), 0u);
}

TEST_F(ObjectColliderAttributesTest, RecordsAtTheVersionGate) {
    MemoryRecordFile& file = oFile;
    ObjectColliderAttributes* old = NewCollider(true);
    // Version 42 has no flags in its section, so the load must leave them at 0 and stop at the
    // section's end, without reading the marker behind it as flags.
    file.Load(SectionThenMarker(RecordBytes()));
    ASSERT_TRUE(old->Load(file.Get(), 42));
    EXPECT_EQ(old->GetFlags(), 0u);
    EXPECT_TRUE(AtSectionEnd(file));

    // Version 43 on: the flags as stored, state untouched.
    ObjectColliderAttributes* loaded = NewCollider(true);
    file.Load(RecordBytes().Section(RecordBytes().U32(kAlwaysDisabled | kDisableWhenInactive)).Get());
    ASSERT_TRUE(loaded->Load(file.Get(), 43));
    EXPECT_EQ(loaded->GetFlags(), kAlwaysDisabled | kDisableWhenInactive);
    // Loading into a scene does not apply the rules: the always-disabled flag is set, yet the
    // state still says enabled.
    EXPECT_EQ(loaded->GetState(), kEnabled);

    const std::vector<u8> saved = SaveBytes(*loaded);
    EXPECT_EQ(saved, RecordBytes().Section(RecordBytes().U32(kAlwaysDisabled | kDisableWhenInactive)).Get());
    ObjectColliderAttributes* reloaded = NewCollider(false);
    file.Load(saved);
    ASSERT_TRUE(reloaded->Load(file.Get(), 52));
    // Saving what was loaded must give the same bytes, so nothing is lost or added on the way.
    EXPECT_EQ(SaveBytes(*reloaded), saved);

    // A truncated section reads what is there.
    ObjectColliderAttributes* truncated = NewCollider(false);
    // The section announces 4 bytes but only the 2 follows. The bytes that are not there count as
    // zero, which gives the flag value 2.
    file.Load({4, 0, 0, 0, 2});
    EXPECT_TRUE(truncated->Load(file.Get(), 52));
    EXPECT_EQ(truncated->GetFlags(), kAlwaysDisabled);
}

TEST_F(ObjectColliderAttributesTest, CopyAppliesTheSourceRules) {
    ObjectColliderAttributes* source = NewCollider(false);
    // The source is outside any scene, so its own state stays enabled. When the target turns off,
    // that comes from applying the copied flags, not from copying a state.
    source->SetDisableWhenObjectInactive(true);
    source->SetAlwaysDisabled(true);
    ObjectColliderAttributes* target = NewCollider(true);
    ASSERT_TRUE(target->Copy(source->GetObject()));
    EXPECT_EQ(target->GetFlags(), kDisableWhenInactive | kAlwaysDisabled);
    EXPECT_EQ(target->GetState(), 0u);

    source->SetAlwaysDisabled(false);
    source->SetDisableWhenObjectInactive(false);
    // Copying cleared flags is applied at once too, and switches the target back on.
    ASSERT_TRUE(target->Copy(source->GetObject()));
    EXPECT_EQ(target->GetFlags(), 0u);
    EXPECT_EQ(target->GetState(), kEnabled);
}

}  // namespace
