// Resource file paths and the opening of resource files for saving.
#include "EngineCore/Kernel/Resource.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kSaveReserve = 1048576;

struct TypeFiles {
    const char* szFolder;
    const char* szExtension;
};

TypeFiles GetTypeFiles(Resource::Type type) {
    if (type == Resource::kTypeXML) return {"XML/", "xml"};
    Log::Warning(Log::kCategoryNone, "Unknown resource type");
    return {"Unknown/", "xxx"};
}

// root, folder, "Resources/", the type's folder, name, '.', extension.
String BuildPath(const String& root, const String& folder, const char* typeFolder, const String& name,
                 const char* extension) {
    String path = root;
    path += folder;
    path += "Resources/";
    path += typeFolder;
    path += name;
    path += ".";
    path += extension;
    return path;
}
}  // namespace

String Resource::GetFilePathForLoad(const char* extension, bool skipAlternateRoot) const {
    String directory, baseName;
    const u32 slash = sName.FindLast("/");
    if (slash == kInvalidIndex) {
        baseName = sName;
    } else {
        directory = sName.Left(slash + 1);
        baseName = sName.Mid(slash + 1, kInvalidIndex);
        if (baseName.IsEmpty()) baseName = sName;
    }
    const TypeFiles files = GetTypeFiles(eType);
    if (!extension) extension = files.szExtension;
    const Kernel* kernel = Kernel::GetInstance();
    if (!skipAlternateRoot && !kernel->GetAlternateRootPath().IsEmpty()) {
        String path = BuildPath(kernel->GetAlternateRootPath(), directory, files.szFolder, baseName, extension);
        if (FileUtils::FileExists(path)) return path;
    }
    return BuildPath(kernel->GetWorkPath(), directory, files.szFolder, baseName, extension);
}

String Resource::GetFilePathForSave() const {
    const TypeFiles files = GetTypeFiles(eType);
    return BuildPath(Kernel::GetInstance()->GetWorkPath(), String(), files.szFolder, sName, files.szExtension);
}

bool Resource::OpenForSave(File& file, bool binary, const String& path) const {
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to save a resource with no file name");
        return false;
    }
    if (!(iFlags & kFlagSavable)) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to save a resource that cannot be saved");
        return false;
    }
    const String target = path.IsEmpty() ? GetFilePathForSave() : path;
    return file.OpenForSave(target.GetText(), binary, kSaveReserve);
}

}  // namespace EngineCore
}  // namespace Velmora
