// XML resource creation, loading and saving.
#include "EngineCore/HighLevel/XML/XMLTemplate.h"

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool XMLTemplate::Create(XMLTemplate** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/XML/XMLTemplate", __LINE__, Memory::kCategoryAI)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate XMLTemplate");
        return false;
    }
    return true;
}

// The result does not tell whether a file was read; a caller that needs to know must look at the
// text.
bool XMLTemplate::Load() {
    File file;
    const String path = GetFilePathForLoad(nullptr, false);
    // A text read with no separators runs to the end of the file.
    if (file.OpenForLoad(path.GetText(), false, nullptr, false, nullptr, false)) {
        file >> sText;
        file.Close();
    }
    return true;
}

bool XMLTemplate::Reload() {
    // Without this, a file that no longer opens would leave the old text in place; with it, the
    // text ends up empty.
    sText.Empty();
    return Load() && FinishReload();
}

bool XMLTemplate::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSave(file, false, path)) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not save XMLTemplate '%s'", GetName().GetText());
        // StartSave has already run, so this early exit needs its FinishSave too.
        FinishSave();
        return false;
    }
    file << sText;
    const bool written = file.Close();
    // FinishSave comes first in the condition, so a failed Close cannot skip it.
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
