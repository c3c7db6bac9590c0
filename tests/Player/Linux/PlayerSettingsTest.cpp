// The player's launch settings: command lines with each option's value after '=' or as the next
// argument and the pack last, and the shell's reader of "KVEClient.cfg".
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

// What a stream received.
std::string Contents(std::FILE* stream) {
    // The stream was just written, so its position is at the end; C also requires a repositioning
    // call between writing and reading the same stream. The byte is held in an int so that 0xFF
    // stays distinct from EOF.
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(static_cast<char>(c));
    return text;
}

// Runs ParseOptions for command lines that are expected to be accepted. Both output streams are
// temporary files, so nothing reaches the test's own output and the error stream can be checked to
// be empty. The checks are non-fatal, because a function returning a value cannot use ASSERT; the
// settings come back even after a failure. Lines that must be refused call ParseOptions directly
// instead.
LaunchSettings Parse(const std::vector<std::string>& arguments, bool* helped = nullptr) {
    LaunchSettings settings;
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    const ParseResult result = ParseOptions(arguments, settings, out, errors);
    EXPECT_NE(result, kParseBadValue);
    EXPECT_EQ(Contents(errors), "");
    std::fclose(out);
    std::fclose(errors);
    // Written on each call that passes the pointer, true or false, so a test can reuse one
    // variable without resetting it.
    if (helped) *helped = result == kParseHelp;
    return settings;
}

// Every setting in one line, to compare two runs' settings.
std::string Describe(const LaunchSettings& s) {
    // The switches convert to 0 or 1 here. iMode and iHeadless are appended separately below
    // because they are signed: iHeadless is -1 when not given. A setting left out of this text
    // would make two differing runs compare equal, so a new field of LaunchSettings has to be
    // added here too.
    const unsigned numbers[] = {s.iWindowWidth,     s.iWindowHeight,   s.iFullWidth,   s.iFullHeight,
                                s.iFailSafeLevel,   s.iAntialiasLevel, s.iShadowLevel, s.iPostEffectLevel,
                                s.iReflectionLevel, s.iFrames,         s.bFullScreen,  s.bHasEnvironment};
    std::string text;
    for (unsigned number : numbers) text += std::to_string(number) + " ";
    return text + std::to_string(s.iMode) + " " + std::to_string(s.iHeadless) + " [" + s.sWorkingDirectory + "] [" +
           s.sEnvironment + "] [" + s.sPackPath + "] [" + s.sScreenshot + "]";
}

// Writes the bytes to a real file and lets ReadShellSettings change a copy of the given settings.
// A key missing from the file therefore leaves the caller's starting value in the result, which is
// how the tests tell "not set" from "set to the default".
LaunchSettings Read(const std::string& bytes, LaunchSettings settings = LaunchSettings()) {
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("KVEClient.cfg", bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    // EXPECT_NE only records the failure and goes on, so a null stream has to be stopped here
    // before it reaches the reader.
    if (!file) return settings;
    ReadShellSettings(file, settings);
    std::fclose(file);
    return settings;
}

}  // namespace

// Arguments are consumed from the front: an option with '=' alone, anything else together with its
// successor, and what is left as the last single argument is the pack or a mode. So "-w 800 -o"
// takes the pair, leaves "-o" and gives the options mode, while "-o Game.ypk" is one pair, leaves
// nothing and gives an empty pack in play mode. Note that "-h" is the height, not help.
TEST(PlayerOptions, PairsComeFirstAndTheLastArgumentIsThePackOrAMode) {
    const struct {
        std::vector<std::string> arguments;
        std::string pack;
        int mode;
        // Width and height are 0 where the command line sets none, which is also their default.
        unsigned width;
        unsigned height;
    } kCases[] = {
        {{"Game.ypk"}, "Game.ypk", kModePlay, 0, 0},
        {{"-w", "800", "--height", "600", "Game.ypk"}, "Game.ypk", kModePlay, 800, 600},
        // Not last: the pack goes with the option after it, whose value is then the pack.
        {{"Game.ypk", "-w", "800"}, "800", kModePlay, 0, 0},
        // The value after '=' in the same argument.
        {{"-w=800", "Game.ypk"}, "Game.ypk", kModePlay, 800, 0},
        {{"--width=800", "-h", "600", "Game.ypk"}, "Game.ypk", kModePlay, 800, 600},
        {{"-w=800", "-o"}, "", kModeOptions, 800, 0},
        // An unknown option with '=' goes alone; without it, it takes the next argument along.
        {{"--nosuch=1", "Game.ypk"}, "Game.ypk", kModePlay, 0, 0},
        {{"--nosuch", "1", "Game.ypk"}, "Game.ypk", kModePlay, 0, 0},
        // A pack's name may hold '='.
        {{"-h=600", "a=b.ypk"}, "a=b.ypk", kModePlay, 0, 600},
        {{"-o", "Game.ypk"}, "", kModePlay, 0, 0},
        {{"Game.ypk", "-o"}, "", kModePlay, 0, 0},
        {{"-w", "800", "-o"}, "", kModeOptions, 800, 0},
        {{"--options"}, "", kModeOptions, 0, 0},
        {{"--about"}, "", kModeAbout, 0, 0},
    };
    for (const auto& c : kCases) {
        const LaunchSettings settings = Parse(c.arguments);
        std::string line;
        // Rebuilds the command line for the failure message, since the table's cases have no
        // names.
        for (const std::string& argument : c.arguments) line += argument + " ";
        EXPECT_EQ(settings.sPackPath, c.pack) << line;
        EXPECT_EQ(settings.iMode, c.mode) << line;
        EXPECT_EQ(settings.iWindowWidth, c.width) << line;
        EXPECT_EQ(settings.iWindowHeight, c.height) << line;
    }
}

// Mixes short and long names in one command line, so a pair that consumed too much or too little
// would shift the ones after it. The values differ from the defaults: full screen, for instance,
// is on unless "-f 0" turns it off.
TEST(PlayerOptions, EveryOptionSetsItsSetting) {
    // The folder given with "-uwd" is appended to HOME, so HOME is fixed here: "/home/player" and
    // "/games" give "/home/player/games".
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
    // Without the option the value is -1, which keeps "not given" apart from an explicit 0.
    EXPECT_EQ(Parse({"G.ypk"}).iHeadless, -1);
}

// Ties the help text to the parser. Each form is first looked up in the printed help and then
// parsed, so changing an option's name or its help line in one place only fails here.
TEST(PlayerOptions, TheFormsTheHelpShowsWork) {
    const std::string help = GetHelpText();
    const auto shown = [&help](const std::string& text) { return help.find(text) != std::string::npos; };
    // The two examples, as printed.
    ASSERT_TRUE(shown("KVEEngine -w=800 -h=600 -f=0 Demo-1.0.ypk"));
    // The arguments repeat the printed example word for word, split at the spaces as a shell would
    // do it; the two have to be changed together.
    LaunchSettings first = Parse({"-w=800", "-h=600", "-f=0", "Demo-1.0.ypk"});
    EXPECT_EQ(first.iWindowWidth, 800u);
    EXPECT_EQ(first.iWindowHeight, 600u);
    EXPECT_FALSE(first.bFullScreen);
    EXPECT_EQ(first.sPackPath, "Demo-1.0.ypk");
    ASSERT_TRUE(shown("--config=http://127.0.0.1/Demo-2.0.xml --width=800 --height=600 --fullscreen=0 Demo-2.0.ypk"));
    LaunchSettings second = Parse(
        {"--config=http://127.0.0.1/Demo-2.0.xml", "--width=800", "--height=600", "--fullscreen=0", "Demo-2.0.ypk"});
    EXPECT_EQ(second.sEnvironment, "http://127.0.0.1/Demo-2.0.xml");
    EXPECT_EQ(second.iWindowWidth, 800u);
    EXPECT_EQ(second.iWindowHeight, 600u);
    EXPECT_FALSE(second.bFullScreen);
    EXPECT_EQ(second.sPackPath, "Demo-2.0.ypk");
    // Every option block's forms, each with '=' and as a pair, set the same as the other form and
    // change the settings.
    const struct {
        // The exact text of the option's line in the help, so spacing and the range shown count as
        // well. Case matters in the names: "-F" is the fail-safe level, "-f" the full-screen
        // switch.
        const char* shownForms;
        std::vector<std::string> names;
        // Has to differ from the option's default, or the comparison with the unchanged settings
        // below fails.
        const char* value;
    } kOptions[] = {
        {"-c=PATH/URL, --server=PATH/URL", {"-c", "--server"}, "env.xml"},
        {"-F=0-1, --forcefailsafe=0-1", {"-F", "--forcefailsafe"}, "1"},
        {"-a=0-3, --appaalevel=0-3", {"-a", "--appaalevel"}, "3"},
        {"-s=0-1, --appshadowlevel=0-1", {"-s", "--appshadowlevel"}, "1"},
        {"-p=0-1, --apppostrelevel=0-1", {"-p", "--apppostrelevel"}, "1"},
        {"-r=0-1, --appreflectlevel=0-1", {"-r", "--appreflectlevel"}, "1"},
        {"--headless=0-1", {"--headless"}, "1"},
        {"--frames=NUM", {"--frames"}, "5"},
        {"--screenshot=FILE.png", {"--screenshot"}, "shot.png"},
    };
    // The baseline uses the same pack as the runs below, so any difference in the description
    // comes from the option alone.
    const std::string unchanged = Describe(Parse({"G.ypk"}));
    for (const auto& option : kOptions) {
        EXPECT_TRUE(shown(option.shownForms)) << option.shownForms;
        for (const std::string& name : option.names) {
            // Comparing whole descriptions rather than one field also catches an option that
            // changes a setting it should not, if only one of its two forms does so.
            const std::string joined = Describe(Parse({name + "=" + option.value, "G.ypk"}));
            EXPECT_EQ(joined, Describe(Parse({name, option.value, "G.ypk"}))) << name;
            EXPECT_NE(joined, unchanged) << name;
        }
    }
}

// The options this player adds and the sizes take a number in range, or end the run with one line
// naming the value; the levels keep the C library's reading.
TEST(PlayerOptions, AValueThatIsNotANumberInRangeIsRefused) {
    // Values just past a limit stand beside malformed ones: 4294967296 is one more than a 32-bit
    // unsigned holds, and 16385 one more than the largest size. " 5", "+5" and "-1" are forms that
    // strtoul would accept, and "5x" or "1e3" are ones it would read up to the first odd
    // character; here the whole value must be digits. "--screenshot" takes a name, and is refused
    // only for being empty.
    const struct {
        const char* option;
        const char* value;
    } kRefused[] = {
        {"--frames", "abc"},   {"--frames", "-1"},    {"--frames", "4294967296"}, {"--frames", ""},
        {"--frames", "5x"},    {"--frames", " 5"},    {"--frames", "+5"},         {"--headless", "yes"},
        {"--headless", "2"},   {"--headless", "-1"},  {"-w", "70000"},            {"-w", "abc"},
        {"--width", "16385"},  {"-h", "-5"},          {"--height", "600px"},      {"-fw", "1e3"},
        {"--fullwidth", "0x10"}, {"-fh", "99999999999999999999"}, {"--fullheight", ""}, {"--screenshot", ""},
    };
    for (const auto& c : kRefused) {
        // The pair form puts a good "-f 0" in front, so the refusal is also seen when it is not
        // the first option; the joined form starts with the bad one.
        for (const bool joined : {false, true}) {
            const std::vector<std::string> arguments =
                joined ? std::vector<std::string>{std::string(c.option) + "=" + c.value, "G.ypk"}
                       : std::vector<std::string>{"-f", "0", c.option, c.value, "G.ypk"};
            std::string line;
            for (const std::string& argument : arguments) line += "[" + argument + "] ";
            SCOPED_TRACE(line);
            LaunchSettings settings;
            std::FILE* out = std::tmpfile();
            std::FILE* errors = std::tmpfile();
            EXPECT_EQ(ParseOptions(arguments, settings, out, errors), kParseBadValue);
            // The message names the option as it was typed, short or long, without the '=':
            // "-w=abc" and "-w abc" both give "KVEEngine: bad value 'abc' for -w". Nothing goes to
            // the normal output.
            EXPECT_EQ(Contents(errors), std::string("KVEEngine: bad value '") + c.value + "' for " + c.option + "\n");
            EXPECT_EQ(Contents(out), "");
            std::fclose(out);
            std::fclose(errors);
        }
    }
    // The ends of each range.
    const LaunchSettings low = Parse({"--frames", "0", "--headless", "0", "-w", "0", "-h", "0", "G.ypk"});
    // Zero frames and zero sizes equal the defaults, so the two descriptions match. "--headless 0"
    // has to be on both sides because its default is -1, not 0.
    EXPECT_EQ(Describe(low), Describe(Parse({"--headless", "0", "G.ypk"})));
    const LaunchSettings high = Parse({"--frames", "4294967295", "--headless", "1", "-w", "16384", "--height", "16384",
                                       "-fw", "16384", "-fh", "16384", "G.ypk"});
    EXPECT_EQ(high.iFrames, 4294967295u);
    EXPECT_EQ(high.iHeadless, 1);
    // Four sizes at the limit of 16384 add up to 65536.
    EXPECT_EQ(high.iWindowWidth + high.iWindowHeight + high.iFullWidth + high.iFullHeight, 4u * 16384);
    // The levels and the full-screen switch read as the C library reads them.
    const LaunchSettings levels = Parse({"-a", "three", "-s", "1x", "-f", "yes", "G.ypk"});
    EXPECT_EQ(levels.iAntialiasLevel, 0u);
    EXPECT_EQ(levels.iShadowLevel, 1u);
    EXPECT_FALSE(levels.bFullScreen);
}

// Help counts only where an option is expected. After the complete pair "-w 800" the "-?" is in
// that place; in "-c --help" the second word has already been taken as the value of "-c", so it
// becomes the environment's path.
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

TEST(PlayerShellSettings, TheReaderTakesEveryLineAsTheClientDoes) {
    // Full screen is on by default, so cases that expect "Fullscreen=1" to switch it on must start
    // from off. The empty file starts from the same settings to show that reading nothing resets
    // nothing.
    LaunchSettings windowed;
    windowed.bFullScreen = false;
    // Spaces and tabs around keys and values are dropped, and so is a CR before the line's end or
    // the file's end. Sections, blank lines and lines without '=' are passed over without ending
    // the read. A size of 0 or below leaves 0, and any "Fullscreen" value other than 1 means
    // windowed.
    const struct {
        const char* what;
        std::string bytes;
        LaunchSettings before;
        bool fullScreen;
        unsigned width;
        unsigned height;
    } kCases[] = {
        {"plain keys", "Fullscreen=0\nWindowResWidth=800\nWindowResHeight=600\n", {}, false, 800, 600},
        {"spaces around =", "Fullscreen = 0\nWindowResWidth = 800\n\tWindowResHeight\t=\t600 \n", {}, false, 800, 600},
        {"Fullscreen other than 1", "Fullscreen=2\n", {}, false, 0, 0},
        {"Fullscreen 1", "Fullscreen=1\n", windowed, true, 0, 0},
        {"width 0 and below", "WindowResWidth=0\nWindowResHeight=-3\n", {}, true, 0, 0},
        {"keys after blank lines", "[Player]\n\nWindowResWidth=800\n \n\nWindowResHeight=600\n", {}, true, 800, 600},
        {"no final newline", "WindowResWidth=800\nFullscreen=0", {}, false, 800, 0},
        {"section and line without =", "[Display]\nWindowResWidth\nWindowResHeight=480\n", {}, true, 0, 480},
        {"CR LF", "WindowResWidth=800\r\nFullscreen=1\r\n", windowed, true, 800, 0},
        {"CR LF, no final newline", "Fullscreen=0\r\nWindowResHeight=600\r", {}, false, 0, 600},
        {"empty file", "", windowed, false, 0, 0},
    };
    for (const auto& c : kCases) {
        const LaunchSettings settings = Read(c.bytes, c.before);
        EXPECT_EQ(settings.bFullScreen, c.fullScreen) << c.what;
        EXPECT_EQ(settings.iWindowWidth, c.width) << c.what;
        EXPECT_EQ(settings.iWindowHeight, c.height) << c.what;
    }
    // The keys without "Window" are the full-screen size, kept in separate fields from the
    // window's.
    const LaunchSettings full = Read("ResWidth=1280\nResHeight=720\n");
    EXPECT_EQ(full.iFullWidth, 1280u);
    EXPECT_EQ(full.iFullHeight, 720u);
}

// The two folder keys differ in their base: "WorkingDirectory" is taken as it stands, while
// "UserWorkingDirectory" is appended to HOME.
TEST(PlayerShellSettings, WorkingFoldersAndLongLinesKeepEveryByte) {
    ScopedEnvironment home("HOME", "/home/player");
    EXPECT_EQ(Read("WorkingDirectory=/srv/game\n").sWorkingDirectory, "/srv/game");
    EXPECT_EQ(Read("UserWorkingDirectory=/game\n").sWorkingDirectory, "/home/player/game");
    // Lines, keys and values past the 1024 and 512 bytes of fixed buffers.
    const std::string longFolder = "/" + std::string(3000, 'w');
    EXPECT_EQ(Read("WorkingDirectory=" + longFolder + "\nWindowResWidth=640\n").sWorkingDirectory, longFolder);
    // The overlong line has an unknown key, so what counts is the line after it: the reader must
    // find that line's start correctly for the width to become 640.
    EXPECT_EQ(Read(std::string(2000, 'k') + "=v\nWindowResWidth=640\n").iWindowWidth, 640u);
    EXPECT_EQ(Parse({"-wd", longFolder, "G.ypk"}).sWorkingDirectory, longFolder);
}

// Files are added from the lowest priority to the highest and the earlier ones stay in place, so
// each new width proves that the newest file is looked for before the others. In the opposite
// order the first file would win at each step. The resulting search order is the resource folder,
// the data folder, then the documents folder.
TEST(PlayerShellSettings, TheFirstSettingsFileFoundIsTheOnlyOneRead) {
    TemporaryFolder folder;
    // Both variables point into the temporary folder, so settings files of the user running the
    // tests cannot be found.
    ScopedEnvironment home("HOME", (folder / "home").c_str());
    ScopedEnvironment data("XDG_DATA_HOME", (folder / "data").c_str());
    const std::string root = folder / "Resources/";
    LaunchSettings none;
    // With no file in any of the places the function returns false.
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
        // Fresh settings for each step, so a width from the step before cannot pass for this
        // one's.
        LaunchSettings settings;
        EXPECT_TRUE(ReadShellSettingsFile(root, settings));
        EXPECT_EQ(settings.iWindowWidth, step.width) << step.file;
    }
}
