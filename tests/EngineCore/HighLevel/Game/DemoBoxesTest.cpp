// The demo game's "Boxes" scene with its model "Pitcher": the folder holds the model's real chunk,
// and the pack run with Boxes as the user's scene makes "Pitcher" give its object bodies and set
// and read their properties, logging exactly tests/data/lua50/dynamics/dynamics.expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Boxes = Velmora::Test::DemoBoxes;
using Velmora::Test::TemporaryFolder;

const std::string kDynamics = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/dynamics/";
const std::string kBoxesScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoBoxesFolder, HoldsThePitchersRealChunk) {
    for (const std::string& code : Boxes::PitcherCodes()) {
        const std::string name = std::string(Boxes::PitcherModelName()) + "_" + code + ".lub";
        const std::string chunk = TemporaryFolder::ReadFile(kDynamics + name);
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kBoxesScripts + name), chunk) << name;
    }
}

class DemoBoxesRunTest : public DemoSceneRunFixture {};

TEST_F(DemoBoxesRunTest, ThePitcherLogsWhatItsScriptMustLog) {
    const std::vector<std::string> expected = DemoExpectedLines(kDynamics + "dynamics.expected");
    ASSERT_FALSE(expected.empty());
    // The scene's other model, "Mason", names itself in its lines.
    std::vector<std::string> pitcher;
    for (const std::string& line : RunScene(Boxes::SceneName(), 3))
        if (line.compare(0, 11, "... Mason: ") != 0) pitcher.push_back(line);
    EXPECT_EQ(pitcher, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
