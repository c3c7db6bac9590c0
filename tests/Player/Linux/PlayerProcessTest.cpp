// KVEEngine started as a user starts it, as a child process: a pack named without a folder plays
// from the working folder; a pack that is missing, refused, not a pack, cut short or damaged, and a
// window that cannot be made, end the run at once with status 1 and one line on the error output;
// a run stopped before its game ever ran says so when it cannot save its screenshot; a machine
// without sound and without a runtime folder gets no error lines from the libraries; a bad option
// value ends the run with status 2 and an unusable work folder is named; an environment document
// that never comes lets the game play; only the player's own settings vouch for plug-ins.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Linux/LinuxSoundOutput.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/PluginSigning.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// A hang ends here instead of in the test runner's own time-out: the player's status is then 124.
const char kHangGuard[] = "timeout 300 ";

class PlayerProcess : public ::testing::Test {
protected:
    struct Run {
        int iStatus = -1;
        std::string sOut;
        std::string sErrors;
    };

    // The shell command that starts the player in the folder with the arguments (already quoted),
    // nothing of the user's in its environment.
    std::string Command(const std::string& folder, const std::string& arguments) const {
        return "cd '" + folder + "' && exec env " + sDisplay + " HOME='" + oFolder.GetPath() +
               "/home' XDG_DATA_HOME='" + oFolder.GetPath() + "/data' " + kHangGuard + "'" + VELMORA_KVEENGINE +
               "' -wd '" + oFolder.GetPath() + "/work/' " + sSurface + " " + arguments + " > '" + oFolder.GetPath() +
               "/out' 2> '" + oFolder.GetPath() + "/errors'";
    }
    Run Finish(int status) const {
        Run run;
        run.iStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.sOut = TemporaryFolder::ReadFile(oFolder / "out");
        run.sErrors = TemporaryFolder::ReadFile(oFolder / "errors");
        return run;
    }
    Run Play(const std::string& folder, const std::string& arguments) const {
        return Finish(std::system(Command(folder, arguments).c_str()));
    }
    std::string Log() const { return TemporaryFolder::ReadFile(oFolder / "work/KVEClient.log"); }

    TemporaryFolder oFolder;
    // The display the player is given, and the surface it is asked for.
    std::string sDisplay = "-u DISPLAY -u WAYLAND_DISPLAY";
    std::string sSurface = "--headless 1";
    const std::string sPack = TemporaryFolder::ReadFile(VELMORA_DEMO_GAME_PACK);
};

// However the pack is named, the client gets one URL for it, its folder absolute: a game without an
// identifier keys its work folder, and so its saves, by that URL.
TEST_F(PlayerProcess, APackNamedWithoutAFolderPlaysFromTheWorkingFolder) {
    ASSERT_FALSE(sPack.empty());
    oFolder.WriteFile("games/Game.ypk", sPack);
    const std::string line = "Data Pack : file://" + oFolder / "games/Game.ypk" + "\n";
    for (const std::string& named : {std::string("Game.ypk"), std::string("./Game.ypk"), oFolder / "games/Game.ypk",
                                     std::string("../games//Game.ypk")}) {
        SCOPED_TRACE(named);
        const Run run = Play(oFolder / "games", "--frames 5 '" + named + "'");
        EXPECT_EQ(run.iStatus, 0) << run.sErrors;
        EXPECT_EQ(run.sErrors, "");
        EXPECT_NE(run.sOut.find(line), std::string::npos) << run.sOut;
        EXPECT_NE(Log().find("Registered AIModel 'Hero'"), std::string::npos);
        EXPECT_EQ(Log().find("lies outside the allowed folders"), std::string::npos);
    }
}

TEST_F(PlayerProcess, APackThatCannotBeLoadedEndsTheRunWithOneLine) {
    ASSERT_GT(sPack.size(), 1000u);
    std::string damaged = sPack;
    for (size_t i = 0; i < 8; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    oFolder.WriteFile("packs/NotAPack.ypk", "This is a text file with the name of a pack.\n");
    oFolder.WriteFile("packs/Truncated.ypk", sPack.substr(0, sPack.size() / 2));
    oFolder.WriteFile("packs/Damaged.ypk", damaged);
    oFolder.WriteFile("packs/Empty.ypk", "");
    // A link to a pack elsewhere: its real path lies outside the folder the pack is named in.
    oFolder.WriteFile("elsewhere/Real.ypk", sPack);
    ASSERT_EQ(symlink((oFolder / "elsewhere/Real.ypk").c_str(), (oFolder / "packs/Linked.ypk").c_str()), 0);
    const struct {
        std::string pack;
        const char* reason;
    } kCases[] = {
        {oFolder / "packs/Missing.ypk", "there is no such file"},
        {"Missing.ypk", "there is no such file"},
        {oFolder / "packs/Linked.ypk", "it lies outside the allowed folders"},
        {oFolder / "packs/NotAPack.ypk", "it is not a pack, or it is damaged"},
        {oFolder / "packs/Truncated.ypk", "it is not a pack, or it is damaged"},
        {oFolder / "packs/Damaged.ypk", "it is not a pack, or it is damaged"},
        {oFolder / "packs/Empty.ypk", "it is not a pack, or it is damaged"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pack);
        // Without a frame limit, as a user starts it: a hang would end only at the guard.
        const Run run = Play(oFolder / "packs", "'" + c.pack + "'");
        EXPECT_EQ(run.iStatus, 1);
        EXPECT_EQ(run.sErrors, "KVEEngine: cannot load the pack '" + c.pack + "': " + c.reason + "\n");
        const std::string log = Log();
        EXPECT_NE(log.find(std::string("XXX Cannot load the pack ")), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

TEST_F(PlayerProcess, WithoutSoundOrARuntimeFolderTheRunIsQuiet) {
    oFolder.WriteFile("games/Game.ypk", sPack);
    sDisplay += " -u XDG_RUNTIME_DIR -u ALSOFT_DRIVERS -u PULSE_SERVER";
    const Run run = Play(oFolder / "games", "--frames 5 Game.ypk");
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sErrors, "");
    // The demo's model Hero runs the Lua 5.0 reference chunks, some of which call Lua's own
    // table.insert, which the engine's table package does not have: the failures of those handlers
    // are the game's own and are left out; any other line naming an error is noise.
    std::string log;
    {
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (line.find("!!! Error in AIModel 'Hero', function ") == std::string::npos) log += line + "\n";
    }
    for (const char* noise : {"error", "Error", "(EE)", "XXX", "OpenAL could not"})
        EXPECT_EQ((run.sOut + log).find(noise), std::string::npos) << noise << "\n" << run.sOut << log;
    bool sound = false;
    {
        // As the child saw the machine.
        const ScopedEnvironment drivers("ALSOFT_DRIVERS", nullptr), server("PULSE_SERVER", nullptr),
            runtime("XDG_RUNTIME_DIR", nullptr);
        sound = Velmora::Platform::Linux::HasSoundOutput();
    }
    if (sound) GTEST_SKIP() << "this machine has a sound card or a sound server";
    const std::string off = "No sound card and no sound server: the sound is off";
    EXPECT_NE(log.find(off), std::string::npos) << log;
    EXPECT_EQ(log.find(off), log.rfind(off));
}

TEST_F(PlayerProcess, AWindowThatCannotBeMadeEndsTheRunWithOneLine) {
    oFolder.WriteFile("games/Game.ypk", sPack);
    // The X libraries' blocks that the leak check lets pass are not listed after the player's line.
    sDisplay =
        "-u WAYLAND_DISPLAY DISPLAY=127.0.0.1:65000 SDL_VIDEODRIVER=x11 "
        "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\"";
    sSurface = "--headless 0 -f 0";
    const Run run = Play(oFolder / "games", "Game.ypk");
    EXPECT_EQ(run.iStatus, 1);
    EXPECT_EQ(run.sErrors.rfind("KVEEngine: cannot open the window: ", 0), 0u) << run.sErrors;
    EXPECT_EQ(run.sErrors.find('\n'), run.sErrors.size() - 1) << run.sErrors;
}

TEST_F(PlayerProcess, AScreenshotOfARunWhoseGameNeverRanSaysWhy) {
    // The pack's server takes the request and never answers: the pack is on its way until the stop.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(server, 4), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string pack = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/Game.ypk";
    const std::string shot = oFolder / "shot.png";
    const std::string command = Command(oFolder.GetPath(), "--frames 5 --screenshot '" + shot + "' '" + pack + "'");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The request comes from the player's loop, whose SDL turns a termination into a quit.
    const int connection = accept(server, nullptr, nullptr);
    EXPECT_GE(connection, 0);
    // The guard's process group is the child's: timeout passes the signal on to the player.
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (connection >= 0) close(connection);
    close(server);
    const Run run = Finish(status);
    EXPECT_EQ(run.iStatus, 1);
    EXPECT_EQ(run.sErrors, "KVEEngine: cannot save the screenshot '" + shot +
                               "': no frame was drawn, as the pack's game never ran\n");
}

// The sizes and the options this player adds take a number in range: another value ends the run at
// once, before any window, with one line naming it and status 2.
TEST_F(PlayerProcess, ABadOptionValueEndsTheRunWithOneLine) {
    oFolder.WriteFile("games/Game.ypk", sPack);
    const struct {
        const char* arguments;
        const char* line;
    } kCases[] = {
        {"--frames abc", "KVEEngine: bad value 'abc' for --frames\n"},
        {"--frames=-1", "KVEEngine: bad value '-1' for --frames\n"},
        {"--headless=yes", "KVEEngine: bad value 'yes' for --headless\n"},
        {"-w 70000", "KVEEngine: bad value '70000' for -w\n"},
        {"--height abc", "KVEEngine: bad value 'abc' for --height\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const Run run = Play(oFolder / "games", std::string(c.arguments) + " Game.ypk");
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErrors, c.line);
        EXPECT_EQ(run.sOut, "");
    }
}

// A work folder the player cannot use is named on the error output; the game plays all the same.
TEST_F(PlayerProcess, AnUnusableWorkFolderIsNamed) {
    oFolder.WriteFile("games/Game.ypk", sPack);
    const std::string file = oFolder.WriteFile("a-file", "not a folder");
    const struct {
        std::string folder;
        const char* reason;
    } kCases[] = {
        {"/proc/nope/", "there is no such folder and it cannot be made"},
        {file, "it is not a folder"},
        {file + "/below/", "there is no such folder and it cannot be made"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.folder);
        // The last "-wd" is the one taken.
        const Run run = Play(oFolder / "games", "--frames 5 -wd '" + c.folder + "' Game.ypk");
        EXPECT_EQ(run.iStatus, 0);
        EXPECT_EQ(run.sErrors, "KVEEngine: cannot use the work folder '" + c.folder + "': " + c.reason + "\n");
    }
}

// "-c" naming a server that is down: the document never comes, and the game plays without it, the
// log saying so.
TEST_F(PlayerProcess, AnEnvironmentDocumentThatNeverComesLetsTheGamePlay) {
    oFolder.WriteFile("games/Game.ypk", sPack);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(Velmora::Test::FreeLoopbackPort()) + "/environment.xml";
    const Run run = Play(oFolder / "games", "--frames 5 -c '" + url + "' Game.ypk");
    EXPECT_EQ(run.iStatus, 0) << run.sErrors;
    EXPECT_EQ(run.sErrors, "");
    const std::string log = Log();
    EXPECT_NE(log.find("!!! The environment " + url + " cannot be had"), std::string::npos) << log;
    EXPECT_NE(log.find("Registered AIModel 'Hero'"), std::string::npos) << log;
}

// What the player trusts is its own affair: a "KVEClient.cfg" that travels with a pack and names a
// trust store does not make the pack's plug-in load; the same line in the player's settings does.
TEST_F(PlayerProcess, OnlyThePlayersOwnSettingsVouchForPlugins) {
    const Velmora::Test::TestSigner signer(VELMORA_TEST_CERTIFICATES);
    Velmora::Test::PluginFolderFiles echo;
    echo.sName = "Echo";
    echo.sDisplayName = "Echo Plug-in";
    echo.sLibrary = VELMORA_GAME_TEST_PLUGIN_LIBRARY;
    echo.sLibraryName = "libEcho.so";
    std::vector<Velmora::Test::TestEntry> entries = signer.PluginFolderEntries(echo, false);
    Velmora::Test::GamContent game;
    game.iID = 0x7ea;
    game.sString = "Echo";
    game.aPlugins = {"Echo"};
    game.aOptions = {0, 0, 0, 0, 0, 0, 0, 0, 1024};
    entries.push_back({"Games/Echo.gam", Velmora::Test::AsText(Velmora::Test::GamFile(game, 18))});
    oFolder.WriteFile("games/Echo.ypk", Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), entries));
    const std::string settings = "PluginTrustStore=" + signer.Path("store.pem") + "\n";
    const struct {
        const char* where;
        bool loads;
    } kCases[] = {
        {"games/KVEClient.cfg", false},
        {"data/Quellmark/Player/KVEClient.cfg", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        std::remove((oFolder / "games/KVEClient.cfg").c_str());
        std::remove((oFolder / "data/Quellmark/Player/KVEClient.cfg").c_str());
        oFolder.WriteFile(c.where, settings);
        const Run run = Play(oFolder / "games", "--frames 5 Echo.ypk");
        EXPECT_EQ(run.iStatus, 0) << run.sErrors;
        const std::string log = Log();
        EXPECT_EQ(log.find("Registered native plugin : Echo Plug-in") != std::string::npos, c.loads) << log;
        EXPECT_EQ(log.find("PluginTrustStore is not set: native plug-ins are not loaded (Echo)") != std::string::npos,
                  !c.loads)
            << log;
    }
}

}  // namespace
