// The resource registry: creation, lookups and loads by name, temporary names, duplication, the
// load-pending and processing lists, and the content dump.
#include "EngineCore/Kernel/ResourceFactory.h"

#include <cstdio>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps every registered resource findable by type and name, and loads on demand those that are
// not there yet. Persistent resources sit in one name table per type, temporary ones in one list
// per type whose removed entries become holes, backed by a count of the names in use. Registration
// adds no reference: callers own the references, and a resource takes itself out when it is
// destroyed. The load-pending and processing lists do hold a reference each, and the flush methods
// drop it once the resource reports that it has finished.
const char* const kDumpRule = "========================================================";
// Dump labels are 16 characters wide.
constexpr int kLabelWidth = 16;

// The type's folder with ':' for '/', padded with spaces.
void MakeDumpLabel(Resource::Type type, char (&label)[kLabelWidth + 1]) {
    // The width pads short folders and the buffer size cuts long ones, so a label has 16
    // characters either way: "Abc/" becomes "Abc:" and 12 spaces.
    std::snprintf(label, sizeof(label), "%-*s", kLabelWidth, ResourceFactory::GetResourceTypeFolder(type));
    for (char& c : label) {
        if (c == '/') c = ':';
    }
}

// Numbers get at least three digits, so 7 prints as [007] and 1234 stays whole. The label brings
// its own padding, which lines up the quoted names.
void DumpLine(u32 number, const char* label, const Resource* resource) {
    const String& name = resource->GetName();
    Log::MessageF(Log::kCategoryDebug, "    [%.3d] %s'%s' (ref:%d)", static_cast<int>(number), label,
                  name.IsEmpty() ? "Unknown" : name.GetText(), static_cast<int>(resource->GetRefCount()));
}

// Raises (quiet) or lowers the three log counters around a quiet lookup.
void SetQuiet(bool quiet) {
    // Counting instead of switching lets quiet lookups nest: 0, 1, 2, then back to 1 and 0, with
    // logging on again only at the end. Each raise therefore needs its matching lower.
    const int step = quiet ? 1 : -1;
    Log::iDisableMessagesCounter = static_cast<u8>(Log::iDisableMessagesCounter + step);
    Log::iDisableWarningsCounter = static_cast<u8>(Log::iDisableWarningsCounter + step);
    Log::iDisableErrorsCounter = static_cast<u8>(Log::iDisableErrorsCounter + step);
}
}  // namespace

// The name is joined to an empty root only to learn whether ConfinePath accepts it; the resulting
// path is dropped.
bool ResourceFactory::CheckFileName(const String& name) {
    String path;
    return FileUtils::ConfinePath(String(), name, path);
}

Resource* ResourceFactory::GetPackResource(Resource::Type type, const String& name) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (!factory) return nullptr;
    // The name is relative to the kernel's pack name, which LoadResource sets to the folder of the
    // file being loaded: while "Levels/a" loads, "b" is looked up as "Levels/b".
    String fullName = kernel->GetPackName();
    fullName += name;
    Resource* resource = factory->GetResource(type, fullName, String(), false);
    // SearchResource matches temporary resources by name alone, so one of another type can come
    // back. The reference GetResource added for the caller is given up before returning null.
    if (resource && resource->GetType() != type) {
        resource->Release();
        return nullptr;
    }
    return resource;
}

Resource* ResourceFactory::GetResource(Resource::Type type, const String& name, const String& dataProfile, bool quiet) {
    // Checked before logging is silenced, so this early return leaves the log counters balanced,
    // and its warning appears for quiet lookups too.
    if (!CheckFileName(name)) {
        Log::Warning(Log::kCategoryLoadSave, "Bad resource file name");
        return nullptr;
    }
    if (quiet) SetQuiet(true);
    Resource* resource = SearchResource(type, name, dataProfile);
    if (resource) {
        // The caller gets one reference of its own on either path: a found resource gains one
        // here, while a newly loaded one hands over the reference it was created with.
        resource->AddRef();
    } else {
        resource = LoadResource(type, name, dataProfile);
        if (!resource) Log::WarningF(Log::kCategoryLoadSave, "Could not load resource '%s'", name.GetText());
    }
    if (quiet) SetQuiet(false);
    return resource;
}

// Returns the resource without adding a reference. Persistent resources of the type come first;
// temporary ones are then matched in the lists of every type.
Resource* ResourceFactory::SearchResource(Resource::Type type, const String& name, const String&) const {
    if (type < kTypeCount) {
        if (Resource* const* named = aPersistent[type].Find(name)) return *named;
    }
    // The name count spares the walk through all temporary lists when no listed resource has the
    // name.
    if (!hTemporaryNames.Find(name)) return nullptr;
    for (const ResourceList& list : aTemporary) {
        for (Resource* resource : list) {
            if (resource && resource->GetName() == name) return resource;
        }
    }
    return nullptr;
}

Resource* ResourceFactory::LoadResource(Resource::Type type, const String& name, const String&) {
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetWillShutdown()) {
        Log::Warning(Log::kCategoryLoadSave, "Cancelled resource loading because engine will shutdown");
        return nullptr;
    }
    if (type == Resource::kTypeNone) {
        Log::Warning(Log::kCategoryLoadSave, "Could not load resource : unknown file extension");
        return nullptr;
    }
    // The resource enters the name table only after Load has succeeded, so lookups cannot find a
    // half-loaded one. If Load fails, releasing the creation reference is enough, as there is no
    // entry to undo.
    Resource* resource = CreateUnregisteredPersistantResource(type, name);
    if (!resource) return nullptr;
    // Names the file holds are relative to its folder.
    const u32 slash = name.FindLast("/");
    // "Levels/Forest/tree" pushes "Levels/Forest/". A name without a folder still pushes an empty
    // string, so that the single PopPackName below matches on success and failure alike.
    kernel->PushPackName(slash == kInvalidIndex ? String() : name.Left(slash + 1));
    if (resource->Load()) {
        resource->iFlags |= Resource::kFlagLoaded;
        AddPersistantResource(resource);
    } else {
        resource->Release();
        resource = nullptr;
    }
    kernel->PopPackName();
    return resource;
}

Resource* ResourceFactory::CreateGenericResource(Resource::Type type) {
    // A type out of range, a type without a create function and a failed creation all end in null
    // with the same warning.
    const CreateFunction create = type < kTypeCount ? aCreateFunctions[type] : nullptr;
    Resource* resource = create ? create() : nullptr;
    if (!resource) Log::Warning(Log::kCategoryNone, "Cannot allocate memory for a resource");
    return resource;
}

Resource* ResourceFactory::CreateUnregisteredPersistantResource(Resource::Type type, const String& name) {
    if (!CheckFileName(name)) {
        Log::WarningF(Log::kCategoryLoadSave, "Bad resource file name: '%s'", name.GetText());
        return nullptr;
    }
    Resource* resource = CreateGenericResource(type);
    if (!resource) return nullptr;
    resource->SetName(name);
    // Set before any registration, so the destructor turns to the name table even for a resource
    // that was never added; the clear kListNamed bit makes that a no-op.
    resource->iFlags |= Resource::kFlagPersistent;
    return resource;
}

Resource* ResourceFactory::CreatePersistantResource(Resource::Type type, const String& name, bool registerIt) {
    Resource* resource = CreateUnregisteredPersistantResource(type, name);
    if (resource && registerIt) AddPersistantResource(resource);
    return resource;
}

Resource* ResourceFactory::CreateTemporaryResource(Resource::Type type) {
    Resource* resource = CreateGenericResource(type);
    if (!resource) return nullptr;
    String name;
    name.Format("Temporary resource %u", iTemporaryNameCounter++);
    // Named before it is listed: SetName then has no count to move, and AddTemporaryResource
    // counts the final name.
    resource->SetName(name);
    AddTemporaryResource(resource);
    return resource;
}

ResourceFactory::ResourceList* ResourceFactory::GetTemporaryList(Resource::Type type) {
    return type < kTypeCount ? &aTemporary[type] : nullptr;
}

void ResourceFactory::AddPersistantResource(Resource* resource) {
    const u32 type = resource->GetType();
    if (type >= kTypeCount || (resource->iFactoryLists & kListNamed)) return;
    // The bit is set only when the table took the entry, so a refused resource stays unregistered
    // and its later removal does nothing.
    if (aPersistent[type].Add(resource->GetName(), resource)) resource->iFactoryLists |= kListNamed;
}

void ResourceFactory::AddTemporaryResource(Resource* resource) {
    ResourceList* list = GetTemporaryList(resource->GetType());
    // Listing a resource twice would count its name twice and leave the first entry behind when
    // the resource goes away.
    if (!list || IsTemporaryListed(*list, resource)) return;
    const u32 index = list->Add(resource);
    if (index == kInvalidIndex) return;
    resource->iTemporaryIndex = index;
    CountTemporaryName(resource->GetName());
}

void ResourceFactory::RemovePersistantResource(Resource* resource) {
    const u32 type = resource->GetType();
    if (type >= kTypeCount || !(resource->iFactoryLists & kListNamed)) return;
    ResourceTable& table = aPersistent[type];
    resource->iFactoryLists &= static_cast<u8>(~kListNamed);
    if (table.Remove(resource->GetName(), resource)) return;
    // Renamed since it was registered: its entry holds it under another name.
    for (u32 slot = 0; slot < table.GetSlotCount(); ++slot) {
        if (table.IsSlotUsed(slot) && table.GetValueAt(slot) == resource) {
            table.Remove(String(table.GetKeyAt(slot)), resource);
            return;
        }
    }
}

// Leaves a hole instead of shifting the list, because the other resources remember their own
// index. Holes at the end are cut off at once; the rest wait until they outnumber the live
// entries, so that the full pass of a compaction is rarely needed.
void ResourceFactory::RemoveTemporaryResource(Resource* resource) {
    const Resource::Type type = resource->GetType();
    ResourceList* list = GetTemporaryList(type);
    if (!list || !IsTemporaryListed(*list, resource)) return;
    (*list)[resource->iTemporaryIndex] = nullptr;
    resource->iTemporaryIndex = kInvalidIndex;
    UncountTemporaryName(resource->GetName());
    u32& holes = aTemporaryHoles[type];
    ++holes;
    // Removing C from [A, B, hole, C] makes two holes; end moves from 4 to 2, both holes leave the
    // count and [A, B] remains. The hole count is corrected first, since it needs the length
    // before the cut.
    u32 end = list->GetCount();
    while (end > 0 && !(*list)[end - 1]) --end;
    holes -= list->GetCount() - end;
    list->RemoveAt(end, list->GetCount() - end);
    // Removing B from [A, hole, hole, B, C] leaves 3 holes in 5 entries; 6 > 5, so the list
    // becomes [A, C] and the index of C drops from 4 to 1.
    if (holes * 2 > list->GetCount()) CompactTemporaryList(type);
}

// Expects the resource to carry its old name still, as SetName ensures by calling this first.
// Unlisted resources have no count and are ignored.
void ResourceFactory::RenameTemporaryResource(const Resource* resource, const String& name) {
    const ResourceList* list = resource->GetType() < kTypeCount ? &aTemporary[resource->GetType()] : nullptr;
    if (!list || !IsTemporaryListed(*list, resource)) return;
    UncountTemporaryName(resource->GetName());
    CountTemporaryName(name);
}

void ResourceFactory::CountTemporaryName(const String& name) {
    if (u32* count = hTemporaryNames.Find(name))
        ++*count;
    else
        hTemporaryNames.Add(name, 1u);
}

// Several temporary resources may share a name. The entry goes only with the last of them, so
// SearchResource keeps finding the others.
void ResourceFactory::UncountTemporaryName(const String& name) {
    u32* count = hTemporaryNames.Find(name);
    if (count && --*count == 0) hTemporaryNames.Remove(name);
}

// The range test turns away the kInvalidIndex of an unlisted resource, and the pointer comparison
// confirms that the slot really holds this one.
bool ResourceFactory::IsTemporaryListed(const ResourceList& list, const Resource* resource) {
    const u32 index = resource->iTemporaryIndex;
    return index < list.GetCount() && list[index] == resource;
}

void ResourceFactory::CompactTemporaryList(u32 type) {
    ResourceList& list = aTemporary[type];
    u32 kept = 0;
    // Compacting in place works because kept never runs ahead of the entry being read. The order
    // stays the same, and each moved resource learns its new index.
    for (Resource* resource : list) {
        if (!resource) continue;
        resource->iTemporaryIndex = kept;
        list[kept++] = resource;
    }
    list.RemoveAt(kept, list.GetCount() - kept);
    aTemporaryHoles[type] = 0;
}

Resource* ResourceFactory::DuplicatePersistantResource(Resource::Type type, const String& sourceName,
                                                       const String& targetName) {
    if (sourceName == targetName) return nullptr;
    for (const String* name : {&sourceName, &targetName}) {
        if (!CheckFileName(*name)) {
            Log::WarningF(Log::kCategoryLoadSave, "Bad resource file name: '%s'", name->GetText());
            return nullptr;
        }
    }
    // An AI model is first asked to duplicate itself. If it cannot be obtained or its Duplicate
    // fails, the plain file copy below is tried instead.
    if (type == Resource::kTypeAIModel) {
        Resource* source = GetResource(type, sourceName, String(), false);
        if (source) {
            const bool duplicated = source->Duplicate(targetName);
            source->Release();
            if (duplicated) return GetResource(type, targetName, String(), false);
        }
    }
    const String& workPath = Kernel::GetInstance()->GetWorkPath();
    const String source = Resource::BuildFilePath(workPath, String(), type, sourceName, nullptr);
    const String target = Resource::BuildFilePath(workPath, String(), type, targetName, nullptr);
    // Only the file is copied; the new resource then comes from loading it under the target name,
    // and the caller owns the reference returned.
    if (!FileUtils::CopyFile(source, target, false)) return nullptr;
    return GetResource(type, targetName, String(), false);
}

void ResourceFactory::ReleaseAllResources() {
    // Each entry leaves its table before it is released, so a resource that goes away meanwhile
    // (the last reference, or one it held on another) finds nothing of itself left to remove.
    for (u32 type = 0; type < kTypeCount; ++type) {
        ResourceList& list = aTemporary[type];
        // The list is measured again on every turn, because a Release can destroy further
        // resources that take themselves out of the same list.
        while (!list.IsEmpty()) {
            Resource* resource = list[list.GetCount() - 1];
            list.RemoveAt(list.GetCount() - 1);
            if (!resource) {
                --aTemporaryHoles[type];
                continue;
            }
            resource->iTemporaryIndex = kInvalidIndex;
            UncountTemporaryName(resource->GetName());
            resource->Release();
        }
        // The names are taken in key order, last first; one whose resource went away meanwhile is
        // no longer found.
        ResourceTable& table = aPersistent[type];
        // Names are collected rather than slots, since releases may change the table while the
        // collection is worked through. The outer loop repeats until nothing is left, which also
        // covers entries added in the meantime.
        Array<u32, Memory::kCategoryResources> slots;
        Array<String, Memory::kCategoryResources> names;
        while (!table.IsEmpty()) {
            table.GetUsedSlotsInKeyOrder(slots);
            names.RemoveAll(false);
            for (u32 slot : slots) names.Add(table.GetKeyAt(slot));
            for (u32 i = names.GetCount(); i-- > 0;) {
                Resource* const* named = table.Find(names[i]);
                if (!named) continue;
                Resource* resource = *named;
                table.Remove(names[i]);
                resource->iFactoryLists &= static_cast<u8>(~kListNamed);
                resource->Release();
            }
        }
    }
}

bool ResourceFactory::AddToList(ResourceList& list, ListBit bit, Resource* resource) {
    // The bit answers whether the resource is listed without a search and keeps it from being
    // listed twice. The reference is taken only once the entry is in, so a refused addition
    // changes nothing.
    if ((resource->iFactoryLists & bit) || list.Add(resource) == kInvalidIndex) return false;
    resource->iFactoryLists |= bit;
    resource->AddRef();
    return true;
}

void ResourceFactory::RemoveFromList(ResourceList& list, ListBit bit, Resource* resource) {
    if (!(resource->iFactoryLists & bit)) return;
    // Listed once at most: the search starts at the newest entries, the likeliest to be withdrawn.
    // Holes left by a processing flush under way are passed over.
    for (u32 index = list.GetCount(); index-- > 0;) {
        if (list[index] != resource) continue;
        RemoveFromListAt(list, bit, index);
        return;
    }
}

void ResourceFactory::RemoveFromListAt(ResourceList& list, ListBit bit, u32 index) {
    Resource* resource = list[index];
    // A processing flush under way closes the holes in one pass when it ends.
    if (&list == &aProcessing && bFlushingProcessing)
        list[index] = nullptr;
    else
        list.RemoveAt(index);
    // Release comes last because it may destroy the resource, which must not be touched
    // afterwards.
    resource->iFactoryLists &= static_cast<u8>(~bit);
    resource->Release();
}

void ResourceFactory::AddLoadPendingResource(Resource* resource) {
    AddToList(aLoadPending, kListLoadPending, resource);
}

void ResourceFactory::RemoveLoadPendingResource(Resource* resource) {
    RemoveFromList(aLoadPending, kListLoadPending, resource);
}

// Finishes at most one resource per call, the first in list order that is ready, and returns how
// many still wait. With A not ready and B and C ready, B leaves the list and the result is 2.
u32 ResourceFactory::FlushLoadPendingResources() {
    for (u32 i = 0; i < aLoadPending.GetCount(); ++i) {
        if (!aLoadPending[i]->FinishLoading()) continue;
        RemoveFromListAt(aLoadPending, kListLoadPending, i);
        break;
    }
    return aLoadPending.GetCount();
}

void ResourceFactory::AddProcessingResource(Resource* resource) {
    AddToList(aProcessing, kListProcessing, resource);
}

void ResourceFactory::RemoveProcessingResource(Resource* resource) {
    RemoveFromList(aProcessing, kListProcessing, resource);
}

u32 ResourceFactory::FlushProcessingResources() {
    // A call from inside a running flush only reports the list's length, holes included. A second
    // pass would close the holes and shift entries under the outer loop's index.
    if (bFlushingProcessing) return aProcessing.GetCount();
    // A finishing resource may add to the list or take any resource off it: while the flush runs,
    // a removal leaves a hole and an addition goes to the end, where this pass reaches it too.
    bFlushingProcessing = true;
    for (u32 i = 0; i < aProcessing.GetCount(); ++i) {
        Resource* resource = aProcessing[i];
        // The slot is compared again because FinishProcessing may have taken the resource off the
        // list itself. Its reference is then already gone, and the pointer is only compared, not
        // followed.
        if (resource && resource->FinishProcessing() && aProcessing[i] == resource)
            RemoveFromListAt(aProcessing, kListProcessing, i);
    }
    bFlushingProcessing = false;
    // Closes the holes in list order: [hole, B, hole, D] becomes [B, D] and 2 is returned.
    u32 kept = 0;
    for (Resource* resource : aProcessing) {
        if (resource) aProcessing[kept++] = resource;
    }
    aProcessing.RemoveAt(kept, aProcessing.GetCount() - kept);
    return kept;
}

// Counts table entries whether or not kFlagLoaded is set, so resources registered by
// CreatePersistantResource without a load are included.
u32 ResourceFactory::GetLoadedPersistantResourceCount() const {
    u32 count = 0;
    for (u32 type = 1; type < kTypeCount; ++type) count += aPersistent[type].GetCount();
    return count;
}

u32 ResourceFactory::GetLoadedTemporaryResourceCount() const {
    u32 count = 0;
    for (u32 type = 1; type < kTypeCount; ++type) count += aTemporary[type].GetCount() - aTemporaryHoles[type];
    return count;
}

// Appends to whatever the array holds already and adds no references, so the pointers are good
// only as long as the resources live.
void ResourceFactory::GetTemporaryResources(Array<Resource*, Memory::kCategoryResources>& resources) const {
    for (u32 type = 1; type < kTypeCount; ++type)
        for (Resource* resource : aTemporary[type])
            if (resource) resources.Add(resource);
}

void ResourceFactory::DumpContent() const {
    Log::Message(Log::kCategoryDebug, kDumpRule);
    Log::Message(Log::kCategoryDebug, "Dumping Resource Factory :");
    Log::Message(Log::kCategoryDebug, kDumpRule);
    char label[kLabelWidth + 1];
    u32 number = 0;
    Array<u32, Memory::kCategoryResources> slots;
    // The number runs on across types. Temporary resources appear in list order and persistent
    // ones sorted by key, so the listing of names does not depend on their slots in the table.
    for (u32 type = 1; type < kTypeCount; ++type) {
        MakeDumpLabel(static_cast<Resource::Type>(type), label);
        for (const Resource* resource : aTemporary[type]) {
            if (resource) DumpLine(number++, label, resource);
        }
        aPersistent[type].GetUsedSlotsInKeyOrder(slots);
        for (u32 slot : slots) DumpLine(number++, label, aPersistent[type].GetValueAt(slot));
    }
    Log::Message(Log::kCategoryDebug, kDumpRule);
    for (u32 type = 1; type < kTypeCount; ++type) {
        // Holes are not resources: a list of 5 entries with 2 holes plus 4 named resources gives a
        // total of 7.
        const u32 count =
            aTemporary[type].GetCount() - aTemporaryHoles[type] + aPersistent[type].GetCount();
        if (count == 0) continue;
        MakeDumpLabel(static_cast<Resource::Type>(type), label);
        Log::MessageF(Log::kCategoryDebug, "Total %s%d", label, static_cast<int>(count));
    }
    Log::Message(Log::kCategoryDebug, kDumpRule);
}

}  // namespace EngineCore
}  // namespace Velmora
