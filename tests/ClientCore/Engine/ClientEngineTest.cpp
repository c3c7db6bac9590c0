/*
 * Runs ClientEngine from construction through Init to destruction and checks what it leaves in its
 * managers, in the process-wide Kernel and Log, and on disk. The fixture redirects the data home
 * to a temporary folder before it builds the engine, so a settings file has to be written there
 * before Init to take part in the start. The kernel, log, language and texts outlive an engine
 * object, so teardown resets them, and a test that changes further global state restores it
 * itself. Network, game and callback behaviour is driven through a local scripted server, a demo
 * pack and a recording host object.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "tests/support/DemoPack.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ShellPrintf.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::Log;
using Velmora::EngineCore::SystemUtils;
using Velmora::Test::LogRecorder;
using Velmora::Test::Printf;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::ScriptedServer;
using Velmora::Test::TemporaryFolder;

namespace {

// Each test's engine lives in a data home of its own, with SDL's stand-in display.
class ClientEngineTest : public ::testing::Test {
protected:
    ClientEngineTest() : oDataHome("XDG_DATA_HOME", oFolder.GetPath().c_str()), oVideo("SDL_VIDEODRIVER", "dummy") {}
    // The engine is destroyed first, while its folder and both environment variables still exist.
    // Texts, language and log belong to the process, so they are put back for whichever test runs
    // next. This also runs when an ASSERT has ended the test body early.
    void TearDown() override {
        pEngine.reset();
        LocalizationOptions::SetLocalization(nullptr, 0);
        SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
        Log::Init();
    }
    // The player's folder in the data home, with its final '/'.
    std::string EngineDirectory() const { return oFolder / "Quellmark/Player/"; }
    // The player's settings file, written with printf.
    void WriteSettings(const std::string& printfArguments) {
        // Init may not have run yet, so the folder is created here. A failing ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_EQ(system(("mkdir -p '" + EngineDirectory() + "'").c_str()), 0);
        // The text is pasted into a shell command, so callers bring their own single quotes and
        // write "\\n", which printf turns into a line feed.
        Printf(oFolder, "Quellmark/Player/KVEClient.cfg", printfArguments);
    }
    // A path that does not exist makes stat fail and so gives false, just as a plain file does.
    static bool IsFolder(const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    // Declaration order matters: the folder must exist before its path goes into XDG_DATA_HOME,
    // and both variables must be set before the engine is constructed. Destruction runs the other
    // way round.
    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome;
    ScopedEnvironment oVideo;
    std::unique_ptr<ClientEngine> pEngine = std::make_unique<ClientEngine>();
};

// A given work path counts only for client type 1 and gains a final '/' if it lacks one. An empty
// path, or client type 0, falls back to the player's folder.
TEST_F(ClientEngineTest, WorkPathRules) {
    const struct {
        const char* what;
        std::string workPath;  // given by the shell
        int clientType;
        std::string expected;  // the kernel's work path
    } cases[] = {
        {"without a slash", oFolder / "work/deep", 1, oFolder / "work/deep/"},
        {"with a slash", oFolder / "other/", 1, oFolder / "other/"},
        {"none", "", 1, EngineDirectory()},
        {"client type 0", oFolder / "ignored", 0, EngineDirectory()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new engine is constructed before the assignment destroys the old one, but Init comes
        // after both, so the old destructor cannot undo the new start.
        pEngine = std::make_unique<ClientEngine>();
        pEngine->SetWorkPath(c.workPath.c_str());
        pEngine->SetClientType(c.clientType);
        ASSERT_TRUE(pEngine->Init());
        Kernel* kernel = pEngine->GetCoreKernel();
        ASSERT_EQ(kernel, Kernel::GetInstance());
        EXPECT_TRUE(kernel->IsInitialized());
        EXPECT_EQ(kernel->GetWorkPath().GetText(), c.expected);
        EXPECT_TRUE(IsFolder(c.expected));
        EXPECT_EQ(pEngine->GetOptionsManager()->GetLogPath().GetText(), c.expected + "KVEClient.log");
        EXPECT_EQ(access((c.expected + "KVEClient.log").c_str(), F_OK), 0);
        EXPECT_EQ(pEngine->GetCacheManager()->GetCachePath().GetText(), c.expected + "Cache/");
        // The settings file stays in the player's folder whatever the work path is. In the first
        // row the log goes to work/deep/KVEClient.log, yet the configuration is still
        // Quellmark/Player/KVEClient.cfg.
        EXPECT_EQ(pEngine->GetOptionsManager()->GetConfigFileName().GetText(), EngineDirectory() + "KVEClient.cfg");
        // Only the client type 0 row names this folder, and Init must not create it.
        EXPECT_FALSE(IsFolder(oFolder / "ignored"));

        // The managers know each other and the client type.
        EXPECT_EQ(pEngine->GetNetworkManager()->GetGameManager(), pEngine->GetGameManager());
        EXPECT_EQ(pEngine->GetGameManager()->GetNetworkManager(), pEngine->GetNetworkManager());
        EXPECT_EQ(pEngine->GetNetworkManager()->GetClientType(), c.clientType);
        EXPECT_EQ(pEngine->GetOptionsManager()->GetEngine(), pEngine.get());
        struct sigaction pipe;
        // A null new action makes sigaction a pure query. With SIGPIPE ignored, writing to a
        // socket the peer has closed returns an error instead of ending the process.
        ASSERT_EQ(sigaction(SIGPIPE, nullptr, &pipe), 0);
        EXPECT_EQ(pipe.sa_handler, SIG_IGN);

        // Destroying the engine shuts the kernel down and closes the log file. The Kernel instance
        // itself remains and can be initialized again, which the next round does.
        pEngine.reset();
        EXPECT_FALSE(Kernel::GetInstance()->IsInitialized());
        EXPECT_EQ(Log::GetOutputFile(), nullptr);
    }
}

TEST_F(ClientEngineTest, LogFileOpensWithTheSystemReportAndTheTextsAreWritten) {
    // The language has to be chosen before Init, because the texts are set up during the start.
    SystemUtils::SetLanguage(SystemUtils::kLanguageFrench);
    WriteSettings("'RenderLevel=1\\nEmptyCacheOnQuit=1\\nSoundLevel=30\\n'");
    ASSERT_TRUE(pEngine->Init());
    OptionsManager* options = pEngine->GetOptionsManager();
    EXPECT_EQ(options->GetRenderLevel(), 1);
    EXPECT_EQ(options->GetSoundLevel(), 30);
    EXPECT_TRUE(pEngine->GetCacheManager()->GetClearCacheOnQuit());

    // The French texts answer in the language picked for the system.
    EXPECT_EQ(LocalizationOptions::GetLanguage(), 1u);
    Velmora::EngineCore::Localization* texts = Kernel::GetInstance()->GetLocalization();
    // The English text serves as the key within its section, and the lookup returns the French
    // one.
    EXPECT_STREQ(texts->GetTranslationFor(String("ClientCore_Error"), String("Cannot load Application")).GetText(),
                 "Impossible de charger l'application");
    // \351 is the single Latin-1 byte for e acute, so the texts are not UTF-8. An octal escape
    // ends after three digits, which keeps the following 'e' a separate letter.
    EXPECT_STREQ(texts->GetTranslationFor(String("ClientCore_Error"), String("Proxy Connection Denied")).GetText(),
                 "Connexion au serveur proxy refus\351e");

    // The engine is still running here, so the report lines must already have reached the file
    // without waiting for a shutdown.
    const std::string log = TemporaryFolder::ReadFile(EngineDirectory() + "KVEClient.log");
    // The lines without their time stamps.
    std::vector<std::string> lines;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(line.find("] ") + 2));
    const std::vector<std::string> report = {"... Processor 0 :",
                                             "... Processor Type : N/A",
                                             "... Processor Speed : N/A",
                                             "... Display Settings : N/A",
                                             "... OSVersion : " + std::string(SystemInfo::GetOSVersion().GetText()),
                                             "... Plugin Version release : 2.2.0.3"};
    // This has to be fatal: with fewer lines than the report, the range built below would run past
    // the end. Only the beginning of the log is compared, so later lines may hold anything.
    ASSERT_GE(lines.size(), report.size()) << log;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + report.size()), report) << log;
}

// The same server and request are used in both rounds, and only the TrustedCAFile setting differs.
// With it the two-byte body arrives; without it no data is delivered.
TEST_F(ClientEngineTest, HttpsServersOfTheTrustedAuthorityOnlyWithTheSetting) {
    const std::string certificates = VELMORA_TEST_NETWORK_CERTIFICATES;
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        // The first form hands printf a format and a separate argument for %s, so the certificate
        // path is not itself read as a format. The other round writes an unrelated key.
        WriteSettings(trusted ? "'TrustedCAFile = %s\\n'  '" + certificates + "/ca.pem'" : "'ShowLog=1\\n'");
        pEngine = std::make_unique<ClientEngine>();
        ASSERT_TRUE(pEngine->Init());
        TemporaryFolder records;
        // The script allows one connection: TLS handshake, read the request, then send a complete
        // reply whose Content-Length of 2 matches "ok".
        ScriptedServer server(
            R"({"tls": {"cert": ")" + certificates + R"(/leaf.pem", "key": ")" + certificates +
                R"(/leaf.key"}, "connections": [[["tls"], ["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]]]})",
            records);
        ASSERT_NE(server.GetPort(), 0);
        HTTPConnectionManager* http = pEngine->GetNetworkManager()->GetHTTPConnectionManager();
        Velmora::Test::Delivery delivery;
        const std::string url = "https://localhost:" + std::to_string(server.GetPort()) + "/";
        ASSERT_TRUE(http->SendGetMessage(url.c_str(), "", &Velmora::Test::Delivery::Take, &delivery, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr));
        const auto start = std::chrono::steady_clock::now();
        // Requests advance only while RunOneFrame is called, so the test plays the part of the
        // client's main loop. It ends when nothing is queued or in progress, or after 60 seconds,
        // so a stalled connection cannot hang the run.
        while (http->GetRequestInProgressCount() + http->GetRequestInQueueCount() > 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            http->RunOneFrame();
            usleep(1000);
        }
        EXPECT_EQ(delivery.data, trusted ? "ok" : "");
    }
    // A settings file beside a pack does not name authorities; a later read of the player's own
    // hands the setting over at once.
    const std::string other = Printf(oFolder, "pack.cfg", "'TrustedCAFile=/pack/ca.pem\\n'");
    EXPECT_TRUE(pEngine->GetOptionsManager()->LoadRegistryState(String(other.c_str())));
    // The engine left from the loop is the one started without the setting, so the value was empty
    // before this read and must remain empty.
    EXPECT_STREQ(pEngine->GetNetworkManager()->GetTrustedCAFile().GetText(), "");
    WriteSettings("'TrustedCAFile=/own/ca.pem\\n'");
    // An empty name selects the player's own settings file, the one place from which the authority
    // is accepted.
    EXPECT_TRUE(pEngine->GetOptionsManager()->LoadRegistryState(String()));
    EXPECT_STREQ(pEngine->GetNetworkManager()->GetTrustedCAFile().GetText(), "/own/ca.pem");
}

// The keys that the client keeps for itself never reach the game; every other one does, once.
TEST_F(ClientEngineTest, OtherKeysOfTheSettingsReachTheRunningGame) {
    const std::vector<std::string> kept = {
        "ResWidth",        "ResHeight",  "AALevel",    "RenderLevel",    "PostRELevel",      "ShadowLevel",
        "ReflectLevel",    "SoundLevel", "MusicLevel", "ShowLog",        "EmptyCacheOnQuit", "WindowResWidth",
        "WindowResHeight", "Fullscreen", "UpdatePath", "ExtractPlugins", "TrustedCAFile",    "PluginTrustStore"};
    // These look like special cases but are ordinary keys. "resWidth" differs from the reserved
    // "ResWidth" only in case, '#' starts no comment, and a line holding just '=' gives an empty
    // key with an empty value.
    const std::vector<std::pair<std::string, std::string>> passed = {{"ExternalPlugins", "0"},
                                                                     {"AllowExperimentalRenderer", "0"},
                                                                     {"WorkingDirectory", "/w"},
                                                                     {"UserWorkingDirectory", "/u"},
                                                                     {"resWidth", "640"},
                                                                     {"#note", "x"},
                                                                     {"", ""},
                                                                     {"Server", "first"}};
    std::string file;
    for (const std::string& key : kept) file += key + "=1\\n";
    for (const auto& pair : passed) file += pair.first + "=" + pair.second + "\\n";
    // A second line for a key already in the table; the value read back from the game must still
    // be "first".
    file += "Server=second\\n";
    WriteSettings("'" + file + "'");
    // The file sets ExtractPlugins and PluginTrustStore, whose values are held for the whole
    // process. They are noted before Init and put back at the end.
    const bool extract = Velmora::EngineCore::PakFile::PluginsExtractionEnabled();
    const Velmora::EngineCore::String trustStore = Velmora::EngineCore::CodeSigning::GetTrustStorePath();
    ASSERT_TRUE(pEngine->Init());
    OptionsManager* options = pEngine->GetOptionsManager();
    Kernel* kernel = Kernel::GetInstance();

    {
        // With no game loaded, each forwarded pair is refused with one message, which makes the
        // calls countable: 8 entries plus the repeated Server line give 9. A reserved key that
        // slipped through would add a tenth.
        LogRecorder log;
        options->LoadCustomOptions(String());
        EXPECT_EQ(log.Get(),
                  std::vector<std::string>(passed.size() + 1,
                                           "1:Kernel::SetClientOption called while no game is loaded, ignored."));
    }

    String gameName;
    ASSERT_TRUE(Velmora::EngineCore::MountDemoPack(gameName, "ClientEngineTest"));
    Velmora::EngineCore::Game* game = kernel->GetGameFactory()->GetGame(gameName);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Run());
    {
        LogRecorder log;
        options->LoadCustomOptions(String());
        // The count stays at 9 with a game running, so both Server lines are still forwarded.
        EXPECT_EQ(log.Get().size(), passed.size() + 1);
    }
    for (const std::string& key : kept) EXPECT_EQ(kernel->GetClientOption(String(key.c_str())), nullptr) << key;
    for (const auto& pair : passed) {
        const String* value = kernel->GetClientOption(String(pair.first.c_str()));
        ASSERT_NE(value, nullptr) << pair.first;
        EXPECT_EQ(value->GetText(), pair.second) << pair.first;
    }
    // The full-screen switch is recorded with the game.
    options->SetFullScreenState(true);
    EXPECT_EQ(game->GetOption(0), 1u);

    // The game is stopped and released before the pack it was loaded from is removed.
    game->Stop();
    game->Release();
    kernel->GetFileManager()->RemoveAllPakFile();
    Velmora::EngineCore::PakFile::EnablePluginsExtraction(extract);
    Velmora::EngineCore::CodeSigning::SetTrustStorePath(trustStore);
}

// A stop requested beforehand makes Init give up partway: the kernel, the log and the options
// manager exist, the network and cache managers do not. The destructor must cope with that
// half-built state.
TEST_F(ClientEngineTest, AFailedStartIsUndoneByTheDestructor) {
    pEngine->Stop();
    EXPECT_TRUE(pEngine->WantStop());
    EXPECT_FALSE(pEngine->Init());
    ASSERT_NE(pEngine->GetOptionsManager(), nullptr);
    EXPECT_EQ(pEngine->GetNetworkManager(), nullptr);
    EXPECT_EQ(pEngine->GetCacheManager(), nullptr);
    EXPECT_TRUE(Kernel::GetInstance()->IsInitialized());
    EXPECT_NE(Log::GetOutputFile(), nullptr);
    pEngine.reset();
    EXPECT_FALSE(Kernel::GetInstance()->IsInitialized());
    EXPECT_EQ(Log::GetOutputFile(), nullptr);
}

// Plays the host application. The engine's callbacks are plain function pointers with a user
// pointer, so the static functions cast that pointer back to this object and append to one list,
// which also records the order across callbacks.
struct HostCalls {
    std::vector<std::string> aCalls;
    // What Play returns; the engine hands it on as the result of CastClientPlayOverlayMovie.
    bool bAnswer = true;
    static void Stopped(void* self) { static_cast<HostCalls*>(self)->aCalls.push_back("stopped"); }
    static bool Play(const char* name, void* self) {
        static_cast<HostCalls*>(self)->aCalls.push_back(std::string("play ") + name);
        return static_cast<HostCalls*>(self)->bAnswer;
    }
    static void StopMovie(void* self) { static_cast<HostCalls*>(self)->aCalls.push_back("stop movie"); }
};

TEST_F(ClientEngineTest, SmallOperationsBeforeAStart) {
    EXPECT_TRUE(pEngine->IsRestartRequested());
    EXPECT_EQ(pEngine->GetClientType(), 1);
    pEngine->SetWorkPath("/some/where");
    EXPECT_STREQ(pEngine->GetWorkPath(), "/some/where");
    pEngine->SetWorkPath("");
    EXPECT_STREQ(pEngine->GetWorkPath(), "");
    // A null path is accepted and reads back as an empty string, not as null.
    pEngine->SetWorkPath(nullptr);
    EXPECT_STREQ(pEngine->GetWorkPath(), "");

    HostCalls host;
    // With no callbacks registered, a movie request reports false and the two stop calls do
    // nothing.
    EXPECT_FALSE(pEngine->CastClientPlayOverlayMovie("intro"));
    pEngine->CastClientStopCallback();
    pEngine->CastClientStopOverlayMovie();
    pEngine->SetClientStopCallback(&HostCalls::Stopped, &host);
    pEngine->SetClientPlayOverlayMovieCallback(&HostCalls::Play, &host);
    pEngine->SetClientStopOverlayMovieCallback(&HostCalls::StopMovie, &host);
    EXPECT_TRUE(pEngine->CastClientPlayOverlayMovie("intro"));
    // The host is still called for "outro", but its refusal becomes the engine's answer.
    host.bAnswer = false;
    EXPECT_FALSE(pEngine->CastClientPlayOverlayMovie("outro"));
    pEngine->CastClientStopCallback();
    pEngine->CastClientStopOverlayMovie();
    EXPECT_EQ(host.aCalls, (std::vector<std::string>{"play intro", "play outro", "stopped", "stop movie"}));

    // Without a game or managers, closing only resets the loading state.
    EXPECT_TRUE(pEngine->CloseGame(true));
    EXPECT_EQ(pEngine->GetLoadingState(), 0);
    // Closing a game does not count as a request to stop the client; only Stop sets that.
    EXPECT_FALSE(pEngine->WantStop());
    pEngine->Stop();
    EXPECT_TRUE(pEngine->WantStop());
}

}  // namespace
