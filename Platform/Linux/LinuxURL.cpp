// Opening web and mail addresses with the desktop's handler (xdg-open), started without a shell.
#include "Platform/Linux/LinuxURL.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Linux/LinuxText.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// The launcher and its user data are replaced together and used by both OpenURL and OpenFile.
ProgramLauncher pLauncher = StartProgram;
void* pLauncherUserData = nullptr;
// Programs started and not yet collected.
std::vector<pid_t> aStarted;

}  // namespace

bool IsOpenableURL(const char* url) {
    if (!url) return false;
    const char* colon = std::strchr(url, ':');
    // An address with nothing after the colon, such as "mailto:", is refused.
    if (!colon || colon[1] == 0) return false;
    const std::string scheme(url, static_cast<size_t>(colon - url));
    if (!EqualsIgnoringCase(scheme.c_str(), "http") && !EqualsIgnoringCase(scheme.c_str(), "https") &&
        !EqualsIgnoringCase(scheme.c_str(), "mailto")) {
        return false;
    }
    for (const char* c = url; *c; ++c) {
        // As unsigned, bytes from 0x80 up pass; as a signed char they would be negative and fail
        // the test below 0x20.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool OpenURL(const char* url) {
    if (!IsOpenableURL(url)) return false;
    // The address is one argument of its own, so spaces, quotes and '&' reach xdg-open unchanged.
    const char* const argv[] = {"xdg-open", url, nullptr};
    return pLauncher(argv, pLauncherUserData);
}

bool OpenFile(const char* path) {
    // The leading '/' also keeps the path from being read as an option or as an address with a
    // scheme.
    if (!path || path[0] != '/') return false;
    for (const char* c = path; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    const char* const argv[] = {"xdg-open", path, nullptr};
    return pLauncher(argv, pLauncherUserData);
}

void SetProgramLauncher(ProgramLauncher launcher, void* userData) {
    pLauncher = launcher ? launcher : StartProgram;
    // The default launcher gets no user data, so a pointer passed with null isn't kept.
    pLauncherUserData = launcher ? userData : nullptr;
}

bool StartProgram(const char* const* argv, void* /*userData*/) {
    if (!argv || !argv[0]) return false;
    // Collecting at each start keeps ended programs from piling up as zombies when nobody calls
    // ReapStartedPrograms.
    ReapStartedPrograms();

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    // Signals this process ignores or blocks would stay so in the program.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The signal sets above take effect only with their flags. The new session detaches the
    // program from this process's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], nullptr, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself, not -1.
    if (result != 0) return false;
    aStarted.push_back(pid);
    return true;
}

unsigned ReapStartedPrograms() {
    // Compacts the list in place: kept never passes the element being read, so no unread pid is
    // overwritten. With three programs of which the second has ended, the first and third move to
    // places 0 and 1 and the result is 2.
    size_t kept = 0;
    for (const pid_t pid : aStarted) {
        int status = 0;
        // WNOHANG makes this return at once, with 0 while the program runs. Its pid means it was
        // collected now, and -1 that there is nothing to wait for; both drop it from the list.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == 0) aStarted[kept++] = pid;
    }
    aStarted.resize(kept);
    return static_cast<unsigned>(kept);
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
