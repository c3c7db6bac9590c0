// The cursor resource: nothing to load, an empty file to save.
#include "EngineCore/HighLevel/HUD/HUDCursor.h"

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// A savable resource without content: it is allocated through Create, its Load reports failure,
// and Save opens the target and closes it with nothing written.
bool HUDCursor::Create(HUDCursor** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/HUD/HUDCursor", __LINE__, Memory::kCategoryHUD)) {
        *out = nullptr;
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate HUDCursor");
        return false;
    }
    return true;
}

bool HUDCursor::Load() { return false; }

// Load's false short-circuits the test, so FinishReload is not reached.
bool HUDCursor::Reload() { return Load() && FinishReload(); }

bool HUDCursor::Save(const String& path) {
    StartSave();
    const String target = path.IsEmpty() ? GetFilePathForSave() : path;
    File file;
    if (!OpenForSave(file, true, target)) {
        Log::WarningF(Log::kCategoryLoadSave, "Counld not save HUDCursor '%s'", target.GetText());
        // StartSave has already run, so the failure path also ends with FinishSave; its result is
        // dropped because the save failed anyway.
        FinishSave();
        return false;
    }
    file.Close();
    return FinishSave();
}

}  // namespace EngineCore
}  // namespace Velmora
