// The game file: a full round trip, every version gate, damaged and truncated files, the names a
// game file may have, the initial user environment, and reloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StringBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::GamContent;
using Velmora::Test::GamFile;
using Velmora::Test::LogRecorder;
using Velmora::Test::RecordBytes;

// The bits of the mipmap bias 0.25.
constexpr u32 kBiasWord = 0x3E800000;

// The key a game lists a scene under: the CRC-32 of the bytes of its name, without a terminator.
// The tests use it to sort the expected scenes and to check the identifiers of the loaded ones.
u32 SceneKey(const std::string& name) { return Crc32::Compute(static_cast<u32>(name.size()), name.data(), 0); }

// Every item filled, in the order the engine keeps them, so that a save reproduces the bytes.
GamContent FullContent() {
    GamContent c;
    // Four different bytes, so that a wrong byte order would show.
    c.iID = 0x01020304;
    c.sString = "demo string";
    c.iFlags = 0x5A;
    c.aAIModels = {"Brain", "Mind"};
    // The two flag values differ, so a reader that skips the flags or gives them to the wrong
    // scene is noticed.
    c.aScenes = {{"Level1", 0}, {"Level2", 1}};
    // The game keeps its scenes by the CRC-32 of their names.
    std::sort(c.aScenes.begin(), c.aScenes.end(),
              [](const auto& a, const auto& b) { return SceneKey(a.first) < SceneKey(b.first); });
    c.aResources = {{1, "Wall"}, {12, "Boom"}};
    c.aModels = {"Crate", "Barrel"};
    c.aEnvironment.push_back({"a", RecordBytes().U8(1).F32(2.5f)});
    c.aEnvironment.push_back({"b", RecordBytes().U8(2).Str("hello")});
    // Options 1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24.
    c.aOptions = {2, 1, 3, 4, 1, 2, 1, 3, 2048, 0, 4, 1, 0, 8, kBiasWord};
    c.aPlugins = {"Physics", "Ads"};
    c.aShaders = {{1, 2, 0x11223344, 0x55667788}, {3, 4, 0, 9}};
    // Four different words, because the file stores them in the order 1, 0, 3, 2, here 0x20, 0x10,
    // 0x40, 0x30. A mistake in the order changes the key.
    c.aLinks = {{7, {0x10, 0x20, 0x30, 0x40}}};
    return c;
}

// Gives each test a work folder of its own with files for the AI models Brain and Mind. WriteGame
// only puts bytes on disk, while LoadGame also sends them through the factory. Tests that need the
// result of Load itself, or several loads into one object, create the game directly and set its
// name to that of the file.
class GameFileTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        // The models need real files, because a game drops an AI model name that it cannot load,
        // as the name Unknown shows further down.
        for (const char* model : {"Brain", "Mind"})
            oFolder.WriteFile(std::string("Resources/AIModels/") + model + ".aim",
                              Velmora::Test::AsText(Velmora::Test::AimFile(Velmora::Test::AimModel(), 10)));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the work path is cleared before the base class
        // tears down.
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }
    void WriteGame(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Games/" + name + ".gam", Velmora::Test::AsText(bytes));
    }
    // Gives null when the load fails; otherwise the caller holds a reference and must release it.
    // Once the last one is gone the factory forgets the game, so a test can use the same name
    // again with other bytes.
    Game* LoadGame(const std::string& name, const RecordBytes& bytes) {
        WriteGame(name, bytes);
        return Kernel::GetInstance()->GetGameFactory()->GetGame(String(name.c_str()));
    }
    // Looks for the complete text of a warning, not a part of it.
    bool HasWarning(const std::string& text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
    // Turns the engine's strings into standard ones, so that a whole list is compared in one
    // check, order included.
    static std::vector<std::string> Names(const Array<String, Memory::kCategoryMisc>& names) {
        std::vector<std::string> out;
        for (const String& name : names) out.push_back(name.GetText());
        return out;
    }

    Velmora::Test::TemporaryFolder oFolder;
};

TEST_F(GameFileTest, NewestVersionRoundTripsByteForByte) {
    // Version 18 is the highest that loads without the warning about a more recent format. The tag
    // WbI is read as variant 2 and must come back unchanged in the saved file.
    const RecordBytes bytes = GamFile(FullContent(), 18, "WbI");
    Game* game = LoadGame("Demo", bytes);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetFileHeaderVariant(), 2);
    EXPECT_EQ(game->GetDefaultPlayerAIModelCount(), 2u);
    EXPECT_EQ(game->GetReferencedSceneCount(), 2u);
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 2u);
    // A scene added at run time is not written.
    ASSERT_TRUE(game->AddReferencedScene("Runtime", Game::SceneRef::kFlagExternal | Game::SceneRef::kFlagAddedAtRuntime));
    // An empty path saves under the game's own name, which is why the result is read from
    // Games/Demo.gam.
    ASSERT_TRUE(game->Save(String()));
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder.GetPath() + "/Games/Demo.gam");
    // Had the run-time scene been written, the scene count and the bytes after it would differ.
    EXPECT_EQ(saved, Velmora::Test::AsText(bytes));
    game->Release();
}

TEST_F(GameFileTest, EveryVersionReadsTheItemsItCarries) {
    const GamContent content = FullContent();
    // Goes one version past the newest known one: 19 has the layout of 18 and still loads, but
    // with a warning.
    for (unsigned version = 1; version <= 19; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Cleared in each round, so that the check for the warning sees this version's load only.
        Warnings().clear();
        const std::string name = "V" + std::to_string(version);
        Game* game = LoadGame(name, GamFile(content, version));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(HasWarning("Trying to load file '" + oFolder.GetPath() + "/Games/" + name +
                             ".gam' which has been saved in a more recent format..."),
                  version == 19);

        // The identifier arrives with version 11, the string and flags with 13. Versions 11 to 15
        // hold them after the edition section and later ones at the start, so this also checks
        // that both places are read.
        EXPECT_EQ(game->GetID(), version >= 11 ? content.iID : 0u);
        EXPECT_STREQ(game->GetGameFileString().GetText(), version >= 13 ? "demo string" : "");
        EXPECT_EQ(game->GetGameFileFlags(), version >= 13 ? 0x5A : 0);
        // Up to version 7 a single model is named.
        ASSERT_EQ(game->GetDefaultPlayerAIModelCount(), version >= 8 ? 2u : 1u);
        EXPECT_STREQ(game->GetDefaultPlayerAIModelAt(0)->GetName().GetText(), "Brain");

        ASSERT_EQ(game->GetReferencedSceneCount(), 2u);
        for (u32 i = 0; i < 2; ++i) {
            // The scenes come in key order, not name order, so the expected values are worked out
            // from the name found at each place.
            const Game::SceneRef& scene = game->GetReferencedSceneAt(i);
            const std::string sceneName = scene.pScene->GetName().GetText();
            EXPECT_EQ(game->GetReferencedSceneIDAt(i), SceneKey(sceneName));
            // Before version 10 a scene has no flags in the file, and Level2 too must come out
            // with 0.
            EXPECT_EQ(scene.iFlags, version >= 10 && sceneName == "Level2" ? 1u : 0u) << sceneName;
        }
        EXPECT_EQ(game->GetAdditionalResourceReferences().GetCount(), version >= 5 ? 2u : 0u);
        EXPECT_EQ(Names(game->GetAdditionalObjectModelReferences()),
                  version >= 7 ? (std::vector<std::string>{"Crate", "Barrel"}) : std::vector<std::string>());
        EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), version >= 9 ? 2u : 0u);
        if (version >= 9) {
            const AIVariable* a = game->GetPlayerInitialEnvironmentVariable("a");
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->GetNumberValue(), 2.5f);
            EXPECT_STREQ(game->GetPlayerInitialEnvironmentVariable("b")->GetStringValue(), "hello");
        }
        // Options: from version 12; options 23 and 24 from version 14. Without them option 1's
        // level (4 for quality 2) stands for option 23.
        EXPECT_EQ(game->GetOption(Game::kOptionTerrainsQuality), version >= 12 ? 3u : 0u);
        // Below version 12 no options are read and the game keeps its starting values: 1024 here,
        // 1 for the anisotropy level and 0 for the terrain quality and the mipmap bias.
        EXPECT_EQ(game->GetOption(Game::kOptionDynamicShadowsBufferSize), version >= 12 ? 2048u : 1024u);
        EXPECT_EQ(game->GetOption(Game::kOptionTexturesAnisotropyLevel), version >= 14 ? 8u : version >= 12 ? 4u : 1u);
        EXPECT_EQ(game->GetOption(Game::kOptionTexturesMipmapBias), version >= 14 ? kBiasWord : 0u);
        EXPECT_EQ(Names(game->GetNativePluginReferences()),
                  version >= 15 ? (std::vector<std::string>{"Physics", "Ads"}) : std::vector<std::string>());
        ASSERT_EQ(game->GetReferencedShaders().GetCount(), version >= 17 ? 2u : 0u);
        if (version >= 17) {
            // The high word comes first in the file: 0x11223344 and then 0x55667788 form this
            // identifier.
            EXPECT_EQ(game->GetReferencedShaders()[0].iIdentifier, 0x1122334455667788ull);
            EXPECT_EQ(game->GetReferencedShaders()[1].iSecondTag, 4);
        }
        ASSERT_EQ(game->GetReferencedShaderLinks().GetCount(), version >= 18 ? 1u : 0u);
        if (version >= 18) {
            const Game::ShaderLink& link = game->GetReferencedShaderLinks()[0];
            EXPECT_EQ(link.iTag, 7);
            // The words, stored with each pair swapped, must be back in order, least significant
            // first.
            EXPECT_EQ(link.iKey, (uint128{{0x10, 0x20, 0x30, 0x40}}));
        }
        game->Release();
    }
}

TEST_F(GameFileTest, BadTagsFailTheLoad) {
    // The tag must match as a whole and in letter case: one letter too many, one too few, small
    // letters, other letters and no letters at all.
    const std::string tags[] = {"WbXX", "Wb", "wbx", "ABC", ""};
    for (const std::string& tag : tags) {
        Warnings().clear();
        EXPECT_EQ(LoadGame("Bad", GamFile(FullContent(), 18, tag)), nullptr) << tag;
        EXPECT_TRUE(HasWarning("Trying to load game file '" + oFolder.GetPath() +
                               "/Games/Bad.gam' with a bad magic number"))
            << tag;
    }
    // A failed load must not leave its game in the factory's list.
    EXPECT_EQ(Kernel::GetInstance()->GetGameFactory()->GetGameCount(), 0u);
    // With no bytes at all there is not even a tag to read, and the load fails too.
    EXPECT_EQ(LoadGame("Empty", RecordBytes()), nullptr);
}

TEST_F(GameFileTest, EmptyAndDuplicateEntriesAreDropped) {
    GamContent content = FullContent();
    // Added after the sort, so it is the last of three scenes in the file; only the two named ones
    // remain.
    content.aScenes.push_back({"", 0});
    // Repeats anywhere in the lists; the first of each keeps its place.
    content.aResources = {{1, "Wall"}, {12, "Boom"}, {1, ""}, {12, "Wall"}, {1, "Wall"}, {12, "Boom"}};
    content.aModels = {"Crate", "", "Barrel", "Crate", "Box", "Barrel"};
    content.aPlugins = {"Ads", "", "Physics", "Ads"};
    // The empty name, the model without a file and the second Brain all fall away, which leaves
    // one model.
    content.aAIModels = {"", "Brain", "Unknown", "Brain"};
    Game* game = LoadGame("Demo", GamFile(content, 18));
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(HasWarning("Invalid Scene reference, discarding it"));
    // One warning comes from the empty resource name and one from the empty model name. The
    // repeated entries are dropped without this warning.
    EXPECT_EQ(std::count(Warnings().begin(), Warnings().end(), "Invalid file reference, discarding it"), 2);
    EXPECT_TRUE(HasWarning("Invalid native plugin reference, discarding it"));
    EXPECT_EQ(game->GetReferencedSceneCount(), 2u);
    std::vector<std::pair<int, std::string>> resources;
    for (const ResourceRef& reference : game->GetAdditionalResourceReferences())
        resources.push_back({reference.iType, reference.sName.GetText()});
    // Two references are the same only if type and name both match, so Wall as type 12 stays
    // beside Wall as type 1.
    EXPECT_EQ(resources, (std::vector<std::pair<int, std::string>>{{1, "Wall"}, {12, "Boom"}, {12, "Wall"}}));
    EXPECT_EQ(Names(game->GetAdditionalObjectModelReferences()), (std::vector<std::string>{"Crate", "Barrel", "Box"}));
    EXPECT_EQ(Names(game->GetNativePluginReferences()), (std::vector<std::string>{"Ads", "Physics"}));
    EXPECT_EQ(game->GetDefaultPlayerAIModelCount(), 1u);
    game->Release();
}

TEST_F(GameFileTest, AnAIModelNameHeldByAnotherResourceIsSkipped) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    // The texture holds a name in the resource factory, and the game file then lists that name as
    // an AI model. The game must notice the wrong type and go on to Brain.
    Resource* texture = factory->CreateTemporaryResource(Resource::kTypeTexture);
    ASSERT_NE(texture, nullptr);
    GamContent content = FullContent();
    content.aAIModels = {texture->GetName().GetText(), "Brain"};
    Game* game = LoadGame("Demo", GamFile(content, 18));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetDefaultPlayerAIModelCount(), 1u);
    EXPECT_STREQ(game->GetDefaultPlayerAIModelAt(0)->GetName().GetText(), "Brain");
    // Skipping the name must not leave an extra reference on the texture; the test's own is the
    // only one.
    EXPECT_EQ(texture->GetRefCount(), 1u);
    game->Release();
    texture->Release();
}

TEST_F(GameFileTest, TruncatedFilesLoadWithoutReadingPastTheData) {
    const RecordBytes whole = GamFile(FullContent(), 18);
    // Created directly instead of through the factory, so the same object takes every cut file and
    // the result of each Load can be checked.
    Game* game = Game::Create();
    game->SetName("Cut");
    // Tries every length from 0 up to one byte less than the whole file, so the cut falls inside
    // each item in turn.
    for (size_t length = 0; length < whole.Size(); ++length) {
        std::vector<u8> cut(whole.Get().begin(), whole.Get().begin() + static_cast<long>(length));
        std::string text(cut.begin(), cut.end());
        oFolder.WriteFile("Games/Cut.gam", text);
        // A file too short for its tag fails; the others load what they hold.
        EXPECT_EQ(game->Load(), length >= 7) << length;
    }
    game->Release();
}

TEST_F(GameFileTest, SectionsCutShortLeaveTheItemsAfterThemIntact) {
    using Velmora::Test::GamSection;
    const GamContent content = FullContent();
    Game* game = Game::Create();
    game->SetName("Cut");
    // The edition section is left out because its body is empty here, so there is nothing to cut.
    for (GamSection cut : {Velmora::Test::kGamEnvironment, Velmora::Test::kGamOptions, Velmora::Test::kGamPlugins,
                           Velmora::Test::kGamShaders}) {
        size_t whole = 0;
        // This file is built only for its side effect: the callback passes every body through
        // unchanged and notes the size of the chosen section.
        GamFile(content, 18, "WbX", [&](GamSection section, const RecordBytes& body) {
            if (section == cut) whole = body.Size();
            return body;
        });
        for (size_t length = 0; length < whole; ++length) {
            SCOPED_TRACE("section " + std::to_string(cut) + " cut to " + std::to_string(length));
            // The file is built anew with only the first length bytes of the chosen body. The
            // section is written around that shorter body, so the items after it stay whole.
            WriteGame("Cut", GamFile(content, 18, "WbX", [&](GamSection section, const RecordBytes& body) {
                          if (section != cut) return body;
                          RecordBytes part;
                          part.Bytes(std::vector<u8>(body.Get().begin(), body.Get().begin() + static_cast<long>(length)));
                          return part;
                      }));
            ASSERT_TRUE(game->Load());
            // The enumerators follow the file order, so a smaller value means that the cut section
            // lies before the options, which must then arrive complete.
            if (cut < Velmora::Test::kGamOptions) {
                EXPECT_EQ(game->GetOption(Game::kOptionDynamicShadowsBufferSize), 2048u);
            }
            if (cut < Velmora::Test::kGamPlugins) {
                EXPECT_EQ(Names(game->GetNativePluginReferences()), (std::vector<std::string>{"Physics", "Ads"}));
            }
            if (cut < Velmora::Test::kGamShaders) {
                ASSERT_EQ(game->GetReferencedShaderLinks().GetCount(), 1u);
                EXPECT_EQ(game->GetReferencedShaderLinks()[0].iKey, (uint128{{0x10, 0x20, 0x30, 0x40}}));
            } else {
                EXPECT_LE(game->GetReferencedShaders().GetCount(), 2u);
                // The only link ends the section, so any cut takes at least part of it and no link
                // may remain. Earlier rounds did load one into this same game, so each load must
                // also empty the list first.
                EXPECT_EQ(game->GetReferencedShaderLinks().GetCount(), 0u);
            }
        }
    }
    game->Release();
}

TEST_F(GameFileTest, DamagedCountsStopAtTheEndOfTheData) {
    // Counts far beyond the data, in the plain lists and inside sections.
    const RecordBytes lists = RecordBytes().Str("WbX").U8(18).U32(1).Str("").U8(0).U32(0xFFFFFFFF);
    // The plain lists are empty here and the sections carry the false counts. The environment
    // claims 0x7FFFFFFF variables but holds a single name, the options and edition sections are
    // empty, the plugins have a count and no names, and the shaders a count and one byte.
    const RecordBytes sections = RecordBytes()
                                     .Str("WbX")
                                     .U8(18)
                                     .U32(1)
                                     .Str("")
                                     .U8(0)
                                     .U32(0)
                                     .Str("")
                                     .Str("")
                                     .U32(0)
                                     .U32(0)
                                     .U32(0)
                                     .Section(RecordBytes().U32(0x7FFFFFFF).Str("x"))
                                     .Section(RecordBytes())
                                     .Section(RecordBytes())
                                     .Section(RecordBytes().U32(0xFFFFFFF0))
                                     .Section(RecordBytes().U32(0xFFFFFFFF).U8(1));
    // Both files use the same name, which works because the game is released at the end of each
    // round and then loaded afresh.
    for (const RecordBytes* bytes : {&lists, &sections}) {
        Game* game = LoadGame("Damaged", *bytes);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetDefaultPlayerAIModelCount(), 0u);
        EXPECT_EQ(game->GetReferencedShaders().GetCount(), 0u);
        // The one name in the damaged environment has no variable record behind it; the test
        // accepts that entry kept or dropped, but no more than that.
        EXPECT_LE(game->GetPlayerInitialEnvironmentVariableCount(), 1u);
        game->Release();
    }
}

TEST_F(GameFileTest, NamesThatCouldLeaveTheGamesFolderAreRefused) {
    Game* game = Game::Create();
    // The last name is given with its length, because a plain literal would end at the zero byte
    // in the middle.
    const std::string names[] = {"../Escape", "sub/../../Escape", "/tmp/Escape", "..", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        Warnings().clear();
        game->SetName(Velmora::Test::StringFromBytes(name));
        EXPECT_FALSE(game->Save(String())) << name;
        // Checked between the two calls, so the warning must come from Save.
        EXPECT_FALSE(Warnings().empty()) << name;
        EXPECT_FALSE(game->Load()) << name;
    }
    // A sub-folder of the games folder is fine, and an explicit path must lie inside it.
    game->SetName("Sub/Inner");
    std::string folder = oFolder.GetPath() + "/Games/Sub";
    // Writing a file here makes sure that the sub-folder exists before the game is saved into it.
    oFolder.WriteFile("Games/Sub/.keep", "");
    EXPECT_TRUE(game->Save(String()));
    EXPECT_TRUE(game->Load());
    EXPECT_FALSE(game->Save(String((oFolder.GetPath() + "/Other.gam").c_str())));
    // This path begins with the games folder and still leaves it, so comparing the start of the
    // text would not be enough to refuse it.
    EXPECT_FALSE(game->Save(String((oFolder.GetPath() + "/Games/../Other.gam").c_str())));
    EXPECT_TRUE(game->Save(String((oFolder.GetPath() + "/Games/Copy.gam").c_str())));
    game->Release();
}

TEST_F(GameFileTest, EmptyNameCannotBeLoadedOrSaved) {
    Game* game = Game::Create();
    // A new game has no name. Save gets an empty path as well and would fall back on that name, so
    // both calls have nothing to build a path from.
    EXPECT_FALSE(game->Load());
    EXPECT_TRUE(HasWarning("Trying to load a game file an empty file name"));
    EXPECT_FALSE(game->Save(String()));
    EXPECT_TRUE(HasWarning("Trying to save a Game file an empty file name"));
    game->Release();
}

TEST_F(GameFileTest, ReloadingKeepsEnvironmentVariablesTheFileNoLongerLists) {
    Game* game = Game::Create();
    game->SetName("Env");
    AIVariable value;
    value.SetNumberValue(9.0f);
    ASSERT_NE(game->SetPlayerInitialEnvironmentVariable("zz", value), nullptr);
    WriteGame("Env", GamFile(FullContent(), 18));
    ASSERT_TRUE(game->Load());
    // The file brings a and b, and zz was set before the load, which makes three. Loading adds to
    // the environment instead of replacing it.
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 3u);
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariable("zz")->GetNumberValue(), 9.0f);
    game->Release();
}

TEST_F(GameFileTest, InitialEnvironmentOperations) {
    Game* game = Game::Create();
    AIVariable* added = game->AddPlayerInitialEnvironmentVariable("score");
    ASSERT_NE(added, nullptr);
    // A variable that is only added has no value yet, so its type is nil until one is set.
    EXPECT_EQ(added->GetType(), AIVariable::kTypeNil);
    // Adding again gives the same variable.
    added->SetNumberValue(3.0f);
    EXPECT_EQ(game->AddPlayerInitialEnvironmentVariable("score")->GetNumberValue(), 3.0f);
    AIVariable text;
    text.SetStringValue("x");
    game->SetPlayerInitialEnvironmentVariable("name", text);
    ASSERT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 2u);
    // Key order: shorter names first.
    EXPECT_STREQ(game->GetPlayerInitialEnvironmentVariableNameAt(0).GetText(), "name");
    EXPECT_STREQ(game->GetPlayerInitialEnvironmentVariableAt(0)->GetStringValue(), "x");
    game->RemovePlayerInitialEnvironmentVariable("name");
    // An unknown name and an index past the end change nothing: one variable, score, is left
    // afterwards.
    game->RemovePlayerInitialEnvironmentVariable("absent");
    game->RemovePlayerInitialEnvironmentVariableAt(5);
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariable("name"), nullptr);
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 1u);
    game->RemovePlayerInitialEnvironmentVariableAt(0);
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 0u);
    game->SetPlayerInitialEnvironmentVariable("a", text);
    game->RemoveAllPlayerInitialEnvironmentVariables();
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 0u);
    game->Release();
}

TEST_F(GameFileTest, ReloadEmptiesTheGameAndReadsTheFileAgain) {
    Game* game = LoadGame("Demo", GamFile(FullContent(), 18));
    ASSERT_NE(game, nullptr);
    ObjectModel* model = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
    ASSERT_NE(model, nullptr);
    // From here on the game gets state that its file does not hold: a player, a run-time object
    // that is also the audio listener, a forced resource, a scene, a variable and an option. The
    // reload is then checked against each of them.
    ASSERT_NE(game->CreatePlayer(Game::kChoosePlayerID, 0, 0), nullptr);
    Object* object = game->CreateRuntimeObject(model, Object::kRuntimeIDFlag);
    ASSERT_NE(object, nullptr);
    game->SetGlobalAudioListenerObject(object);
    game->ForceResourceToBeLoaded(Resource::kTypeAIModel, "Mind", true);
    ASSERT_TRUE(game->AddReferencedScene("Runtime", Game::SceneRef::kFlagAddedAtRuntime));
    game->SetPlayerInitialEnvironmentVariable("zz", AIVariable());
    game->SetOption(Game::kOptionMaxLightmapSize, 512, true);

    // The file now names fewer models and scenes, and carries no options of its own.
    GamContent smaller = FullContent();
    smaller.aAIModels = {"Mind"};
    smaller.aScenes = {{"Level3", 1}};
    // Version 11 has the identifier and the environment but no options, plugins or shaders, which
    // shows what a reload does with items the file lacks.
    WriteGame("Demo", GamFile(smaller, 11));
    ASSERT_TRUE(game->Reload());
    EXPECT_EQ(game->GetPlayerCount(), 0u);
    EXPECT_EQ(game->GetLocalPlayerCount(), 0u);
    EXPECT_EQ(game->GetRuntimeObjectCount(), 0u);
    // Numbering of run-time objects starts over, since none of the earlier ones remain.
    EXPECT_EQ(game->GetNextRuntimeObjectID(), Game::kFirstAutomaticRuntimeObjectID);
    // The listener was the run-time object, which is gone now, so the pointer to it must be
    // cleared as well.
    EXPECT_EQ(game->GetGlobalAudioListenerObject(), nullptr);
    EXPECT_EQ(game->GetResourcesForcedToBeLoadedCount(), 0u);
    ASSERT_EQ(game->GetDefaultPlayerAIModelCount(), 1u);
    EXPECT_STREQ(game->GetDefaultPlayerAIModelAt(0)->GetName().GetText(), "Mind");
    // Both scenes of the first file and the one added at run time are gone; only Level3 from the
    // new file is listed.
    ASSERT_EQ(game->GetReferencedSceneCount(), 1u);
    EXPECT_STREQ(game->GetReferencedSceneNameAt(0)->GetText(), "Level3");
    // What the version-11 file does not carry stays as it was.
    EXPECT_EQ(game->GetPlayerInitialEnvironmentVariableCount(), 3u);
    // The 512 set at run time survives, and the mipmap bias below still comes from the version 18
    // file loaded first.
    EXPECT_EQ(game->GetOption(Game::kOptionMaxLightmapSize), 512u);
    EXPECT_EQ(game->GetOption(Game::kOptionTexturesMipmapBias), kBiasWord);
    EXPECT_EQ(game->GetReferencedShaders().GetCount(), 2u);
    EXPECT_EQ(Names(game->GetNativePluginReferences()), (std::vector<std::string>{"Physics", "Ads"}));

    // Without its file the game is still emptied, and the reload fails.
    ASSERT_NE(game->CreatePlayer(Game::kChoosePlayerID, 0, 0), nullptr);
    std::remove((oFolder.GetPath() + "/Games/Demo.gam").c_str());
    // The game is emptied before the file is read, so a failed reload leaves an empty game and not
    // its former content. The object itself stays valid and is still released by the test.
    EXPECT_FALSE(game->Reload());
    EXPECT_EQ(game->GetPlayerCount(), 0u);
    EXPECT_EQ(game->GetDefaultPlayerAIModelCount(), 0u);
    EXPECT_EQ(game->GetReferencedSceneCount(), 0u);
    model->Release();
    game->Release();
}

TEST_F(GameFileTest, OlderFilesAreNotWrittenBackWhenLoaded) {
    // Three older layouts: the first one, one from before the options section and the one just
    // before the newest.
    for (unsigned version : {1u, 9u, 17u}) {
        const RecordBytes bytes = GamFile(FullContent(), version);
        const std::string name = "Old" + std::to_string(version);
        Game* game = LoadGame(name, bytes);
        ASSERT_NE(game, nullptr) << version;
        ASSERT_TRUE(game->Reload()) << version;
        // Released before the file is compared, so that anything written while the game goes away
        // would show too.
        game->Release();
        EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder.GetPath() + "/Games/" + name + ".gam"),
                  Velmora::Test::AsText(bytes))
            << version;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
