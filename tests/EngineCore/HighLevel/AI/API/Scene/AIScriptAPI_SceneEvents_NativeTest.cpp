// The "scene" package's pause, event, activation zone and sector rows through both twins: one table
// of edge cases on the same scene (zones past the end, "" zones, double creation, the
// length-then-bytes order, "*" and a model name with a folder, refused event values with their
// warnings once per message), the scene message that users get even when none is in the scene,
// and the sectorize report.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other scene tests in a unity build.
namespace SceneEventsNativeTest {

constexpr const char* kHandleWarning = "5:Unsupported handle argument type : only use object handles";
constexpr const char* kOtherWarning = "5:Unsupported argument : please contact support (because it should be)";

class AIScriptAPI_SceneEvents_NativeTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"scene"})));
        // Event values as a handler shows them: objects as "obj", nil as "nil".
        ASSERT_TRUE(
            RunCommand("function showArgs ( ... ) local s = '' for i = 1, select ( '#', ... ) do "
                       "local v = select ( i, ... ) s = s .. ( i > 1 and ',' or '' ) .. "
                       "( type ( v ) == 'userdata' and 'obj' or tostring ( v ) ) end return s end"));
        Add("a");
        // Poked (handles onPoke) on the first object; Kit/Boxed (handles onPoke) and Other (does
        // not) on the second, which joins the scene first: the walk goes by identifier.
        AIInstance* poked =
            MakeInstance("Poked", {{"onPoke",
                                    "function Poked.onPoke ( ... )\n trace = ( trace or '' ) .. 'P(' .. "
                                    "showArgs ( ... ) .. ')'\nend",
                                    ""}});
        AIInstance* boxed =
            MakeInstance("Kit/Boxed", {{"onPoke",
                                        "function Boxed.onPoke ( ... )\n trace = ( trace or '' ) .. 'B(' .. "
                                        "showArgs ( ... ) .. ')'\nend",
                                        ""}});
        AIInstance* other = MakeInstance("Other", {{"onOther", "function Other.onOther ( )\nend", ""}});
        ASSERT_TRUE(poked && boxed && other);
        Object* second = MakeAIObject(0x80000031);
        Object* first = MakeAIObject(0x80000030);
        ASSERT_TRUE(first && second);
        ASSERT_NE(first->GetAIController()->AddAIInstance(poked->GetModel()), nullptr);
        ASSERT_NE(second->GetAIController()->AddAIInstance(boxed->GetModel()), nullptr);
        ASSERT_NE(second->GetAIController()->AddAIInstance(other->GetModel()), nullptr);
        ASSERT_TRUE(pScene->AddObject(second));
        ASSERT_TRUE(pScene->AddObject(first));
        Name("poked", first);
        ASSERT_NE(pGame->CreatePlayer(4, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
    }
    void TearDown() override {
        for (Object* object : aObjects) object->Release();
        if (pGame) pGame->DestroyAllPlayers();
        SceneScriptFixture::TearDown();
    }

    // A runtime object of the game with an AI controller, which the message manager finds.
    Object* MakeAIObject(u32 id) {
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, id);
        if (!object) return nullptr;
        aObjects.push_back(object);
        return object->CreateAIController() && pGame->AddRuntimeObjectRecursive(id, object) ? object : nullptr;
    }
    // The scene as each case starts it: no zones, not paused, user 4 outside it.
    void Reset() {
        pScene->DestroyAllActivationZones();
        pScene->SetPaused(false);
        pScene->RemovePlayer(4);
    }
    // The statements with S the twin of the package and s a handle of the scene, then what the
    // handlers traced when the messages were delivered, after a '|'.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        const std::string traced = Run("local S, s, a = twins.scene, theScene ( ), obj ( 'a' ) " + statements);
        pGame->GetMessageManager()->FlushAIMessages();
        return traced + "|" + TakeTrace();
    }

    Game* pGame = nullptr;
    std::vector<Object*> aObjects;
};

TEST_F(AIScriptAPI_SceneEvents_NativeTest, EdgeCasesThroughBothTwins) {
    const struct {
        const char* szStatements;
        const char* szTrace;
        std::vector<std::string> aWarnings;
    } cases[] = {
        // Created twice: true, then false; past the end nil, before the start too.
        {"trace = showAll ( S.createActivationZone ( s, 'z', 0, 0, 0, 1, 1, 1 ), "
         "S.createActivationZone ( s, 'z', 5, 5, 5, 6, 6, 6 ), S.getActivationZoneCount ( s ), "
         "S.getActivationZoneNameAt ( s, 0 ), S.getActivationZoneNameAt ( s, 1 ), "
         "S.getActivationZoneNameAt ( s, -1 ), S.isActivationZoneEnabled ( s, 'z' ) )",
         "true,false,1,z,nil,nil,true|",
         {}},
        // A zone named "" is listed as "", not nil, and found by its name.
        {"S.createActivationZone ( s, '', 0, 0, 0, 1, 1, 1 ) trace = showAll ( S.getActivationZoneNameAt ( s, 0 ), "
         "S.isActivationZoneEnabled ( s, '' ), S.getActivationZoneNameAt ( s, 1 ) )",
         ",true,nil|",
         {}},
        // Shorter names first, then by bytes; a number names its zone by its text.
        {"for _, n in ipairs ( { 'bb', 'z', 'ab', 12, 'B' } ) do S.createActivationZone ( s, n, 0, 0, 0, 1, 1, 1 ) end "
         "trace = '' for i = 0, S.getActivationZoneCount ( s ) - 1 do "
         "trace = trace .. S.getActivationZoneNameAt ( s, i ) .. ';' end",
         "B;z;12;ab;bb;|",
         {}},
        // Unknown names change nothing; a destroyed zone is found no more.
        {"S.createActivationZone ( s, 'z', 0, 0, 0, 1, 1, 1 ) S.createActivationZone ( s, 'y', 0, 0, 0, 1, 1, 1 ) "
         "S.enableActivationZone ( s, 'z', false ) S.enableActivationZone ( s, 'Z', true ) "
         "S.setActivationZoneExtents ( s, 'x', 1, 1, 1, 2, 2, 2 ) S.destroyActivationZone ( s, 'x' ) "
         "local before = showAll ( S.isActivationZoneEnabled ( s, 'z' ), S.isActivationZoneEnabled ( s, 'Z' ), "
         "S.getActivationZoneCount ( s ) ) S.destroyActivationZone ( s, 'z' ) "
         "trace = before .. ';' .. showAll ( S.getActivationZoneCount ( s ), S.getActivationZoneNameAt ( s, 0 ), "
         "S.isActivationZoneEnabled ( s, 'z' ) ) S.destroyAllActivationZones ( s ) "
         "trace = trace .. ';' .. S.getActivationZoneCount ( s )",
         "false,false,2;1,y,false;0|",
         {}},
        // A handle that is no scene handle: defaults, nothing made.
        {"trace = showAll ( S.createActivationZone ( a, 'q', 0, 0, 0, 1, 1, 1 ), S.getActivationZoneCount ( a ), "
         "S.getActivationZoneNameAt ( nil, 0 ), S.isActivationZoneEnabled ( a, 'q' ), S.isPaused ( a ) ) "
         "S.setPaused ( a, true ) S.sectorize ( a ) trace = trace .. ';' .. showAll ( S.isPaused ( s ), "
         "S.getActivationZoneCount ( s ) )",
         "false,0,nil,false,false;false,0|",
         {}},
        // Pausing twice, then resuming.
        {"S.setPaused ( s, true ) S.setPaused ( s, true ) local paused = S.isPaused ( s ) S.setPaused ( s, false ) "
         "trace = showAll ( paused, S.isPaused ( s ) )",
         "true,false|",
         {}},
        // "*" reaches every model with the handler, in identifier order, with nil kept in place.
        {"S.sendEventToAllObjects ( s, '*', 'onPoke', 1, nil, 'x', true )", "|P(1,nil,x,true)B(1,nil,x,true)", {}},
        // A model name is compared whole: with its folder it finds the model, without it not.
        {"S.sendEventToAllObjects ( s, 'Kit/Boxed', 'onPoke', obj ( 'poked' ) ) S.sendEventToAllObjects ( s, 'Boxed', "
         "'onPoke' ) "
         "S.sendEventToAllObjects ( s, 'Kit', 'onPoke' )",
         "|B(obj)",
         {}},
        // A model without the handler is sent the event all the same; no handler runs.
        {"S.sendEventToAllObjects ( s, 'Other', 'onPoke', 1 ) S.sendEventToAllObjects ( s, '*', 'onNothing' ) "
         "S.sendEventToAllObjects ( a, '*', 'onPoke' )",
         "|",
         {}},
        // A user handle, a scene handle, handle 0, a handle past the entries and a table are left
        // out, each with its warning, once for each message; the other values keep their order.
        {"local u = scene.getUserAt ( s, 0 ) "
         "S.sendEventToAllObjects ( s, '*', 'onPoke', 1, u, s, 2, handle ( 0 ), handle ( 99999 ), { }, 'x' )",
         "|P(1,2,x)B(1,2,x)",
         {kHandleWarning, kHandleWarning, kHandleWarning, kHandleWarning, kOtherWarning, kHandleWarning, kHandleWarning,
          kHandleWarning, kHandleWarning, kOtherWarning}},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            pScene->AddPlayer(4);
            LogRecorder log;
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            std::vector<std::string> scripting;
            for (const std::string& line : log.Get())
                if (line.compare(0, 2, "5:") == 0) scripting.push_back(line);
            EXPECT_EQ(scripting, c.aWarnings) << twins << ": " << c.szStatements;
        }
        // The second creation's corners are not applied; new extents are, the flag left alone.
        Reset();
        EXPECT_EQ(RunThrough(twins,
                             "S.createActivationZone ( s, 'z', -1, 0, 0, 1, 1, 1 ) "
                             "S.createActivationZone ( s, 'z', 5, 5, 5, 6, 6, 6 )"),
                  "|")
            << twins;
        const Scene::ActivationZone* zone = pScene->GetActivationZone(String("z"));
        ASSERT_NE(zone, nullptr) << twins;
        EXPECT_EQ(zone->vMin.x, -1.0f) << twins;
        EXPECT_EQ(zone->vMax.y, 1.0f) << twins;
        EXPECT_EQ(RunThrough(twins,
                             "S.enableActivationZone ( s, 'z', false ) "
                             "S.setActivationZoneExtents ( s, 'z', 7, 2, 3, 1, 5, 6 )"),
                  "|")
            << twins;
        EXPECT_EQ(zone->vMin.x, 7.0f) << twins;
        EXPECT_EQ(zone->vMax.x, 1.0f) << twins;
        EXPECT_EQ(zone->iFlags & Scene::ActivationZone::kFlagEnabled, 0u) << twins;
    }
}

// Users get one scene message first, which the host takes, even when no user is in the scene; then
// a user event each for the game's users in the scene.
TEST_F(AIScriptAPI_SceneEvents_NativeTest, UsersGetTheSceneMessageEvenWhenNoneIsInTheScene) {
    RecordingFlushHost host;
    host.Install(*pGame->GetMessageManager());
    ASSERT_NE(pGame->CreatePlayer(5, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
    for (const char* twins : PackageTwins::kTwins) {
        for (const bool inside : {false, true}) {
            Reset();
            if (inside) pScene->AddPlayer(4);
            host.aOffered.clear();
            EXPECT_EQ(RunThrough(twins, "S.sendEventToAllUsers ( s, 'Poked', 'onPoke', 3 )"), "|") << twins;
            std::vector<u32> kinds, users;
            for (const std::vector<u8>& record : host.aOffered) {
                kinds.push_back(record[2]);
                if (record[2] == MessageManager::UserEvent) users.push_back(record[3]);
            }
            const std::vector<u32> expected =
                inside ? std::vector<u32>{MessageManager::SceneEvent, MessageManager::UserEvent}
                       : std::vector<u32>{MessageManager::SceneEvent};
            EXPECT_EQ(kinds, expected) << twins << " " << inside;
            EXPECT_EQ(users, inside ? std::vector<u32>{4} : std::vector<u32>{}) << twins;
        }
    }
}

// Sectorizing reports the scene and its sector count, the same through both twins.
TEST_F(AIScriptAPI_SceneEvents_NativeTest, SectorizeReportsTheSectors) {
    const TwinOutcome outcome = RunTwins("scene.sectorize", "theScene ( )");
    EXPECT_EQ(outcome.sResults, "0:");
    ASSERT_EQ(outcome.aLines.size(), 1u);
    EXPECT_TRUE(MatchesWithNumbers(outcome.aLines[0], "M:#:Scene '" + std::string(pScene->GetName().GetText()) +
                                                          "' successfully sectorized (# sectors)"))
        << outcome.aLines[0];
}

}  // namespace SceneEventsNativeTest
