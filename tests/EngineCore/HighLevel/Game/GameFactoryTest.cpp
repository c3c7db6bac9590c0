// The game factory: loading a game once and sharing it, forgetting games that cannot load or are
// destroyed, its report, and the kernel's client options, which need a loaded game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::GamContent;
using Velmora::Test::LogRecorder;

// Checks how the factory loads, shares, lists and drops games, and how the kernel's client options
// depend on a loaded game. The fixture points the work path at a temporary folder, so a named game
// can be loaded only after WriteGame has put its file there. Reference counts, the number of
// listed games and the recorded log lines show whether a request was answered from the list or
// from the disk. Tests release the games they asked for, except where RemoveAllGames is left to do
// it.
class GameFactoryTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        pFactory = Kernel::GetInstance()->GetGameFactory();
        // A fatal failure in SetUp keeps the test body from running, so the tests use pFactory
        // without checking it again.
        ASSERT_NE(pFactory, nullptr);
    }
    // Only the identifier is filled in; finding 7 in the loaded game proves that the file was
    // read.
    void WriteGame(const std::string& name) {
        GamContent content;
        content.iID = 7;
        oFolder.WriteFile("Games/" + name + ".gam", Velmora::Test::AsText(Velmora::Test::GamFile(content, 18)));
    }
    // Counts whole lines that match exactly, which tells a single load from a repeated one.
    static size_t Count(const LogRecorder& log, const std::string& line) {
        return static_cast<size_t>(std::count(log.Get().begin(), log.Get().end(), line));
    }

    Velmora::Test::TemporaryFolder oFolder;
    GameFactory* pFactory = nullptr;
};

TEST_F(GameFactoryTest, GetGameLoadsOnceAndShares) {
    WriteGame("Demo");
    LogRecorder log;
    Game* first = pFactory->GetGame("Demo");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetID(), 7u);
    EXPECT_EQ(first->GetRefCount(), 1u);
    Game* second = pFactory->GetGame("Demo");
    EXPECT_EQ(second, first);
    // Each successful GetGame adds a reference for its caller, even when it returns a game already
    // listed, so two calls need two releases.
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_EQ(pFactory->GetGameCount(), 1u);
    EXPECT_EQ(Count(log, "3:Loading game 'Demo'"), 1u);
    // Names in the factory match exactly; the file on disk is found whatever its case, so another
    // spelling loads a game of its own.
    Game* other = pFactory->GetGame("demo");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(pFactory->GetGameCount(), 2u);
    other->Release();
    second->Release();
    // This is the last reference. The factory keeps none of its own, so the game leaves the list
    // here.
    first->Release();
    EXPECT_EQ(pFactory->GetGameCount(), 0u);
}

TEST_F(GameFactoryTest, GameThatCannotLoadIsNotListed) {
    LogRecorder log;
    EXPECT_EQ(pFactory->GetGame("Missing"), nullptr);
    EXPECT_EQ(pFactory->GetGameCount(), 0u);
    const std::string path = oFolder.GetPath() + "/Games/Missing.gam";
    // The logged path shows how a name becomes a file: the work path, then Games, then the name
    // with .gam added.
    EXPECT_TRUE(log.Has("3:Cannot open " + path));
}

TEST_F(GameFactoryTest, RemovingAllGamesReleasesEveryReference) {
    Game* game = pFactory->CreateEmptyGame();
    ASSERT_NE(game, nullptr);
    // A second reference makes sure that RemoveAllGames drops more than one per game.
    game->AddRef();
    Game* other = pFactory->CreateEmptyGame();
    EXPECT_EQ(pFactory->GetGameCount(), 2u);
    // Removal only takes the game off the list. A second attempt finds nothing and gives false,
    // and the caller's reference still has to be released.
    EXPECT_TRUE(pFactory->RemoveGame(other));
    EXPECT_FALSE(pFactory->RemoveGame(other));
    other->Release();
    // Both references of the first game go; ASan reports it if the game outlives the list.
    pFactory->RemoveAllGames();
    EXPECT_EQ(pFactory->GetGameCount(), 0u);
}

TEST_F(GameFactoryTest, DumpListsTheGamesWithTheirReferences) {
    const char* const kRule = "0:========================";
    {
        LogRecorder log;
        pFactory->DumpContent();
        // The whole log is compared, so the recorder starts right before the dump and the block
        // ends it before the games are loaded.
        EXPECT_EQ(log.Get(), (std::vector<std::string>{kRule, "0:Dumping Game Factory :", kRule, "0:Games (0) :",
                                                       kRule}));
    }
    WriteGame("Demo");
    Game* named = pFactory->GetGame("Demo");
    named->AddRef();
    // A game without a name appears in the report as 'Unknown'.
    Game* unnamed = pFactory->CreateEmptyGame();
    LogRecorder log;
    pFactory->DumpContent();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{kRule, "0:Dumping Game Factory :", kRule, "0:Games (2) :",
                                                   "0:    -> 'Demo' (2)", "0:    -> 'Unknown' (1)", kRule}));
    unnamed->Release();
    named->Release();
    named->Release();
}

TEST_F(GameFactoryTest, ClientOptionsNeedALoadedGame) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->SetClientOption("server", "eu");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Kernel::SetClientOption called while no game is loaded, ignored.");
    EXPECT_EQ(kernel->GetClientOption("server"), nullptr);

    Game* game = pFactory->CreateEmptyGame();
    LogRecorder log;
    kernel->SetClientOption("server", "eu");
    // The first value stays: setting the same option again does not replace eu with us.
    kernel->SetClientOption("server", "us");
    EXPECT_TRUE(log.Has("0:Client option: server = eu"));
    ASSERT_NE(kernel->GetClientOption("server"), nullptr);
    EXPECT_STREQ(kernel->GetClientOption("server")->GetText(), "eu");
    game->Release();
}

TEST_F(GameFactoryTest, SecretLookingClientOptionsAreLoggedMasked) {
    Kernel* kernel = Kernel::GetInstance();
    Game* game = pFactory->CreateEmptyGame();
    struct Case {
        const char* szName;
        bool bMasked;
    };
    // The names suggest a match on part of the name in any letter case: DB_PASS and ApiKey are
    // masked, and so is keyboard, which contains key.
    const Case cases[] = {{"password", true}, {"DB_PASS", true},   {"clientSecret", true}, {"authToken", true},
                          {"ApiKey", true},   {"username", false}, {"server", false},     {"keyboard", true}};
    for (const Case& c : cases) {
        LogRecorder log;
        kernel->SetClientOption(c.szName, "hunter2");
        const std::string shown = c.bMasked ? "********" : "hunter2";
        EXPECT_TRUE(log.Has(std::string("0:Client option: ") + c.szName + " = " + shown)) << c.szName;
        // The value itself is kept for the game.
        ASSERT_NE(kernel->GetClientOption(c.szName), nullptr);
        EXPECT_STREQ(kernel->GetClientOption(c.szName)->GetText(), "hunter2");
    }
    game->Release();
    // Shutdown forgets the options.
    kernel->Shutdown();
    // The kernel must run again before it can be asked, and the tear-down then finds it started,
    // as after SetUp.
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
    EXPECT_EQ(kernel->GetClientOption("password"), nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
