// AIScriptAPICache: a file's content copied into a plug-in's memory, and a cache file made from it.
#include <cstring>

#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPICache.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

bool AIScriptAPICache::CopyFileContent(StringView name, void* buffer, u64 maxBytes) {
    const String fileName(name.GetText());
    if (!buffer || fileName.IsEmpty()) return false;
    File file;
    if (!file.OpenForLoad(fileName.GetText(), true)) return false;
    const Buffer& content = file.GetStream();
    const bool fits = content.GetSize() != 0 && content.GetSize() <= maxBytes;
    if (fits) std::memcpy(buffer, content.GetData(), content.GetSize());
    file.Close();
    return fits;
}

namespace {
// A plain "name.ext": no folder part and no way up, whatever the kernel would confine.
bool IsPlainFileName(const String& name) {
    const char* text = name.GetText();
    return !std::strchr(text, '/') && !std::strchr(text, '\\') && !std::strstr(text, "..");
}
}  // namespace

bool AIScriptAPICache::CreateFile(StringView name, const void* data, u32 size) {
    const String fileName(name.GetText());
    if (!data || size == 0 || !IsPlainFileName(fileName)) return false;
    Buffer content;
    if (!content.AddData(size, data)) return false;
    Kernel* kernel = Kernel::GetInstance();
    return kernel->CreateCacheFile(fileName, content) && kernel->GetCacheFileStatus(fileName) > 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
