// The slots of a hash map with open addressing and linear probing over a power-of-two block, shared
// by the maps keyed by strings and by addresses: a Slot is free when default-made, and tells
// whether it is used (IsUsed) and the hash that places it (GetHash). The maps look their keys up
// their own way; finding a free slot, taking a pair out by moving the rest of its probe run back (no
// tombstones) and doubling the block are done here.
#pragma once

#include <utility>

#include "EngineCore/LowLevel/Core/Containers/Array.h"

namespace Velmora {
namespace EngineCore {

template <typename Slot, u8 Category = 0>
class LinearProbeSlots {
public:
    u32 GetCount() const { return aSlots.GetCount(); }
    Slot& operator[](u32 index) { return aSlots[index]; }
    const Slot& operator[](u32 index) const { return aSlots[index]; }
    // Starts loading hash's home slot into the cache, for a lookup or addition soon after. Always
    // inlined: the compiler drops calls to a function that does nothing but prefetch.
    __attribute__((always_inline)) void Prefetch(u32 hash) const {
        if (GetCount() != 0) __builtin_prefetch(&aSlots[hash & (GetCount() - 1)]);
    }

    // The first free slot of hash's probe run; there is one.
    u32 FreeSlot(u32 hash) const {
        const u32 mask = GetCount() - 1;
        u32 index = hash & mask;
        while (aSlots[index].IsUsed()) index = (index + 1) & mask;
        return index;
    }

    // Frees a used slot, moving back each later pair of the run that may sit in it, so that every
    // pair stays reachable from its home slot without passing a free one.
    void RemoveAt(u32 hole) {
        const u32 mask = GetCount() - 1;
        for (u32 next = (hole + 1) & mask; aSlots[next].IsUsed(); next = (next + 1) & mask) {
            const u32 home = aSlots[next].GetHash() & mask;
            if (((next - home) & mask) < ((next - hole) & mask)) continue;
            aSlots[hole] = std::move(aSlots[next]);
            hole = next;
        }
        aSlots[hole] = Slot();
    }

    // Doubles the slots (16 at first) and files every pair again; false, the slots unchanged, when
    // the memory cannot be had.
    bool Grow() {
        const u32 slotCount = GetCount() ? GetCount() * 2 : kFirstSlotCount;
        if (slotCount <= GetCount()) return false;
        Array<Slot, Category> slots;
        if (slots.AddEmpty(slotCount, true) == kInvalidIndex) return false;
        const u32 mask = slotCount - 1;
        for (Slot& old : aSlots) {
            if (!old.IsUsed()) continue;
            u32 index = old.GetHash() & mask;
            while (slots[index].IsUsed()) index = (index + 1) & mask;
            slots[index] = std::move(old);
        }
        aSlots.Swap(slots);
        return true;
    }

    // Frees every slot; freeMemory also gives the block back.
    void RemoveAll(bool freeMemory) {
        if (freeMemory) {
            aSlots.RemoveAll(true);
        } else {
            for (Slot& slot : aSlots) slot = Slot();
        }
    }

private:
    static constexpr u32 kFirstSlotCount = 16;

    Array<Slot, Category> aSlots;
};

}  // namespace EngineCore
}  // namespace Velmora
