/*
 * Follows ClientEngine frame by frame as it loads packs, runs their games and reacts to failures.
 * Start prepares an engine with or without a loading pack, a launch names the data pack, and each
 * RunOneFrame moves the loading state on. The tests see state 1 while the loading pack is awaited,
 * 2 while its game runs, 3 once a data pack is launched, 5 while the data pack's game runs and 0
 * after a stop. Log lines go to one list shared by the tests, which is how they learn the reason
 * for a failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/FakeGLWindowSource.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/QuietInputSource.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::AIVariable;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::GamePlayer;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::Log;
using Velmora::Test::FakeWindowSource;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;
using Velmora::Tools::PackWriter;
using String = Velmora::EngineCore::String;

namespace {

// The log's messages and errors, as "category:text" (LogRecorder leaves errors out).
std::vector<std::string>& LogLines() {
    // A function's static, because the log's callback is a plain function with no user pointer to
    // carry a list. It is shared by the whole run, so SetUp empties it, and tests clear it again
    // before a step whose lines they check.
    static std::vector<std::string> lines;
    return lines;
}
// Serves both the error and the message callback. The category number in front tells them apart,
// as in "102:... loaded".
void RecordLine(int category, const char* text) { LogLines().push_back(std::to_string(category) + ":" + text); }

// Compares whole lines, so the category and the full text have to match; part of a line is not
// enough.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// The standard CRC-32 of a text, as python3's zlib computes it, in eight lower-case digits.
std::string PythonCrc32(const std::string& text) {
    // The text goes to python as an argument inside single quotes, so the shell leaves it alone as
    // long as it holds no single quote itself. The format %08x keeps leading zeros, so a result
    // always has eight digits.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, zlib; print(\"%08x\" % zlib.crc32(sys.argv[1].encode()))' '" + text + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::string();
    // Room for eight digits, the line break and the final zero. The array starts out zeroed.
    char line[32] = {};
    const bool read = fgets(line, sizeof(line), pipe) != nullptr;
    pclose(pipe);
    // Empty when python gave no output. The caller checks for a length of 8 before it uses the
    // result.
    std::string result = read ? line : "";
    while (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

// The scripted server's text for bytes: printable ASCII as itself, every other byte as \u00XX.
std::string JsonText(const std::string& bytes) {
    std::string out;
    char escaped[8];
    for (const unsigned char c : bytes) {
        // Quote and backslash are printable but would end or alter a JSON string, so they are
        // escaped like the control characters.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
    }
    return out;
}

// A started client in a data home of its own with SDL's stand-in display, drawing off screen;
// packs are files of the test's folder named by "file://" URLs.
class ClientEngineLoadingTest : public ::testing::Test {
protected:
    ClientEngineLoadingTest()
        : oDataHome("XDG_DATA_HOME", oFolder.GetPath().c_str()), oVideo("SDL_VIDEODRIVER", "dummy") {}
    // No engine is made here, since each test chooses its own packs and client type. The callbacks
    // are set first so that the lines of the engine's start are recorded too.
    void SetUp() override {
        LogLines().clear();
        Log::SetErrorCallback(RecordLine);
        Log::SetMessageCallback(RecordLine);
    }
    // The engine goes first, while the callbacks are still in place, so lines it logs while
    // closing still have somewhere to go.
    void TearDown() override {
        pEngine.reset();
        Log::SetErrorCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        LocalizationOptions::SetLocalization(nullptr, 0);
        Log::Init();
    }
    // The work path, client type and loading pack are all given before Init. An empty loadingPack
    // means a start without one. No graphics device is asked for here: the containers are only
    // handed over, and the device appears when a frame runs a game.
    void Start(const std::string& loadingPack, int clientType = ClientEngine::kClientTypePlay,
               FakeWindowSource* windows = nullptr) {
        // Tests call this again for each of their cases. The old engine is destroyed before the
        // new one is built, so the two never overlap.
        pEngine.reset();
        pEngine = std::make_unique<ClientEngine>();
        pEngine->SetWorkPath((oFolder / "work").c_str());
        pEngine->SetClientType(clientType);
        pEngine->SetLoadingData(String(loadingPack.c_str()));
        ASSERT_TRUE(pEngine->Init());
        pEngine->GetOptionsManager()->SetFullWidth(640);
        pEngine->GetOptionsManager()->SetFullHeight(480);
        // The edges 0, 0, 200, 320 make a window of 320 x 200 at the origin. A window source
        // passed in has to outlive the engine, which keeps a pointer to it.
        pEngine->SetGraphicContainer(windows ? windows : &oWindows, 0, 0, 200, 320);
        pEngine->SetInputContainer(&oInput, 0, 0, 200, 320);
    }
    // Starts without a loading pack with the data pack launched before the first frame.
    void StartWithDataPack(const std::string& dataPack, const char* environment = "none",
                           FakeWindowSource* windows = nullptr) {
        Start("", ClientEngine::kClientTypePlay, windows);
        // The launch callback is called directly, because without a loading pack there is no
        // running game to launch anything. The engine is passed as the callback's user pointer,
        // and "none" as environment means that there is no document.
        ASSERT_TRUE(ClientEngine::KernelPackLaunch(String(dataPack.c_str()), String(environment), pEngine.get()));
    }
    // Runs frames until the state is reached (at most 50); whether it was.
    bool RunUntilState(int state) {
        // The state is tested before each frame, so a state already reached costs no frame. There
        // is no pause between frames, which suits local packs; tests that wait for the network use
        // a clock instead.
        for (int i = 0; i < 50 && pEngine->GetLoadingState() != state; ++i) pEngine->RunOneFrame();
        return pEngine->GetLoadingState() == state;
    }
    // A copy of the demo game's pack; its "file://" URL.
    std::string DemoPack(const std::string& name) {
        // Each call writes the file anew, so a test can ask for the same name in every case.
        std::ifstream in(VELMORA_DEMO_GAME_PACK, std::ios::binary);
        std::ofstream out(oFolder / name, std::ios::binary);
        out << in.rdbuf();
        return "file://" + oFolder / name;
    }
    // A pack holding one text file and no game; its "file://" URL.
    std::string PlainPack(const std::string& name) {
        PackWriter writer{PackWriter::Options()};
        static const char kText[] = "update";
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns
        // nothing. The size leaves out the zero that ends the literal, so the entry holds the six
        // letters alone.
        EXPECT_TRUE(writer.AddEntry(String("Resources/Update.txt"),
                                    reinterpret_cast<const Velmora::EngineCore::u8*>(kText), sizeof(kText) - 1));
        EXPECT_TRUE(writer.WriteToFile(String((oFolder / name).c_str())));
        return "file://" + oFolder / name;
    }
    // Writes the bytes just as given, which is how the tests make packs that are damaged.
    std::string Bytes(const std::string& name, const std::string& bytes) {
        std::ofstream(oFolder / name, std::ios::binary) << bytes;
        return "file://" + oFolder / name;
    }
    Kernel* TheKernel() const { return pEngine->GetCoreKernel(); }
    // The default player holds the environment variables that the options test reads and sets.
    // Null while no game is set.
    GamePlayer* CurrentUser() const {
        Game* game = pEngine->GetGame();
        return game ? game->GetPlayer(game->GetDefaultPlayerID()) : nullptr;
    }
    // Runs to state 5 on the demo pack with the game paused, so that no render clears what a test
    // sets.
    void StartPausedDataPack() {
        StartWithDataPack(DemoPack("Data.ypk"));
        ASSERT_TRUE(RunUntilState(5));
        ASSERT_NE(pEngine->GetGame(), nullptr);
        // Later frames still go through the client, but the game stays paused, so key states and
        // the rendering error flag set by a test are still there when the client looks at them.
        pEngine->GetGame()->Pause();
    }

    // Has to stay ahead of oDataHome, whose constructor uses its path. The window source and the
    // input window likewise come before pEngine, which holds pointers to them.
    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome;
    ScopedEnvironment oVideo;
    FakeWindowSource oWindows{8};
    Velmora::Test::QuietInputSource oInput;
    std::unique_ptr<ClientEngine> pEngine;
};

// Walks the whole path from the loading pack to the data pack one frame at a time, checking the
// state after each step. Both packs are copies of the same demo game, so the pack count and the
// log tell them apart.
TEST_F(ClientEngineLoadingTest, TheLoadingPackRunsThenLaunchesTheDataPackInItsOwnFolder) {
    const std::string loading = DemoPack("Loading.ypk");
    const std::string data = DemoPack("Data.ypk");
    Start(loading);

    // Frame 1 asks for the loading pack and runs nothing.
    EXPECT_FALSE(pEngine->RunOneFrame());
    EXPECT_EQ(pEngine->GetLoadingState(), 1);
    EXPECT_EQ(pEngine->GetGame(), nullptr);

    // It is whole at once: the next frame loads it and runs its game.
    pEngine->RunOneFrame();
    EXPECT_EQ(pEngine->GetLoadingState(), 2);
    ASSERT_NE(pEngine->GetGame(), nullptr);
    EXPECT_TRUE(pEngine->GetGame()->IsRunning());
    EXPECT_TRUE(TheKernel()->GetGFXDevice()->IsInitialized());
    EXPECT_TRUE(TheKernel()->GetINPDevice()->IsKeyboardHandled());
    // One pack here and two after the data pack has loaded: the loading pack stays mounted beside
    // it.
    EXPECT_EQ(TheKernel()->GetFileManager()->GetPakFileCount(), 1u);

    // What the loading pack's script calls.
    ASSERT_TRUE(TheKernel()->Launch(String(data.c_str()), String("none")));
    // The launch takes effect inside the call, before another frame has run.
    EXPECT_EQ(pEngine->GetLoadingState(), 3);
    EXPECT_TRUE(pEngine->GetEnvironmentURL().IsEmpty());

    // The data pack loads and, with no document, its game runs in the same frame.
    EXPECT_TRUE(pEngine->RunOneFrame());
    EXPECT_EQ(pEngine->GetLoadingState(), 5);
    ASSERT_NE(pEngine->GetGame(), nullptr);
    EXPECT_TRUE(pEngine->GetGame()->IsRunning());
    EXPECT_EQ(TheKernel()->GetFileManager()->GetPakFileCount(), 2u);
    EXPECT_TRUE(Has(LogLines(), "102:" + data + " loaded"));

    // Each game works in a folder named after its identifier.
    EXPECT_EQ(std::string(TheKernel()->GetWorkPath().GetText()), oFolder / "work/000007ea/");
}

TEST_F(ClientEngineLoadingTest, AGameWithoutIdentifierWorksInAFolderNamedAfterItsPackURL) {
    // A pack whose only entry is a game file of identifier 0.
    Velmora::Test::GamContent content;
    content.sString = "Nameless";
    const std::vector<Velmora::EngineCore::u8> bytes = Velmora::Test::GamFile(content, 18).Get();
    PackWriter writer{PackWriter::Options()};
    ASSERT_TRUE(writer.AddEntry(String("Games/Nameless.gam"), bytes.data(),
                                static_cast<Velmora::EngineCore::u32>(bytes.size())));
    ASSERT_TRUE(writer.WriteToFile(String((oFolder / "Nameless.ypk").c_str())));
    const std::string data = "file://" + oFolder / "Nameless.ypk";

    StartWithDataPack(data);
    ASSERT_TRUE(RunUntilState(5));
    ASSERT_NE(pEngine->GetGame(), nullptr);
    // The folder is named after the URL only when the identifier is 0, so without this the path
    // check below could fail for an unrelated reason.
    ASSERT_EQ(pEngine->GetGame()->GetID(), 0u);
    const std::string key = PythonCrc32(data);
    ASSERT_EQ(key.size(), 8u);
    EXPECT_EQ(std::string(TheKernel()->GetWorkPath().GetText()), oFolder / "work/" + key + "/");
}

// None of the three documents may delay or stop the game. Each case has to take the same two
// frames: the first stays in state 3 and the second loads the pack and runs the game.
TEST_F(ClientEngineLoadingTest, WithoutALoadingPackTheDataPackRunsOnceWholeWhateverItsDocument) {
    const struct {
        const char* what;
        const char* environment;
    } cases[] = {
        {"no document", "none"},
        {"an inline document", "<Env><VE i=\"0\"/></Env>"},
        {"a missing local document", "file:/nowhere/environment.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithDataPack(DemoPack("Data.ypk"), c.environment);
        EXPECT_FALSE(pEngine->RunOneFrame());
        EXPECT_EQ(pEngine->GetLoadingState(), 3);
        EXPECT_FALSE(pEngine->GetDataPackURL().IsEmpty());
        pEngine->RunOneFrame();
        EXPECT_EQ(pEngine->GetLoadingState(), 5);
        ASSERT_NE(pEngine->GetGame(), nullptr);
        EXPECT_TRUE(pEngine->GetGame()->IsRunning());
        EXPECT_TRUE(pEngine->GetEnvironmentURL().IsEmpty());
        // With an inline document too, nothing may be left waiting once the game runs.
        EXPECT_TRUE(pEngine->GetGameManager()->GetPendingDocument().IsEmpty());
        EXPECT_FALSE(pEngine->WantStop());
    }
}

// An environment document whose server is down never comes: the game runs without it, with a
// warning, as it does without a local document.
TEST_F(ClientEngineLoadingTest, AnEnvironmentDocumentThatNeverComesLetsTheGameRun) {
    // A port on which nobody listens, so the request for the document cannot succeed.
    const std::string url =
        "http://127.0.0.1:" + std::to_string(Velmora::Test::FreeLoopbackPort()) + "/environment.xml";
    Velmora::Test::LogRecorder warnings;
    StartWithDataPack(DemoPack("Data.ypk"), url.c_str());
    const auto start = std::chrono::steady_clock::now();
    // Bounded by time and not by a number of frames, since giving up on a server takes as long as
    // it takes. A client that wants to stop ends the loop early, and the checks below then report
    // it.
    while (pEngine->GetLoadingState() != 5 && !pEngine->WantStop() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        pEngine->RunOneFrame();
        usleep(2000);
    }
    EXPECT_EQ(pEngine->GetLoadingState(), 5);
    ASSERT_NE(pEngine->GetGame(), nullptr);
    EXPECT_TRUE(pEngine->GetGame()->IsRunning());
    EXPECT_FALSE(pEngine->WantStop());
    EXPECT_TRUE(pEngine->GetEnvironmentURL().IsEmpty());
    EXPECT_TRUE(warnings.Has("113:The environment " + url + " cannot be had"));
    // The game's frames run.
    const unsigned frame = pEngine->GetGame()->GetFrameCount();
    // State 5 alone would not show that the game advances, so one more frame has to raise its
    // frame count.
    pEngine->RunOneFrame();
    EXPECT_GT(pEngine->GetGame()->GetFrameCount(), frame);
}

// A running game that launches another local pack gets it: the cache leaves the pack holding a game
// to the client, which loads it in its place; one that cannot load stops the client with the reason.
TEST_F(ClientEngineLoadingTest, ARunningGameLaunchesASecondLocalPack) {
    // 4096 times the letter x: a file of some size that is not a pack.
    const std::string corrupt = Bytes("Corrupt.ypk", std::string(4096, 'x'));
    const struct {
        const char* what;
        std::string pack;
        bool reached;
    } cases[] = {
        {"a second game", DemoPack("Second.ypk"), true},
        {"a damaged pack", corrupt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithDataPack(DemoPack("Data.ypk"));
        ASSERT_TRUE(RunUntilState(5));
        // The first pack has logged its own lines by now. Clearing them makes sure that the lines
        // found below belong to the second launch.
        LogLines().clear();
        // What the running game's script calls.
        ASSERT_TRUE(TheKernel()->Launch(String(c.pack.c_str()), String("none")));
        EXPECT_EQ(pEngine->GetLoadingState(), 3);
        // RunUntilState would run on after a failure, so this loop also ends when the client wants
        // to stop, the expected end for the damaged pack.
        for (int i = 0; i < 50 && pEngine->GetLoadingState() != 5 && !pEngine->WantStop(); ++i) pEngine->RunOneFrame();
        EXPECT_EQ(pEngine->WantStop(), !c.reached);
        if (c.reached) {
            EXPECT_EQ(pEngine->GetLoadingState(), 5);
            EXPECT_EQ(std::string(pEngine->GetDataPackURL().GetText()), c.pack);
            ASSERT_NE(pEngine->GetGame(), nullptr);
            EXPECT_TRUE(pEngine->GetGame()->IsRunning());
            EXPECT_TRUE(Has(LogLines(), "102:" + c.pack + " loaded"));
        } else {
            // This text differs from the "failed to load" that
            // APackThatCannotRunStopsTheClientCleanly expects for the same bytes, where no game
            // was running when the pack was launched.
            EXPECT_TRUE(Has(LogLines(), "102:Cannot load the pack " + c.pack + ": it is not a pack, or it is damaged"));
        }
    }
}

// The client is given only the URL, with no request made beforehand, and has to fetch the pack
// itself. The server's script has a single connection, so a second download could not be answered.
TEST_F(ClientEngineLoadingTest, ADataPackNobodyRequestedIsDownloadedOnce) {
    std::ostringstream pack;
    // Reads the whole pack into memory, because its size has to stand in the response header
    // before its bytes.
    pack << std::ifstream(VELMORA_DEMO_GAME_PACK, std::ios::binary).rdbuf();
    // One connection only: a second request would find nobody.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pack.str().size()) +
                               "\r\nConnection: close\r\n\r\n" + pack.str();
    TemporaryFolder records;
    // The script waits for a request and then sends the whole answer. Header and pack are binary
    // text inside JSON, hence JsonText.
    Velmora::Test::ScriptedServer server(
        "{\"connections\": [[[\"request\"], [\"send\", \"" + JsonText(answer) + "\"]]]}", records);
    // Port 0 means that the server did not start.
    ASSERT_NE(server.GetPort(), 0);

    StartWithDataPack("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/Data.ypk");
    const auto start = std::chrono::steady_clock::now();
    while (pEngine->GetLoadingState() != 5 && !pEngine->WantStop() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        pEngine->RunOneFrame();
        usleep(2000);
    }
    EXPECT_EQ(pEngine->GetLoadingState(), 5);
    ASSERT_NE(pEngine->GetGame(), nullptr);
    EXPECT_TRUE(pEngine->GetGame()->IsRunning());
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the request.
    EXPECT_EQ(server.Request(0).rfind("GET /Data.ypk ", 0), 0u);
    // An empty text for the second request: the pack was asked for once.
    EXPECT_EQ(server.Request(1), "");
}

TEST_F(ClientEngineLoadingTest, UpdatePacksLoadInOrderUpToTheFirstMissingOne) {
    // The count includes the data pack itself, so 3 is the data pack with both updates and 1 is
    // the data pack alone. A gap or a broken pack ends the chain, so s02 is not loaded after
    // either. A leading "!" marks an update to be written damaged.
    const struct {
        const char* what;
        std::vector<std::string> updates;
        unsigned packs;
    } cases[] = {
        {"s01 and s02", {"Data.s01", "Data.s02"}, 3},
        {"s02 without s01", {"Data.s02"}, 1},
        {"a broken s01", {"!Data.s01", "Data.s02"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so update packs left by the case before would otherwise be
        // found again.
        std::remove((oFolder / "Data.s01").c_str());
        std::remove((oFolder / "Data.s02").c_str());
        for (const std::string& update : c.updates) {
            if (update[0] == '!')
                Bytes(update.substr(1), "not a pack");
            else
                PlainPack(update);
        }
        StartWithDataPack(DemoPack("Data.ypk"));
        ASSERT_TRUE(RunUntilState(5));
        EXPECT_EQ(TheKernel()->GetFileManager()->GetPakFileCount(), c.packs);
    }
}

// In each case the first frame goes by and the second fails. The client then has no game and wants
// to stop, and one frame later its state is 0.
TEST_F(ClientEngineLoadingTest, APackThatCannotRunStopsTheClientCleanly) {
    // A source that yields no window, so the pack loads but no graphics device can be made for it.
    FakeWindowSource noWindows(-1);
    const std::string corrupt = Bytes("Corrupt.ypk", std::string(4096, 'x'));
    const struct {
        const char* what;
        std::string pack;
        FakeWindowSource* windows;
        std::string line;  // what the log says
    } cases[] = {
        {"a corrupt pack", corrupt, nullptr, "102:" + corrupt + " failed to load"},
        {"a pack without a game", PlainPack("NoGame.ypk"), nullptr, "113:Cannot load Application : Games/"},
        {"no window", DemoPack("Data.ypk"), &noWindows, "114:Cannot create Graphics Device[HTTP]VENDOR=Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines().clear();
        int stops = 0;
        StartWithDataPack(c.pack, "none", c.windows);
        // The callback is a plain function pointer, so the lambda captures nothing and reaches the
        // counter through its user pointer.
        pEngine->SetClientStopCallback([](void* count) { ++*static_cast<int*>(count); }, &stops);
        pEngine->RunOneFrame();
        EXPECT_FALSE(pEngine->RunOneFrame());
        EXPECT_TRUE(pEngine->WantStop());
        EXPECT_EQ(pEngine->GetGame(), nullptr);
        // A pack that cannot run is reported through WantStop and the log; the host's stop
        // callback is not called for it.
        EXPECT_EQ(stops, 0);
        EXPECT_TRUE(Has(LogLines(), c.line));
        EXPECT_FALSE(pEngine->RunOneFrame());
        EXPECT_EQ(pEngine->GetLoadingState(), 0);
    }
}

TEST_F(ClientEngineLoadingTest, TheOptionsPackReadsTheOptionsAndAsksForChanges) {
    Start(DemoPack("Options.ypk"), ClientEngine::kClientTypeOptions);
    OptionsManager* options = pEngine->GetOptionsManager();
    // Set before the game runs, so that the value is there when the options are copied into the
    // player's variables.
    options->SetShadowLevel(3);
    ASSERT_TRUE(RunUntilState(2));
    GamePlayer* user = CurrentUser();
    ASSERT_NE(user, nullptr);
    // The three readers give a value that no good variable has, "?" or -1, when the variable is
    // missing or of another type. A failed check therefore shows a wrong type as well as a wrong
    // value.
    auto text = [&](const char* name) {
        AIVariable* v = user->GetEnvironmentVariable(String(name));
        return v && v->GetType() == AIVariable::kTypeString ? std::string(v->GetStringValue()) : "?";
    };
    auto number = [&](const char* name) {
        AIVariable* v = user->GetEnvironmentVariable(String(name));
        return v && v->GetType() == AIVariable::kTypeNumber ? v->GetNumberValue() : -1.0f;
    };
    auto boolean = [&](const char* name) {
        AIVariable* v = user->GetEnvironmentVariable(String(name));
        return v && v->GetType() == AIVariable::kTypeBoolean ? (v->GetBooleanValue() ? 1 : 0) : -1;
    };
    EXPECT_EQ(text("KVEOption.Mode"), "options");
    EXPECT_EQ(text("KVEOption.Language"), "US");
    EXPECT_EQ(text("KVEOption.Engine"), "2.2.0.3");
    EXPECT_EQ(text("KVEOption.Video"), "Unknown");
    EXPECT_NE(text("KVEOption.OS"), "?");
    // One "Res" per display mode of the options, and no more.
    const auto& modes = options->GetDisplayModes();
    ASSERT_GT(modes.GetCount(), 0u);
    // Goes one past the last mode on purpose: that extra variable must not exist and reads as "?".
    for (unsigned i = 0; i <= modes.GetCount(); ++i) {
        const std::string name = "KVEOption.Res" + std::to_string(i);
        EXPECT_EQ(text(name.c_str()), i < modes.GetCount()
                                          ? std::to_string(modes[i].iWidth) + "x" + std::to_string(modes[i].iHeight)
                                          : "?");
    }
    EXPECT_EQ(number("KVEOption.ShadowLevel"), 3.0f);
    EXPECT_EQ(number("KVEOption.FullWidth"), 640.0f);
    EXPECT_EQ(boolean("KVEOption.Message_QuitOnOK"), 0);
    EXPECT_EQ(boolean("KVEOption.Message_ClearCacheNow"), 0);

    // Clearing the cache: the request is answered and set back the next frame.
    CacheManager* cache = pEngine->GetCacheManager();
    Velmora::EngineCore::Buffer saved;
    ASSERT_TRUE(saved.AddData(5, "saved"));
    ASSERT_TRUE(cache->CreateCacheFile(String("Saved.txt"), saved));
    const std::string savedPath = cache->GetCacheFileLocalPath(String("Saved.txt")).GetText();
    ASSERT_TRUE(std::ifstream(savedPath).good());
    // Does what the pack's script would do to ask for something: it sets a boolean that the client
    // looks at in its next frame.
    user->GetEnvironmentVariable(String("KVEOption.Message_ClearCacheNow"))->SetBooleanValue(true);
    pEngine->RunOneFrame();
    EXPECT_EQ(boolean("KVEOption.Message_ClearCacheNow"), 0);
    EXPECT_FALSE(std::ifstream(savedPath).good());

    // Keeping the options: only the variables that exist are taken back.
    user->RemoveEnvironmentVariable(String("KVEOption.ShadowLevel"));
    // The variable is gone, so the option has to keep this 1. It differs from the 3 published
    // earlier, which would show up if an old value were written back.
    options->SetShadowLevel(1);
    // The number is cut and not rounded: 800.7 is read back as 800.
    user->GetEnvironmentVariable(String("KVEOption.FullWidth"))->SetNumberValue(800.7f);
    user->GetEnvironmentVariable(String("KVEOption.AALevel"))->SetNumberValue(2.0f);
    user->GetEnvironmentVariable(String("KVEOption.SoundLevel"))->SetStringValue(String("loud"));
    // A value other than 0, so that the 0 expected below can only come from reading the string
    // variable as a number.
    options->SetSoundLevel(7);
    user->GetEnvironmentVariable(String("KVEOption.Message_QuitOnOK"))->SetBooleanValue(true);
    pEngine->RunOneFrame();
    EXPECT_EQ(boolean("KVEOption.Message_QuitOnOK"), 0);
    EXPECT_EQ(options->GetFullWidth(), 800);
    EXPECT_EQ(options->GetAALevel(), 2);
    EXPECT_EQ(options->GetShadowLevel(), 1);
    // A variable of another type reads as 0.
    EXPECT_EQ(options->GetSoundLevel(), 0);
    // Despite the variable's name the client goes on running the options pack after it has taken
    // the values.
    EXPECT_EQ(pEngine->GetLoadingState(), 2);
}

// Key 35 alone does nothing, and with the modifier it switches to full screen. Letting the key go
// while the modifier is still held must not switch back.
TEST_F(ClientEngineLoadingTest, OptionWithReturnTogglesFullScreenInPlay) {
    StartPausedDataPack();
    Velmora::EngineCore::INPDevice* input = TheKernel()->GetINPDevice();
    input->__SetKeyState(35, true);
    pEngine->RunOneFrame();
    EXPECT_FALSE(TheKernel()->GetGFXDevice()->GetFullScreenState());
    oInput.iModifiers = 0x800;
    pEngine->RunOneFrame();
    EXPECT_TRUE(TheKernel()->GetGFXDevice()->GetFullScreenState());
    input->__SetKeyState(35, false);
    pEngine->RunOneFrame();
    EXPECT_TRUE(TheKernel()->GetGFXDevice()->GetFullScreenState());
}

TEST_F(ClientEngineLoadingTest, TheGamesOutsideMoviesReachTheHost) {
    // Plays the host's part: it notes the calls in order and answers the game's request with the
    // value of plays, which the game passes back to its caller.
    struct Host {
        std::vector<std::string> calls;
        bool plays = true;
    } host;
    Start("");
    pEngine->SetClientPlayOverlayMovieCallback(
        [](const char* name, void* h) {
            static_cast<Host*>(h)->calls.push_back(std::string("play ") + name);
            return static_cast<Host*>(h)->plays;
        },
        &host);
    pEngine->SetClientStopOverlayMovieCallback([](void* h) { static_cast<Host*>(h)->calls.push_back("stop"); }, &host);
    // Launched by hand after Start, because StartWithDataPack would leave no room to set the two
    // movie callbacks before the launch.
    ASSERT_TRUE(ClientEngine::KernelPackLaunch(String(DemoPack("Data.ypk").c_str()), String("none"), pEngine.get()));
    ASSERT_TRUE(RunUntilState(5));
    Game* game = pEngine->GetGame();
    // Drops what was called while the game was being started.
    host.calls.clear();

    EXPECT_TRUE(game->PlayOverlayExternalMovie(String("Intro.ogv")));
    host.plays = false;
    EXPECT_FALSE(game->PlayOverlayExternalMovie(String("Credits.ogv")));
    // Closing the game stops what the host plays.
    pEngine.reset();
    // Each play is preceded by a stop, even the first and even when the host then refuses. Closing
    // the game adds the final one.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "play Intro.ogv", "stop", "play Credits.ogv", "stop"}));
}

// Three frames with a rendering error are put up with. The fourth makes RunOneFrame answer false
// and calls the host, and later ones still answer false but do not call it again.
TEST_F(ClientEngineLoadingTest, FromTheFourthRenderingErrorTheHostIsToldOnce) {
    StartPausedDataPack();
    int stops = 0;
    pEngine->SetClientStopCallback([](void* count) { ++*static_cast<int*>(count); }, &stops);
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        // Set again before every frame, so that each of the six frames counts as one error.
        TheKernel()->SetLastRenderingError(true);
        EXPECT_EQ(pEngine->RunOneFrame(), frame < 4);
        EXPECT_EQ(stops, frame < 4 ? 0 : 1);
        EXPECT_EQ(pEngine->GetRenderingErrorCount(), frame);
    }
    // Unlike a pack that cannot run, this leaves the decision to stop with the host.
    EXPECT_FALSE(pEngine->WantStop());
}

}  // namespace
