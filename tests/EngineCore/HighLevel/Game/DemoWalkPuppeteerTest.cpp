// The demo game's "Walk" scene: the folder holds the real chunk of the walker's model, and the pack
// run with Walk as the user's scene makes "Puppeteer" name the walker's joints, override and read
// them back in three spaces, logging exactly tests/data/lua50/shape2/shape2.expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Walk = Velmora::Test::DemoWalk;
using Velmora::Test::TemporaryFolder;

const std::string kShape2 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape2/";
const std::string kWalkScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoWalkFolder, HoldsThePuppeteersRealChunk) {
    for (const std::string& code : Walk::PuppeteerCodes()) {
        const std::string name = std::string(Walk::PuppeteerModelName()) + "_" + code;
        const std::string chunk = TemporaryFolder::ReadFile(kShape2 + name + ".lub");
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kWalkScripts + name + ".lub"), chunk) << name;
    }
}

class DemoWalkPuppeteerTest : public DemoSceneRunFixture {};

TEST_F(DemoWalkPuppeteerTest, ThePuppeteerLogsWhatItsScriptMustLog) {
    const std::vector<std::string> expected = DemoExpectedLines(kShape2 + "shape2.expected");
    ASSERT_FALSE(expected.empty());
    // The walker's other model, "Walker", marks its lines with its name.
    std::vector<std::string> puppeteer;
    for (const std::string& line : RunScene(Walk::SceneName(), 3))
        if (line.compare(0, 12, "... Walker: ") != 0) puppeteer.push_back(line);
    EXPECT_EQ(puppeteer, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
