// Signed native plug-ins end to end: a plug-in folder signed and laid out as a pack leaves it
// (and a real pack that lays it out), the game registering it, scripts calling its package, its
// audio back end on the sound device, the events it hears over a run, the interface version
// gates, and the folders the game refuses.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/data/plugins/GamePlugin.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PluginSigning.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::ScopedEnvironment;
using Test::TemporaryFolder;
using Test::TestSigner;
// The plug-in's record file split into lines, in the order written. Tests compare whole lists, so
// an extra, missing or misplaced call fails them.
typedef std::vector<std::string> PluginLines;

// The plug-in libraries the loader holds, opened from checked images.
int OpenPluginImageCount() {
    int count = 0;
    // The walk takes a C function pointer, so the lambda captures nothing and reaches the counter
    // through the data argument.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The prefix is 14 characters long and the compare stops there, so the descriptor
            // number after it does not matter. The name is tested for null first. Returning 0
            // below lets the walk go on to the next library.
            if (info->dlpi_name && std::strncmp(info->dlpi_name, "/proc/self/fd/", 14) == 0) ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

// The plug-in folder Plugins/Echo/ of the game plug-in, signed by the test leaf.
struct PluginFolder : Velmora::Test::PluginFolderFiles {
    // These are the values that register cleanly. sLibrary is the built file the content comes
    // from, while sLibraryName is the name that file gets inside the plug-in folder. The
    // certificate and signer keep the defaults of the base.
    PluginFolder() {
        sName = "Echo";
        sDisplayName = "Echo Plug-in";
        sLibrary = VELMORA_GAME_TEST_PLUGIN_LIBRARY;
        sLibraryName = "libEcho.so";
    }
};

// The plain folder with one field changed.
PluginFolder Changed(std::string PluginFolder::*field, const std::string& value) {
    // Taking a pointer to member lets a table of cases name the one field that differs, so each
    // refusal can be put down to that field alone.
    PluginFolder folder;
    folder.*field = value;
    return folder;
}

// The plain folder with the certificate name.pem, signed with its key.
PluginFolder SignedBy(const std::string& name) {
    PluginFolder folder;
    // Both fields change together so that the signature still matches the certificate. Changing
    // sSigner alone gives a signature made with a key that does not belong to the certificate.
    folder.sCertificate = folder.sSigner = name;
    return folder;
}

// Must stay equal to sDisplayName in PluginFolder. The game lists the plug-in and words some of
// its messages with this name, not with the folder name Echo that it is asked for.
const std::string kDisplayName = "Echo Plug-in";

// Builds the line expected in the record for one event, padded to eight upper-case hex digits:
// 0x12345678 gives "event 12345678". That is 14 characters, well inside the buffer.
std::string Event(u32 event) {
    char text[32];
    std::snprintf(text, sizeof(text), "event %08X", event);
    return text;
}

// Each test starts with a trust store that accepts the test leaf and a fresh record path. The
// plug-in reports what it hears through a file named by an environment variable, and tests read it
// back with TakeRecord. The trust store path and the variable are shared by the whole process, so
// TearDown puts both back.
class GamePluginsTest : public Velmora::Test::ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str()));
        sRecord = oFolder / "plugin-record.txt";
        // The path is kept in sRecord as well, because TakeRecord reads and removes the same file
        // that the plug-in writes.
        pRecordPath.reset(new ScopedEnvironment(VELMORA_GAME_PLUGIN_LOG, sRecord.c_str()));
    }
    void TearDown() override {
        pRecordPath.reset();
        CodeSigning::SetTrustStorePath(String());
        ScriptHarness::TearDown();
        // Counted after the base has torn down, so a library that outlives that step fails the
        // test that loaded it.
        EXPECT_EQ(OpenPluginImageCount(), 0);
    }

    Game* GetGame() const { return Kernel::GetInstance()->GetCurrentGame(); }
    // The line the plug-in writes when it is told its contents folder. The slash operator binds
    // tighter than the plus, so the path is joined first and the word "contents " is put in front
    // of the result.
    std::string Contents(const std::string& name = "Echo") const {
        return "contents " + oFolder / ("Plugins/" + name + "/Contents");
    }
    // The library name is joined on as it stands, without resolving "..", because the game's
    // warnings are compared with this exact text.
    std::string LibraryPath(const PluginFolder& folder) const {
        return oFolder / ("Plugins/" + folder.sName + "/Contents/Linux/" + folder.sLibraryName);
    }

    // The variant is true for files written straight to disk by LayOut and false for entries that
    // are handed to the pack writer.
    std::vector<Velmora::Test::TestEntry> PluginEntries(const PluginFolder& folder, bool variant) const {
        return oSigner.PluginFolderEntries(folder, variant);
    }
    // Writes the folder under the game's plug-ins folder, as a pack lays it out.
    void LayOut(const PluginFolder& folder) {
        // Nothing is removed first. A test that lays out several folders in turn writes each one
        // over what the last one left.
        for (const Velmora::Test::TestEntry& entry : PluginEntries(folder, true))
            oFolder.WriteFile(entry.sName, entry.sContent);
    }
    // The plug-in's lines since the last call.
    PluginLines TakeRecord() {
        std::istringstream text(TemporaryFolder::ReadFile(sRecord));
        // Removing the file is what makes the next call return newer lines only. The plug-in
        // therefore has to open it by name again for later lines. If nothing was written since,
        // the list comes back empty.
        std::remove(sRecord.c_str());
        PluginLines lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // How many warnings hold the text.
    size_t WarningCount(const std::string& text) const {
        size_t count = 0;
        // Adds one for each warning that contains the text, however often the text occurs within
        // it.
        for (const std::string& warning : Warnings()) count += warning.find(text) != std::string::npos;
        return count;
    }
    bool Warned(const std::string& text) const { return WarningCount(text) > 0; }
    // What a plug-in of the current interface version hears as it registers.
    PluginLines Registration(const std::string& name = "Echo") const {
        // The order is part of the expectation. Element 1 is the contents folder, and the pack
        // test replaces it by that index, so keep it there.
        return {"GetPlugin",       Contents(name),
                "SetJavaVM null",  "SetDirect3DDevice null",
                "SetXAudio2 null", "SetNaClModuleInstance null",
                "activate"};
    }

    // Holds the test certificates. It signs the folders that are laid out and supplies the path of
    // store.pem.
    TestSigner oSigner{VELMORA_TEST_CERTIFICATES};
    std::string sRecord;
    // A pointer, so that TearDown can end the variable's scope before the base tears down and not
    // only when the fixture is destroyed.
    std::unique_ptr<ScopedEnvironment> pRecordPath;
};

TEST_F(GamePluginsTest, ScriptsCallThePackageAndReadItsConstantsAndTheBackEndReachesTheSoundDevice) {
    LayOut(PluginFolder());
    Game* game = GetGame();
    ASSERT_TRUE(game->RegisterNativePlugin(String("Echo")));
    // Besides checking the calls, this empties the record, so the later checks in this test see
    // only what happened after registration.
    EXPECT_EQ(TakeRecord(), Registration());
    ASSERT_EQ(game->GetNativePluginCount(), 1u);
    EXPECT_STREQ(game->GetNativePluginAt(0).sName.GetText(), kDisplayName.c_str());
    EXPECT_EQ(OpenPluginImageCount(), 1);
    SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->GetAudioBackendCount(), 1u);
    EXPECT_STREQ(sound->GetAudioBackendNameAt(0), "echo-audio");

    ASSERT_EQ(Stack()->GetNativePluginFunctionCount(), 1u);
    // Function 0 is the one function the stack has, so the call by index reaches echo.add too. It
    // adds 1 and the string '2' to give 3, while the call by name gives 2 + 3.5 = 5.5. The two
    // constants supply 42 and hello.
    EXPECT_EQ(Run("trace = echo.add ( 2, 3.5 ) .. ' ' .. ai.callNativePluginFunction ( 0, 1, '2' ) .. ' ' .. "
                  "echo.kAnswer .. ' ' .. echo.kGreeting"),
              "5.5 3 42 hello");

    // Asked again, the plug-in is there already: nothing is opened or called.
    EXPECT_TRUE(game->RegisterNativePlugin(String("Echo")));
    EXPECT_EQ(OpenPluginImageCount(), 1);
    EXPECT_EQ(TakeRecord(), PluginLines());

    // The plug-in hears deactivate before its library goes. The game, the sound device and the
    // script stack must each drop to zero entries, since an entry left behind would refer to code
    // that is no longer loaded.
    game->UnregisterAllNativePlugins();
    EXPECT_EQ(TakeRecord(), PluginLines({"deactivate", "unloaded"}));
    EXPECT_EQ(game->GetNativePluginCount(), 0u);
    EXPECT_EQ(sound->GetAudioBackendCount(), 0u);
    EXPECT_EQ(Stack()->GetNativePluginFunctionCount(), 0u);
}

TEST_F(GamePluginsTest, APackLaysThePluginOutWhereTheGameFindsIt) {
    const std::string pack = oFolder.WriteFile(
        "Echo.ypk",
        Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), PluginEntries(PluginFolder(), false)));
    const std::string target = oFolder / "extracted/";
    // Goes in as the folder to extract to and comes back as the plug-ins folder below it, here
    // target followed by "Plugins/". The trailing slash of target matters for that comparison.
    String pluginDir(target.c_str());
    PakFile pak;
    ASSERT_TRUE(pak.LoadPakFile(String(pack.c_str()), false, nullptr, String("gam"), 0, false, &pluginDir));
    EXPECT_EQ(pluginDir.GetText(), target + "Plugins/");
    Game* game = GetGame();
    // Has to come before the registration, because the game looks up the name Echo below this
    // folder.
    game->SetPluginsFolder(pluginDir);
    ASSERT_TRUE(game->RegisterNativePlugin(String("Echo")));
    PluginLines expected = Registration();
    // Contents() builds its path below the test folder itself, so the line is replaced by one
    // below the extraction folder.
    expected[1] = "contents " + target + "Plugins/Echo/Contents";
    EXPECT_EQ(TakeRecord(), expected);
    EXPECT_EQ(Run("trace = echo.add ( 20, 22 )"), "42");
    game->UnregisterAllNativePlugins();
    EXPECT_EQ(TakeRecord(), PluginLines({"deactivate", "unloaded"}));
}

TEST_F(GamePluginsTest, ThePluginHearsTheEightEventsOfARunInOrder) {
    Kernel* kernel = Kernel::GetInstance();
    GFXDevice* device = kernel->GetGFXDevice();
    // Gives the kernel a 64 by 32 main render target to draw to, which the call to Render further
    // down uses.
    ASSERT_TRUE(device->Init(0, 0, 64, 32, false, true, 0, false, nullptr, false, false, false, false));
    kernel->SetMainRenderTarget(device->GetMainRenderTarget());
    LayOut(PluginFolder());
    Game* game = GetGame();
    // Only a reference is added here. Run then registers the plug-in, which is why the
    // registration lines come before the run event in the record.
    game->AddNativePluginReference(String("Echo"));
    ASSERT_TRUE(game->Run());
    ASSERT_TRUE(game->RunOneFrame());
    kernel->Render(false);
    game->Pause();
    game->Resume();
    ASSERT_TRUE(game->RunOneFrame());
    // This number is not among the expected events. The game accepts the call, and the plug-in
    // must not hear of it.
    game->SendPluginEvent(0x12345678u);
    game->Stop();
    PluginLines expected = Registration();
    // Ten entries but eight different events: the two frames give a start and an end each, while
    // the single call to Render gives one render pair, placed between them.
    for (u32 event : {KVEX::Plugin::kEventGameRun, KVEX::Plugin::kEventFrameStart, KVEX::Plugin::kEventFrameEnd,
                      KVEX::Plugin::kEventRenderStart, KVEX::Plugin::kEventRenderEnd, KVEX::Plugin::kEventGamePause,
                      KVEX::Plugin::kEventGameResume, KVEX::Plugin::kEventFrameStart, KVEX::Plugin::kEventFrameEnd,
                      KVEX::Plugin::kEventGameStop})
        expected.push_back(Event(event));
    // Stopping resets the game, which forgets its plug-ins.
    expected.push_back("deactivate");
    expected.push_back("unloaded");
    EXPECT_EQ(TakeRecord(), expected);
    EXPECT_FALSE(Warned("Could not register all referenced native plugins !"));
    // Undoes the setting made at the top of the test, so the kernel does not go into teardown with
    // the device's target.
    kernel->SetMainRenderTarget(nullptr);
}

TEST_F(GamePluginsTest, ARunWithoutTrustStoreSaysSoOnceForEachPlugin) {
    LayOut(PluginFolder());
    // Takes away the store that SetUp set. TearDown clears the path as well, so nothing has to be
    // restored here.
    CodeSigning::SetTrustStorePath(String());
    Game* game = GetGame();
    game->AddNativePluginReference(String("Echo"));
    // A referenced plug-in that cannot be loaded does not stop the run. It shows in the count of
    // zero and in the warning below.
    ASSERT_TRUE(game->Run());
    EXPECT_EQ(game->GetNativePluginCount(), 0u);
    EXPECT_EQ(WarningCount("PluginTrustStore is not set: native plug-ins are not loaded (Echo)"), 1u)
        << ::testing::PrintToString(Warnings());
    game->Stop();
}

TEST_F(GamePluginsTest, InterfaceVersionsGateTheCallsEventsAndBackEnds) {
    struct Case {
        // The interface version the plug-in is made to report, as hex text passed through the
        // environment.
        const char* szVersion;
        PluginLines aCalls;  // after GetPlugin and the contents folder
        bool bHearsAndPlays;
        bool bNewerWarning;
    };
    // Each row shows what a version adds. 01090005 gets no further calls, 01090008 gets the first
    // setter, and 010900FF gets two more and the events. 01090200 adds the last setter and
    // activate. 01090201 behaves the same but draws the newer-version warning. The rows show on
    // which side of a gate a version falls, not the exact value where the gate lies.
    const Case cases[] = {
        {"01090005", {}, false, false},
        {"01090008", {"SetJavaVM null"}, false, false},
        {"010900FF", {"SetJavaVM null", "SetDirect3DDevice null", "SetXAudio2 null"}, true, false},
        {"01090200",
         {"SetJavaVM null", "SetDirect3DDevice null", "SetXAudio2 null", "SetNaClModuleInstance null", "activate"},
         true,
         false},
        {"01090201",
         {"SetJavaVM null", "SetDirect3DDevice null", "SetXAudio2 null", "SetNaClModuleInstance null", "activate"},
         true,
         true},
    };
    // Each event is sent once, directly and without a running game. The order is that of this
    // list, not that of a real run.
    const u32 events[] = {KVEX::Plugin::kEventGameRun,     KVEX::Plugin::kEventGamePause,
                          KVEX::Plugin::kEventGameResume,  KVEX::Plugin::kEventGameStop,
                          KVEX::Plugin::kEventFrameStart,  KVEX::Plugin::kEventFrameEnd,
                          KVEX::Plugin::kEventRenderStart, KVEX::Plugin::kEventRenderEnd};
    LayOut(PluginFolder());
    Game* game = GetGame();
    for (const Case& c : cases) {
        // Must be set before the registration that reads it, and it lasts to the end of this pass.
        ScopedEnvironment version(VELMORA_GAME_PLUGIN_SDK, c.szVersion);
        Warnings().clear();
        ASSERT_TRUE(game->RegisterNativePlugin(String("Echo"))) << c.szVersion;
        for (u32 event : events) game->SendPluginEvent(event);
        // Neither 0 nor the next number is an event in the list. The expected record has no line
        // for them in any row, even where the other events are heard.
        game->SendPluginEvent(0);
        game->SendPluginEvent(0x7CBB0AEEu);
        game->UnregisterAllNativePlugins();
        // Built from the row instead of Registration(), which describes the current version only.
        PluginLines expected = {"GetPlugin", Contents()};
        expected.insert(expected.end(), c.aCalls.begin(), c.aCalls.end());
        if (c.bHearsAndPlays) {
            for (u32 event : events) expected.push_back(Event(event));
        }
        // Only a plug-in that was activated hears deactivate. Activate is the last call in the
        // rows that have it, so looking at the back is enough. The test for empty comes first
        // because back() on an empty list is undefined.
        if (!c.aCalls.empty() && c.aCalls.back() == "activate") expected.push_back("deactivate");
        expected.push_back("unloaded");
        EXPECT_EQ(TakeRecord(), expected) << c.szVersion;
        EXPECT_EQ(Warned("Native plugin file has been compiled with a more recent SDK version : " +
                         LibraryPath(PluginFolder())),
                  c.bNewerWarning)
            << c.szVersion;
    }
}

TEST_F(GamePluginsTest, ResetForgetsThePluginsUnlessTheyAreForcedToStay) {
    LayOut(PluginFolder());
    Game* game = GetGame();
    game->AddNativePluginReference(String("Echo"));
    // Loads the referenced plug-in right away, with no run needed.
    EXPECT_TRUE(game->ForceAllNativePluginsToBeLoaded(true));
    EXPECT_TRUE(game->Reset());
    EXPECT_EQ(game->GetNativePluginCount(), 1u);
    // One single set of registration lines covers both the forced load and the reset, so the reset
    // neither let the plug-in go nor registered it again.
    EXPECT_EQ(TakeRecord(), Registration());
    // The script stack's rebuilt state has the package again.
    EXPECT_EQ(Run("trace = echo.add ( 1, 1 )"), "2");

    // The false result is no sign of failure: the count and the record below show that the plug-in
    // was let go.
    EXPECT_FALSE(game->ForceAllNativePluginsToBeLoaded(false));
    EXPECT_EQ(game->GetNativePluginCount(), 0u);
    EXPECT_EQ(TakeRecord(), PluginLines({"deactivate", "unloaded"}));

    // Registered directly this time, with nothing forced, so the same reset now drops the plug-in
    // and closes its library.
    ASSERT_TRUE(game->RegisterNativePlugin(String("Echo")));
    EXPECT_TRUE(game->Reset());
    EXPECT_EQ(game->GetNativePluginCount(), 0u);
    EXPECT_EQ(OpenPluginImageCount(), 0);
}

// A reload releases the game's users, objects and scenes while its plug-ins are still there, and
// lets the plug-ins go only then.
TEST_F(GamePluginsTest, ReloadReleasesTheContentBeforeThePlugins) {
    LayOut(PluginFolder());
    Game* game = GetGame();
    ASSERT_TRUE(game->RegisterNativePlugin(String("Echo")));
    // Gives the reload a player to destroy, whose log line marks when the content goes.
    ASSERT_NE(game->CreatePlayer(Game::kChoosePlayerID, 0, 0), nullptr);
    std::vector<std::string> lines;
    {
        // Records for this block only. The lines are copied out before the recorder goes.
        Velmora::Test::LogRecorder log;
        game->Reload();
        lines = log.Get();
    }
    // Gives the index of the first line that holds the text, or lines.size() when there is none.
    auto firstWith = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return lines.size();
    };
    const size_t destroyed = firstWith("Destroyed player");
    const size_t unregistered = firstWith("Unregistered native plugin file : " + kDisplayName);
    // These two checks are needed before the comparison. If the unregistering line were missing,
    // its index would be lines.size(), and the order check below would pass for the wrong reason.
    ASSERT_LT(destroyed, lines.size()) << ::testing::PrintToString(lines);
    ASSERT_LT(unregistered, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_LT(destroyed, unregistered);
    EXPECT_EQ(game->GetNativePluginCount(), 0u);
}

TEST_F(GamePluginsTest, OnlyAPluginWhoseSignedManifestCoversItsLibraryRegisters) {
    struct Case {
        const char* szCase;
        // Within a row this name means the folder to lay out. The fixture's oFolder, used without
        // c. in the loop, is the temporary folder on disk.
        PluginFolder oFolder;
        // The name given to the game. It equals the folder name except in the row that tries to
        // climb out of the plug-ins folder.
        std::string sAsked;
        std::string sWarning;     // empty: the plug-in registers
        std::string sThrow = "";  // the plug-in operation that throws
        bool bDamaged = false;    // a byte of the library changed after signing
        bool bNoTrustStore = false;
    };
    const PluginFolder plain;
    // The library lands in Contents instead of Contents/Linux, so its path leaves the folder where
    // libraries belong.
    const PluginFolder climbing = Changed(&PluginFolder::sLibraryName, "../libEcho.so");
    const std::string manifest = oFolder / "Plugins/Echo/Manifest.xml";
    // Shared by four rows: no signed record, a foreign key, a changed library and a record made
    // for another folder. The game gives the same answer to each of them.
    const std::string notSigned = "Native plugin file is not signed : " + LibraryPath(plain);
    const std::string invalid = "Invalid certificate found in native plugin manifest file : " + manifest;
    const std::string notRegistered = "Could not register native plugin : " + kDisplayName;
    // A row with an empty warning must register, and that includes the expired certificate. The
    // other rows change one thing each and name the warning that must appear exactly once.
    const Case cases[] = {
        {"signed", plain, "Echo", ""},
        {"expired certificate", SignedBy("expired"), "Echo", ""},
        {"no signed record", Changed(&PluginFolder::sSigner, ""), "Echo", notSigned},
        {"signed with another key", Changed(&PluginFolder::sSigner, "stranger"), "Echo", notSigned},
        {"library changed after signing", plain, "Echo", notSigned, "", true},
        {"signed under another folder", Changed(&PluginFolder::sSignedFolder, "Other"), "Echo", notSigned},
        {"self-signed certificate", SignedBy("selfsigned"), "Echo", invalid},
        {"untrusted certificate", SignedBy("stranger"), "Echo", invalid},
        {"no trust store", plain, "Echo", "PluginTrustStore is not set: native plug-ins are not loaded (Echo)", "",
         false, true},
        {"no certificate", Changed(&PluginFolder::sCertificate, ""), "Echo",
         "No certificate found in native plugin manifest file : " + manifest},
        {"empty certificate", Changed(&PluginFolder::sCertificate, "empty"), "Echo",
         "Empty certificate found in native plugin manifest file : " + manifest},
        {"library outside its folder", climbing, "Echo",
         "Could not open native plugin file : " + LibraryPath(climbing)},
        {"plug-in outside the folder", plain, "../Plugins/Echo", "Invalid native plugin name : ../Plugins/Echo"},
        {"no entry point", Changed(&PluginFolder::sLibrary, VELMORA_TEST_PLUGIN_LIBRARY), "Echo",
         "Could not find valid entry point in native plugin file : " + LibraryPath(plain)},
        {"entry point throws", plain, "Echo",
         "Could not find valid entry point in native plugin file : " + LibraryPath(plain), "GetPlugin"},
        {"contents folder throws", plain, "Echo", notRegistered, "SetContentsDirectory"},
        {"package count throws", plain, "Echo", notRegistered, "GetAPIPackageCount"},
        {"back end count throws", plain, "Echo", notRegistered, "GetAudioBackendCount"},
    };
    Game* game = GetGame();
    // The pack switch that leaves plug-in files to the player changes nothing here.
    for (const bool external : {false, true}) {
        // The switch is static and so outlives each row. It is turned off again after the loops.
        PakFile::EnableExternalPlugins(external);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.szCase) + (external ? " (external plug-ins)" : ""));
            LayOut(c.oFolder);
            if (c.bDamaged) {
                // Flips the lowest bit of the middle byte after signing. The size stays the same,
                // so only a check of the content can notice the change.
                std::string library = TemporaryFolder::ReadFile(LibraryPath(c.oFolder));
                library[library.size() / 2] ^= 1;
                oFolder.WriteFile("Plugins/Echo/Contents/Linux/libEcho.so", library);
            }
            if (c.bNoTrustStore) CodeSigning::SetTrustStorePath(String());
            // Names the operation that is to throw, or passes null when none should. It has to be
            // in place before the library is opened.
            ScopedEnvironment thrower(VELMORA_GAME_PLUGIN_THROW, c.sThrow.empty() ? nullptr : c.sThrow.c_str());
            // Without this, warnings from the row before would spoil both the check for silence
            // and the count of one.
            Warnings().clear();
            const bool registered = game->RegisterNativePlugin(String(c.sAsked.c_str()));
            EXPECT_EQ(registered, c.sWarning.empty());
            EXPECT_EQ(game->GetNativePluginCount(), registered ? 1u : 0u);
            // A good load says nothing but that it registered the plug-in; a refusal says why once.
            if (registered)
                EXPECT_EQ(Warnings(), std::vector<std::string>());
            else
                EXPECT_EQ(WarningCount(c.sWarning), 1u) << ::testing::PrintToString(Warnings());
            // A plug-in the script stack listed before it failed stays loaded until every plug-in is
            // forgotten; any other refused library is closed at once.
            const bool listed = registered || c.sThrow == "GetAPIPackageCount" || c.sThrow == "GetAudioBackendCount";
            EXPECT_EQ(OpenPluginImageCount(), listed ? 1 : 0);
            // Also closes a library that stayed loaded after a failed registration, so the next
            // row starts from zero images.
            game->UnregisterAllNativePlugins();
            EXPECT_EQ(OpenPluginImageCount(), 0);
            // Restored in every row, since the one without a trust store would otherwise make the
            // rows after it fail.
            CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str()));
            // Throws away this row's lines. The record is not compared in this test.
            TakeRecord();
        }
    }
    PakFile::EnableExternalPlugins(false);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
