// An object model: a named template of a scene object that owns one default object (a hierarchy
// with attributes), stored in its own "mdo" file under "Models/", shared by reference counting and
// registered with the kernel's object-model factory while it lives.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class Object;
class ObjectModelFactory;

class ObjectModel {
public:
    // The fields that follow the tag of a model file.
    struct FileHeader {
        u32 iReserved;
        u8 iVersion;
        u8 iReserved8;
        u16 iReserved16;
    };
    static constexpr u8 kFileVersion = 6;

    // One reference (the creator's), no name, no default object, the kernel's header variant.
    ObjectModel();
    // Releases the default object.
    ~ObjectModel();
    ObjectModel(const ObjectModel&) = delete;
    ObjectModel& operator=(const ObjectModel&) = delete;

    u32 AddRef() { return ++iRefCount; }
    // Drops one reference; the last one unregisters the model and frees it. The new count.
    u32 Release();
    u32 GetRefCount() const { return iRefCount; }
    static ObjectModelFactory* GetFactory();

    const String& GetName() const { return sName; }
    void SetName(const String& name) { sName = name; }
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    u8 GetHeaderVariant() const { return iHeaderVariant; }
    Object* GetDefaultObject() const { return pDefaultObject; }

    // A default object of the type made by the object factory, unless there is one already.
    bool CreateDefaultObject(u32 type);
    void DestroyDefaultObject();

    // Reads header and body from an open model file, the model's folder being the pack name meanwhile.
    bool Load(File& file, bool reloading);
    // Reads the body of a file of that version (header already read).
    bool Load(File& file, u8 version);
    // The tag and header fields; false, with a warning, for a bad tag.
    bool LoadHeader(File& file, FileHeader& header);
    bool SkipReferencedResources(File& file, u8 version);
    // The default-object section: false when none starts at the cursor.
    bool LoadDefaultObject(File& file);
    // Reloads the model in place from its file; false when the file does not open.
    bool Reload();

    // Writes the whole file at path (the model's own save path when empty).
    bool SaveToDisk(const String& path);
    // The body without the header.
    bool Save(File& file);
    bool SaveReferencedResources(File& file);
    bool SaveDefaultObject(File& file);

    // The resources an open model file lists, appended to resources when not there yet; the file's
    // position is kept. True when something was appended.
    static bool ReadReferencedResources(File& file, ResourceRefList& resources);
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                   bool excludeModels) const;
    bool SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& models) const;

    // Looks for objects inside the default object's hierarchy made from this very model (a loop
    // that would keep the model alive for ever); with fix set they are detached from it.
    bool CheckIntegrity(bool fix);
    bool CheckObjectIntegrityRecursive(bool fix, Object* object);

    // Takes the source's flags, name and default object.
    bool Copy(const ObjectModel& source);
    // Makes the default object a copy of object, placed at the origin without rotation.
    bool UpdateDefaultObject(const Object* object);

    // Where the model file of that name is read from: work path, the name's folder, "Models/",
    // the rest of the name, ".mdo". False for a name that could leave the model folders.
    static bool GetFilePathForLoad(const String& name, String& path);
    // Where SaveToDisk writes by default: work path, "Models/", the whole name, ".mdo".
    bool GetFilePathForSave(String& path) const;

private:
    u8 iHeaderVariant;
    u32 iRefCount;
    u32 iFlags;
    String sName;
    Object* pDefaultObject;
    // Set while a reference search runs through the default object, so that models that refer to
    // each other are searched once.
    mutable bool bSearching;
};

}  // namespace EngineCore
}  // namespace Velmora
