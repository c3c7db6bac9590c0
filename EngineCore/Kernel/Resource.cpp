// Resource registration, file paths, and the opening of resource files with their header.
#include "EngineCore/Kernel/Resource.h"

#include "EngineCore/Kernel/EngineFileHeader.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Ties a resource object to its place in the factory and to its files. The destructor and SetName
// keep the factory's records in step with the object, while the path methods turn type and name
// into a file path. A binary load runs OpenForLoad and then CheckHeader, which records the header
// variant that OpenForSaveAndSaveHeader later writes back. The kernel instance must exist first,
// because the constructor, the destructor and the path methods ask it for their settings.
constexpr u32 kSaveReserve = 1048576;

// A file found on disk settles it; otherwise a nonzero CRC from the file manager counts as
// presence in a pack.
bool ExistsOnDiskOrInPack(const String& path) {
    String onDisk;
    if (CaseInsensitiveLookup::Find(path, onDisk)) return true;
    FileManager* fileManager = Kernel::GetInstance()->GetFileManager();
    return fileManager && fileManager->GetCRCInPackFile(path) != 0;
}

// The target of a save, given below the work path or relative to it, joined to the work path
// when it cannot leave that folder.
bool ConfineToWorkPath(const String& target, String& out) {
    const String& workPath = Kernel::GetInstance()->GetWorkPath();
    // A target that already begins with the work path loses that prefix, since ConfinePath joins
    // the folder on again: with work path "W/", both "W/Resources/a" and "Resources/a" end up
    // below "W/" once.
    if (!workPath.IsEmpty() && target.BeginsBy(workPath))
        return FileUtils::ConfinePath(workPath, target.Mid(workPath.GetCharCount(), kInvalidIndex), out);
    return FileUtils::ConfinePath(workPath, target, out);
}
}  // namespace

Resource::Resource(Type type)
    : iFlags(0), eType(type), iHeaderVariant(static_cast<u8>(Kernel::GetInstance()->GetDefaultHeaderVariant())) {}

Resource::~Resource() {
    // Without a factory there is nothing to leave. kFlagPersistent only picks the registry; both
    // removals do nothing for a resource that was not registered, such as one whose Load failed.
    ResourceFactory* factory = GetFactory();
    if (!factory) return;
    if (iFlags & kFlagPersistent)
        factory->RemovePersistantResource(this);
    else
        factory->RemoveTemporaryResource(this);
}

void Resource::SetName(const String& name) {
    // The factory counts its listed temporary resources by name.
    if (iTemporaryIndex != kInvalidIndex) {
        // Must run before sName changes, because the factory uncounts the old name by reading it
        // from the resource. A persistent resource keeps its table entry under the old name, which
        // RemovePersistantResource copes with.
        if (ResourceFactory* factory = GetFactory()) factory->RenameTemporaryResource(this, name);
    }
    sName = name;
}

ResourceFactory* Resource::GetFactory() const { return Kernel::GetInstance()->GetResourceFactory(); }

String Resource::GetLoadedDataProfileName() const { return Kernel::GetInstance()->GetStartupDataProfileUID(); }

String Resource::GetDataProfileName() const { return Kernel::GetInstance()->GetStartupDataProfileUID(); }

bool Resource::SearchReferencedResources(Type, ResourceRefList&, bool, bool) const { return false; }

bool Resource::AddReferenceTo(ResourceRefList& list, bool modifiedOnly) const {
    if (modifiedOnly && !HasBeenModified()) return false;
    return list.Add(ResourceRef(eType, sName));
}

String Resource::BuildFilePath(const String& root, const String& directory, Type type, const String& name,
                               const char* extension) {
    // No separator is put between the parts, so root, directory and type folder must bring their
    // own trailing slash: "W/", "Levels/", "tree" and "xml" give "W/Levels/Resources/", the type's
    // folder, then "tree.xml".
    String path = root;
    path += directory;
    path += "Resources/";
    path += ResourceFactory::GetResourceTypeFolder(type);
    path += name;
    path += ".";
    path += extension ? extension : ResourceFactory::GetResourceTypeExtension(type, 0);
    return path;
}

String Resource::GetFilePathForLoad(const char* extension, bool skipAlternateRoot) const {
    String directory, baseName;
    const u32 slash = sName.FindLast("/");
    if (slash == kInvalidIndex) {
        baseName = sName;
    } else {
        directory = sName.Left(slash + 1);
        baseName = sName.Mid(slash + 1, kInvalidIndex);
        // A name ending in a slash leaves nothing behind it, so the whole name serves as the base
        // name.
        if (baseName.IsEmpty()) baseName = sName;
    }
    const Kernel* kernel = Kernel::GetInstance();
    // Only the alternate root is tested for existence. The work path is returned untested, so a
    // missing file shows up when OpenForLoad tries to open it.
    if (!skipAlternateRoot && !kernel->GetAlternateRootPath().IsEmpty()) {
        String path = BuildFilePath(kernel->GetAlternateRootPath(), directory, eType, baseName, extension);
        if (ExistsOnDiskOrInPack(path)) return path;
    }
    return BuildFilePath(kernel->GetWorkPath(), directory, eType, baseName, extension);
}

String Resource::GetFilePathForSave() const {
    return BuildFilePath(Kernel::GetInstance()->GetWorkPath(), String(), eType, sName, nullptr);
}

bool Resource::CheckHeader(File& file, u8& version, u8 currentVersion) {
    // Tag and version are read in the order OpenForSaveAndSaveHeader writes them; a tag value of 0
    // means the header was not recognised.
    const u8 variant = EngineFileHeader::ReadTag(file);
    if (!variant) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to load corrupted resource file '%s'", sName.GetText());
        return false;
    }
    iHeaderVariant = variant;
    file >> version;
    if (version > currentVersion) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "Trying to load resource file '%s' which has been saved in a more recent format",
                      sName.GetText());
    }
    return true;
}

bool Resource::OpenForLoad(File& file, bool binary, const char* extension, bool skipAlternateRoot) const {
    if (sName.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to load a resource file with an empty name");
        return false;
    }
    if (!ResourceFactory::CheckFileName(sName)) {
        Log::WarningF(Log::kCategoryLoadSave, "Bad resource file name: '%s'", sName.GetText());
        return false;
    }
    const String path = GetFilePathForLoad(extension, skipAlternateRoot);
    if (!file.OpenForLoad(path.GetText(), binary, "", false, nullptr,
                          ResourceFactory::CanResourceTypeBeStreamed(eType))) {
        Log::WarningF(Log::kCategoryLoadSave, "Cannot open resource file '%s' for load", path.GetText());
        return false;
    }
    // The file is already open at this point, so an empty one is closed again before the method
    // fails.
    if (file.GetFileSize() == 0) {
        file.Close();
        return false;
    }
    return true;
}

bool Resource::OpenForLoadAndCheckHeader(File& file, u8& version, u8 currentVersion) {
    return OpenForLoad(file, true, nullptr, false) && CheckHeader(file, version, currentVersion);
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
    // The resource's own save path is confined just like a caller's, since sName is not checked
    // here as it is in OpenForLoad.
    const String requested = path.IsEmpty() ? GetFilePathForSave() : path;
    String target;
    if (!ConfineToWorkPath(requested, target)) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to save a resource outside the work folder: '%s'",
                      requested.GetText());
        return false;
    }
    return file.OpenForSave(target.GetText(), binary, kSaveReserve);
}

bool Resource::OpenForSaveAndSaveHeader(File& file, u8 version, const String& path) const {
    if (!OpenForSave(file, true, path)) return false;
    EngineFileHeader::WriteTag(file, iHeaderVariant);
    file << version;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
