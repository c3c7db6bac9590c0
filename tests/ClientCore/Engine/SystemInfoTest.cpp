/*
 * Runs checks of SystemInfo against the environment, a temporary folder and system tools. Key file
 * names are compared with CRCs worked out by python, and the version text with what uname prints,
 * so neither expectation rests on the code under test. Folders and preferences follow
 * XDG_DATA_HOME, XDG_CONFIG_HOME and HOME, which the tests override through scoped objects. The
 * preferences test is one sequence: later reads and file comparisons depend on the writes before
 * them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "ClientCore/Engine/SystemInfo.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::Test::RunToolText;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// The text of the 1 MiB case, written alike here and in python.
const char kPattern[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Appends whole patterns, then cuts to the exact size. For 1 MiB that is 29,128 copies of 36
// characters, 1,048,608 in all, with the last 32 dropped.
std::string Repeated(size_t size) {
    std::string text;
    while (text.size() < size) text += kPattern;
    text.resize(size);
    return text;
}

// A name is the CRC-32 of the first half, that of the second half and a final 1. Halves split at
// length / 2 rounded down, so "abcde" gives "ab" and "cde". A single byte goes whole into the
// first CRC and the second is 0.
TEST(SystemInfo, KeyFileNamesAreTheCrcsOfBothHalves) {
    // The script uses single quotes throughout because the command wraps it in double quotes. Its
    // 30,000 patterns make 1,080,000 bytes, enough for the slice to reach a full 1 MiB.
    const char* script =
        "import zlib\n"
        "for t in [b'', b'a', b'abc', b'abcde', (b'" "abcdefghijklmnopqrstuvwxyz0123456789" "' * 30000)[:1 << 20]]:\n"
        "    h = len(t) // 2\n"
        "    a, b = (zlib.crc32(t[:h]), zlib.crc32(t[h:])) if len(t) > 1 else (zlib.crc32(t) if t else 0, 0)\n"
        "    print('%08x%08x1' % (a, b))\n";
    std::string expected;
    ASSERT_TRUE(RunToolText("python3 -c \"" + std::string(script) + "\"", expected));
    std::istringstream lines(expected);
    // The order must match the script's list, since expected names are read back one line per
    // text.
    for (const std::string& text : {std::string(), std::string("a"), std::string("abc"), std::string("abcde"),
                                    Repeated(1u << 20)}) {
        std::string name;
        ASSERT_TRUE(std::getline(lines, name));
        const String computed = SystemInfo::ComputeKeyFileName(String(text.c_str()));
        EXPECT_EQ(computed.GetText(), name) << text.size() << " bytes";
        // Two CRCs of eight hex digits, zero-padded, plus the closing 1.
        EXPECT_EQ(computed.GetCharCount(), 17u);
    }
    EXPECT_STREQ(SystemInfo::ComputeKeyFileName(String()).GetText(), "00000000000000001");
}

TEST(SystemInfo, FoldersAreInTheDataHome) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* engine;
        const char* work;
    };
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x/Quellmark/Player/", "/data/x/Quellmark/"},
        {"/data/x/", "/home/u", "/data/x/Quellmark/Player/", "/data/x/Quellmark/"},
        // A data home that is not absolute is not one: the home's is used.
        {"relative", "/home/u", "/home/u/.local/share/Quellmark/Player/", "/home/u/.local/share/Quellmark/"},
        {nullptr, "/home/u", "/home/u/.local/share/Quellmark/Player/", "/home/u/.local/share/Quellmark/"},
        // Never a folder directly under the root.
        {"/", "/home/u", "", ""},
    };
    // Both variables are set anew for every row, and the overrides live for one pass of the loop.
    for (const Case& c : cases) {
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_STREQ(SystemInfo::GetEngineDirectory().GetText(), c.engine) << (c.dataHome ? c.dataHome : "unset");
        EXPECT_STREQ(SystemInfo::GetWorkDirectory().GetText(), c.work) << (c.dataHome ? c.dataHome : "unset");
    }
}

// A second key replaces the first rather than adding to it. Setting an empty text clears it, which
// also leaves no key behind for tests that run later in this process.
TEST(SystemInfo, AppKeyIsKeptUntilCleared) {
    SystemInfo::SetAppKey(String("0badf00d/"));
    EXPECT_STREQ(SystemInfo::GetAppKey().GetText(), "0badf00d/");
    SystemInfo::SetAppKey(String("1234abcd/"));
    EXPECT_STREQ(SystemInfo::GetAppKey().GetText(), "1234abcd/");
    SystemInfo::SetAppKey(String(""));
    EXPECT_TRUE(SystemInfo::GetAppKey().IsEmpty());
}

TEST(SystemInfo, PreferencesAreKeptInTheConfigurationHome) {
    TemporaryFolder folder;
    ScopedEnvironment configHome("XDG_CONFIG_HOME", folder.GetPath().c_str());
    int number = 5;
    String text("untouched");
    // With no file yet, reads still return true and leave the caller's value alone, so callers can
    // preset their default.
    EXPECT_TRUE(SystemInfo::GetIntRegKey(0, "ignored", "Volume", number));
    EXPECT_TRUE(SystemInfo::GetStringRegKey(0, "ignored", "Server", text));
    EXPECT_EQ(number, 5);
    EXPECT_STREQ(text.GetText(), "untouched");

    // The first two arguments differ between these calls, yet all values land in one file and are
    // found again by name alone.
    EXPECT_TRUE(SystemInfo::WriteIntRegKey(1, "a", "Volume", -40));
    EXPECT_TRUE(SystemInfo::WriteStringRegKey(2, "b", "Server", String("host name")));
    EXPECT_TRUE(SystemInfo::WriteIntRegKey(1, "a", "Volume", 75));
    EXPECT_TRUE(SystemInfo::WriteStringRegKey(0, nullptr, "Word", String("loud")));
    // Writing Volume a second time changed its line in place: -40 is gone and 75 still stands
    // first.
    EXPECT_EQ(TemporaryFolder::ReadFile(folder / "Quellmark/Player/Preferences.cfg"),
              "Volume=75\nServer=host name\nWord=loud\n");
    EXPECT_TRUE(SystemInfo::GetIntRegKey(0, nullptr, "Volume", number));
    EXPECT_EQ(number, 75);
    EXPECT_TRUE(SystemInfo::GetStringRegKey(0, nullptr, "Server", text));
    EXPECT_STREQ(text.GetText(), "host name");
    // A text that is no number reads as 0.
    EXPECT_TRUE(SystemInfo::GetIntRegKey(0, nullptr, "Word", number));
    EXPECT_EQ(number, 0);

    // What would not read back as the same one line is refused, and the file stays as it was.
    const char* names[] = {"", "a=b", "[Section", "two\nlines", "cr\r"};
    for (const char* name : names) EXPECT_FALSE(SystemInfo::WriteIntRegKey(0, nullptr, name, 1)) << name;
    EXPECT_FALSE(SystemInfo::WriteIntRegKey(0, nullptr, nullptr, 1));
    EXPECT_FALSE(SystemInfo::WriteStringRegKey(0, nullptr, "Server", String("x\nInjected=1")));
    EXPECT_EQ(TemporaryFolder::ReadFile(folder / "Quellmark/Player/Preferences.cfg"),
              "Volume=75\nServer=host name\nWord=loud\n");

    // Without a usable configuration home nothing is written and reads change nothing.
    ScopedEnvironment root("XDG_CONFIG_HOME", "/");
    EXPECT_FALSE(SystemInfo::WriteIntRegKey(0, nullptr, "Volume", 1));
    // A fresh value, so that both the stored 75 and a reset to 0 would show.
    number = 9;
    EXPECT_TRUE(SystemInfo::GetIntRegKey(0, nullptr, "Volume", number));
    EXPECT_EQ(number, 9);
}

TEST(SystemInfo, Descriptions) {
    std::string release;
    ASSERT_TRUE(RunToolText("uname -r", release));
    unsigned major = 0, minor = 0, revision = 0;
    // Scanning stops at the first character that doesn't fit, so "6.8.0-45-generic" gives 6, 8 and
    // 0. Parts that are absent keep their initial 0.
    std::sscanf(release.c_str(), "%u.%u.%u", &major, &minor, &revision);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Linux (%u.%u.%u)", major, minor, revision);
    EXPECT_STREQ(SystemInfo::GetOSVersion().GetText(), expected);

    // These answers are fixed, whatever machine runs the test: one processor and "N/A" for the
    // descriptions.
    EXPECT_EQ(SystemInfo::GetNumberOfProcessors(), 1u);
    EXPECT_STREQ(SystemInfo::GetProcessorType(0).GetText(), "N/A");
    EXPECT_STREQ(SystemInfo::GetProcessorSpeed(0).GetText(), "N/A");
    EXPECT_STREQ(SystemInfo::GetTotalRAM().GetText(), "N/A");
    EXPECT_STREQ(SystemInfo::GetDisplaySettings().GetText(), "N/A");
    String host("kept");
    int port = 8080;
    // False means no proxy was reported, and neither output is touched.
    EXPECT_FALSE(SystemInfo::GetProxySettings(&host, &port));
    EXPECT_STREQ(host.GetText(), "kept");
    EXPECT_EQ(port, 8080);
}

}  // namespace
