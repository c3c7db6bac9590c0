/*
 * Exercises how a scene registers, numbers, tags and removes objects, and checks along the way who
 * still holds a reference to them. The fixture makes a temporary scene for the running test;
 * objects come either from the kernel's factory, with a reference the test must give back, or from
 * the scene itself, with none for the caller. The tests pass them through AddObject, RestoreObject
 * and the removal calls, then read back IDs, order, counts and caches. Tear-down releases the
 * scene and expects an empty object pool, so a reference forgotten in a test body fails there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

class SceneObjectRegistryTest : public KernelTestFixture {
protected:
    // The base fixture is set up before the scene factory is used and torn down after the pool has
    // been counted, so the kernel calls of this class lie between the two.
    void SetUp() override {
        KernelTestFixture::SetUp();
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, which
        // is why the pointer is checked for null there.
        ASSERT_NE(pScene, nullptr);
    }
    void TearDown() override {
        if (pScene) pScene->Release();
        // Every object went back to the factory with the scene.
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
        KernelTestFixture::TearDown();
    }
    // The caller owns one reference to the result and must release it, even after the scene has
    // taken its own. An id of 0 stands for an object that has not been numbered yet.
    static Object* NewObject(u32 type, u32 id = 0) {
        return Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, id);
    }
    // Looks for the whole message, not for a part of it. Warnings pile up until a test clears
    // them, so a match may stem from an earlier call in the same test.
    bool HasWarning(const char* text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
    Scene* pScene = nullptr;
};

// The steps build on one counter: 1 goes to unnamed, 2 to saved, 3 is lost to the collision with
// squatter and 4 goes to late. Inserting or reordering an addition shifts the numbers expected
// further down.
TEST_F(SceneObjectRegistryTest, IdentifierRules) {
    // ID 0 kept as it is is refused; generated it becomes the next scene ID.
    Object* unnamed = NewObject(Object::kTypeDummy);
    EXPECT_FALSE(pScene->AddObject(unnamed, false));
    EXPECT_TRUE(HasWarning("Skipping object with invalid ID"));
    EXPECT_EQ(pScene->GetObjectCount(), 0u);
    // The refused object can be offered again, since the failed call left it outside the scene.
    // The count of 2 below is the test's reference plus the scene's.
    EXPECT_TRUE(pScene->AddObject(unnamed, true));
    EXPECT_EQ(unnamed->GetID(), 1u);
    EXPECT_EQ(unnamed->GetScene(), pScene);
    EXPECT_EQ(unnamed->GetReferenceCount(), 2u);

    // A saved ID is replaced by AddObject and kept by RestoreObject, which fails on a duplicate.
    Object* saved = NewObject(Object::kTypeDummy, 7);
    // Without a second argument the scene numbers the object itself, so 7 gives way to 2. That
    // leaves 7 free for the restored object that follows.
    EXPECT_TRUE(pScene->AddObject(saved));
    EXPECT_EQ(saved->GetID(), 2u);
    Object* restored = NewObject(Object::kTypeDummy, 7);
    EXPECT_TRUE(pScene->RestoreObject(restored));
    Object* duplicate = NewObject(Object::kTypeDummy, 7);
    // The warning about the invalid ID is still recorded from the first step. Clearing it lets the
    // empty list below prove that the duplicate is turned down silently.
    Warnings().clear();
    EXPECT_FALSE(pScene->RestoreObject(duplicate));
    EXPECT_TRUE(Warnings().empty());
    // A failed restore must leave no trace on the object: no scene pointer, and just the reference
    // that the test holds.
    EXPECT_EQ(duplicate->GetScene(), nullptr);
    EXPECT_EQ(duplicate->GetReferenceCount(), 1u);

    // Runtime IDs are kept and sort after the scene IDs.
    Object* runtime = NewObject(Object::kTypeDummy, 0x80000008u);
    // The same call that renumbered 7 leaves this ID alone, because its top bit marks it as a
    // runtime ID.
    EXPECT_TRUE(pScene->AddObject(runtime));
    EXPECT_EQ(runtime->GetID(), 0x80000008u);
    // The order is now 1, 2, 7, 0x80000008. Compared as signed numbers the runtime ID would be
    // negative and come first, so both ends of the list are checked.
    EXPECT_EQ(pScene->GetObjectAt(pScene->GetObjectCount() - 1), runtime);
    EXPECT_EQ(pScene->GetObjectAt(0), unnamed);

    // When the next ID is taken the addition fails silently and the counter still advances.
    EXPECT_EQ(pScene->GetNextObjectID(), 3u);
    Object* squatter = NewObject(Object::kTypeDummy, 3);
    EXPECT_TRUE(pScene->RestoreObject(squatter));
    Object* late = NewObject(Object::kTypeDummy);
    // Both calls are the same, but the first draws 3, which squatter holds, and the second draws
    // 4. If a failed addition did not advance the counter, the object could never get in.
    EXPECT_FALSE(pScene->AddObject(late, true));
    EXPECT_TRUE(pScene->AddObject(late, true));
    EXPECT_EQ(late->GetID(), 4u);

    // The next ID follows the largest registered ID, compared unsigned.
    pScene->ComputeNextValidObjectID();
    // The largest ID is the runtime one, 0x80000008, and the next is one more. With it removed the
    // largest is 7, which gives 8 below, although the counter itself had handed out no more than
    // 4.
    EXPECT_EQ(pScene->GetNextObjectID(), 0x80000009u);
    EXPECT_TRUE(pScene->RemoveObject(runtime, true));
    pScene->ComputeNextValidObjectID();
    EXPECT_EQ(pScene->GetNextObjectID(), 8u);
    pScene->RemoveAllObjects();
    // Removing everything resets the counter by itself. The recomputation that follows covers the
    // empty scene, where there is no largest ID to start from and the result must again be 1.
    EXPECT_EQ(pScene->GetNextObjectID(), 1u);
    pScene->ComputeNextValidObjectID();
    EXPECT_EQ(pScene->GetNextObjectID(), 1u);

    // The scene has already dropped its references, so these calls give back the last ones.
    // Without them the pool count in TearDown would not be zero.
    for (Object* object : {unnamed, saved, restored, duplicate, runtime, squatter, late}) object->Release();
}

TEST_F(SceneObjectRegistryTest, CreateObjectLeavesTheSceneTheOnlyReference) {
    // The factory's reference has been handed over to the scene, so the test must not release this
    // object; it goes when the scene does.
    Object* group = pScene->CreateObject(Object::kTypeGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetReferenceCount(), 1u);
    EXPECT_EQ(group->GetID(), 1u);
    EXPECT_EQ(pScene->GetObject(1), group);
    EXPECT_EQ(pScene->GetObject(2), nullptr);
}

// Membership in a group and registration in a scene are separate states that influence each other.
// The test follows both for a group within a group.
TEST_F(SceneObjectRegistryTest, GroupsEnterAndLeaveWithTheirMembers) {
    Object* group = NewObject(Object::kTypeGroup);
    Object* member = NewObject(Object::kTypeGroup);
    Object* inner = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(member, false, kInvalidIndex));
    ASSERT_TRUE(member->GetGroupAttributes()->AddSubObject(inner, false, kInvalidIndex));
    // The tree was built outside the scene, so this one call registers three objects. A group is
    // numbered before its members: group gets 1, member 2 and inner 3.
    ASSERT_TRUE(pScene->AddObject(group));
    EXPECT_EQ(pScene->GetObjectCount(), 3u);
    EXPECT_EQ(member->GetID(), 2u);
    EXPECT_EQ(inner->GetScene(), pScene);

    // A child added to a registered group follows it into the scene, and out when it is moved
    // to a group outside any scene.
    Object* late = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(late, false, kInvalidIndex));
    EXPECT_EQ(late->GetScene(), pScene);
    EXPECT_EQ(late->GetID(), 4u);
    Object* outside = NewObject(Object::kTypeGroup);
    // An object has one parent at a time, so joining the new group takes late out of the old one.
    // As outside has no scene, late also loses its registration, and ID 4 no longer finds
    // anything.
    ASSERT_TRUE(outside->GetGroupAttributes()->AddSubObject(late, false, kInvalidIndex));
    EXPECT_EQ(late->GetScene(), nullptr);
    EXPECT_EQ(pScene->GetObject(4), nullptr);
    EXPECT_EQ(group->GetGroupAttributes()->FindSubObjectIndex(late), kInvalidIndex);

    // Non-recursive removal lets the members go and keeps them registered.
    EXPECT_TRUE(pScene->RemoveObject(member, false));
    EXPECT_EQ(inner->GetParent(), nullptr);
    EXPECT_EQ(inner->GetScene(), pScene);
    EXPECT_EQ(member->GetScene(), nullptr);
    EXPECT_EQ(member->GetParent(), group);
    // Recursive removal takes the members along.
    EXPECT_TRUE(pScene->RemoveObject(group, true));
    EXPECT_EQ(member->GetScene(), nullptr);
    EXPECT_EQ(pScene->GetObjectCount(), 1u);
    EXPECT_EQ(pScene->GetObjectAt(0), inner);

    for (Object* object : {group, member, inner, late, outside}) object->Release();
}

// After a refusal the tests look at the counts, the scene pointers and the cache of groups,
// because a half-done operation would show in one of them even if the return value is right.
TEST_F(SceneObjectRegistryTest, BadInputIsRefusedWithoutDamage) {
    Object* group = pScene->CreateObject(Object::kTypeGroup);
    // A group inside itself would make a cycle that recursive calls could not leave. The reference
    // count of 1 shows that the attempt took no reference either.
    EXPECT_FALSE(group->GetGroupAttributes()->AddSubObject(group, false, kInvalidIndex));
    EXPECT_EQ(group->GetParent(), nullptr);
    EXPECT_EQ(group->GetReferenceCount(), 1u);

    // An object that is not registered, with no ID or with an ID that names another object here.
    EXPECT_FALSE(pScene->RemoveObject(nullptr, true));
    Object* stranger = NewObject(Object::kTypeDummy);
    EXPECT_FALSE(pScene->RemoveObject(stranger, true));
    EXPECT_TRUE(HasWarning("Trying to remove an object which is not in the scene (ID:0)"));
    Scene* other = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    Object* foreign = other->CreateObject(Object::kTypeGroup);
    // Both scenes started counting at 1, so the two groups share an ID. A removal that trusted the
    // ID alone would take out group in place of foreign, so the scene has to compare the object as
    // well.
    ASSERT_EQ(foreign->GetID(), group->GetID());
    EXPECT_FALSE(pScene->RemoveObject(foreign, true));
    EXPECT_EQ(foreign->GetScene(), other);
    EXPECT_EQ(pScene->GetObject(1), group);
    EXPECT_EQ(group->GetScene(), pScene);

    // An object registered here or in another scene cannot be registered a second time.
    EXPECT_FALSE(pScene->AddObject(group, true));
    EXPECT_FALSE(pScene->AddObject(foreign, true));
    EXPECT_EQ(pScene->GetObjectCount(), 1u);
    EXPECT_EQ(foreign->GetReferenceCount(), 1u);
    // A refused addition that had already entered the cache would leave a count of 2 here.
    EXPECT_EQ(pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kGroups).GetCount(), 1u);

    // A group adopting an object of another scene moves it over.
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(foreign, false, kInvalidIndex));
    EXPECT_EQ(foreign->GetScene(), pScene);
    EXPECT_EQ(other->GetObjectCount(), 0u);
    EXPECT_EQ(other->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kGroups).GetCount(), 0u);
    EXPECT_EQ(pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kGroups).GetCount(), 2u);

    // Foreign is not released, since it came from CreateObject and the test has no reference to
    // it. The second scene does belong to the test and has to go before the pool is counted.
    stranger->Release();
    other->Release();
}

// The counts of five trace the rule: 2 for test and scene, 3 with a tag however often it is set or
// replaced, and 1 once the object has been removed.
TEST_F(SceneObjectRegistryTest, TagsHoldOneReference) {
    Object* five = NewObject(Object::kTypeDummy, 5);
    Object* six = NewObject(Object::kTypeDummy, 6);
    ASSERT_TRUE(pScene->RestoreObject(five));
    ASSERT_TRUE(pScene->RestoreObject(six));
    EXPECT_EQ(five->GetReferenceCount(), 2u);

    EXPECT_TRUE(pScene->AddObjectTag("door", 5));
    // Giving an object the tag it already has succeeds and takes no second reference. The same tag
    // for another object is refused, as is a tag for the unregistered ID 99.
    EXPECT_TRUE(pScene->AddObjectTag("door", 5));
    EXPECT_EQ(five->GetReferenceCount(), 3u);
    EXPECT_FALSE(pScene->AddObjectTag("door", 6));
    EXPECT_TRUE(HasWarning("Tag 'door' already in use"));
    EXPECT_FALSE(pScene->AddObjectTag("ghost", 99));
    EXPECT_EQ(pScene->GetObjectTagCount(), 1u);

    // A second tag replaces the first and keeps the count.
    EXPECT_TRUE(pScene->AddObjectTag("gate", 5));
    EXPECT_EQ(five->GetReferenceCount(), 3u);
    EXPECT_EQ(pScene->GetTaggedObject("door"), nullptr);
    EXPECT_EQ(pScene->GetTaggedObject("gate"), five);
    ASSERT_NE(pScene->GetObjectTag(five), nullptr);
    EXPECT_TRUE(*pScene->GetObjectTag(five) == String("gate"));

    // An unknown tag is ignored. Removing a real one drops its reference, so six goes from 3 back
    // to 2 and stays registered.
    pScene->RemoveObjectTag("unknown");
    EXPECT_TRUE(pScene->AddObjectTag("lamp", 6));
    pScene->RemoveObjectTag("lamp");
    EXPECT_EQ(six->GetReferenceCount(), 2u);
    EXPECT_EQ(pScene->GetObjectTag(six), nullptr);

    // Removing a tagged object drops the tag's reference and the scene's.
    EXPECT_TRUE(pScene->RemoveObject(five, true));
    EXPECT_EQ(five->GetReferenceCount(), 1u);
    EXPECT_EQ(pScene->GetObjectTagCount(), 0u);

    // Removing everything drops the tags too.
    EXPECT_TRUE(pScene->AddObjectTag("lamp", 6));
    // Six goes from 3 to 1 in one call, which shows that the tag's reference is given back along
    // with the scene's.
    pScene->RemoveAllObjects();
    EXPECT_EQ(six->GetReferenceCount(), 1u);
    EXPECT_EQ(pScene->GetObjectTagCount(), 0u);
    five->Release();
    six->Release();
}

// Registration numbers the objects 1 to 5, with the runtime object keeping 0x80000001. The removal
// takes 1 and 2, the temporary root and its member, and the runtime object, which needs no flag. A
// temporary object under a permanent parent stays.
TEST_F(SceneObjectRegistryTest, RemoveAllTemporaryObjectsTakesRootsAndTheirMembers) {
    Object* temporaryGroup = NewObject(Object::kTypeGroup);
    temporaryGroup->SetFlags(Object::kFlagTemporary);
    Object* itsMember = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(temporaryGroup->GetGroupAttributes()->AddSubObject(itsMember, false, kInvalidIndex));
    Object* permanentGroup = NewObject(Object::kTypeGroup);
    Object* temporaryMember = NewObject(Object::kTypeDummy);
    temporaryMember->SetFlags(Object::kFlagTemporary);
    ASSERT_TRUE(permanentGroup->GetGroupAttributes()->AddSubObject(temporaryMember, false, kInvalidIndex));
    Object* runtime = NewObject(Object::kTypeDummy, 0x80000001u);
    Object* plain = NewObject(Object::kTypeDummy);
    for (Object* object : {temporaryGroup, permanentGroup, runtime, plain}) {
        ASSERT_TRUE(pScene->AddObject(object));
        // From here on the scene and the parent groups keep the objects alive. Those removed below
        // are gone afterwards, so their pointers must not be used after the removal.
        object->Release();
    }
    itsMember->Release();
    temporaryMember->Release();
    ASSERT_EQ(pScene->GetObjectCount(), 6u);

    EXPECT_TRUE(pScene->RemoveAllTemporaryObjects());
    ASSERT_EQ(pScene->GetObjectCount(), 3u);
    EXPECT_EQ(pScene->GetObjectAt(0), permanentGroup);
    EXPECT_EQ(pScene->GetObjectAt(1), temporaryMember);
    EXPECT_EQ(pScene->GetObjectAt(2), plain);
}

// Both removal calls need a list of what to remove before they change anything. If that list
// cannot be allocated they must return false with objects, tags and caches as they were.
TEST_F(SceneObjectRegistryTest, RemovalWithoutMemoryForItsListChangesNothing) {
    Object* group = NewObject(Object::kTypeGroup);
    Object* member = NewObject(Object::kTypeShape);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(member, false, kInvalidIndex));
    group->SetFlags(Object::kFlagTemporary);
    ASSERT_TRUE(pScene->AddObject(group));
    ASSERT_TRUE(pScene->AddObjectTag("crate", member->GetID()));
    group->Release();
    member->Release();
    {
        // The scope ends the failing allocations before the checks and before the later additions,
        // which need memory.
        FailingAllocator failing;
        EXPECT_FALSE(pScene->RemoveObject(group, true));
        EXPECT_FALSE(pScene->RemoveAllTemporaryObjects());
    }
    EXPECT_TRUE(HasWarning("Not enough memory to remove objects from the scene"));
    EXPECT_EQ(pScene->GetObjectCount(), 2u);
    EXPECT_EQ(pScene->GetTaggedObject("crate"), member);
    EXPECT_EQ(member->GetScene(), pScene);
    EXPECT_EQ(pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes).GetCount(), 1u);

    // The tags of the group and its member go with them, and the references they held; other
    // tags stay.
    Object* kept = NewObject(Object::kTypeShape);
    ASSERT_TRUE(pScene->AddObject(kept));
    ASSERT_TRUE(pScene->AddObjectTag("box", group->GetID()));
    ASSERT_TRUE(pScene->AddObjectTag("keep", kept->GetID()));
    // These references let the test inspect both objects once the scene has dropped them; without
    // them the count checks would read destroyed objects.
    group->AddRef();
    member->AddRef();
    EXPECT_TRUE(pScene->RemoveAllTemporaryObjects());
    EXPECT_EQ(pScene->GetObjectCount(), 1u);
    EXPECT_EQ(pScene->GetObjectTagCount(), 1u);
    EXPECT_EQ(pScene->GetTaggedObject("keep"), kept);
    EXPECT_EQ(pScene->GetObjectTag(group), nullptr);
    EXPECT_EQ(pScene->GetObjectTag(member), nullptr);
    EXPECT_EQ(group->GetReferenceCount(), 1u);
    EXPECT_EQ(member->GetReferenceCount(), 2u);  // its group's and ours
    // The count was also 1 before, but then it stood for member. Now member has left the cache and
    // kept has taken its place.
    EXPECT_EQ(pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kShapes).GetCount(), 1u);
    group->Release();
    member->Release();
    kept->Release();
}

TEST_F(SceneObjectRegistryTest, ActiveCameraAndDistanceClippingOnEntry) {
    Object* camera = pScene->CreateObject(Object::kTypeDummy);
    // The camera has to be set before the objects enter, because their distance to it decides
    // their opacity on entry. Being active adds a reference to the one held by registration.
    pScene->SetActiveCamera(camera);
    EXPECT_EQ(camera->GetReferenceCount(), 2u);

    // A clipped object entering the scene completes its fade at once.
    Object* far = NewObject(Object::kTypeGroup);
    far->SetFlags(Object::kFlagDistanceClipping);
    far->GetTransform().SetTranslation(Vector3(0, 0, 200), kGlobalSpace);
    Object* near = NewObject(Object::kTypeGroup);
    near->SetFlags(Object::kFlagDistanceClipping);
    near->GetTransform().SetTranslation(Vector3(0, 0, 50), kGlobalSpace);
    ASSERT_TRUE(pScene->AddObject(far));
    ASSERT_TRUE(pScene->AddObject(near));
    // The opacity is read without an update in between, so an exact 0 or 1 shows that no gradual
    // fade is pending.
    EXPECT_EQ(far->GetClippingOpacity(), 0.0f);
    EXPECT_EQ(near->GetClippingOpacity(), 1.0f);

    // A new camera does the same for the registered objects.
    Object* moved = pScene->CreateObject(Object::kTypeDummy);
    moved->GetTransform().SetTranslation(Vector3(0, 0, 200), kGlobalSpace);
    // Seen from z = 200, far is at distance 0 and near at 150, so the two swap visibility. The old
    // camera loses the reference that being active gave it.
    pScene->SetActiveCamera(moved);
    EXPECT_EQ(camera->GetReferenceCount(), 1u);
    EXPECT_EQ(far->GetClippingOpacity(), 1.0f);
    EXPECT_EQ(near->GetClippingOpacity(), 0.0f);
    far->Release();
    near->Release();
}

TEST_F(SceneObjectRegistryTest, PlayersAndActivationZones) {
    pScene->AddPlayer(3);
    // Players form a set: adding 3 twice counts once, and a single removal takes it out again.
    pScene->AddPlayer(3);
    pScene->AddPlayer(1);
    EXPECT_EQ(pScene->GetPlayerCount(), 2u);
    pScene->RemovePlayer(3);
    EXPECT_FALSE(pScene->HasPlayer(3));
    EXPECT_TRUE(pScene->HasPlayer(1));
    pScene->RemoveAllPlayers();
    EXPECT_EQ(pScene->GetPlayerCount(), 0u);

    EXPECT_TRUE(pScene->CreateActivationZone("hall", Vector3(0, 0, 0), Vector3(1, 1, 1)));
    EXPECT_TRUE(pScene->GetActivationZoneEnabled("hall"));
    pScene->SetActivationZoneEnabled("hall", false);
    pScene->SetActivationZoneMax("hall", Vector3(5, 5, 5));
    // An existing name is refused and the zone keeps its corners and its state.
    EXPECT_FALSE(pScene->CreateActivationZone("hall", Vector3(-9, -9, -9), Vector3(9, 9, 9)));
    const Scene::ActivationZone* hall = pScene->GetActivationZone("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->vMin.x, 0.0f);
    EXPECT_EQ(hall->vMax.x, 5.0f);
    EXPECT_FALSE(pScene->GetActivationZoneEnabled("hall"));

    // Corners are stored as given; unknown names are ignored.
    EXPECT_TRUE(pScene->CreateActivationZone("yard", Vector3(2, 2, 2), Vector3(1, 1, 1)));
    pScene->SetActivationZoneMin("yard", Vector3(3, 3, 3));
    EXPECT_EQ(pScene->GetActivationZone("yard")->vMin.y, 3.0f);
    pScene->SetActivationZoneEnabled("nowhere", true);
    pScene->SetActivationZoneMin("nowhere", Vector3(3, 3, 3));
    // The setters did not create a zone under the unknown name. The query answers false for it,
    // just as it does for a disabled zone.
    EXPECT_FALSE(pScene->GetActivationZoneEnabled("nowhere"));
    // Shorter names come first.
    ASSERT_EQ(pScene->GetActivationZoneCount(), 2u);
    EXPECT_TRUE(pScene->GetActivationZoneNameAt(0) == String("hall"));
    pScene->DestroyActivationZone("hall");
    pScene->DestroyActivationZone("nowhere");
    EXPECT_EQ(pScene->GetActivationZoneCount(), 1u);
    pScene->DestroyAllActivationZones();
    EXPECT_EQ(pScene->GetActivationZoneCount(), 0u);
}

// The source has two members and the target one, so the helpers have to stop at the shorter list.
// SourceB has no partner, and its tag is not carried over.
TEST_F(SceneObjectRegistryTest, HierarchyHelpersPairMembersByPosition) {
    Object* source = NewObject(Object::kTypeGroup);
    Object* sourceA = NewObject(Object::kTypeDummy);
    Object* sourceB = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(source->GetGroupAttributes()->AddSubObject(sourceA, false, kInvalidIndex));
    ASSERT_TRUE(source->GetGroupAttributes()->AddSubObject(sourceB, false, kInvalidIndex));
    ASSERT_TRUE(pScene->AddObject(source));
    ASSERT_TRUE(pScene->AddObjectTag("a", sourceA->GetID()));
    ASSERT_TRUE(pScene->AddObjectTag("b", sourceB->GetID()));

    Scene* copyScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    Object* target = NewObject(Object::kTypeGroup);
    Object* targetA = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(target->GetGroupAttributes()->AddSubObject(targetA, false, kInvalidIndex));
    // The IDs are copied while the target is outside a scene, and RestoreObject then keeps them.
    // They equal the source's, so the copy needs a scene of its own, where they are free.
    Scene::CopyRecursivelyObjectHierarchyIDs(source, target);
    EXPECT_EQ(target->GetID(), source->GetID());
    EXPECT_EQ(targetA->GetID(), sourceA->GetID());
    ASSERT_TRUE(copyScene->RestoreObject(target));
    // Tags belong to a scene, so this works only after the target has been registered. The count
    // of 1 below confirms that "b" was left out.
    Scene::CopyRecursivelyObjectHierarchyTags(source, target);
    EXPECT_EQ(copyScene->GetTaggedObject("a"), targetA);
    EXPECT_EQ(copyScene->GetObjectTagCount(), 1u);

    for (Object* object : {source, sourceA, sourceB, target, targetA}) object->Release();
    copyScene->Release();
}

TEST_F(SceneObjectRegistryTest, SensorOrderIsAStrictWeakOrder) {
    std::vector<Object*> objects;
    const float depths[] = {30, 10, 20, 10};
    for (float z : depths) {
        Object* object = NewObject(Object::kTypeDummy);
        object->GetTransform().SetTranslation(Vector3(0, 0, z), kGlobalSpace);
        object->Update(true);
        objects.push_back(object);
    }
    // The function takes addresses of array elements, as qsort passes them. Equal depths must give
    // 0 in order for the order to be consistent; 10 against 20 gives -1 and 30 against 20 gives 1.
    EXPECT_EQ(SensorObject_SortFunc(&objects[1], &objects[3]), 0);
    EXPECT_EQ(SensorObject_SortFunc(&objects[1], &objects[2]), -1);
    EXPECT_EQ(SensorObject_SortFunc(&objects[0], &objects[2]), 1);
    std::vector<Object*> sorted = objects;
    std::qsort(sorted.data(), sorted.size(), sizeof(Object*), SensorObject_SortFunc);
    // The sorted depths are 10, 10, 20, 30. qsort does not promise an order for equal elements, so
    // the first two places are left unchecked.
    EXPECT_EQ(sorted[2], objects[2]);
    EXPECT_EQ(sorted[3], objects[0]);
    for (Object* object : objects) object->Release();
}

}  // namespace
