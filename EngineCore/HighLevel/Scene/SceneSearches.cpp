// Scene searches by object type: the counts, the searches by name (objects carry no names, so
// these find nothing), the bounding sphere of a selection and the generation of object names. The
// type selection they walk is in SceneTypeSelection.h.
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneTypeSelection.h"

namespace Velmora {
namespace EngineCore {

template <typename Accept>
u32 Scene::CountObjectsOfType(u32 type, Accept accept) const {
    u32 count = 0;
    ForEachObjectOfType(type, [&](const Object* object) {
        if (accept(object)) ++count;
    });
    return count;
}

bool Scene::ContainsObjectsOfType(u32 type) const { return SearchObjectCount(type) != 0; }

u32 Scene::SearchObjectCount(u32 type) const {
    return CountObjectsOfType(type, [](const Object*) { return true; });
}

u32 Scene::SearchInGroupObjectCount(u32 type) const {
    return CountObjectsOfType(type,
                              [](const Object* object) { return (object->GetFlags() & Object::kFlagHasParent) != 0; });
}

u32 Scene::SearchSaveableObjectCount(u32 type) const {
    return CountObjectsOfType(type, [](const Object* object) {
        return !IsTemporary(object) && !(object->GetFlags() & Object::kFlagHasParent);
    });
}

u32 Scene::SearchTemporaryObjectCount(u32 type) const { return CountObjectsOfType(type, IsTemporary); }

Object* Scene::SearchObjectWithName(u32, const String&, bool) const { return nullptr; }

bool Scene::SearchObjectsWitchNameContains(u32, const String&, Array<Object*, 0>&, bool) const { return false; }

bool Scene::SearchObjectsWitchNameBeginsWith(u32, const String&, Array<Object*, 0>*, bool) const { return false; }

Sphere Scene::ComputeBoundingSphere(u32 type, bool excludeActiveCamera) {
    UpdateAllObjects();
    const Object* excluded = excludeActiveCamera ? pActiveCamera : nullptr;
    Vector3 sum(0.0f, 0.0f, 0.0f);
    u32 taken = 0;
    ForEachObjectOfType(type, [&](const Object* object) {
        if (object == excluded) return;
        sum = sum + object->GetBoundingSphere().center;
        ++taken;
    });
    Sphere sphere;
    if (taken != 0) sphere.center = sum * (1.0f / static_cast<float>(taken));
    ForEachObjectOfType(type, [&](const Object* object) {
        if (object != excluded) sphere.Extend(object->GetBoundingSphere());
    });
    return sphere;
}

String Scene::GenerateValidObjectName(const String& base) {
    if (base.IsEmpty()) return String("New Object");
    const u32 count = base.GetCharCount();
    if (count < 3) return base;
    const char* text = base.GetText();
    // From the second-last character backwards: the blank of the last " (".
    for (u32 p = count - 1; p-- > 0;) {
        if (text[p] == ' ' && text[p + 1] == '(') return base.Left(p);
    }
    return base;
}

}  // namespace EngineCore
}  // namespace Velmora
