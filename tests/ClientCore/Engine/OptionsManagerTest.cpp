/*
 * Checks how the options manager reads its settings files, bounds the values, opens the log, and
 * combines the user's choices with those of the application and the display. Most tests write a
 * small file into a temporary folder, load it, and compare a text snapshot of all the file's
 * options, so a change to an unrelated option fails as well. Some of these options are static
 * state of the pack reader and the code signing class, and outlive any one manager; the settings
 * fixture saves and restores them. The tests with a display feed a made-up one to the kernel's
 * graphics device while the manager starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "Platform/Linux/LinuxDisplay.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ShellPrintf.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::CodeSigning;
using Velmora::EngineCore::KernelTestFixture;
using Velmora::EngineCore::Log;
using Velmora::EngineCore::PakFile;
using Velmora::EngineCore::s16;
using Velmora::EngineCore::String;
using Velmora::EngineCore::u16;
using Velmora::EngineCore::u32;
using Velmora::Platform::Linux::DisplayMode;
using Velmora::Test::LogRecorder;
using Velmora::Test::Printf;
using Velmora::Test::TemporaryFolder;

namespace {

// Maps an option's key in the settings file to its value. Whole maps are compared, so a test
// states only what should differ.
typedef std::map<std::string, std::string> OptionValues;

// Every option the settings file can reach, as text.
OptionValues ReadOptions(const OptionsManager& o) {
    // The values come from the getters, after any bounding. These managers are not started with a
    // display, so the full-screen size reads back as it was set. The plug-in switches and the
    // trust store are read from their classes and are the same whichever manager is passed.
    return {{"ResWidth", std::to_string(o.GetFullWidth())},
            {"ResHeight", std::to_string(o.GetFullHeight())},
            {"RenderLevel", std::to_string(o.GetRenderLevel())},
            {"AALevel", std::to_string(o.GetAALevel())},
            {"PostRELevel", std::to_string(o.GetPostRELevel())},
            {"ShadowLevel", std::to_string(o.GetShadowLevel())},
            {"ReflectLevel", std::to_string(o.GetReflectLevel())},
            {"SoundLevel", std::to_string(o.GetSoundLevel())},
            {"MusicLevel", std::to_string(o.GetMusicLevel())},
            {"ShowLog", std::to_string(o.GetShowLog())},
            {"EmptyCacheOnQuit", std::to_string(o.GetEmptyCacheOnQuit())},
            {"UpdatePath", o.GetUpdatePath().GetText()},
            {"AllowExperimentalRenderer", std::to_string(o.GetAllowExperimentalRenderer())},
            {"ExternalPlugins", std::to_string(PakFile::ExternalPluginsEnabled())},
            {"ExtractPlugins", std::to_string(PakFile::PluginsExtractionEnabled())},
            {"TrustedCAFile", o.GetTrustedCAFile().GetText()},
            {"PluginTrustStore", CodeSigning::GetTrustStorePath().GetText()}};
}

// Keeps the pack reader's class-wide plug-in switches and the plug-in trust store as they were.
class PluginSwitches {
public:
    PluginSwitches()
        : bExternal(PakFile::ExternalPluginsEnabled()),
          bExtract(PakFile::PluginsExtractionEnabled()),
          sTrustStore(CodeSigning::GetTrustStorePath()) {}
    // As part of the fixture this also runs after a failed assertion, so a test that stops early
    // does not pass its switches on to the next.
    ~PluginSwitches() {
        PakFile::EnableExternalPlugins(bExternal);
        PakFile::EnablePluginsExtraction(bExtract);
        CodeSigning::SetTrustStorePath(sTrustStore);
    }

private:
    bool bExternal;
    bool bExtract;
    String sTrustStore;
};

// gtest builds a new fixture for each test, so the switches are saved before the test body can
// change them.
class OptionsManagerSettings : public ::testing::Test {
protected:
    PluginSwitches oSwitches;
    TemporaryFolder oFolder;
};

TEST_F(OptionsManagerSettings, ConstructionDefaults) {
    OptionsManager options;
    EXPECT_EQ(options.GetRenderLevel(), 2);
    // The user's levels start at 0, which leaves the choice to the application. That is why the
    // effective antialiasing level below is 1, the application's own default.
    EXPECT_EQ(options.GetAALevel() + options.GetShadowLevel() + options.GetPostRELevel() + options.GetReflectLevel(),
              0);
    EXPECT_EQ(options.GetAppAALevel(), 1);
    EXPECT_EQ(options.GetMusicLevel(), 100);
    EXPECT_EQ(options.GetSoundLevel(), 100);
    EXPECT_EQ(options.GetCacheSizeInMB(), 100);
    EXPECT_EQ(options.GetDownloadChannel(), 1);
    EXPECT_EQ(options.GetServerPort(), 5354);
    EXPECT_EQ(options.GetServerIdleTime(), 5);
    EXPECT_TRUE(options.GetFullScreenAllow());
    EXPECT_FALSE(options.GetFullScreenState());
    // The low byte is the alpha, so this is opaque black.
    EXPECT_EQ(options.GetClearColor(), 0x000000FFu);
    EXPECT_FALSE(options.GetShowLog());
    EXPECT_EQ(options.GetGameOptionCount(), 0u);
    // Without a file name or pairs nothing is read.
    EXPECT_FALSE(options.LoadRegistryState(String()));
}

// Each file is read by a manager whose options were all moved off their defaults first, so that a
// replaced value shows even when it equals the default.
TEST_F(OptionsManagerSettings, OptionKeysAndTheirBounds) {
    // The starting values have to be ones the setters accept unchanged, and they differ from the
    // results listed below, so each replacement can be seen.
    const OptionValues before = {{"ResWidth", "11"},
                                 {"ResHeight", "12"},
                                 {"RenderLevel", "1"},
                                 {"AALevel", "2"},
                                 {"PostRELevel", "1"},
                                 {"ShadowLevel", "1"},
                                 {"ReflectLevel", "1"},
                                 {"SoundLevel", "7"},
                                 {"MusicLevel", "8"},
                                 {"ShowLog", "1"},
                                 {"EmptyCacheOnQuit", "1"},
                                 {"UpdatePath", "u"},
                                 {"AllowExperimentalRenderer", "1"},
                                 {"ExternalPlugins", "0"},
                                 {"ExtractPlugins", "1"},
                                 {"TrustedCAFile", "c"},
                                 {"PluginTrustStore", "s"}};
    // Levels outside their range go back to the default, not to the nearest bound: RenderLevel 7
    // and -1 both give 2, AALevel 4 gives 0. Sound and music lose their sign and stop at 100, so
    // -40 gives 40 and 250 gives 100; the lowest int, which has no positive counterpart, also
    // gives 100. A width of 70000 keeps its low 16 bits, 70000 - 65536 = 4464. With a repeated key
    // the first value counts, and keys in another letter case do not match.
    const struct {
        const char* what;
        // The single quotes are for the shell, and the doubled backslash leaves \n for printf to
        // turn into a line break.
        const char* file;  // printf arguments; null for no file at all
        // Only the options that should differ from the starting values; the others must stay as
        // they were.
        OptionValues changed;
    } cases[] = {
        {"no file", nullptr, {}},
        {"render level 7", "'RenderLevel=7\\n'", {{"RenderLevel", "2"}}},
        {"render level -1", "'RenderLevel=-1\\n'", {{"RenderLevel", "2"}}},
        {"render level 0", "'RenderLevel=0\\n'", {{"RenderLevel", "0"}}},
        {"antialiasing 4", "'AALevel=4\\n'", {{"AALevel", "0"}}},
        {"antialiasing 3", "'AALevel=3\\n'", {{"AALevel", "3"}}},
        {"effect levels 2",
         "'ShadowLevel=2\\nPostRELevel=2\\nReflectLevel=-1\\n'",
         {{"ShadowLevel", "0"}, {"PostRELevel", "0"}, {"ReflectLevel", "0"}}},
        {"sound -40, music 250", "'SoundLevel=-40\\nMusicLevel=250\\n'", {{"SoundLevel", "40"}, {"MusicLevel", "100"}}},
        {"lowest int", "'SoundLevel=-2147483648\\n'", {{"SoundLevel", "100"}}},
        {"not a number", "'MusicLevel=loud\\n'", {{"MusicLevel", "0"}}},
        {"log 0", "'ShowLog=0\\n'", {{"ShowLog", "0"}}},
        {"log empty", "'ShowLog=\\n'", {{"ShowLog", "0"}}},
        {"switches 2",
         "'EmptyCacheOnQuit=2\\nAllowExperimentalRenderer=2\\nExtractPlugins=2\\n'",
         {{"EmptyCacheOnQuit", "0"}, {"AllowExperimentalRenderer", "0"}, {"ExtractPlugins", "0"}}},
        {"external plug-ins 1", "'ExternalPlugins=1\\n'", {{"ExternalPlugins", "1"}}},
        {"full-screen size cut to 16 bits",
         "'ResWidth=70000\\nResHeight=640\\n'",
         {{"ResWidth", "4464"}, {"ResHeight", "640"}}},
        {"other case passed on", "'resWidth=640\\nRESHEIGHT=480\\n'", {}},
        {"repeated key", "'RenderLevel=0\\nAALevel=3\\nRenderLevel=1\\n'", {{"RenderLevel", "0"}, {"AALevel", "3"}}},
        {"texts",
         "'UpdatePath = /packs/updates \\nTrustedCAFile=/etc/ca.pem\\nPluginTrustStore=/home/dev/plugin-ca.pem\\n'",
         {{"UpdatePath", "/packs/updates"},
          {"TrustedCAFile", "/etc/ca.pem"},
          {"PluginTrustStore", "/home/dev/plugin-ca.pem"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsManager options;
        options.SetFullWidth(11);
        options.SetFullHeight(12);
        options.SetRenderLevel(1);
        options.SetAALevel(2);
        options.SetPostRELevel(1);
        options.SetShadowLevel(1);
        options.SetReflectLevel(1);
        options.SetSoundLevel(7);
        options.SetMusicLevel(8);
        options.SetShowLog(true);
        options.SetEmptyCacheOnQuit(true);
        options.SetUpdatePath(String("u"));
        options.SetAllowExperimentalRenderer(true);
        options.SetTrustedCAFile(String("c"));
        // The trust store and the two switches are static and still hold what the previous case's
        // file set, so they are put back for each case even though the manager is new.
        CodeSigning::SetTrustStorePath(String("s"));
        PakFile::EnableExternalPlugins(false);
        PakFile::EnablePluginsExtraction(true);
        // With the start confirmed, a later difference can only come from reading the file.
        ASSERT_EQ(ReadOptions(options), before);

        const std::string file = c.file ? Printf(oFolder, "KVEClient.cfg", c.file) : oFolder / "none.cfg";
        // A named file is read, and reported so, whatever it holds; this one is the player's own.
        options.SetOwnConfig(String(file.c_str()));
        // SetOwnConfig has already read the file, so this is a second read and has to arrive at
        // the same values. Naming the file as the player's own matters: from another file the four
        // trust keys would be ignored.
        EXPECT_TRUE(options.LoadRegistryState(String(file.c_str())));
        OptionValues expected = before;
        for (const auto& change : c.changed) expected[change.first] = change.second;
        EXPECT_EQ(ReadOptions(options), expected);
    }
}

// A settings file other than the player's own (one beside a pack) sets the other options, but never
// what the player trusts: the plug-ins' trust store and switches and the trusted authorities.
TEST_F(OptionsManagerSettings, TrustKeysComeFromThePlayersOwnSettingsOnly) {
    const std::string own = Printf(oFolder, "own.cfg",
                                   "'PluginTrustStore=/own/store.pem\\nTrustedCAFile=/own/ca.pem\\nExternalPlugins=0\\n'"
                                   "'ExtractPlugins=1\\nMusicLevel=40\\n'");
    // Each trust key contradicts the player's file, so one that slipped through would show.
    // MusicLevel is the control: its 60 proves that the file was read at all.
    const std::string beside = Printf(oFolder, "pack.cfg",
                                      "'PluginTrustStore=/pack/store.pem\\nTrustedCAFile=/pack/ca.pem\\n'"
                                      "'ExternalPlugins=1\\nExtractPlugins=0\\nMusicLevel=60\\n'");
    OptionsManager options;
    options.SetOwnConfig(String(own.c_str()));
    // No explicit load is needed before this snapshot, as SetOwnConfig reads the file itself.
    const OptionValues trusted = ReadOptions(options);
    EXPECT_EQ(trusted.at("PluginTrustStore"), "/own/store.pem");
    EXPECT_EQ(trusted.at("TrustedCAFile"), "/own/ca.pem");
    EXPECT_EQ(trusted.at("ExternalPlugins"), "0");
    EXPECT_EQ(trusted.at("ExtractPlugins"), "1");

    // The recorder starts after the player's own file was read, so it holds only what the second
    // file causes.
    LogRecorder log;
    options.SetSpecifigConfig(String(beside.c_str()));
    OptionValues expected = trusted;
    expected["MusicLevel"] = "60";
    EXPECT_EQ(ReadOptions(options), expected);
    std::vector<std::string> warnings;
    // One warning is expected for each key held back, in this order, and none for MusicLevel.
    for (const char* key : {"PluginTrustStore", "TrustedCAFile", "ExternalPlugins", "ExtractPlugins"})
        warnings.push_back("0:" + std::string(key) + " of " + beside +
                           " is not applied: only the player's own settings set it");
    EXPECT_EQ(log.Get(), warnings);
    // Read again, the player's own file still sets them.
    EXPECT_TRUE(options.LoadRegistryState(String(own.c_str())));
    // The later read also takes MusicLevel back from 60 to 40. The manager still knows which file
    // is the player's own after another one was loaded.
    expected["MusicLevel"] = "40";
    EXPECT_EQ(ReadOptions(options), expected);
}

TEST_F(OptionsManagerSettings, InputThatIsNoSettingsFileChangesNothing) {
    // Starts like an ELF program and has a null byte and bytes above 127, but no key and value
    // pair.
    const std::string binary =
        Printf(oFolder, "binary.cfg", "'\\177ELF\\002\\001\\001\\000\\000\\n\\000\\377\\376\\375\\n'");
    // One line of 1048576 characters without an equals sign, to exceed any modest line buffer.
    const std::string longLine = oFolder.WriteFile("long.cfg", std::string(1u << 20, 'x') + "\n");
    const std::string folder = oFolder / "folder.cfg";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string loop = oFolder / "loop.cfg";
    // A link to itself exists as a name but cannot be opened, since following it never reaches a
    // file.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    std::vector<std::string> files = {binary, longLine, folder, loop};
    // Without read permission; the superuser reads it all the same, so it counts only otherwise.
    const std::string locked = Printf(oFolder, "locked.cfg", "'RenderLevel=0\\n'");
    // The file holds RenderLevel=0 while the default is 2, so a read that got through would be
    // noticed.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (access(locked.c_str(), R_OK) != 0) files.push_back(locked);

    const OptionValues defaults = ReadOptions(OptionsManager());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        OptionsManager options;
        // Loads the file and stores its name, which the call with an empty name below falls back
        // on.
        options.SetSpecifigConfig(String(file.c_str()));
        EXPECT_EQ(ReadOptions(options), defaults);
        // An empty name reads the stored file again and finds no pair in it.
        EXPECT_FALSE(options.LoadRegistryState(String()));
    }
}

// The log file opens with every read, but a read that names the same log again keeps its lines.
TEST_F(OptionsManagerSettings, LogFileFollowsTheReads) {
    const std::string first = oFolder / "first.log";
    const std::string second = oFolder / "second.log";
    // The key is none of the manager's own options, so this file leaves the log switch as it is.
    const std::string plain = Printf(oFolder, "plain.cfg", "'Custom=1\\n'");
    const std::string quiet = Printf(oFolder, "quiet.cfg", "'ShowLog=0\\n'");
    const std::string loud = Printf(oFolder, "loud.cfg", "'ShowLog=5\\n'");
    {
        // The manager lives in a block of its own so that the checks after it can see what its
        // destruction does to the log.
        OptionsManager options;
        options.SetLogPath(String(first.c_str()));
        // The switch has to be on before the read, because a read opens no log while it is off.
        options.SetShowLog(true);
        // A missing file named still opens the log.
        options.SetSpecifigConfig(String((oFolder / "missing.cfg").c_str()));
        ASSERT_TRUE(options.IsLogOpen());
        Log::Message(Log::kCategoryNone, "start-up line");
        // Same path, log already open: the file is not started anew, which is why both lines are
        // found below.
        EXPECT_TRUE(options.LoadRegistryState(String(plain.c_str())));
        Log::Message(Log::kCategoryNone, "pack line");
        // The file is read while the log still has it open, so messages have to reach it without
        // waiting for it to be closed.
        std::string text = TemporaryFolder::ReadFile(first);
        EXPECT_NE(text.find("... start-up line\n"), std::string::npos) << text;
        EXPECT_NE(text.find("... pack line\n"), std::string::npos) << text;

        // Switched off, a read opens nothing and the open file stays the log's.
        options.SetLogPath(String(second.c_str()));
        // Setting the path opened nothing by itself. This read turns the switch off before the log
        // would be opened, so the second file is not even created, and messages still go to the
        // first.
        EXPECT_TRUE(options.LoadRegistryState(String(quiet.c_str())));
        EXPECT_FALSE(options.GetShowLog());
        EXPECT_NE(access(second.c_str(), F_OK), 0);
        Log::Message(Log::kCategoryNone, "still first");
        EXPECT_NE(TemporaryFolder::ReadFile(first).find("still first"), std::string::npos);

        // Switched on again, the new path replaces the old file.
        EXPECT_TRUE(options.LoadRegistryState(String(loud.c_str())));
        EXPECT_TRUE(options.GetShowLog());
        Log::Message(Log::kCategoryNone, "in second");
        EXPECT_NE(TemporaryFolder::ReadFile(second).find("in second"), std::string::npos);
        EXPECT_EQ(TemporaryFolder::ReadFile(first).find("in second"), std::string::npos);

        // A log that cannot be opened leaves the log without a file.
        options.SetLogPath(String((oFolder / "no/such/folder.log").c_str()));
        // The folder in the path does not exist, so the log cannot open. The settings were still
        // read, hence the true answer, but the second file is given up before its replacement is
        // known to work.
        EXPECT_TRUE(options.LoadRegistryState(String(loud.c_str())));
        EXPECT_FALSE(options.IsLogOpen());
        EXPECT_EQ(Log::GetOutputFile(), nullptr);
        options.SetLogPath(String(second.c_str()));
        // Opens the log at the stored path without reading any settings.
        options.OpenLog();
        EXPECT_NE(Log::GetOutputFile(), nullptr);
        Log::Message(Log::kCategoryNone, "last line");
    }
    // The manager closes its file as it goes.
    EXPECT_EQ(Log::GetOutputFile(), nullptr);
    Log::Message(Log::kCategoryNone, "after the manager");
    // Everything after the first "] " has to be the last line alone. This shows two things:
    // reopening the second file emptied it, as "in second" is gone, and the message sent after the
    // manager's end did not reach it.
    EXPECT_EQ(TemporaryFolder::ReadFile(second).substr(TemporaryFolder::ReadFile(second).find("] ")),
              "] ... last line\n");
}

TEST_F(OptionsManagerSettings, GameOptionsStaySortedAndReplace) {
    OptionsManager options;
    u32 value = 0;
    // An option that was not set is reported by the false answer.
    EXPECT_FALSE(options.GetGameOption(14, value));
    options.SetGameOption(14, 1920);
    options.SetGameOption(2, 1);
    options.SetGameOption(14, 1280);
    // Three calls leave two entries, as the second value for key 14 replaces the first. Key 2 was
    // set later but sorts to position 0, so position 1 holds key 14 with 1280.
    ASSERT_EQ(options.GetGameOptionCount(), 2u);
    EXPECT_EQ(options.GetGameOptionKeyAt(0), 2u);
    EXPECT_EQ(options.GetGameOptionValueAt(1), 1280u);
    EXPECT_TRUE(options.GetGameOption(14, value));
    EXPECT_EQ(value, 1280u);
}

// A display of one size with two refresh rates, or none at all.
class TestDisplay : public Velmora::Platform::Linux::DisplayModeSource {
public:
    // A width of 0 stands for having no display: the current mode is then refused and the list of
    // modes is empty.
    explicit TestDisplay(unsigned width) : iWidth(width) {}
    bool GetCurrentDisplayMode(DisplayMode& mode) override {
        if (iWidth == 0) return false;
        mode = Mode(60);
        return true;
    }
    std::vector<DisplayMode> GetDisplayModes() override {
        if (iWidth == 0) return {};
        // The two modes differ only in their refresh rate, so the manager has to merge them into
        // one size.
        return {Mode(60), Mode(75)};
    }

private:
    // The height is three quarters of the width, so 1280 gives 1280 by 960.
    DisplayMode Mode(unsigned rate) const { return {iWidth, iWidth * 3 / 4, 32, rate, true, false}; }
    unsigned iWidth;
};

class OptionsManagerInKernel : public KernelTestFixture {
protected:
    // A manager started with the display given.
    void Start(OptionsManager& options, TestDisplay& display) {
        // The device is given a pointer to the test's own object, so it is taken back right after
        // Init. The manager has to collect the modes during Init, as the source is gone when the
        // sizes are set later.
        Velmora::EngineCore::Kernel::GetInstance()->GetGFXDevice()->SetDisplayModeSource(&display);
        options.Init(&oEngine);
        Velmora::EngineCore::Kernel::GetInstance()->GetGFXDevice()->SetDisplayModeSource(nullptr);
    }
    // The tests do not start this engine; it is there because Init without an engine reads no
    // display.
    ClientEngine oEngine;
};

TEST_F(OptionsManagerInKernel, FullScreenSizeIsBoundedByTheDisplay) {
    // The same number is set as width and height. On the 1280 by 960 display, 1920 is cut to 1280
    // by 960, 800 fits both ways and stays, and 0 means the display's own size. Without a display
    // nothing limits the values, and 0 stays 0.
    const struct {
        unsigned display;  // width; 0 for no display
        u16 configured;
        u16 expected;
    } cases[] = {{1280, 1920, 1280}, {1280, 0, 1280}, {1280, 800, 800}, {0, 1920, 1920}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.display) + " " + std::to_string(c.configured));
        TestDisplay display(c.display);
        OptionsManager options;
        Start(options, display);
        options.SetFullWidth(c.configured);
        options.SetFullHeight(c.configured);
        EXPECT_EQ(options.GetFullWidth(), c.expected);
        EXPECT_EQ(options.GetFullHeight(), c.configured == 0 ? c.display * 3 / 4
                                           : c.display == 0  ? c.configured
                                                             : std::min<unsigned>(c.configured, c.display * 3 / 4));
        // One entry per size, whatever the refresh rates.
        EXPECT_EQ(options.GetDisplayModes().GetCount(), c.display ? 1u : 0u);
    }
}

TEST_F(OptionsManagerInKernel, InitNeedsAnEngine) {
    TestDisplay display(1280);
    OptionsManager options;
    // A display is on offer here, so the empty results below come from the missing engine alone.
    Velmora::EngineCore::Kernel::GetInstance()->GetGFXDevice()->SetDisplayModeSource(&display);
    options.Init(nullptr);
    Velmora::EngineCore::Kernel::GetInstance()->GetGFXDevice()->SetDisplayModeSource(nullptr);
    EXPECT_EQ(options.GetCurrentDisplayMode().iWidth, 0);
    EXPECT_EQ(options.GetDisplayModes().GetCount(), 0u);
}

TEST(OptionsManagerLevels, RenderLevelUnderTheForcedModes) {
    // Failsafe mode caps the level at 1 and does not raise a 0. Software rendering gives 0
    // whatever the level, and wins when both are forced.
    const struct {
        int level;
        bool failsafe;
        bool software;
        int expected;
    } cases[] = {{2, false, false, 2}, {2, true, false, 1}, {1, true, false, 1},
                 {0, true, false, 0},  {2, false, true, 0}, {1, true, true, 0}};
    for (const auto& c : cases) {
        OptionsManager options;
        options.SetRenderLevel(c.level);
        options.SetForceFailsafe(c.failsafe);
        options.SetForceSoftRender(c.software);
        EXPECT_EQ(options.GetRenderLevel(), c.expected) << c.level << c.failsafe << c.software;
    }
}

TEST(OptionsManagerLevels, UserLevelsBeforeTheApplications) {
    // A user level other than 0 wins, and 0 leaves the choice to the application. Antialiasing has
    // one exception: an application level of -1 gives 1 even when the user chose 3, and logs why.
    const struct {
        int user;
        int application;
        int expected;
        bool logged;
    } cases[] = {{0, 3, 3, false}, {2, 3, 2, false}, {0, -1, 1, true}, {3, -1, 1, true}, {0, 0, 0, false}};
    const std::string message = "0:Antialias disabled to enable Post Render Effects based on Zbuffer.";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + std::to_string(c.application));
        // A new recorder for each case, so that the message count starts from nothing.
        LogRecorder log;
        OptionsManager options;
        options.SetAALevel(c.user);
        options.SetAppAALevel(static_cast<s16>(c.application));
        EXPECT_EQ(options.GetAppAALevel(), c.expected);
        // Asked a second time on purpose: the message is logged on every call, not just the first,
        // so two are expected.
        EXPECT_EQ(options.GetAppAALevel(), c.expected);
        EXPECT_EQ(log.Get(), std::vector<std::string>(c.logged ? 2 : 0, message));

        options.SetShadowLevel(c.user);
        options.SetAppShadowLevel(c.application);
        options.SetPostRELevel(c.user);
        options.SetAppPostRELevel(c.application);
        options.SetReflectLevel(c.user);
        options.SetAppReflectLevel(c.application);
        // For these three levels -1 has no special meaning: it is passed on when the user's level
        // is 0, and a user level of 3 beats it.
        const int effective = c.user != 0 ? c.user : c.application;
        EXPECT_EQ(options.GetAppShadowLevel(), effective);
        EXPECT_EQ(options.GetAppPostRELevel(), effective);
        EXPECT_EQ(options.GetAppReflectLevel(), effective);
    }
}

TEST(OptionsManagerLevels, ClearColourKeepsItsAlphaAndFullScreenNeedsLeaveToBeOn) {
    OptionsManager options;
    options.SetClearColor(0x12, 0x34, 0x56);
    // The three parts fill the upper bytes from red down, and the low byte stays FF.
    EXPECT_EQ(options.GetClearColor(), 0x123456FFu);
    options.SetFullScreenState(true);
    EXPECT_TRUE(options.GetFullScreenState());
    // Withdrawing the permission is enough for the state to read as off, although nobody switched
    // it off.
    options.SetAllowFullScreen(false);
    EXPECT_FALSE(options.GetFullScreenState());
}

}  // namespace
