// Opening a native plug-in's library only when its signed manifest vouches for the bytes: a signed
// record of the manifest, whose certificate the trust store vouches for, must cover the library's
// SHA-1, computed from the very bytes the loader then opens.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Buffer;
class SharedLibrary;

class SignedPluginLibrary {
public:
    // folder: the plug-in's folder on disk (ends with '/'); entryFolder: the same folder as the
    // pack named its entries ("Plugins/<name>/"); library: the library's path inside the folder.
    // Each failure is logged.
    static bool Open(SharedLibrary& out, const String& folder, const String& entryFolder, const String& library);
    // Whether one signed record of the manifest's bytes, checked with the files it covers as they
    // lie in the folder, covers the library's bytes (entry name libraryEntry).
    static bool IsCovered(const Buffer& manifest, const String& folder, const String& entryFolder,
                          const String& libraryEntry, const Buffer& library);
};

}  // namespace EngineCore
}  // namespace Velmora
