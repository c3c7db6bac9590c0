/*
 * Exercises the parent and child links that a group keeps: adding, inserting, moving and removing
 * children, the depth limit, and the way bounds, IDs and flags pass through the tree. A parent
 * link holds a reference to the child, so a test can release its own reference after adding and
 * leave the child to the group. Reference counts are checked around these steps, and the tests end
 * by expecting an empty factory pool, which catches a link that was not given back. Objects start
 * with the single reference of their creator.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class ObjectGroupAttributesTest : public KernelTestFixture {
protected:
    Object* NewObject(u32 type) { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, 0); }
};

TEST_F(ObjectGroupAttributesTest, CreateAndDestroyTheGroupBlock) {
    Object* group = NewObject(Object::kTypeGroup);
    EXPECT_EQ(group->GetType(), static_cast<u32>(Object::kTypeGroup));
    ASSERT_NE(group->GetGroupAttributes(), nullptr);
    EXPECT_EQ(group->GetGroupAttributes()->GetObject(), group);
    EXPECT_EQ(group->GetAttributes(Object::kTypeGroup), group->GetGroupAttributes());

    EXPECT_TRUE(group->CreateAttributes(Object::kTypeGroup, true));  // already there: unchanged
    Object* child = NewObject(Object::kTypeDummy);
    ObjectGroupAttributes* attributes = group->GetGroupAttributes();
    ASSERT_TRUE(attributes->AddSubObject(child, false, kInvalidIndex));
    EXPECT_EQ(group->GetGroupAttributes(), attributes);

    // Destroying the block lets the child go, keeping its world placement.
    child->AddRef();
    group->DestroyAttributes(Object::kTypeGroup, true);
    EXPECT_EQ(group->GetType(), 0u);
    EXPECT_EQ(group->GetGroupAttributes(), nullptr);
    EXPECT_EQ(child->GetParent(), nullptr);
    // Before the block went there were three references: the creator's, the parent link's and the
    // one just added. Losing the link leaves two, which the two releases below give back.
    EXPECT_EQ(child->GetReferenceCount(), 2u);
    child->Release();
    child->Release();
    group->Release();
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectGroupAttributesTest, AddInsertFindAndRemove) {
    Object* group = NewObject(Object::kTypeGroup);
    ObjectGroupAttributes* attributes = group->GetGroupAttributes();
    Object* a = NewObject(Object::kTypeDummy);
    Object* b = NewObject(Object::kTypeDummy);
    Object* c = NewObject(Object::kTypeDummy);

    EXPECT_TRUE(attributes->AddSubObject(a, false, kInvalidIndex));
    EXPECT_TRUE(attributes->AddSubObject(b, false, kInvalidIndex));
    EXPECT_TRUE(attributes->AddSubObject(c, false, 0));  // inserted first
    EXPECT_TRUE(attributes->AddSubObject(a, false, 0));  // already a child: nothing moves
    // Appending a and b and then inserting c at 0 gives c, a, b. The repeated add of a succeeds
    // but ignores its index; otherwise a would now be first.
    ASSERT_EQ(attributes->GetSubObjectCount(), 3u);
    EXPECT_EQ(attributes->GetSubObjectAt(0), c);
    EXPECT_EQ(attributes->GetSubObjectAt(1), a);
    EXPECT_EQ(attributes->GetSubObjectAt(2), b);
    EXPECT_EQ(attributes->FindSubObjectIndex(b), 2u);
    EXPECT_EQ(attributes->FindSubObjectIndex(group), kInvalidIndex);
    EXPECT_EQ(a->GetParent(), group);
    EXPECT_EQ(a->GetReferenceCount(), 2u);  // creator and parent link

    attributes->SetAllSubObjectsVisible(true);
    EXPECT_TRUE(b->GetFlags() & Object::kFlagVisible);
    attributes->SetAllSubObjectsVisible(false);
    EXPECT_FALSE(b->GetFlags() & Object::kFlagVisible);

    // With three children the valid indices are 0 to 2, so 3 is the first one past the end. The
    // next call fails too, since the group is not its own child.
    EXPECT_FALSE(attributes->RemoveSubObjectAt(3, true));
    EXPECT_FALSE(attributes->RemoveSubObject(group, true));
    EXPECT_TRUE(attributes->RemoveSubObject(a, false));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    // With a gone the list is c, b, so index 0 takes out c.
    EXPECT_TRUE(attributes->RemoveSubObjectAt(0, true));
    ASSERT_EQ(attributes->GetSubObjectCount(), 1u);
    EXPECT_EQ(attributes->GetSubObjectAt(0), b);

    // A child whose only reference is its parent link goes back to the factory with it.
    b->Release();
    attributes->RemoveAllSubObjects(true);
    EXPECT_EQ(attributes->GetSubObjectCount(), 0u);
    // b is left out of these releases: its last reference went with the parent link, so its
    // pointer must not be used any more.
    for (Object* object : {a, c, group}) object->Release();
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectGroupAttributesTest, RefusesItselfAndItsAncestors) {
    Object* root = NewObject(Object::kTypeGroup);
    Object* middle = NewObject(Object::kTypeGroup);
    Object* leaf = NewObject(Object::kTypeGroup);
    ASSERT_TRUE(root->GetGroupAttributes()->AddSubObject(middle, false, kInvalidIndex));
    ASSERT_TRUE(middle->GetGroupAttributes()->AddSubObject(leaf, false, kInvalidIndex));

    // The three calls offer the leaf itself, its parent and its grandparent. Accepting one would
    // close a loop, and a walk up the parents would not end.
    EXPECT_FALSE(leaf->GetGroupAttributes()->AddSubObject(leaf, false, kInvalidIndex));
    EXPECT_FALSE(leaf->GetGroupAttributes()->AddSubObject(middle, false, kInvalidIndex));
    EXPECT_FALSE(leaf->GetGroupAttributes()->AddSubObject(root, false, kInvalidIndex));
    EXPECT_EQ(leaf->GetGroupAttributes()->GetSubObjectCount(), 0u);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), root);
    // A refused add takes no reference and leaves the existing links alone, so root still has only
    // its creator's.
    EXPECT_EQ(root->GetReferenceCount(), 1u);
    for (Object* object : {leaf, middle, root}) object->Release();
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

// A script nesting 100,000 objects one under another: the chain stops at the deepest level, each
// further child refused with a warning, and the whole chain goes with its root.
TEST_F(ObjectGroupAttributesTest, NestingStopsAtTheDeepestLevelWithAWarning) {
    const u32 kMaxDepth = ObjectGroupAttributes::kMaxDepth;
    Object* root = NewObject(Object::kTypeGroup);
    Object* last = root;
    u32 refused = 0;
    for (u32 i = 0; i < 100000; ++i) {
        Object* child = NewObject(Object::kTypeGroup);
        ASSERT_NE(child, nullptr);
        if (last->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex))
            last = child;
        else
            ++refused;
        // A refused child has no parent link, so this release sends it back to the factory and the
        // pool does not grow with the refusals.
        child->Release();  // the parent link keeps an added child
    }
    // Once the chain is full, last stops advancing and each later child is tried against the same
    // deepest group. The accepted children number kMaxDepth, which at 1024 leaves 98,976 refusals.
    EXPECT_EQ(refused, 100000 - kMaxDepth);
    u32 levels = 0;
    for (const Object* up = last->GetParent(); up; up = up->GetParent()) ++levels;
    EXPECT_EQ(levels, kMaxDepth);
    ASSERT_EQ(Warnings().size(), refused);
    EXPECT_EQ(Warnings()[0], "Objects cannot be nested more than 1024 levels deep");

    // A chain goes under another only while the two together stay within the depth.
    Object* top = NewObject(Object::kTypeGroup);
    Object* bottom = top;
    for (u32 i = 0; i < 24; ++i) {
        Object* child = NewObject(Object::kTypeGroup);
        ASSERT_TRUE(bottom->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex));
        child->Release();
        bottom = child;
    }
    Object* middle = last;
    for (u32 i = 0; i < 24; ++i) middle = middle->GetParent();
    // last is 1024 levels below root, so 24 steps up is level 1000. Under it top would sit at 1001
    // and its 24 descendants would end at 1025, one too deep. Under level 999 the same chain ends
    // at exactly 1024 and is accepted.
    EXPECT_FALSE(middle->GetGroupAttributes()->AddSubObject(top, false, kInvalidIndex));
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_TRUE(middle->GetParent()->GetGroupAttributes()->AddSubObject(top, false, kInvalidIndex));
    top->Release();

    // Both chains now hang from root by parent links alone, so this one release takes down more
    // than a thousand nested objects.
    root->Release();
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectGroupAttributesTest, MovingAChildBetweenGroupsUpdatesBothLists) {
    Object* first = NewObject(Object::kTypeGroup);
    Object* second = NewObject(Object::kTypeGroup);
    Object* child = NewObject(Object::kTypeDummy);
    child->GetTransform().SetTranslation(Vector3(1, 2, 3), kGlobalSpace);
    first->GetTransform().SetTranslation(Vector3(10, 0, 0), kGlobalSpace);
    ASSERT_TRUE(first->GetGroupAttributes()->AddSubObject(child, true, kInvalidIndex));
    child->Release();  // the parent link holds the only reference now

    ASSERT_TRUE(second->GetGroupAttributes()->AddSubObject(child, true, kInvalidIndex));
    EXPECT_EQ(first->GetGroupAttributes()->GetSubObjectCount(), 0u);
    EXPECT_EQ(second->GetGroupAttributes()->FindSubObjectIndex(child), 0u);
    EXPECT_EQ(child->GetParent(), second);
    EXPECT_EQ(child->GetReferenceCount(), 1u);
    // Under first, at x = 10, the child's local x becomes -9. Keeping that local value under
    // second, at the origin, would put the child at -9; passing true keeps the global position, so
    // x stays 1.
    const Vector3 global = child->GetTransform().ComputeGlobalTranslation();
    EXPECT_NEAR(global.x, 1.0f, 1e-5f);
    EXPECT_NEAR(global.z, 3.0f, 1e-5f);

    first->Release();
    second->Release();  // takes the child with it
    EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
}

TEST_F(ObjectGroupAttributesTest, GroupBoundsUpdateAndIDsFollowTheChildren) {
    ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
    Object* group = NewObject(Object::kTypeGroup);
    Object* first = NewObject(Object::kTypeGroup);
    Object* grandchild = NewObject(Object::kTypeDummy);
    Object* second = NewObject(Object::kTypeDummy);
    first->GetTransform().SetTranslation(Vector3(4, 0, 0), kGlobalSpace);
    second->GetTransform().SetTranslation(Vector3(-4, 0, 0), kGlobalSpace);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(first, true, kInvalidIndex));
    // With false the grandchild keeps its zero local translation and so lands at x = 4 with first,
    // which is what puts the group's right edge at 4.5 below.
    ASSERT_TRUE(first->GetGroupAttributes()->AddSubObject(grandchild, false, kInvalidIndex));
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(second, true, kInvalidIndex));

    // Pre-order numbering.
    EXPECT_EQ(factory->RecursivelyAssignID(group, 10), 14u);
    EXPECT_EQ(group->GetID(), 10u);
    EXPECT_EQ(first->GetID(), 11u);
    EXPECT_EQ(grandchild->GetID(), 12u);
    EXPECT_EQ(second->GetID(), 13u);

    // A group's box is the union of its children's.
    group->Update(true);
    // A dummy's box reaches 0.5 from its centre: second at -4 gives -4.5 and the grandchild at 4
    // gives 4.5.
    EXPECT_NEAR(group->GetBoundingBox().min.x, -4.5f, 1e-5f);
    EXPECT_NEAR(group->GetBoundingBox().max.x, 4.5f, 1e-5f);

    // An unmoved group whose child moved reports the change and widens its box.
    second->GetTransform().SetTranslation(Vector3(-9, 0, 0), kGlobalSpace);
    EXPECT_TRUE(group->Update(false));
    EXPECT_NEAR(group->GetBoundingBox().min.x, -9.5f, 1e-5f);
    // The change is reported once; with nothing moved since, the next update returns false.
    EXPECT_FALSE(group->Update(false));

    // Invalidation reaches every descendant; UpdateBoundingVolumes brings them back.
    group->InvalidateBoundingVolumesInternal(false, true);
    EXPECT_TRUE(grandchild->GetState() & Object::kStateBoundingVolumesOutOfDate);
    group->UpdateBoundingVolumes();
    EXPECT_FALSE(grandchild->GetState() & Object::kStateBoundingVolumesOutOfDate);
    EXPECT_FALSE(group->GetState() & Object::kStateBoundingVolumesOutOfDate);

    group->SetNeverActive(true, true);
    EXPECT_TRUE(grandchild->GetFlags() & Object::kFlagNeverActive);
    // The second argument decides whether descendants follow. This call clears the group alone, so
    // second keeps the flag that the recursive call gave it.
    group->SetNeverActive(false, false);
    EXPECT_FALSE(group->GetFlags() & Object::kFlagNeverActive);
    EXPECT_TRUE(second->GetFlags() & Object::kFlagNeverActive);

    for (Object* object : {grandchild, second, first}) object->Release();
    group->Release();
    EXPECT_EQ(factory->GetPoolUsedCount(), 0u);
}

}  // namespace
