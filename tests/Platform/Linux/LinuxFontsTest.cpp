// The font search: folder order, case, TrueType before collections, subfolders and linked
// folders, the default font's substitutes, and the fonts installed on this machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Linux/LinuxFonts.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Platform::Linux;
using Velmora::Test::RunToolText;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

// The system's folders come before the user's, and the order matters because the search takes the
// first folder that has the font. XDG_DATA_HOME moves only the third entry; the fourth hangs on
// HOME.
TEST(LinuxFonts, FolderOrderUnderTheUserFolders) {
    ScopedEnvironment home("HOME", "/home/player");
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    const std::vector<std::string> expected = {"/usr/share/fonts", "/usr/local/share/fonts",
                                               "/home/player/.local/share/fonts", "/home/player/.fonts"};
    EXPECT_EQ(GetFontDirectories(), expected);
    data.Set("/data");
    EXPECT_EQ(GetUserFontDirectory(), "/data/fonts");
    // Index 2 is the user's font folder, the entry that was "/home/player/.local/share/fonts"
    // while the variable was unset.
    EXPECT_EQ(GetFontDirectories()[2], "/data/fonts");
}

TEST(LinuxFonts, FindsFilesByNameWithoutCaseBelowTheFolders) {
    TemporaryFolder temp;
    const std::string first = temp / "first";
    const std::string second = temp / "second";
    // The extension is in capitals, so finding this file by "arial" shows that case is ignored in
    // the extension as well as in the name.
    const std::string arial = temp.WriteFile("first/truetype/msttcore/Arial.TTF", "font");
    // A decoy: ".ttf" stands inside this name but does not end it, so the file must not be taken
    // for a font.
    temp.WriteFile("first/truetype/msttcore/Arial.ttf.bak", "font");
    const std::string onlyCollection = temp.WriteFile("first/OnlyCollection.ttc", "font");
    // The collection lies in the earlier folder and the TrueType file two levels down in the later
    // one. A search that finished one folder for both types before going to the next would return
    // the collection.
    temp.WriteFile("first/Both.ttc", "font");
    const std::string trueTypeLater = temp.WriteFile("second/deep/er/both.ttf", "font");
    const std::string inBoth = temp.WriteFile("first/Shared.ttf", "font");
    temp.WriteFile("second/Shared.ttf", "font");
    // The folder that does not exist is listed first: the search has to pass over it and go on,
    // not give up.
    const std::vector<std::string> folders = {temp / "missing", first, second};

    const struct {
        const char* szName;
        std::string sPath;
    } found[] = {
        {"arial", arial},
        {"ARIAL", arial},
        {"onlycollection", onlyCollection},
        // A TrueType file anywhere comes before a collection file.
        {"Both", trueTypeLater},
        // The first folder listed wins.
        {"Shared", inBoth},
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.szName);
        std::string path;
        EXPECT_TRUE(FindFontFile(folders, c.szName, path));
        EXPECT_EQ(path, c.sPath);
    }

    // None of these may match: an empty name, a name with its extension, a name with a path, the
    // beginning of a name ("Aria" for Arial) and a font that is not there. A failed search leaves
    // the caller's string as it was.
    for (const char* name : {"", "Arial.ttf", "truetype/msttcore/Arial", "Aria", "NoSuchFont"}) {
        SCOPED_TRACE(name);
        std::string path = "unchanged";
        EXPECT_FALSE(FindFontFile(folders, name, path));
        EXPECT_EQ(path, "unchanged");
    }
    // A null name fails in the same way as an empty one.
    std::string path = "unchanged";
    EXPECT_FALSE(FindFontFile(folders, nullptr, path));
    EXPECT_EQ(path, "unchanged");
}

TEST(LinuxFonts, LinkedFoldersAreFollowedOnce) {
    TemporaryFolder temp;
    temp.WriteFile("fonts/real/Linked.ttf", "font");
    // This link leads back to the folder it lies in, so the tree has no end (fonts/loop/loop and
    // so on) for a search that does not remember where it has been.
    ASSERT_EQ(symlink((temp / "fonts").c_str(), (temp / "fonts/loop").c_str()), 0);
    // A second way to the folder "real". Since each folder is entered once, the path reported
    // depends on which name is reached first.
    ASSERT_EQ(symlink((temp / "fonts/real").c_str(), (temp / "fonts/a-link").c_str()), 0);
    std::string path;
    EXPECT_TRUE(FindFontFile({temp / "fonts"}, "linked", path));
    // "a-link" sorts first and reaches the file through the link.
    EXPECT_EQ(path, temp / "fonts/a-link/Linked.ttf");
    // A search that fails has to go through the whole tree, so this call shows that the loop ends;
    // the successful one above could stop before reaching it.
    EXPECT_FALSE(FindFontFile({temp / "fonts"}, "absent", path));
}

TEST(LinuxFonts, DefaultFontSubstitutes) {
    TemporaryFolder temp;
    const std::string dejavu = temp.WriteFile("a/DejaVuSans.ttf", "font");
    // The bold face must not be taken for the regular one, though its name begins the same way.
    temp.WriteFile("a/DejaVuSans-Bold.ttf", "font");
    std::string path;
    EXPECT_TRUE(FindDefaultFontSubstitute({temp / "a", temp / "b"}, path));
    EXPECT_EQ(path, dejavu);
    // Liberation Sans is added to the later folder and still wins over DejaVu Sans in the earlier
    // one: the order of the substitutes counts before the order of the folders.
    const std::string liberation = temp.WriteFile("b/LiberationSans-Regular.ttf", "font");
    EXPECT_TRUE(FindDefaultFontSubstitute({temp / "a", temp / "b"}, path));
    EXPECT_EQ(path, liberation);
    path = "unchanged";
    // The folder "c" was never made, so there is no substitute to find and the path stays
    // untouched.
    EXPECT_FALSE(FindDefaultFontSubstitute({temp / "c"}, path));
    EXPECT_EQ(path, "unchanged");
}

TEST(LinuxFonts, FindsTheInstalledDejaVuFonts) {
    std::string packaged;
    // The package's own file list gives the expected paths. Sorting by bytes puts
    // "DejaVuSans-Bold.ttf" before "DejaVuSans.ttf", since "-" (0x2D) comes before "." (0x2E); the
    // comparison at the end joins bold and regular in that order.
    ASSERT_TRUE(
        RunToolText("dpkg -L fonts-dejavu-core | grep -E '/DejaVuSans(-Bold)?\\.ttf$' | LC_ALL=C sort", packaged));
    TemporaryFolder temp;
    // An empty home folder keeps the fonts of the account that runs the test out of the search.
    ScopedEnvironment home("HOME", temp.GetPath().c_str());
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    std::string regular;
    std::string bold;
    ASSERT_TRUE(FindFontFile(GetFontDirectories(), "dejavusans", regular));
    ASSERT_TRUE(FindFontFile(GetFontDirectories(), "DEJAVUSANS-BOLD", bold));
    EXPECT_EQ(bold + "\n" + regular, packaged);
}

// fontconfig answers family names that no file name matches; a font of another family (its nearest
// match) does not count. Needs fonts-dejavu-core and fonts-liberation2.
TEST(LinuxFonts, FamilyNamesThroughFontconfig) {
    // A null file name means that the family must not be found. "DejaVuSans" is found although the
    // family is written with a space, because spaces and case do not count when names are
    // compared.
    const struct {
        const char* szName;
        const char* szFile;
    } cases[] = {
        {"Liberation Serif", "LiberationSerif-Regular.ttf"},
        {"dejavu sans mono", "DejaVuSansMono.ttf"},
        {"DejaVuSans", "DejaVuSans.ttf"},
        {"Arial", nullptr},
        {"Velmora No Such Font", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        std::string path = "unchanged";
        EXPECT_EQ(FindFontFileByFamily(c.szName, path), c.szFile != nullptr);
        // Only the file name is compared, as the folder depends on how the system lays out its
        // fonts.
        if (c.szFile)
            EXPECT_EQ(path.substr(path.rfind('/') + 1), c.szFile);
        else
            EXPECT_EQ(path, "unchanged");
    }
    // The comparison drops spaces and case, so " A b " and "AB" are equal. What remains must match
    // in full: "DejaVu" is only the beginning of "DejaVu Sans" and is refused.
    EXPECT_TRUE(FamilyNamesMatch("DejaVu Sans", "dejavusans"));
    EXPECT_TRUE(FamilyNamesMatch(" A b ", "AB"));
    EXPECT_FALSE(FamilyNamesMatch("DejaVu Sans", "DejaVu Sans Mono"));
    EXPECT_FALSE(FamilyNamesMatch("DejaVu", "DejaVu Sans"));
}
