// The process-wide kernel: it starts and stops the engine's services in a fixed order and holds
// the settings every subsystem reads (mode, work path, file header variant, main thread).
#pragma once

#include "EngineCore/LowLevel/Core/String.h"

namespace Velmora {
namespace EngineCore {

class FileManager;
class Timer;

class Kernel {
public:
    enum Mode : u32 { kModeEditor = 0, kModeRuntime = 1 };

    static Kernel* GetInstance() { return &oTheKernel; }

    // Starts the engine's services; true, also when already started (the mode then stays).
    bool Init(Mode mode);
    // Stops them again; nothing happens when the kernel is not started.
    void Shutdown();
    bool IsInitialized() const { return bInitialized; }

    static void RegisterLogCategories();
    static void RegisterAllocCategories();

    Mode GetMode() const { return eMode; }
    // 1 for a client embedded in another host, 0 for the standalone player.
    u32 IsEmbedded() const { return iEmbedded; }
    void SetEmbedded(u32 embedded) { iEmbedded = embedded; }
    u32 GetDefaultHeaderVariant() const { return iDefaultHeaderVariant; }
    void* GetMainThreadID() const { return pMainThreadID; }
    Timer* GetTimer() const { return pTimer; }
    // The engine's one file manager: null before Init and after Shutdown.
    FileManager* GetFileManager() const { return pFileManager; }

    // Stores the folder relative paths are resolved against, adding a final '/' when missing.
    void SetWorkPath(const String& path);
    const String& GetWorkPath() const { return sWorkPath; }
    const String& GetAlternateRootPath() const { return sAlternateRootPath; }

    // Called by the pack reader when an entry fails its checks.
    void HandleCorruptPakFile() {}

private:
    Kernel();
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    static Kernel oTheKernel;

    bool bInitialized;
    Mode eMode;
    u32 iEmbedded;
    u32 iDefaultHeaderVariant;
    void* pMainThreadID;
    Timer* pTimer;
    FileManager* pFileManager;
    String sWorkPath;
    String sAlternateRootPath;
};

}  // namespace EngineCore
}  // namespace Velmora
