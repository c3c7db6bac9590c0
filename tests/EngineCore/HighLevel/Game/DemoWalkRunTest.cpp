// The demo game's "Walk" scene run as the user's scene: the walker's model "Choreographer", whose
// real chunk the folder holds, lists the bank's clip and channels and sets and reads back the
// walker's layers and object channel through the "animation" package, logging exactly
// tests/data/lua50/anim/anim.expected.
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

const std::string kAnim = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/anim/";
const std::string kWalkScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoWalkFolder, HoldsTheChoreographersRealChunks) {
    for (const std::string& code : Walk::ChoreographerCodes()) {
        const std::string name = std::string(Walk::ChoreographerModelName()) + "_" + code + ".lub";
        const std::string chunk = Velmora::Test::TemporaryFolder::ReadFile(kAnim + name);
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(kWalkScripts + name), chunk) << name;
    }
}

class DemoWalkRunTest : public DemoSceneRunFixture {};

TEST_F(DemoWalkRunTest, TheChoreographerLogsWhatItsScriptMustLog) {
    const std::vector<std::string> expected = DemoExpectedLines(kAnim + "anim.expected");
    ASSERT_FALSE(expected.empty());
    // Only its lines: the walker's other model, "Puppeteer", reports too.
    std::vector<std::string> choreographer;
    for (const std::string& line : RunScene(Walk::SceneName(), 3))
        if (line.compare(0, 18, "... Choreographer:") == 0) choreographer.push_back(line);
    EXPECT_EQ(choreographer, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
