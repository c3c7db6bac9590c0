// Scene searches by object type: the type selection they share, the counts, the searches by name
// (objects carry no names, so these find nothing), the bounding sphere of a selection and the
// generation of object names.
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The fast-access set of a type that is exactly one attribute bit; kSetCount otherwise.
Scene::ObjectFastAccessCache::Set SingleAttributeSet(u32 type) {
    // The bit number is used directly as the set number, so the order of the sets in
    // ObjectFastAccessCache must follow that of the attribute bits. Type 4 is 1 << 2 and gives set
    // 2; type 6 has two bits and type 0 none, so both give kSetCount.
    for (u32 i = 0; i < Object::kAttributeCount; ++i) {
        if (type == (1u << i)) return static_cast<Scene::ObjectFastAccessCache::Set>(i);
    }
    return Scene::ObjectFastAccessCache::kSetCount;
}
}  // namespace

template <typename Visit>
void Scene::ForEachObjectOfType(u32 type, Visit visit) const {
    // A single attribute is served from its cached set, without touching other objects; any other
    // selection scans the whole scene. Both loops go by index, so the visitor must not add or
    // remove objects, which could make it miss some.
    const ObjectFastAccessCache::Set set = SingleAttributeSet(type);
    if (set != ObjectFastAccessCache::kSetCount) {
        const ObjectFastAccessCache::ObjectSet& objects = oFastAccessCache.Get(set);
        for (u32 i = 0; i < objects.GetCount(); ++i) visit(objects.GetValueAt(i));
        return;
    }
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        Object* object = oObjects.GetValueAt(i);
        // Type 0 needs its own case: it selects objects without any type bit, whereas masking with
        // 0 would select none. A combined type such as 6 takes objects having either bit, not just
        // those having both.
        const bool selected = type == Object::kTypeAll ? true
                              : type == 0              ? object->GetType() == 0
                                                       : (object->GetType() & type) != 0;
        if (selected) visit(object);
    }
}

template <typename Accept>
u32 Scene::CountObjectsOfType(u32 type, Accept accept) const {
    u32 count = 0;
    ForEachObjectOfType(type, [&](const Object* object) {
        if (accept(object)) ++count;
    });
    return count;
}

void Scene::CollectObjectsOfType(u32 type, Array<Object*, 0>& objects) const {
    ForEachObjectOfType(type, [&](Object* object) { objects.Add(object); });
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
        // Children of groups are not counted, nor are temporary objects, so this can be lower than
        // SearchObjectCount for the same type.
        return !IsTemporary(object) && !(object->GetFlags() & Object::kFlagHasParent);
    });
}

u32 Scene::SearchTemporaryObjectCount(u32 type) const { return CountObjectsOfType(type, IsTemporary); }

Object* Scene::SearchObjectWithName(u32, const String&, bool) const { return nullptr; }

bool Scene::SearchObjectsWitchNameContains(u32, const String&, Array<Object*, 0>&, bool) const { return false; }

bool Scene::SearchObjectsWitchNameBeginsWith(u32, const String&, Array<Object*, 0>*, bool) const { return false; }

// Volumes are brought up to date first, then two passes follow: one averages the centres, the
// other extends the sphere over each selected object. Centres at x = 0 and x = 10 start it at x =
// 5. The average has to be complete before the first extension.
Sphere Scene::ComputeBoundingSphere(u32 type, bool excludeActiveCamera) {
    UpdateAllObjects();
    // Null when the camera is not to be left out, which no visited object equals. Both passes must
    // skip the same object, or the camera would still affect the result.
    const Object* excluded = excludeActiveCamera ? pActiveCamera : nullptr;
    Vector3 sum(0.0f, 0.0f, 0.0f);
    u32 taken = 0;
    ForEachObjectOfType(type, [&](const Object* object) {
        if (object == excluded) return;
        sum = sum + object->GetBoundingSphere().center;
        ++taken;
    });
    Sphere sphere;
    // With nothing selected the division is avoided and the sphere stays as constructed.
    if (taken != 0) sphere.center = sum * (1.0f / static_cast<float>(taken));
    ForEachObjectOfType(type, [&](const Object* object) {
        if (object != excluded) sphere.Extend(object->GetBoundingSphere());
    });
    return sphere;
}

// Returns the name without its last bracketed suffix, so "Crate (2)" becomes "Crate". What follows
// the bracket is not examined: "Door (left)" becomes "Door". Whether another object uses the name
// is not checked.
String Scene::GenerateValidObjectName(const String& base) {
    if (base.IsEmpty()) return String("New Object");
    const u32 count = base.GetCharCount();
    if (count < 3) return base;
    const char* text = base.GetText();
    // From the second-last character backwards: the blank of the last " (".
    for (u32 p = count - 1; p-- > 0;) {
        // Searching from the end removes one suffix only: "A (b) (3)" becomes "A (b)". Starting at
        // the second-last character keeps p + 1 inside the text.
        if (text[p] == ' ' && text[p + 1] == '(') return base.Left(p);
    }
    return base;
}

}  // namespace EngineCore
}  // namespace Velmora
