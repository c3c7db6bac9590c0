// Kernel cache bridge: turns the short file names scripts use into cache names and forwards the
// cache requests to the callbacks the host's cache installed.
#include <cstring>

#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Names that begin with this key are the cache's own temporary files.
const char* const kTemporaryCacheKey = "Velmora@@Cache@@Temp";
const char* const kResourceRootFolder = "Resources/";
const char* const kCacheNotAvailable = "Cache system not available...";

// True for the name.ext form (at least one character before the dot); warns otherwise.
bool CheckShortFileName(const String& name) {
    const u32 count = name.GetCharCount();
    const char* buffer = name.GetBuffer();
    if (count >= 5 && buffer && buffer[count - 4] == '.') return true;
    Log::WarningF(Log::kCategoryDebug, "Cache : invalid file name ( '%s' ) : format must be 'filename.ext'",
                  name.GetText());
    return false;
}

// The name with "." parts dropped, or false when it could leave the folder it is stored in.
bool ConfineCacheName(const String& name, String& confined) {
    if (FileUtils::ConfinePath(String(), name, confined)) return true;
    Log::WarningF(Log::kCategoryDebug, "Cache : refused file name ( '%s' ) : it must stay inside the cache",
                  name.GetText());
    return false;
}

// The last three characters of a name of the name.ext form, lowercased.
void GetLowerExtension(const String& name, char (&extension)[4]) {
    const char* last = name.GetText() + name.GetCharCount() - 3;
    for (u32 i = 0; i < 3; ++i) extension[i] = static_cast<char>(TextSearch::ToLower(last[i]));
    extension[3] = 0;
}

// Pause and resume: a warning when the cache is missing, nothing for a refused name.
template <typename Function>
void ForwardCacheName(const HostCallback<Function>& callback, const String& name) {
    if (!callback) {
        Log::Warning(Log::kCategoryNone, kCacheNotAvailable);
        return;
    }
    const String cacheName = Kernel::BuildCompleteFileNameForCaching(name);
    if (!cacheName.IsEmpty()) callback(cacheName);
}

// The receive and send progress: -1 when the cache is missing or the name refused.
template <typename Function>
float QueryCacheStatus(const HostCallback<Function>& callback, const String& name) {
    if (!callback) {
        Log::Warning(Log::kCategoryNone, kCacheNotAvailable);
        return -1.0f;
    }
    const String cacheName = Kernel::BuildCompleteFileNameForCaching(name);
    return cacheName.IsEmpty() ? -1.0f : callback(cacheName);
}

bool ReadTextureSize(const char* path, const char* extension, u32& width, u32& height) {
    u32 third = 0;
    if (std::strcmp(extension, "tga") == 0) return ImageUtils::ReadHeaderInfosTGA(path, width, height, third);
    if (std::strcmp(extension, "jpg") == 0) return ImageUtils::ReadHeaderInfosJPG(path, width, height);
    if (std::strcmp(extension, "dds") == 0) return ImageUtils::ReadHeaderInfosDDS(path, width, height, third);
    if (std::strcmp(extension, "ddz") == 0) return ImageUtils::ReadHeaderInfosDDZ(path, width, height, third);
    return false;
}
}  // namespace

String Kernel::BuildCompleteFileNameForCaching(const String& name) {
    String confined;
    if (name.BeginsBy(String(kTemporaryCacheKey))) {
        // The key may be followed by one '/' before the rest, which stays a confined relative name.
        u32 keyLength = static_cast<u32>(std::strlen(kTemporaryCacheKey));
        if (name.GetCharCount() > keyLength && name.GetText()[keyLength] == '/') ++keyLength;
        if (!ConfineCacheName(name.Mid(keyLength, name.GetCharCount() - keyLength), confined)) return String();
        return name.Left(keyLength) += confined;
    }
    // Dropping "." parts may leave a name too short for its extension: it is checked again.
    if (!CheckShortFileName(name) || !ConfineCacheName(name, confined) || !CheckShortFileName(confined))
        return String();
    char extension[4];
    GetLowerExtension(confined, extension);
    if (std::strcmp(extension, "ypk") == 0) return confined;
    if (std::strcmp(extension, "scn") == 0) {
        const SceneFactory* scenes = GetInstance()->GetSceneFactory();
        if (!scenes) return String();
        return String(scenes->GetSceneFolder()) += confined;
    }
    if (std::strcmp(extension, "mdo") == 0) {
        const ObjectModelFactory* models = GetInstance()->GetObjectModelFactory();
        if (!models) return String();
        return String(models->GetModelFolder()) += confined;
    }
    const Resource::Type type = ResourceFactory::GetResourceTypeFromExtension(String(extension));
    if (type == Resource::kTypeNone) return confined;
    String cacheName(kResourceRootFolder);
    cacheName += ResourceFactory::GetResourceTypeFolder(type);
    return cacheName += confined;
}

void Kernel::AddCacheFile(const String& name, const String& uri, const String& header, bool stream) {
    if (!oCacheAddFileCallback) return;
    const String cacheName = BuildCompleteFileNameForCaching(name);
    if (cacheName.IsEmpty()) return;
    char extension[4];
    GetLowerExtension(cacheName, extension);
    const bool movie = std::strcmp(extension, ResourceFactory::GetResourceTypeExtension(Resource::kTypeMovie, 0)) == 0;
    oCacheAddFileCallback(cacheName, uri, header, stream && movie);
}

void Kernel::PauseCacheFileReceive(const String& name) { ForwardCacheName(oCachePauseFileReceiveCallback, name); }

void Kernel::ResumeCacheFileReceive(const String& name) { ForwardCacheName(oCacheResumeFileReceiveCallback, name); }

float Kernel::GetCacheFileStatus(const String& name) { return QueryCacheStatus(oCacheGetFileStatusCallback, name); }

float Kernel::GetCacheFileSendStatus(const String& name) {
    return QueryCacheStatus(oCacheGetFileSendStatusCallback, name);
}

void Kernel::CancelCacheFileReceive(const String& name) {
    if (GetCacheFileStatus(name) < 1.0f) DeleteCacheFile(name);
}

bool Kernel::DeleteCacheFile(const String& name) {
    if (!oCacheDeleteFileCallback) return false;
    const String cacheName = BuildCompleteFileNameForCaching(name);
    return !cacheName.IsEmpty() && oCacheDeleteFileCallback(cacheName);
}

bool Kernel::CreateCacheFile(const String& name, const Buffer& content) {
    if (!oCacheCreateFileCallback) return false;
    const String cacheName = BuildCompleteFileNameForCaching(name);
    return !cacheName.IsEmpty() && oCacheCreateFileCallback(cacheName, content);
}

bool Kernel::SendCacheFile(const String& name, const String& uri) {
    if (!oCacheSendFileCallback) return false;
    const String cacheName = BuildCompleteFileNameForCaching(name);
    return !cacheName.IsEmpty() && oCacheSendFileCallback(cacheName, uri);
}

void Kernel::ClearCache() {
    if (oCacheClearCallback) oCacheClearCallback();
}

bool Kernel::GetCacheFileProperty(const String& name, FileProperty property, float& value) {
    if (!CheckShortFileName(name)) return false;
    switch (static_cast<u32>(property)) {
        case kFilePropertyWidth:
        case kFilePropertyHeight: {
            char extension[4];
            GetLowerExtension(name, extension);
            // Read through the file layer under the texture's cache name: a downloaded copy is
            // found first, then the local texture below the work path's resource folder.
            const String cacheName = BuildCompleteFileNameForCaching(name);
            if (cacheName.IsEmpty()) return false;
            u32 width = 0, height = 0;
            if (!ReadTextureSize(cacheName.GetText(), extension, width, height)) return false;
            value = static_cast<float>(property == kFilePropertyWidth ? width : height);
            return true;
        }
        case kFilePropertySize: {
            const String cacheName = BuildCompleteFileNameForCaching(name);
            if (cacheName.IsEmpty()) return false;
            File file;
            if (!file.OpenForLoad(cacheName.GetText())) return false;
            value = static_cast<float>(file.GetFileSize());
            file.Close();
            return true;
        }
        default:  // 3 to 5 are known properties that have no value here
            return false;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
