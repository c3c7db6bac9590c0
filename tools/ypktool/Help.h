// The pack tool's help: the overview, and for each command its options and its output explained.
#pragma once

#include <cstdio>

namespace Velmora {
namespace Tools {

// Prints the overview (null command) or the help of one command; false for an unknown command.
bool PrintHelp(const char* command, FILE* out);
// The usage line of a command ("ypktool list [--variant] [--base N] PACK").
const char* GetSynopsis(const char* command);

}  // namespace Tools
}  // namespace Velmora
