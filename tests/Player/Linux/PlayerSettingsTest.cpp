// The player's launch settings: command lines in pairs with the pack last, and the shell's reader
// of "KVEClient.cfg" on files written with printf.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Player/Linux/PlayerSettings.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

LaunchSettings Parse(const std::vector<std::string>& arguments, bool* helped = nullptr) {
    LaunchSettings settings;
    std::FILE* out = std::tmpfile();
    const bool went = ParseOptions(arguments, settings, out);
    std::fclose(out);
    if (helped) *helped = !went;
    return settings;
}

LaunchSettings Read(const std::string& bytes, LaunchSettings settings = LaunchSettings()) {
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("KVEClient.cfg", bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (!file) return settings;
    ReadShellSettings(file, settings);
    std::fclose(file);
    return settings;
}

}  // namespace

TEST(PlayerOptions, PairsComeFirstAndTheLastArgumentIsThePackOrAMode) {
    const struct {
        std::vector<std::string> arguments;
        std::string pack;
        int mode;
        unsigned width;
        unsigned height;
    } kCases[] = {
        {{"Game.ypk"}, "Game.ypk", kModePlay, 0, 0},
        {{"-w", "800", "--height", "600", "Game.ypk"}, "Game.ypk", kModePlay, 800, 600},
        // Not last: the pack goes with the option after it, whose value is then the pack.
        {{"Game.ypk", "-w", "800"}, "800", kModePlay, 0, 0},
        // "=" is not split: an unknown option that eats the pack.
        {{"-w=800", "Game.ypk"}, "", kModePlay, 0, 0},
        {{"-o", "Game.ypk"}, "", kModePlay, 0, 0},
        {{"Game.ypk", "-o"}, "", kModePlay, 0, 0},
        {{"-w", "800", "-o"}, "", kModeOptions, 800, 0},
        {{"--options"}, "", kModeOptions, 0, 0},
        {{"--about"}, "", kModeAbout, 0, 0},
        {{"-w", "wide", "-h", "-5", "G.ypk"}, "G.ypk", kModePlay, 0, static_cast<unsigned>(-5)},
    };
    for (const auto& c : kCases) {
        const LaunchSettings settings = Parse(c.arguments);
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        EXPECT_EQ(settings.sPackPath, c.pack) << line;
        EXPECT_EQ(settings.iMode, c.mode) << line;
        EXPECT_EQ(settings.iWindowWidth, c.width) << line;
        EXPECT_EQ(settings.iWindowHeight, c.height) << line;
    }
}

TEST(PlayerOptions, EveryOptionSetsItsSetting) {
    ScopedEnvironment home("HOME", "/home/player");
    const LaunchSettings s =
        Parse({"-fw", "1920", "--fullheight", "1080", "-f", "0", "--forcefailsafe", "1", "--appaalevel", "3", "-s",
               "1", "--post-render-effects", "1", "--appreflectlevel", "1", "-uwd", "/games", "--server",
               "http://127.0.0.1/env.xml", "--headless", "1", "--frames", "100", "--screenshot", "shot.png", "G.ypk"});
    EXPECT_EQ(s.iFullWidth, 1920u);
    EXPECT_EQ(s.iFullHeight, 1080u);
    EXPECT_FALSE(s.bFullScreen);
    EXPECT_EQ(s.iFailSafeLevel, 1u);
    EXPECT_EQ(s.iAntialiasLevel, 3u);
    EXPECT_EQ(s.iShadowLevel, 1u);
    EXPECT_EQ(s.iPostEffectLevel, 1u);
    EXPECT_EQ(s.iReflectionLevel, 1u);
    EXPECT_EQ(s.sWorkingDirectory, "/home/player/games");
    EXPECT_TRUE(s.bHasEnvironment);
    EXPECT_EQ(s.sEnvironment, "http://127.0.0.1/env.xml");
    EXPECT_EQ(s.iHeadless, 1);
    EXPECT_EQ(s.iFrames, 100u);
    EXPECT_EQ(s.sScreenshot, "shot.png");
    EXPECT_EQ(Parse({"G.ypk"}).iHeadless, -1);
}

TEST(PlayerOptions, HelpOnlyAsAnArgumentNotAsAValue) {
    bool helped = false;
    Parse({"--help"}, &helped);
    EXPECT_TRUE(helped);
    Parse({"-w", "800", "-?", "G.ypk"}, &helped);
    EXPECT_TRUE(helped);
    const LaunchSettings settings = Parse({"-c", "--help", "G.ypk"}, &helped);
    EXPECT_FALSE(helped);
    EXPECT_EQ(settings.sEnvironment, "--help");
}

TEST(PlayerShellSettings, TheReaderTakesLinesAsTheyAre) {
    LaunchSettings windowed;
    windowed.bFullScreen = false;
    const struct {
        const char* what;
        std::string bytes;
        LaunchSettings before;
        bool fullScreen;
        unsigned width;
        unsigned height;
    } kCases[] = {
        {"plain keys", "Fullscreen=0\nWindowResWidth=800\nWindowResHeight=600\n", {}, false, 800, 600},
        {"spaces around =", "Fullscreen = 0\nWindowResWidth = 800\n", {}, true, 0, 0},
        {"Fullscreen other than 1", "Fullscreen=2\n", {}, false, 0, 0},
        {"Fullscreen 1", "Fullscreen=1\n", windowed, true, 0, 0},
        {"width 0 and below", "WindowResWidth=0\nWindowResHeight=-3\n", {}, true, 0, 0},
        {"key after a blank line", "[Player]\n\nWindowResWidth=800\nWindowResHeight=600\n", {}, true, 0, 600},
        {"no final newline", "WindowResWidth=800\nWindowResHeight=600", {}, true, 800, 0},
        {"section and line without =", "[Display]\nWindowResWidth\nWindowResHeight=480\n", {}, true, 0, 480},
        {"carriage return", "Fullscreen=1\r\n", {}, false, 0, 0},
    };
    for (const auto& c : kCases) {
        const LaunchSettings settings = Read(c.bytes, c.before);
        EXPECT_EQ(settings.bFullScreen, c.fullScreen) << c.what;
        EXPECT_EQ(settings.iWindowWidth, c.width) << c.what;
        EXPECT_EQ(settings.iWindowHeight, c.height) << c.what;
    }
    const LaunchSettings full = Read("ResWidth=1280\nResHeight=720\n");
    EXPECT_EQ(full.iFullWidth, 1280u);
    EXPECT_EQ(full.iFullHeight, 720u);
}

TEST(PlayerShellSettings, WorkingFoldersAndLongLinesKeepEveryByte) {
    ScopedEnvironment home("HOME", "/home/player");
    EXPECT_EQ(Read("WorkingDirectory=/srv/game\n").sWorkingDirectory, "/srv/game");
    EXPECT_EQ(Read("UserWorkingDirectory=/game\n").sWorkingDirectory, "/home/player/game");
    // Lines, keys and values past the 1024 and 512 bytes of fixed buffers.
    const std::string longFolder = "/" + std::string(3000, 'w');
    EXPECT_EQ(Read("WorkingDirectory=" + longFolder + "\nWindowResWidth=640\n").sWorkingDirectory, longFolder);
    EXPECT_EQ(Read(std::string(2000, 'k') + "=v\nWindowResWidth=640\n").iWindowWidth, 640u);
    EXPECT_EQ(Parse({"-wd", longFolder, "G.ypk"}).sWorkingDirectory, longFolder);
}

TEST(PlayerShellSettings, TheFirstSettingsFileFoundIsTheOnlyOneRead) {
    TemporaryFolder folder;
    ScopedEnvironment home("HOME", (folder / "home").c_str());
    ScopedEnvironment data("XDG_DATA_HOME", (folder / "data").c_str());
    const std::string root = folder / "Resources/";
    LaunchSettings none;
    EXPECT_FALSE(ReadShellSettingsFile(root, none));
    const struct {
        const char* file;
        const char* bytes;
        unsigned width;
    } kSteps[] = {
        {"home/Documents/Quellmark/KVEClient.cfg", "WindowResWidth=200\n", 200},
        {"data/Quellmark/Player/KVEClient.cfg", "WindowResWidth=300\n", 300},
        {"Resources/KVEClient.cfg", "WindowResWidth=400\n", 400},
    };
    for (const auto& step : kSteps) {
        folder.WriteFile(step.file, step.bytes);
        LaunchSettings settings;
        EXPECT_TRUE(ReadShellSettingsFile(root, settings));
        EXPECT_EQ(settings.iWindowWidth, step.width) << step.file;
    }
}
