// The one registry of resources: the table of resource types, the creation of resources by type,
// one name table of persistent resources and one list of temporary resources per type, lookups and
// loads by type and name, and the resources whose loading or processing finishes later.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class ResourceFactory {
public:
    // Makes a new, empty resource object with one reference; null when memory runs out.
    typedef Resource* (*CreateFunction)();

    static constexpr u32 kTypeCount = Resource::kTypeLast + 1;

    // Empty tables; every type gets the creation function of its class where that class exists.
    ResourceFactory();
    // Frees the tables and lists; releases no resource.
    ~ResourceFactory() = default;
    ResourceFactory(const ResourceFactory&) = delete;
    ResourceFactory& operator=(const ResourceFactory&) = delete;

    // Replaces the creation function of a type (an editor or a test providing its own class);
    // false for type 0, 7 and numbers above 24.
    bool SetCreateFunction(Resource::Type type, CreateFunction function);

    // The registered resource with a new reference for the caller, loading it when it is not
    // registered; null after a warning. Quiet mode silences everything but the bad-name warning.
    // Like SearchResource, it may hand back a temporary resource of another type: callers that
    // need a given class check GetType() first.
    Resource* GetResource(Resource::Type type, const String& name, const String& dataProfile, bool quiet);
    // The resource of that type named, below the kernel's current pack, by a name read from a
    // file, with a reference for the caller; null when the kernel's factory has none of that type.
    static Resource* GetPackResource(Resource::Type type, const String& name);
    // The persistent resource of type named name, else the first temporary resource of any type
    // with that name; no reference is added.
    Resource* SearchResource(Resource::Type type, const String& name, const String& dataProfile) const;
    // A newly loaded, registered persistent resource with its one reference for the caller.
    Resource* LoadResource(Resource::Type type, const String& name, const String& dataProfile);
    bool IsResourceLoaded(Resource::Type type, const String& name, const String& dataProfile) const {
        return SearchResource(type, name, dataProfile) != nullptr;
    }
    // Resource names become file paths: a name must be non-empty and stay below the resource
    // folders (no "..", no absolute part, no backslash, ':' or control character).
    static bool CheckFileName(const String& name);

    // An empty, unnamed, unregistered resource of the type; null after a warning.
    Resource* CreateGenericResource(Resource::Type type);
    // A named persistent resource, not loaded, in its type's table when registerIt is set and the
    // name is free.
    Resource* CreatePersistantResource(Resource::Type type, const String& name, bool registerIt = true);
    // A temporary resource named "Temporary resource N", N counting up across all types.
    Resource* CreateTemporaryResource(Resource::Type type);
    // The tables hold no reference. Adding to a table keeps an existing entry of the same name; a
    // temporary resource is listed once at most. Adding, finding and removing a named resource
    // cost the same however many are registered; a table is put in its key order only to be walked
    // (the dump, the release of everything).
    void AddPersistantResource(Resource* resource);
    void AddTemporaryResource(Resource* resource);
    // Removes the table entry of the resource's name only when it holds this resource.
    void RemovePersistantResource(Resource* resource);
    // Constant time (amortised): removing any number of temporary resources in any order costs
    // time in proportion to their number.
    void RemoveTemporaryResource(Resource* resource);
    // Keeps the count of listed temporary names right when a listed resource takes another name
    // (Resource::SetName calls it before the change).
    void RenameTemporaryResource(const Resource* resource, const String& name);
    // Copies the source's file (an AI model copies itself) and loads the copy; null for equal names.
    Resource* DuplicatePersistantResource(Resource::Type type, const String& sourceName, const String& targetName);
    // Releases one reference of every registered resource and empties every table and list.
    void ReleaseAllResources();

    // Resources whose loading finishes later: the list holds one reference on each. A flush
    // finishes at most one of them and returns the number still listed.
    void AddLoadPendingResource(Resource* resource);
    void RemoveLoadPendingResource(Resource* resource);
    u32 FlushLoadPendingResources();
    // Resources processed after loading: a flush takes every finished one off in one pass and
    // returns the number left. A finishing resource may add to or remove from the list meanwhile.
    void AddProcessingResource(Resource* resource);
    void RemoveProcessingResource(Resource* resource);
    u32 FlushProcessingResources();

    // The type table. A type outside 1 to 24 gives the folder "Unknown/" and the extension "xxx"
    // after the warning "Unknown resource type"; type 7 has an empty folder and no extension.
    static const char* GetResourceTypeFolder(Resource::Type type);
    static u32 GetResourceTypeExtensionCount(Resource::Type type);
    // Extension index of the type (0 is the default one); empty past the type's count.
    static const char* GetResourceTypeExtension(Resource::Type type, u32 index);
    // Three characters, case-sensitive; 0 for any other.
    static Resource::Type GetResourceTypeFromExtension(const String& extension);
    // "name.ext", the extension taken in lower case.
    static Resource::Type GetResourceTypeFromFileName(const String& fileName);
    // Scene preloading fetches the types of larger priority first.
    static u8 GetResourceTypeLoadingPriority(Resource::Type type);
    static bool CanResourceTypeHaveReferences(Resource::Type type);
    static bool CanResourceTypeBeStreamed(Resource::Type type) { return type == Resource::kTypeMovie; }
    static bool CanResourceTypeBeSkippedForLoading(Resource::Type) { return true; }

    u32 GetLoadedPersistantResourceCount() const;
    // The named resources of a type; 0 for a number that is no type.
    u32 GetLoadedResourceCount(Resource::Type type) const {
        return type >= 1 && type <= Resource::kTypeLast ? aPersistent[type].GetCount() : 0;
    }
    u32 GetLoadedTemporaryResourceCount() const;
    // Appends every listed temporary resource, type after type, each in its listing order; no
    // reference is added.
    void GetTemporaryResources(Array<Resource*, Memory::kCategoryResources>& resources) const;
    u32 GetLoadPendingResourceCount() const { return aLoadPending.GetCount(); }
    u32 GetProcessingResourceCount() const { return aProcessing.GetCount(); }
    // Logs every registered resource with its reference count, and the totals per type.
    void DumpContent() const;

private:
    typedef Array<Resource*, Memory::kCategoryResources> ResourceList;
    typedef StringHashMap<Resource*, Memory::kCategoryResources> ResourceTable;

    // A named resource marked persistent, in no table yet; null after a warning.
    Resource* CreateUnregisteredPersistantResource(Resource::Type type, const String& name);
    // Bits of Resource::iFactoryLists: membership is a flag test rather than a search of a list.
    enum ListBit : u8 { kListLoadPending = 0x01, kListProcessing = 0x02, kListNamed = 0x04 };

    // Appends a resource not yet in the list (bit clear) with a reference; false when it is listed.
    static bool AddToList(ResourceList& list, ListBit bit, Resource* resource);
    void RemoveFromList(ResourceList& list, ListBit bit, Resource* resource);
    // Drops the resource at index (the list's reference included) from a list.
    void RemoveFromListAt(ResourceList& list, ListBit bit, u32 index);
    // The temporary list of a resource's type; null for a number above 24.
    ResourceList* GetTemporaryList(Resource::Type type);
    // Whether list is the temporary list holding the resource at its recorded index.
    static bool IsTemporaryListed(const ResourceList& list, const Resource* resource);
    // Closes the holes of a temporary list in one pass, keeping the order of its resources.
    void CompactTemporaryList(u32 type);
    // One more (fewer) listed temporary resource of that name.
    void CountTemporaryName(const String& name);
    void UncountTemporaryName(const String& name);

    // The temporary resources of each type in the order they were listed. A removed one leaves a
    // hole (null): the holes at the end go at once, the others in one pass once they make up half
    // of the list, so that no removal moves the list's tail.
    ResourceList aTemporary[kTypeCount];
    u32 aTemporaryHoles[kTypeCount] = {};
    // How many listed temporary resources bear each name, of every type: a search for a name
    // none bears skips the lists.
    StringHashMap<u32, Memory::kCategoryResources> hTemporaryNames;
    // The named resources of each type under the name each was added with.
    ResourceTable aPersistent[kTypeCount];
    ResourceList aLoadPending;
    ResourceList aProcessing;
    // Set while FlushProcessingResources runs: removals from the processing list leave holes.
    bool bFlushingProcessing = false;
    CreateFunction aCreateFunctions[kTypeCount];
    u32 iTemporaryNameCounter;
};

}  // namespace EngineCore
}  // namespace Velmora
