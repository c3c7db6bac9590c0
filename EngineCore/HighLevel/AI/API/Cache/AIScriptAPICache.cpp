// The "cache" package's operations: each one kernel cache operation on the script's file name.
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPICache.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A script's text as the kernel takes it: up to its first zero byte.
String ToString(StringView text) { return String(text.GetText()); }

Kernel* TheKernel() { return Kernel::GetInstance(); }

// Opens name for reading as text; a name that could leave the folders it is looked up in (an
// absolute name, "..", a backslash, a drive prefix) is not tried.
bool OpenConfinedForText(const String& name, File& file) {
    String confined;
    if (name.IsEmpty() || !FileUtils::ConfinePath(String(), name, confined)) return false;
    return file.OpenForLoad(confined.GetText(), false);
}
}  // namespace

void AIScriptAPICache::AddFile(StringView name, StringView uri, StringView header) {
    TheKernel()->AddCacheFile(ToString(name), ToString(uri), ToString(header), false);
}

void AIScriptAPICache::AddStreamFile(StringView name, StringView uri) {
    TheKernel()->AddCacheFile(ToString(name), ToString(uri), String(), true);
}

float AIScriptAPICache::GetFileStatus(StringView name) { return TheKernel()->GetCacheFileStatus(ToString(name)); }

float AIScriptAPICache::GetFileSendStatus(StringView name) {
    return TheKernel()->GetCacheFileSendStatus(ToString(name));
}

void AIScriptAPICache::PauseFileReceiving(StringView name) { TheKernel()->PauseCacheFileReceive(ToString(name)); }

void AIScriptAPICache::ResumeFileReceiving(StringView name) { TheKernel()->ResumeCacheFileReceive(ToString(name)); }

void AIScriptAPICache::CancelFileReceiving(StringView name) { TheKernel()->CancelCacheFileReceive(ToString(name)); }

bool AIScriptAPICache::SendFile(StringView name, StringView uri) {
    return TheKernel()->SendCacheFile(ToString(name), ToString(uri));
}

void AIScriptAPICache::RemoveFile(StringView name) { TheKernel()->DeleteCacheFile(ToString(name)); }

void AIScriptAPICache::Empty() { TheKernel()->ClearCache(); }

bool AIScriptAPICache::GetFileProperty(StringView name, u32 property, float& value) {
    return TheKernel()->GetCacheFileProperty(ToString(name), static_cast<Kernel::FileProperty>(property), value);
}

void AIScriptAPICache::GetFileContentAsString(StringView name, Buffer& content) {
    content.SetDataSize(0);
    const String scriptName = ToString(name);
    const String cacheName = Kernel::BuildCompleteFileNameForCaching(scriptName);
    File file;
    if (!OpenConfinedForText(cacheName, file) && !OpenConfinedForText(scriptName, file)) return;
    // Text mode without separators reads to the end: the rest of the file, whatever bytes it holds.
    const Buffer& stream = file.GetStream();
    const u32 position = file.GetPosition() < stream.GetSize() ? file.GetPosition() : stream.GetSize();
    const u32 count = stream.GetSize() - position;
    const char terminator = 0;
    if (count == 0 || !content.Reserve(count + 1) || !content.AddData(count, stream.GetData() + position) ||
        !content.AddData(1, &terminator))
        content.SetDataSize(0);
    file.Close();
}

}  // namespace EngineCore
}  // namespace Velmora
