// ObjectModel: the model file ("mdo"): its paths, header, referenced-resource list, flags and the
// default object's record, read for every format version and written in the current one.
#include "EngineCore/HighLevel/Object/ObjectModel.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/EngineFileHeader.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Builds the paths of model files and reads and writes their content: tag, header fields, a
// section listing the resources, the flags and the default object's section. Loading runs from the
// header to the body, where the version decides which old fields are read and dropped; saving
// writes the same order in the current version. Both paths detach objects that refer back to their
// own model. The resource list can also be read by itself, without a model.
const char* const kModelFolder = "Models/";
const char* const kModelExtension = ".mdo";
const u32 kSaveReserve = 1048576;
const char* const kBadMagic = "Trying to load a model file with a bad magic number";

// The part of name up to and including its last slash; empty without one.
String GetDirectory(const String& name) {
    const u32 slash = name.FindLast("/");
    return slash == kInvalidIndex ? String() : name.Left(slash + 1);
}

// Reads the header fields after the tag; the fields a short file lacks stay 0.
void ReadHeaderFields(File& file, ObjectModel::FileHeader& header) {
    header = ObjectModel::FileHeader{0, 0, 0, 0};
    RecordReader reader(file);
    reader.Read(header.iReserved);
    reader.Read(header.iVersion);
    reader.Read(header.iReserved8);
    reader.Read(header.iReserved16);
}
}  // namespace

bool ObjectModel::GetFilePathForLoad(const String& name, String& path) {
    if (!ResourceFactory::CheckFileName(name)) return false;
    const String directory = GetDirectory(name);
    // For "Pack/Sub/Tree" the directory is "Pack/Sub/", 9 characters long, and the base name
    // "Tree", so the path ends in "Pack/Sub/Models/Tree.mdo".
    String baseName = name.Mid(directory.GetCharCount(), kInvalidIndex);
    // A name ending in a slash leaves nothing after its directory; the whole name then serves as
    // the base name.
    if (baseName.IsEmpty()) baseName = name;
    path = Kernel::GetInstance()->GetWorkPath();
    path += directory;
    path += kModelFolder;
    path += baseName;
    path += kModelExtension;
    return true;
}

bool ObjectModel::GetFilePathForSave(String& path) const {
    if (!ResourceFactory::CheckFileName(sName)) return false;
    path = Kernel::GetInstance()->GetWorkPath();
    path += kModelFolder;
    path += sName;
    path += kModelExtension;
    return true;
}

bool ObjectModel::Load(File& file, bool) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->PushPackName(GetDirectory(sName));
    FileHeader header;
    // The body is read only after a good header. There is no return between push and pop, so the
    // pack name is taken off again on failure too.
    const bool loaded = LoadHeader(file, header) && Load(file, header.iVersion);
    kernel->PopPackName();
    return loaded;
}

bool ObjectModel::LoadHeader(File& file, FileHeader& header) {
    const u8 variant = EngineFileHeader::ReadTag(file);
    if (!variant) {
        Log::Warning(Log::kCategoryLoadSave, kBadMagic);
        return false;
    }
    // Kept because SaveToDisk writes this variant back, so a loaded model is saved with the kind
    // of tag it came with.
    iHeaderVariant = variant;
    ReadHeaderFields(file, header);
    return true;
}

bool ObjectModel::Load(File& file, u8 version) {
    // A header too short to hold its version also ends up here, as ReadHeaderFields leaves the
    // field at 0.
    if (version == 0) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to load a model with an unknown file version number");
        return false;
    }
    RecordReader reader(file);
    // The resource list is not needed to build the model. Files before version 6 have a single
    // 32-bit value in its place.
    if (version >= 6) {
        reader.SkipSection();
    } else {
        u32 ignored = 0;
        reader.Read(ignored);
    }
    reader.Read(iFlags);
    // Dropped fields must still be read to bring the cursor to the default object's section. A
    // version 3 file has the string, the vector and the float here, version 4 only the last two,
    // and version 5 none.
    if (version <= 3) {
        String ignored;
        reader.Read(ignored);
    }
    if (version <= 4) {
        Vector3 ignoredVector;
        float ignoredFloat = 0.0f;
        reader.Read(ignoredVector);
        reader.Read(ignoredFloat);
    }
    // If any field above was cut off, the default object is not tried at all.
    const bool loaded = !reader.IsShort() && LoadDefaultObject(file);
    // Also after a record that ends early: a group member read before the end may name this model,
    // and the reference it holds would keep the model alive for good.
    if (pDefaultObject) CheckObjectIntegrityRecursive(true, pDefaultObject);
    // Leaving here keeps a file that failed to load from being written over by the conversion
    // below.
    if (!loaded) return false;
    // Old files are brought to the current format where they live, except in the player, which
    // never writes over the files it was given.
    if (version <= 2 && Kernel::GetInstance()->GetMode() == Kernel::kModeEditor) SaveToDisk(String());
    return true;
}

bool ObjectModel::SkipReferencedResources(File& file, u8 version) {
    // Older files have no such section, so there is nothing to skip and the cursor stays put.
    if (version < 6) return true;
    RecordReader reader(file);
    return reader.SkipSection();
}

bool ObjectModel::LoadDefaultObject(File& file) {
    RecordReader reader(file);
    if (!reader.BeginSection()) return false;
    bool loaded = true;
    // An empty section, or a model without a default object, is no failure: the section is closed
    // and the result stays true.
    if (file.GetCurrentSectionSize() != 0 && pDefaultObject) {
        loaded = pDefaultObject->Load(file);
        pDefaultObject->SetID(0);
        // SaveDefaultObject writes the record without a model, so the link is set again after
        // reading, even when reading failed.
        pDefaultObject->SetModel(this);
    }
    file.EndReadSection();
    return loaded;
}

bool ObjectModel::Reload() {
    String path;
    if (!GetFilePathForLoad(sName, path)) return false;
    File file;
    if (!file.OpenBinaryForLoad(path)) return false;
    // The record is read into the existing default object, so pointers to the model and to that
    // object stay valid.
    const bool loaded = Load(file, true);
    file.Close();
    return loaded;
}

bool ObjectModel::SaveToDisk(const String& path) {
    String target = path;
    if (target.IsEmpty() && !GetFilePathForSave(target)) {
        Log::WarningF(Log::kCategoryLoadSave, "Bad object model file name: '%s'", sName.GetText());
        return false;
    }
    File file;
    if (!file.OpenForSave(target.GetText(), true, kSaveReserve)) return false;
    EngineFileHeader::WriteTag(file, iHeaderVariant);
    // The widths must match ReadHeaderFields: 4 + 1 + 1 + 2 = 8 bytes after the tag.
    file << static_cast<u32>(0) << kFileVersion << static_cast<u8>(0) << static_cast<u16>(0);
    const bool saved = Save(file);
    // Close stands first so that the file is closed even after a failed Save; the other order
    // would skip it.
    return file.Close() && saved;
}

bool ObjectModel::Save(File& file) {
    // Runs before anything is written, so that neither the resource list nor the record is built
    // from a looping hierarchy. It alters the live model.
    CheckObjectIntegrityRecursive(true, pDefaultObject);
    SaveReferencedResources(file);
    file << iFlags;
    return SaveDefaultObject(file);
}

bool ObjectModel::SaveReferencedResources(File& file) {
    if (!file.BeginWriteSection()) return false;
    ResourceRefList references;
    if (pDefaultObject) pDefaultObject->SearchReferencedResources(Resource::kTypeAll, references, false, false);
    // The count goes first because ReadReferencedResources uses it to limit its loop.
    file << references.GetCount();
    for (const ResourceRef& reference : references)
        file << reference.iType << Object::GetStoredResourceName(reference.sName);
    file.EndWriteSection();
    return true;
}

bool ObjectModel::SaveDefaultObject(File& file) {
    if (!file.BeginWriteSection()) return false;
    Object* object = pDefaultObject;
    if (!object) {
        Log::WarningF(Log::kCategoryLoadSave, "Trying to save model '%s' without default object", sName.GetText());
        // The section is ended even though it is empty; LoadDefaultObject meets size 0 and leaves
        // its default object alone.
        file.EndWriteSection();
        return false;
    }
    // Detached meanwhile, so that its record names no model.
    object->SetID(0);
    // The extra reference keeps the object alive while it is unlinked. The link is restored
    // whatever Save returned, and only then is the reference dropped.
    object->AddRef();
    object->SetModel(nullptr);
    const bool saved = object->Save(file);
    object->SetModel(this);
    object->Release();
    file.EndWriteSection();
    return saved;
}

bool ObjectModel::ReadReferencedResources(File& file, ResourceRefList& resources) {
    // Both ways out put the cursor back here, so the list can be read while the caller is in the
    // middle of the file.
    const u32 position = file.GetPosition();
    file.SetPosition(0);
    if (!EngineFileHeader::ReadTag(file)) {
        Log::Warning(Log::kCategoryLoadSave, kBadMagic);
        file.SetPosition(position);
        return false;
    }
    FileHeader header;
    ReadHeaderFields(file, header);
    bool appended = false;
    RecordReader outer(file);
    if (header.iVersion >= 6 && outer.BeginSection()) {
        RecordReader reader(file);
        u32 count = 0;
        reader.Read(count);
        for (u32 i = 0; i < count; ++i) {
            u8 type = 0;
            String name;
            // A list that ends early, or a count that is too high, stops the loop at the first
            // failed read. The entries added before it stay in resources, and the section is still
            // closed.
            if (!reader.Read(type) || !reader.Read(name)) break;
            if (resources.Add(ResourceRef(type, name))) appended = true;
        }
        file.EndReadSection();
    }
    file.SetPosition(position);
    return appended;
}

}  // namespace EngineCore
}  // namespace Velmora
