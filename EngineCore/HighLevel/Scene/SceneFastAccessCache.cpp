// Scene fast-access caches: the per-type and per-controller sets of objects, kept in step with
// the registry and with the objects' type and controller bits.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The bit that selects each set, in set order: attribute type bits, then controller flags
// (dynamics is declared before navigation although its bit is the higher one).
struct Selector {
    bool bTypeBit;
    u32 iBit;
};
const Selector kSelectors[Scene::ObjectFastAccessCache::kSetCount] = {
    {true, Object::kTypeCamera},
    {true, Object::kTypeGroup},
    {true, Object::kTypeLight},
    {true, Object::kTypeSfx},
    {true, Object::kTypeShape},
    {true, Object::kTypeSensor},
    {true, Object::kTypeOccluder},
    {true, Object::kTypeCollider},
    {true, Object::kTypeReflector},
    {true, Object::kTypeProjector},
    {false, Object::kFlagHasAIController},
    {false, Object::kFlagHasAnimController},
    {false, Object::kFlagHasDYNController},
    {false, Object::kFlagHasNAVController},
    {false, Object::kFlagHasSoundController},
};
}  // namespace

bool Scene::ObjectFastAccessCache::Selects(Set set, const Object* object) {
    const Selector& selector = kSelectors[set];
    return ((selector.bTypeBit ? object->GetType() : object->GetFlags()) & selector.iBit) != 0;
}

void Scene::ObjectFastAccessCache::FilePending(Set set) const {
    Array<Object*, Memory::kCategoryObjects>& pending = aPending[set];
    aSets[set].AddMany(pending.GetCount(), pending.GetItems(), pending.GetItems());
    pending.RemoveAll(false);
}

void Scene::ObjectFastAccessCache::RemoveAll() {
    for (u32 i = 0; i < kSetCount; ++i) {
        aPending[i].RemoveAll(true);
        aSets[i].RemoveAll(true);
    }
}

void Scene::AddFastAccessCacheForObject(Object* object) {
    for (u32 i = 0; i < ObjectFastAccessCache::kSetCount; ++i) {
        const ObjectFastAccessCache::Set set = static_cast<ObjectFastAccessCache::Set>(i);
        if (ObjectFastAccessCache::Selects(set, object)) oFastAccessCache.AddLater(set, object);
    }
}

void Scene::UpdateFastAccessCacheForObject(Object* object) {
    for (u32 i = 0; i < ObjectFastAccessCache::kSetCount; ++i) {
        const ObjectFastAccessCache::Set set = static_cast<ObjectFastAccessCache::Set>(i);
        if (ObjectFastAccessCache::Selects(set, object))
            oFastAccessCache.Get(set).Add(object, object);
        else
            oFastAccessCache.Get(set).Remove(object);
    }
}

void Scene::RemoveFastAccessCacheForObject(const Object* object) {
    for (u32 i = 0; i < ObjectFastAccessCache::kSetCount; ++i)
        oFastAccessCache.Get(static_cast<ObjectFastAccessCache::Set>(i)).Remove(object);
}

void Scene::RemoveFastAccessCacheForObjects(u32 count, Object* const* objects) {
    // Put in address order once, the order of the sets, so that no set sorts them again.
    Array<Object*, Memory::kCategoryObjects> sorted;
    if (count != 0 && sorted.AddEmpty(count, false) != kInvalidIndex) {
        std::memcpy(static_cast<void*>(sorted.GetItems()), objects, count * sizeof(Object*));
        std::sort(sorted.begin(), sorted.end(), [](const Object* a, const Object* b) {
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        });
        objects = sorted.GetItems();
    }
    for (u32 i = 0; count && i < ObjectFastAccessCache::kSetCount; ++i)
        oFastAccessCache.Get(static_cast<ObjectFastAccessCache::Set>(i)).RemoveMany(count, objects);
}

void Scene::ClearFastAccessCacheForObject() { oFastAccessCache.RemoveAll(); }

}  // namespace EngineCore
}  // namespace Velmora
