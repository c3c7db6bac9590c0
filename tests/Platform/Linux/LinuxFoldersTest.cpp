// The user's folders: the XDG variables, their defaults under the home folder, and the temporary
// folder.
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxFolders.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"

using namespace Velmora::Platform::Linux;
using Velmora::Test::RunToolText;
using Velmora::Test::ScopedEnvironment;

// Each row of the table gives one value to both XDG variables while HOME stays fixed, so a row
// shows both results, the value itself or the default built from HOME.
TEST(LinuxFolders, XdgVariablesWhenAbsoluteElseDefaultsUnderHome) {
    ScopedEnvironment home("HOME", "/home/player");
    // Null stands for an unset variable. Both start unset and are changed only through these
    // objects, so the settings of the account that runs the tests have no influence.
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    struct Case {
        const char* szValue;
        const char* szData;
        const char* szConfig;
    };
    // An empty value counts as unset. Trailing slashes are dropped, so "/srv/xdg//" gives
    // "/srv/xdg", but the root folder keeps the one slash it consists of.
    const Case cases[] = {
        {nullptr, "/home/player/.local/share", "/home/player/.config"},
        {"", "/home/player/.local/share", "/home/player/.config"},
        // Relative values are not valid base folders and are ignored.
        {"relative/folder", "/home/player/.local/share", "/home/player/.config"},
        {"/srv/xdg", "/srv/xdg", "/srv/xdg"},
        {"/srv/xdg//", "/srv/xdg", "/srv/xdg"},
        {"/", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szValue ? c.szValue : "(unset)");
        data.Set(c.szValue);
        config.Set(c.szValue);
        EXPECT_EQ(GetDataHomeDirectory(), c.szData);
        EXPECT_EQ(GetConfigHomeDirectory(), c.szConfig);
    }
}

TEST(LinuxFolders, DocumentsAndPicturesUnderHome) {
    // The slash at the end of HOME must go before a folder name is joined to it, or the results
    // would hold "//".
    ScopedEnvironment home("HOME", "/home/player/");
    EXPECT_EQ(GetHomeDirectory(), "/home/player");
    EXPECT_EQ(GetDocumentsDirectory(), "/home/player/Documents");
    EXPECT_EQ(GetPicturesDirectory(), "/home/player/Pictures");
    // With the root as home, its own slash is the separator: "/Documents", not "//Documents".
    home.Set("/");
    EXPECT_EQ(GetDocumentsDirectory(), "/Documents");
}

TEST(LinuxFolders, HomeFallsBackToTheAccountEntry) {
    std::string expected;
    // The sixth field of the passwd entry is the account's home folder, which is the answer
    // expected when HOME is of no use.
    ASSERT_TRUE(RunToolText("getent passwd $(id -u) | cut -d: -f6", expected));
    ScopedEnvironment home("HOME", nullptr);
    EXPECT_EQ(GetHomeDirectory(), expected);
    // A relative HOME is treated like a missing one.
    home.Set("not/absolute");
    EXPECT_EQ(GetHomeDirectory(), expected);
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    // An account that lives in the root folder has "/" here. It is replaced by an empty string so
    // that the expected path starts with one slash.
    EXPECT_EQ(GetDataHomeDirectory(), (expected == "/" ? "" : expected) + "/.local/share");
}

TEST(LinuxFolders, TemporaryFolderFromTmpdirElseTmp) {
    ScopedEnvironment tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(GetTemporaryDirectory(), "/tmp");
    tmpdir.Set("/var/tmp/");
    EXPECT_EQ(GetTemporaryDirectory(), "/var/tmp");
    // A relative TMPDIR is ignored, as the relative XDG values are.
    tmpdir.Set("tmp");
    EXPECT_EQ(GetTemporaryDirectory(), "/tmp");
}
