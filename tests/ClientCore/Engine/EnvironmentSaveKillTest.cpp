// A player killed while it saves a user's environment: whatever the moment, the next run finds the
// whole file of one save or of the one before, never a cut or missing file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "tests/ClientCore/Engine/EnvironmentTestSupport.h"

using namespace Velmora::Test;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::u32;

namespace {

const char* const kSavesVariable = "VELMORA_ENVIRONMENT_CHILD_SAVES";
constexpr u32 kVariableCount = 2000;

// Every variable of a save holds the save's generation.
void FillGeneration(GamePlayer* user, u32 generation) {
    const std::string value = "generation " + std::to_string(generation) + std::string(200, 'x');
    for (u32 i = 0; i < kVariableCount; ++i) {
        AIVariable variable;
        variable.SetStringValue(value.c_str());
        user->SetEnvironmentVariable(String(("v" + std::to_string(i)).c_str()), variable);
    }
}

// The child: saves generation after generation until it is killed, and leaves the file "started"
// beside the saves once the first is done.
TEST(EnvironmentSaveKillChild, DISABLED_SavesUntilKilled) {
    const char* saves = std::getenv(kSavesVariable);
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime));
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    {
        GameManager manager;
        manager.SetUserSavesPath(saves);
        manager.InitGame(game, "");
        GamePlayer* user = game->CreatePlayer(0, 0, 0);
        ASSERT_NE(user, nullptr);
        for (u32 generation = 1; generation < 100000; ++generation) {
            FillGeneration(user, generation);
            ASSERT_TRUE(manager.SendGamePlayerEnvironment(user, "Profile"));
            if (generation == 1) {
                FILE* started = std::fopen((std::string(saves) + "/started").c_str(), "w");
                ASSERT_NE(started, nullptr);
                std::fclose(started);
            }
        }
        manager.InitGame(nullptr, "");
    }
    game->Release();
    Kernel::GetInstance()->Shutdown();
}

class EnvironmentSaveKillTest : public EnvironmentTest {
protected:
    pid_t StartChild() {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0) return -1;
        self[length] = '\0';
        // Everything the child needs is made before the fork: it only execs.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) variables.push_back(*variable);
        variables.push_back(std::string(kSavesVariable) + "=" + SavesFolder());
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(&variable[0]);
        environment.push_back(nullptr);
        char filter[] = "--gtest_filter=EnvironmentSaveKillChild.DISABLED_SavesUntilKilled";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* arguments[] = {self, disabled, filter, nullptr};
        const int log = open((oFolder / "child.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(log, 1);
            dup2(log, 2);
            execve(self, arguments, environment.data());
            _exit(127);
        }
        close(log);
        return pid;
    }
};

// Each round waits for the child's first save, then kills it within the next few saves: the file is
// then one of the child's saves, whole.
TEST_F(EnvironmentSaveKillTest, AKilledSaveLeavesAWholeFile) {
    FillGeneration(pUser, 0);
    ASSERT_TRUE(oManager.SendGamePlayerEnvironment(pUser, "Profile"));
    const std::string started = SavesFolder() + "/started";
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        std::remove(started.c_str());
        const pid_t child = StartChild();
        ASSERT_GT(child, 0);
        const auto start = std::chrono::steady_clock::now();
        while (access(started.c_str(), F_OK) != 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            usleep(2000);
        usleep(std::uniform_int_distribution<int>(0, 300)(random) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << TemporaryFolder::ReadFile(oFolder / "child.log");

        ASSERT_TRUE(oManager.LoadPlayerEnvironmentFromFile("Profile"));
        const GameManager::EnvironmentTable& saved = oManager.GetEnvironmentTable();
        ASSERT_EQ(saved.GetCount(), kVariableCount);
        const std::string first = saved.GetValueAt(0).GetStringValue();
        EXPECT_EQ(first.rfind("generation ", 0), 0u);
        EXPECT_NE(first.rfind("generation 0x", 0), 0u) << "no save of the child";
        for (u32 i = 1; i < saved.GetCount(); ++i) ASSERT_EQ(saved.GetValueAt(i).GetStringValue(), first);
    }
}

}  // namespace
