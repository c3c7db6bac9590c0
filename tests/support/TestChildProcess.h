// Starts this test program again as a child process that runs one (disabled) test, for tests
// that kill a running player: the child gets the caller's environment plus given variables, and
// writes its output to a log file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Velmora {
namespace Test {

// test is "Suite.DISABLED_Name"; variables are "NAME=value" texts; the child's process id, -1
// when it could not be started.
pid_t StartTestChild(const std::string& test, const std::vector<std::string>& variables, const std::string& logPath);

}  // namespace Test
}  // namespace Velmora
