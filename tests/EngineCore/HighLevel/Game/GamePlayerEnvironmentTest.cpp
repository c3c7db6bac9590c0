/*
 * Checks how a game user's environment is saved, loaded and deleted through callbacks installed on
 * its game. A recording host takes the place of the storage: it notes the operation, user ID,
 * environment name and variable name of a call, and answers as the test tells it. Nothing reaches
 * that host until a test installs it on the game, so the order of Install and the user's calls
 * decides what is recorded. Results are then read back from the user's own environment record.
 */
#include <gtest/gtest.h>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"

using namespace Velmora::EngineCore;
typedef RecordingEnvironmentHost::Call Call;

namespace {

class GamePlayerEnvironmentTest : public GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        pUser = pGame->CreatePlayer(3, 0, 0);
        // A fatal failure here keeps the test body from running, so the tests use pUser without
        // checking it again.
        ASSERT_NE(pUser, nullptr);
    }
    GamePlayer* pUser = nullptr;
    RecordingEnvironmentHost oHost;
};

TEST_F(GamePlayerEnvironmentTest, WithoutHostCallbacksNothingRuns) {
    EXPECT_FALSE(pUser->SaveEnvironment(false));
    EXPECT_FALSE(pUser->SaveEnvironmentVariable(String("score")));
    EXPECT_FALSE(pUser->LoadEnvironmentVariable(String("score")));
    // Load and delete take the new name even so.
    EXPECT_FALSE(pUser->LoadEnvironment(String("Slot1")));
    EXPECT_STREQ(pUser->GetEnvironment().sName.GetText(), "Slot1");
    EXPECT_FALSE(pUser->DeleteEnvironment(String("Slot2")));
    EXPECT_STREQ(pUser->GetEnvironment().sName.GetText(), "Slot2");
    const GamePlayer::Environment& environment = pUser->GetEnvironment();
    EXPECT_EQ(environment.iStatus, 0u);
    EXPECT_EQ(environment.iSaveResult, 0);
    EXPECT_EQ(environment.iLoadResult, 0);
    EXPECT_EQ(environment.iDeleteResult, 0);

    // A user outside any game is refused the same way.
    GamePlayer* lone = NewLoneUser();
    // Installed before the lone user's calls, so the empty call list at the end shows that having
    // no game is what stops them, not a lack of callbacks.
    oHost.Install(*pGame);
    EXPECT_FALSE(lone->SaveEnvironment(false));
    EXPECT_FALSE(lone->LoadEnvironment(String("Other")));
    EXPECT_FALSE(lone->SaveEnvironmentVariable(String("score")));
    lone->Release();
    EXPECT_TRUE(oHost.aCalls.empty());
}

TEST_F(GamePlayerEnvironmentTest, HostCallbacksAndResults) {
    oHost.Install(*pGame);
    // Accepted by an idle storage: done at once.
    EXPECT_TRUE(pUser->SaveEnvironment(true));
    EXPECT_TRUE(pUser->LoadEnvironment(String("Slot1")));
    EXPECT_TRUE(pUser->DeleteEnvironment(String("Slot0")));
    EXPECT_TRUE(pUser->SaveEnvironmentVariable(String("score")));
    EXPECT_TRUE(pUser->LoadEnvironmentVariable(String("best")));
    // Bound as a reference to the user's live record: the checks after the refused calls below
    // read -1 through this same variable.
    const GamePlayer::Environment& environment = pUser->GetEnvironment();
    EXPECT_EQ(environment.iStatus, 0u);
    EXPECT_EQ(environment.iSaveResult, 1);
    EXPECT_EQ(environment.iLoadResult, 1);
    EXPECT_EQ(environment.iDeleteResult, 1);
    // The delete renamed the environment to Slot0, so both variable calls after it carry Slot0 and
    // not Slot1. The save ran before any renaming and carries Default.
    const std::vector<Call> expected = {{"save", 3, "Default", ""},
                                        {"load", 3, "Slot1", ""},
                                        {"delete", 3, "Slot0", ""},
                                        {"save variable", 3, "Slot0", "score"},
                                        {"load variable", 3, "Slot0", "best"}};
    EXPECT_EQ(oHost.aCalls, expected);

    // Refused by the host: -1 when the storage reports nothing; the variable calls pass the answer on.
    oHost.bAnswer = false;
    EXPECT_FALSE(pUser->SaveEnvironment(false));
    EXPECT_FALSE(pUser->LoadEnvironment(String("Slot1")));
    EXPECT_FALSE(pUser->DeleteEnvironment(String("Slot1")));
    EXPECT_FALSE(pUser->SaveEnvironmentVariable(String("score")));
    EXPECT_EQ(environment.iStatus, 0u);
    EXPECT_EQ(environment.iSaveResult, -1);
    EXPECT_EQ(environment.iLoadResult, -1);
    EXPECT_EQ(environment.iDeleteResult, -1);
    // A refusal by the host is still a call that reached it: 5 accepted calls plus 4 refused ones
    // make 9.
    EXPECT_EQ(oHost.aCalls.size(), expected.size() + 4);

    // Nothing is pending, so the frame's update changes nothing.
    pUser->UpdateEnvironmentStatus();
    EXPECT_EQ(environment.iSaveResult, -1);
}

TEST_F(GamePlayerEnvironmentTest, HostileNamesNeverReachTheHost) {
    oHost.Install(*pGame);
    const char* hostile[] = {"../../etc/passwd", "/tmp/x", "a/b", "..", "c:\\x", ""};
    for (const char* name : hostile) {
        // Cleared for each name, so the count of 4 below means one warning from each of the four
        // calls.
        Warnings().clear();
        EXPECT_FALSE(pUser->LoadEnvironment(String(name))) << name;
        EXPECT_FALSE(pUser->DeleteEnvironment(String(name))) << name;
        EXPECT_FALSE(pUser->SaveEnvironmentVariable(String(name))) << name;
        EXPECT_FALSE(pUser->LoadEnvironmentVariable(String(name))) << name;
        EXPECT_EQ(Warnings().size(), 4u) << name;
    }
    EXPECT_TRUE(oHost.aCalls.empty());
    // The environment keeps its name and results.
    EXPECT_STREQ(pUser->GetEnvironment().sName.GetText(), "Default");
    // An accepted load would leave 1 and a load refused by the host -1, so 0 shows that no load
    // got that far.
    EXPECT_EQ(pUser->GetEnvironment().iLoadResult, 0);
}

TEST_F(GamePlayerEnvironmentTest, EnvironmentURLIsSharedThroughTheKernel) {
    EXPECT_TRUE(pGame->SetCurrentPlayerEnvironmentURL(String("https://env.example/u")));
    EXPECT_STREQ(pGame->GetCurrentPlayerEnvironmentURL().GetText(), "https://env.example/u");
    // The same text must be found in the kernel's network infos, so code that reads it there needs
    // no access to the game.
    EXPECT_STREQ(Kernel::GetInstance()->GetNetworkInfos()->sCurrentUserEnvironmentURL.GetText(),
                 "https://env.example/u");
}

}  // namespace
