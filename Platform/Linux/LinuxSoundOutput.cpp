// The look for a sound server or a sound card.
#include "Platform/Linux/LinuxSoundOutput.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

bool IsSoundVariableSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value && *value;
}

bool SoundPathExists(const std::string& path) {
    struct stat status;
    // stat looks without opening, so a device or socket isn't disturbed. It follows symbolic
    // links, so a dangling one counts as absent.
    return stat(path.c_str(), &status) == 0;
}

// ALSA names a card's playback devices pcmC<card>D<device>p.
bool HasPlaybackDevice(const char* folder) {
    DIR* directory = opendir(folder);
    if (!directory) return false;
    bool found = false;
    while (const dirent* entry = readdir(directory)) {
        const size_t length = std::strlen(entry->d_name);
        // The last letter tells playback from capture: "pcmC0D0p" matches, "pcmC0D0c" and
        // "controlC0" don't. One match is enough, and the break still passes through closedir.
        if (length > 4 && std::strncmp(entry->d_name, "pcmC", 4) == 0 && entry->d_name[length - 1] == 'p') {
            found = true;
            break;
        }
    }
    closedir(directory);
    return found;
}

}  // namespace

bool HasSoundOutput() {
    // A variable that names an output settles the answer before any path is looked at, which also
    // covers a sound server on another machine.
    if (IsSoundVariableSet("ALSOFT_DRIVERS") || IsSoundVariableSet("PULSE_SERVER")) return true;
    if (IsSoundVariableSet("XDG_RUNTIME_DIR")) {
        // getenv can't give null here, as the check above has just found the variable set;
        // std::string must not be built from null.
        const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        if (SoundPathExists(runtime + "/pulse/native") || SoundPathExists(runtime + "/pipewire-0")) return true;
    }
    return HasPlaybackDevice("/dev/snd") || SoundPathExists("/dev/dsp");
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
