// ObjectFactory: the object pool, the slabs past it, identifiers and the content dump.
#include "EngineCore/HighLevel/Object/ObjectFactory.h"

#include <new>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kRule = "========================";
}  // namespace

// Objects past the pool are built by placement new in raw slab items, which is valid only if those
// items meet the alignment of Object.
static_assert(alignof(Object) <= SlabAllocator::kItemAlignment, "slab items are not aligned enough for an object");

ObjectFactory::ObjectFactory() {
    oPool.Init(kPoolCapacity);
    oSlabs.Init(sizeof(Object), Memory::kCategoryObjects);
}

// Takes a pool object first and turns to the slabs once the pool gives none. Pool nodes already
// hold constructed objects, so only a slab item needs the placement new.
Object* ObjectFactory::CreateObject(u32 type, u32 id) {
    Object* object = oPool.AllocItem();
    if (!object) {
        void* item = oSlabs.AllocItem();
        if (!item) return nullptr;
        object = new (item) Object();
    }
    object->CreateAttributes(type, true);
    // An id of 0 means that no number is assigned here.
    if (id != 0) RecursivelyAssignID(object, id);
    return object;
}

Object* ObjectFactory::CreateObject(const Object* source, u32 id) {
    if (!source) return nullptr;
    Object* object = CreateObject(source->GetType(), id);
    if (object) object->Copy(*source, true);
    return object;
}

// The object starts as a dummy and gets its attribute blocks from the default object through Copy,
// so without a default object it stays a plain node.
Object* ObjectFactory::CreateObject(ObjectModel* model, u32 id) {
    Object* object = CreateObject(Object::kTypeDummy, id);
    const Object* defaultObject = model ? model->GetDefaultObject() : nullptr;
    if (object && defaultObject) object->Copy(*defaultObject, true);
    return object;
}

// Pool nodes must hold a constructed object for the next AllocItem, so the destroyed one is
// rebuilt at once. A slab item is raw memory and goes back after the destructor has run. Null
// counts as removed.
bool ObjectFactory::RemoveObject(Object* object) {
    if (!object) return true;
    if (oPool.Contains(object)) {
        oPool.FreeItem(object);
        object->~Object();
        new (object) Object();
    } else {
        object->~Object();
        oSlabs.FreeItem(object);
    }
    return true;
}

// Starting at 10, an object with two children, the first having one child itself, gets 10, the
// first child 11, the grandchild 12 and the second child 13; 14 is returned.
u32 ObjectFactory::RecursivelyAssignID(Object* object, u32 id) {
    object->SetID(id++);
    const ObjectGroupAttributes* group = object->GetGroupAttributes();
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i) id = RecursivelyAssignID(group->GetSubObjectAt(i), id);
    return id;
}

// The count and the list cover the pool alone; GetSlabObjectCount gives the number of objects in
// the slabs.
void ObjectFactory::DumpContent() const {
    Log::Message(Log::kCategoryDebug, kRule);
    Log::Message(Log::kCategoryDebug, "Dumping Object Factory :");
    Log::Message(Log::kCategoryDebug, kRule);
    Log::MessageF(Log::kCategoryDebug, "%d Objects :", static_cast<int>(oPool.GetUsedCount()));
    oPool.ForEachUsed([](const Object& object) {
        Log::MessageF(Log::kCategoryDebug, "    -> '%s' (%d)", "", static_cast<int>(object.GetReferenceCount()));
    });
    Log::Message(Log::kCategoryDebug, kRule);
}

}  // namespace EngineCore
}  // namespace Velmora
