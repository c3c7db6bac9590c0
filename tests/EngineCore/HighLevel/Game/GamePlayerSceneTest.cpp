/*
 * Moves users between two temporary scenes and checks what follows them, what stays behind and
 * what the scenes know about their users. The fixture creates the scenes, records each scene
 * change reported by the game, and builds users with a main object and, if wanted, a main camera.
 * The tests then cover object activation, the choice of the view's camera, the delayed update of
 * scene user lists, and preloading. Users hold on to scenes and objects during a test, so they are
 * destroyed before the fixture releases its scenes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TemporaryFolder;

namespace {

// Copies the IDs in the order the scene lists them, so comparing the result checks order and
// duplicates as well as membership.
std::vector<u32> SceneUsers(const Scene* scene) {
    std::vector<u32> ids;
    for (u32 i = 0; i < scene->GetPlayerCount(); ++i) ids.push_back(scene->GetPlayerAt(i));
    return ids;
}

class GamePlayerSceneTest : public GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        // The vector's address comes back as the untyped second argument of RecordSceneChange,
        // which casts it to a vector of u32. The type of aSceneChanges and that cast must change
        // together.
        pGame->SetPlayerSceneChangedCallback(&RecordSceneChange, &aSceneChanges);
        for (u32 i = 0; i < 2; ++i) {
            aScenes[i] = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
            ASSERT_NE(aScenes[i], nullptr);
            // Gives the scenes the distinct IDs 0x100 and 0x101, which the tests expect back as
            // the user's scene ID. They are non-zero because a user without a scene reports 0.
            aScenes[i]->SetSceneID(0x100 + i);
        }
    }
    void TearDown() override {
        pGame->DestroyAllPlayers();
        // An entry is still null if SetUp stopped early, since TearDown runs even then.
        for (Scene* scene : aScenes)
            if (scene) scene->Release();
        GameUserTest::TearDown();
    }
    // A user carrying a main object and, when asked, a main camera (runtime IDs, kept by scenes).
    GamePlayer* NewUser(u32 id, bool withCamera) {
        GamePlayer* user = pGame->CreatePlayer(id, 0, 0);
        // Doubling the user ID leaves the lowest bit to tell object from camera: user 1 gets
        // 0x80000002 and 0x80000003, user 2 gets 0x80000004 and 0x80000005. Users with different
        // small IDs therefore never share an object ID.
        Object* object = NewObject(Object::kTypeDummy, 0x80000000 | (id * 2));
        user->SetMainObject(object);
        // The user holds its own reference by now, so the one that came with NewObject is given
        // back.
        object->Release();
        if (withCamera) {
            Object* camera = NewObject(Object::kTypeCamera, 0x80000001 | (id * 2));
            user->SetMainCamera(camera);
            camera->Release();
        }
        return user;
    }
    // An active scene object that belongs to no user.
    Object* AddSceneObject(Scene* scene, u32 type) {
        Object* object = NewObject(type, 0);
        EXPECT_TRUE(scene->AddObject(object, true));
        // From here on the scene keeps the object alive. The returned pointer is borrowed and
        // holds good only as long as the object stays in the scene.
        object->Release();
        object->SetState(object->GetState() | Object::kStateActive);
        return object;
    }
    static void RecordSceneChange(GamePlayer* user, void* changes) {
        static_cast<std::vector<u32>*>(changes)->push_back(user->GetID());
    }

    Scene* aScenes[2] = {};
    std::vector<u32> aSceneChanges;
};

TEST_F(GamePlayerSceneTest, UserCarriesItsObjectsFromSceneToScene) {
    Scene* first = aScenes[0];
    Scene* second = aScenes[1];
    GamePlayer* user = NewUser(1, true);
    Object* object = user->GetMainObject();
    Object* camera = user->GetMainCamera();
    Object* resident = AddSceneObject(first, Object::kTypeDummy);
    // Clears the active flag first, so finding it set later proves that entering the scene
    // activated the object.
    object->SetState(0);

    user->SetScene(first);
    EXPECT_EQ(user->GetScene(), first);
    EXPECT_EQ(user->GetSceneID(), 0x100u);
    EXPECT_EQ(object->GetScene(), first);
    EXPECT_TRUE(object->GetState() & Object::kStateActive);
    EXPECT_EQ(first->GetObject(camera->GetID()), camera);
    // Entering with a main camera also makes that camera the scene's active one.
    EXPECT_EQ(first->GetActiveCamera(), camera);
    EXPECT_EQ(SceneUsers(first), std::vector<u32>({1}));
    EXPECT_EQ(aSceneChanges, std::vector<u32>({1}));

    user->SetScene(second);
    EXPECT_EQ(object->GetScene(), second);
    EXPECT_EQ(first->GetObject(object->GetID()), nullptr);
    EXPECT_EQ(first->GetObject(camera->GetID()), nullptr);
    EXPECT_EQ(second->GetActiveCamera(), camera);
    EXPECT_EQ(user->GetSceneID(), 0x101u);
    // No local user is left in the first scene: its objects are deactivated.
    EXPECT_FALSE(resident->GetState() & Object::kStateActive);
    EXPECT_EQ(SceneUsers(second), std::vector<u32>({1}));

    user->SetScene(nullptr);
    EXPECT_EQ(user->GetScene(), nullptr);
    EXPECT_EQ(user->GetSceneID(), 0u);
    EXPECT_EQ(object->GetScene(), nullptr);
    // One report for each of the three moves; leaving for no scene at all counts as a change too.
    EXPECT_EQ(aSceneChanges, std::vector<u32>({1, 1, 1}));
}

TEST_F(GamePlayerSceneTest, SceneObjectsStayActiveWhileALocalUserRemains) {
    Scene* scene = aScenes[0];
    GamePlayer* first = NewUser(1, false);
    GamePlayer* second = NewUser(2, false);
    Object* resident = AddSceneObject(scene, Object::kTypeDummy);
    first->SetScene(scene);
    second->SetScene(scene);
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 2}));

    // The second user is still in the scene and local, so the resident object must stay active
    // although a local user has just left.
    first->SetScene(aScenes[1]);
    EXPECT_TRUE(resident->GetState() & Object::kStateActive);
    // Turned distant before leaving: a user that is no longer local does not keep the scene's
    // objects active.
    second->SetLocal(false);
    second->SetScene(nullptr);
    EXPECT_FALSE(resident->GetState() & Object::kStateActive);
}

TEST_F(GamePlayerSceneTest, WithoutAMainCameraTheUserViewsThroughTheScenesCamera) {
    Scene* scene = aScenes[0];
    Object* camera = AddSceneObject(scene, Object::kTypeCamera);
    scene->SetActiveCamera(camera);
    GamePlayer* user = NewUser(1, false);
    // Set only so that its loss on leaving the scene can be seen further down.
    user->SetSoundSourceObject(user->GetMainObject());

    user->SetScene(scene);
    EXPECT_EQ(user->GetActiveCamera(), camera);
    EXPECT_EQ(user->GetMainCamera(), nullptr);
    // The same scene again only forgets the scene being preloaded.
    user->SetScene(scene);
    EXPECT_EQ(user->GetActiveCamera(), camera);
    // Setting the same scene twice reports a single change, so callbacks are not run for a move
    // that did not happen.
    EXPECT_EQ(aSceneChanges.size(), 1u);

    // Leaving drops the active camera and the voice source.
    user->SetScene(aScenes[1]);
    EXPECT_EQ(user->GetActiveCamera(), nullptr);
    EXPECT_EQ(user->GetSoundSourceObject(), nullptr);
    // Only the user lets go of the camera; the scene keeps its own active camera for those who
    // come later.
    EXPECT_EQ(scene->GetActiveCamera(), camera);
}

TEST_F(GamePlayerSceneTest, SetupCameraOfLocalUsers) {
    Scene* scene = aScenes[0];
    Object* sceneCamera = AddSceneObject(scene, Object::kTypeCamera);
    GamePlayer* user = NewUser(1, true);
    user->SetScene(scene);
    Object* own = AddSceneObject(scene, Object::kTypeCamera);

    // Entering the scene already made the main camera active. Another camera is put in its place
    // first, so that the next check depends on SetupCamera alone.
    scene->SetActiveCamera(sceneCamera);
    user->SetupCamera();
    EXPECT_EQ(scene->GetActiveCamera(), user->GetMainCamera());
    // An active camera set on the user takes precedence over its main camera.
    user->SetActiveCamera(own);
    user->SetupCamera();
    EXPECT_EQ(scene->GetActiveCamera(), own);

    // A distant user has no view.
    scene->SetActiveCamera(sceneCamera);
    user->SetLocal(false);
    user->SetupCamera();
    EXPECT_EQ(scene->GetActiveCamera(), sceneCamera);
}

TEST_F(GamePlayerSceneTest, SceneUserListsFollowTheGameInTwoPasses) {
    Scene* scene = aScenes[0];
    GamePlayer* first = NewUser(1, false);
    GamePlayer* second = NewUser(2, false);
    first->SetScene(scene);
    second->SetScene(scene);
    // A distant user is known by its scene ID only.
    GamePlayer* distant = pGame->CreatePlayer(5, 0, 0);
    distant->SetLocal(false);
    // Setting the ID does not enter the user in the scene's list, as the next check shows. It
    // arrives only with the game's update.
    distant->SetSceneID(scene->GetSceneID());
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 2}));

    // The notify pass leaves the list alone; the second pass applies the arrivals.
    for (u32 i = 0; i < pGame->GetLocalPlayerCount(); ++i) pGame->GetLocalPlayerAt(i)->UpdateScenePlayerList(true);
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 2}));
    pGame->UpdateScenesPlayerList();
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 2, 5}));

    // Departures: a user gone from the game and one now elsewhere leave the list in the same frame.
    distant->SetSceneID(0x999);
    ASSERT_TRUE(pGame->DestroyPlayer(2));
    // User 2 no longer exists in the game, yet its ID stays listed until the update. Code that
    // reads the list in between must cope with an ID that has no user.
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 2, 5}));
    pGame->UpdateScenesPlayerList();
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1}));

    // Rebuilding gives the same list from scratch.
    distant->SetSceneID(scene->GetSceneID());
    first->RebuildScenePlayerList();
    // The distant user was given the scene's ID again, so it returns without waiting for the two
    // passes. User 2 was destroyed and stays out.
    EXPECT_EQ(SceneUsers(scene), std::vector<u32>({1, 5}));
}

TEST_F(GamePlayerSceneTest, PreloadingRefusals) {
    Scene* scene = aScenes[0];
    GamePlayer* user = NewUser(1, false);
    user->SetScene(scene);
    const Array<String, 0> models;
    // The user's own scene and null are refused; neither becomes the preloading scene.
    EXPECT_FALSE(user->StartScenePreloading(scene, models, 1));
    EXPECT_EQ(user->GetPreloadingScene(), nullptr);
    EXPECT_FALSE(user->StartScenePreloading(nullptr, models, 1));
    // A status of -1 means that the user has no preloading scene, which sets it apart from a
    // preload that stands at 0.
    EXPECT_EQ(user->GetScenePreloadingStatus(), -1.0f);
}

TEST_F(GamePlayerSceneTest, PreloadingGoesOnUntilAnotherSceneIsAsked) {
    TemporaryFolder folder;
    Kernel::GetInstance()->SetWorkPath(String((folder.GetPath() + "/").c_str()));
    // Writing a file there makes sure the Scenes folder exists before the scenes are saved under
    // the work path.
    folder.WriteFile("Scenes/.keep", "");
    for (u32 i = 0; i < 2; ++i) {
        aScenes[i]->SetName(String(i == 0 ? "Level" : "Other"));
        ASSERT_TRUE(aScenes[i]->Save(String()));
    }
    GamePlayer* user = NewUser(1, false);
    const Array<String, 0> models;

    ASSERT_TRUE(user->StartScenePreloading(aScenes[0], models, 1));
    EXPECT_EQ(user->GetPreloadingScene(), aScenes[0]);
    // While a preload is under way the status lies from 0 up to, but not including, 1.
    const float status = user->GetScenePreloadingStatus();
    EXPECT_GE(status, 0.0f);
    EXPECT_LT(status, 1.0f);
    // Asked again while under way, it goes on.
    Warnings().clear();
    EXPECT_TRUE(user->StartScenePreloading(aScenes[0], models, 1));
    EXPECT_TRUE(Warnings().empty());

    // Another scene stops the first one's preload.
    EXPECT_TRUE(user->StartScenePreloading(aScenes[1], models, 1));
    EXPECT_EQ(user->GetPreloadingScene(), aScenes[1]);
    // A stopped preload reports 1, the same as one with nothing left to do, so this value alone
    // does not prove that the scene was loaded.
    EXPECT_EQ(aScenes[0]->GetPreloadingStatus(), 1.0f);
    // Changing scene forgets the preloading scene without stopping it.
    user->SetScene(aScenes[0]);
    EXPECT_EQ(user->GetPreloadingScene(), nullptr);
    EXPECT_EQ(user->GetScenePreloadingStatus(), -1.0f);
    EXPECT_LT(aScenes[1]->GetPreloadingStatus(), 1.0f);
    // The user has forgotten this scene, so the test has to end the preload itself before the
    // folder and the scene go away.
    aScenes[1]->StopPreloading(true);
}

}  // namespace
