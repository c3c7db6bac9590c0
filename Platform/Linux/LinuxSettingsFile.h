// The client's settings file "KVEClient.cfg" cut into its key=value pairs: the one rule that every
// reader of the file follows.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Velmora {
namespace Platform {
namespace Linux {

typedef std::pair<std::string, std::string> SettingsPair;

// The pairs of a file's bytes, in file order. Lines end at a line feed, a carriage return before
// it dropped, and the last line counts with or without one. Blank lines, lines whose first byte is
// '[' (sections) and lines without '=' give nothing. The key is the text before the first '=',
// the value the text after it, each without the spaces and tabs around it; either may be empty.
std::vector<SettingsPair> ReadSettingsPairs(const char* bytes, size_t size);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
