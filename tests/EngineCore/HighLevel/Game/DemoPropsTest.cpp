// The demo game's "Props" scene: the folder holds the real chunks of its models, and the pack run
// with Props as the user's scene makes "Mover" walk, move, turn, scale and re-parent the props and
// convert points, logging exactly tests/data/lua50/object1/object1.expected, then "Tailor" change
// its shape's opacity, materials, masks, options and meshes, logging exactly
// tests/data/lua50/shape1/shape1.expected, then "Pyrotechnist" tune, place, stop and start the
// fountain's particle emitter, logging exactly tests/data/lua50/sfx1/sfx1.expected, then
// "Stormcaller" add, tune and remove the storm's force fields and drive its trail, logging exactly
// tests/data/lua50/sfx2/sfx2.expected; its models
// "Herald" and "Echo" send each other events and read each other's variables, logging exactly
// tests/data/lua50/object2/object2.expected; its camera's "Cameraman" sets the lens and effects, maps
// points and tests the frustum for a 640 x 480 view, logging exactly
// tests/data/lua50/camera/camera.expected; and "Gaffer" changes its lamp and the lamp's projector,
// logging exactly tests/data/lua50/light/light.expected and leaving the block's texture on the
// projector; its bell's "Bellringer" plays, pauses and stops the bell's bank sounds and reads its
// spatialization, logging exactly tests/data/lua50/sound/sound.expected; "Tripwire" and "Runner" give
// their objects sensors, shape and filter them and hear the runner cross the tripwire, logging
// exactly tests/data/lua50/sensor/sensor.expected; "Builder" gives its shape a mesh of its own and
// builds, writes, reads and morphs its subsets, logging exactly tests/data/lua50/mesh/mesh.expected;
// "Dyer" overrides, reads back, switches off and adds to its subset's material colours and values,
// logging exactly tests/data/lua50/shape3/shape3.expected; "Projectionist" overrides, reads back and
// removes its subset's maps and scrolls its effect maps, logging exactly
// tests/data/lua50/shape4/shape4.expected; "Decorator" paints and reads its shape's vertex colours
// and builds, samples and edits curves, logging exactly tests/data/lua50/shape5/shape5.expected.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Props = Velmora::Test::DemoProps;
using Velmora::Test::TemporaryFolder;

const std::string kObject1 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/object1/";
const std::string kShape1 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape1/";
const std::string kSfx1 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/sfx1/";
const std::string kSfx2 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/sfx2/";
const std::string kObject2 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/object2/";
const std::string kCamera = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/camera/";
const std::string kLight = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/light/";
const std::string kSound = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/sound/";
const std::string kSensor = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/sensor/";
const std::string kMesh = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/mesh/";
const std::string kShape3 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape3/";
const std::string kShape4 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape4/";
const std::string kShape5 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape5/";
const std::string kOrbit = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/orbit/";
const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoPropsFolder, HoldsTheModelsRealChunks) {
    std::vector<std::pair<std::string, std::string>> chunks;  // folder, chunk name
    for (const std::string& code : Props::MoverCodes())
        chunks.emplace_back(kObject1, std::string(Props::MoverModelName()) + "_" + code);
    for (const std::string& code : Props::TailorCodes())
        chunks.emplace_back(kShape1, std::string(Props::TailorModelName()) + "_" + code);
    for (const std::string& code : Props::PyrotechnistCodes())
        chunks.emplace_back(kSfx1, std::string(Props::PyrotechnistModelName()) + "_" + code);
    for (const std::string& code : Props::GafferCodes())
        chunks.emplace_back(kLight, std::string(Props::GafferModelName()) + "_" + code);
    for (const std::string& code : Props::StormcallerCodes())
        chunks.emplace_back(kSfx2, std::string(Props::StormcallerModelName()) + "_" + code);
    for (const std::string& name : Props::MessengerChunks()) chunks.emplace_back(kObject2, name);
    for (const std::string& code : Props::CameramanCodes())
        chunks.emplace_back(kCamera, std::string(Props::CameramanModelName()) + "_" + code);
    for (const std::string& code : Props::BellringerCodes())
        chunks.emplace_back(kSound, std::string(Props::BellringerModelName()) + "_" + code);
    for (const std::string& code : Props::TripwireCodes())
        chunks.emplace_back(kSensor, std::string(Props::TripwireModelName()) + "_" + code);
    for (const std::string& code : Props::RunnerCodes())
        chunks.emplace_back(kSensor, std::string(Props::RunnerModelName()) + "_" + code);
    for (const std::string& code : Props::BuilderCodes())
        chunks.emplace_back(kMesh, std::string(Props::BuilderModelName()) + "_" + code);
    for (const std::string& code : Props::DyerCodes())
        chunks.emplace_back(kShape3, std::string(Props::DyerModelName()) + "_" + code);
    for (const std::string& code : Props::ProjectionistCodes())
        chunks.emplace_back(kShape4, std::string(Props::ProjectionistModelName()) + "_" + code);
    for (const std::string& code : Props::DecoratorCodes())
        chunks.emplace_back(kShape5, std::string(Props::DecoratorModelName()) + "_" + code);
    for (const std::string& code : Props::OrbiterCodes())
        chunks.emplace_back(kOrbit, std::string(Props::OrbiterModelName()) + "_" + code);
    for (const auto& [folder, name] : chunks) {
        const std::string chunk = TemporaryFolder::ReadFile(folder + name + ".lub");
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kScripts + name + ".lub"), chunk) << name;
    }
}

// Whether a report comes from "Herald" or "Echo" rather than "Mover".
bool FromMessengers(const std::string& line) {
    return line.compare(0, 12, "... Herald: ") == 0 || line.compare(0, 10, "... Echo: ") == 0;
}
bool FromCameraman(const std::string& line) { return line.compare(0, 15, "... Cameraman: ") == 0; }
bool FromSensors(const std::string& line) {
    return line.compare(0, 14, "... Tripwire: ") == 0 || line.compare(0, 12, "... Runner: ") == 0;
}

// Whether a report comes from the model, which names itself in its lines.
bool FromModel(const std::string& line, const char* model) { return line.rfind(std::string("... ") + model + ": ", 0) == 0; }

// The models of the props' shapes and meshes, each logging alone in its folder's expected file.
struct ShapeModel {
    const char* szModel;
    std::string sExpected;
};
const ShapeModel kShapeModels[] = {{Props::BuilderModelName(), kMesh + "mesh.expected"},
                                   {Props::DyerModelName(), kShape3 + "shape3.expected"},
                                   {Props::ProjectionistModelName(), kShape4 + "shape4.expected"},
                                   {Props::DecoratorModelName(), kShape5 + "shape5.expected"}};
bool FromShapeModels(const std::string& line) {
    for (const ShapeModel& model : kShapeModels)
        if (FromModel(line, model.szModel)) return true;
    return false;
}

bool FromBellringer(const std::string& line) { return line.compare(0, 16, "... Bellringer: ") == 0; }

bool FromGaffer(const std::string& line) { return line.compare(0, 12, "... Gaffer: ") == 0; }

class DemoPropsRunTest : public DemoSceneRunFixture {
protected:
    std::vector<std::string> RunProps(int frames) { return RunScene(Props::SceneName(), frames); }

    // Keeps the map the scene's projector holds at the end of the run.
    void AfterSceneRun(Scene* scene) override {
        for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
            const Object* object = scene->GetObjectAt(i);
            if (!(object->GetType() & Object::kTypeProjector)) continue;
            const auto* projector =
                static_cast<const ObjectProjectorAttributes*>(object->GetAttributes(Object::kTypeProjector));
            iBeamMapKind = projector->GetMapKind();
            sBeamMapName = projector->GetMap() ? projector->GetMap()->GetName().GetText() : "";
        }
    }

    u8 iBeamMapKind = 0;
    std::string sBeamMapName;
};

// The models start in the order of their objects in the scene: the mover's, the coat's, the
// fountain's, then the storm's.
TEST_F(DemoPropsRunTest, TheMoverTheTailorThePyrotechnistAndTheStormcallerLogWhatTheirScriptsMustLog) {
    std::vector<std::string> props;
    for (const std::string& line : RunProps(3))
        if (!FromMessengers(line) && !FromCameraman(line) && !FromGaffer(line) &&
            !FromBellringer(line) && !FromSensors(line) && !FromShapeModels(line))
            props.push_back(line);
    std::vector<std::string> expected = DemoExpectedLines(kObject1 + "object1.expected");
    const std::vector<std::string> tailor = DemoExpectedLines(kShape1 + "shape1.expected");
    const std::vector<std::string> pyrotechnist = DemoExpectedLines(kSfx1 + "sfx1.expected");
    const std::vector<std::string> stormcaller = DemoExpectedLines(kSfx2 + "sfx2.expected");
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(stormcaller.empty());
    ASSERT_FALSE(tailor.empty());
    ASSERT_FALSE(pyrotechnist.empty());
    expected.insert(expected.end(), tailor.begin(), tailor.end());
    expected.insert(expected.end(), pyrotechnist.begin(), pyrotechnist.end());
    expected.insert(expected.end(), stormcaller.begin(), stormcaller.end());
    EXPECT_EQ(props, expected);
}

// Sixty frames and more: the event posted for half a second has arrived.
TEST_F(DemoPropsRunTest, TheHeraldAndItsEchoLogWhatTheirScriptsMustLog) {
    std::vector<std::string> messengers;
    for (const std::string& line : RunProps(90))
        if (FromMessengers(line)) messengers.push_back(line);
    const std::vector<std::string> expected = DemoExpectedLines(kObject2 + "object2.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(messengers, expected);
}

// The camera's view is the null device's 640 x 480 surface, upright.
TEST_F(DemoPropsRunTest, TheCameramanLogsWhatItsScriptMustLog) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ASSERT_TRUE(device->Init(0, 0, 640, 480, false, true, 0, false, nullptr, false, false, false, true));
    std::vector<std::string> cameraman;
    for (const std::string& line : RunProps(3))
        if (FromCameraman(line)) cameraman.push_back(line);
    device->Shutdown();
    const std::vector<std::string> expected = DemoExpectedLines(kCamera + "camera.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(cameraman, expected);
}

// The lamp's model starts last, its objects being the scene's last.
TEST_F(DemoPropsRunTest, TheGafferLogsWhatItsScriptMustLogAndLeavesTheBlocksTexture) {
    std::vector<std::string> gaffer;
    for (const std::string& line : RunProps(3))
        if (FromGaffer(line)) gaffer.push_back(line);
    const std::vector<std::string> expected = DemoExpectedLines(kLight + "light.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gaffer, expected);
    EXPECT_EQ(iBeamMapKind, ObjectProjectorAttributes::kMapKindTexture);
    EXPECT_EQ(sBeamMapName, "StageBlock");
}

// The sound device runs on OpenAL Soft's null output before the scene loads, so that the bell's
// bank finds its sounds.
TEST_F(DemoPropsRunTest, TheBellringerLogsWhatItsScriptMustLog) {
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->Init());
    std::vector<std::string> bellringer;
    for (const std::string& line : RunProps(3))
        if (FromBellringer(line)) bellringer.push_back(line);
    device->Shutdown();
    const std::vector<std::string> expected = DemoExpectedLines(kSound + "sound.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(bellringer, expected);
}

// The runner crosses the tripwire once with filters that meet, then again with filters that do not;
// 45 frames see both crossings through. The objects are brought up to date after each frame as the
// renderer does before it draws, so that the sensor tests see the bounds a drawn game has.
TEST_F(DemoPropsRunTest, TheTripwireAndTheRunnerLogWhatTheirScriptsMustLog) {
    std::vector<std::string> sensors;
    for (const std::vector<std::string>& frame :
         RunSceneFrames(Props::SceneName(), 45, [](Scene* scene) { scene->UpdateAllObjects(); }))
        for (const std::string& line : frame)
            if (FromSensors(line)) sensors.push_back(line);
    const std::vector<std::string> expected = DemoExpectedLines(kSensor + "sensor.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(sensors, expected);
}

// After the first frame the anvil shows the builder's own mesh and the coat the mesh its tailor
// left it: a change of the builder's mesh's bounds leaves the anvil's bounds stale and the coat's as
// they were.
TEST_F(DemoPropsRunTest, BoundsOfTheBuildersMeshReachTheShapeShowingIt) {
    bool checked = false;
    RunSceneFrames(Props::SceneName(), 1, [&](Scene* scene) {
        Object *anvil = nullptr, *coat = nullptr;
        for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
            Object* object = scene->GetObjectAt(i);
            const AIController* ai = object->GetAIController();
            const String model = ai && ai->GetAIInstanceCount() > 0 ? ai->GetAIInstanceAt(0)->GetModel()->GetName()
                                                                   : String();
            if (model == String(Props::BuilderModelName())) anvil = object;
            if (model == String(Props::TailorModelName())) coat = object;
        }
        ASSERT_NE(anvil, nullptr);
        ASSERT_NE(coat, nullptr);
        GFXMesh* built = AIScriptAPIShape::GetMeshOf(anvil);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(AIScriptAPIShape::GetMeshOf(coat), built);
        // The refresh walks the current game's users, as while a handler runs.
        Kernel* kernel = Kernel::GetInstance();
        ASSERT_EQ(kernel->GetGameFactory()->GetGameCount(), 1u);
        kernel->SetCurrentGame(kernel->GetGameFactory()->GetGameAt(0));
        for (const auto& change : {+[](GFXMesh* m) { AIScriptAPIMesh::UpdateBoundingVolumes(m); },
                                   +[](GFXMesh* m) { AIScriptAPIMesh::SetSubsetBoundingBox(m, 0, -1, -1, -1, 1, 1, 1); }}) {
            anvil->UpdateBoundingVolumes();
            coat->UpdateBoundingVolumes();
            change(built);
            EXPECT_NE(anvil->GetState() & Object::kStateBoundingVolumesOutOfDate, 0u);
            EXPECT_EQ(coat->GetState() & Object::kStateBoundingVolumesOutOfDate, 0u);
        }
        kernel->SetCurrentGame(nullptr);
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// One run serves the four: each model's lines, apart from the others', are its expected log.
TEST_F(DemoPropsRunTest, TheBuilderTheDyerTheProjectionistAndTheDecoratorLogWhatTheirScriptsMustLog) {
    const std::vector<std::string> lines = RunProps(3);
    for (const ShapeModel& model : kShapeModels) {
        SCOPED_TRACE(model.szModel);
        std::vector<std::string> logged;
        for (const std::string& line : lines)
            if (FromModel(line, model.szModel)) logged.push_back(line);
        const std::vector<std::string> expected = DemoExpectedLines(model.sExpected);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(logged, expected);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
