// Names on disk that differ in case from the names a game asks for: games are made on file systems
// that ignore case, so an unpacked game folder may hold "sky.jpg" for the texture "Sky". Below the
// work path a missing name is looked for again in its folder's listing, case ignored.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class CaseInsensitiveLookup {
public:
    // The path of the file or folder on disk: path itself when it exists. Otherwise, for a path below
    // the work path, each of its names below the work path is matched in its folder's listing: the
    // exact name first, else a name that differs from it in ASCII case only, the byte-wise first of
    // several (a warning says so, once per path). False when nothing matches.
    static bool Find(const String& path, String& found);
    // Forgets the folder listings read so far, so that files made since are seen; the kernel calls
    // it once per frame. Safe from any thread.
    static void ForgetFolders();
};

}  // namespace EngineCore
}  // namespace Velmora
