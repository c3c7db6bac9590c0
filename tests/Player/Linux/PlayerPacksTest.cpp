// The player's packs: the default pack of a folder, and the loading, data and options packs and
// the environment document worked out in temporary folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Player/Linux/PlayerPacks.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// Runs ChoosePacks in the folder as the current folder, with the player's data folder inside it.
class PlayerPacks : public ::testing::Test {
protected:
    // oData is built from oFolder's path, so oFolder has to be declared before it.
    PlayerPacks() : oData("XDG_DATA_HOME", (oFolder / "data").c_str()) {
        char here[4096];
        // The current folder belongs to the whole process, so it is remembered here for the
        // destructor to restore; "/" stands in when getcwd fails.
        sPrevious = getcwd(here, sizeof(here)) ? here : "/";
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(chdir(oFolder.GetPath().c_str()), 0);
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time oFolder goes.
    ~PlayerPacks() override { EXPECT_EQ(chdir(sPrevious.c_str()), 0); }

    // ChoosePacks writes its messages to a temporary stream, which is rewound and read back into
    // sPrinted, replacing the text of the previous call. The result is that of ChoosePacks.
    bool Choose(const LaunchSettings& settings, const std::string& root, PackChoice& choice) {
        std::FILE* out = std::tmpfile();
        const bool chosen = ChoosePacks(settings, root, choice, out);
        std::rewind(out);
        sPrinted.clear();
        // fgetc's result stays an int until it has been compared with EOF; as a char, a byte of
        // 0xFF could pass for the end.
        for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) sPrinted.push_back(static_cast<char>(c));
        std::fclose(out);
        return chosen;
    }
    static LaunchSettings WithPack(const std::string& pack) {
        LaunchSettings settings;
        settings.sPackPath = pack;
        return settings;
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oData;
    std::string sPrevious;
    std::string sPrinted;
};

}  // namespace

TEST_F(PlayerPacks, TheDefaultPackIsTheFirstCustomPackByName) {
    // The extension counts in any case, but the player's own two packs are passed over by exact
    // name, so "kvestartup.ypk" is found. Order goes by name, not by when a file was written:
    // "a.Ypk" comes before "b.ypk". A bare ".ypk", a name without the dot and a further extension
    // are no packs.
    const struct {
        std::vector<std::string> names;
        std::string found;
    } kCases[] = {
        {{"KVEStartup.ypk", "KVEOptions.ypk", "Game.YPK"}, "Game.YPK"},
        {{"b.ypk", "a.Ypk", "c.ypk"}, "a.Ypk"},
        {{"kvestartup.ypk"}, "kvestartup.ypk"},
        {{".ypk", "ypk", "Game.ypk.txt", "Gameypk", "notes.txt"}, ""},
        {{"KVEStartup.ypk", "KVEOptions.ypk"}, ""},
        {{}, ""},
    };
    int index = 0;
    for (const auto& c : kCases) {
        const std::string folder = "case" + std::to_string(index++);
        // The extra file makes the folder exist even when a case has no names, so an empty folder
        // is tested apart from the missing one below.
        oFolder.WriteFile(folder + "/.keep", "");
        for (const std::string& name : c.names) oFolder.WriteFile(folder + "/" + name, "pack");
        EXPECT_EQ(FindCustomYPK(oFolder / folder), c.found) << folder;
    }
    EXPECT_EQ(FindCustomYPK(oFolder / "missing"), "");
}

TEST_F(PlayerPacks, APackThatOpensGivesItsFolderLoadingPackAndEnvironment) {
    oFolder.WriteFile("games/Demo.ypk", "pack");
    oFolder.WriteFile("games/Demo.xml", "<e/>");
    oFolder.WriteFile("games/KVEStartup.ypk", "pack");
    PackChoice choice;
    // The root passed in gives way to the folder of the pack, since the pack opens.
    ASSERT_TRUE(Choose(WithPack(oFolder / "games/Demo.ypk"), "/opt/res/", choice));
    const std::string games = oFolder / "games/";
    EXPECT_EQ(choice.sRoot, games);
    EXPECT_EQ(choice.sLoadingPackURL, "file://" + games + "KVEStartup.ypk");
    EXPECT_EQ(choice.sDataPackURL, "file://" + games + "Demo.ypk");
    EXPECT_TRUE(choice.bHasEnvironment);
    // The environment is the file beside the pack with the same name and "xml" for "ypk".
    EXPECT_EQ(choice.sEnvironment, "file://" + games + "Demo.xml");
    EXPECT_EQ(choice.iMode, kModePlay);
    EXPECT_EQ(sPrinted, "root : " + games + "\nLoading Pack : file://" + games + "KVEStartup.ypk\nData Pack : file://" +
                            games + "Demo.ypk\n");

    LaunchSettings named = WithPack(oFolder / "games/Demo.ypk");
    // An environment named in the settings wins over the Demo.xml that still lies beside the pack.
    named.bHasEnvironment = true;
    named.sEnvironment = "http://127.0.0.1/env.xml";
    ASSERT_TRUE(Choose(named, "/opt/res/", choice));
    EXPECT_EQ(choice.sEnvironment, "http://127.0.0.1/env.xml");
}

TEST_F(PlayerPacks, PacksNotFoundPassAsGivenOrComeFromTheRoot) {
    const std::string root = oFolder / "Resources/";
    oFolder.WriteFile("Resources/Game.YPK", "pack");
    PackChoice choice;
    // No pack named: the root's first pack, found beside the root.
    ASSERT_TRUE(Choose(LaunchSettings(), root, choice));
    EXPECT_EQ(choice.sRoot, root);
    EXPECT_EQ(choice.sDataPackURL, "file://" + root + "Game.YPK");
    // The root holds neither a KVEStartup.ypk nor a Game.xml, so the loading pack's URL stays
    // empty and no environment is set.
    EXPECT_EQ(choice.sLoadingPackURL, "");
    EXPECT_FALSE(choice.bHasEnvironment);
    // A URL passes unchanged, and the root stays.
    ASSERT_TRUE(Choose(WithPack("http://127.0.0.1/Demo.ypk"), root, choice));
    EXPECT_EQ(choice.sDataPackURL, "http://127.0.0.1/Demo.ypk");
    EXPECT_EQ(choice.sRoot, root);
}

TEST_F(PlayerPacks, ModesWithoutAPackNeedTheOptionsPack) {
    const std::string root = oFolder / "Resources/";
    // Makes the root exist without any pack in it.
    oFolder.WriteFile("Resources/.keep", "");
    PackChoice choice;
    EXPECT_FALSE(Choose(LaunchSettings(), root, choice));
    EXPECT_EQ(sPrinted, "cant find data Pack\n");

    const struct {
        const char* where;
        std::string url;
    } kPlaces[] = {
        {"data/Quellmark/Player/KVEOptions.ypk", "file://" + oFolder / "data/Quellmark/Player/KVEOptions.ypk"},
        {"Resources/KVEOptions.ypk", "file://" + root + "KVEOptions.ypk"},
        {"KVEOptions.ypk", "file://" + oFolder / "KVEOptions.ypk"},
    };
    for (const auto& place : kPlaces) {
        // Files from earlier rounds stay, so the rounds also prove the order of precedence: the
        // options pack in the root wins over the one in the data folder, and the one in the
        // current folder wins over both.
        oFolder.WriteFile(place.where, "pack");
        LaunchSettings about;
        about.iMode = kModeAbout;
        ASSERT_TRUE(Choose(about, root, choice)) << place.where;
        EXPECT_EQ(choice.sDataPackURL, place.url) << place.where;
        // No pack anywhere: the options panel, whatever was asked.
        EXPECT_EQ(choice.iMode, kModeOptions) << place.where;
        EXPECT_EQ(sPrinted, "Option Panel mode\n") << place.where;
    }
    // About with a pack in the root stays about.
    oFolder.WriteFile("Resources/Game.ypk", "pack");
    LaunchSettings about;
    about.iMode = kModeAbout;
    ASSERT_TRUE(Choose(about, root, choice));
    EXPECT_EQ(choice.iMode, kModeAbout);
    // The root's pack decides the mode but is not what gets loaded: the data pack is still the
    // options pack, taken from the current folder, where the loop above left it.
    EXPECT_EQ(choice.sDataPackURL, "file://" + oFolder / "KVEOptions.ypk");
}

// The client keys a game's work folder, and so its saves, by the pack's URL: every spelling of one
// pack gives the same URL, its folder absolute and canonical; a link keeps its own name.
TEST_F(PlayerPacks, EverySpellingOfAPackGivesOneURL) {
    oFolder.WriteFile("games/id0.ypk", "pack");
    oFolder.WriteFile("games/id0.xml", "<e/>");
    oFolder.WriteFile("games/KVEStartup.ypk", "pack");
    oFolder.WriteFile("elsewhere/.keep", "");
    // One link leads to the folder and one to the pack itself, as the two are treated differently:
    // a linked folder is resolved, a linked pack is not renamed.
    ASSERT_EQ(symlink((oFolder / "games").c_str(), (oFolder / "elsewhere/linked").c_str()), 0);
    ASSERT_EQ(symlink((oFolder / "games/id0.ypk").c_str(), (oFolder / "games/link.ypk").c_str()), 0);
    const std::string games = oFolder / "games/";
    // The relative spellings below start from the pack's folder. The fixture's destructor goes
    // back to the folder saved at the start, so this move needs no undoing.
    ASSERT_EQ(chdir(games.c_str()), 0);
    for (const std::string& spelling :
         {std::string("id0.ypk"), std::string("./id0.ypk"), games + "id0.ypk", std::string("../games/./id0.ypk"),
          oFolder / "games//id0.ypk", oFolder / "elsewhere/linked/id0.ypk", std::string("../elsewhere/../games/id0.ypk")}) {
        SCOPED_TRACE(spelling);
        PackChoice choice;
        ASSERT_TRUE(Choose(WithPack(spelling), "/opt/res/", choice));
        EXPECT_EQ(choice.sDataPackURL, "file://" + games + "id0.ypk");
        // A bare name leaves the root, where the loading pack is looked for, as it is.
        if (spelling.find('/') != std::string::npos)
            EXPECT_EQ(choice.sLoadingPackURL, "file://" + games + "KVEStartup.ypk");
        // Found for the bare name too, as it follows from the pack's full path and not from the
        // root.
        EXPECT_EQ(choice.sEnvironment, "file://" + games + "id0.xml");
    }
    PackChoice choice;
    ASSERT_TRUE(Choose(WithPack("./link.ypk"), "/opt/res/", choice));
    // The link points to id0.ypk, but the URL ends in the link's own name.
    EXPECT_EQ(choice.sDataPackURL, "file://" + games + "link.ypk");
}

TEST_F(PlayerPacks, PathsPastFiveHundredBytesWorkWhole) {
    // Each round adds 101 characters to the first 4, so nine rounds end at 913. The single names,
    // 100 and 204 characters long, stay below Linux's limit of 255 for one name; only the path as
    // a whole is long.
    std::string folder = "deep";
    while (folder.size() < 900) folder += "/" + std::string(100, 'f');
    oFolder.WriteFile(folder + "/" + std::string(200, 'g') + ".ypk", "pack");
    oFolder.WriteFile(folder + "/" + std::string(200, 'g') + ".xml", "<e/>");
    const std::string pack = oFolder / folder + "/" + std::string(200, 'g') + ".ypk";
    PackChoice choice;
    ASSERT_TRUE(Choose(WithPack(pack), "/opt/res/", choice));
    EXPECT_EQ(choice.sDataPackURL, "file://" + pack);
    // Dropping the last three characters keeps the dot, so "ggg.ypk" becomes "ggg.xml".
    EXPECT_EQ(choice.sEnvironment, "file://" + pack.substr(0, pack.size() - 3) + "xml");
    // The result is the file's name without its folder, here 204 characters that must come back
    // uncut.
    EXPECT_EQ(FindCustomYPK(oFolder / folder), std::string(200, 'g') + ".ypk");
}
