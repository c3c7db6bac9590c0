// Runs a standard command-line tool over bytes, for checking the engine against real tools.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Test {

// Pipes input through a shell command (reading stdin, writing stdout); false when it failed.
bool RunTool(const std::string& command, const std::vector<unsigned char>& input, std::vector<unsigned char>& output);
// The standard output of a shell command without its final line end; false when it failed.
bool RunToolText(const std::string& command, std::string& output);

}  // namespace Test
}  // namespace Velmora
