// Base of the engine's loadable resources: a reference-counted object with a type and a name,
// registered with the resource factory, whose files are found from its type and name and open
// with the engine file header.
#pragma once

#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class ResourceFactory;

class Resource : public RefCounter {
public:
    // Type numbers 1 to 24; 7 is unused, 0 means no type.
    enum Type : u32 {
        kTypeNone = 0,
        kTypeTexture = 1,
        kTypeMesh = 2,
        kTypeMaterial = 3,
        kTypeFont = 4,
        kTypeScript = 5,
        kTypeXML = 6,
        kTypeUnused = 7,
        kTypeAIModel = 8,
        kTypeAnimClip = 9,
        kTypeAnimBank = 10,
        kTypeSkeleton = 11,
        kTypeSound = 12,
        kTypeMusic = 13,
        kTypeParticleSystem = 14,
        kTypeCursor = 15,
        kTypeMovie = 16,
        kTypeTextureClip = 17,
        kTypeSoundBank = 18,
        kTypeHUD = 19,
        kTypeTrail = 20,
        kTypeTextureCube = 21,
        kTypeRenderMap = 22,
        kTypeHeightMap = 23,
        kTypePixelMap = 24,
        kTypeLast = kTypePixelMap,
        // For reference searches: every type.
        kTypeAll = 0x7FFFFFFF
    };
    enum Flags : u8 {
        kFlagLoaded = 0x01,
        kFlagSavable = 0x02,
        kFlagModified = 0x04,
        // Registered by name in the factory's table of its type; otherwise in its temporary list.
        kFlagPersistent = 0x08
    };

    // One reference, no name, no flags, the kernel's default header variant.
    explicit Resource(Type type);
    // Leaves the factory's table or temporary list (when it is the resource registered there).
    ~Resource() override;

    // The work path, the directory part of the name, "Resources/", the type's folder, the rest of
    // the name, '.' and extension (the type's first one when null). Unless skipAlternateRoot is
    // set, the same path under the kernel's alternate root wins when that file exists on disk or
    // in an open pack.
    virtual String GetFilePathForLoad(const char* extension, bool skipAlternateRoot) const;
    // The work path, "Resources/", the type's folder, the whole name, '.' and the type's first
    // extension.
    virtual String GetFilePathForSave() const;
    virtual bool HasBeenModified() const { return (iFlags & kFlagModified) != 0; }
    // Appends this resource's type and name unless the list holds them already; with modifiedOnly
    // only when it has been modified. True when appended.
    bool AddReferenceTo(ResourceRefList& list, bool modifiedOnly) const;
    // Appends the resources this one refers to (of type, or of every type for kTypeAll) that the
    // list does not hold yet; true when it appended any.
    virtual bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly,
                                           bool recursive) const;
    virtual u32 ComputeDeviceMemoryUsed() const { return 0; }
    // Subclasses add their own data to the base size.
    virtual u32 ComputeSystemMemoryUsed() const { return sizeof(Resource); }
    virtual bool Load() = 0;
    virtual bool Reload() = 0;
    // An empty path means the resource's own save path.
    virtual bool Save(const String& path) = 0;
    // Resources that finish loading or processing later (on a worker) report it here; the factory
    // polls them on the main thread.
    virtual bool IsLoading() const { return false; }
    virtual bool FinishLoading() { return true; }
    virtual bool FinishProcessing() { return true; }
    virtual bool FinishReload() { return true; }
    virtual bool StartSave() { return true; }
    virtual bool FinishSave() { return true; }
    virtual void SetName(const String& name);
    virtual bool CheckIntegrity(bool) { return true; }
    // Copies the resource under another name; the base cannot.
    virtual bool Duplicate(const String&) const { return false; }

    Type GetType() const { return eType; }
    const String& GetName() const { return sName; }
    u8 GetFlags() const { return iFlags; }
    u8 GetHeaderVariant() const { return iHeaderVariant; }
    ResourceFactory* GetFactory() const;
    // Both are the kernel's startup data profile; resources do not keep one of their own.
    String GetLoadedDataProfileName() const;
    String GetDataProfileName() const;

    // Reads the engine file header: false, with a warning and the version unread, for a bad tag.
    // Records the tag's variant, and warns (still true) when version is newer than currentVersion.
    bool CheckHeader(File& file, u8& version, u8 currentVersion);
    // Opens the resource's load path (see GetFilePathForLoad); false with a warning when the name
    // is empty or unsafe or the file does not open, and false without one when it holds nothing.
    bool OpenForLoad(File& file, bool binary, const char* extension, bool skipAlternateRoot) const;
    // OpenForLoad in binary mode, then CheckHeader. A failed check leaves the file open.
    bool OpenForLoadAndCheckHeader(File& file, u8& version, u8 currentVersion);
    // Opens file for saving at path (the save path when empty), reserving 1 MiB; refuses, with a
    // warning, a resource without a name or without the savable flag, and any target outside the
    // work folder.
    bool OpenForSave(File& file, bool binary, const String& path) const;
    // OpenForSave in binary mode, then the header: the tag of the resource's variant and version.
    bool OpenForSaveAndSaveHeader(File& file, u8 version, const String& path) const;

    // root, directory, "Resources/", the type's folder, name, '.' and extension (the type's first
    // one when null): the shape of every resource file path.
    static String BuildFilePath(const String& root, const String& directory, Type type, const String& name,
                                const char* extension);

protected:
    u8 iFlags;

private:
    friend class ResourceFactory;

    Type eType;
    String sName;
    u8 iHeaderVariant;
    // The factory's lists and name tables holding the resource (ResourceFactory's bits).
    u8 iFactoryLists = 0;
    // Where the resource sits in the factory's temporary list of its type; kInvalidIndex when unlisted.
    u32 iTemporaryIndex = kInvalidIndex;
};

}  // namespace EngineCore
}  // namespace Velmora
