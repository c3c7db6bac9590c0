// What a game refers to: its scenes by name key, loading them all, the unloading queue, the extra
// model and resource references, the models and resources it keeps loaded, the searches over all
// of them, and the game's GUID checked against md5sum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Starts a game for each test and stops it afterwards. The tests work on that one game through
// pGame and reach the factories through the kernel.
class GameReferencedScenesTest : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        pGame = StartGame();
        ASSERT_NE(pGame, nullptr);
    }
    void TearDown() override {
        // One test stops the game itself before this runs, so StopGame has to put up with a second
        // call.
        StopGame();
        AIRuntimeFixture::TearDown();
    }
    std::vector<std::string> SceneNames() const {
        std::vector<std::string> names;
        for (u32 i = 0; i < pGame->GetReferencedSceneCount(); ++i) {
            const String* name = pGame->GetReferencedSceneNameAt(i);
            names.push_back(name ? name->GetText() : "<none>");
        }
        return names;
    }

    // Not owned here. It must not be used once StopGame has run.
    Game* pGame = nullptr;
};

TEST_F(GameReferencedScenesTest, ScenesAreKeyedByTheCrcOfTheirNames) {
    ASSERT_TRUE(pGame->AddReferencedScene("Town", Game::SceneRef::kFlagExternal));
    // A second add keeps the entry and its flags.
    ASSERT_TRUE(pGame->AddReferencedScene("Town", 0));
    ASSERT_TRUE(pGame->AddReferencedScene("Cave", 0));
    ASSERT_EQ(pGame->GetReferencedSceneCount(), 2u);
    // The key is computed from the name, so the lookup needs no index. The entry found is used
    // again below to watch its flags change.
    const Game::SceneRef* town = pGame->GetReferencedScene(Crc32::Compute("Town"));
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->iFlags, Game::SceneRef::kFlagExternal);
    EXPECT_EQ(town->pScene->GetSceneID(), Crc32::Compute("Town"));

    // Table order is key order.
    const bool townFirst = Crc32::Compute("Town") < Crc32::Compute("Cave");
    // Worked out from the two keys at run time, so the test does not depend on which name happens
    // to have the smaller CRC.
    const std::vector<std::string> expected =
        townFirst ? std::vector<std::string>{"Town", "Cave"} : std::vector<std::string>{"Cave", "Town"};
    EXPECT_EQ(SceneNames(), expected);
    // With two entries, index 2 is one past the end and gives null.
    EXPECT_EQ(pGame->GetReferencedSceneNameAt(2), nullptr);

    // The external flag is set by index, so the index has to follow the key order found above and
    // not the order of adding.
    const u32 townIndex = townFirst ? 0 : 1;
    pGame->SetReferencedSceneExternalAt(townIndex, false);
    EXPECT_EQ(town->iFlags, 0u);
    pGame->SetReferencedSceneExternalAt(townIndex, true);
    EXPECT_EQ(town->iFlags, Game::SceneRef::kFlagExternal);

    pGame->RemoveReferencedScene("Town");
    // An unknown name and, with one entry left, index 5 are both ignored. Cave must still be there
    // afterwards.
    pGame->RemoveReferencedScene("Nowhere");
    pGame->RemoveReferencedSceneAt(5);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Cave"});
    pGame->RemoveReferencedSceneAt(0);
    EXPECT_EQ(pGame->GetReferencedSceneCount(), 0u);
    // The factory forgot the scenes with their last reference.
    EXPECT_EQ(Kernel::GetInstance()->GetSceneFactory()->GetPersistentSceneCount(), 0u);
}

TEST_F(GameReferencedScenesTest, LoadingAllSkipsRuntimeScenesAndForgivesExternalOnes) {
    // None of these scenes has a file.
    ASSERT_TRUE(pGame->AddReferencedScene("Added", Game::SceneRef::kFlagAddedAtRuntime));
    // Each step of this test keeps the scenes added before. Here the runtime scene is skipped, so
    // its missing file does not matter.
    EXPECT_TRUE(pGame->LoadAllReferencedScenes());
    ASSERT_TRUE(pGame->AddReferencedScene("Outside", Game::SceneRef::kFlagExternal));
    // The external scene cannot be loaded either, but its failure does not count against the
    // result.
    EXPECT_TRUE(pGame->LoadAllReferencedScenes());
    ASSERT_TRUE(pGame->AddReferencedScene("Inside", 0));
    // An ordinary scene without a file makes the whole call fail, whatever the other two do.
    EXPECT_FALSE(pGame->LoadAllReferencedScenes());
}

TEST_F(GameReferencedScenesTest, UnloadQueueHoldsEachSceneOnce) {
    // No scene with these IDs was added. The queue takes the bare IDs, keeps the order of the
    // first request and drops the repeated 7.
    pGame->UnloadReferencedScene(7);
    pGame->UnloadReferencedScene(9);
    pGame->UnloadReferencedScene(7);
    ASSERT_EQ(pGame->GetScenesToUnloadCount(), 2u);
    EXPECT_EQ(pGame->GetSceneToUnloadAt(0), 7u);
    EXPECT_EQ(pGame->GetSceneToUnloadAt(1), 9u);
}

TEST_F(GameReferencedScenesTest, AdditionalReferencesKeepOneEntryPerValue) {
    pGame->AddAdditionalObjectModelReference("Crate");
    pGame->AddAdditionalObjectModelReference("Crate");
    pGame->AddAdditionalObjectModelReference("Barrel");
    EXPECT_TRUE(pGame->HasAdditionalObjectModelReference("Barrel"));
    // Names are compared with case, so barrel is not Barrel.
    EXPECT_FALSE(pGame->HasAdditionalObjectModelReference("barrel"));
    pGame->RemoveAdditionalObjectModelReference("Crate");
    // Only Barrel is left at this point, so index 3 is out of range and the call changes nothing.
    pGame->RemoveAdditionalObjectModelReferenceAt(3);
    ASSERT_EQ(pGame->GetAdditionalObjectModelReferences().GetCount(), 1u);
    pGame->RemoveAdditionalObjectModelReferenceAt(0);
    EXPECT_EQ(pGame->GetAdditionalObjectModelReferences().GetCount(), 0u);

    // Resources are equal in type and name.
    pGame->AddAdditionalResourceReference(Resource::kTypeTexture, "Sky");
    pGame->AddAdditionalResourceReference(Resource::kTypeSound, "Sky");
    pGame->AddAdditionalResourceReference(Resource::kTypeTexture, "Sky");
    // Three adds leave two entries: the repeated texture is dropped, while the sound of the same
    // name counts as its own entry.
    EXPECT_EQ(pGame->GetAdditionalResourceReferences().GetCount(), 2u);
    EXPECT_TRUE(pGame->HasAdditionalResourceReference(Resource::kTypeSound, "Sky", false));
    pGame->RemoveAdditionalResourceReference(Resource::kTypeSound, "Sky");
    EXPECT_FALSE(pGame->HasAdditionalResourceReference(Resource::kTypeSound, "Sky", false));
    EXPECT_TRUE(pGame->HasAdditionalResourceReference(Resource::kTypeTexture, "Sky", false));
    // One entry is left, so index 1 is past the end and does nothing. Index 0 then removes the
    // texture.
    pGame->RemoveAdditionalResourceReferenceAt(1);
    pGame->RemoveAdditionalResourceReferenceAt(0);
    EXPECT_EQ(pGame->GetAdditionalResourceReferences().GetCount(), 0u);
}

TEST_F(GameReferencedScenesTest, ForcedResourcesAreHeldOnceAndLetGo) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* script = factory->CreatePersistantResource(Resource::kTypeScript, "Kept");
    ASSERT_NE(script, nullptr);
    // Taken as a baseline, so the checks below measure what the game adds and not an assumed
    // absolute count.
    const u32 references = script->GetRefCount();

    pGame->ForceResourceToBeLoaded(Resource::kTypeScript, "Kept", true);
    // Forcing the same resource again adds neither an entry nor a second reference. Otherwise the
    // single release later would not bring the count back.
    pGame->ForceResourceToBeLoaded(Resource::kTypeScript, "Kept", true);
    EXPECT_EQ(pGame->GetResourcesForcedToBeLoadedCount(), 1u);
    EXPECT_EQ(script->GetRefCount(), references + 1);
    // Another type with the same name is another resource.
    pGame->ForceResourceToBeLoaded(Resource::kTypeXML, "Kept", false);
    EXPECT_EQ(pGame->GetResourcesForcedToBeLoadedCount(), 1u);
    pGame->ForceResourceToBeLoaded(Resource::kTypeScript, "Kept", false);
    EXPECT_EQ(pGame->GetResourcesForcedToBeLoadedCount(), 0u);
    EXPECT_EQ(script->GetRefCount(), references);

    // The game lets go of what it still holds when it goes.
    pGame->ForceResourceToBeLoaded(Resource::kTypeScript, "Kept", true);
    // Stopped early so the count can be read afterwards. The script is still valid then, because
    // the test holds its own reference until the Release below.
    StopGame();
    EXPECT_EQ(script->GetRefCount(), references);
    script->Release();
}

TEST_F(GameReferencedScenesTest, ForcedObjectModelsAreHeldOnceAndLetGo) {
    ObjectModel* model = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
    ASSERT_NE(model, nullptr);
    // The game finds the model by this name, so it has to be set before the model is forced.
    model->SetName("Crate");
    pGame->ForceObjectModelToBeLoaded("Crate", true);
    pGame->ForceObjectModelToBeLoaded("Crate", true);
    ASSERT_EQ(pGame->GetObjectModelsForcedToBeLoadedCount(), 1u);
    // One reference belongs to the test from creating the model and one to the game. The second
    // call to force it added none.
    EXPECT_EQ(model->GetRefCount(), 2u);
    pGame->ForceObjectModelToBeLoaded("Crate", false);
    EXPECT_EQ(pGame->GetObjectModelsForcedToBeLoadedCount(), 0u);
    EXPECT_EQ(model->GetRefCount(), 1u);
    model->Release();
}

TEST_F(GameReferencedScenesTest, ResourceSearchListsEachReferenceOnce) {
    AimModel aim;
    // The handler makes the model refer to a script. The search must reach that script through the
    // model, since nothing adds it to the game directly.
    aim.aHandlers = {{"onInit", 0}};
    AIModel* model = MakeModel("Hero", aim, {{"Handler_onInit", "function Hero.onInit ( )\nend"}});
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(model));
    // Textures hold no references: listed without being loaded.
    pGame->AddAdditionalResourceReference(Resource::kTypeTexture, "Sky");

    ResourceRefList found;
    // The result tells whether the list grew. The script is expected as Hero_Handler_onInit, that
    // is, the model name, an underscore and the name given to MakeModel.
    EXPECT_TRUE(pGame->SearchReferencedResources(Resource::kTypeAll, found, false, true));
    // Kept for comparison instead of a fixed number, because the search may find more than the
    // three resources checked here.
    const u32 count = found.GetCount();
    EXPECT_TRUE(found.Contains(ResourceRef(Resource::kTypeAIModel, "Hero")));
    EXPECT_TRUE(found.Contains(ResourceRef(Resource::kTypeScript, "Hero_Handler_onInit")));
    EXPECT_TRUE(found.Contains(ResourceRef(Resource::kTypeTexture, "Sky")));
    EXPECT_FALSE(Kernel::GetInstance()->GetResourceFactory()->IsResourceLoaded(Resource::kTypeTexture, "Sky", String()));
    // A second search adds nothing.
    EXPECT_FALSE(pGame->SearchReferencedResources(Resource::kTypeAll, found, false, true));
    EXPECT_EQ(found.GetCount(), count);

    // One type only; with modifiedOnly the unmodified model is left out.
    ResourceRefList textures;
    EXPECT_TRUE(pGame->SearchReferencedResources(Resource::kTypeTexture, textures, false, true));
    ASSERT_EQ(textures.GetCount(), 1u);
    EXPECT_TRUE(textures[0] == ResourceRef(Resource::kTypeTexture, "Sky"));
    ResourceRefList models;
    // The result is not checked. What matters is that the list stays empty with modifiedOnly set,
    // although the full search did find the model.
    pGame->SearchReferencedResources(Resource::kTypeAIModel, models, true, true);
    EXPECT_EQ(models.GetCount(), 0u);
}

TEST_F(GameReferencedScenesTest, ObjectModelSearchListsTheMainModelsOnce) {
    ObjectModel* body = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
    ObjectModel* camera = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeCamera);
    // Both models are set on the game as defaults, and the search must list them in this order:
    // main object first, camera second.
    pGame->SetDefaultPlayerMainObjectModel(body);
    pGame->SetDefaultPlayerMainCameraModel(camera);
    // An empty scene, so the search has a scene to go through and still ends with two models.
    ASSERT_TRUE(pGame->AddReferencedScene("Level", 0));
    Array<ObjectModel*> found;
    EXPECT_TRUE(pGame->SearchReferencedObjectModels(Object::kTypeAll, found, false));
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0], body);
    EXPECT_EQ(found[1], camera);
    // Both models are already in the list, so nothing is added and the result is false.
    EXPECT_FALSE(pGame->SearchReferencedObjectModels(Object::kTypeAll, found, false));
    EXPECT_EQ(found.GetCount(), 2u);
    // Gives back the references from CreateObjectModel. The game still has the models as its
    // defaults.
    body->Release();
    camera->Release();
}

TEST_F(GameReferencedScenesTest, GUIDIsTheMd5OfTheDecimalID) {
    MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    // The IDs cover zero, one digit, nine digits and the largest value, 4294967295, which would
    // come out as -1 if it were printed as signed.
    for (const u32 id : {0u, 7u, 123456789u, 0xFFFFFFFFu}) {
        file.Load(RecordBytes().U32(id).Get());
        ASSERT_TRUE(pGame->LoadGeneralOptions(file.Get(), 12));
        ASSERT_EQ(pGame->GetID(), id);
        // The digest covers the digits alone, with no line break or padding: ID 7 is hashed as the
        // single character 7.
        const std::string decimal = std::to_string(id);
        std::vector<unsigned char> digest;
        ASSERT_TRUE(RunTool("md5sum", std::vector<unsigned char>(decimal.begin(), decimal.end()), digest));
        // md5sum prints 32 hex digits and then a file name. The length is checked first because
        // the comparison copies exactly the first 32 characters.
        ASSERT_GE(digest.size(), 32u);
        EXPECT_EQ(std::string(pGame->GetGUID().GetText()), std::string(digest.begin(), digest.begin() + 32)) << id;
    }
}

TEST_F(GameReferencedScenesTest, ProfileNamesComeFromTheKernel) {
    pGame->SetStartupProfileName("Low");
    EXPECT_STREQ(pGame->GetStartupProfileName().GetText(), "Low");
    // The name set here does not show up in the getter, which goes on giving the kernel's profile
    // name. The startup name above, in contrast, is kept by the game.
    pGame->SetDataProfileName("Ignored");
    EXPECT_EQ(pGame->GetDataProfileName(), Kernel::GetInstance()->GetDataProfileName());
    EXPECT_EQ(pGame->GetLoadedDataProfileName(), Kernel::GetInstance()->GetDataProfileName());
}

}  // namespace
