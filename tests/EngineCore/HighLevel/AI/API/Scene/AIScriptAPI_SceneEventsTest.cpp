// The "scene" package's events delivered by the game's message manager: to all objects by model
// name or, with "*", by handler; to all users as one scene-wide message for the host and user
// events for the local users in the scene.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneHandleGlobal.h"
#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SceneEventsTest {

// The fixture sets up a temporary scene with two AI objects and a host that records messages.
// Deliver runs a send as pRunner, flushes the message manager and returns what the handlers
// traced. Tests therefore check a send in two ways: by the trace, and by the records left in
// oHost.
class AIScriptAPI_SceneEventsTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        ASSERT_TRUE(Stack()->RegisterScriptAPIPackage(&AIScriptAPI_Scene::oInstance));
        // The reference taken here is given back in TearDown. Scripts reach the scene by calling
        // theScene ( ).
        TheScene() = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(TheScene(), nullptr);
        SetGlobalFunction("theScene", PushTheScene);
        pRunner = AddRunner("Runner", AimModel());
        ASSERT_NE(pRunner, nullptr);
        // Two AI objects of the scene, added in the reverse of their identifiers' order: only the
        // first model handles onPoke.
        AimModel poked;
        poked.aHandlers = {{"onPoke", 0}};
        AimModel other;
        other.aHandlers = {{"onOther", 0}};
        // The handler traces its arguments between 'A(' and ');', so a send with 1 and 'x' leaves
        // "A(1 'x');", and two deliveries simply follow each other.
        AIModel* pokedModel = MakeModel("Poked", poked,
                                        {{"Handler_onPoke", "function Poked.onPoke ( ... )\n trace = trace .. "
                                                            "'A(' .. describe ( unpack ( arg ) ) .. ');'\nend"}});
        AIModel* otherModel = MakeModel("Other", other, {{"Handler_onOther", "function Other.onOther ( )\nend"}});
        ASSERT_TRUE(pokedModel && otherModel);
        Object* b = MakeRuntimeObject(0x80000031);
        Object* a = MakeRuntimeObject(0x80000030);
        ASSERT_TRUE(a && b);
        a->GetAIController()->AddAIInstance(pokedModel);
        b->GetAIController()->AddAIInstance(otherModel);
        ASSERT_TRUE(TheScene()->AddObject(b));
        ASSERT_TRUE(TheScene()->AddObject(a));
        oHost.Install(*Kernel::GetInstance()->GetCurrentGame()->GetMessageManager());
    }
    // TearDown also runs when an assertion stopped SetUp early, hence the null check. The scene
    // goes before the base fixture is torn down, and the pointer is cleared so that nothing
    // released stays reachable through TheScene().
    void TearDown() override {
        if (TheScene()) TheScene()->Release();
        TheScene() = nullptr;
        AIPackageFixture::TearDown();
    }
    // Sends from the runner, then delivers as the frame does; what the handlers traced.
    std::string Deliver(const std::string& statements) {
        // Any text from RunAs ends the delivery before the flush. Its prefix keeps it from
        // matching an expected trace, which is either empty or starts with 'A('.
        const std::string sent = RunAs(pRunner, statements);
        if (!sent.empty()) return "<send> " + sent;
        Kernel::GetInstance()->GetCurrentGame()->GetMessageManager()->FlushAIMessages();
        return TakeTrace();
    }

    AIInstance* pRunner = nullptr;
    RecordingFlushHost oHost;
};

TEST_F(AIScriptAPI_SceneEventsTest, ObjectsAreReachedByExactModelNameOrByHandler) {
    const struct {
        const char* szStatements;
        const char* szTrace;
    } cases[] = {
        {"scene.sendEventToAllObjects ( theScene ( ), '*', 'onPoke', 1, 'x' )", "A(1 'x');"},
        {"scene.sendEventToAllObjects ( theScene ( ), 'Poked', 'onPoke', true )", "A(true);"},
        {"scene.sendEventToAllObjects ( theScene ( ), 'poked', 'onPoke' )", ""},
        {"scene.sendEventToAllObjects ( theScene ( ), 'Other', 'onPoke' )", ""},
        {"scene.sendEventToAllObjects ( nil, '*', 'onPoke' )", ""},
    };
    // The name match is case-sensitive, so 'poked' finds nothing, and a nil scene reaches no
    // object. Records of all these sends gather in the same oHost, so they are cleared before the
    // count below.
    for (const auto& c : cases) EXPECT_EQ(Deliver(c.szStatements), c.szTrace) << c.szStatements;
    // The named model's instance is sent the event whether or not it handles it: one record each.
    oHost.aOffered.clear();
    // The first send gives one record for the Other instance, which has no onPoke. The second
    // picks by handler and adds one for the Poked instance only: 1 + 1 = 2, where an unfiltered
    // '*' would make 3.
    Deliver("scene.sendEventToAllObjects ( theScene ( ), 'Other', 'onPoke' ) "
            "scene.sendEventToAllObjects ( theScene ( ), '*', 'onPoke' )");
    EXPECT_EQ(oHost.aOffered.size(), 2u);
}

TEST_F(AIScriptAPI_SceneEventsTest, ATableArgumentWarnsOncePerMessage) {
    LogRecorder log;
    // The table is dropped and the arguments after it move up: { }, 2 arrives as 2, and { } alone
    // arrives as no arguments. The event itself is still delivered.
    EXPECT_EQ(Deliver("scene.sendEventToAllObjects ( theScene ( ), '*', 'onPoke', { }, 2 ) "
                      "scene.sendEventToAllObjects ( theScene ( ), 'Poked', 'onPoke', { } )"),
              "A(2);A();");
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(),
                         "5:Unsupported argument : please contact support (because it should be)"),
              2);
}

TEST_F(AIScriptAPI_SceneEventsTest, UsersGetOneSceneMessageThenAnEventEachLocalUserInTheScene) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    GamePlayer* inside = game->CreatePlayer(4, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    GamePlayer* outside = game->CreatePlayer(5, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    ASSERT_TRUE(inside && outside);
    // Only user 4 joins the scene. User 5 exists in the game but must get no event, so two records
    // are expected below, not three.
    TheScene()->AddPlayer(4);
    // The trace stays empty although an object of the scene has a Poked model with onPoke: an
    // event for users does not run the objects' handlers.
    EXPECT_EQ(Deliver("scene.sendEventToAllUsers ( theScene ( ), 'Poked', 'onPoke', 3 )"), "");
    ASSERT_EQ(oHost.aOffered.size(), 2u);
    EXPECT_EQ(oHost.aOffered[0][2], MessageManager::SceneEvent);
    EXPECT_EQ(oHost.aOffered[1][2], MessageManager::UserEvent);
    u32 user = 0;
    // In a user event the byte at index 2 is the message type and the four bytes from index 3 hold
    // the user's identifier. That offset is not aligned for a u32, so the value is copied out.
    std::memcpy(&user, oHost.aOffered[1].data() + 3, 4);
    EXPECT_EQ(user, 4u);
    // Both messages are offered to the host, but it consumes only the scene event.
    ASSERT_EQ(oHost.aConsumed.size(), 1u);
    EXPECT_EQ(oHost.aConsumed[0][2], MessageManager::SceneEvent);
    EXPECT_EQ(AIScriptAPIScene::GetUserCount(TheScene()), 1u);
    EXPECT_EQ(AIScriptAPIScene::GetUserAt(TheScene(), 0), inside);
    // With one user in the scene, index 1 is just past the end and gives null.
    EXPECT_EQ(AIScriptAPIScene::GetUserAt(TheScene(), 1), nullptr);
}

}  // namespace SceneEventsTest
