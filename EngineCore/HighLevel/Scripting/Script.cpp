// Script creation, loading of the compiled chunk and saving of the source text.
#include "EngineCore/HighLevel/Scripting/Script.h"

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

bool Script::Create(Script** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/Scripting/Script", __LINE__, Memory::kCategoryAI)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate script");
        return false;
    }
    return true;
}

bool Script::Load() {
    // The player reads only the compiled chunk; asking for it by its own extension also lets an
    // alternate root that holds only compiled chunks win.
    const bool loaded = LoadByteCode(GetFilePathForLoad("lub", false));
    iFlags &= static_cast<u8>(~kFlagModified);
    return loaded;
}

bool Script::LoadByteCode(const String& path) {
    oByteCode.Realloc(0);
    File file;
    if (!file.OpenForLoad(path.GetText(), true, nullptr, false, nullptr, false)) return false;
    const Buffer& stream = file.GetStream();
    const bool copied = stream.GetSize() == 0 || oByteCode.AddData(stream.GetSize(), stream.GetData());
    file.Close();
    return copied;
}

bool Script::Reload() {
    sSourceText.Empty();
    oByteCode.Realloc(0);
    return Load() && FinishReload();
}

bool Script::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSave(file, false, path)) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not save script '%s'", GetName().GetText());
        FinishSave();
        return false;
    }
    String text;
    const char* source = sSourceText.GetText();
    const u32 count = sSourceText.GetCharCount();
    for (u32 i = 0; i < count; ++i) {
        text += source[i];
        if (source[i] == '\r' && (i + 1 >= count || source[i + 1] != '\n')) text += '\n';
    }
    sSourceText = text;
    file << sSourceText;
    const bool written = file.Close();
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
