// The demo game's "Walk" scene run as the user's scene: the folder holds the real chunks of the
// walker's two models, and the pack run with Walk makes "Puppeteer" name the walker's joints,
// override and read them back in three spaces, logging exactly
// tests/data/lua50/shape2/shape2.expected, and "Choreographer" list the bank's clip and channels and
// set and read back the walker's layers and object channel through the "animation" package, logging
// exactly tests/data/lua50/anim/anim.expected, and leave no layer but the walk clip's playing or fading.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoWalkNavigation.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Walk = Velmora::Test::DemoWalk;
using Velmora::Test::TemporaryFolder;

const std::string kShape2 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape2/";
const std::string kAnim = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/anim/";
const std::string kWalkScripts = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/";

TEST(DemoWalkFolder, HoldsTheModelsRealChunks) {
    std::vector<std::pair<std::string, std::string>> chunks;  // folder, chunk name
    for (const std::string& code : Walk::PuppeteerCodes())
        chunks.emplace_back(kShape2, std::string(Walk::PuppeteerModelName()) + "_" + code);
    for (const std::string& code : Walk::ChoreographerCodes())
        chunks.emplace_back(kAnim, std::string(Walk::ChoreographerModelName()) + "_" + code);
    for (const auto& [folder, name] : chunks) {
        const std::string chunk = TemporaryFolder::ReadFile(folder + name + ".lub");
        EXPECT_FALSE(chunk.empty()) << name;
        EXPECT_EQ(TemporaryFolder::ReadFile(kWalkScripts + name + ".lub"), chunk) << name;
    }
}

// "Choreographer" and "Walker" name themselves in their lines; "Puppeteer" does not.
bool FromChoreographer(const std::string& line) { return line.compare(0, 18, "... Choreographer:") == 0; }
bool FromWalker(const std::string& line) { return line.compare(0, 12, "... Walker: ") == 0; }

class DemoWalkRunTest : public DemoSceneRunFixture {
protected:
    // The walker's layers as the run leaves them.
    void AfterSceneRun(Scene* scene) override {
        const Object* walker = Velmora::Test::FindDemoWalker(*scene);
        for (u8 i = 0; walker && i < AnimController::kLayerCount; ++i)
            aLayers.push_back(walker->GetAnimController()->GetLayer(i));
    }
    std::vector<AnimController::BlendLayer> aLayers;
};

TEST_F(DemoWalkRunTest, ThePuppeteerAndTheChoreographerLogWhatTheirScriptsMustLog) {
    const std::vector<std::string> puppeteerExpected = DemoExpectedLines(kShape2 + "shape2.expected");
    const std::vector<std::string> choreographerExpected = DemoExpectedLines(kAnim + "anim.expected");
    ASSERT_FALSE(puppeteerExpected.empty());
    ASSERT_FALSE(choreographerExpected.empty());
    std::vector<std::string> puppeteer, choreographer;
    for (const std::string& line : RunScene(Walk::SceneName(), 3))
        if (!FromWalker(line)) (FromChoreographer(line) ? choreographer : puppeteer).push_back(line);
    EXPECT_EQ(puppeteer, puppeteerExpected);
    EXPECT_EQ(choreographer, choreographerExpected);
    // Whatever the model tried on the other layers, the walk that "Walker" plays on layer 0 is the
    // clip's pose alone: every other layer stands at level 0 with no fade running.
    ASSERT_EQ(aLayers.size(), AnimController::kLayerCount);
    for (u8 i = 1; i < AnimController::kLayerCount; ++i) {
        EXPECT_EQ(aLayers[i].fLevel, 0.0f) << "layer " << int(i);
        EXPECT_EQ(aLayers[i].fLevelSpeed, 0.0f) << "layer " << int(i);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
