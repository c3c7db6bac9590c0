// A player killed in the middle of a download: whatever it left in the cache folder, no later run
// may take an incomplete file as the whole file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#include <random>
#include <string>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestChildProcess.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::String;

namespace {

// The parent hands the work folder and the address to the child process through these two
// environment variables.
const char* const kWorkVariable = "VELMORA_CACHE_CHILD_WORK";
const char* const kUrlVariable = "VELMORA_CACHE_CHILD_URL";
const char kName[] = "Docs/big.bin";
// 120 pieces of 20000 bytes make a body of 2,400,000 bytes.
constexpr int kChunkCount = 120;
constexpr int kChunkSize = 20000;

std::string Content() {
    std::string content;
    // Each piece repeats one letter, going back to 'a' at piece 26, so neighbouring pieces differ
    // and a lost or misplaced one shows up in the comparison.
    for (int k = 0; k < kChunkCount; ++k) content += std::string(kChunkSize, static_cast<char>('a' + k % 26));
    return content;
}

// One connection that sends the content in small pieces, with or without announcing its length.
std::string SlowConnection(bool withLength) {
    // In the raw string \r\n stays as backslash escapes for the script's own parser; the ordinary
    // literal below doubles its backslashes to produce the same text.
    std::string steps = R"([["request"], ["send", "HTTP/1.0 200 OK\r\n)";
    if (withLength) steps += "Content-Length: " + std::to_string(kChunkCount * kChunkSize) + "\\r\\n";
    steps += R"(\r\n"])";
    // The pause after each piece stretches the transfer, giving the kill a chance to land in the
    // middle of it.
    for (int k = 0; k < kChunkCount; ++k)
        steps += R"(, ["repeat", ")" + std::string(1, static_cast<char>('a' + k % 26)) + R"(", )" +
                 std::to_string(kChunkSize) + R"(], ["sleep", 0.02])";
    return steps + "]";
}

// The child: a player that downloads the file into the given work folder until it is done.
TEST(CacheKillChild, DISABLED_DownloadsIntoTheWorkFolder) {
    // The DISABLED_ prefix keeps this test out of normal runs. Started without the two variables
    // it stops at the assertion below.
    const char* work = std::getenv(kWorkVariable);
    const char* url = std::getenv(kUrlVariable);
    ASSERT_TRUE(work && url);
    Velmora::EngineCore::Kernel* kernel = Velmora::EngineCore::Kernel::GetInstance();
    ASSERT_TRUE(kernel->Init(Velmora::EngineCore::Kernel::kModeRuntime));
    kernel->SetWorkPath(String(work));
    {
        // The inner scope destroys the cache first and then the network, both before the kernel
        // they were given is shut down.
        NetworkManager network;
        network.Init(kernel, nullptr);
        network.SetClientType(1);
        CacheManager cache;
        cache.Init(&network, kernel);
        cache.InitGame(String("Game"));
        cache.SendFileRequest(String(kName), String(url), String(), String(), nullptr, nullptr, nullptr, false, false);
        // Each frame sleeps at least a millisecond, so the loop gives up after a minute or
        // somewhat more. A failed download does not end it early, because negative progress is
        // also below 1.
        for (int frame = 0; frame < 60000 && cache.GetCacheFileProgress(String(kName), true) < 1.0f; ++frame) {
            network.RunOneFrame();
            kernel->GetFileManager()->Update();
            usleep(1000);
        }
        EXPECT_FLOAT_EQ(cache.GetCacheFileProgress(String(kName), true), 1.0f);
    }
    kernel->Shutdown();
}

class CacheKillTest : public CacheTestFixture {
protected:
    // Starts the child on url; returns its process id.
    pid_t StartChild(const std::string& url) {
        // The child works in the fixture's own folder, so the parent later looks at exactly the
        // files the child left.
        return StartTestChild("CacheKillChild.DISABLED_DownloadsIntoTheWorkFolder",
                              {std::string(kWorkVariable) + "=" + oFolder.GetPath() + "/",
                               std::string(kUrlVariable) + "=" + url},
                              oFolder / "child.log");
    }
};

TEST_F(CacheKillTest, NoRunTakesAnInterruptedDownloadAsComplete) {
    const int rounds = 8;
    std::string connections;
    // Even rounds announce the length and odd ones do not. The last round, number 7, is therefore
    // a full download without a length, where the header gives nothing to check the size against.
    for (int i = 0; i < rounds; ++i) connections += (i ? ", " : "") + SlowConnection(i % 2 == 0);
    TemporaryFolder records;
    ScriptedServer server(R"({"connections": [)" + connections + "]}", records);
    ASSERT_NE(server.GetPort(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/big.bin";
    const std::string content = Content();
    // The seed is printed with failures so the kill delays can be repeated.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    pNetwork->SetClientType(1);
    pCache->UseW3CValidation(false);
    int completeRuns = 0;
    for (int i = 0; i < rounds; ++i) {
        const pid_t child = StartChild(url);
        ASSERT_GT(child, 0);
        // The last round runs to its end.
        int status = 0;
        if (i < rounds - 1) {
            // The delay is between 0.3 and 3.5 seconds, so kills can fall early, late or after the
            // end of the transfer.
            usleep(std::uniform_int_distribution<int>(300, 3500)(random) * 1000);
            // SIGKILL cannot be caught, so the child gets no chance to flush or tidy its files.
            kill(child, SIGKILL);
            // Waiting makes sure the child is gone before the folder is read. A child that had
            // already finished keeps its process id until this call, so the kill cannot hit
            // another process.
            waitpid(child, &status, 0);
        } else {
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TemporaryFolder::ReadFile(oFolder / "child.log");
        }
        // A later run of the player over the same folder.
        NewRun();
        // Any value other than 1 is acceptable here; only a claim of completeness has to be
        // proved.
        const float progress = SettledStatus(kName);
        if (progress == 1.0f) {
            ++completeRuns;
            CacheEntry check;
            // Loaded separately to learn where the content starts in the file. A header without a
            // length passes with any content size, hence the comparison with the expected bytes
            // below.
            ASSERT_TRUE(check.LoadCacheHTTPHeader(String(LocalPath(kName).c_str())));
            const std::string onDisk = TemporaryFolder::ReadFile(LocalPath(kName));
            EXPECT_EQ(onDisk.size() - check.iHeaderSize, content.size()) << "round " << i << ", seed " << seed;
            EXPECT_TRUE(onDisk.compare(check.iHeaderSize, std::string::npos, content) == 0)
                << "round " << i << ", seed " << seed;
        }
        // The next child starts from nothing.
        Velmora::EngineCore::FileUtils::DeleteFile(String(LocalPath(kName).c_str()));
    }
    // Without this the test could pass with no file ever compared; the unkilled last round should
    // supply at least one.
    EXPECT_GE(completeRuns, 1);
}

}  // namespace
