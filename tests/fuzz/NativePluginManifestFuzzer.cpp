// Fuzz target of the reading of a plug-in folder's manifest. Input: the bytes of "Manifest.xml"
// (XML text, possibly followed by signed records). The bytes are handed over as a file and parsed
// and validated as the game does before it opens a plug-in library.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "EngineCore/HighLevel/Game/Game.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int fd = memfd_create("Manifest.xml", MFD_CLOEXEC);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t step = write(fd, data + written, size - written);
        if (step <= 0) break;
        written += static_cast<size_t>(step);
    }
    char path[32];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    String name;
    String library;
    const bool valid = Game::ParseAndValidateNativePluginManifest(String(path), name, library);
    close(fd);
    return valid && library.IsEmpty() ? 1 : 0;
}
