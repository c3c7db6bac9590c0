// The type selection that the scene's searches by object type share: which objects a type value
// picks and in which order. Included by the source files of Scene that walk a selection.
#pragma once

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace SceneTypeSelection {
// The fast-access set of a type that is exactly one attribute bit; kSetCount otherwise.
inline Scene::ObjectFastAccessCache::Set SingleAttributeSet(u32 type) {
    for (u32 i = 0; i < Object::kAttributeCount; ++i) {
        if (type == (1u << i)) return static_cast<Scene::ObjectFastAccessCache::Set>(i);
    }
    return Scene::ObjectFastAccessCache::kSetCount;
}
}  // namespace SceneTypeSelection

template <typename Visit>
void Scene::ForEachObjectOfType(u32 type, Visit visit) const {
    const ObjectFastAccessCache::Set set = SceneTypeSelection::SingleAttributeSet(type);
    if (set != ObjectFastAccessCache::kSetCount) {
        const ObjectFastAccessCache::ObjectSet& objects = oFastAccessCache.Get(set);
        for (u32 i = 0; i < objects.GetCount(); ++i) visit(objects.GetValueAt(i));
        return;
    }
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        const bool selected = type == Object::kTypeAll ? true
                              : type == 0              ? object->GetType() == 0
                                                       : (object->GetType() & type) != 0;
        if (selected) visit(object);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
