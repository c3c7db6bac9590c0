// The model "Keeper" (tests/data/lua50/env) run by a game as its default user's AI: its compiled
// chunk fills, reads, removes by pattern, saves and loads the user's environment through host
// callbacks that keep one saved environment, and what it logs in the scripting category is
// env.expected, line for line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kKeeperFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/env/";

std::vector<std::string> gLines;

// The model's reports and the package's own warning, as the log file writes them.
void Keep(const char* prefix, int category, const char* text) {
    const std::string line(text);
    if (category == Log::kCategoryScripting && (line.rfind("Keeper: ", 0) == 0 || line.rfind("application.", 0) == 0))
        gLines.push_back(std::string(prefix) + " " + line);
}

// The host's storage: one environment, saved under its name; a load of another name is refused.
struct Storage {
    std::string sName;
    GamePlayer::Environment::VariableTable oVariables;

    static bool Save(GamePlayer* user, const String& name, void* self) {
        Storage& storage = *static_cast<Storage*>(self);
        storage.sName = name.GetText();
        return storage.oVariables.Copy(user->GetEnvironment().hVariables);
    }
    static bool Load(GamePlayer* user, const String& name, void* self) {
        Storage& storage = *static_cast<Storage*>(self);
        return storage.sName == name.GetText() && user->CopyEnvironmentVariables(storage.oVariables);
    }
};

class KeeperModelTest : public GameFrameFixture {};

TEST_F(KeeperModelTest, LogsItsExpectedLines) {
    AimModel aim;
    aim.aHandlers.push_back({"onInit", 0});
    oFolder.WriteFile("Resources/Scripts/Keeper_Handler_onInit.lub",
                      TemporaryFolder::ReadFile(kKeeperFolder + "Keeper_Handler_onInit.lub"));
    oFolder.WriteFile("Resources/AIModels/Keeper.aim", AsString(AimFile(aim, 10)));
    AIModel* keeper = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Keeper"), String(), true));
    ASSERT_NE(keeper, nullptr);
    Storage storage;
    pGame->SetPlayerEnvironmentSaveCallback(&Storage::Save, &storage);
    pGame->SetPlayerEnvironmentLoadCallback(&Storage::Load, &storage);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(keeper));

    gLines.clear();
    Log::SetMessageCallback([](int category, const char* text) { Keep("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { Keep("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { Keep("XXX", category, text); });
    EXPECT_TRUE(pGame->Run());
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(pGame->RunOneFrame());
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    pGame->Stop();
    keeper->Release();

    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(kKeeperFolder + "env.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gLines, expected);
    // The storage holds what the model saved: five variables under "Slot1".
    EXPECT_EQ(storage.sName, "Slot1");
    EXPECT_EQ(storage.oVariables.GetCount(), 5u);
}

}  // namespace
