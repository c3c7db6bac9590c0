// Which packs a run opens: the default pack of a folder, the loading, data and options packs and
// the environment document, worked out from the launch settings.
#pragma once

#include <cstdio>
#include <string>

#include "Player/Linux/PlayerSettings.h"

namespace Velmora {
namespace Player {
namespace Linux {

struct PackChoice {
    std::string sRoot;
    std::string sLoadingPackURL;
    std::string sDataPackURL;
    bool bHasEnvironment = false;
    std::string sEnvironment;
    int iMode = kModePlay;
};

// The first name in the folder, in the order the folder lists them, of a pack other than
// "KVEStartup.ypk" and "KVEOptions.ypk" (the extension in any case); "" when none.
std::string FindCustomYPK(const std::string& folder);

// The resource root: the program's folder followed by "/../Resources/".
std::string ResourceRoot();

// Works the packs out from the settings and the resource root, printing what the player says about
// them on out. Files are given as "file://" URLs of their folder's absolute, canonical path and their
// name, the same for every spelling of a path. False, after "cant find data Pack", when the options
// pack is needed and missing.
bool ChoosePacks(const LaunchSettings& settings, const std::string& resourceRoot, PackChoice& choice, std::FILE* out);

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
