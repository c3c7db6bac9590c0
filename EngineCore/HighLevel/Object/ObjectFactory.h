// Creates every scene object and takes each back with its last reference: a pool of 8192 objects
// built up front, and the heap beyond it.
#pragma once

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Containers/Pool.h"

namespace Velmora {
namespace EngineCore {

class ObjectFactory {
public:
    static constexpr u32 kPoolCapacity = 8192;

    ObjectFactory();
    ~ObjectFactory() {}
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // A new object with one reference (null when even the heap has no room); a non-zero id is
    // given to it (and its group members) in pre-order.
    Object* CreateObject(u32 type, u32 id);
    // A copy of source (sharing its model); null for a null source.
    Object* CreateObject(const Object* source, u32 id);
    // An object made from the model's default object, referring to the model; a plain node when
    // the model or its default object is missing.
    Object* CreateObject(ObjectModel* model, u32 id);
    // Called when an object's last reference goes: a pool object is reset in its node, a heap
    // object destroyed and freed.
    bool RemoveObject(Object* object);
    // Numbers the object, then its members depth first; returns the next free number.
    u32 RecursivelyAssignID(Object* object, u32 id);
    u32 GetPoolUsedCount() const { return oPool.GetUsedCount(); }
    bool IsPoolObject(const Object* object) const { return oPool.Contains(object); }
    void DumpContent() const;

private:
    Pool<Object, Memory::kCategoryObjects> oPool;
};

}  // namespace EngineCore
}  // namespace Velmora
