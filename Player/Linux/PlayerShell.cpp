// The player application from its settings to the client's shutdown.
#include "Player/Linux/PlayerShell.h"

#include <sys/stat.h>
#include <unistd.h>

#include "ClientCore/API/KVEClient.h"
#include "Player/Linux/PlayerLoop.h"
#include "Player/Linux/PlayerPacks.h"
#include "Player/Linux/PlayerSettings.h"

namespace Velmora {
namespace Player {
namespace Linux {

namespace {

// The size of the options panel's and the about box's window.
const int kPanelWidth = 480;
const int kPanelHeight = 368;

// The client's calls of each mode once its surface exists.
void StartMode(const LaunchSettings& settings, const PackChoice& packs, bool headless) {
    // The mode comes from the pack choice, not from the settings, so ChoosePacks has the last word
    // on it.
    if (packs.iMode == kModeAbout || packs.iMode == kModeOptions) {
        KVEClient_SetFullscreen(false);
        KVEClient_SetClientType(packs.iMode == kModeAbout ? 3 : 2);
        if (packs.iMode == kModeAbout)
            KVEClient_DisplayAbout(packs.sDataPackURL.c_str());
        else
            KVEClient_DisplayOption(packs.sDataPackURL.c_str());
        // The panels stop here: the loading pack, the environment and the five levels reach the
        // client only in play mode.
        return;
    }
    KVEClient_SetClientType(1);
    KVEClient_LoadPack(packs.sLoadingPackURL.c_str(), packs.sDataPackURL.c_str(),
                       packs.bHasEnvironment ? packs.sEnvironment.c_str() : nullptr);
    // bFullScreen is true by default, so a headless run has to mask it.
    KVEClient_SetFullscreen(settings.bFullScreen && !headless);
    KVEClient_SetOption(KVEClient_Option_ForceFailsafe, static_cast<int>(settings.iFailSafeLevel));
    KVEClient_SetOption(KVEClient_Option_AALevel, static_cast<int>(settings.iAntialiasLevel));
    KVEClient_SetOption(KVEClient_Option_ShadowLevel, static_cast<int>(settings.iShadowLevel));
    KVEClient_SetOption(KVEClient_Option_PostRELevel, static_cast<int>(settings.iPostEffectLevel));
    KVEClient_SetOption(KVEClient_Option_ReflectLevel, static_cast<int>(settings.iReflectionLevel));
}

// Why the player cannot keep its files in the folder; null when it can.
const char* WhyFolderIsUnusable(const std::string& folder) {
    // The checks go from existence to kind to permission, so the first reason found is the most
    // basic one.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return "there is no such folder and it cannot be made";
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    // Creating files in a folder takes the search permission (X_OK) as well as the write
    // permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "the player may not write into it";
    return nullptr;
}

// Headless is tested first and so wins over the panel modes and full screen; a panel run headless
// gets the window size from the settings, not the panel size. Sizes that neither the file nor an
// option set are passed on as 0.
bool OpenSurface(PlayerLoop& loop, const LaunchSettings& settings, int mode, bool headless) {
    if (headless) return loop.OpenHeadless(static_cast<int>(settings.iWindowWidth), static_cast<int>(settings.iWindowHeight));
    if (mode != kModePlay) return loop.OpenWindow(kPanelWidth, kPanelHeight, false, true);
    if (settings.bFullScreen)
        return loop.OpenFullScreenWindow(static_cast<int>(settings.iFullWidth), static_cast<int>(settings.iFullHeight));
    return loop.OpenWindow(static_cast<int>(settings.iWindowWidth), static_cast<int>(settings.iWindowHeight), true, true);
}

}  // namespace

// The exit status is 0 for a completed run or for help, 2 for a bad option value and 1 for the
// other failures. Once KVEClient_Init has been called, every way out goes through
// KVEClient_Shutdown, including the one where Init itself failed; a new early return has to do the
// same.
int RunPlayer(const std::vector<std::string>& arguments, const std::string& resourceRoot, std::FILE* out,
              std::FILE* errors) {
    LaunchSettings settings;
    // The file is read before the options so that the command line overrides it. The result is
    // ignored because a missing file just leaves the defaults.
    ReadShellSettingsFile(resourceRoot, settings);
    switch (ParseOptions(arguments, settings, out, errors)) {
        case kParseHelp:
            return 0;
        case kParseBadValue:
            return 2;
        case kParseRun:
            break;
    }
    PackChoice packs;
    if (!ChoosePacks(settings, resourceRoot, packs, out)) return 1;

    // Decided once, so that OpenSurface and StartMode act on the same answer.
    const bool headless = ChooseHeadless(settings.iHeadless, out);
    if (!KVEClient_Init(settings.sWorkingDirectory.empty() ? nullptr : settings.sWorkingDirectory.c_str())) {
        std::fputs("KVEEngine: cannot start the client: the engine or its managers could not be made\n", errors);
        KVEClient_Shutdown();
        return 1;
    }
    // The client made the folder when it could; the game still plays without one, but saves nothing.
    if (!settings.sWorkingDirectory.empty()) {
        // This is only a warning: status is not touched and the run goes on.
        if (const char* reason = WhyFolderIsUnusable(settings.sWorkingDirectory))
            std::fprintf(errors, "KVEEngine: cannot use the work folder '%s': %s\n", settings.sWorkingDirectory.c_str(),
                         reason);
    }
    int status = 0;
    {
        // The block sets the lifetime of loop, whose destructor runs at the closing brace, after
        // the client's shutdown on the normal path.
        PlayerLoop loop;
        if (!OpenSurface(loop, settings, packs.iMode, headless)) {
            // The SDL message is read before loop.Close(), since later SDL calls could replace it.
            std::fprintf(errors, "KVEEngine: cannot open the window: %s\n", SDL_GetError());
            loop.Close();
            KVEClient_Shutdown();
            return 1;
        }
        StartMode(settings, packs, headless);
        loop.Run(settings.iFrames);
        // The failure is asked for after the loop has ended but before the shutdown, while the
        // client is still up. A failed load also skips the screenshot, so only one of the two
        // errors is printed.
        if (const char* failure = KVEClient_Linux_GetLoadFailure()) {
            // The message names the pack as it was typed, or the URL of the chosen data pack when
            // no path was given.
            const std::string& named = settings.sPackPath.empty() ? packs.sDataPackURL : settings.sPackPath;
            std::fprintf(errors, "KVEEngine: cannot load the pack '%s': %s\n", named.c_str(), failure);
            status = 1;
        } else if (!settings.sScreenshot.empty() && !KVEClient_Linux_SaveScreenshot(settings.sScreenshot.c_str())) {
            // A count of zero game frames means there was no picture to save; otherwise the
            // message points to the client's log.
            const char* reason =
                loop.GetGameFramesRun() ? "KVEClient.log says why" : "no frame was drawn, as the pack's game never ran";
            std::fprintf(errors, "KVEEngine: cannot save the screenshot '%s': %s\n", settings.sScreenshot.c_str(),
                         reason);
            status = 1;
        }
        // The client lets go of its window before the window goes.
        KVEClient_Shutdown();
    }
    return status;
}

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
