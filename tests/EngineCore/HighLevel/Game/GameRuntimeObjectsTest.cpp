// The game's runtime objects: automatic and explicit IDs, groups numbered after the group,
// deferred and immediate destruction (also from a script that runs while an object goes), the
// refusals, lookup by scene and ID, the default user's main object and camera, and the audio
// listener object.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/KernelPoolObjects.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// The runtime flag with no number below it asks the game to choose the next free ID.
constexpr u32 kAutoID = Object::kRuntimeIDFlag;

// Runs a game with one plain model ready and a group model built on demand. The tests create
// objects from these and check the game's table by ID. Teardown then checks that no object is left
// over in the pool.
class GameRuntimeObjectsTest : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        pGame = StartGame();
        ASSERT_NE(pGame, nullptr);
        // The test owns this reference and gives it back in TearDown.
        pPlain = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
        ASSERT_NE(pPlain, nullptr);
    }
    void TearDown() override {
        // The game goes first, so its runtime objects have gone before the models are released and
        // the pool is counted.
        StopGame();
        for (ObjectModel* model : {pPlain, pGroup})
            if (model) model->Release();
        // Whatever is in use beyond the kernel's own objects was leaked by the test. The check
        // needs the kernel, so it comes before the base tears down.
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), PoolObjectsHeldByKernel());
        AIRuntimeFixture::TearDown();
    }
    // A group model whose default object holds a plain member and a group with one member.
    ObjectModel* GroupModel() {
        // Built once per test. Later calls give the same model, and TearDown releases it if it was
        // ever made.
        if (pGroup) return pGroup;
        pGroup = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeGroup);
        ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory();
        Object* member = factory->CreateObject(Object::kTypeDummy, 0);
        Object* inner = factory->CreateObject(Object::kTypeGroup, 0);
        Object* innerMember = factory->CreateObject(Object::kTypeDummy, 0);
        EXPECT_TRUE(inner->GetGroupAttributes()->AddSubObject(innerMember, false, kInvalidIndex));
        ObjectGroupAttributes* group = pGroup->GetDefaultObject()->GetGroupAttributes();
        // The order counts: the plain member comes first and the inner group second. The tests
        // derive the IDs of the copies from it.
        EXPECT_TRUE(group->AddSubObject(member, false, kInvalidIndex));
        EXPECT_TRUE(group->AddSubObject(inner, false, kInvalidIndex));
        // Drops the references from creating the objects. The groups they were added to keep them
        // alive.
        for (Object* object : {member, inner, innerMember}) object->Release();
        return pGroup;
    }
    // Scene 0 stands for the runtime objects, so this looks in the game's own table.
    Object* Get(u32 id) const { return pGame->GetObject(id, 0); }

    Game* pGame = nullptr;
    ObjectModel* pPlain = nullptr;
    // Stays null in tests that do not call GroupModel, which is why TearDown checks it before
    // releasing.
    ObjectModel* pGroup = nullptr;
};

TEST_F(GameRuntimeObjectsTest, AutomaticIDsStartAboveTheReservedOnesAndFollowExplicitOnes) {
    Object* first = pGame->CreateRuntimeObject(pPlain, kAutoID);
    ASSERT_NE(first, nullptr);
    // The IDs from 0x80000000 to 0x80000007 are not handed out automatically, though 0x80000001
    // can be asked for explicitly, as below.
    EXPECT_EQ(first->GetID(), 0x80000008u);
    EXPECT_EQ(pGame->CreateRuntimeObject(pPlain, kAutoID)->GetID(), 0x80000009u);
    // The table keeps the only reference.
    EXPECT_EQ(first->GetReferenceCount(), 1u);

    // An explicit ID raises the next automatic one, however many lower IDs are free.
    ASSERT_NE(pGame->CreateRuntimeObject(pPlain, 0x80000100), nullptr);
    // The next automatic ID is one above the highest in use, so 0x80000100 gives 0x80000101. The
    // explicit 0x80000001 that follows is lower and leaves it unchanged.
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000101u);
    ASSERT_NE(pGame->CreateRuntimeObject(pPlain, 0x80000001), nullptr);
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000101u);
    EXPECT_EQ(pGame->CreateRuntimeObject(pPlain, kAutoID)->GetID(), 0x80000101u);

    // The five are 0x80000001, 0x80000008, 0x80000009, 0x80000100 and 0x80000101.
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 5u);
    EXPECT_EQ(Get(0x80000008), first);
    EXPECT_NE(Get(0x80000001), nullptr);
    EXPECT_EQ(Get(0x80000002), nullptr);

    // Destroying them all starts the numbering again.
    pGame->DestroyAllRuntimeObjects();
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pGame->CreateRuntimeObject(pPlain, kAutoID)->GetID(), 0x80000008u);
}

TEST_F(GameRuntimeObjectsTest, GroupMembersTakeTheIDsAfterTheGroupInMemberOrder) {
    Object* group = pGame->CreateRuntimeObject(GroupModel(), kAutoID);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(pGame->GetRuntimeObjectCount(), 4u);
    const ObjectGroupAttributes* members = group->GetGroupAttributes();
    ASSERT_EQ(members->GetSubObjectCount(), 2u);
    Object* inner = members->GetSubObjectAt(1);
    // Each group comes before its members, and a member's own members follow it directly: the
    // group is 0x80000008, the plain member 0x80000009, the inner group 0x8000000A and its member
    // 0x8000000B.
    const Object* expected[] = {group, members->GetSubObjectAt(0), inner,
                                inner->GetGroupAttributes()->GetSubObjectAt(0)};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(pGame->GetObject(0x80000008 + i, 0), expected[i]) << i;
        EXPECT_EQ(expected[i]->GetID(), 0x80000008 + i);
    }
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x8000000Cu);

    // Immediate destruction with the members empties the table.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(group->GetID(), false, true));
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
}

TEST_F(GameRuntimeObjectsTest, DestroyingAGroupWithoutItsMembersLeavesThemInTheTable) {
    Object* group = pGame->CreateRuntimeObject(GroupModel(), kAutoID);
    ASSERT_NE(group, nullptr);
    Object* member = group->GetGroupAttributes()->GetSubObjectAt(0);
    // The second argument asks for deferred destruction and the third takes the members along.
    // Both are off here, so one of the four objects goes and three stay.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, false, false));
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 3u);
    EXPECT_EQ(Get(0x80000009), member);
    // A member left behind must not point to the group that has gone.
    EXPECT_EQ(member->GetParent(), nullptr);
    // Everything left goes with the game.
}

TEST_F(GameRuntimeObjectsTest, DeferredDestructionWaitsForTheEndOfTheFrameLastAskedFirst) {
    Object* object = pGame->CreateRuntimeObject(pPlain, kAutoID);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, true, true));
    // Asked twice: queued twice, destroyed once.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, true, true));
    // No object has this ID: nothing is queued, and that is no failure.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000042, true, true));
    // Both requests for the first object count, and the unknown ID adds nothing.
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 2u);
    // Until the queue is worked off, the object can still be found by its ID, but it already
    // carries the state that marks it as going.
    EXPECT_EQ(Get(0x80000008), object);
    EXPECT_TRUE(object->GetState() & Object::kStateBeingDestroyed);

    // The second entry for the same ID finds no object any more. It is passed over without a
    // warning, as the check below shows.
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 0u);
    EXPECT_EQ(Get(0x80000008), nullptr);
    EXPECT_TRUE(Warnings().empty());

    // Immediate destruction of an object that is gone fails quietly.
    EXPECT_FALSE(pGame->DestroyRuntimeObject(0x80000008, false, true));
}

TEST_F(GameRuntimeObjectsTest, DeferredGroupQueuesItsMembersAndLetsThemGo) {
    Object* group = pGame->CreateRuntimeObject(GroupModel(), kAutoID);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, true, true));
    // One request queues the group, its two members and the member of the inner group.
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 4u);
    // The group is taken apart as soon as it is queued, while the four objects themselves stay in
    // the table until the queue is worked off.
    EXPECT_EQ(group->GetGroupAttributes(), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 4u);
    // The queue keeps the IDs counted when the next free one is recomputed.
    pGame->AdjustNextValidRuntimeObjectID();
    // The highest queued ID is 0x8000000B, so the next stays 0x8000000C. Once the queue and the
    // table are empty, it falls back to the first automatic ID.
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x8000000Cu);
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    pGame->AdjustNextValidRuntimeObjectID();
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000008u);
}

TEST_F(GameRuntimeObjectsTest, RefusalsWarnAndChangeNothing) {
    ASSERT_NE(pGame->CreateRuntimeObject(pPlain, 0x80000010), nullptr);
    // The full list of warnings is compared at the end, so it has to start empty here.
    Warnings().clear();

    // The ID 5 lacks the runtime flag. Creating with it is refused, and so is destroying, whether
    // at once or deferred, which gives the first three warnings in the list.
    EXPECT_EQ(pGame->CreateRuntimeObject(pPlain, 5), nullptr);
    EXPECT_FALSE(pGame->DestroyRuntimeObject(5, false, true));
    EXPECT_FALSE(pGame->DestroyRuntimeObject(5, true, true));
    // Without a model the object is a bare one.
    Object* bare = pGame->CreateRuntimeObject(nullptr, kAutoID);
    ASSERT_NE(bare, nullptr);
    // Follows the explicit 0x80000010 created at the top.
    EXPECT_EQ(bare->GetID(), 0x80000011u);
    EXPECT_EQ(bare->GetType(), 0u);
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000012u);
    // An ID in use: logged by the table's add and once more by the creation.
    EXPECT_EQ(pGame->CreateRuntimeObject(pPlain, 0x80000010), nullptr);

    const std::string inUse = "Could not create a runtime object : ID already in use...";
    const std::vector<std::string> expected = {
        "Trying to create a runtime object without the ID runtime flag... ignored",
        "Trying to delete a non-runtime object... ignored",
        "Trying to delete a non-runtime object... ignored",
        inUse,
        inUse};
    EXPECT_EQ(Warnings(), expected);
    // Only the object with the explicit ID and the bare one exist. None of the refused calls added
    // to the table or to the queue.
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 2u);
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 0u);
}

// The ID a script queues for destruction while another object goes.
u32 gQueuedID = 0;
// Called from Lua as a plain C function, so the ID reaches it through a global. The destruction is
// deferred, and 0 tells Lua that there are no results.
int QueueDestroy(lua_State*) {
    Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(gQueuedID, true, true);
    return 0;
}

TEST_F(GameRuntimeObjectsTest, DestructionQueuedWhileAnObjectGoesIsCarriedOut) {
    AimModel aim;
    aim.aHandlers = {{"onDeactivate", 0}};
    AIModel* model = MakeModel("Doomed", aim, {{"Handler_onDeactivate", "function Doomed.onDeactivate ( )\n"
                                                                          " queueDestroy ( )\n"
                                                                          " trace = trace .. 'gone;'\n"
                                                                          "end"}});
    ASSERT_NE(model, nullptr);
    SetGlobalFunction("queueDestroy", &QueueDestroy);

    Object* doomed = pGame->CreateRuntimeObject(pPlain, kAutoID);
    // Takes 0x80000009, the ID that the script queues. Nothing else asks for this object to be
    // destroyed.
    ASSERT_NE(pGame->CreateRuntimeObject(pPlain, kAutoID), nullptr);
    gQueuedID = 0x80000009;
    ASSERT_TRUE(doomed->CreateAIController());
    ASSERT_NE(doomed->GetAIController()->AddAIInstance(model), nullptr);
    // The object is made active and run for one frame, so that its onDeactivate handler is due
    // when it goes.
    doomed->SetState(doomed->GetState() | Object::kStateActive);
    doomed->RunOneFrame(0.02f, nullptr);
    // Clears whatever the frame left in the trace, so only the handler's own text is compared
    // below.
    TakeTrace();

    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, true, true));
    // The queue holds one entry when this starts and gets another while that entry is carried out.
    // Both must be done within the one call.
    pGame->DestroyQueuedRuntimeObjects();
    EXPECT_EQ(TakeTrace(), "gone;");
    EXPECT_EQ(Get(0x80000008), nullptr);
    EXPECT_EQ(Get(0x80000009), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 0u);
}

// selfID(): the running instance's object ID (its low byte), for the trace; the third time it is
// asked, it makes a new runtime object under gReusedID (when set).
u32 gReusedID = 0;
// Counts the calls to SelfID. A test has to set it to 0 itself before it relies on the third call.
u32 gSelfCalls = 0;
int SelfID(lua_State* state) {
    const Object* self = AIInstance::GetRunningInstance()->GetOwnerObject();
    // The low byte keeps the trace short: 0x8000000D is written as 13.
    lua_pushnumber(state, self->GetID() & 0xFF);
    // By the third call the first object of the queue has gone, so its ID is free and can be given
    // to a new, bare object while the queue is still being worked off.
    if (++gSelfCalls == 3 && gReusedID) Kernel::GetInstance()->GetCurrentGame()->CreateRuntimeObject(nullptr, gReusedID);
    return 1;
}

TEST_F(GameRuntimeObjectsTest, AQueueSpreadOverTwoScenesGoesLastAskedFirstAndLeavesBothScenes) {
    AimModel aim;
    aim.aHandlers = {{"onDeactivate", 0}};
    AIModel* model = MakeModel("Tracer", aim, {{"Handler_onDeactivate", "function Tracer.onDeactivate ( )\n"
                                                                          " trace = trace .. selfID ( ) .. ';'\n"
                                                                          "end"}});
    ASSERT_NE(model, nullptr);
    SetGlobalFunction("selfID", &SelfID);
    SceneFactory* scenes = Kernel::GetInstance()->GetSceneFactory();
    Scene* level[2] = {scenes->GetScene("LevelA", String()), scenes->GetScene("LevelB", String())};
    ASSERT_NE(level[0], nullptr);
    ASSERT_NE(level[1], nullptr);
    // Eight objects (IDs 0x80000008 to 0x8000000F), alternately in the two scenes, each tagged.
    for (u32 i = 0; i < 8; ++i) {
        Object* object = pGame->CreateRuntimeObject(pPlain, kAutoID);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->CreateAIController());
        ASSERT_NE(object->GetAIController()->AddAIInstance(model), nullptr);
        object->SetState(object->GetState() | Object::kStateActive);
        // Even steps go to LevelA and odd ones to LevelB, so LevelA holds 8, 10, 12 and 14 and
        // LevelB holds 9, 11, 13 and 15, by low byte.
        ASSERT_TRUE(level[i % 2]->AddObject(object));
        // Tags run from tag0 to tag7, so an object's tag number is its ID less 0x80000008.
        ASSERT_TRUE(level[i % 2]->AddObjectTag(String(("tag" + std::to_string(i)).c_str()), object->GetID()));
        object->RunOneFrame(0.02f, nullptr);
    }
    TakeTrace();
    // Queued out of creation order; the last asked goes first.
    for (const u32 low : {0x9u, 0xCu, 0xAu, 0xFu, 0xDu, 0x8u})
        ASSERT_TRUE(pGame->DestroyRuntimeObject(0x80000000u | low, true, true));
    // Switches on the creation in SelfID for this one run of the queue. It is switched off again
    // right after, so the final clean-up makes no new object.
    gReusedID = 0x80000008;
    gSelfCalls = 0;
    pGame->DestroyQueuedRuntimeObjects();
    gReusedID = 0;
    // The reverse of the order asked for, which was 9, 12, 10, 15, 13, 8. Neighbours in the queue
    // often belong to different scenes.
    EXPECT_EQ(TakeTrace(), "8;13;15;10;12;9;");
    EXPECT_TRUE(Warnings().empty());
    // The two kept objects are where they were; the ID of the first one gone names a new object.
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 3u);
    // IDs 11 and 14 were not queued. The first ID handed out is even, so the ID modulo 2 gives the
    // same scene as the step did: 11 is in LevelB with tag3 and 14 is in LevelA with tag6.
    for (const u32 kept : {0x8000000Bu, 0x8000000Eu}) {
        Object* object = Get(kept);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(level[kept % 2]->GetObject(kept), object);
        EXPECT_EQ(level[kept % 2]->GetTaggedObject(String(("tag" + std::to_string(kept - 0x80000008u)).c_str())),
                  object);
    }
    Object* reused = Get(0x80000008);
    ASSERT_NE(reused, nullptr);
    // The new object has the ID of one that was in LevelA, but it must not inherit that place.
    EXPECT_EQ(reused->GetScene(), nullptr);
    for (Scene* scene : level) {
        EXPECT_EQ(scene->GetObjectCount(), 1u);
        EXPECT_EQ(scene->GetObjectTagCount(), 1u);
    }
    // At the end of the game the rest leave their scenes too.
    pGame->DestroyAllRuntimeObjects();
    // The reused object has no script instance and leaves no mark, so only the two kept ones
    // appear.
    EXPECT_EQ(TakeTrace(), "11;14;");
    for (Scene* scene : level) {
        EXPECT_EQ(scene->GetObjectCount(), 0u);
        EXPECT_EQ(scene->GetObjectTagCount(), 0u);
        // Returns the reference that GetScene gave the test.
        scene->Release();
    }
}

TEST_F(GameRuntimeObjectsTest, ObjectsOfReferencedScenesAreFoundOnlyWhileTheSceneIsLoaded) {
    ASSERT_TRUE(pGame->AddReferencedScene("Level", 0));
    const u32 sceneID = Crc32::Compute("Level");
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->GetScene("Level", String());
    ASSERT_NE(scene, nullptr);
    // The ID 77 has no runtime flag. This object belongs to the scene and is not in the game's
    // runtime table.
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 77);
    ASSERT_TRUE(scene->AddObject(object, false));

    // The scene holds the object, but its loaded flag is not set yet, so the game does not find
    // it. Setting the flag is all that changes before the next lookup succeeds.
    EXPECT_EQ(pGame->GetObject(77, sceneID), nullptr);
    scene->SetFlags(scene->GetFlags() | Scene::kFlagLoaded);
    EXPECT_EQ(pGame->GetObject(77, sceneID), object);
    EXPECT_EQ(pGame->GetObject(78, sceneID), nullptr);
    EXPECT_EQ(pGame->GetObject(77, sceneID + 1), nullptr);
    // Scene 0 means the runtime objects.
    EXPECT_EQ(pGame->GetObject(77, 0), nullptr);

    // Gives back the reference from creating the object. Clearing the scene then removes it there,
    // before the scene itself is released.
    object->Release();
    scene->Clear();
    scene->Release();
}

TEST_F(GameRuntimeObjectsTest, RuntimeObjectInASceneLeavesItWhenDestroyed) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->GetScene("Level", String());
    ASSERT_NE(scene, nullptr);
    Object* object = pGame->CreateRuntimeObject(pPlain, kAutoID);
    ASSERT_TRUE(scene->AddObject(object));
    EXPECT_EQ(scene->GetObject(0x80000008), object);
    // Destroying through the game is enough: the scene is not told separately, yet it must lose
    // its entry as well.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, false, true));
    EXPECT_EQ(scene->GetObject(0x80000008), nullptr);
    EXPECT_EQ(scene->GetObjectCount(), 0u);
    scene->Release();
}

TEST_F(GameRuntimeObjectsTest, AudioListenerIsHeldUntilReplaced) {
    Object* object = pGame->CreateRuntimeObject(pPlain, kAutoID);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(pGame->SetGlobalAudioListenerObject(object));
    EXPECT_TRUE(pGame->SetGlobalAudioListenerObject(object));
    // One reference is the table's and one the listener's. Setting the same object a second time
    // must not add a third.
    EXPECT_EQ(object->GetReferenceCount(), 2u);
    // The listener outlives its table entry.
    EXPECT_TRUE(pGame->DestroyRuntimeObject(0x80000008, false, true));
    EXPECT_EQ(pGame->GetGlobalAudioListenerObject(), object);
    // What is left is the listener's reference alone. Setting the listener to null gives it up, so
    // the object must not be used after that.
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_TRUE(pGame->SetGlobalAudioListenerObject(nullptr));
    EXPECT_EQ(pGame->GetGlobalAudioListenerObject(), nullptr);
}

TEST_F(GameRuntimeObjectsTest, DefaultUserMainObjectAndCameraAreRuntimeObjects) {
    ObjectModel* camera = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeCamera);
    pGame->SetDefaultPlayerMainObjectModel(pPlain);
    pGame->SetDefaultPlayerMainCameraModel(camera);
    // The test no longer needs its reference, as the game has the camera model as its default now.
    camera->Release();

    // The main object gets the next automatic ID, 0x80000008, while the camera takes the explicit
    // 0x80000020.
    GamePlayer* user = pGame->CreatePlayer(pGame->GetDefaultPlayerID(), kAutoID, 0x80000020);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->GetMainObject(), nullptr);
    ASSERT_NE(user->GetMainCamera(), nullptr);
    EXPECT_EQ(Get(0x80000008), user->GetMainObject());
    EXPECT_EQ(Get(0x80000020), user->GetMainCamera());
    EXPECT_TRUE(user->GetMainCamera()->GetType() & Object::kTypeCamera);

    // Another user gets none.
    GamePlayer* other = pGame->CreatePlayer(pGame->GetDefaultPlayerID() + 1, kAutoID, kAutoID);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetMainObject(), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 2u);

    // The main object and the camera go together with their user, which empties the table although
    // the other user is still there.
    EXPECT_TRUE(pGame->DestroyPlayer(pGame->GetDefaultPlayerID()));
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
}

}  // namespace
