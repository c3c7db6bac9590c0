// The launch settings: the shell's reader of "KVEClient.cfg" and the command line.
#include "Player/Linux/PlayerSettings.h"

#include <cstdlib>
#include <string>

#include "Platform/Linux/LinuxSettingsFile.h"

namespace Velmora {
namespace Player {
namespace Linux {

namespace {

// ReadShellSettingsFile appends this name directly to each folder, so every folder prefix used
// there has to end with a slash.
const char* const kShellSettingsName = "KVEClient.cfg";

// A command-line level: the C library's decimal reading, 0 for text that is not a number.
unsigned ReadLevel(const std::string& value) {
    // Trailing text is dropped, so "3x" reads as 3. A minus sign is kept through the cast: "-1" is
    // stored as 4294967295, and StartMode's cast back to int hands the client -1.
    return static_cast<unsigned>(std::atoi(value.c_str()));
}

// A count or a size: decimal digits alone, at most maximum; false for anything else.
bool ReadBoundedNumber(const std::string& value, unsigned long long maximum, unsigned& number) {
    // The length limit counts leading zeros too, so 21 zeros are refused although their value is
    // 0.
    if (value.empty() || value.size() > 20) return false;
    unsigned long long read = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        read = read * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps read at or below maximum before the next multiplication,
        // so even with the largest maximum used here, 0xFFFFFFFF, the product fits in 64 bits.
        // With 16384 as maximum, "16385" passes at 1638 and is refused at its last digit.
        if (read > maximum) return false;
    }
    // number is written only on success, so a refused value leaves the caller's setting as it was.
    number = static_cast<unsigned>(read);
    return true;
}

// Keys match by exact spelling and case, and unknown keys are ignored. Pairs are applied one after
// another, so a later pair replaces an earlier one for the same field; both working directory keys
// write the same field.
void ApplySettingsPair(const std::string& key, const std::string& value, LaunchSettings& settings) {
    const int number = std::atoi(value.c_str());
    if (key == "Fullscreen") {
        // Only the exact text "1" means full screen here, while the "-f" option accepts any
        // positive number.
        settings.bFullScreen = value == "1";
    } else if (key == "WindowResWidth") {
        // Zero, a negative number or text leaves the earlier width in place. The four sizes read
        // from the file are not held to kMaxOptionSize, which bounds only the options.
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
        // Nothing is put between the two parts, so the value has to start with a slash: "/games"
        // with HOME as "/home/u" gives "/home/u/games".
        settings.sWorkingDirectory = HomeFolder() + value;
    }
}

// An unknown option is not an error: TakeOption lets it pass, and only kOptionBadValue ends the
// parsing.
enum OptionResult { kOptionUnknown, kOptionSet, kOptionBadValue };

// Sets what the value of an option names.
OptionResult ApplyOption(const std::string& option, const std::string& value, LaunchSettings& settings) {
    struct NumberOption {
        const char* names[3];
        // A pointer to member lets one loop write whichever field the matching row names.
        unsigned LaunchSettings::*field;
        // 0 for a level read as the C library reads it; else the largest value, digits alone.
        unsigned long long maximum;
    };
    // "-h" is the window height; help answers only to "-?" and "--help", which ParseOptions tests
    // before it comes here.
    static const NumberOption kNumbers[] = {
        {{"-w", "--width", nullptr}, &LaunchSettings::iWindowWidth, kMaxOptionSize},
        {{"-h", "--height", nullptr}, &LaunchSettings::iWindowHeight, kMaxOptionSize},
        {{"-fw", "--fullwidth", nullptr}, &LaunchSettings::iFullWidth, kMaxOptionSize},
        {{"-fh", "--fullheight", nullptr}, &LaunchSettings::iFullHeight, kMaxOptionSize},
        {{"-F", "--failsafe", "--forcefailsafe"}, &LaunchSettings::iFailSafeLevel, 0},
        {{"-a", "--antialias", "--appaalevel"}, &LaunchSettings::iAntialiasLevel, 0},
        {{"-s", "--shadows", "--appshadowlevel"}, &LaunchSettings::iShadowLevel, 0},
        {{"-p", "--post-render-effects", "--apppostrelevel"}, &LaunchSettings::iPostEffectLevel, 0},
        {{"-r", "--reflections", "--appreflectlevel"}, &LaunchSettings::iReflectionLevel, 0},
        {{"--frames", nullptr, nullptr}, &LaunchSettings::iFrames, 0xFFFFFFFFull},
    };
    for (const NumberOption& entry : kNumbers) {
        for (const char* name : entry.names) {
            // Unused name slots are null and must be skipped before the comparison, because
            // comparing a std::string with a null pointer is undefined.
            if (!name || option != name) continue;
            if (entry.maximum == 0) {
                settings.*entry.field = ReadLevel(value);
            } else if (!ReadBoundedNumber(value, entry.maximum, settings.*entry.field)) {
                return kOptionBadValue;
            }
            return kOptionSet;
        }
    }
    if (option == "-f" || option == "--fullscreen") {
        settings.bFullScreen = std::atoi(value.c_str()) > 0;
    } else if (option == "-wd") {
        settings.sWorkingDirectory = value;
    } else if (option == "-uwd") {
        settings.sWorkingDirectory = HomeFolder() + value;
    } else if (option == "-c" || option == "--config" || option == "--server") {
        // The flag records that an environment was given even when its text is empty, as in "-c=",
        // which sEnvironment alone could not tell from its default.
        settings.bHasEnvironment = true;
        settings.sEnvironment = value;
    } else if (option == "--headless") {
        unsigned headless = 0;
        // Read into a local because iHeadless is signed. Its default of -1 cannot be asked for
        // here, since the minus sign is refused.
        if (!ReadBoundedNumber(value, 1, headless)) return kOptionBadValue;
        settings.iHeadless = static_cast<int>(headless);
    } else if (option == "--screenshot") {
        // An empty name is refused because "" in sScreenshot means that no picture is wanted.
        if (value.empty()) return kOptionBadValue;
        settings.sScreenshot = value;
    } else {
        return kOptionUnknown;
    }
    return kOptionSet;
}

// Applies the option; false, after the line naming the value, for a bad value.
bool TakeOption(const std::string& option, const std::string& value, LaunchSettings& settings, std::FILE* errors) {
    if (ApplyOption(option, value, settings) != kOptionBadValue) return true;
    std::fprintf(errors, "KVEEngine: bad value '%s' for %s\n", value.c_str(), option.c_str());
    return false;
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

std::string PlayerDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    const std::string base = dataHome && *dataHome ? std::string(dataHome) : HomeFolder() + "/.local/share";
    return base + "/Quellmark/Player/";
}

void ReadShellSettings(std::FILE* file, LaunchSettings& settings) {
    std::string bytes;
    char block[4096];
    // The whole file is gathered before it is split into pairs, so a line crossing a 4096-byte
    // block stays in one piece. A read error ends the loop just as the end of the file does, and
    // the bytes read so far are used.
    for (size_t read; (read = std::fread(block, 1, sizeof(block), file)) > 0;) bytes.append(block, read);
    for (const Platform::Linux::SettingsPair& pair : Platform::Linux::ReadSettingsPairs(bytes.data(), bytes.size()))
        ApplySettingsPair(pair.first, pair.second, settings);
}

bool ReadShellSettingsFile(const std::string& root, LaunchSettings& settings) {
    // The order is the priority. Only the first file that opens is read, and the files are not
    // merged.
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

ParseResult ParseOptions(const std::vector<std::string>& arguments, LaunchSettings& settings, std::FILE* out,
                         std::FILE* errors) {
    settings.iMode = kModePlay;
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        // Help is noticed only where an option may stand: in "-w --help" the second argument is
        // taken as the width and refused.
        if (argument == "-?" || argument == "--help") {
            std::fputs(GetHelpText(), out);
            return kParseHelp;
        }
        // "-option=value" holds its value; an unknown one goes alone.
        const size_t equals = argument.find('=');
        // The split is at the first '=', so the value may hold more of them: "-c=a=b" gives "a=b".
        // The leading '-' is required so that a pack path containing '=' stays whole.
        if (!argument.empty() && argument[0] == '-' && equals != std::string::npos) {
            if (!TakeOption(argument.substr(0, equals), argument.substr(equals + 1), settings, errors))
                return kParseBadValue;
            ++i;
            continue;
        }
        // This is why a pack or a mode has to come last: in "-o game.ypk" the two are taken as an
        // unknown option with its value, and neither has an effect.
        if (i + 1 < arguments.size()) {
            // An unknown option takes the argument after it along.
            if (!TakeOption(argument, arguments[i + 1], settings, errors)) return kParseBadValue;
            i += 2;
            continue;
        }
        // Only the last argument can get here, so one command line sets either a mode or a pack
        // path, not both.
        if (argument == "-o" || argument == "--options") {
            settings.iMode = kModeOptions;
        } else if (argument == "--about") {
            settings.iMode = kModeAbout;
        } else {
            settings.sPackPath = argument;
        }
        ++i;
    }
    return kParseRun;
}

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
