// Creates every scene object and takes each back with its last reference: a pool of 8192 objects
// built up front, and slabs beyond it that, once taken, stay with the factory as the pool does.
#pragma once

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Containers/Pool.h"
#include "EngineCore/LowLevel/Core/Memory/SlabAllocator.h"

namespace Velmora {
namespace EngineCore {

class ObjectFactory {
public:
    static constexpr u32 kPoolCapacity = 8192;

    ObjectFactory();
    ~ObjectFactory() {}
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // A new object with one reference (null when no slab has room either); a non-zero id is
    // given to it (and its group members) in pre-order.
    Object* CreateObject(u32 type, u32 id);
    // A copy of source (sharing its model); null for a null source.
    Object* CreateObject(const Object* source, u32 id);
    // An object made from the model's default object, referring to the model; a plain node when
    // the model or its default object is missing.
    Object* CreateObject(ObjectModel* model, u32 id);
    // Called when an object's last reference goes: a pool object is reset in its node, any other
    // object (made by this factory) destroyed and its slab item freed.
    bool RemoveObject(Object* object);
    // Numbers the object, then its members depth first; returns the next free number.
    u32 RecursivelyAssignID(Object* object, u32 id);
    u32 GetPoolUsedCount() const { return oPool.GetUsedCount(); }
    // Objects living in the slabs past the pool, and the slabs held for them.
    u32 GetSlabObjectCount() const { return oSlabs.GetUsedCount(); }
    u32 GetSlabCount() const { return oSlabs.GetSlabCount(); }
    bool IsPoolObject(const Object* object) const { return oPool.Contains(object); }
    void DumpContent() const;

private:
    Pool<Object, Memory::kCategoryObjects> oPool;
    SlabAllocator oSlabs;
};

}  // namespace EngineCore
}  // namespace Velmora
