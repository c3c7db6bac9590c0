// Scene object tags: the tag table (tag to object) and its mirror (object to tag), one tag at a
// time or a whole list of pairs (a scene file's, a copy's) filed in one pass, and the tags dropped
// with their objects.
#include <algorithm>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef Array<u32, Memory::kCategoryObjects> Indices;

// An object's tag while a list of pairs is settled: the rank of one of the list's tags, or one of
// these (a tag that no pair names, no tag); and, per object, not looked at yet or not registered.
const u32 kOtherTag = 0xFFFFFFFCu;
const u32 kUntagged = 0xFFFFFFFDu;
const u32 kUnseen = 0xFFFFFFFEu;
const u32 kNotRegistered = 0xFFFFFFFFu;

// Sorts the indices below count by their keys (compare gives the sign of a - b), gives each index
// the rank of its key among the distinct keys, and leaves in order[r] an index of the key ranked
// r. Returns the number of distinct keys.
template <typename Compare>
u32 RankKeys(u32 count, Indices& order, Indices& ranks, Compare compare) {
    for (u32 i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&compare](u32 a, u32 b) { return compare(a, b) < 0; });
    u32 distinct = 0;
    for (u32 s = 0; s < count; ++s) {
        const u32 index = order[s];
        if (distinct == 0 || compare(order[distinct - 1], index) != 0) order[distinct++] = index;
        ranks[index] = distinct - 1;
    }
    return distinct;
}
}  // namespace

Object* Scene::GetTaggedObject(const String& tag) const {
    u32 index;
    return oTags.SearchIndex(tag, index) ? oTags.GetValueAt(index) : nullptr;
}

const String* Scene::GetObjectTag(const Object* object) const {
    u32 index;
    return oObjectTags.SearchIndex(object, index) ? &oObjectTags.GetValueAt(index) : nullptr;
}

bool Scene::AddObjectTag(const String& tag, u32 objectID) {
    const Object* tagged = GetTaggedObject(tag);
    if (tagged) {
        if (tagged->GetID() == objectID) return true;
        Log::WarningF(Log::kCategoryDebug, "Tag '%s' already in use", tag.GetText());
        return false;
    }
    Object* object = GetObject(objectID);
    if (!object) return false;
    u32 index;
    if (oObjectTags.SearchIndex(object, index)) {
        // The reference held for the old tag now serves the new one.
        oTags.Remove(oObjectTags.GetValueAt(index));
        oObjectTags.RemoveAt(index);
        object->Release();
    }
    if (!oTags.Add(tag, object)) return false;
    if (!oObjectTags.Add(object, tag)) {
        oTags.Remove(tag);
        return false;
    }
    object->AddRef();
    return true;
}

void Scene::RemoveObjectTag(const String& tag) {
    u32 index;
    if (!oTags.SearchIndex(tag, index)) return;
    Object* object = oTags.GetValueAt(index);
    if (!object) return;
    oTags.RemoveAt(index);
    oObjectTags.Remove(object);
    object->Release();
}

void Scene::RemoveObjectTags(const Array<Object*, Memory::kCategoryObjects>& objects) {
    Array<String, Memory::kCategoryObjects> tags;
    Array<Object*, Memory::kCategoryObjects> tagged;
    for (Object* object : objects) {
        const String* tag = GetObjectTag(object);
        if (!tag) continue;
        if (tags.Add(*tag) == kInvalidIndex || tagged.Add(object) == kInvalidIndex) {
            // Without room for the lists, tags go one at a time.
            for (Object* each : objects) {
                const String* own = GetObjectTag(each);
                if (own) RemoveObjectTag(String(*own));
            }
            return;
        }
    }
    if (tags.IsEmpty()) return;
    oTags.RemoveMany(tags.GetCount(), tags.GetItems());
    oObjectTags.RemoveMany(tagged.GetCount(), tagged.GetItems());
    for (Object* object : tagged) object->Release();
}

void Scene::RemoveAllObjectTags() {
    // The tables are emptied in one go (not a front removal per tag), then the references the
    // tags held are released in tag order. Without room for the list, tags go one at a time.
    Array<Object*, Memory::kCategoryObjects> tagged;
    if (oTags.GetCount() != 0 && !tagged.Grow(oTags.GetCount())) {
        while (oTags.GetCount() != 0) {
            Object* object = oTags.GetValueAt(0);
            oTags.RemoveAt(0);
            oObjectTags.Remove(object);
            if (object) object->Release();
        }
    }
    for (u32 i = 0; i < oTags.GetCount(); ++i) tagged.Add(oTags.GetValueAt(i));
    oTags.RemoveAll(true);
    oObjectTags.RemoveAll(true);
    for (Object* object : tagged) {
        if (object) object->Release();
    }
}

void Scene::ListObjectTag(ObjectTagList& list, const String& tag, u32 objectID) {
    if (list.Add(ObjectTagPair{tag, objectID}) != kInvalidIndex) return;
    AddObjectTags(list);
    AddObjectTag(tag, objectID);
}

void Scene::AddObjectTags(ObjectTagList& list) {
    const u32 count = list.GetCount();
    if (count == 0) return;
    // Per pair the ranks of its tag and of its object ID; per tag the object it names as the pairs
    // are taken in turn; per object the registered object, its tag meanwhile and before; then
    // what the tables lose and gain.
    Indices tagOrder, tagRanks, idOrder, idRanks, states, before;
    Array<Object*, Memory::kCategoryObjects> owners, objects, retagged, tagged, fresh;
    Array<String, Memory::kCategoryObjects> lostTags, newTags;
    bool room = true;
    for (Indices* indices : {&tagOrder, &tagRanks, &idOrder, &idRanks, &states, &before})
        room = room && indices->AddEmpty(count, false) != kInvalidIndex;
    for (Array<Object*, Memory::kCategoryObjects>* array : {&owners, &objects})
        room = room && array->AddEmpty(count, false) != kInvalidIndex;
    room = room && retagged.Grow(count) && tagged.Grow(count) && fresh.Grow(count) && lostTags.Grow(count) &&
           newTags.Grow(count);
    if (!room) {
        // Without room for the work lists, the pairs go one at a time.
        for (const ObjectTagPair& pair : list) AddObjectTag(pair.sTag, pair.iObjectID);
        list.RemoveAll(true);
        return;
    }

    const u32 tagCount = RankKeys(count, tagOrder, tagRanks, [&list](u32 a, u32 b) {
        return StringKeyOrder::Compare(list[a].sTag, list[b].sTag);
    });
    const u32 objectCount = RankKeys(count, idOrder, idRanks, [&list](u32 a, u32 b) {
        return SortedKeys::NumericOrder<u32>::Compare(list[a].iObjectID, list[b].iObjectID);
    });
    for (u32 t = 0; t < tagCount; ++t) owners[t] = GetTaggedObject(list[tagOrder[t]].sTag);
    for (u32 o = 0; o < objectCount; ++o) states[o] = kUnseen;
    // The rank of a tag that the object had before, or kOtherTag when no pair names it.
    auto rankOf = [&](const String& tag) {
        u32 low = 0;
        u32 high = tagCount;
        while (low < high) {
            const u32 middle = low + (high - low) / 2;
            const int sign = StringKeyOrder::Compare(list[tagOrder[middle]].sTag, tag);
            if (sign == 0) return middle;
            if (sign < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return kOtherTag;
    };

    // The pairs in turn, as AddObjectTag takes them, on the states alone.
    for (u32 i = 0; i < count; ++i) {
        const u32 tag = tagRanks[i];
        const u32 objectID = list[i].iObjectID;
        if (owners[tag]) {
            if (owners[tag]->GetID() != objectID)
                Log::WarningF(Log::kCategoryDebug, "Tag '%s' already in use", list[i].sTag.GetText());
            continue;
        }
        const u32 o = idRanks[i];
        if (states[o] == kUnseen) {
            objects[o] = GetObject(objectID);
            const String* old = objects[o] ? GetObjectTag(objects[o]) : nullptr;
            states[o] = !objects[o] ? kNotRegistered : old ? rankOf(*old) : kUntagged;
            before[o] = states[o];
        }
        if (states[o] == kNotRegistered) continue;
        // The object's old tag becomes free for the pairs after this one.
        if (states[o] < kOtherTag) owners[states[o]] = nullptr;
        states[o] = tag;
        owners[tag] = objects[o];
    }

    // What changed, filed with one removal and one merge per table.
    for (u32 o = 0; o < objectCount; ++o) {
        if (states[o] == kUnseen || states[o] == kNotRegistered || states[o] == before[o]) continue;
        Object* object = objects[o];
        if (before[o] == kUntagged) {
            fresh.Add(object);
        } else {
            lostTags.Add(*GetObjectTag(object));
            retagged.Add(object);
        }
        newTags.Add(list[tagOrder[states[o]]].sTag);
        tagged.Add(object);
    }
    list.RemoveAll(true);
    oTags.RemoveMany(lostTags.GetCount(), lostTags.GetItems());
    oObjectTags.RemoveMany(retagged.GetCount(), retagged.GetItems());
    const u32 added = tagged.GetCount();
    bool filed = oTags.AddMany(added, newTags.GetItems(), tagged.GetItems()) == added;
    if (filed && oObjectTags.AddMany(added, tagged.GetItems(), newTags.GetItems()) != added) {
        oTags.RemoveMany(added, newTags.GetItems());
        filed = false;
    }
    // A retagged object's reference serves its new tag; a newly tagged one gains one. When the
    // tables could not grow, the objects are left untagged and the old tags' references dropped.
    if (filed) {
        for (Object* object : fresh) object->AddRef();
    } else {
        Log::Warning(Log::kCategoryNone, "Not enough memory to tag objects");
        for (Object* object : retagged) object->Release();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
