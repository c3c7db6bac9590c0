// The "user" package through both twins: each case runs the script function and its native twin
// on the same game state (made again before each twin where the call changes it) and checks that
// they agree, what they give, what they log and what they leave in the game: refused handles and
// distant users, display settings, AI models by short and full names, scenes, events and the
// environment.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoUsersTwinHarness.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace UserTest {

// Drives the user package from short Lua call texts and compares the printed results, the log
// lines and the C++ game state with tables of expected values. A prelude binds h to a user: 0 is
// the current one, 5 another local one and 7 a distant one. Calls that only read go through
// RunTwins. Calls that change the game go through Separately with MakeUsers as the setup, or
// through a loop over both twins when the state left by each has to be looked at. Later rows rely
// on that rebuilding, since the game is shared within a test.
class AIScriptAPI_UserTest : public DemoUsersTwinHarness {
protected:
    // Application is exposed because the preludes get their users and scenes from it, and table
    // because several cases pass table.newInstance ( ) as an argument of a refused kind.
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_User::oInstance);
        Expose(AIScriptAPI_Application::oInstance);
        Expose(AIScriptAPI_Table::oInstance);
        // Set before SetUpDemoUsers, so that the flag is already in place when the demo users are
        // built.
        bPlaceAllUsers = true;
        SetUpDemoUsers("AIScriptAPI_UserTest");
    }
    // Looks the user up at the moment of the call. MakeUsers makes the users again, so tests call
    // this after a run instead of holding a pointer across it.
    GamePlayer* User(u32 id) const { return pGame->GetPlayer(id); }
};

// "h" in the prelude is the user the case names.
std::string UserPrelude(const char* user) { return std::string("local h = ") + user; }

// One row of the identity table: a Lua expression for the user, the function name without its
// "user." prefix, the whole argument list including h, and the expected text. That text gives the
// number of results and then each type and value, so "1: number=7" is a single number 7.
struct Case {
    const char* szUser;
    const char* szFunction;
    const char* szArguments;
    const char* szResults;
};

// Pairs twenty functions with three users that cannot serve them, then covers the calls that do
// answer a distant user, and ends with a handle whose user is destroyed within the same script.
TEST_F(AIScriptAPI_UserTest, RefusedHandlesAndDistantUsersGiveTheDefaults) {
    // Three ways to be turned down: no handle, a handle to something that is not a user, and a
    // valid user that is not local. All must give the same default.
    const char* const refused[] = {"nil", "application.getCurrentUserScene ( )", "application.getUser ( 7 )"};
    const struct {
        const char* szFunction;
        // Text put straight after h, so a row with more arguments brings its own comma: ", 0"
        // makes "h, 0", and an empty text leaves h alone.
        const char* szArguments;
        const char* szResults;
    } rows[] = {
        {"getScenePreloadingStatus", "", "1: number=-1"},
        {"getEnvironmentStatus", "", "1: number=1"},
        {"getViewport", "", "4: number=0 number=0 number=0 number=0"},
        {"getAIModelCount", "", "1: number=0"},
        {"getAIModelNameAt", ", 0", "1: string="},
        {"hasAIModel", ", 'Hero'", "1: boolean=false"},
        {"getAIVariable", ", 'Hero', 'nLife'", "1: nil=nil"},
        {"setViewport", ", 0, 0, 1, 1", "1: boolean=false"},
        {"isRenderingEnabled", "", "1: boolean=false"},
        {"getRenderPriority", "", "1: number=0"},
        {"getActiveCamera", "", "1: nil=nil"},
        {"getScene", "", "1: nil=nil"},
        {"addAIModel", ", 'Hero'", "1: boolean=false"},
        {"clearEnvironment", "", "1: boolean=false"},
        {"setEnvironmentName", ", 'Save'", "1: boolean=false"},
        {"getEnvironmentName", "", "1: string="},
        {"setEnvironmentVariable", ", 'a', 1", "1: boolean=false"},
        {"getEnvironmentVariableStatus", ", 'a'", "1: number=1"},
        {"unsetEnvironmentVariable", ", 'a'", "1: boolean=false"},
        {"startScenePreloading", ", 'Stage'", "1: boolean=false"},
    };
    for (const char* user : refused) {
        // RunTwins works on one shared state here. That is enough because a refused setter must
        // change nothing, and a row that did would show up in the getters of the next round.
        for (const auto& row : rows) {
            const TwinOutcome outcome =
                RunTwins(std::string("user.") + row.szFunction, std::string("h") + row.szArguments, UserPrelude(user));
            EXPECT_EQ(outcome.sResults, row.szResults) << user << ": " << row.szFunction;
            // The refusal is silent: a script learns of it from the default value only, never from
            // the log.
            EXPECT_TRUE(ScriptingLines(outcome).empty()) << user << ": " << row.szFunction;
        }
    }
    // Identity and the sound source answer a distant user; a refused handle gives 0, "" and false.
    const Case identity[] = {
        {"application.getUser ( 7 )", "isLocal", "h", "1: boolean=false"},
        {"application.getUser ( 7 )", "getID", "h", "1: number=7"},
        {"application.getUser ( 7 )", "getSceneName", "h", "1: string=Stage"},
        {"application.getUser ( 5 )", "isLocal", "h", "1: boolean=true"},
        {"application.getUser ( 5 )", "getSceneName", "h", "1: string=Arena"},
        {"nil", "getID", "h", "1: number=0"},
        {"nil", "getSceneName", "h", "1: string="},
        {"application.getCurrentUserScene ( )", "isLocal", "h", "1: boolean=false"},
    };
    // These functions only read, so the users are not made again between rows.
    for (const Case& c : identity) {
        EXPECT_EQ(RunTwins(std::string("user.") + c.szFunction, c.szArguments, UserPrelude(c.szUser)).sResults,
                  c.szResults)
            << c.szUser << ": " << c.szFunction;
    }
    // A distant user's scene does not change; it is given back.
    const TwinOutcome distant =
        Separately([this] { MakeUsers(); }, "user.setScene", "h, 'Arena'", UserPrelude("application.getUser ( 7 )"));
    EXPECT_EQ(distant.sResults, "1: userdata=userdata: 0x2");
    EXPECT_TRUE(ScriptingLines(distant).empty());
    // Read from the game itself, because the returned handle looks like that of a successful
    // change and would not show whether the scene had moved.
    EXPECT_EQ(User(kDistantUser)->GetScene()->GetName(), String("Stage"));
    // The setters work on a distant user as well. The negative factor -2 reads back as 0 while the
    // distance 3 is kept, hence "0 3".
    EXPECT_EQ(Run("local h = application.getUser ( 7 ) user.setLocalSoundSourceRolloffFactor ( h, -2 ) "
                  "user.setLocalSoundSourceReferenceDistance ( h, 3 ) "
                  "trace = user.getLocalSoundSourceRolloffFactor ( h ) .. ' ' .. "
                  "user.getLocalSoundSourceReferenceDistance ( h )"),
              "0 3");
    // A user destroyed earlier in the same call: its handle names no user any more.
    EXPECT_EQ(Run("local h = application.getUser ( 5 ) application.destroyUser ( h ) "
                  "trace = user.getID ( h ) .. ' ' .. tostring ( user.isLocal ( h ) ) .. ' ' .. "
                  "user.getSceneName ( h ) .. ' ' .. user.getAIModelCount ( h ) .. ' ' .. "
                  "tostring ( user.setViewport ( h, 0, 0, 1, 1 ) ) .. ' ' .. native ( 'user.getID', h ) .. ' ' .. "
                  "tostring ( native ( 'user.isLocal', h ) )"),
              "0 false  0 false 0 false");
    // The script above destroyed user 5, so the full set of users is made again.
    MakeUsers();
}

// Covers which viewports are accepted, how numbers are narrowed when stored, the drawing order
// that follows from priorities, and what may become the active camera.
TEST_F(AIScriptAPI_UserTest, DisplaySettingsOfALocalUser) {
    const std::string prelude = UserPrelude("application.getUser ( 5 )");
    // A negative or not-a-number size is refused and leaves the full 0, 0, 1, 1. A negative
    // position and a size of zero are accepted. In Lua, 0 / 0 is the way to write a value that is
    // not a number.
    const struct {
        const char* szCall;
        const char* szArguments;
        const char* szResults;
        // What getViewport gives after the call, which shows that a refusal keeps all four old
        // values and does not store some of them.
        const char* szViewport;
    } cases[] = {
        {"setViewport", "h, 0, 0, -0.5, 1", "1: boolean=false", "4: number=0 number=0 number=1 number=1"},
        {"setViewport", "h, 0, 0, 0 / 0, 1", "1: boolean=false", "4: number=0 number=0 number=1 number=1"},
        {"setViewport", "h, -0.5, 0.5, 0, 0", "1: boolean=true", "4: number=-0.5 number=0.5 number=0 number=0"},
        {"setViewport", "h, 0.5, 0, 0.5, 1", "1: boolean=true", "4: number=0.5 number=0 number=0.5 number=1"},
    };
    for (const auto& c : cases) {
        // The users are made again for this row, so the 0, 0, 1, 1 after a refusal is the starting
        // viewport and not something an earlier row stored.
        const TwinOutcome outcome =
            Separately([this] { MakeUsers(); }, std::string("user.") + c.szCall, c.szArguments, prelude);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szArguments;
        EXPECT_EQ(RunTwins("user.getViewport", "h", prelude).sResults, c.szViewport) << c.szArguments;
    }
    // Stored numbers lose their fraction and keep their low 8 bits: 300 becomes 300 - 256 = 44,
    // 257 becomes 1 and 3.9 becomes 3.
    const struct {
        const char* szSetter;
        const char* szGetter;
        const char* szValue;
        const char* szResults;
    } numbers[] = {
        {"setRenderPriority", "getRenderPriority", "300", "1: number=44"},
        {"setRenderPriority", "getRenderPriority", "3.9", "1: number=3"},
        {"setClearMode", "getClearMode", "257", "1: number=1"},
        {"enableRendering", "isRenderingEnabled", "false", "1: boolean=false"},
    };
    for (const auto& c : numbers) {
        // Each twin sets the value on fresh users and is read back before the other runs. With
        // Separately the getter would see only what the last twin left.
        for (bool native : {false, true}) {
            MakeUsers();
            const std::string set = std::string("user.") + c.szSetter;
            if (native)
                RunNative(set, std::string("h, ") + c.szValue, prelude);
            else
                RunScript(set, std::string("h, ") + c.szValue, prelude);
            EXPECT_EQ(RunTwins(std::string("user.") + c.szGetter, "h", prelude).sResults, c.szResults)
                << c.szSetter << " " << c.szValue << (native ? " (native)" : "");
        }
    }
    // A priority change reorders the local users: the higher priority draws first.
    MakeUsers();
    Run("user.setRenderPriority ( application.getUser ( 5 ), 200 )");
    // With fewer than two local users the check of the first place would prove nothing about the
    // order.
    ASSERT_GE(pGame->GetLocalPlayerCount(), 2u);
    // Priority 200 moves user 5 to index 0, ahead of the current user.
    EXPECT_EQ(pGame->GetLocalPlayerByRenderPriorityAt(0)->GetID(), kOtherLocalUser);
    // Only a camera becomes the active camera.
    EXPECT_EQ(
        RunTwins("user.setActiveCamera", "h, application.getCurrentUserSceneTaggedObject ( 'none' )", prelude).sResults,
        "1: boolean=false");
    // Nor does a light, though it is an object of the user's scene.
    const auto withLamp = [this] {
        // This comes first, since the scene is then taken from the newly made user 5.
        MakeUsers();
        Scene* arena = User(kOtherLocalUser)->GetScene();
        Object* lamp = arena ? arena->CreateObject(Object::kTypeLight) : nullptr;
        // A failed ASSERT leaves only this lambda, not the test. The check after the call would
        // then notice the absent lamp.
        ASSERT_TRUE(lamp && arena->AddObjectTag(String("lamp"), lamp->GetID()));
    };
    const std::string lamp = "h, application.getCurrentUserSceneTaggedObject ( 'lamp' )";
    EXPECT_EQ(Separately(withLamp, "user.setActiveCamera", lamp, prelude).sResults, "1: boolean=false");
    // Proves that the tag really finds the light. Without this, the false above could come from a
    // nil handle and say nothing about object types. The light is added to user 5's scene but
    // looked up in the current user's, so this also shows that the two share it.
    EXPECT_EQ(Run("trace = tostring ( application.getCurrentUserSceneTaggedObject ( 'lamp' ) ~= nil )"), "true");
}

// Needs the current user to start with exactly one model, Hero, since counts, indexes and the
// variable reset below are built on that.
TEST_F(AIScriptAPI_UserTest, AIModelsByShortAndFullNames) {
    const std::string prelude = UserPrelude("application.getCurrentUser ( )");
    // Indexes are cut to whole numbers: 0.9 reads entry 0 and 1.9 reads entry 1, which is past the
    // single model. Names match by case and in full. For a number variable the text '12 ' with a
    // trailing space is accepted, while '12x', a boolean and nil are refused.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"getAIModelCount", "h", "1: number=1"},
        {"getAIModelNameAt", "h, -1", "1: string="},
        {"getAIModelNameAt", "h, 1", "1: string="},
        {"getAIModelNameAt", "h, 0.9", "1: string=Hero"},
        {"getAIModelNameAt", "h, 1.9", "1: string="},
        {"hasAIModel", "h, 'Hero'", "1: boolean=true"},
        {"hasAIModel", "h, 'hero'", "1: boolean=false"},
        {"hasAIModel", "h, 'Folder/Hero'", "1: boolean=false"},
        {"getAIVariable", "h, 'Hero', 'nLife'", "1: number=0"},
        {"setAIVariable", "h, 'Hero', 'nLife', '12 '", "1: boolean=true"},
        {"setAIVariable", "h, 'Hero', 'nLife', '12x'", "1: boolean=false"},
        {"setAIVariable", "h, 'Hero', 'nLife', true", "1: boolean=false"},
        {"setAIVariable", "h, 'Hero', 'nLife', nil", "1: boolean=false"},
        {"getAIState", "h, 'Hero'", "1: string="},
        {"addAIModel", "h, 'Nobody'", "1: boolean=false"},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = Separately(
            [this] {
                MakeUsers();
                // Puts nLife, the first variable of the only instance, at 0, so the getAIVariable
                // row has a known answer whatever value the model gives it.
                User(0)->GetAIController()->GetAIInstanceAt(0)->GetVariables()[0].SetNumberValue(0.0f);
            },
            std::string("user.") + c.szFunction, c.szArguments, prelude);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << " (" << c.szArguments << ")";
    }
    // Removal and enabling take the full name; the other local user gets its own instance.
    const std::string other = UserPrelude("application.getUser ( 5 )");
    EXPECT_EQ(Separately([this] { MakeUsers(); }, "user.addAIModel", "h, 'Hero'", other).sResults, "1: boolean=true");
    // One instance and not two, because the users were made again before the second twin added its
    // own.
    EXPECT_EQ(User(kOtherLocalUser)->GetAIController()->GetAIInstanceCount(), 1u);
    // Removal and enabling are judged by the instance left in the controller, so each twin gets
    // its own users and its own checks.
    for (bool native : {false, true}) {
        MakeUsers();
        const char* call =
            native ? "native ( 'user.enableAIModel', h, 'Hero', false )" : "user.enableAIModel ( h, 'Hero', false )";
        Run(prelude + " " + call);
        // The instance is disabled but still there, which the removal steps below depend on.
        EXPECT_FALSE(User(0)->GetAIController()->GetAIInstanceAt(0)->IsEnabled());
        Run(prelude + (native ? " native ( 'user.removeAIModel', h, 'hero' )" : " user.removeAIModel ( h, 'hero' )"));
        // 'hero' differs from 'Hero' in case only, and must leave the instance in place.
        EXPECT_EQ(User(0)->GetAIController()->GetAIInstanceCount(), 1u);
        Run(prelude + (native ? " native ( 'user.removeAIModel', h, 'Hero' )" : " user.removeAIModel ( h, 'Hero' )"));
        // The exact name removes it, so the count drops from 1 to 0.
        EXPECT_EQ(User(0)->GetAIController()->GetAIInstanceCount(), 0u);
    }
}

// The streaming URL reaches the terrain of the scene entered only when the call passes exactly the
// user, the name and the URL.
TEST_F(AIScriptAPI_UserTest, TheStreamingURLGoesToTheTerrainWithExactlyThreeArguments) {
    ASSERT_TRUE(pGame->AddReferencedScene("Hills", 0));
    const std::string prelude = UserPrelude("application.getUser ( 5 )");
    // The first row gives an address without a final slash and expects the terrain to hold it with
    // one. In the second row the trailing nil still counts as a fourth argument, so no address is
    // passed on.
    const struct {
        const char* szArguments;
        const char* szURL;
    } cases[] = {
        {"h, 'Hills', 'http://127.0.0.1/hills'", "http://127.0.0.1/hills/"},
        {"h, 'Hills', 'http://127.0.0.1/hills', nil", ""},
        {"h, 'Hills'", ""},
    };
    for (const auto& c : cases) {
        // Making the users again takes user 5 out of Hills, so that every row really enters the
        // scene anew.
        const TwinOutcome outcome = Separately([this] { MakeUsers(); }, "user.setScene", c.szArguments, prelude);
        EXPECT_EQ(outcome.sResults, "1: userdata=userdata: 0x2") << c.szArguments;
        // Fetched after the call, as both the user and its scene may have been replaced by then.
        const Scene* hills = User(kOtherLocalUser)->GetScene();
        ASSERT_NE(hills, nullptr);
        ASSERT_NE(hills->GetTerrain(), nullptr);
        EXPECT_STREQ(hills->GetTerrain()->GetDatasURL().GetText(), c.szURL) << c.szArguments;
    }
}

TEST_F(AIScriptAPI_UserTest, ScenesByNameLoggedWithTheUsersID) {
    const std::string prelude = UserPrelude("application.getUser ( 5 )");
    // Asking for the scene the user is already in succeeds without a log line. A nil or unknown
    // name is logged, gives nil and leaves the user with no scene at all, not with the old one. A
    // nil name is logged as an empty text.
    const struct {
        const char* szArguments;
        const char* szResults;
        std::vector<std::string> aLines;
        // Name of the scene user 5 is in afterwards, or an empty text when it is in none.
        const char* szSceneAfter;
    } cases[] = {
        {"h, 'Arena'", "1: userdata=userdata: 0x2", {}, "Arena"},
        {"h, 'Stage'", "1: userdata=userdata: 0x2", {"M:5:Changing user 5 scene to : 'Stage'"}, "Stage"},
        {"h, nil", "1: nil=nil", {"M:5:Changing user 5 scene to : ''"}, ""},
        {"h, 'Nowhere'", "1: nil=nil", {"M:5:Changing user 5 scene to : 'Nowhere'"}, ""},
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = Separately([this] { MakeUsers(); }, "user.setScene", c.szArguments, prelude);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szArguments;
        EXPECT_EQ(ScriptingLines(outcome), c.aLines) << c.szArguments;
        const Scene* scene = User(kOtherLocalUser)->GetScene();
        // A failed change leaves a null scene, so the pointer is tested before its name is read.
        EXPECT_EQ(std::string(scene ? scene->GetName().GetText() : ""), c.szSceneAfter) << c.szArguments;
    }
    // The user's own scene counts as preloaded; an unknown one fails.
    EXPECT_EQ(
        Separately([this] { MakeUsers(); }, "user.startScenePreloading", "h, 'Arena', nil, 2.7", prelude).sResults,
        "1: boolean=true");
    EXPECT_EQ(Separately([this] { MakeUsers(); }, "user.startScenePreloading", "h, 'Nowhere'", prelude).sResults,
              "1: boolean=false");
    // The calls before this one only preloaded, so user 5 is still in a scene and the result is a
    // handle, not nil.
    EXPECT_EQ(RunTwins("user.getScene", "h", prelude).sResults, "1: userdata=userdata: 0x2");
    // Files per frame: 1 unless above 1, at most 255, truncated; a text that is no number is 0.
    // "Props" is a scene of the pack that no user is in.
    ASSERT_TRUE(pGame->AddReferencedScene("Props", 0));
    const struct {
        const char* szFiles;
        // The step size as held by the preloading scene. '4x' first reads as 0 and is then raised
        // to 1, while ' 4 ' with its spaces is read as 4.
        u32 iStepSize;
    } files[] = {{"0", 1}, {"1", 1}, {"2.7", 2}, {"300", 255}, {"' 4 '", 4}, {"'4x'", 1}};
    for (const auto& f : files) {
        // The step size is read from the scene and not from a result, so each twin has to be run
        // and inspected alone.
        for (bool native : {false, true}) {
            MakeUsers();
            const std::string arguments = std::string("h, 'Props', nil, ") + f.szFiles;
            const TwinOutcome outcome = native ? RunNative("user.startScenePreloading", arguments, prelude)
                                               : RunScript("user.startScenePreloading", arguments, prelude);
            EXPECT_EQ(outcome.sResults, "1: boolean=true") << f.szFiles;
            EXPECT_EQ(ScriptingLines(outcome), std::vector<std::string>{"M:5:Preloading scene: 'Props'"}) << f.szFiles;
            // Props is held as the preloading scene and user 5 does not enter it, so it is looked
            // up separately from GetScene.
            Scene* preloading = User(kOtherLocalUser)->GetPreloadingScene();
            ASSERT_NE(preloading, nullptr) << f.szFiles;
            EXPECT_EQ(preloading->GetPreloadStepSize(), f.iStepSize) << f.szFiles << (native ? " (native)" : "");
            // Ends this preload before the next round begins one with another number of files.
            preloading->StopPreloading(false);
        }
    }
    // Leaves fresh users behind, without the effects of the last preload.
    MakeUsers();
}

// Compares the queued calls, which accept a distant user and warn about bad arguments, with the
// immediate one, which ignores a distant user and reports bad arguments as errors.
TEST_F(AIScriptAPI_UserTest, EventsQueueForEveryUserAndRunAtOnceForLocalOnes) {
    // Queued: a kind-17 record, for a distant user too; the table handle and the Lua table (in the
    // native twin a value of no kind) are logged and skipped.
    for (const char* function : {"user.sendEvent", "user.postEvent"}) {
        const bool posted = std::string(function) == "user.postEvent";
        // postEvent takes a delay as its second argument, here 0.5. The rest is the same for both:
        // two arguments that can be sent, 1 and 'x', around two that cannot.
        const std::string arguments =
            std::string(posted ? "h, 0.5, " : "h, ") + "'Hero', 'onHit', 1, table.newInstance ( ), { }, 'x'";
        const TwinOutcome outcome =
            Separately([this] { MakeUsers(); }, function, arguments, UserPrelude("application.getUser ( 7 )"));
        // Two warnings for the two refused arguments, in argument order. Nothing is logged for 1
        // and 'x'.
        EXPECT_EQ(ScriptingLines(outcome),
                  (std::vector<std::string>{
                      "W:5:Unsupported handle argument type : only use object handles",
                      "W:5:Unsupported argument : please contact support (because it should be)"}))
            << function;
        // A posted event waits in the delayed queue, a sent one goes to the main queue.
        const CommandBuffer& queue =
            posted ? pGame->GetMessageManager()->GetDelayedQueue() : pGame->GetMessageManager()->GetMainQueue();
        // The refused arguments do not stop the event: a record is queued all the same.
        EXPECT_GT(queue.GetSize(), 0u) << function;
        // No argument may stay pushed once the record is made, or it would be left over for the
        // next message.
        EXPECT_EQ(pGame->GetMessageManager()->GetPushedArgumentCount(), 0u) << function;
    }
    // Immediate: nothing for a distant user or an unknown model; a table is an error, logged with
    // the package's prefix.
    const TwinOutcome immediate = Separately([this] { MakeUsers(); }, "user.sendEventImmediate",
                                             "h, 'Folder/Hero', 'onNothing', table.newInstance ( ), 1, nil",
                                             UserPrelude("application.getCurrentUser ( )"));
    // Only the table is logged; the 1 and the nil pass without a line. No warning from Hero's own
    // scripts appears either, unlike in the next case.
    EXPECT_EQ(ScriptingLines(immediate),
              (std::vector<std::string>{
                  "E:5:user.sendEventImmediate ( ) : Unsupported handle argument type : only use object handles"}));
    // A Lua table, in the native twin a value of no kind, is an error too. The event still runs
    // the Hero, initialised first: its scripts call Lua's own table.insert, which the engine does
    // not open, and onHit is given no damage; each error is warned about.
    EXPECT_EQ(ScriptingLines(Separately([this] { MakeUsers(); }, "user.sendEventImmediate", "h, 'Hero', 'onHit', {}",
                                        UserPrelude("application.getCurrentUser ( )"))),
              (std::vector<std::string>{
                  "E:5:user.sendEventImmediate ( ) : Unsupported argument : please contact support (because it "
                  "should be)",
                  "W:5:Error in AIModel 'Hero', function 'idle_onEnter': Hero_State_idle_onEnter.lua:2: attempt to "
                  "call field 'insert' (a nil value)",
                  "W:5:Error in AIModel 'Hero', function 'onHit': Hero_Handler_onHit.lua:3: attempt to concatenate "
                  "local 'nDamage' (a nil value)"}));
    const TwinOutcome distant =
        Separately([this] { MakeUsers(); }, "user.sendEventImmediate", "h, 'Hero', 'onHit', table.newInstance ( )",
                   UserPrelude("application.getUser ( 7 )"));
    // The table argument that is an error for the current user gives no line here, so for a
    // distant user the arguments are not even reported on.
    EXPECT_TRUE(ScriptingLines(distant).empty());
    // A hundred arguments: the first 64 pass, no crash.
    std::string many = "h, 'Hero', 'onHit'";
    // Adds the numbers 0 to 99 after the model and event names.
    for (int i = 0; i < 100; ++i) many += ", " + std::to_string(i);
    // The call returns no values, hence "0:". This one goes through the script function alone.
    EXPECT_EQ(RunScript("user.sendEventImmediate", many, UserPrelude("application.getCurrentUser ( )")).sResults, "0:");
}

// Works on user 5, which is local but not the current user, to show that the environment calls are
// not tied to the current one.
TEST_F(AIScriptAPI_UserTest, EnvironmentOfAnyLocalUser) {
    const std::string prelude = UserPrelude("application.getUser ( 5 )");
    // The two variables set up beforehand are 'a' and 'ab'. Setting 'a' again keeps the count at
    // 2, 'a*' removes both, and 'z*' matches none yet still gives true. Index 2 is the first one
    // past the end.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
        std::vector<std::string> aLines;
        // The count expected when no warning is logged; the check below adds one for rows that
        // expect a log line.
        u32 iCountAfter;
    } cases[] = {
        {"setEnvironmentVariable", "h, 'a', 1", "1: boolean=true", {}, 2},
        {"setEnvironmentVariable",
         "h, 'b', table.newInstance ( )",
         "1: boolean=false",
         {"W:5:user.setEnvironmentVariable : invalid variable type."},
         2},
        {"setEnvironmentVariable",
         "h, 'b', nil",
         "1: boolean=false",
         {"W:5:user.setEnvironmentVariable : invalid variable type."},
         2},
        {"unsetEnvironmentVariable", "h, 'a*'", "1: boolean=true", {}, 0},
        {"unsetEnvironmentVariable", "h, 'z*'", "1: boolean=true", {}, 2},
        {"clearEnvironment", "h", "1: boolean=true", {}, 0},
        {"getEnvironmentVariableNameAt", "h, -1", "1: string=", {}, 2},
        {"getEnvironmentVariableNameAt", "h, 2", "1: string=", {}, 2},
        {"setEnvironmentTitle", "h, 'T'", "1: boolean=true", {}, 2},
        {"loadEnvironment", "h, 'Other'", "1: boolean=false", {}, 2},
    };
    // Both names begin with 'a', so that the pattern 'a*' has more than one variable to remove.
    const auto setup = [this] {
        MakeUsers();
        AIVariable value;
        value.SetNumberValue(1.0f);
        User(kOtherLocalUser)->SetEnvironmentVariable(String("a"), value);
        User(kOtherLocalUser)->SetEnvironmentVariable(String("ab"), value);
    };
    for (const auto& c : cases) {
        const TwinOutcome outcome = Separately(setup, std::string("user.") + c.szFunction, c.szArguments, prelude);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szFunction << " (" << c.szArguments << ")";
        EXPECT_EQ(ScriptingLines(outcome), c.aLines) << c.szFunction << " (" << c.szArguments << ")";
        // A value of a refused type still leaves the new variable 'b' behind: those rows end with
        // 2 + 1 = 3 variables although the call gives false.
        EXPECT_EQ(User(kOtherLocalUser)->GetEnvironmentVariableCount(), c.iCountAfter + (c.aLines.empty() ? 0 : 1))
            << c.szFunction << " (" << c.szArguments << ")";
    }
    // Loading renames the environment even without a load callback; the current user's is its own.
    setup();
    // loadEnvironment gives false in the table above, yet the name becomes 'Other'. The current
    // user keeps 'Default', so only the user named by h is touched.
    EXPECT_EQ(Run(prelude + " user.loadEnvironment ( h, 'Other' ) trace = user.getEnvironmentName ( h ) .. ' ' .. "
                            "user.getEnvironmentName ( application.getCurrentUser ( ) )"),
              "Other Default");
}

// Native code alone: a new user reads 0, a local user keeps the number as a float, a distant user
// reads 0 even after it was set, and a refused handle reads 0.
TEST_F(AIScriptAPI_UserTest, EnvironmentSystemUserIDsAreKeptForLocalUsersOnly) {
    // This text and the one below are left open: the arguments and the closing bracket are added
    // where they are used.
    const std::string set = "native ( 'user.setEnvironmentSystemUserID', ";
    const std::string get = "native ( 'user.getEnvironmentSystemUserID', ";
    // The value kept in new is read before any set, the other three after all of them. 16777217 is
    // 2^24 + 1, which a float cannot hold, so it comes back as 16777216.
    EXPECT_EQ(Run("local l, d = application.getUser ( 5 ), application.getUser ( 7 ) local new = " + get + "l ) " +
                  set + "l, 16777217 ) " + set + "d, 42 ) " + set + "nil, 3 ) trace = show ( new, " + get + "l ), " +
                  get + "d ), " + get + "nil ) )"),
              "4: number=0 number=16777216 number=0 number=0");
    EXPECT_EQ(User(5)->GetEnvironmentSystemUserID(), 16777216.0f);
    // Checked in the game too: the 42 was not stored for the distant user, so the 0 read by the
    // script is not just a default given in its place.
    EXPECT_EQ(User(kDistantUser)->GetEnvironmentSystemUserID(), 0.0f);
}

}  // namespace UserTest
