// Map keyed by String whose lookups, additions and removals cost the same however many keys it
// holds: open addressing with linear probing over a power-of-two block of slots, a removal
// shifting the rest of its probe run back (no tombstones). The slots have no meaningful order: a
// caller that needs the keys in order sorts them.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/LinearProbeSlots.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

template <typename V, u8 Category = 0>
class StringHashMap {
public:
    StringHashMap() = default;
    StringHashMap(const StringHashMap&) = delete;
    StringHashMap& operator=(const StringHashMap&) = delete;

    u32 GetCount() const { return iCount; }
    bool IsEmpty() const { return iCount == 0; }

    // The value stored under key; null when key is absent.
    V* Find(const String& key) {
        const u32 slot = FindSlot(key, Hash(key), nullptr);
        return slot == kInvalidIndex ? nullptr : &oSlots[slot].oValue;
    }
    const V* Find(const String& key) const { return const_cast<StringHashMap*>(this)->Find(key); }
    // Find for the text up to its first NUL, allocating nothing.
    V* FindText(const char* text) {
        const u32 count = static_cast<u32>(std::strlen(text));
        const u32 slot = FindSlot(text, count, Hash(text, count), nullptr);
        return slot == kInvalidIndex ? nullptr : &oSlots[slot].oValue;
    }
    const V* FindText(const char* text) const { return const_cast<StringHashMap*>(this)->FindText(text); }

    // Stores the pair when key is absent; false when key is present (its value stays) or when the
    // slots cannot grow.
    bool Add(const String& key, const V& value) { return Insert(key, value); }
    // Add taking the key's text over instead of copying it.
    bool Add(String&& key, const V& value) { return Insert(std::move(key), value); }

    // Takes key's pair out; false when key is absent.
    bool Remove(const String& key) { return RemoveSlot(FindSlot(key, Hash(key), nullptr)); }
    // Takes key's pair out only when it holds value; false otherwise. The value is compared before
    // the key, so that with distinct values the key's characters are read only once it matches.
    bool Remove(const String& key, const V& value) { return RemoveSlot(FindSlot(key, Hash(key), &value)); }

    // The hash under which the text up to its first NUL is filed, for the calls below.
    static u32 HashOfText(const char* text) { return Hash(text, static_cast<u32>(std::strlen(text))); }
    // Starts loading the home slot of keys with hash into the cache, for a lookup soon after
    // (always inlined, as the slots' own prefetch is).
    __attribute__((always_inline)) void Prefetch(u32 hash) const { oSlots.Prefetch(hash); }
    // The key of the pair whose key has hash and which holds value, and its removal (false when
    // there is none). With distinct values the pair is told by its value, so no key is read.
    const String* FindKeyOf(u32 hash, const V& value) const {
        const u32 slot = FindSlotOf(hash, value);
        return slot == kInvalidIndex ? nullptr : &oSlots[slot].oKey;
    }
    bool RemoveHashed(u32 hash, const V& value) { return RemoveSlot(FindSlotOf(hash, value)); }

    // Empties the map; freeMemory also gives the slots back.
    void RemoveAll(bool freeMemory = true) {
        oSlots.RemoveAll(freeMemory);
        iCount = 0;
    }

    // The slots, for a walk over the pairs; any addition or removal reorders them.
    u32 GetSlotCount() const { return oSlots.GetCount(); }
    bool IsSlotUsed(u32 slot) const { return oSlots[slot].IsUsed(); }
    const String& GetKeyAt(u32 slot) const { return oSlots[slot].oKey; }
    V& GetValueAt(u32 slot) { return oSlots[slot].oValue; }
    const V& GetValueAt(u32 slot) const { return oSlots[slot].oValue; }

    // Fills slots with the used slots, their keys in StringKeyOrder, for a walk whose order shows.
    template <u8 SlotsCategory>
    void GetUsedSlotsInKeyOrder(Array<u32, SlotsCategory>& slots) const {
        slots.RemoveAll(false);
        for (u32 slot = 0; slot < GetSlotCount(); ++slot) {
            if (IsSlotUsed(slot)) slots.Add(slot);
        }
        std::sort(slots.begin(), slots.end(),
                  [this](u32 a, u32 b) { return StringKeyOrder::Compare(GetKeyAt(a), GetKeyAt(b)) < 0; });
    }

private:
    template <typename Key>
    bool Insert(Key&& key, const V& value) {
        const u32 hash = Hash(key);
        if (FindSlot(key, hash, nullptr) != kInvalidIndex) return false;
        if ((iCount + 1) * 4 > GetSlotCount() * 3 && !oSlots.Grow()) return false;
        Slot& slot = oSlots[oSlots.FreeSlot(hash)];
        slot.iHash = hash;
        slot.oKey = std::forward<Key>(key);
        slot.oValue = value;
        ++iCount;
        return true;
    }

    // A pair with its key's hash, kept together so that a probe reads one cache line; free when
    // the hash is 0.
    struct Slot {
        u32 iHash = 0;
        String oKey;
        V oValue = V();
        bool IsUsed() const { return iHash != 0; }
        u32 GetHash() const { return iHash; }
    };

    // FNV-1a of the characters, mixed so that the low bits depend on every byte; never 0, which
    // marks a free slot.
    static u32 Hash(const String& key) { return Hash(key.GetText(), key.GetCharCount()); }
    static u32 Hash(const char* text, u32 count) {
        u32 hash = 2166136261u;
        for (u32 i = 0; i < count; ++i) hash = (hash ^ static_cast<u8>(text[i])) * 16777619u;
        hash ^= hash >> 16;
        hash *= 0x85EBCA6Bu;
        hash ^= hash >> 13;
        hash *= 0xC2B2AE35u;
        hash ^= hash >> 16;
        return hash ? hash : 1;
    }

    // The slot of key (holding value when one is given); kInvalidIndex when there is none.
    u32 FindSlot(const String& key, u32 hash, const V* value) const {
        return FindSlot(key.GetText(), key.GetCharCount(), hash, value);
    }
    u32 FindSlot(const char* text, u32 count, u32 hash, const V* value) const {
        if (iCount == 0) return kInvalidIndex;
        const u32 mask = GetSlotCount() - 1;
        for (u32 index = hash & mask; oSlots[index].iHash; index = (index + 1) & mask) {
            const Slot& slot = oSlots[index];
            if (slot.iHash != hash || (value && !(slot.oValue == *value))) continue;
            if (slot.oKey.GetCharCount() == count && std::memcmp(slot.oKey.GetText(), text, count) == 0) return index;
        }
        return kInvalidIndex;
    }

    // The slot of the pair whose key has hash and which holds value; kInvalidIndex when there is none.
    u32 FindSlotOf(u32 hash, const V& value) const {
        if (iCount == 0 || hash == 0) return kInvalidIndex;
        const u32 mask = GetSlotCount() - 1;
        for (u32 index = hash & mask; oSlots[index].iHash; index = (index + 1) & mask) {
            if (oSlots[index].iHash == hash && oSlots[index].oValue == value) return index;
        }
        return kInvalidIndex;
    }

    // Frees a slot; false for kInvalidIndex.
    bool RemoveSlot(u32 slot) {
        if (slot == kInvalidIndex) return false;
        oSlots.RemoveAt(slot);
        --iCount;
        return true;
    }

    LinearProbeSlots<Slot, Category> oSlots;
    u32 iCount = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
