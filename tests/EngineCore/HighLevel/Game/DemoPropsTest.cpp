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
// tests/data/lua50/camera/camera.expected.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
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
const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoPropsFolder, HoldsTheModelsRealChunks) {
    std::vector<std::pair<std::string, std::string>> chunks;  // folder, chunk name
    for (const std::string& code : Props::MoverCodes())
        chunks.emplace_back(kObject1, std::string(Props::MoverModelName()) + "_" + code);
    for (const std::string& code : Props::TailorCodes())
        chunks.emplace_back(kShape1, std::string(Props::TailorModelName()) + "_" + code);
    for (const std::string& code : Props::PyrotechnistCodes())
        chunks.emplace_back(kSfx1, std::string(Props::PyrotechnistModelName()) + "_" + code);
    for (const std::string& code : Props::StormcallerCodes())
        chunks.emplace_back(kSfx2, std::string(Props::StormcallerModelName()) + "_" + code);
    for (const std::string& name : Props::MessengerChunks()) chunks.emplace_back(kObject2, name);
    for (const std::string& code : Props::CameramanCodes())
        chunks.emplace_back(kCamera, std::string(Props::CameramanModelName()) + "_" + code);
    for (const auto& [folder, name] : chunks) {
        const std::string chunk = TemporaryFolder::ReadFile(folder + name + ".lub");
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kScripts + name + ".lub"), chunk) << name;
    }
}

class DemoPropsTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoPropsTest")) << "the demo pack does not load";
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    TemporaryFolder oFolder;
    String sGameName;
};

// A frame clock that moves on by a sixtieth of a second at every reading.
double PropsClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
void PropsNoSleep(u32, void*) {}

// The lines of a file, each as the log shows a script's report.
std::vector<std::string> ExpectedLines(const std::string& path) {
    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(path));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    return expected;
}

// Whether a report comes from "Herald" or "Echo" rather than "Mover".
bool FromMessengers(const std::string& line) {
    return line.compare(0, 12, "... Herald: ") == 0 || line.compare(0, 10, "... Echo: ") == 0;
}
bool FromCameraman(const std::string& line) { return line.compare(0, 15, "... Cameraman: ") == 0; }

class DemoPropsRunTest : public DemoPropsTest {
protected:
    // The scripts' reports (log category 5) of frames of the game with Props as the user's scene,
    // as "... " and the text.
    std::vector<std::string> RunProps(int frames) {
        std::vector<std::string> scripts;
        Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
        if (!game) return {"<no game>"};
        double now = 0.0;
        game->SetFrameClock(&PropsClock, &PropsNoSleep, &now);
        // Only the props' models speak: the user's own "Director" would take it to other scenes.
        while (game->GetDefaultPlayerAIModelCount() > 1) game->RemoveDefaultPlayerAIModelAt(1);
        Scene* props = nullptr;
        // Referred to by the game, as a scene its game file names: events find its objects.
        if (game->Run() && game->GetLocalPlayerCount() == 1 && game->AddReferencedScene(String(Props::SceneName()), 0))
            props = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(Props::SceneName()), String());
        if (props && props->Load(false)) {
            Velmora::Test::LogRecorder log;
            game->GetLocalPlayerAt(0)->SetScene(props);
            for (int frame = 0; frame < frames; ++frame) game->RunOneFrame();
            for (const std::string& line : log.Get())
                if (line.compare(0, 2, "5:") == 0) scripts.push_back("... " + line.substr(2));
        } else {
            scripts.push_back("<Props does not run>");
        }
        if (props) props->Release();
        game->Stop();
        game->Release();
        return scripts;
    }
};

// The models start in the order of their objects in the scene: the mover's, the coat's, the
// fountain's, then the storm's.
TEST_F(DemoPropsRunTest, TheMoverTheTailorThePyrotechnistAndTheStormcallerLogWhatTheirScriptsMustLog) {
    std::vector<std::string> props;
    for (const std::string& line : RunProps(3))
        if (!FromMessengers(line) && !FromCameraman(line)) props.push_back(line);
    std::vector<std::string> expected = ExpectedLines(kObject1 + "object1.expected");
    const std::vector<std::string> tailor = ExpectedLines(kShape1 + "shape1.expected");
    const std::vector<std::string> pyrotechnist = ExpectedLines(kSfx1 + "sfx1.expected");
    const std::vector<std::string> stormcaller = ExpectedLines(kSfx2 + "sfx2.expected");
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
    const std::vector<std::string> expected = ExpectedLines(kObject2 + "object2.expected");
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
    const std::vector<std::string> expected = ExpectedLines(kCamera + "camera.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(cameraman, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
