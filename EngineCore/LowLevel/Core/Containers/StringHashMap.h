// Map keyed by String whose lookups, additions and removals cost the same however many keys it
// holds: open addressing with linear probing over a power-of-two block of slots, a removal
// shifting the rest of its probe run back (no tombstones). The slots have no meaningful order: a
// caller that needs the keys in order sorts them.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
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
        return slot == kInvalidIndex ? nullptr : &aSlots[slot].oValue;
    }
    const V* Find(const String& key) const { return const_cast<StringHashMap*>(this)->Find(key); }
    // Find for the text up to its first NUL, allocating nothing.
    V* FindText(const char* text) {
        const u32 count = static_cast<u32>(std::strlen(text));
        const u32 slot = FindSlot(text, count, Hash(text, count), nullptr);
        return slot == kInvalidIndex ? nullptr : &aSlots[slot].oValue;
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
    // Starts loading the home slot of keys with hash into the cache, for a lookup soon after.
    // Always inlined: the compiler drops calls to a function that does nothing but prefetch.
    __attribute__((always_inline)) void Prefetch(u32 hash) const {
        if (GetSlotCount() != 0) __builtin_prefetch(&aSlots[hash & (GetSlotCount() - 1)]);
    }
    // The key of the pair whose key has hash and which holds value, and its removal (false when
    // there is none). With distinct values the pair is told by its value, so no key is read.
    const String* FindKeyOf(u32 hash, const V& value) const {
        const u32 slot = FindSlotOf(hash, value);
        return slot == kInvalidIndex ? nullptr : &aSlots[slot].oKey;
    }
    bool RemoveHashed(u32 hash, const V& value) { return RemoveSlot(FindSlotOf(hash, value)); }

    // Empties the map; freeMemory also gives the slots back.
    void RemoveAll(bool freeMemory = true) {
        if (freeMemory) {
            aSlots.RemoveAll(true);
        } else {
            for (Slot& slot : aSlots) slot = Slot();
        }
        iCount = 0;
    }

    // The slots, for a walk over the pairs; any addition or removal reorders them.
    u32 GetSlotCount() const { return aSlots.GetCount(); }
    bool IsSlotUsed(u32 slot) const { return aSlots[slot].iHash != 0; }
    const String& GetKeyAt(u32 slot) const { return aSlots[slot].oKey; }
    V& GetValueAt(u32 slot) { return aSlots[slot].oValue; }
    const V& GetValueAt(u32 slot) const { return aSlots[slot].oValue; }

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
    static constexpr u32 kFirstSlotCount = 16;

    template <typename Key>
    bool Insert(Key&& key, const V& value) {
        const u32 hash = Hash(key);
        if (FindSlot(key, hash, nullptr) != kInvalidIndex) return false;
        if ((iCount + 1) * 4 > GetSlotCount() * 3 && !Grow()) return false;
        Slot& slot = aSlots[FreeSlot(hash)];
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
        for (u32 index = hash & mask; aSlots[index].iHash; index = (index + 1) & mask) {
            const Slot& slot = aSlots[index];
            if (slot.iHash != hash || (value && !(slot.oValue == *value))) continue;
            if (slot.oKey.GetCharCount() == count && std::memcmp(slot.oKey.GetText(), text, count) == 0) return index;
        }
        return kInvalidIndex;
    }

    // The slot of the pair whose key has hash and which holds value; kInvalidIndex when there is none.
    u32 FindSlotOf(u32 hash, const V& value) const {
        if (iCount == 0 || hash == 0) return kInvalidIndex;
        const u32 mask = GetSlotCount() - 1;
        for (u32 index = hash & mask; aSlots[index].iHash; index = (index + 1) & mask) {
            if (aSlots[index].iHash == hash && aSlots[index].oValue == value) return index;
        }
        return kInvalidIndex;
    }

    // The first free slot of hash's probe run; the map has one.
    u32 FreeSlot(u32 hash) const {
        const u32 mask = GetSlotCount() - 1;
        u32 index = hash & mask;
        while (aSlots[index].iHash) index = (index + 1) & mask;
        return index;
    }

    // Frees a slot (false for kInvalidIndex), moving back each later pair of the run that may sit
    // in it, so that every pair stays reachable from its home slot without passing a free one.
    bool RemoveSlot(u32 hole) {
        if (hole == kInvalidIndex) return false;
        const u32 mask = GetSlotCount() - 1;
        for (u32 next = (hole + 1) & mask; aSlots[next].iHash; next = (next + 1) & mask) {
            const u32 home = aSlots[next].iHash & mask;
            if (((next - home) & mask) < ((next - hole) & mask)) continue;
            aSlots[hole].iHash = aSlots[next].iHash;
            aSlots[hole].oKey = std::move(aSlots[next].oKey);
            aSlots[hole].oValue = aSlots[next].oValue;
            hole = next;
        }
        aSlots[hole] = Slot();
        --iCount;
        return true;
    }

    // Doubles the slots (16 at first) and files every pair again; false, the map unchanged, when
    // the memory cannot be had.
    bool Grow() {
        const u32 slotCount = GetSlotCount() ? GetSlotCount() * 2 : kFirstSlotCount;
        if (slotCount <= GetSlotCount()) return false;
        Array<Slot, Category> slots;
        if (slots.AddEmpty(slotCount, true) == kInvalidIndex) return false;
        const u32 mask = slotCount - 1;
        for (Slot& old : aSlots) {
            if (!old.iHash) continue;
            u32 index = old.iHash & mask;
            while (slots[index].iHash) index = (index + 1) & mask;
            slots[index].iHash = old.iHash;
            slots[index].oKey = std::move(old.oKey);
            slots[index].oValue = old.oValue;
        }
        aSlots.Swap(slots);
        return true;
    }

    Array<Slot, Category> aSlots;
    u32 iCount = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
