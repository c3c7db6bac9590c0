/*
 * Checks that a scene's fast access sets stay equal to what the registered objects' types and
 * flags select. One test drives two scenes and a shared pool of objects through pseudo-random
 * changes and calls ExpectConsistent on both scenes after every step; the other walks through the
 * rules one by one. The check goes both ways between registry and sets, and also between parents
 * and their child lists, because an object can change its attributes or parent while it is
 * registered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

typedef Scene::ObjectFastAccessCache Cache;

class SceneFastAccessCacheTest : public KernelTestFixture {
protected:
    static Scene* NewScene() { return Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr); }
    static Object* NewObject(u32 type) { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, 0); }
    // Membership is a successful search with the object's address as key; the index found is of no
    // interest here.
    static bool InSet(const Scene* scene, Cache::Set set, const Object* object) {
        u32 index;
        return scene->GetFastAccessCache().Get(set).SearchIndex(object, index);
    }
};

// Recomputes every set from the registry and compares; also checks that the registry and the
// objects' scene links agree and that parent links and child lists mirror each other.
void ExpectConsistent(const Scene* scene, const std::vector<Object*>& objects) {
    for (u32 s = 0; s < Cache::kSetCount; ++s) {
        const Cache::Set set = static_cast<Cache::Set>(s);
        const Cache::ObjectSet& entries = scene->GetFastAccessCache().Get(set);
        // Counts the registered objects found in the set. If GetCount were larger than this, the
        // set would hold an object that is no longer registered, which the test on each object
        // cannot notice.
        u32 expected = 0;
        for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
            const Object* object = scene->GetObjectAt(i);
            u32 index;
            const bool present = entries.SearchIndex(object, index);
            ASSERT_EQ(present, Cache::Selects(set, object)) << "set " << s << " object " << object->GetID();
            expected += present ? 1 : 0;
        }
        ASSERT_EQ(entries.GetCount(), expected) << "set " << s;
        // Strictly rising keys also exclude duplicates. Starting at 1 leaves sets of zero or one
        // entry without a comparison.
        for (u32 i = 1; i < entries.GetCount(); ++i) ASSERT_LT(entries.GetKeyAt(i - 1), entries.GetKeyAt(i));
    }
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) ASSERT_EQ(scene->GetObjectAt(i)->GetScene(), scene);
    // These objects may be in this scene, in the other one or in none, so the registry lookup is
    // conditional while the parent and child links are checked for each of them.
    for (const Object* object : objects) {
        if (object->GetScene() == scene) {
            ASSERT_EQ(scene->GetObject(object->GetID()), object);
        }
        const Object* parent = object->GetParent();
        if (parent) {
            ASSERT_NE(parent->GetGroupAttributes(), nullptr);
            ASSERT_NE(parent->GetGroupAttributes()->FindSubObjectIndex(object), kInvalidIndex);
        }
        const ObjectGroupAttributes* group = object->GetGroupAttributes();
        for (u32 c = 0; group && c < group->GetSubObjectCount(); ++c)
            ASSERT_EQ(group->GetSubObjectAt(c)->GetParent(), object);
    }
}

TEST_F(SceneFastAccessCacheTest, RandomChangesKeepTheSetsEqualToARecomputation) {
    for (u32 seed = 1; seed <= 12; ++seed) {
        // A fixed seed per round lets a failing walk be repeated.
        std::mt19937 random(seed);
        Scene* scenes[2] = {NewScene(), NewScene()};
        std::vector<Object*> objects;  // the test holds one reference to each
        // i = 0, 3, 6, 9 and 12 give five groups and nine plain objects; cases 3 and 4 change the
        // mix later.
        for (int i = 0; i < 14; ++i)
            objects.push_back(NewObject(i % 3 == 0 ? static_cast<u32>(Object::kTypeGroup) : 0u));
        auto pick = [&]() { return objects[random() % objects.size()]; };
        u32 mostRegistered = 0, mostGroups = 0;
        for (int step = 0; step < 400; ++step) {
            // Object and scene are drawn independently, so the calls also hit objects registered
            // in the other scene or in none. Their results are ignored: whether a call was
            // accepted or refused, the state must be consistent afterwards.
            Object* object = pick();
            Scene* scene = scenes[random() % 2];
            switch (random() % 9) {
                case 0:
                    scene->AddObject(object);
                    break;
                case 1:
                    // A registered object keeps the ID it is registered under.
                    if (!object->GetScene()) object->SetID(random() % 24);
                    // With only 24 possible IDs for 14 objects, the ID drawn may already be taken
                    // in the scene, so restoring can meet clashes too.
                    scene->RestoreObject(object);
                    break;
                case 2:
                    scene->RemoveObject(object, random() % 2 == 0);
                    break;
                case 3:
                    object->CreateAttributes(
                        Object::kTypeGroup | (random() % 2 ? static_cast<u32>(Object::kTypeShape) : 0u),
                        random() % 2 == 0);
                    break;
                case 4:
                    object->DestroyAttributes(Object::kTypeGroup, random() % 2 == 0);
                    break;
                case 5:
                    if (object->GetGroupAttributes()) {
                        // One draw in three asks for kInvalidIndex, the others for 0 to 2, which
                        // can lie past the end of a short child list. The child picked can be the
                        // group itself.
                        const u32 index = random() % 3 == 0 ? kInvalidIndex : random() % 3;
                        object->GetGroupAttributes()->AddSubObject(pick(), random() % 2 == 0, index);
                    }
                    break;
                case 6:
                    if (object->GetGroupAttributes())
                        object->GetGroupAttributes()->RemoveSubObjectAt(random() % 3, true);
                    break;
                case 7:
                    // The exclusive or turns the flag on or off, so the temporary objects vary
                    // over the walk.
                    object->SetFlags(object->GetFlags() ^ Object::kFlagTemporary);
                    if (random() % 4 == 0) scene->RemoveAllTemporaryObjects();
                    break;
                case 8:
                    scene->AddObjectTag(random() % 2 ? "a" : "b", object->GetID());
                    break;
            }
            for (Scene* each : scenes) {
                ExpectConsistent(each, objects);
                // A failed ASSERT in the helper ends only the helper, so the walk has to stop
                // itself.
                if (HasFatalFailure()) return;
                // Peaks are kept because a scene may be nearly empty again by the last step.
                mostRegistered = std::max(mostRegistered, each->GetObjectCount());
                mostGroups = std::max(mostGroups, each->GetFastAccessCache().Get(Cache::kGroups).GetCount());
            }
        }
        // The walk reached crowded scenes, not only empty ones.
        EXPECT_GE(mostRegistered, 6u);
        EXPECT_GE(mostGroups, 3u);
        // Only groups and shapes are made here: the sets of other types and of controllers stay empty.
        for (Scene* each : scenes) {
            for (u32 s = 0; s < Cache::kSetCount; ++s) {
                if (s == Cache::kGroups || s == Cache::kShapes) continue;
                EXPECT_EQ(each->GetFastAccessCache().Get(static_cast<Cache::Set>(s)).GetCount(), 0u);
            }
        }
        for (Object* object : objects) object->Release();
        for (Scene* each : scenes) each->Release();
        // Once the test's references and both scenes are gone, an object still in the pool would
        // mean a reference was taken and not given back.
        ASSERT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u) << "seed " << seed;
    }
}

TEST_F(SceneFastAccessCacheTest, SetsFollowRegistrationAndBits) {
    Scene* scene = NewScene();
    Object* object = scene->CreateObject(Object::kTypeGroup);
    EXPECT_TRUE(InSet(scene, Cache::kGroups, object));
    object->DestroyAttributes(Object::kTypeGroup, true);
    EXPECT_FALSE(InSet(scene, Cache::kGroups, object));
    object->CreateAttributes(Object::kTypeGroup, false);
    EXPECT_TRUE(InSet(scene, Cache::kGroups, object));

    // Controller sets by their flags: navigation without dynamics is in set 14 only.
    object->SetFlags(Object::kFlagHasNAVController);
    scene->UpdateFastAccessCacheForObject(object);
    // The second refresh shows that repeating it adds no second entry: the counts below stay at 1.
    scene->UpdateFastAccessCacheForObject(object);
    EXPECT_TRUE(InSet(scene, Cache::kNAVControllers, object));
    EXPECT_FALSE(InSet(scene, Cache::kDYNControllers, object));
    EXPECT_EQ(scene->GetFastAccessCache().Get(Cache::kNAVControllers).GetCount(), 1u);
    EXPECT_EQ(scene->GetFastAccessCache().Get(Cache::kGroups).GetCount(), 1u);

    // After removal the object is in no set, although it still has the bits.
    object->AddRef();
    // The extra reference taken above keeps the object alive once the scene has given up its own,
    // so it can still be looked up in the sets.
    EXPECT_TRUE(scene->RemoveObject(object, true));
    for (u32 s = 0; s < Cache::kSetCount; ++s) EXPECT_FALSE(InSet(scene, static_cast<Cache::Set>(s), object));
    object->SetFlags(0);
    object->Release();

    // Walking a set visits objects by address, the registry by ID.
    for (int i = 0; i < 6; ++i) scene->CreateObject(Object::kTypeGroup);
    const Cache::ObjectSet& groups = scene->GetFastAccessCache().Get(Cache::kGroups);
    ASSERT_EQ(groups.GetCount(), 6u);
    for (u32 i = 1; i < groups.GetCount(); ++i) EXPECT_LT(groups.GetValueAt(i - 1), groups.GetValueAt(i));
    for (u32 i = 1; i < scene->GetObjectCount(); ++i)
        EXPECT_LT(scene->GetObjectAt(i - 1)->GetID(), scene->GetObjectAt(i)->GetID());

    scene->RemoveAllObjects();
    // groups refers to the scene's own set, not to a copy, so it shows the set emptied.
    EXPECT_EQ(groups.GetCount(), 0u);
    scene->Release();
}

}  // namespace
