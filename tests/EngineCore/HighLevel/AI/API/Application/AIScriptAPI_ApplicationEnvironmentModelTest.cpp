// The model "Keeper" (tests/data/lua50/env) run by a game as its default user's AI: its compiled
// chunk fills, reads, removes by pattern, saves and loads the user's environment through host
// callbacks that keep one saved environment, and what it logs in the scripting category is
// env.expected, line for line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/support/UserModelRun.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kKeeperFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/env/";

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
    Storage storage;
    pGame->SetPlayerEnvironmentSaveCallback(&Storage::Save, &storage);
    pGame->SetPlayerEnvironmentLoadCallback(&Storage::Load, &storage);
    // The model's reports and the package's own warnings, as the log file writes them.
    const UserModelOutcome outcome = RunUserModel(*pGame, oFolder, kKeeperFolder, "Keeper", {"application."});
    const std::vector<std::string> expected = UserModelOutcome::Expected(kKeeperFolder + "env.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(outcome.aLines, expected);
    // The storage holds what the model saved: five variables under "Slot1".
    EXPECT_EQ(storage.sName, "Slot1");
    EXPECT_EQ(storage.oVariables.GetCount(), 5u);
}

}  // namespace
