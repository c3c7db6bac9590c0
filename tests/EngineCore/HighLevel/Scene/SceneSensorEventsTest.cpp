// Sensor contacts reaching the scripts of a running game: the begin, collision and end events with
// their arguments, each delivered by the frame after the one that saw the contact; and the
// object messages a paused scene keeps until it resumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/support/SensorTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const char* const kSensorEvents[] = {"onSensorCollisionBegin", "onSensorCollision", "onSensorCollisionEnd"};

class SceneSensorEventsTest : public GameFrameFixture {
protected:
    void SetUp() override {
        GameFrameFixture::SetUp();
        ASSERT_TRUE(pGame->AddReferencedScene("Town", 0));
        pScene = pGame->GetReferencedScene(Crc32::Compute("Town"))->pScene;
        ASSERT_TRUE(pGame->Run());
        pScene->SetFlags(Scene::kFlagLoaded);
        pGame->GetPlayer(0)->SetScene(pScene);
    }
    // The model "Probe<name>", whose sensor handlers write
    // "<name>.<event>(own sensor,other|none,other sensor);".
    AIModel* ProbeModel(const std::string& name) {
        AimModel aim;
        std::vector<AICode> code;
        for (const char* handler : kSensorEvents) {
            aim.aHandlers.push_back({handler, 0});
            code.push_back({std::string("Handler_") + handler,
                            "function Probe" + name + "." + handler +
                                " ( nSensor, hOther, nOtherSensor )\n trace = (trace or '') .. '" + name + "." +
                                handler +
                                "(' .. nSensor .. ',' .. (hOther and 'other' or 'none') .. ',' .. nOtherSensor .. ');'\n"
                                "end"});
        }
        return MakeModel("Probe" + name, aim, code);
    }
    // A sensor object of the scene at x with one sphere sensor of radius 1, running the model.
    Object* SensorObject(float x, u8 sensorID, AIModel* model) {
        Object* object = pScene->CreateObject(Object::kTypeSensor);
        EXPECT_NE(object, nullptr);
        object->GetTransform().SetTranslation(Vector3(x, 0.0f, 0.0f), kGlobalSpace);
        AddSphereSensor(object, sensorID, Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        object->Update(true);
        EXPECT_TRUE(object->CreateAIController());
        EXPECT_NE(object->GetAIController()->AddAIInstance(model), nullptr);
        return object;
    }
    // One frame of 20 ms; the trace it wrote.
    std::string Frame() {
        fNow += 0.02;
        EXPECT_TRUE(pGame->RunOneFrame());
        return TakeGameTrace();
    }

    Scene* pScene = nullptr;
};

TEST_F(SceneSensorEventsTest, ContactsReachTheScriptsAsBeginCollisionAndEnd) {
    const struct {
        const char* szName;
        bool bRemoveB;
        const char* szEnd;
    } cases[] = {
        {"B moves away", false, "A.onSensorCollisionEnd(7,other,9);B.onSensorCollisionEnd(9,other,7);"},
        {"B leaves the scene", true, "A.onSensorCollisionEnd(7,none,9);"},
    };
    AIModel* probeA = ProbeModel("A");
    AIModel* probeB = ProbeModel("B");
    ASSERT_TRUE(probeA && probeB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Object* a = SensorObject(0.0f, 7, probeA);
        Object* b = SensorObject(1.5f, 9, probeB);
        TakeGameTrace();
        // Each frame delivers the events of the contacts the previous frame saw.
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(Frame(), "A.onSensorCollisionBegin(7,other,9);A.onSensorCollision(7,other,9);"
                           "B.onSensorCollisionBegin(9,other,7);B.onSensorCollision(9,other,7);");
        if (c.bRemoveB) {
            ASSERT_TRUE(pScene->RemoveObject(b, false));
        } else {
            b->GetTransform().SetTranslation(Vector3(5.0f, 0.0f, 0.0f), kGlobalSpace);
            b->Update(true);
        }
        EXPECT_EQ(Frame(), c.bRemoveB ? "A.onSensorCollision(7,none,9);"
                                      : "A.onSensorCollision(7,other,9);B.onSensorCollision(9,other,7);");
        EXPECT_EQ(Frame(), c.szEnd);
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(pScene->GetSensorContacts().GetCount(), 0u);
        pScene->RemoveObject(a, false);
        if (!c.bRemoveB) pScene->RemoveObject(b, false);
    }
}

TEST_F(SceneSensorEventsTest, APausedSceneKeepsItsObjectsMessagesUntilItResumes) {
    AIModel* probe = ProbeModel("A");
    ASSERT_NE(probe, nullptr);
    Object* a = SensorObject(0.0f, 7, probe);
    EXPECT_EQ(Frame(), "");
    MessageManager* messages = pGame->GetMessageManager();
    ASSERT_NE(messages, nullptr);
    messages->PushMessageArgument("onSensorCollision");
    messages->PushMessageArgument(1.0f);
    messages->PushMessageArgument(static_cast<const Object*>(nullptr));
    messages->PushMessageArgument(2.0f);
    ASSERT_TRUE(messages->PostAIMessage(a, "ProbeA", MessageManager::ObjectEvent, 0.05f));

    pScene->SetPaused(true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), "") << i;
    Kernel::GetInstance()->SetCurrentGame(pGame);
    pScene->SetPaused(false);
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    // The message kept the time it had left when the scene paused.
    std::string delivered;
    for (int i = 0; i < 4; ++i) delivered += Frame();
    EXPECT_EQ(delivered, "A.onSensorCollision(1,none,2);");
}

}  // namespace
