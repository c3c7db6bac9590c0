// The launch settings: the shell's reader of "KVEClient.cfg" and the command line.
#include "Player/Linux/PlayerSettings.h"

#include <cstdlib>
#include <string>

#include "Platform/Linux/LinuxSettingsFile.h"

namespace Velmora {
namespace Player {
namespace Linux {

namespace {

const char* const kShellSettingsName = "KVEClient.cfg";

// A command-line number: the C library's decimal reading, 0 for text that is not a number.
unsigned ReadNumber(const std::string& value) {
    return static_cast<unsigned>(std::atoi(value.c_str()));
}

void ApplySettingsPair(const std::string& key, const std::string& value, LaunchSettings& settings) {
    const int number = std::atoi(value.c_str());
    if (key == "Fullscreen") {
        settings.bFullScreen = value == "1";
    } else if (key == "WindowResWidth") {
        if (number > 0) settings.iWindowWidth = static_cast<unsigned>(number);
    } else if (key == "WindowResHeight") {
        if (number > 0) settings.iWindowHeight = static_cast<unsigned>(number);
    } else if (key == "ResWidth") {
        if (number > 0) settings.iFullWidth = static_cast<unsigned>(number);
    } else if (key == "ResHeight") {
        if (number > 0) settings.iFullHeight = static_cast<unsigned>(number);
    } else if (key == "WorkingDirectory") {
        settings.sWorkingDirectory = value;
    } else if (key == "UserWorkingDirectory") {
        settings.sWorkingDirectory = HomeFolder() + value;
    }
}

// Sets what the value of an option names; false when the option is none of them.
bool ApplyOption(const std::string& option, const std::string& value, LaunchSettings& settings) {
    struct NumberOption {
        const char* names[3];
        unsigned LaunchSettings::*field;
    };
    static const NumberOption kNumbers[] = {
        {{"-w", "--width", nullptr}, &LaunchSettings::iWindowWidth},
        {{"-h", "--height", nullptr}, &LaunchSettings::iWindowHeight},
        {{"-fw", "--fullwidth", nullptr}, &LaunchSettings::iFullWidth},
        {{"-fh", "--fullheight", nullptr}, &LaunchSettings::iFullHeight},
        {{"-F", "--failsafe", "--forcefailsafe"}, &LaunchSettings::iFailSafeLevel},
        {{"-a", "--antialias", "--appaalevel"}, &LaunchSettings::iAntialiasLevel},
        {{"-s", "--shadows", "--appshadowlevel"}, &LaunchSettings::iShadowLevel},
        {{"-p", "--post-render-effects", "--apppostrelevel"}, &LaunchSettings::iPostEffectLevel},
        {{"-r", "--reflections", "--appreflectlevel"}, &LaunchSettings::iReflectionLevel},
        {{"--frames", nullptr, nullptr}, &LaunchSettings::iFrames},
    };
    for (const NumberOption& entry : kNumbers) {
        for (const char* name : entry.names) {
            if (name && option == name) {
                settings.*entry.field = ReadNumber(value);
                return true;
            }
        }
    }
    if (option == "-f" || option == "--fullscreen") {
        settings.bFullScreen = std::atoi(value.c_str()) > 0;
    } else if (option == "-wd") {
        settings.sWorkingDirectory = value;
    } else if (option == "-uwd") {
        settings.sWorkingDirectory = HomeFolder() + value;
    } else if (option == "-c" || option == "--config" || option == "--server") {
        settings.bHasEnvironment = true;
        settings.sEnvironment = value;
    } else if (option == "--headless") {
        settings.iHeadless = std::atoi(value.c_str()) > 0 ? 1 : 0;
    } else if (option == "--screenshot") {
        settings.sScreenshot = value;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

std::string PlayerDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base = dataHome && *dataHome ? std::string(dataHome) : HomeFolder() + "/.local/share";
    return base + "/Quellmark/Player/";
}

void ReadShellSettings(std::FILE* file, LaunchSettings& settings) {
    std::string bytes;
    char block[4096];
    for (size_t read; (read = std::fread(block, 1, sizeof(block), file)) > 0;) bytes.append(block, read);
    for (const Platform::Linux::SettingsPair& pair : Platform::Linux::ReadSettingsPairs(bytes.data(), bytes.size()))
        ApplySettingsPair(pair.first, pair.second, settings);
}

bool ReadShellSettingsFile(const std::string& root, LaunchSettings& settings) {
    const std::string candidates[] = {root + kShellSettingsName, PlayerDataFolder() + kShellSettingsName,
                                      HomeFolder() + "/Documents/Quellmark/" + kShellSettingsName};
    for (const std::string& path : candidates) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) continue;
        ReadShellSettings(file, settings);
        std::fclose(file);
        return true;
    }
    return false;
}

bool ParseOptions(const std::vector<std::string>& arguments, LaunchSettings& settings, std::FILE* out) {
    settings.iMode = kModePlay;
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (argument == "-?" || argument == "--help") {
            std::fputs(GetHelpText(), out);
            return false;
        }
        // "-option=value" holds its value; an unknown one goes alone.
        const size_t equals = argument.find('=');
        if (argument[0] == '-' && equals != std::string::npos) {
            ApplyOption(argument.substr(0, equals), argument.substr(equals + 1), settings);
            ++i;
            continue;
        }
        if (i + 1 < arguments.size()) {
            // An unknown option takes the argument after it along.
            ApplyOption(argument, arguments[i + 1], settings);
            i += 2;
            continue;
        }
        if (argument == "-o" || argument == "--options") {
            settings.iMode = kModeOptions;
        } else if (argument == "--about") {
            settings.iMode = kModeAbout;
        } else {
            settings.sPackPath = argument;
        }
        ++i;
    }
    return true;
}

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
