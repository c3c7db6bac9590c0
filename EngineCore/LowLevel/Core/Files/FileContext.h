// What the file layer needs of the running engine: the work folder relative paths resolve against,
// whether the engine runs as the player, its file manager, and the hook for damaged packs. The
// kernel fills it when it starts and clears it when it stops.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class FileManager;

class FileContext {
public:
    typedef void (*CorruptPakFileHook)();

    // Everything but the work path, which follows SetWorkPath.
    static void Set(bool runtime, FileManager* fileManager, CorruptPakFileHook corruptPakFile);
    // No file manager, no hook, player mode and no work path.
    static void Clear();

    static void SetWorkPath(const String& path) { sWorkPath = path; }
    static const String& GetWorkPath() { return sWorkPath; }
    // False while an editor runs the engine.
    static bool IsRuntime() { return bRuntime; }
    static FileManager* GetFileManager() { return pFileManager; }
    // Called when a pack entry fails its checks.
    static void HandleCorruptPakFile() {
        if (pCorruptPakFileHook) pCorruptPakFileHook();
    }

private:
    static String sWorkPath;
    static bool bRuntime;
    static FileManager* pFileManager;
    static CorruptPakFileHook pCorruptPakFileHook;
};

}  // namespace EngineCore
}  // namespace Velmora
