// Runs a command over temporary files.
#include "tests/support/ExternalTool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Velmora {
namespace Test {

namespace {
// Succeeds only when every byte was written and the file closed without error; RunTool starts no
// command otherwise.
bool WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty vector may hold a null data pointer, so fwrite is skipped and the file stays empty.
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed after a short write too, and
    // buffered bytes that fail to reach the disk at the close count as a failure.
    return fclose(file) == 0 && ok;
}

bool ReadAll(const std::string& path, std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    return true;
}
}  // namespace

bool RunTool(const std::string& command, const std::vector<unsigned char>& input, std::vector<unsigned char>& output) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array, not a
    // pointer to a literal.
    char folder[] = "/tmp/velmora-tool-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string in = std::string(folder) + "/in", out = std::string(folder) + "/out";
    bool ok = WriteAll(in, input);
    if (ok) ok = std::system((command + " < " + in + " > " + out).c_str()) == 0;
    if (ok) ok = ReadAll(out, output);
    // The clean-up runs after a failure as well; rmdir removes only an empty folder, so both files
    // go first.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return ok;
}

bool RunToolText(const std::string& command, std::string& output) {
    std::vector<unsigned char> bytes;
    // RunTool appends its redirections to the command text. The parentheses make them cover a
    // whole list: without them "a; b" would send only the output of b to the file.
    if (!RunTool("(" + command + ")", {}, bytes)) return false;
    output.assign(bytes.begin(), bytes.end());
    // One line end is dropped, so "a\n\n" becomes "a\n".
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return true;
}

}  // namespace Test
}  // namespace Velmora
