// A game's native plug-ins through the client's own pack loading: the game looks for them where the
// pack step put them (below the work path, in the game's own folder for a game with an identifier,
// or beside the pack with external plug-ins), a good load logs no warning, and each refusal says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/data/plugins/GamePlugin.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeGLWindowSource.h"
#include "tests/support/PluginSigning.h"
#include "tests/support/QuietInputSource.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::CodeSigning;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::Log;
using Velmora::EngineCore::PakFile;
using Velmora::Test::PluginFolderFiles;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using String = Velmora::EngineCore::String;

namespace {

std::vector<std::string>& WarningLines() {
    static std::vector<std::string> lines;
    return lines;
}
// The GL extensions this machine's driver lacks are the graphics device's own affair.
void RecordWarning(int, const char* text) {
    if (std::strncmp(text, "GL Extension Not Found", 22) != 0) WarningLines().push_back(text);
}

// The game plug-in as the Echo folder of a pack, signed by the test leaf.
PluginFolderFiles EchoFolder() {
    PluginFolderFiles folder;
    folder.sName = "Echo";
    folder.sDisplayName = "Echo Plug-in";
    folder.sLibrary = VELMORA_GAME_TEST_PLUGIN_LIBRARY;
    folder.sLibraryName = "libEcho.so";
    return folder;
}

class ClientEnginePluginsTest : public ::testing::Test {
protected:
    ClientEnginePluginsTest()
        : oDataHome("XDG_DATA_HOME", oFolder.GetPath().c_str()),
          oVideo("SDL_VIDEODRIVER", "dummy"),
          oRecordPath(VELMORA_GAME_PLUGIN_LOG, (oFolder / "plugin-record.txt").c_str()) {}
    void SetUp() override {
        WarningLines().clear();
        Log::SetWarningCallback(RecordWarning);
        CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str()));
    }
    void TearDown() override {
        pEngine.reset();
        Log::SetWarningCallback(nullptr);
        CodeSigning::SetTrustStorePath(String());
        PakFile::EnableExternalPlugins(false);
    }

    // A game file of the identifier and name given that references the plug-in of that name; its
    // options are the editor's defaults where a zero would not do (a 1024 shadow buffer).
    static std::string GameFile(Velmora::EngineCore::u32 identifier, const std::string& name) {
        Velmora::Test::GamContent content;
        content.iID = identifier;
        content.sString = name;
        content.aPlugins = {name};
        content.aOptions = {0, 0, 0, 0, 0, 0, 0, 0, 1024};
        return Velmora::Test::AsText(Velmora::Test::GamFile(content, 18));
    }
    // A pack of the game Echo (its identifier given) that references the plug-in Echo and carries
    // the folder's entries; its "file://" URL.
    std::string EchoPack(const std::string& name, Velmora::EngineCore::u32 identifier,
                         const std::vector<TestEntry>& plugin) {
        std::vector<TestEntry> entries = plugin;
        entries.push_back({"Games/Echo.gam", GameFile(identifier, "Echo")});
        oFolder.WriteFile(name, Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), entries));
        return "file://" + oFolder / name;
    }
    // Runs the pack as the data pack until its game runs.
    Game* Run(const std::string& pack) {
        pEngine = std::make_unique<ClientEngine>();
        pEngine->SetWorkPath((oFolder / "work").c_str());
        pEngine->SetClientType(ClientEngine::kClientTypePlay);
        pEngine->SetLoadingData(String());
        EXPECT_TRUE(pEngine->Init());
        pEngine->SetGraphicContainer(&oWindows, 0, 0, 200, 320);
        pEngine->SetInputContainer(&oInput, 0, 0, 200, 320);
        EXPECT_TRUE(ClientEngine::KernelPackLaunch(String(pack.c_str()), String("none"), pEngine.get()));
        for (int i = 0; i < 50 && pEngine->GetLoadingState() != 5; ++i) pEngine->RunOneFrame();
        EXPECT_EQ(pEngine->GetLoadingState(), 5);
        Game* game = pEngine->GetGame();
        EXPECT_TRUE(game && game->IsRunning());
        return game;
    }
    // The first lines the plug-in wrote: GetPlugin and its contents folder.
    std::vector<std::string> RecordStart() const {
        std::istringstream text(TemporaryFolder::ReadFile(oFolder / "plugin-record.txt"));
        std::vector<std::string> lines;
        for (std::string line; lines.size() < 2 && std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome;
    ScopedEnvironment oVideo;
    ScopedEnvironment oRecordPath;
    Velmora::Test::TestSigner oSigner{VELMORA_TEST_CERTIFICATES};
    Velmora::Test::FakeWindowSource oWindows{8};
    Velmora::Test::QuietInputSource oInput;
    std::unique_ptr<ClientEngine> pEngine;
};

TEST_F(ClientEnginePluginsTest, ASignedPluginLoadsFromWhereThePackPutIt) {
    const struct {
        const char* szWhat;
        Velmora::EngineCore::u32 iIdentifier;
        bool bExternal;
        std::string sPluginsFolder;  // where the game finds the plug-in
    } cases[] = {
        {"a game without identifier", 0, false, oFolder / "work/Plugins/"},
        {"a game with an identifier", 0x7ea, false, oFolder / "work/7ea/Plugins/"},
        {"external plug-ins", 0x7ea, true, oFolder / "Plugins/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        std::remove((oFolder / "plugin-record.txt").c_str());
        PakFile::EnableExternalPlugins(c.bExternal);
        const std::vector<TestEntry> plugin = oSigner.PluginFolderEntries(EchoFolder(), false);
        // External plug-ins are shipped beside the pack, as the pack's signed entries name them.
        if (c.bExternal) {
            for (const TestEntry& entry : plugin) oFolder.WriteFile(entry.sName, entry.sContent);
        }
        WarningLines().clear();
        Game* game = Run(EchoPack("Echo.ypk", c.iIdentifier, plugin));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(std::string(game->GetPluginsFolder().GetText()), c.sPluginsFolder);
        ASSERT_EQ(game->GetNativePluginCount(), 1u);
        EXPECT_STREQ(game->GetNativePluginAt(0).sName.GetText(), "Echo Plug-in");
        EXPECT_EQ(RecordStart(),
                  (std::vector<std::string>{"GetPlugin", "contents " + c.sPluginsFolder + "Echo/Contents"}));
        EXPECT_EQ(WarningLines(), std::vector<std::string>());
        pEngine.reset();
    }
}

TEST_F(ClientEnginePluginsTest, ARefusedPluginSaysWhyAndTheGameRunsWithoutIt) {
    PluginFolderFiles unsignedFolder = EchoFolder();
    unsignedFolder.sSigner.clear();
    const struct {
        const char* szWhat;
        PluginFolderFiles oPlugin;
        bool bTrustStore;
        std::string sWarning;
    } cases[] = {
        {"not signed", unsignedFolder, true, "Native plug-in Plugins/Echo is not signed: its files are not extracted"},
        {"no trust store", EchoFolder(), false, "PluginTrustStore is not set: native plug-ins are not loaded (Echo)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        if (!c.bTrustStore) CodeSigning::SetTrustStorePath(String());
        WarningLines().clear();
        Game* game = Run(EchoPack("Echo.ypk", 0x7ea, oSigner.PluginFolderEntries(c.oPlugin, false)));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetNativePluginCount(), 0u);
        // One line says why, and the game adds no reason of its own.
        EXPECT_EQ(WarningLines(),
                  std::vector<std::string>({c.sWarning, "Could not register all referenced native plugins !"}));
        pEngine.reset();
        CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str()));
    }
}

TEST_F(ClientEnginePluginsTest, APluginBuiltFromTheInstalledHeadersAloneRoundTripsStrings) {
    // The guide's steps: the library and a manifest naming it in the plug-in's folder, the folder
    // signed with the signing script, its files packed with the game that references the plug-in.
    const std::string manifest = "Plugins/Words/Manifest.xml";
    const std::string library = "Plugins/Words/Contents/Linux/libWords.so";
    oFolder.WriteFile("author/" + manifest,
                      Velmora::Test::PluginFolderManifestText("Words", "libWords.so", "") + "</manifest>\n");
    oFolder.WriteFile("author/" + library, TemporaryFolder::ReadFile(VELMORA_SDK_TEST_PLUGIN_LIBRARY));
    std::string output;
    ASSERT_TRUE(Velmora::Test::RunToolText("python3 " VELMORA_SIGN_PLUGIN_SCRIPT " '" +
                                               oFolder / "author/Plugins/Words" + "' '" + oSigner.Path("leaf.pem") +
                                               "' '" + oSigner.Path("leaf.key") + "'",
                                           output));
    std::vector<TestEntry> entries;
    for (const std::string& name : {manifest, library})
        entries.push_back({name, TemporaryFolder::ReadFile(oFolder / ("author/" + name))});
    entries.push_back({"Games/Words.gam", GameFile(0x51, "Words")});
    oFolder.WriteFile("Words.ypk", Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), entries));

    Game* game = Run("file://" + oFolder / "Words.ypk");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetNativePluginCount(), 1u);
    EXPECT_EQ(WarningLines(), std::vector<std::string>());
    const Velmora::EngineCore::AIStack* stack = game->GetAIStack();
    ASSERT_EQ(stack->GetNativePluginFunctionCount(), 2u);
    // Each function with a text argument, as a script hands it over: its result's text.
    auto call = [stack](Velmora::EngineCore::u32 index, const char* text) {
        KVEX::AIVariable argument = {};
        argument.SetStringValue(text);
        KVEX::AIVariable result = {};
        const int count = stack->GetNativePluginFunctionAt(index)->pFunction(1, &argument, &result);
        return count == 1 && result.iTag == KVEX::AIVariable::kTagString ? std::string(result.GetStringValue())
                                                                         : std::string("<no text>");
    };
    EXPECT_STREQ(stack->GetNativePluginFunctionAt(0)->szName, "reverse");
    EXPECT_EQ(call(0, "plug-in"), "ni-gulp");
    EXPECT_EQ(call(0, ""), "");
    EXPECT_STREQ(stack->GetNativePluginFunctionAt(1)->szName, "shout");
    EXPECT_EQ(call(1, "quiet"), "QUIET!");
}

TEST_F(ClientEnginePluginsTest, AGameWithTwoPluginsRunsEachOfThem) {
    PluginFolderFiles words;
    words.sName = "Words";
    words.sDisplayName = "Words Plug-in";
    words.sLibrary = VELMORA_SDK_TEST_PLUGIN_LIBRARY;
    words.sLibraryName = "libWords.so";
    std::vector<TestEntry> entries = oSigner.PluginFolderEntries(EchoFolder(), false);
    for (const TestEntry& entry : oSigner.PluginFolderEntries(words, false)) entries.push_back(entry);
    Velmora::Test::GamContent content;
    content.iID = 0x52;
    content.sString = "Both";
    content.aPlugins = {"Echo", "Words"};
    content.aOptions = {0, 0, 0, 0, 0, 0, 0, 0, 1024};
    entries.push_back({"Games/Both.gam", Velmora::Test::AsText(Velmora::Test::GamFile(content, 18))});
    oFolder.WriteFile("Both.ypk", Velmora::Test::MakePack(Velmora::Tools::PackWriter::Options(), entries));

    Game* game = Run("file://" + oFolder / "Both.ypk");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetNativePluginCount(), 2u);
    EXPECT_EQ(WarningLines(), std::vector<std::string>());
    // Each plug-in's own functions, in the order the game registered them.
    const Velmora::EngineCore::AIStack* stack = game->GetAIStack();
    std::vector<std::string> names;
    for (Velmora::EngineCore::u32 i = 0; i < stack->GetNativePluginFunctionCount(); ++i)
        names.push_back(stack->GetNativePluginFunctionAt(i)->szName);
    EXPECT_EQ(names, std::vector<std::string>({"add", "reverse", "shout"}));
    KVEX::AIVariable argument = {};
    argument.SetStringValue("abc");
    KVEX::AIVariable result = {};
    ASSERT_EQ(stack->GetNativePluginFunctionAt(1)->pFunction(1, &argument, &result), 1);
    EXPECT_STREQ(result.GetStringValue(), "cba");
}

TEST_F(ClientEnginePluginsTest, APluginThrowingInItsRenderEventFailsFramesNotThePlayer) {
    Game* game = Run(EchoPack("Echo.ypk", 0x7ea, oSigner.PluginFolderEntries(EchoFolder(), false)));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetNativePluginCount(), 1u);
    ASSERT_EQ(pEngine->GetRenderingErrorCount(), 0);
    WarningLines().clear();
    const ScopedEnvironment throwing(VELMORA_GAME_PLUGIN_THROW, "event 7D99BEB9");
    // Each frame's drawing fails and says so; the fourth failed frame stops the game.
    const std::string failure = "Unhandled exception during render... please update your drivers.";
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(pEngine->RunOneFrame()) << frame;
        EXPECT_TRUE(Velmora::EngineCore::Kernel::GetInstance()->GetLastRenderingError()) << frame;
        EXPECT_EQ(pEngine->GetRenderingErrorCount(), frame);
    }
    EXPECT_FALSE(pEngine->RunOneFrame());
    EXPECT_EQ(pEngine->GetRenderingErrorCount(), 4);
    std::vector<std::string> expected;
    for (int frame = 0; frame < 4; ++frame) {
        expected.push_back("Native plugin Echo Plug-in failed on event 7D99BEB9");
        expected.push_back(failure);
    }
    EXPECT_EQ(WarningLines(), expected);
}

}  // namespace
