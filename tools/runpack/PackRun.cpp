// PackRun: the start, the frames and the end of the game, in the player's order.
#include "tools/runpack/PackRun.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace Tools {

using namespace EngineCore;

namespace {

const char* const kPackRunSourcePath = "tools/runpack/PackRun";

// "runpack: 'PACK': text" on standard error.
void Report(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(const char* path, const char* format, ...) {
    std::fprintf(stderr, "runpack: '%s': ", path);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// The absolute folder of the file at path, with its final '/'.
bool FolderOf(const char* path, std::string& folder) {
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) return false;
    folder = resolved;
    folder.erase(folder.rfind('/') + 1);
    return true;
}

// The graphics device as the player starts it for its first pack, on the null back end, with its
// window's target as the kernel's main render target.
bool StartGraphics(Kernel& kernel) {
    GFXDevice* device = kernel.GetGFXDevice();
    if (!device) return false;
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 640, 480, false, false, 0, false, nullptr, false, false, false, true))
        return false;
    kernel.SetMainRenderTarget(device->GetMainRenderTarget());
    return true;
}

// Opens the pack and hands it to the file manager; gameName becomes the name of its game file. With
// a plug-ins folder the pack's verified plug-ins are extracted below it, and pluginsFolder becomes
// the folder the game finds them in (empty when the pack has none).
bool OpenPack(Kernel& kernel, const char* path, String& gameName, String* pluginsFolder) {
    PakFile* pak = nullptr;
    if (!Alloc(pak, true, kPackRunSourcePath, __LINE__, 0)) return false;
    gameName = kernel.GetGameFactory()->GetGameFolder();
    if (!pak->LoadPakFile(String(path), false, &gameName, String("gam"), 0, false, pluginsFolder)) {
        Free(pak);
        return false;
    }
    kernel.GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);
    return true;
}

Game* LoadGame(Kernel& kernel, const char* path, const std::string& pluginsFolder) {
    struct stat status;
    if (stat(path, &status) != 0) {
        Report(path, "%s", errno == ENOENT ? "no such file" : std::strerror(errno));
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        Report(path, "it is a folder: runpack runs packs ('ypktool create' makes one of a folder)");
        return nullptr;
    }
    std::string folder;
    if (!FolderOf(path, folder)) {
        Report(path, "%s", std::strerror(errno));
        return nullptr;
    }
    kernel.SetWorkPath(String(folder.c_str()));
    if (!StartGraphics(kernel)) {
        Report(path, "the graphics device does not start");
        return nullptr;
    }
    String gameName;
    String plugins(pluginsFolder.c_str());
    if (!OpenPack(kernel, path, gameName, pluginsFolder.empty() ? nullptr : &plugins)) {
        Report(path, "the pack reader refuses it ('ypktool verify' says why)");
        return nullptr;
    }
    if (gameName.IsEmpty() || gameName == kernel.GetGameFactory()->GetGameFolder()) {
        Report(path, "it holds no game file (%s*.gam)", kernel.GetGameFactory()->GetGameFolder().GetText());
        return nullptr;
    }
    Game* game = kernel.GetGameFactory()->GetGame(gameName);
    if (!game) Report(path, "its game '%s' does not load", gameName.GetText());
    if (game && !pluginsFolder.empty() && !plugins.IsEmpty()) game->SetPluginsFolder(plugins);
    return game;
}

}  // namespace

bool PackRun::Run(const char* path, u32 frames, const char* trustStore, Result& result) {
    Kernel& kernel = *Kernel::GetInstance();
    kernel.Init(Kernel::kModeRuntime);
    // The plug-ins' temporary folder, removed once the engine is down.
    std::string pluginsFolder;
    if (trustStore) {
        CodeSigning::SetTrustStorePath(String(trustStore));
        char folder[] = "/tmp/runpack-plugins-XXXXXX";
        if (!mkdtemp(folder)) {
            Report(path, "no folder for its plug-ins: %s", std::strerror(errno));
            kernel.Shutdown();
            return false;
        }
        pluginsFolder = std::string(folder) + "/";
    }
    Game* game = LoadGame(kernel, path, pluginsFolder);
    const bool started = game && game->Run();
    if (game && !started) Report(path, "its game '%s' does not start", game->GetName().GetText());
    for (result.iFrames = 0; started && result.iFrames < frames && game->IsRunning(); ++result.iFrames)
        kernel.RunOneFrame();
    // The player's end: the kernel is told first, then the game stops and goes.
    kernel.SetWillShutdown();
    if (game) {
        game->Stop();
        if (const AIStack* stack = game->GetAIStack()) {
            result.iScriptCalls = stack->GetCallCount();
            result.iScriptErrors = stack->GetErrorCount();
        }
        game->Release();
    }
    kernel.Shutdown();
    if (!pluginsFolder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(pluginsFolder, error);
    }
    return started;
}

}  // namespace Tools
}  // namespace Velmora
