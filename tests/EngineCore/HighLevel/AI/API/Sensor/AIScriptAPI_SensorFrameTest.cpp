// Sensors touching in frames: on the demo game's scene "Props", the "Runner" model steps its object
// along +X, its unit box sensor passing the "Tripwire" object's sphere sensor of radius 1, once with
// filters that meet and once with a mask that misses the tripwire's category. The sensor events
// reach both models at the frames worked out here from the shapes, the runner's positions and the
// filters, with the sensors' IDs and the other object's model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoProps.h"

namespace Velmora {
namespace EngineCore {
namespace SensorFrameTest {

namespace Props = Velmora::Test::DemoProps;

// The object of the scene whose first model bears the name.
Object* Carrying(Scene* scene, const char* model) {
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        Object* object = scene->GetObjectAt(i);
        const AIController* ai = object->GetAIController();
        if (ai && ai->GetAIInstanceCount() > 0 && ai->GetAIInstanceAt(0)->GetModel()->GetName() == String(model))
            return object;
    }
    return nullptr;
}

// What the test sees of the pair after each frame.
struct Look {
    float fRunnerX = 0.0f;
    bool bRunnerSensor = false;
    bool bFiltersMeet = false;
};

class AIScriptAPI_SensorFrameTest : public DemoSceneRunFixture {};

// The box of half size 0.5 about x and the sphere of radius 1 about the tripwire: the distance
// from the sphere's centre to the box is at most the radius.
bool ShapesTouch(float runnerX) { return std::fabs(runnerX - Props::TripwireX()) <= 1.5f; }

TEST_F(AIScriptAPI_SensorFrameTest, EventsReachBothModelsAtTheFramesTheShapesMeet) {
    const int frames = 45;
    std::vector<Look> looks;
    // The scene is not drawn here: after each frame its objects are brought up to date as the
    // renderer does before it draws, so that the next frame's sensor test sees their bounds.
    const std::vector<std::vector<std::string>> reports = RunSceneFrames(Props::SceneName(), frames, [&](Scene* scene) {
        scene->UpdateAllObjects();
        Look look;
        Object* runner = Carrying(scene, Props::RunnerModelName());
        Object* tripwire = Carrying(scene, Props::TripwireModelName());
        const ObjectSensorAttributes* mine = AIScriptAPISensor::GetSensors(runner);
        const ObjectSensorAttributes* theirs = AIScriptAPISensor::GetSensors(tripwire);
        if (runner) look.fRunnerX = runner->GetTransform().ComputeGlobalTranslation().x;
        if (mine && theirs && mine->GetSensorCount() == 1 && theirs->GetSensorCount() == 1) {
            const ObjectSensorAttributes::Sensor& a = mine->GetSensorAt(0);
            const ObjectSensorAttributes::Sensor& b = theirs->GetSensorAt(0);
            look.bRunnerSensor = true;
            look.bFiltersMeet = (a.iMaskBits & b.iCategoryBits) && (b.iMaskBits & a.iCategoryBits);
        }
        looks.push_back(look);
    });
    ASSERT_EQ(reports.size(), static_cast<size_t>(frames));
    ASSERT_EQ(looks.size(), static_cast<size_t>(frames));

    // A frame's sensor test takes the objects' bounds as the last update left them and their
    // shapes where they stand: a contact needs the runner in reach after both the previous frame
    // and this one. The events of a frame's contacts run in the next frame.
    std::vector<bool> contact(frames, false);
    for (int f = 1; f < frames; ++f)
        contact[f] = looks[f].bRunnerSensor && looks[f].bFiltersMeet && ShapesTouch(looks[f - 1].fRunnerX) &&
                     ShapesTouch(looks[f].fRunnerX);
    int contacts = 0, reachedWithoutMeeting = 0;
    for (int f = 1; f < frames; ++f) {
        contacts += contact[f];
        reachedWithoutMeeting +=
            !looks[f].bFiltersMeet && ShapesTouch(looks[f - 1].fRunnerX) && ShapesTouch(looks[f].fRunnerX);
    }
    // Both crossings happened within the frames run: five frames in reach each time.
    EXPECT_EQ(contacts, 5);
    EXPECT_EQ(reachedWithoutMeeting, 5);

    const std::string tripwire = "... Tripwire: sensor 7 ", runner = "... Runner: sensor 9 ";
    for (int f = 1; f < frames; ++f) {
        std::vector<std::string> expected;
        const bool now = contact[f - 1], before = f >= 2 && contact[f - 2];
        if (now && !before)
            expected = {tripwire + "meets Runner's sensor 9", tripwire + "touches Runner's sensor 9",
                        runner + "meets Tripwire's sensor 7", runner + "touches Tripwire's sensor 7"};
        if (now && before) expected = {tripwire + "touches Runner's sensor 9", runner + "touches Tripwire's sensor 7"};
        if (!now && before) expected = {tripwire + "leaves Runner's sensor 9", runner + "leaves Tripwire's sensor 7"};
        std::vector<std::string> events;
        for (const std::string& line : reports[f])
            if (line.find(": sensor ") != std::string::npos) events.push_back(line);
        EXPECT_EQ(events, expected) << "frame " << f << ", the runner at " << looks[f].fRunnerX;
    }
}

}  // namespace SensorFrameTest
}  // namespace EngineCore
}  // namespace Velmora
