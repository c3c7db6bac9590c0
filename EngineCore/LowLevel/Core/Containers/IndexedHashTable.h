// Table keyed by integers that keeps its pairs in insertion order, as HashTable does, and finds a
// key through an index of hashed slots (open addressing with linear probing, at most half full),
// so that a look-up or an addition costs the same however many pairs it holds. A removal moves the
// later pairs up and files them again.
#pragma once

#include <type_traits>

#include "EngineCore/LowLevel/Core/Containers/HashTable.h"

namespace Velmora {
namespace EngineCore {

template <typename K, typename V, u8 Category = 0>
class IndexedHashTable : public HashTable<K, V, Category> {
    static_assert(std::is_integral<K>::value, "the index hashes integer keys");
    typedef HashTable<K, V, Category> Base;

public:
    IndexedHashTable() {}
    IndexedHashTable(const IndexedHashTable& other) : Base() { Copy(other); }
    IndexedHashTable& operator=(const IndexedHashTable& other) {
        Copy(other);
        return *this;
    }

    bool Add(const K& key, const V& value) override { return AddPair(key, &value); }
    bool AddEmpty(const K& key) override { return AddPair(key, nullptr); }
    void RemoveAt(u32 index) override {
        Base::RemoveAt(index);
        FileAll(aSlots);
    }
    void RemoveAll(bool freeMemory) override {
        Base::RemoveAll(freeMemory);
        if (freeMemory)
            aSlots.RemoveAll(true);
        else
            for (u32& slot : aSlots) slot = 0;
    }
    // Replaces the content with other's pairs in other's order; false (nothing changed) when the
    // memory cannot be had.
    bool Copy(const Base& other) override {
        if (this == &other) return true;
        Array<u32, Category> slots;
        if (!MakeSlots(slots, SlotCountFor(other.GetCount())) || !Base::Copy(other)) return false;
        aSlots.Swap(slots);
        FileAll(aSlots);
        return true;
    }
    bool SearchIndex(const K& key, u32& index) const override {
        if (aSlots.IsEmpty()) return false;
        const u32 mask = aSlots.GetCount() - 1;
        for (u32 slot = Hash(key) & mask; aSlots[slot] != 0; slot = (slot + 1) & mask) {
            if (this->aKeys[aSlots[slot] - 1] == key) {
                index = aSlots[slot] - 1;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr u32 kFirstSlotCount = 16;

    // The bits of the key mixed so that the low bits of the hash depend on all of them.
    static u32 Hash(K key) {
        u64 bits = static_cast<u64>(key);
        bits ^= bits >> 33;
        bits *= 0xFF51AFD7ED558CCDull;
        bits ^= bits >> 33;
        bits *= 0xC4CEB9FE1A85EC53ull;
        bits ^= bits >> 33;
        return static_cast<u32>(bits);
    }
    // A power of two at least twice the count.
    static u32 SlotCountFor(u32 count) {
        u32 slots = kFirstSlotCount;
        while (slots < 2 * count) slots *= 2;
        return slots;
    }
    static bool MakeSlots(Array<u32, Category>& slots, u32 count) {
        if (slots.AddEmpty(count, false) == kInvalidIndex) return false;
        for (u32& slot : slots) slot = 0;
        return true;
    }

    bool AddPair(const K& key, const V* value) {
        u32 index;
        if (SearchIndex(key, index)) return false;
        const u32 count = this->GetCount();
        if (2 * (count + 1) > aSlots.GetCount()) {
            Array<u32, Category> slots;
            if (!MakeSlots(slots, SlotCountFor(count + 1))) return false;
            aSlots.Swap(slots);
            FileAll(aSlots);
        }
        if (!this->InsertPair(count, key, value)) return false;
        File(aSlots, count);
        return true;
    }
    // Files the pair at index in slots, which have a free slot.
    void File(Array<u32, Category>& slots, u32 index) const {
        const u32 mask = slots.GetCount() - 1;
        u32 slot = Hash(this->aKeys[index]) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = index + 1;
    }
    void FileAll(Array<u32, Category>& slots) const {
        for (u32& slot : slots) slot = 0;
        if (slots.IsEmpty()) return;
        for (u32 i = 0; i < this->GetCount(); ++i) File(slots, i);
    }

    // Each used slot holds the index of its pair plus one; 0 is free.
    Array<u32, Category> aSlots;
};

}  // namespace EngineCore
}  // namespace Velmora
