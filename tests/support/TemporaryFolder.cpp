// Temporary test folders.
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Velmora {
namespace Test {

// Gives a test a directory whose path is set at construction: WriteFile puts files below it and
// returns their full paths, which the static ReadFile and ReadLines take as they are.
TemporaryFolder::TemporaryFolder() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/velmora-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    sPath = made ? made : "/tmp";
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(sPath, ignored);
}

std::string TemporaryFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = *this / relative;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string TemporaryFolder::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> TemporaryFolder::ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    // A final line end adds no empty line: "a\nb\n" and "a\nb" both give two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace Test
}  // namespace Velmora
