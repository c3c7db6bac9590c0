// Texture cube: creation and its header-only file.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureCube.h"

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Makes cube resources and reads or writes a file whose only content is the header, so loading
// comes down to checking the version and clearing the modified flag. Save brackets its work with
// StartSave and FinishSave on both of its paths.
bool GFXTextureCube::Create(GFXTextureCube** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/Graphics/Textures/GFXTextureCube", __LINE__,
               Memory::kCategoryTextures)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate texture cube.");
        return false;
    }
    return true;
}

bool GFXTextureCube::Load() {
    File file;
    u8 version = 0;
    // The result is kept so that an opened file is closed before either return.
    const bool checked = OpenForLoadAndCheckHeader(file, version, kVersion);
    if (file.IsOpened()) file.Close();
    if (!checked) return false;
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXTextureCube::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    const bool written = file.Close();
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
