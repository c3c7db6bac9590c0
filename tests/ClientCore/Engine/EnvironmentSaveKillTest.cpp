// A player killed while it saves a user's environment: whatever the moment, the next run finds the
// whole file of one save or of the one before, never a cut or missing file. Besides the kills, the
// saving child is stopped at many random moments and the file read as a kill would leave it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ClientCore/Engine/PlayerEnvironmentFile.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/ClientCore/Engine/EnvironmentTestSupport.h"
#include "tests/support/TestChildProcess.h"

using namespace Velmora::Test;
using Velmora::ClientCore::PlayerEnvironmentFile;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::u32;

namespace {

const char* const kSavesVariable = "VELMORA_ENVIRONMENT_CHILD_SAVES";
constexpr u32 kVariableCount = 1000;

// Every variable of a save holds "g<generation>:" and 1000 letters cut from a random pool at a
// place of its own, so that zlib cannot shrink the save much and writing it takes a good part of
// its time.
void FillGeneration(GamePlayer* user, u32 generation) {
    static std::string pool;
    if (pool.empty()) {
        std::mt19937 letters(5);
        pool.resize(1 << 20);
        for (char& c : pool) c = static_cast<char>('a' + letters() % 26);
    }
    for (u32 i = 0; i < kVariableCount; ++i) {
        const size_t at = (generation * 7919u + i * 1000u) % (pool.size() - 1000);
        const std::string value = "g" + std::to_string(generation) + ":" + pool.substr(at, 1000);
        AIVariable variable;
        variable.SetStringValue(value.c_str());
        user->SetEnvironmentVariable(String(("v" + std::to_string(i)).c_str()), variable);
    }
}

// The file's bytes, "" when it cannot be read.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

// A child's run: a game manager saving into the folder the parent named, with the game's user 0.
template <typename Saves>
void RunSavingChild(Saves saves) {
    const char* folder = std::getenv(kSavesVariable);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    {
        GameManager manager;
        manager.SetUserSavesPath(folder);
        manager.InitGame(game, "");
        if (GamePlayer* user = game->CreatePlayer(0, 0, 0)) {
            saves(manager, user, std::string(folder));
        } else {
            ADD_FAILURE() << "no user";
        }
        manager.InitGame(nullptr, "");
    }
    game->Release();
    Kernel::GetInstance()->Shutdown();
}

// The child: saves generation after generation until it is killed, and leaves the file "started"
// beside the saves once the first is done.
TEST(EnvironmentSaveKillChild, DISABLED_SavesUntilKilled) {
    RunSavingChild([](GameManager& manager, GamePlayer* user, const std::string& folder) {
        for (u32 generation = 1; generation < 100000; ++generation) {
            FillGeneration(user, generation);
            ASSERT_TRUE(manager.SendGamePlayerEnvironment(user, "Profile"));
            if (generation == 1) {
                FILE* started = std::fopen((folder + "/started").c_str(), "w");
                ASSERT_NE(started, nullptr);
                std::fclose(started);
            }
        }
    });
}

// The child of a save cut short: files may not grow past 4 KiB, so the write of a save stops
// midway; the save must fail.
TEST(EnvironmentSaveKillChild, DISABLED_SavesPastAFileSizeLimit) {
    RunSavingChild([](GameManager& manager, GamePlayer* user, const std::string&) {
        FillGeneration(user, 1);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4096, 4096};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(manager.SendGamePlayerEnvironment(user, "Profile"));
    });
}

class EnvironmentSaveKillTest : public EnvironmentTest {
protected:
    pid_t StartChild(const char* test = "SavesUntilKilled") {
        return StartTestChild(std::string("EnvironmentSaveKillChild.DISABLED_") + test,
                              {std::string(kSavesVariable) + "=" + SavesFolder()}, oFolder / "child.log");
    }

    // The bytes must be one whole save, of the child's once it has saved.
    static void ExpectWholeSave(const std::string& bytes) {
        PlayerEnvironmentFile::VariableTable saved;
        ASSERT_TRUE(PlayerEnvironmentFile::Read(reinterpret_cast<const Velmora::EngineCore::u8*>(bytes.data()),
                                                static_cast<u32>(bytes.size()), saved))
            << bytes.size() << " bytes";
        ASSERT_EQ(saved.GetCount(), kVariableCount);
        const std::string first = saved.GetValueAt(0).GetStringValue();
        const std::string generation = first.substr(0, first.find(':') + 1);
        EXPECT_NE(generation, "g0:") << "no save of the child";
        for (u32 i = 1; i < saved.GetCount(); ++i)
            ASSERT_EQ(std::string(saved.GetValueAt(i).GetStringValue()).rfind(generation, 0), 0u);
    }
};

// Each round waits for the child's first save, then for two seconds stops it again and again at
// random moments to take the file as a kill would leave it (each new state read by the loader),
// and at last kills it; the game manager then loads the file.
TEST_F(EnvironmentSaveKillTest, AKilledSaveLeavesAWholeFile) {
    FillGeneration(pUser, 0);
    ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    const std::string started = SavesFolder() + "/started";
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        std::remove(started.c_str());
        const pid_t child = StartChild();
        ASSERT_GT(child, 0);
        auto start = std::chrono::steady_clock::now();
        while (access(started.c_str(), F_OK) != 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            usleep(2000);
        start = std::chrono::steady_clock::now();
        int status = 0;
        std::string checked;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2) && !HasFailure()) {
            usleep(std::uniform_int_distribution<int>(0, 500)(random));
            kill(child, SIGSTOP);
            waitpid(child, &status, WUNTRACED);
            const std::string bytes = ReadBytes(SavePath("Profile"));
            kill(child, SIGCONT);
            if (bytes == checked) continue;
            ExpectWholeSave(bytes);
            checked = bytes;
        }
        usleep(std::uniform_int_distribution<int>(0, 50)(random) * 1000);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << TemporaryFolder::ReadFile(oFolder / "child.log");
        ExpectWholeSave(ReadBytes(SavePath("Profile")));
        EXPECT_TRUE(oManager.LoadPlayerEnvironmentFromFile("Profile"));
    }
}

// A save whose write stops midway fails and leaves the previous file whole.
TEST_F(EnvironmentSaveKillTest, ASaveCutShortLeavesThePreviousFile) {
    FillGeneration(pUser, 0);
    ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    const std::string before = ReadBytes(SavePath("Profile"));
    ASSERT_GT(before.size(), 4096u);
    const pid_t child = StartChild("SavesPastAFileSizeLimit");
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TemporaryFolder::ReadFile(oFolder / "child.log");
    const std::string after = ReadBytes(SavePath("Profile"));
    EXPECT_TRUE(after == before) << after.size() << " bytes where there were " << before.size();
}

}  // namespace
