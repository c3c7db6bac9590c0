// Mounts the demo game's pack, which the build makes, in the started kernel's file manager: for the
// engine test program's tests that run the demo game or draw its scenes.
#pragma once

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

// Loads the pack, its game looked for below "Games/" (gameName then names the game file found),
// and mounts it; false, with nothing mounted, when the pack does not load.
inline bool MountDemoPack(String& gameName, const char* owner) {
    PakFile* pak = nullptr;
    if (!Alloc(pak, true, owner, __LINE__, 0)) return false;
    gameName = "Games/";
    if (!pak->LoadPakFile(String(VELMORA_DEMO_GAME_PACK), false, &gameName, String("gam"), 0, false)) {
        Free(pak);
        return false;
    }
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
