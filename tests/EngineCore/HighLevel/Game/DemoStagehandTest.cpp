// The demo game with "Stagehand" as its user's one model, on "Stage": through the scene package it
// tags, makes and destroys runtime objects, makes activation zones, sets the backdrop colour and
// pauses the scene, logging exactly tests/data/lua50/scene/scene.expected.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::TemporaryFolder;

// Both paths are built from VELMORA_TEST_DATA_DIR, so the test does not depend on the directory it
// is started from.
const std::string kSceneData = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/scene/";
const char* const kChunk = "Stagehand_Handler_onEnterFrame.lub";

// The opaque pointer is the test's own double, so time moves only when the clock is read: three
// readings from 0.0 give 0.05 s.
double StagehandClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
void StagehandNoSleep(u32, void*) {}

class DemoStagehandTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        // A failure here is fatal: gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoStagehandTest")) << "the demo pack does not load";
    }
    // The work path is cleared while oFolder still exists, as members are destroyed only after
    // TearDown.
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    TemporaryFolder oFolder;
    String sGameName;
};

TEST_F(DemoStagehandTest, TheModelOnStageLogsWhatItsScriptMustLog) {
    // Without this check, two empty chunks would compare equal below and pass.
    ASSERT_FALSE(TemporaryFolder::ReadFile(kSceneData + kChunk).empty());
    EXPECT_EQ(TemporaryFolder::ReadFile(std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Scripts/" + kChunk),
              TemporaryFolder::ReadFile(kSceneData + kChunk));

    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    // The game's clock is handed this local's address, so the game must be stopped and released
    // before the function returns.
    double now = 0.0;
    game->SetFrameClock(&StagehandClock, &StagehandNoSleep, &now);
    auto* stagehand = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Stagehand"), String(), false));
    // The defaults are emptied before the add, and both come before Run, so that the one player
    // starts with this model alone.
    game->RemoveAllDefaultPlayerAIModels();
    const bool added = stagehand && game->AddDefaultPlayerAIModel(stagehand);
    if (stagehand) stagehand->Release();

    std::vector<std::string> reports;
    Scene* stage = nullptr;
    // Requiring exactly one local player makes GetLocalPlayerAt(0) below a valid call.
    if (added && game->Run() && game->GetLocalPlayerCount() == 1)
        stage = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Stage"), String());
    if (stage && stage->Load(false)) {
        // Recording starts after the load and is not cleared between frames, so the three frames
        // give one list in order.
        Velmora::Test::LogRecorder log;
        game->GetLocalPlayerAt(0)->SetScene(stage);
        for (int frame = 0; frame < 3; ++frame) game->RunOneFrame();
        // Only category 5 lines are kept, with the prefix replaced: "5:abc" becomes "... abc".
        for (const std::string& line : log.Get())
            if (line.compare(0, 2, "5:") == 0) reports.push_back("... " + line.substr(2));
    } else {
        // A placeholder instead of an ASSERT lets the releases below run; the final comparison
        // then fails and shows it.
        reports.push_back("<Stage does not run>");
    }
    if (stage) stage->Release();
    game->Stop();
    game->Release();

    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(kSceneData + "scene.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    // A fatal check can return here because the scene and game are already released; it stops an
    // empty list from matching a silent run.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(reports, expected);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
