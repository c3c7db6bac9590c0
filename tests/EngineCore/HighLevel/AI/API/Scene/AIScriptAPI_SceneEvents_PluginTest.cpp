// The pause, zone and event natives' real caller: scripts call functions of the scene events test
// plug-in through ai.callNativePluginFunction, which pause a scene (an event queued for one of its
// objects is kept through the paused frame and delivered once the scene resumes), create an
// activation zone that keeps a zone-activated object active only while it is inside, and broadcast
// an event that a Lua model logs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneScriptFixture.h"
#include "tests/data/plugins/NativeSceneEventsPlugin.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SceneEventsPluginTest {

class AIScriptAPI_SceneEvents_PluginTest : public SceneScriptFixture {
protected:
    void SetUp() override {
        SceneScriptFixture::SetUp();
        Expose(AIScriptAPI_Log::oInstance);
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
        pLibrary = AddTestPlugin<NativeSceneEventsPlugin>(VELMORA_NATIVE_SCENE_EVENTS_TEST_PLUGIN_LIBRARY);
        ASSERT_NE(pLibrary, nullptr);
        // A camera, so that the frame applies the activation rules.
        Object* camera = Add("camera", Object::kTypeCamera);
        ASSERT_NE(camera, nullptr);
        pScene->SetActiveCamera(camera);
        // The listener: a runtime object whose model logs the event it hears.
        AIInstance* listener = MakeInstance(
            "Listener",
            {{"onHello", "function Listener.onHello ( n, s )\n log.message ( 'hello ', n, ' ', s )\nend", ""}});
        ASSERT_NE(listener, nullptr);
        pListener = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000040);
        ASSERT_NE(pListener, nullptr);
        ASSERT_TRUE(pListener->CreateAIController());
        ASSERT_TRUE(pGame->AddRuntimeObjectRecursive(0x80000040, pListener));
        ASSERT_NE(pListener->GetAIController()->AddAIInstance(listener->GetModel()), nullptr);
        ASSERT_TRUE(pScene->AddObject(pListener));
        pWanderer = Add("wanderer");
        ASSERT_NE(pWanderer, nullptr);
    }
    void TearDown() override {
        if (pListener) pListener->Release();
        SceneScriptFixture::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }
    // What the handlers logged (category 5) when the game's frame delivered the events due.
    std::vector<std::string> Deliver() {
        LogRecorder log;
        pGame->GetMessageManager()->UpdateAIPendingMessages(kFrameTime);
        pGame->GetMessageManager()->FlushAIMessages();
        std::vector<std::string> logged;
        for (const std::string& line : log.Get())
            if (line.compare(0, 2, "5:") == 0) logged.push_back(line);
        return logged;
    }
    // One frame as the player runs it, the objects brought up to date as the previous frame's
    // drawing leaves them; whether the wanderer is active after it.
    bool WandererActiveAfterAFrame() {
        pScene->UpdateAllObjects();
        pScene->RunOneFrame(kFrameTime, 0xFFFFFFFFu);
        return (pWanderer->GetState() & Object::kStateActive) != 0;
    }

    static constexpr float kFrameTime = 0.02f;

    Game* pGame = nullptr;
    Object* pListener = nullptr;
    Object* pWanderer = nullptr;
    void* pLibrary = nullptr;
};

TEST_F(AIScriptAPI_SceneEvents_PluginTest, APluginPausesTheSceneAndBroadcastsAnEventThatAModelLogs) {
    EXPECT_EQ(
        Run("ai.callNativePluginFunction ( 2, theScene ( ), 'Listener', 'onHello', 7, 'queued' ) "
            "trace = show ( ai.callNativePluginFunction ( 0, theScene ( ), true ), scene.isPaused ( theScene ( ) ) )"),
        "2: boolean=true boolean=true");
    // The first paused frame keeps the queued event in the scene.
    pScene->RunOneFrame(kFrameTime, 0xFFFFFFFFu);
    EXPECT_EQ(Deliver(), std::vector<std::string>{});
    EXPECT_EQ(Run("trace = show ( ai.callNativePluginFunction ( 0, theScene ( ), false ) )"), "1: boolean=false");
    EXPECT_EQ(Deliver(), std::vector<std::string>{"5:hello 7 queued"});
    EXPECT_EQ(Deliver(), std::vector<std::string>{});

    // "*" reaches the model by its handler; an event no model handles reaches none.
    EXPECT_EQ(Run("ai.callNativePluginFunction ( 2, theScene ( ), '*', 'onHello', 3, 'all' ) "
                  "ai.callNativePluginFunction ( 2, theScene ( ), '*', 'onNobody', 4 )"),
              "");
    EXPECT_EQ(Deliver(), std::vector<std::string>{"5:hello 3 all"});
}

TEST_F(AIScriptAPI_SceneEvents_PluginTest, APluginsZoneKeepsAZoneActivatedObjectActiveOnlyInsideIt) {
    EXPECT_TRUE(WandererActiveAfterAFrame());
    EXPECT_EQ(Run("object.enableZoneActivation ( obj ( 'wanderer' ), true )"), "");
    EXPECT_FALSE(WandererActiveAfterAFrame()) << "no zone yet";
    EXPECT_EQ(Run("trace = show ( ai.callNativePluginFunction ( 1, theScene ( ), 'near', -1, -1, -1, 1, 1, 1 ) )"),
              "2: boolean=true number=1");
    EXPECT_TRUE(WandererActiveAfterAFrame());
    // Without a box of its own, the object is a unit cube around its position: it touches the zone
    // up to 1.5 units off the zone's centre, boundaries included.
    const struct {
        float fX;
        bool bActive;
    } moves[] = {{10.0f, false}, {1.5f, true}, {1.6f, false}, {-1.5f, true}};
    for (const auto& move : moves) {
        EXPECT_EQ(Run("object.setTranslation ( obj ( 'wanderer' ), " + std::to_string(move.fX) +
                      ", 0, 0, object.kGlobalSpace )"),
                  "");
        EXPECT_EQ(WandererActiveAfterAFrame(), move.bActive) << move.fX;
    }
    // A second zone of the same name is refused; the first stays as it was.
    EXPECT_EQ(Run("trace = show ( ai.callNativePluginFunction ( 1, theScene ( ), 'near', 5, 5, 5, 6, 6, 6 ) )"),
              "2: boolean=false number=1");
    EXPECT_TRUE(WandererActiveAfterAFrame());
}

}  // namespace SceneEventsPluginTest
