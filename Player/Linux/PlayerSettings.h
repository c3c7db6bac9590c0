// What the player collects before it starts the client: the launch settings with their defaults,
// the shell's reader of "KVEClient.cfg" and the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Velmora {
namespace Player {
namespace Linux {

// Modes of a run.
enum PlayerMode { kModePlay = 0, kModeOptions = 1, kModeAbout = 2 };

struct LaunchSettings {
    unsigned iWindowWidth = 0;
    unsigned iWindowHeight = 0;
    unsigned iFullWidth = 0;
    unsigned iFullHeight = 0;
    bool bFullScreen = true;
    unsigned iFailSafeLevel = 0;
    unsigned iAntialiasLevel = 0;
    unsigned iShadowLevel = 0;
    unsigned iPostEffectLevel = 0;
    unsigned iReflectionLevel = 0;
    int iMode = kModePlay;
    std::string sWorkingDirectory;
    bool bHasEnvironment = false;
    std::string sEnvironment;
    std::string sPackPath;  // "" for none
    // This platform's own: -1 decides by the display, 0 windowed, 1 headless.
    int iHeadless = -1;
    // Frames to run before stopping, 0 for no limit.
    unsigned iFrames = 0;
    // Where the last frame is saved as a PNG picture, "" for nowhere.
    std::string sScreenshot;
};

// Reads a settings file to its end and updates the settings whose keys it finds.
void ReadShellSettings(std::FILE* file, LaunchSettings& settings);

// Reads "KVEClient.cfg" from the first of the resource root, the player's data folder and the
// user's documents that holds one; false when none does.
bool ReadShellSettingsFile(const std::string& root, LaunchSettings& settings);

// What the command line asks the player to do.
enum ParseResult { kParseRun = 0, kParseHelp = 1, kParseBadValue = 2 };

// The largest window or full-screen size an option may ask for.
constexpr unsigned kMaxOptionSize = 16384;

// Reads the arguments after the program name: each option with its value, either after '=' in
// the same argument or as the next argument, and the pack or a mode last. Help, when asked for, is
// printed on out. The sizes, "--frames" and "--headless" take decimal digits alone (sizes up to
// kMaxOptionSize, frames up to 2^32 - 1, headless 0 or 1) and "--screenshot" a file name; the first
// other value is named on errors ("KVEEngine: bad value 'abc' for --frames") and reading stops.
ParseResult ParseOptions(const std::vector<std::string>& arguments, LaunchSettings& settings, std::FILE* out,
                         std::FILE* errors);

// The help text, with its trailing newline.
const char* GetHelpText();

// The value of HOME, "" when unset.
std::string HomeFolder();
// The player's data folder: $XDG_DATA_HOME (else ~/.local/share) followed by "/Quellmark/Player/".
std::string PlayerDataFolder();

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
