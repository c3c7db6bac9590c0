// The game object: its script runtime, its place as the kernel's current game, its pack folders
// and the release of what it holds.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class GameTest : public KernelTestFixture {};

TEST_F(GameTest, NewGameHasAScriptRuntimeWithTheKernelsPackages) {
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetRefCount(), 1u);
    ASSERT_NE(game->GetAIStack(), nullptr);
    EXPECT_NE(game->GetAIStack()->GetLuaState(), nullptr);
    // The first package of the kernel's registry, when the engine has one, is set up whole.
    const ScriptAPI* api = Kernel::GetInstance()->GetScriptAPI();
    ASSERT_NE(api, nullptr);
    if (api->GetPackageCount() != 0) {
        EXPECT_TRUE(game->GetAIStack()->IsAPIPackageRegistered(api->GetPackageAt(0)));
    }
    EXPECT_EQ(game->GetNextRuntimeObjectID(), 0x80000008u);
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(game->GetFrameTime(), 0.03f);
    EXPECT_EQ(game->GetAverageFrameTime(), 0.03f);
    EXPECT_EQ(game->GetTotalFrameTime(), 0.0f);
    EXPECT_EQ(game->GetMinFrameTime(), 0.0001f);
    EXPECT_EQ(game->GetMaxFrameTime(), 0.1f);
    EXPECT_EQ(game->GetFrameTimeFactor(), 1.0f);
    EXPECT_EQ(game->GetFrameCount(), 0u);
    EXPECT_EQ(game->GetFileHeaderVariant(), Kernel::GetInstance()->GetDefaultHeaderVariant());
    EXPECT_NE(game->GetMessageManager(), nullptr);
    EXPECT_EQ(game->GetEditionData(), nullptr);
    game->Release();
}

TEST_F(GameTest, PluginsFolderFollowsTheWorkPath) {
    Kernel::GetInstance()->SetWorkPath("/data/work");
    Game* game = Game::Create();
    EXPECT_STREQ(game->GetPluginsFolder().GetText(), "/data/work/Plugins/");
    // Only an editor game starts with the work path as its pack folder.
    EXPECT_TRUE(game->GetPackFolder().IsEmpty());
    game->Release();
}

TEST_F(GameTest, PackFolderIsThePathUpToItsLastSlash) {
    struct Case {
        const char* szPath;
        const char* szPack;
        const char* szFolder;
    };
    const Case cases[] = {
        {"packs\\demo\\game.ypk", "packs/demo/game.ypk", "packs/demo/"},
        {"/abs/game.ypk", "/abs/game.ypk", "/abs/"},
        {"game.ypk", "game.ypk", "./"},
        {"", "", "./"},
        {"dir/", "dir/", "dir/"},
    };
    Game* game = Game::Create();
    for (const Case& c : cases) {
        game->SetPackPath(c.szPath);
        EXPECT_STREQ(game->GetPackPath().GetText(), c.szPack) << c.szPath;
        EXPECT_STREQ(game->GetPackFolder().GetText(), c.szFolder) << c.szPath;
    }
    game->Release();
}

TEST_F(GameTest, CurrentGameIsHeldWithOneReference) {
    Kernel* kernel = Kernel::GetInstance();
    Game* first = Game::Create();
    Game* second = Game::Create();
    kernel->SetCurrentGame(first);
    EXPECT_EQ(kernel->GetCurrentGame(), first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    // Setting the same game again takes no further reference.
    kernel->SetCurrentGame(first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    kernel->SetCurrentGame(second);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 2u);
    kernel->SetCurrentGame(nullptr);
    EXPECT_EQ(kernel->GetCurrentGame(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1u);
    first->Release();
    second->Release();
}

TEST_F(GameTest, KernelShutdownReleasesTheCurrentGame) {
    Game* game = Game::Create();
    Kernel::GetInstance()->SetCurrentGame(game);
    // The kernel's reference is now the only one; shutdown destroys the game (ASan would report
    // a leak otherwise).
    game->Release();
    Kernel::GetInstance()->Shutdown();
    EXPECT_EQ(Kernel::GetInstance()->GetCurrentGame(), nullptr);
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
