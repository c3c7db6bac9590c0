// The "application" package through both twins: each case runs the script function and its native
// twin on the same game state (made again before each twin where the call changes it) and checks
// that they agree, what they give, what they log and what they leave in the game: users, the
// current user's scene, preloading, AI variables and states, cameras, the view under rotation,
// options, frame time, the pack folder, restart, and the functions native code reaches only by
// name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoUsersTwinHarness.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ApplicationTest {

// Checks the script functions of "application" against their native twins and then against the
// game itself, read through pGame. Set-up exposes the package and makes the demo users; the
// helpers below then reach the current user, its scene and its first AI without going through the
// calls under test. Calls that can be repeated on one state go through RunTwins, calls that change
// it go through Separately with a function that makes the state again, and longer scripts go
// through Run and leave their answer in "trace". Scenes must be loaded and tagged by TagStage
// before a test looks for "eye" or "slab", and UseView must come before a test that expects a
// viewport size.
class AIScriptAPI_ApplicationTest : public DemoUsersTwinHarness {
protected:
    // The call names NativeTwinHarness itself, so a SetUp of the class in between would not run;
    // SetUpDemoUsers does that part here. The table package is exposed as well because some
    // scripts below build their arguments with table.newInstance and table.add.
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Application::oInstance);
        Expose(AIScriptAPI_Table::oInstance);
        SetUpDemoUsers("AIScriptAPI_ApplicationTest");
    }
    // Looks up by ID, not by position. The pointer must be fetched again after MakeUsers or a
    // destroy, so the tests call this each time and do not keep the result.
    GamePlayer* Current() const { return pGame->GetPlayer(0); }
    // Gives "" both when there is no user 0 and when that user has no scene, so a test that
    // expects "" does not tell the two apart.
    std::string CurrentSceneName() const {
        const Scene* scene = Current() ? Current()->GetScene() : nullptr;
        return scene ? scene->GetName().GetText() : "";
    }
    // Checks nothing on the way: user 0 must exist and have an AI at index 0. The AI variable test
    // relies on this instance having nLife as variable 0 and sName as variable 1.
    AIInstance* Hero() const { return Current()->GetAIController()->GetAIInstanceAt(0); }
    // References are keyed by the CRC-32 of the name, so the spelling must match exactly. The
    // result is null for an unreferenced name, and a scene that is returned need not be loaded;
    // TagStage checks that for itself.
    Scene* SceneNamed(const char* name) const {
        const Game::SceneRef* reference = pGame->GetReferencedScene(Crc32::Compute(name));
        return reference ? reference->pScene : nullptr;
    }
    // The first camera of "Stage", loaded, carrying the tag "eye"; its ground slab the tag "slab".
    Object* TagStage() {
        // Load runs only when the loaded flag is not yet set, so a second call on a loaded stage
        // does not load it again. A missing scene and a failed load both end in null, which the
        // callers assert on.
        Scene* stage = SceneNamed("Stage");
        if (!stage || !((stage->GetFlags() & Scene::kFlagLoaded) || stage->Load(false))) return nullptr;
        Object* camera = nullptr;
        // One pass sorts the objects: the first camera is kept, and an object that is no camera
        // gets "slab". A second camera fails both tests and stays untagged, so camera, slab,
        // camera gives one "eye" and one "slab".
        for (u32 i = 0; i < stage->GetObjectCount(); ++i) {
            Object* object = stage->GetObjectAt(i);
            if (!camera && (object->GetType() & Object::kTypeCamera))
                camera = object;
            else if (!(object->GetType() & Object::kTypeCamera))
                stage->AddObjectTag(String("slab"), object->GetID());
        }
        if (camera) stage->AddObjectTag(String("eye"), camera->GetID());
        return camera;
    }
    // Initialises the null device with a surface of width x height and the rotation.
    void UseView(u16 width, u16 height, s16 rotation) {
        GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        // A failed ASSERT_TRUE leaves only this helper, which is why it returns void; the rotation
        // is then not written and the calling test goes on to its own checks.
        ASSERT_TRUE(device->Init(0, 0, width, height, false, true, 0, false, nullptr, false, false, false, true));
        device->oInput.iViewportRotation = rotation;
    }
};

// One row of a table: the function without its "application." prefix, the arguments as script
// text, and the results as a count followed by type=value, so "0:" means nothing returned and "1:
// nil=nil" means one nil. The pointers own nothing, so text that is not a literal must outlive the
// row.
struct Case {
    const char* szFunction;
    const char* szArguments;
    const char* szResults;
    std::vector<std::string> aLines;
};

TEST_F(AIScriptAPI_ApplicationTest, UsersByPositionIDAndTheCurrentOne) {
    // The positions -1 and 3 lie just outside the valid 0 to 2. A handle prints as 0x1 for user 0
    // and for user 7 alike, so these rows show that a user was found but not which one.
    const Case cases[] = {
        {"getUserCount", "", "1: number=3", {}},
        {"getUserAt", "-1", "1: nil=nil", {}},
        {"getUserAt", "3", "1: nil=nil", {}},
        {"getUserAt", "0", "1: userdata=userdata: 0x1", {}},
        {"getUser", "7", "1: userdata=userdata: 0x1", {}},
        {"getUser", "99", "1: nil=nil", {}},
        {"getCurrentUser", "", "1: userdata=userdata: 0x1", {}},
    };
    for (const Case& c : cases) {
        // These calls only read, so both twins can share one state without making the users again.
        const TwinOutcome outcome = RunTwins(std::string("application.") + c.szFunction, c.szArguments);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << " (" << c.szArguments << ")";
        EXPECT_EQ(outcome.aLines, c.aLines) << c.szFunction;
    }
    // Position 0 is the smallest ID, whatever the order of creation.
    EXPECT_EQ(Run("trace = tostring ( application.getUserAt ( 0 ) == nil )"), "false");
    EXPECT_EQ(pGame->GetPlayerAt(0)->GetID(), 0u);
}

TEST_F(AIScriptAPI_ApplicationTest, DestroyUserLeavesTheCurrentAndDistantUsersAndInvalidatesHandles) {
    // User 0 is the current one and kDistantUser is not local, so both survive and the count stays
    // 3. Only the other local user goes, which leaves 2.
    const struct {
        u32 iUser;
        u32 iCountAfter;
    } cases[] = {{0, 3}, {kDistantUser, 3}, {kOtherLocalUser, 2}};
    for (const auto& c : cases) {
        // The script looks the handle up itself and passes it on as h. Separately makes the users
        // again before each twin, otherwise the second twin would look for a user that the first
        // had already destroyed.
        const std::string prelude = "local h = application.getUser ( " + std::to_string(c.iUser) + " )";
        Separately([this] { MakeUsers(); }, "application.destroyUser", "h", prelude);
        EXPECT_EQ(pGame->GetPlayerCount(), c.iCountAfter) << c.iUser;
        EXPECT_NE(pGame->GetPlayer(0), nullptr);
    }
    // A handle on the destroyed user reads as invalid for the rest of the call: a second destroy
    // and a lookup through it find nothing (under the address sanitizer a dangling handle fails).
    MakeUsers();
    // Three users less one gives 2. If the second destroy acted on the stale handle, the count
    // would be lower or the access would fail.
    EXPECT_EQ(Run("local h = application.getUser ( 5 ) application.destroyUser ( h ) "
                  "application.destroyUser ( h ) trace = tostring ( application.getUserCount ( ) )"),
              "2");
    MakeUsers();
    // The same sequence with native ( key, ... ), which calls the native twin from inside the
    // script, so the handle is made by the script and used twice by the native side within one
    // run.
    EXPECT_EQ(Run("local h = application.getUser ( 5 ) native ( 'application.destroyUser', h ) "
                  "native ( 'application.destroyUser', h ) trace = tostring ( application.getUserCount ( ) )"),
              "2");
    // A new user takes the highest free ID not above the count.
    EXPECT_EQ(Separately([this] { MakeUsers(); }, "application.createUser", "").sResults, "1: userdata=userdata: 0x1");
    // With three users, 0 among them and 3 free, the highest free ID not above the count is 3. The
    // new user therefore gets ID 3 and the count becomes 4.
    EXPECT_EQ(pGame->GetPlayerCount(), 4u);
    EXPECT_NE(pGame->GetPlayer(3), nullptr);
}

TEST_F(AIScriptAPI_ApplicationTest, SceneChangesByName) {
    // The expected log line is this prefix, the name as the script gave it and a closing quote.
    // The name is logged even when the scene is then not found.
    const char* const change = "M:5:Changing current user scene to : '";
    const struct {
        const char* szArguments;
        const char* szResults;
        std::vector<std::string> aLines;
        const char* szSceneAfter;
    } cases[] = {
        // The scene shown already: nothing logged, nothing reloaded.
        {"'Arena'", "1: boolean=true", {}, "Arena"},
        {"'Stage'", "1: boolean=true", {std::string(change) + "Stage'"}, "Stage"},
        // The URL is for a terrain; "Stage" has none, so two or three arguments change the same.
        {"'Stage', 'http://127.0.0.1/terrain'", "1: boolean=true", {std::string(change) + "Stage'"}, "Stage"},
        {"'Stage', 'http://127.0.0.1/terrain', 3", "1: boolean=true", {std::string(change) + "Stage'"}, "Stage"},
        // Unknown: the user is left without a scene.
        {"'Nowhere'", "1: boolean=false", {std::string(change) + "Nowhere'"}, ""},
        {"''", "1: boolean=false", {std::string(change) + "'"}, ""},
    };
    for (const auto& c : cases) {
        // MakeUsers puts the user back into "Arena" before each twin. Without it the second twin
        // would find itself in the new scene already and log nothing, and the twins would
        // disagree.
        const TwinOutcome outcome =
            Separately([this] { MakeUsers(); }, "application.setCurrentUserScene", c.szArguments);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szArguments;
        EXPECT_EQ(ScriptingLines(outcome), c.aLines) << c.szArguments;
        // Read from the game and not from the result, because a failed change also has an effect:
        // after 'Nowhere' the user is no longer in "Arena" but in no scene.
        EXPECT_EQ(CurrentSceneName(), c.szSceneAfter) << c.szArguments;
    }
    // The scene left is queued for unloading.
    MakeUsers();
    // The name is asked for in the same script run as the change, so this also shows that the new
    // scene is current at once and not only from the next frame.
    EXPECT_EQ(Run("application.setCurrentUserScene ( 'Stage' ) trace = application.getCurrentUserSceneName ( )"),
              "Stage");
    bool arenaQueued = false;
    // The queue holds name checksums, not scenes. The whole queue is searched because the position
    // of "Arena" in it is not part of what is tested.
    for (u32 i = 0; i < pGame->GetScenesToUnloadCount(); ++i)
        arenaQueued |= pGame->GetSceneToUnloadAt(i) == Crc32::Compute("Arena");
    EXPECT_TRUE(arenaQueued);
    // A name with a '/' is first referenced by the game; one with no file then fails to load.
    const u32 referenced = pGame->GetReferencedSceneCount();
    // The call is made once by each twin, yet the count taken just before may rise by only one:
    // the same name must not be referenced twice.
    const TwinOutcome gone = Separately([this] { MakeUsers(); }, "application.setCurrentUserScene", "'Levels/Gone'");
    EXPECT_EQ(gone.sResults, "1: boolean=false");
    EXPECT_EQ(ScriptingLines(gone), std::vector<std::string>{"M:5:Changing current user scene to : 'Levels/Gone'"});
    EXPECT_EQ(pGame->GetReferencedSceneCount(), referenced + 1);
    // The reference and its scene object stay although the load failed. Only the user is left
    // without a scene, as the next check shows.
    EXPECT_NE(SceneNamed("Levels/Gone"), nullptr);
    EXPECT_EQ(CurrentSceneName(), "");
}

// The streaming URL reaches the terrain of the scene entered only when the call passes exactly the
// name and the URL; the terrain keeps http and https addresses alone, with a final "/".
TEST_F(AIScriptAPI_ApplicationTest, TheStreamingURLGoesToTheTerrainWithExactlyTwoArguments) {
    // The scene has to be referenced first: "Hills" has no '/', and such a name is not added by
    // the call itself, so entering it would fail like 'Nowhere' in the test above.
    ASSERT_TRUE(pGame->AddReferencedScene("Hills", 0));
    // The first two rows end in the same form, since a missing final "/" is added and an existing
    // one is not doubled. The later rows expect an empty address after rows that set one, so they
    // also show that an address does not carry over to the next entry.
    const struct {
        const char* szArguments;
        const char* szURL;
    } cases[] = {
        {"'Hills', 'http://127.0.0.1/hills'", "http://127.0.0.1/hills/"},
        {"'Hills', 'https://127.0.0.1/hills/'", "https://127.0.0.1/hills/"},
        {"'Hills', 'http://127.0.0.1/hills', 3", ""},
        {"'Hills'", ""},
        {"'Hills', 'file:///etc'", ""},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome =
            Separately([this] { MakeUsers(); }, "application.setCurrentUserScene", c.szArguments);
        EXPECT_EQ(outcome.sResults, "1: boolean=true") << c.szArguments;
        const Scene* hills = SceneNamed("Hills");
        ASSERT_NE(hills, nullptr);
        ASSERT_NE(hills->GetTerrain(), nullptr);
        EXPECT_STREQ(hills->GetTerrain()->GetDatasURL().GetText(), c.szURL) << c.szArguments;
    }
    // The scene the user is in already takes no URL.
    EXPECT_EQ(Run("application.setCurrentUserScene ( 'Hills', 'http://127.0.0.1/again' )"), "");
    EXPECT_STREQ(SceneNamed("Hills")->GetTerrain()->GetDatasURL().GetText(), "");
}

TEST_F(AIScriptAPI_ApplicationTest, SceneQueriesAndPreloading) {
    const char* const preload = "M:5:Preloading current user scene : '";
    // A status of -1 means that no preload is running, since progress starts at 0. Only the last
    // row really starts a preload, so it is the only one with a log line.
    const Case cases[] = {
        {"getCurrentUserSceneName", "", "1: string=Arena", {}},
        {"getCurrentUserScene", "", "1: userdata=userdata: 0x1", {}},
        // "Arena" tags "spawn", but no object of it carries the tag's ID.
        {"getCurrentUserSceneTaggedObject", "'spawn'", "1: nil=nil", {}},
        {"getCurrentUserSceneTaggedObject", "'none'", "1: nil=nil", {}},
        {"getCurrentUserScenePreloadingStatus", "", "1: number=-1", {}},
        // The scene the user is in counts as loaded; an unknown one fails.
        {"startCurrentUserScenePreloading", "'Arena'", "1: boolean=true", {}},
        {"startCurrentUserScenePreloading", "'Nowhere', nil, 4", "1: boolean=false", {}},
        {"startCurrentUserScenePreloading", "'Stage', nil, 0.5", "1: boolean=true", {std::string(preload) + "Stage'"}},
    };
    for (const Case& c : cases) {
        // Starting a preload changes the user, and a repeated start only joins the running one, so
        // each twin gets fresh users here even for the rows that just read.
        const TwinOutcome outcome =
            Separately([this] { MakeUsers(); }, std::string("application.") + c.szFunction, c.szArguments);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << " (" << c.szArguments << ")";
        EXPECT_EQ(ScriptingLines(outcome), c.aLines) << c.szFunction;
    }
    // The objects of the scene the user is in by their tags.
    const auto inStage = [this] {
        // The users are made first because the later SetScene acts on the new current user. The
        // scene is set on the user directly, not through the script call, so this preparation does
        // not depend on the function tested above.
        MakeUsers();
        ASSERT_NE(TagStage(), nullptr);
        Current()->SetScene(SceneNamed("Stage"));
    };
    EXPECT_EQ(Separately(inStage, "application.getCurrentUserSceneTaggedObject", "'eye'").sResults,
              "1: userdata=userdata: 0x1");
    EXPECT_EQ(Separately(inStage, "application.getCurrentUserSceneTaggedObject", "'spawn'").sResults, "1: nil=nil");
    // Files per frame from a script's number.
    const struct {
        float fValue;
        u8 iFiles;
    } files[] = {{0.5f, 1}, {1.0f, 1}, {7.9f, 7}, {254.9f, 254}, {255.0f, 255}, {1000.0f, 255}, {NAN, 1}, {-3.0f, 1}};
    // The fraction is cut off and the result kept within 1 to 255, so 7.9 gives 7, 0.5 and -3 give
    // 1, and 1000 gives 255. The limits have to be applied before the conversion to u8, because
    // converting a float outside that range, or NAN, is undefined in C++.
    for (const auto& f : files) EXPECT_EQ(AIScriptAPIUsers::FilesPerFrame(f.fValue), f.iFiles) << f.fValue;
    // The models named in a table reach the preload with each string once; a running preload of
    // the same scene goes on.
    MakeUsers();
    // The table mixes a repeated string with a number, and neither may make the call fail. The
    // second call comes while the preload of "Stage" is running and passes no table, so its "true"
    // means that the running preload was accepted.
    EXPECT_EQ(
        Run("local t = table.newInstance ( ) table.add ( t, 'Crate' ) table.add ( t, 3 ) table.add ( t, 'Crate' ) "
            "trace = tostring ( application.startCurrentUserScenePreloading ( 'Stage', t, 1000 ) ) "
            ".. tostring ( application.startCurrentUserScenePreloading ( 'Stage' ) )"),
        "truetrue");
    ASSERT_NE(Current()->GetPreloadingScene(), nullptr);
    EXPECT_STREQ(Current()->GetPreloadingScene()->GetName().GetText(), "Stage");
    // Progress is now 0 or more, where the same query gave -1 before a preload was started.
    EXPECT_GE(AIScriptAPIApplication::GetCurrentUserScenePreloadingStatus(), 0.0f);
}

TEST_F(AIScriptAPI_ApplicationTest, AIVariablesFollowTheirDeclaredTypes) {
    // Runs before each twin, so every row starts from 100 and "hero". Otherwise the 12 stored by
    // one row would still be there when the next row expects a refused value to leave 100.
    const auto restore = [this] {
        Hero()->GetVariables()[0].SetNumberValue(100.0f);
        Hero()->GetVariables()[1].SetStringValue(String("hero"));
    };
    // The declared type of the variable decides, not the type of the value. A number variable
    // takes '12 ' as 12 but refuses '12x', and the string variable takes 2.5 as "2.5". A boolean
    // is refused by both, and a refusal returns false and leaves the old value in place.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
        const char* szLifeAfter;
        // The default lets the rows that must not touch sName leave this column out; they still
        // check that it reads "hero" afterwards.
        const char* szNameAfter = "hero";
    } cases[] = {
        {"getCurrentUserAIVariable", "'Hero', 'nLife'", "1: number=100", "100"},
        {"getCurrentUserAIVariable", "'Hero', 'sName'", "1: string=hero", "100"},
        {"getCurrentUserAIVariable", "'Hero', 'nMissing'", "1: nil=nil", "100"},
        // The short name must match byte for byte.
        {"getCurrentUserAIVariable", "'hero', 'nLife'", "1: nil=nil", "100"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', '12 '", "1: boolean=true", "12"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', '12x'", "1: boolean=false", "100"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', 7.5", "1: boolean=true", "7.5"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', true", "1: boolean=false", "100"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', nil", "1: boolean=false", "100"},
        {"setCurrentUserAIVariable", "'Hero', 'nLife', table.newInstance ( )", "1: boolean=false", "100"},
        {"setCurrentUserAIVariable", "'Hero', 'sName', 2.5", "1: boolean=true", "100", "2.5"},
        {"setCurrentUserAIVariable", "'Hero', 'sName', 'Hi'", "1: boolean=true", "100", "Hi"},
        {"setCurrentUserAIVariable", "'Hero', 'sName', false", "1: boolean=false", "100"},
        {"setCurrentUserAIVariable", "'Other', 'nLife', 1", "1: boolean=false", "100"},
        {"getCurrentUserAIState", "'Hero'", "1: string=", "100"},
        {"getCurrentUserAIState", "'Nobody'", "1: string=", "100"},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = Separately(restore, std::string("application.") + c.szFunction, c.szArguments);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << " (" << c.szArguments << ")";
        char life[32];
        // %g drops trailing zeros, so the stored 12.0 compares as "12" and 7.5 as "7.5". The value
        // is read from the variable itself, not through the getter under test.
        std::snprintf(life, sizeof(life), "%g", static_cast<double>(Hero()->GetVariables()[0].GetNumberValue()));
        EXPECT_STREQ(life, c.szLifeAfter) << c.szFunction << " (" << c.szArguments << ")";
        EXPECT_STREQ(Hero()->GetVariables()[1].GetStringValue(), c.szNameAfter) << c.szArguments;
    }
    // The rows above gave an empty name for an AI without a state and for an unknown AI alike.
    // Entering state 0 shows that the name does come from the AI once it has a state.
    Hero()->SetCurrentState(0);
    EXPECT_EQ(RunTwins("application.getCurrentUserAIState", "'Hero'").sResults, "1: string=idle");
}

TEST_F(AIScriptAPI_ApplicationTest, CamerasAndTheAudioListener) {
    // Without a main camera model the user has none.
    EXPECT_EQ(RunTwins("application.getCurrentUserMainCamera", "").sResults, "1: nil=nil");
    EXPECT_EQ(RunTwins("application.getCurrentUserActiveCamera", "").sResults, "1: nil=nil");
    // Only the script side runs here, because FindNative knows no key for this function; its
    // native twin is called directly in a later test.
    EXPECT_EQ(RunScript("application.getCurrentUserMainObject", "").sResults, "1: nil=nil");
    Object* camera = TagStage();
    ASSERT_NE(camera, nullptr);
    Current()->SetScene(SceneNamed("Stage"));
    // Starts from no active camera, so that the null after the slab attempt means the slab was
    // refused, and the camera seen after that can only come from the "eye" call.
    Current()->SetActiveCamera(nullptr);
    // Only a camera becomes the active camera, and the main camera serves again after a reset.
    RunTwins("application.setCurrentUserActiveCamera", "h",
             "local h = application.getCurrentUserSceneTaggedObject ( 'slab' )");
    EXPECT_EQ(Current()->GetActiveCamera(), nullptr);
    RunTwins("application.setCurrentUserActiveCamera", "h",
             "local h = application.getCurrentUserSceneTaggedObject ( 'eye' )");
    EXPECT_EQ(Current()->GetActiveCamera(), camera);
    EXPECT_EQ(RunTwins("application.getCurrentUserActiveCamera", "").sResults, "1: userdata=userdata: 0x1");
    RunTwins("application.setCurrentUserActiveCamera", "application.getCurrentUser ( )");
    // A handle of the wrong kind is ignored and does not clear the choice: the camera set before
    // is still active.
    EXPECT_EQ(Current()->GetActiveCamera(), camera);
    RunTwins("application.resetCurrentUserActiveCamera", "");
    EXPECT_EQ(Current()->GetActiveCamera(), nullptr);
    // Despite its name, the variable holds the object tagged "eye", which is the camera, to
    // compare with the listener that the script sets by the same tag.
    Object* spawn = SceneNamed("Stage")->GetTaggedObject(String("eye"));
    // The listener: any object, and nil gives the default back; always true.
    EXPECT_EQ(RunTwins("application.setAudioListenerObject", "h",
                       "local h = application.getCurrentUserSceneTaggedObject ( 'eye' )")
                  .sResults,
              "1: boolean=true");
    EXPECT_EQ(pGame->GetGlobalAudioListenerObject(), spawn);
    EXPECT_EQ(RunTwins("application.getAudioListenerObject", "").sResults, "1: userdata=userdata: 0x1");
    EXPECT_EQ(RunTwins("application.setAudioListenerObject", "nil").sResults, "1: boolean=true");
    // Null is how the game marks that no listener object was chosen, so nil from the script must
    // arrive here as null.
    EXPECT_EQ(pGame->GetGlobalAudioListenerObject(), nullptr);
    // A user handle is no object.
    EXPECT_EQ(RunTwins("application.setAudioListenerObject", "application.getCurrentUser ( )").sResults,
              "1: boolean=true");
    EXPECT_EQ(pGame->GetGlobalAudioListenerObject(), nullptr);
}

TEST_F(AIScriptAPI_ApplicationTest, ViewportUnderRotation) {
    // A quarter turn in either direction exchanges width and height, and a half turn does not. The
    // ratio follows the exchanged sizes: 1024 / 768 shows the rounding of a float in its last
    // digits, while 768 / 1024 is exactly 0.75.
    const struct {
        u16 iWidth, iHeight;
        s16 iRotation;
        const char *szWidth, *szHeight, *szRatio;
    } cases[] = {
        {1024, 768, 0, "1: number=1024", "1: number=768", "1: number=1.3333333730698"},
        {1024, 768, 90, "1: number=768", "1: number=1024", "1: number=0.75"},
        {1024, 768, -90, "1: number=768", "1: number=1024", "1: number=0.75"},
        {1024, 768, 180, "1: number=1024", "1: number=768", "1: number=1.3333333730698"},
    };
    for (const auto& c : cases) {
        UseView(c.iWidth, c.iHeight, c.iRotation);
        EXPECT_EQ(RunTwins("application.getCurrentUserViewportWidth", "").sResults, c.szWidth) << c.iRotation;
        EXPECT_EQ(RunTwins("application.getCurrentUserViewportHeight", "").sResults, c.szHeight) << c.iRotation;
        EXPECT_EQ(RunTwins("application.getCurrentUserViewportAspectRatio", "").sResults, c.szRatio) << c.iRotation;
        // Each row gets a surface of its own, and the last Shutdown also produces the state
        // without a surface that the two checks after the loop need.
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    }
    // No surface: a ratio of 1 and no size.
    EXPECT_EQ(RunTwins("application.getCurrentUserViewportAspectRatio", "").sResults, "1: number=1");
    // Both sizes being 0 is why the ratio needs its fixed value of 1: it cannot be had by dividing
    // them.
    EXPECT_EQ(RunTwins("application.getCurrentUserViewportWidth", "").sResults, "1: number=0");
}

TEST_F(AIScriptAPI_ApplicationTest, OptionsStoreTheirWordsByClass) {
    // Each option is kept as one 32-bit word, and its code decides how a number becomes that word.
    // Option 24 keeps the bits of the float, so -0.5 is 0xBF000000; option 14 cuts 1023.9 to 1023;
    // option 10 is signed, so -3.7 becomes -3, which is 0xFFFFFFFD. Option 33 is unsigned:
    // 4294967296 is one too many for 32 bits and leaves 0.
    const struct {
        const char* szArguments;
        u32 iCode;
        u32 iWord;
    } stores[] = {
        {"24, -0.5", 24, 0xBF000000u},
        {"14, 1023.9", 14, 1023},
        {"25, true", 25, 1},
        {"25, false", 25, 0},
        // By type alone: a string is 0, even one that reads as a number.
        {"22, '5'", 22, 0},
        {"10, -1", 10, 0xFFFFFFFFu},
        {"10, -3.7", 10, 0xFFFFFFFDu},
        {"33, 4294967296", 33, 0},
        {"33, -1", 33, 0xFFFFFFFFu},
    };
    for (const auto& s : stores) {
        // The word is first set to 77, which no row expects. A row that expects 0 therefore proves
        // that the call stored a 0 and did not simply do nothing.
        pGame->SetOption(s.iCode, 77, false);
        RunTwins("application.setOption", s.szArguments);
        EXPECT_EQ(pGame->GetOption(s.iCode), s.iWord) << s.szArguments;
    }
    // The same bits go into options 10 and 33 to show that reading also depends on the code:
    // signed they are -1, unsigned 4294967295, which a float can only hold rounded to 4294967296.
    // 0x3F000000 is the float 0.5.
    pGame->SetOption(10, 0xFFFFFFFFu, false);
    pGame->SetOption(33, 0xFFFFFFFFu, false);
    pGame->SetOption(31, 0x3F000000u, false);
    // Only the results of these rows are compared, so their empty line lists say nothing about
    // logging.
    const Case reads[] = {
        {"getOption", "10", "1: number=-1", {}},
        {"getOption", "33", "1: number=4294967296", {}},
        {"getOption", "31", "1: number=0.5", {}},
        // Past the game's table: ignored, and read as 0.
        {"getOption", "96", "1: number=0", {}},
        {"getOption", "-1", "1: number=0", {}},
        {"setOption", "4294967295, 3", "0:", {}},
        {"setOption", "200, 3", "0:", {}},
    };
    for (const Case& c : reads)
        EXPECT_EQ(RunTwins(std::string("application.") + c.szFunction, c.szArguments).sResults, c.szResults)
            << c.szArguments;
}

TEST_F(AIScriptAPI_ApplicationTest, FrameTimeClampsAndTheSampleQueue) {
    // The limits show in the rows: frame times stay between 0.0001 and 1, the factor and the total
    // do not go below 0, and the sample count is kept within 3 to 64. A count of -1 ends at 64 and
    // not at 3, so it is treated as too large, while 0 is too small.
    const struct {
        const char* szFunction;
        const char* szArgument;
        std::function<float(const Game&)> fRead;
        float fExpected;
    } cases[] = {
        {"setMinFrameTime", "0", [](const Game& g) { return g.GetMinFrameTime(); }, 0.0001f},
        {"setMaxFrameTime", "5", [](const Game& g) { return g.GetMaxFrameTime(); }, 1.0f},
        {"setFrameTimeFactor", "-2", [](const Game& g) { return g.GetFrameTimeFactor(); }, 0.0f},
        {"setFrameTimeFactor", "2", [](const Game& g) { return g.GetFrameTimeFactor(); }, 2.0f},
        {"resetTotalFrameTime", "-4", [](const Game& g) { return g.GetTotalFrameTime(); }, 0.0f},
        {"resetTotalFrameTime", "12", [](const Game& g) { return g.GetTotalFrameTime(); }, 12.0f},
        {"resetAverageFrameTime", "100", [](const Game& g) { return float(g.GetFrameTimeSampleCapacity()); }, 64.0f},
        {"resetAverageFrameTime", "1", [](const Game& g) { return float(g.GetFrameTimeSampleCapacity()); }, 3.0f},
        {"resetAverageFrameTime", "-1", [](const Game& g) { return float(g.GetFrameTimeSampleCapacity()); }, 64.0f},
        {"resetAverageFrameTime", "0", [](const Game& g) { return float(g.GetFrameTimeSampleCapacity()); }, 3.0f},
        {"resetAverageFrameTime", "10", [](const Game& g) { return float(g.GetFrameTimeSampleCapacity()); }, 10.0f},
    };
    // Nothing is reset between rows, and the reads after the loop expect the factor 2 and the
    // total 12 that the last rows for those functions left. Reordering the rows would break them.
    for (const auto& c : cases) {
        EXPECT_EQ(RunTwins(std::string("application.") + c.szFunction, c.szArgument).sResults, "0:") << c.szFunction;
        EXPECT_FLOAT_EQ(c.fRead(*pGame), c.fExpected) << c.szFunction << " (" << c.szArgument << ")";
    }
    EXPECT_EQ(RunTwins("application.getFrameTimeFactor", "").sResults, "1: number=2");
    EXPECT_EQ(RunTwins("application.getTotalFrameTime", "").sResults, "1: number=12");
    // Any number counts as true here, even 0, so a script must pass false to switch the average
    // off.
    RunTwins("application.setUseAverageFrameTime", "0");
    EXPECT_TRUE(pGame->GetUseAverageFrameTime());
    EXPECT_EQ(RunTwins("application.getUseAverageFrameTime", "").sResults, "1: boolean=true");
}

TEST_F(AIScriptAPI_ApplicationTest, GamePackRestartAndQuit) {
    // Backslashes become slashes and slashes at the end are removed, also when there are several,
    // so "packs//" gives "packs". The path of a pack file is returned whole, with the file name.
    const struct {
        const char* szPackPath;
        const char* szResults;
    } packs[] = {
        {"C:\\Games\\Demo\\", "1: string=C:/Games/Demo"},
        {"/srv/packs/demo.ypk", "1: string=/srv/packs/demo.ypk"},
        {"packs//", "1: string=packs"},
    };
    for (const auto& p : packs) {
        pGame->SetPackPath(String(p.szPackPath));
        EXPECT_EQ(RunTwins("application.getPackDirectory", "").sResults, p.szResults) << p.szPackPath;
    }
    pGame->SetName(String("Demo"));
    EXPECT_EQ(RunTwins("application.getName", "").sResults, "1: string=Demo");
    // The expected text is taken from the game, because the test does not fix the identifier
    // itself.
    EXPECT_EQ(RunTwins("application.getUniqueIdentifier", "").sResults,
              std::string("1: string=") + pGame->GetGUID().GetText());

    // Leaving the argument out is not the same as passing nil: without one the profile stays
    // "kept", with nil it is cleared. A number is stored as its text, so 12 gives "12".
    const struct {
        const char* szArguments;
        const char* szProfile;
    } restarts[] = {{"", "kept"}, {"nil", ""}, {"'low'", "low"}, {"12", "12"}};
    for (const auto& r : restarts) {
        // The profile is set to "kept" before each twin, so the second does not see what the first
        // one stored, and the row without an argument has something to keep.
        Separately([this] { pGame->SetStartupProfileName(String("kept")); }, "application.restart", r.szArguments);
        EXPECT_STREQ(pGame->GetStartupProfileName().GetText(), r.szProfile) << r.szArguments;
    }
    EXPECT_EQ(RunTwins("application.quit", "").sResults, "0:");
    EXPECT_EQ(RunTwins("application.isPluginRegistered", "'Missing'").sResults, "1: boolean=false");
    EXPECT_EQ(RunTwins("application.getResourceProperty", "'StageBlock', 1, 1").sResults, "1: nil=nil");
    // 25 and -1 are no resource types. Both must give a count of 0 and not be used to look
    // anything up.
    EXPECT_EQ(RunTwins("application.getLoadedResourceCount", "25").sResults, "1: number=0");
    EXPECT_EQ(RunTwins("application.getLoadedResourceCount", "-1").sResults, "1: number=0");
    // The harness's model and "Hero".
    EXPECT_EQ(RunTwins("application.getLoadedResourceCount", "8").sResults, "1: number=2");
    EXPECT_EQ(RunTwins("application.isOverlayMoviePlaying", "").sResults, "1: boolean=false");
}

TEST_F(AIScriptAPI_ApplicationTest, NativesNoIdentifierReachesAndNoGameDefaults) {
    // Reached by name only.
    KVEX::AIVariable results[2];
    // A native takes the argument count, the arguments and the array for its results, and returns
    // how many it wrote. With a count of 0 the argument pointer may be null.
    EXPECT_EQ(KVEX_AIScriptAPI_application_getDataProfileName(0, nullptr, results), 1);
    EXPECT_EQ(results[0].iTag, KVEX::AIVariable::kTagString);
    EXPECT_EQ(KVEX_AIScriptAPI_application_getCurrentUserMainObject(0, nullptr, results), 1);
    EXPECT_EQ(results[0].iTag, KVEX::AIVariable::kTagNil);
    KVEX::AIVariable path;
    path.SetStringValue("../outside");
    EXPECT_EQ(KVEX_AIScriptAPI_application_registerNativePlugin(1, &path, results), 1);
    EXPECT_FALSE(results[0].GetBooleanValue());
    // These four have no entry that FindNative could return, so a script's native call cannot
    // reach them. The test above had to call them by their C++ names for that reason.
    for (const char* key : {"application.getCurrentUserMainObject", "application.saveCurrentUserScreen",
                            "application.getDataProfileName", "application.registerNativePlugin"})
        EXPECT_EQ(FindNative(key), nullptr) << key;
    // A plug-in path that leaves the plug-ins folder is refused with a warning from the script too.
    EXPECT_EQ(RunScript("application.registerNativePlugin", "'../../lib/evil'").sResults, "1: boolean=false");

    // Without a game (the kernel held the last reference).
    pGame->DestroyAllPlayers();
    // The pointer is cleared before the kernel lets go of the game, since that frees it and pGame
    // would be left dangling. The players were destroyed first, while the game still existed.
    pGame = nullptr;
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    // Without a game each native must still write one result of its usual type. The values are
    // neutral ones: 1 for a factor or ratio, -1 for no preload, and an empty string for the name.
    // The number column only counts in the number rows.
    const struct {
        const char* szKey;
        u8 iTag;
        float fNumber;
    } defaults[] = {
        {"application.getFrameTimeFactor", KVEX::AIVariable::kTagNumber, 1.0f},
        {"application.getLastFrameTime", KVEX::AIVariable::kTagNumber, 0.0f},
        {"application.getUserCount", KVEX::AIVariable::kTagNumber, 0.0f},
        {"application.getCurrentUserScenePreloadingStatus", KVEX::AIVariable::kTagNumber, -1.0f},
        {"application.getCurrentUserViewportAspectRatio", KVEX::AIVariable::kTagNumber, 1.0f},
        {"application.getCurrentUser", KVEX::AIVariable::kTagNil, 0.0f},
        {"application.getUseAverageFrameTime", KVEX::AIVariable::kTagBoolean, 0.0f},
        {"application.getName", KVEX::AIVariable::kTagString, 0.0f},
    };
    for (const auto& d : defaults) {
        // A new variable for each row keeps a tag written for the previous row from passing as
        // this row's result.
        KVEX::AIVariable result;
        ASSERT_NE(FindNative(d.szKey), nullptr) << d.szKey;
        EXPECT_EQ(FindNative(d.szKey)(0, nullptr, &result), 1) << d.szKey;
        EXPECT_EQ(result.iTag, d.iTag) << d.szKey;
        if (d.iTag == KVEX::AIVariable::kTagNumber) EXPECT_EQ(result.fNumber, d.fNumber) << d.szKey;
        // A null pointer would fail this comparison: the native has to give a real empty string.
        if (d.iTag == KVEX::AIVariable::kTagString) EXPECT_STREQ(result.szString, "") << d.szKey;
    }
}

TEST_F(AIScriptAPI_ApplicationTest, ReferencesFoundInAPackByTypeFolderAndExtension) {
    // A pack that the pack tool makes of a folder: a model at the top and in a folder, and one
    // texture for each extension the factory lists for textures.
    std::vector<std::string> files = {"Models/Crate.mdo", "Menus/Models/Badge.mdo",
                                      "Menus/Resources/Textures/Logo.tga"};
    std::vector<std::string> textures;
    // Each extension gets a texture with a name of its own. A lookup that tried only some of the
    // extensions would then miss at least one file, where a shared name would hide the gap.
    for (u32 i = 0; i < ResourceFactory::GetResourceTypeExtensionCount(Resource::kTypeTexture); ++i) {
        const std::string extension = ResourceFactory::GetResourceTypeExtension(Resource::kTypeTexture, i);
        textures.push_back("Tex_" + extension);
        files.push_back("Resources/Textures/Tex_" + extension + "." + extension);
    }
    // With fewer than two extensions the rows added below could not show that more than the first
    // one is tried.
    ASSERT_GE(textures.size(), 2u);
    // The content is plain text and no real model or texture. That is enough, because being
    // referenced is decided by the path in the pack and nothing has to be loaded.
    for (const std::string& file : files) oFolder.WriteFile("packed/" + file, "bytes of " + file);
    const std::string path = oFolder / "references.ypk";
    std::string printed;
    ASSERT_TRUE(
        RunToolText(std::string(VELMORA_YPKTOOL) + " create '" + path + "' '" + (oFolder / "packed") + "'", printed))
        << printed;
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "AIScriptAPI_ApplicationTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);

    // The folder of the type goes between the folder in the name and the name's last part:
    // 'Menus/Badge' is found as Menus/Models/Badge.mdo and 'Menus/Logo' as
    // Menus/Resources/Textures/Logo.tga. 'Badge' alone would mean Models/Badge.mdo, which is not
    // in the pack.
    std::vector<Case> cases = {
        {"isModelReferenced", "'Crate'", "1: boolean=true", {}},
        {"isModelReferenced", "'Menus/Badge'", "1: boolean=true", {}},
        {"isModelReferenced", "'Badge'", "1: boolean=false", {}},
        {"isModelReferenced", "'Missing'", "1: boolean=false", {}},
        {"isResourceReferenced", "'Menus/Logo', 1", "1: boolean=true", {}},
        {"isResourceReferenced", "'Missing', 1", "1: boolean=false", {}},
        // The texture is a texture, not a mesh; type 25 is no type and searches nothing.
        {"isResourceReferenced", "'Tex_tga', 2", "1: boolean=false", {}},
        {"isResourceReferenced", "'Tex_tga', 25", "1: boolean=false", {}},
        {"isResourceReferenced", "'Tex_tga', -1", "1: boolean=false", {}},
        // Found by the object model factory's own name, not through the pack.
        {"isModelLoaded", "'Crate'", "1: boolean=false", {}},
        {"isResourceLoaded", "'Hero', 8", "1: boolean=true", {}},
        {"isResourceLoaded", "'Hero', 25", "1: boolean=false", {}},
    };
    // The texts are all built before the first row takes a pointer to one. Adding to the vector
    // later could move its strings and leave earlier rows pointing at freed memory, so the two
    // loops must not be merged.
    std::vector<std::string> arguments;
    for (const std::string& texture : textures) arguments.push_back("'" + texture + "', 1");
    for (const std::string& argument : arguments)
        cases.push_back({"isResourceReferenced", argument.c_str(), "1: boolean=true", {}});
    for (const Case& c : cases)
        EXPECT_EQ(RunTwins(std::string("application.") + c.szFunction, c.szArguments).sResults, c.szResults)
            << c.szFunction << " (" << c.szArguments << ")";

    // What the game refers to itself counts first, whatever the type.
    pGame->AddAdditionalResourceReference(static_cast<Resource::Type>(25), String("Extra"));
    pGame->AddAdditionalObjectModelReference(String("Ghost"));
    // Type 25 gave false for a texture in the pack, but the game's own list is asked before the
    // type matters, so the same type gives true here. Neither 'Extra' nor 'Ghost' has a file in
    // the pack.
    EXPECT_EQ(RunTwins("application.isResourceReferenced", "'Extra', 25").sResults, "1: boolean=true");
    EXPECT_EQ(RunTwins("application.isModelReferenced", "'Ghost'").sResults, "1: boolean=true");
}

}  // namespace ApplicationTest
