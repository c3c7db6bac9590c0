// Kernel release numbers, os-release values, the machine identifier file, and the machine's
// answers checked against the standard tools.
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxSystemInfo.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Platform::Linux;
using Velmora::Test::RunToolText;
using Velmora::Test::TemporaryFolder;

TEST(LinuxSystemInfo, KernelReleaseNumbers) {
    const struct {
        const char* szRelease;
        unsigned aNumbers[3];
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}},
        {"5.15.0-91-generic", {5, 15, 0}},
        {"3.10.0-1160.el7.x86_64", {3, 10, 0}},
        {"2.6.32.5", {2, 6, 32}},
        {"6.8.0-rc1", {6, 8, 0}},
        {"6.1-rc7", {6, 1, 0}},
        {"5.15", {5, 15, 0}},
        {"6", {6, 0, 0}},
        {"6..1", {6, 0, 0}},
        {"4.19.", {4, 19, 0}},
        {"4294967295.1.2", {4294967295u, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szRelease);
        // Starting from 7 shows that missing numbers are really written as 0.
        unsigned numbers[3] = {7, 7, 7};
        ASSERT_TRUE(ParseKernelRelease(c.szRelease, numbers[0], numbers[1], numbers[2]));
        EXPECT_EQ(numbers[0], c.aNumbers[0]);
        EXPECT_EQ(numbers[1], c.aNumbers[1]);
        EXPECT_EQ(numbers[2], c.aNumbers[2]);
    }
    // A release must start with a digit, and a number that does not fit in 32 bits (4294967296 is
    // one too many) fails the whole parse.
    for (const char* release : {"", "v6.1.0", "-6.1", "4294967296.1", "6.4294967296"}) {
        SCOPED_TRACE(release);
        unsigned numbers[3] = {7, 7, 7};
        EXPECT_FALSE(ParseKernelRelease(release, numbers[0], numbers[1], numbers[2]));
        // Three untouched sevens make 21. "6.4294967296" fails only at its second number, and even
        // then the 6 must not have been stored.
        EXPECT_EQ(numbers[0] + numbers[1] + numbers[2], 21u);
    }
}

// Both sides go through ParseKernelRelease, so this checks where the release string comes from,
// not how it is parsed.
TEST(LinuxSystemInfo, RunningKernelMatchesUname) {
    std::string release;
    ASSERT_TRUE(RunToolText("uname -r", release));
    unsigned expected[3];
    ASSERT_TRUE(ParseKernelRelease(release.c_str(), expected[0], expected[1], expected[2]));
    unsigned numbers[3];
    ASSERT_TRUE(GetKernelVersion(numbers[0], numbers[1], numbers[2]));
    EXPECT_EQ(numbers[0], expected[0]);
    EXPECT_EQ(numbers[1], expected[1]);
    EXPECT_EQ(numbers[2], expected[2]);
}

TEST(LinuxSystemInfo, OSReleaseValues) {
    // The text holds the awkward cases: a key inside a comment, both kinds of quotes, spaces
    // around an assignment, escaped characters, an empty value and a last line without a line
    // break.
    const std::string text =
        "# comment PRETTY_NAME=\"no\"\n"
        "NAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID='12'\n"
        "  ID=debian  \n"
        "HOME_URL=\"https://www.debian.org/\"\n"
        "QUOTED=\"say \\\"hi\\\" \\\\ \\$HOME\"\n"
        "EMPTY=\n"
        "VERSION=\"12 (bookworm)\"";
    // Keys must match in full: "VERSION" has to pass over the earlier VERSION_ID line, and
    // "VERSION_" finds nothing. PRETTY_NAME stands only in the comment, so it is not found. Within
    // double quotes a backslash before a quote, a backslash or a dollar sign is removed, and $HOME
    // stays as text.
    const struct {
        const char* szKey;
        const char* szValue;
    } cases[] = {
        {"NAME", "Debian GNU/Linux"},
        {"VERSION_ID", "12"},
        {"ID", "debian"},
        {"HOME_URL", "https://www.debian.org/"},
        {"QUOTED", "say \"hi\" \\ $HOME"},
        {"EMPTY", ""},
        {"VERSION", "12 (bookworm)"},
        {"PRETTY_NAME", ""},
        {"VERSION_", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szKey);
        EXPECT_EQ(FindOSReleaseValue(text, c.szKey), c.szValue);
    }
    // Without a PRETTY_NAME the name is NAME and VERSION joined by a space. The next checks show
    // that PRETTY_NAME goes before NAME, that NAME can stand alone, and that "Linux" is the last
    // resort.
    EXPECT_EQ(GetOSNameFromRelease(text), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(GetOSNameFromRelease("PRETTY_NAME=\"Fedora Linux 39 (Workstation Edition)\"\nNAME=x"),
              "Fedora Linux 39 (Workstation Edition)");
    EXPECT_EQ(GetOSNameFromRelease("NAME=Alpine\n"), "Alpine");
    EXPECT_EQ(GetOSNameFromRelease(""), "Linux");
}

TEST(LinuxSystemInfo, RunningSystemMatchesTheTools) {
    std::string expected;
    // The shell reads the file as a script, so its own quoting rules produce the expected value.
    ASSERT_TRUE(RunToolText(". /etc/os-release && printf '%s' \"$PRETTY_NAME\"", expected));
    EXPECT_EQ(GetOSName(), expected);
    ASSERT_TRUE(RunToolText("uname -n", expected));
    EXPECT_EQ(GetHostName(), expected);
    // This counts the processors that are online, which can be fewer than the machine has.
    ASSERT_TRUE(RunToolText("getconf _NPROCESSORS_ONLN", expected));
    EXPECT_EQ(std::to_string(GetProcessorCount()), expected);
    // Runs of blanks in the product name shrink to one space, and a space at either end is
    // dropped. "grep ." fails when nothing is left, and then the machine type from uname is
    // expected instead.
    ASSERT_TRUE(
        RunToolText("tr -s ' \\t' ' ' < /sys/class/dmi/id/product_name 2>/dev/null | sed 's/^ //;s/ $//' "
                    "| grep . || uname -m",
                    expected));
    EXPECT_EQ(GetHardwareModel(), expected);
}

TEST(LinuxSystemInfo, MachineIdFiles) {
    TemporaryFolder temp;
    // A valid identifier is exactly 32 lower-case hexadecimal digits, with or without a line break
    // after it. Capitals, 31 or 33 digits, dashes and other words all give an empty string, not a
    // shortened or corrected identifier.
    const struct {
        const char* szContent;
        const char* szId;
    } cases[] = {
        {"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"3d1219c7c4c5404aaa1f6d2a48adfda4", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"3D1219C7C4C5404AAA1F6D2A48ADFDA4\n", ""},
        {"3d1219c7c4c5404aaa1f6d2a48adfda\n", ""},
        {"3d1219c7c4c5404aaa1f6d2a48adfda4a\n", ""},
        {"3d1219c7-c4c5-404a-aa1f-6d2a48adfda4\n", ""},
        {"uninitialized\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szContent);
        const std::string path = temp.WriteFile("machine-id", c.szContent);
        EXPECT_EQ(ReadMachineId(path.c_str()), c.szId);
    }
    EXPECT_EQ(ReadMachineId((temp / "missing").c_str()), "");
    // A folder in place of the file gives an empty string, just as a missing file does.
    EXPECT_EQ(ReadMachineId(temp.GetPath().c_str()), "");
}

TEST(LinuxSystemInfo, MachineIdOfThisMachine) {
    std::string expected;
    // The D-Bus copy is expected only where /etc/machine-id cannot be read.
    ASSERT_TRUE(RunToolText("cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id", expected));
    EXPECT_EQ(GetMachineId(), expected);
}
