// ObjectGroupAttributes: the group's section of the object record (its children's records),
// copying a group and the reference searches through the children.
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Shared by all group blocks, because nested records are read by different blocks within one chain
// of calls.
u32 ObjectGroupAttributes::iLoadDepth = 0;

// Fails only when the group's own section cannot be opened; a list that breaks off early keeps the
// children read so far and still returns true.
bool ObjectGroupAttributes::Load(File& file, u8) {
    RecordReader section(file);
    if (!section.BeginSection()) return false;
    RecordReader reader(file);
    u32 count = 0;
    reader.Read(count);
    // Every child takes at least its section's size field.
    const u32 room = reader.GetBytesLeft() / 4;
    // Limits the count before it drives the allocation and the loop: with 40 bytes left there is
    // room for 10, so an announced 1000 becomes 10.
    if (count > room) {
        Log::WarningF(Log::kCategoryLoadSave, "Group record announces %u children but holds room for %u", count, room);
        count = room;
    }
    ObjectFactory* factory = Object::GetFactory();
    // The outermost group sees depth 0 and the 128th sees 127, so the 129th is the first whose
    // children are skipped.
    const bool tooDeep = iLoadDepth >= kMaxLoadDepth;
    if (tooDeep && count)
        Log::Warning(Log::kCategoryLoadSave, "Group records nest too deeply: the deeper children are skipped");
    // Room for the children at once rather than a growth step every so often (without it they
    // are added as usual).
    const u32 spare = aSubObjects.GetCapacity() - aSubObjects.GetCount();
    // With capacity 8, 3 children held and 10 to come, 5 places are spare and the array grows by
    // 5.
    if (!tooDeep && count > spare) aSubObjects.Grow(count - spare);
    ++iLoadDepth;
    for (u32 i = 0; i < count; ++i) {
        if (!reader.BeginSection()) break;
        // A skipped child still has its section opened here and closed below, which puts the
        // reader at the next child.
        Object* child = (file.GetCurrentSectionSize() && !tooDeep && factory)
                            ? factory->CreateObject(Object::kTypeDummy, 0)
                            : nullptr;
        if (child) {
            child->Load(file);
            // The loaded transform is taken as relative to the group, so the world placement is
            // not kept.
            AddSubObject(child, false, kInvalidIndex);
            // Gives up the creation reference. The parent link holds its own, so an added child
            // lives on while a refused one goes here.
            child->Release();
        }
        file.EndReadSection();
    }
    --iLoadDepth;
    file.EndReadSection();
    return true;
}

// The count precedes the records, so both loops must apply the same IsSaved test or Load would
// expect the wrong number of children.
bool ObjectGroupAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    const Object* group = GetObject();
    u32 count = 0;
    for (const Object* child : aSubObjects) {
        if (IsSaved(child, group)) ++count;
    }
    file << count;
    for (Object* child : aSubObjects) {
        if (!IsSaved(child, group)) continue;
        file.BeginWriteSection();
        child->Save(file);
        file.EndWriteSection();
    }
    file.EndWriteSection();
    return true;
}

bool ObjectGroupAttributes::IsSaved(const Object* child, const Object* group) {
    return !(child->GetFlags() & Object::kFlagTemporary) && !(child->GetID() & Object::kRuntimeIDFlag) &&
           child->GetParent() == group;
}

// The source must not be this block's own object, whose children are already gone when the source
// is read. Nested groups are duplicated too, as the factory copies each child whole; a child that
// cannot be created is left out.
bool ObjectGroupAttributes::Copy(const Object* source) {
    RemoveAllSubObjects(true);
    const ObjectGroupAttributes* other = source->GetGroupAttributes();
    ObjectFactory* factory = Object::GetFactory();
    if (!other || !factory) return true;
    for (u32 i = 0; i < other->GetSubObjectCount(); ++i) {
        Object* duplicate = factory->CreateObject(other->GetSubObjectAt(i), 0);
        if (!duplicate) continue;
        AddSubObject(duplicate, false, kInvalidIndex);
        duplicate->Release();
    }
    return true;
}

bool ObjectGroupAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                                      bool excludeModels) {
    bool found = false;
    for (const Object* child : aSubObjects) {
        if (child->SearchReferencedResources(type, list, modifiedOnly, excludeModels)) found = true;
    }
    return found;
}

// All children add to the same list, and Object's search looks a model up before adding it, so
// siblings sharing one do not repeat it.
bool ObjectGroupAttributes::SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& list) {
    bool found = false;
    for (const Object* child : aSubObjects) {
        if (child->SearchReferencedObjectModels(types, list)) found = true;
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
