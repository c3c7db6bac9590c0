// The demo game's "Boxes" scene with its models "Pitcher" and "Rigger": the folder holds the
// models' real chunks, and the pack run with Boxes as the user's scene makes "Pitcher" give its
// object bodies and set and read their properties, logging exactly
// tests/data/lua50/dynamics/dynamics.expected, and "Rigger" join its object with others and take
// the joints apart, logging exactly tests/data/lua50/joints/joints.expected.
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
const std::string kJoints = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/joints/";
const std::string kBoxesScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoBoxesFolder, HoldsTheModelsRealChunks) {
    const struct {
        const std::string& sFolder;
        const char* szModel;
        std::vector<std::string> aCodes;
    } models[] = {{kDynamics, Boxes::PitcherModelName(), Boxes::PitcherCodes()},
                  {kJoints, Boxes::RiggerModelName(), Boxes::RiggerCodes()}};
    for (const auto& model : models) {
        for (const std::string& code : model.aCodes) {
            const std::string name = std::string(model.szModel) + "_" + code + ".lub";
            const std::string chunk = TemporaryFolder::ReadFile(model.sFolder + name);
            EXPECT_FALSE(chunk.empty()) << name;
            EXPECT_EQ(TemporaryFolder::ReadFile(kBoxesScripts + name), chunk) << name;
        }
    }
}

class DemoBoxesRunTest : public DemoSceneRunFixture {
protected:
    // The lines of the run's first frames, apart: "Mason" and "Rigger" name themselves in theirs.
    void Run(int frames) {
        for (const std::string& line : RunScene(Boxes::SceneName(), frames)) {
            if (line.compare(0, 11, "... Mason: ") == 0) continue;
            (line.compare(0, 12, "... Rigger: ") == 0 ? aRigger : aPitcher).push_back(line);
        }
    }

    std::vector<std::string> aPitcher;
    std::vector<std::string> aRigger;
};

TEST_F(DemoBoxesRunTest, ThePitcherLogsWhatItsScriptMustLog) {
    const std::vector<std::string> expected = DemoExpectedLines(kDynamics + "dynamics.expected");
    ASSERT_FALSE(expected.empty());
    Run(3);
    EXPECT_EQ(aPitcher, expected);
}

TEST_F(DemoBoxesRunTest, TheRiggerLogsWhatItsScriptMustLog) {
    const std::vector<std::string> expected = DemoExpectedLines(kJoints + "joints.expected");
    ASSERT_FALSE(expected.empty());
    Run(3);
    EXPECT_EQ(aRigger, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
