// Map keyed by object addresses whose lookups, additions and removals cost the same however many
// keys it holds: open addressing with linear probing over a power-of-two block of slots, a
// removal shifting the rest of its probe run back (no tombstones). Keys are compared, never
// followed, so the address of an object freed since is a harmless key to look up. The slots have
// no meaningful order.
#pragma once

#include <cstdint>
#include <utility>

#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

template <typename V, u8 Category = 0>
class PointerHashMap {
public:
    PointerHashMap() = default;
    PointerHashMap(const PointerHashMap&) = delete;
    PointerHashMap& operator=(const PointerHashMap&) = delete;

    u32 GetCount() const { return iCount; }

    // The value stored under key; null when key is absent.
    V* Find(const void* key) {
        const u32 slot = FindSlot(Key(key));
        return slot == kInvalidIndex ? nullptr : &aSlots[slot].oValue;
    }
    const V* Find(const void* key) const { return const_cast<PointerHashMap*>(this)->Find(key); }

    // Starts loading key's home slot into the cache, for a lookup or addition soon after. Always
    // inlined: the compiler drops calls to a function that does nothing but prefetch.
    __attribute__((always_inline)) void Prefetch(const void* key) const {
        if (aSlots.GetCount() != 0) __builtin_prefetch(&aSlots[Hash(Key(key)) & (aSlots.GetCount() - 1)]);
    }

    // Stores the pair when key (not null) is absent; false when key is null or present (its value
    // stays) or when the slots cannot grow.
    bool Add(const void* key, V value) {
        const uintptr_t address = Key(key);
        if (address == 0 || FindSlot(address) != kInvalidIndex) return false;
        if ((iCount + 1) * 2 > aSlots.GetCount() && !Grow()) return false;
        Slot& slot = aSlots[FreeSlot(address)];
        slot.iKey = address;
        slot.oValue = std::move(value);
        ++iCount;
        return true;
    }

    // Takes key's pair out; false when key is absent.
    bool Remove(const void* key) {
        u32 hole = FindSlot(Key(key));
        if (hole == kInvalidIndex) return false;
        const u32 mask = aSlots.GetCount() - 1;
        for (u32 next = (hole + 1) & mask; aSlots[next].iKey; next = (next + 1) & mask) {
            const u32 home = Hash(aSlots[next].iKey) & mask;
            if (((next - home) & mask) < ((next - hole) & mask)) continue;
            aSlots[hole].iKey = aSlots[next].iKey;
            aSlots[hole].oValue = std::move(aSlots[next].oValue);
            hole = next;
        }
        aSlots[hole] = Slot();
        --iCount;
        return true;
    }

    // Empties the map; freeMemory also gives the slots back.
    void RemoveAll(bool freeMemory = true) {
        if (freeMemory) {
            aSlots.RemoveAll(true);
        } else {
            for (Slot& slot : aSlots) slot = Slot();
        }
        iCount = 0;
    }
    // The slots held, used or free.
    u32 GetSlotCount() const { return aSlots.GetCount(); }

private:
    static constexpr u32 kFirstSlotCount = 16;

    // A pair; free when the key is 0.
    struct Slot {
        uintptr_t iKey = 0;
        V oValue = V();
    };

    static uintptr_t Key(const void* key) { return reinterpret_cast<uintptr_t>(key); }
    // The bits of the address mixed so that the low bits of the hash depend on all of them.
    static u32 Hash(uintptr_t key) {
        u64 bits = static_cast<u64>(key);
        bits ^= bits >> 33;
        bits *= 0xFF51AFD7ED558CCDull;
        bits ^= bits >> 33;
        return static_cast<u32>(bits);
    }

    u32 FindSlot(uintptr_t key) const {
        if (iCount == 0 || key == 0) return kInvalidIndex;
        const u32 mask = aSlots.GetCount() - 1;
        for (u32 index = Hash(key) & mask; aSlots[index].iKey; index = (index + 1) & mask) {
            if (aSlots[index].iKey == key) return index;
        }
        return kInvalidIndex;
    }

    // The first free slot of key's probe run; the map has one.
    u32 FreeSlot(uintptr_t key) const {
        const u32 mask = aSlots.GetCount() - 1;
        u32 index = Hash(key) & mask;
        while (aSlots[index].iKey) index = (index + 1) & mask;
        return index;
    }

    // Doubles the slots (16 at first) and files every pair again; false, the map unchanged, when
    // the memory cannot be had.
    bool Grow() {
        const u32 slotCount = aSlots.GetCount() ? aSlots.GetCount() * 2 : kFirstSlotCount;
        if (slotCount <= aSlots.GetCount()) return false;
        Array<Slot, Category> slots;
        if (slots.AddEmpty(slotCount, true) == kInvalidIndex) return false;
        const u32 mask = slotCount - 1;
        for (Slot& old : aSlots) {
            if (!old.iKey) continue;
            u32 index = Hash(old.iKey) & mask;
            while (slots[index].iKey) index = (index + 1) & mask;
            slots[index].iKey = old.iKey;
            slots[index].oValue = std::move(old.oValue);
        }
        aSlots.Swap(slots);
        return true;
    }

    Array<Slot, Category> aSlots;
    u32 iCount = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
