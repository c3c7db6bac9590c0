// The demo game's "Props" scene: the folder holds the real chunks of its models, and the pack run
// with Props as the user's scene makes "Mover" walk, move, turn, scale and re-parent the props and
// convert points, logging exactly tests/data/lua50/object1/object1.expected, then "Tailor" change
// its shape's opacity, materials, masks, options and meshes, logging exactly
// tests/data/lua50/shape1/shape1.expected; its models "Herald" and "Echo" send each other events
// and read each other's variables, logging exactly tests/data/lua50/object2/object2.expected; its
// camera's "Cameraman" sets the lens and effects, maps points and tests the frustum for a 640 x 480
// view, logging exactly tests/data/lua50/camera/camera.expected.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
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
const std::string kObject2 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/object2/";
const std::string kCamera = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/camera/";
const std::string kScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoPropsFolder, HoldsTheModelsRealChunks) {
    std::vector<std::pair<std::string, std::string>> chunks;  // folder, chunk name
    for (const std::string& code : Props::MoverCodes())
        chunks.emplace_back(kObject1, std::string(Props::MoverModelName()) + "_" + code);
    for (const std::string& code : Props::TailorCodes())
        chunks.emplace_back(kShape1, std::string(Props::TailorModelName()) + "_" + code);
    for (const std::string& name : Props::MessengerChunks()) chunks.emplace_back(kObject2, name);
    for (const std::string& code : Props::CameramanCodes())
        chunks.emplace_back(kCamera, std::string(Props::CameramanModelName()) + "_" + code);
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

class DemoPropsRunTest : public DemoSceneRunFixture {
protected:
    std::vector<std::string> RunProps(int frames) { return RunScene(Props::SceneName(), frames); }
};

// The models start in the order of their objects in the scene: the mover's, then the coat's.
TEST_F(DemoPropsRunTest, TheMoverAndTheTailorLogWhatTheirScriptsMustLog) {
    std::vector<std::string> props;
    for (const std::string& line : RunProps(3))
        if (!FromMessengers(line) && !FromCameraman(line)) props.push_back(line);
    std::vector<std::string> expected = ExpectedLines(kObject1 + "object1.expected");
    const std::vector<std::string> tailor = ExpectedLines(kShape1 + "shape1.expected");
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(tailor.empty());
    expected.insert(expected.end(), tailor.begin(), tailor.end());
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
