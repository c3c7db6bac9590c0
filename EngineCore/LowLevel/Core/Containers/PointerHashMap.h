// Map keyed by object addresses whose lookups, additions and removals cost the same however many
// keys it holds: open addressing with linear probing over a power-of-two block of slots, a
// removal shifting the rest of its probe run back (no tombstones). Keys are compared, never
// followed, so the address of an object freed since is a harmless key to look up. The slots have
// no meaningful order.
#pragma once

#include <cstdint>
#include <utility>

#include "EngineCore/LowLevel/Core/Containers/LinearProbeSlots.h"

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
        return slot == kInvalidIndex ? nullptr : &oSlots[slot].oValue;
    }
    const V* Find(const void* key) const { return const_cast<PointerHashMap*>(this)->Find(key); }

    // Starts loading key's home slot into the cache, for a lookup or addition soon after (always
    // inlined, as the slots' own prefetch is).
    __attribute__((always_inline)) void Prefetch(const void* key) const { oSlots.Prefetch(Hash(Key(key))); }

    // Stores the pair when key (not null) is absent; false when key is null or present (its value
    // stays) or when the slots cannot grow.
    bool Add(const void* key, V value) {
        const uintptr_t address = Key(key);
        if (address == 0 || FindSlot(address) != kInvalidIndex) return false;
        if ((iCount + 1) * 2 > oSlots.GetCount() && !oSlots.Grow()) return false;
        Slot& slot = oSlots[oSlots.FreeSlot(Hash(address))];
        slot.iKey = address;
        slot.oValue = std::move(value);
        ++iCount;
        return true;
    }

    // Takes key's pair out; false when key is absent.
    bool Remove(const void* key) {
        const u32 slot = FindSlot(Key(key));
        if (slot == kInvalidIndex) return false;
        oSlots.RemoveAt(slot);
        --iCount;
        return true;
    }

    // Empties the map; freeMemory also gives the slots back.
    void RemoveAll(bool freeMemory = true) {
        oSlots.RemoveAll(freeMemory);
        iCount = 0;
    }
    // The slots held, used or free.
    u32 GetSlotCount() const { return oSlots.GetCount(); }

private:
    static uintptr_t Key(const void* key) { return reinterpret_cast<uintptr_t>(key); }
    // The bits of the address mixed so that the low bits of the hash depend on all of them.
    static u32 Hash(uintptr_t key) {
        u64 bits = static_cast<u64>(key);
        bits ^= bits >> 33;
        bits *= 0xFF51AFD7ED558CCDull;
        bits ^= bits >> 33;
        return static_cast<u32>(bits);
    }

    // A pair; free when the key is 0.
    struct Slot {
        uintptr_t iKey = 0;
        V oValue = V();
        bool IsUsed() const { return iKey != 0; }
        u32 GetHash() const { return Hash(iKey); }
    };

    u32 FindSlot(uintptr_t key) const {
        if (iCount == 0 || key == 0) return kInvalidIndex;
        const u32 mask = oSlots.GetCount() - 1;
        for (u32 index = Hash(key) & mask; oSlots[index].iKey; index = (index + 1) & mask) {
            if (oSlots[index].iKey == key) return index;
        }
        return kInvalidIndex;
    }

    LinearProbeSlots<Slot, Category> oSlots;
    u32 iCount = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
