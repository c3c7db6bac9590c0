// Which addresses are handed to the desktop and how: the argument vector given to the launcher,
// and the default launcher starting programs without a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Linux/LinuxURL.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Platform::Linux;
using Velmora::Test::TemporaryFolder;

namespace {

// Stands in for the launcher: it keeps a copy of each argument vector it is given, and bResult is
// the answer OpenURL gets back, so a test can play a failed launch.
struct Recorder {
    std::vector<std::vector<std::string>> aCalls;
    bool bResult = true;
};

// The vector has no count and ends at its null pointer. The strings are copied, so the record does
// not depend on the caller's memory after the call.
bool Record(const char* const* argv, void* userData) {
    Recorder* recorder = static_cast<Recorder*>(userData);
    std::vector<std::string> call;
    for (; *argv; ++argv) call.push_back(*argv);
    recorder->aCalls.push_back(call);
    return recorder->bResult;
}

// Waits until every started program has ended; false when they still run after a generous wait.
bool WaitForStartedPrograms() {
    // 1000 tries with 10 ms between them: at least ten seconds before giving up.
    for (int i = 0; i < 1000; ++i) {
        if (ReapStartedPrograms() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(LinuxURL, OnlyWebAndMailAddressesAreOpenable) {
    // Spaces and shell characters are accepted, since the address travels as one argument and no
    // shell reads it.
    for (const char* url : {"http://example.com", "https://example.com/a b?q=$(reboot)&x=`id`;rm",
                            "HTTPS://EXAMPLE.COM", "mailto:player@example.com", "MailTo:x", "http:x"}) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(IsOpenableURL(url));
    }
    // A bare "http:" is refused while "http:x" above passes: something must follow the colon. The
    // scheme must match from the first character, and control characters, 0x7f included, are
    // refused anywhere.
    for (const char* url : {"", "http", "http:", "https:", "file:///etc/passwd", "javascript:alert(1)",
                            "ftp://example.com", "ssh://host", "example.com", "/usr/bin/xterm", "-e http://x",
                            " http://x", "httpx://x", "http://a\nb", "http://a\rb", "http://a\tb", "http://a\x7f"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(IsOpenableURL(url));
    }
    EXPECT_FALSE(IsOpenableURL(nullptr));
}

TEST(LinuxURL, OpenURLHandsTheAddressToXdgOpenAsOneArgument) {
    Recorder recorder;
    SetProgramLauncher(Record, &recorder);
    const char* url = "https://example.com/a b?q=$(reboot)&x=`id`;rm -rf ~";
    EXPECT_TRUE(OpenURL(url));
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(OpenURL(nullptr));
    // One call for three addresses: the refused ones never reached the launcher.
    ASSERT_EQ(recorder.aCalls.size(), 1u);
    EXPECT_EQ(recorder.aCalls[0], (std::vector<std::string>{"xdg-open", url}));

    recorder.bResult = false;
    EXPECT_FALSE(OpenURL("mailto:player@example.com"));
    // The count rose to two, so the false came from the launcher and not from the address check.
    EXPECT_EQ(recorder.aCalls.size(), 2u);
    SetProgramLauncher(nullptr, nullptr);
}

TEST(LinuxURL, StartProgramRunsWithoutAShell) {
    TemporaryFolder temp;
    // A shell would split this at the semicolon and run a second command, creating "b" in the
    // working directory.
    const std::string tricky = temp / "a;touch b";
    const char* const argv[] = {"touch", tricky.c_str(), nullptr};
    ASSERT_TRUE(StartProgram(argv, nullptr));
    // The program runs alongside the test, so the file is looked for only once it has ended.
    ASSERT_TRUE(WaitForStartedPrograms());
    EXPECT_EQ(access(tricky.c_str(), F_OK), 0);
    EXPECT_NE(access((temp / "b").c_str(), F_OK), 0);
    EXPECT_NE(access("b", F_OK), 0);
}

TEST(LinuxURL, StartProgramFailsForMissingPrograms) {
    const char* const missing[] = {"velmora-no-such-program", nullptr};
    EXPECT_FALSE(StartProgram(missing, nullptr));
    const char* const empty[] = {nullptr};
    EXPECT_FALSE(StartProgram(empty, nullptr));
    EXPECT_FALSE(StartProgram(nullptr, nullptr));
    // A failed start leaves no child behind to be waited for.
    EXPECT_EQ(ReapStartedPrograms(), 0u);
}
