// Starts this test program again as a child process that runs one test.
#include "tests/support/TestChildProcess.h"

#include <fcntl.h>
#include <unistd.h>

namespace Velmora {
namespace Test {

pid_t StartTestChild(const std::string& test, const std::vector<std::string>& variables, const std::string& logPath) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return -1;
    self[length] = '\0';
    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> texts;
    for (char** variable = environ; *variable; ++variable) texts.push_back(*variable);
    texts.insert(texts.end(), variables.begin(), variables.end());
    std::vector<char*> environment;
    for (std::string& text : texts) environment.push_back(&text[0]);
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* arguments[] = {self, disabled, &filter[0], nullptr};
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(log, 1);
        dup2(log, 2);
        execve(self, arguments, environment.data());
        _exit(127);
    }
    close(log);
    return pid;
}

}  // namespace Test
}  // namespace Velmora
