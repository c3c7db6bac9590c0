// Scene object tags: the tag table (tag to object) and its mirror (object to tag), one tag at a
// time or a whole list of pairs (a scene file's, a copy's) filed in one pass, and the tags dropped
// with their objects.
#include <algorithm>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// An object's tag while a list of pairs is settled: the rank of one of the list's tags, or one of
// these (a tag that no pair names, no tag).
const u32 kOtherTag = 0xFFFFFFFEu;
const u32 kUntagged = 0xFFFFFFFFu;
// Not looked at yet, in the per-slot states.
const u32 kUnseen = 0xFFFFFFFDu;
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
    // Per pair its tag's rank among the distinct tags; per rank the object the tag names as the
    // pairs are taken in turn; per registry slot the object's tag meanwhile; the objects reached,
    // with the tag each had before, and what the tables gain and lose.
    Array<u32, Memory::kCategoryObjects> order;
    Array<u32, Memory::kCategoryObjects> ranks;
    Array<Object*, Memory::kCategoryObjects> owners;
    Array<u32, Memory::kCategoryObjects> slotTags;
    Array<u32, Memory::kCategoryObjects> reached;
    Array<u32, Memory::kCategoryObjects> before;
    Array<String, Memory::kCategoryObjects> lostTags;
    Array<Object*, Memory::kCategoryObjects> retagged;
    Array<String, Memory::kCategoryObjects> newTags;
    Array<Object*, Memory::kCategoryObjects> tagged;
    Array<Object*, Memory::kCategoryObjects> fresh;
    if (order.AddEmpty(count, false) == kInvalidIndex || ranks.AddEmpty(count, false) == kInvalidIndex ||
        owners.AddEmpty(count, false) == kInvalidIndex ||
        slotTags.AddEmpty(oObjects.GetCount(), false) == kInvalidIndex || !reached.Grow(count) ||
        !before.Grow(count) || !lostTags.Grow(count) || !retagged.Grow(count) || !newTags.Grow(count) ||
        !tagged.Grow(count) || !fresh.Grow(count)) {
        // Without room for the work lists, the pairs go one at a time.
        for (const ObjectTagPair& pair : list) AddObjectTag(pair.sTag, pair.iObjectID);
        list.RemoveAll(true);
        return;
    }

    for (u32 i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&list](u32 a, u32 b) { return StringKeyOrder::Compare(list[a].sTag, list[b].sTag) < 0; });
    // order is rewritten in place to give, per rank, a pair holding that tag.
    u32 distinct = 0;
    for (u32 s = 0; s < count; ++s) {
        const String& tag = list[order[s]].sTag;
        if (distinct == 0 || StringKeyOrder::Compare(list[order[distinct - 1]].sTag, tag) != 0) {
            owners[distinct] = GetTaggedObject(tag);
            order[distinct++] = order[s];
        }
        ranks[order[s]] = distinct - 1;
    }
    auto rankOf = [&](const String& tag) {
        u32 low = 0;
        u32 high = distinct;
        while (low < high) {
            const u32 middle = low + (high - low) / 2;
            const int sign = StringKeyOrder::Compare(list[order[middle]].sTag, tag);
            if (sign == 0) return middle;
            if (sign < 0) low = middle + 1;
            else high = middle;
        }
        return kOtherTag;
    };

    // The pairs in turn, as AddObjectTag takes them, on the states alone.
    for (u32 slot = 0; slot < slotTags.GetCount(); ++slot) slotTags[slot] = kUnseen;
    for (u32 i = 0; i < count; ++i) {
        const u32 rank = ranks[i];
        const u32 objectID = list[i].iObjectID;
        if (owners[rank]) {
            if (owners[rank]->GetID() != objectID)
                Log::WarningF(Log::kCategoryDebug, "Tag '%s' already in use", list[i].sTag.GetText());
            continue;
        }
        u32 slot;
        if (!oObjects.SearchIndex(objectID, slot)) continue;
        Object* object = oObjects.GetValueAt(slot);
        u32& state = slotTags[slot];
        if (state == kUnseen) {
            const String* old = GetObjectTag(object);
            state = old ? rankOf(*old) : kUntagged;
            reached.Add(slot);
            before.Add(state);
        }
        // The object's old tag becomes free for the pairs after this one.
        if (state < kOtherTag) owners[state] = nullptr;
        state = rank;
        owners[rank] = object;
    }

    // What changed, filed with one removal and one merge per table.
    for (u32 k = 0; k < reached.GetCount(); ++k) {
        const u32 after = slotTags[reached[k]];
        if (after == before[k]) continue;
        Object* object = oObjects.GetValueAt(reached[k]);
        if (before[k] == kUntagged) {
            fresh.Add(object);
        } else {
            lostTags.Add(*GetObjectTag(object));
            retagged.Add(object);
        }
        newTags.Add(list[order[after]].sTag);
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
