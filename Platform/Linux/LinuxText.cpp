// Small text and file helpers shared by the Linux platform functions.
#include "Platform/Linux/LinuxText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // A shorter text ends the loop here, as its null differs from the other's letter; neither
        // text is read past its end. Only A to Z are folded, whatever the locale.
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

std::string TrimBlanks(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool ReadSmallFile(const char* path, size_t maxBytes, std::string& content) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // A directory can be opened for reading too, so the kind of file is checked on the open
    // descriptor.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    // Files under /sys and /proc report a size of 4096 or 0 whatever they hold: read to the end.
    std::string bytes;
    bool complete = false;
    char chunk[512];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof(chunk));
        // A signal can interrupt the read before any byte arrives; that is no failure, so it tries
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) complete = true;
        // The limit is tested before appending, so bytes never exceeds maxBytes. A file of exactly
        // maxBytes still passes, because the next read gives 0.
        if (got <= 0 || bytes.size() + static_cast<size_t>(got) > maxBytes) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    // On failure content keeps what it held; GetOSName relies on this.
    if (complete) content.swap(bytes);
    return complete;
}

std::string GetAbsolutePathVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    // "/run/user/" becomes "/run/user" and "//" becomes "/".
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
