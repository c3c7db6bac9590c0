// The player application: settings, command line, packs and mode, then the client started through
// its C interface, the loop run in a window or headless, and the client shut down.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Velmora {
namespace Player {
namespace Linux {

// Runs the player with the arguments after the program name and the resource root, printing its
// lines on out and what failed on errors; returns the process's exit status.
int RunPlayer(const std::vector<std::string>& arguments, const std::string& resourceRoot, std::FILE* out,
              std::FILE* errors);

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
