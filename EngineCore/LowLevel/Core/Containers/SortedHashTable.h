// Hash table whose keys stay strictly ascending in Order: binary-search lookups, insertions that
// shift the tail, and bulk insertion and removal that move the tail once for a whole batch.
#pragma once

#include <algorithm>
#include <cstring>

#include "EngineCore/LowLevel/Core/Containers/HashTable.h"
#include "EngineCore/LowLevel/Core/Containers/SortedKeys.h"

namespace Velmora {
namespace EngineCore {

template <typename K, typename V, u8 Category, typename Order>
class SortedHashTable : public HashTable<K, V, Category> {
    typedef HashTable<K, V, Category> Base;

public:
    bool Add(const K& key, const V& value) override { return AddSorted(key, &value); }
    bool AddEmpty(const K& key) override { return AddSorted(key, nullptr); }
    bool SearchIndex(const K& key, u32& index) const override {
        return SortedKeys::Search<Order>(this->aKeys.GetItems(), this->aKeys.GetCount(), key, index);
    }
    // Where key would be inserted; false when it is present.
    bool SearchInsertionIndex(const K& key, u32& index) const {
        return SortedKeys::InsertionIndex<Order>(this->aKeys.GetItems(), this->aKeys.GetCount(), key, index);
    }

    // Adds count pairs with the result of Add called on each in turn (a key already present, or
    // met earlier in the batch, is skipped), in O((n + count) + count log count) rather than a tail
    // move per pair. Returns the number of pairs added (0 when the arrays cannot grow).
    u32 AddMany(u32 count, const K* keys, const V* values) {
        if (count == 0) return 0;
        if (this->IsStored(keys) || this->IsStored(keys + count - 1) || this->IsStored(values) ||
            this->IsStored(values + count - 1)) {
            u32 added = 0;
            for (u32 i = 0; i < count; ++i) added += Add(keys[i], values[i]) ? 1 : 0;
            return added;
        }
        Array<u32, Category> order;
        if (order.AddEmpty(count, false) == kInvalidIndex) return 0;
        for (u32 i = 0; i < count; ++i) order[i] = i;
        // Equal keys stay in batch order so that the first one wins, as with Add.
        std::sort(order.begin(), order.end(), [keys](u32 a, u32 b) {
            const int sign = Order::Compare(keys[a], keys[b]);
            return sign != 0 ? sign < 0 : a < b;
        });
        u32 kept = 0;
        for (u32 s = 0; s < count; ++s) {
            const K& key = keys[order[s]];
            u32 index;
            if (kept > 0 && Order::Compare(keys[order[kept - 1]], key) == 0) continue;
            if (SearchIndex(key, index)) continue;
            order[kept++] = order[s];
        }
        if (kept == 0 || !this->ReserveBoth(kept)) return 0;

        // Merge from the back: stored pairs are relocated bytewise, new ones copy-constructed.
        u32 old = this->aKeys.GetCount();
        this->aKeys.AddEmpty(kept, false);
        this->aValues.AddEmpty(kept, false);
        K* storedKeys = this->aKeys.GetItems();
        V* storedValues = this->aValues.GetItems();
        u32 write = old + kept;
        for (u32 next = kept; next > 0;) {
            --write;
            const u32 source = order[next - 1];
            if (old > 0 && Order::Compare(storedKeys[old - 1], keys[source]) > 0) {
                --old;
                std::memcpy(static_cast<void*>(storedKeys + write), static_cast<const void*>(storedKeys + old),
                            sizeof(K));
                std::memcpy(static_cast<void*>(storedValues + write), static_cast<const void*>(storedValues + old),
                            sizeof(V));
            } else {
                --next;
                new (storedKeys + write) K(keys[source]);
                new (storedValues + write) V(values[source]);
            }
        }
        return kept;
    }

    // Removes the pairs of count keys (keys absent, or repeated, are passed over) with one walk
    // over the table from the first key removed and one move of the pairs behind it, rather than a
    // tail move per key: O(n + count log count), the sort skipped for keys given in ascending order.
    // Without room for the lists the keys are removed one at a time, or none when they are the
    // table's own (removals would move them). Returns the number removed.
    u32 RemoveMany(u32 count, const K* keys) {
        const u32 stored = this->GetCount();
        if (count == 0 || stored == 0) return 0;
        Array<u32, Category> order;
        Array<u32, Category> indices;
        if (order.AddEmpty(count, false) == kInvalidIndex || indices.AddEmpty(count, false) == kInvalidIndex) {
            if (this->IsStored(keys) || this->IsStored(keys + count - 1)) return 0;
            u32 removed = 0;
            for (u32 i = 0; i < count; ++i) removed += this->Remove(keys[i]) ? 1 : 0;
            return removed;
        }
        bool ascending = true;
        for (u32 i = 0; i < count; ++i) {
            order[i] = i;
            if (i > 0 && Order::Compare(keys[i - 1], keys[i]) > 0) ascending = false;
        }
        if (!ascending)
            std::sort(order.begin(), order.end(),
                      [keys](u32 a, u32 b) { return Order::Compare(keys[a], keys[b]) < 0; });

        const K* storedKeys = this->aKeys.GetItems();
        u32 at = 0;
        if (!SearchIndex(keys[order[0]], at)) SearchInsertionIndex(keys[order[0]], at);
        u32 found = 0;
        for (u32 s = 0; s < count && at < stored; ++s) {
            const K& key = keys[order[s]];
            while (at < stored && Order::Compare(storedKeys[at], key) < 0) ++at;
            if (at < stored && Order::Compare(storedKeys[at], key) == 0) indices[found++] = at++;
        }
        this->aKeys.RemoveAtMany(indices.GetItems(), found);
        this->aValues.RemoveAtMany(indices.GetItems(), found);
        return found;
    }

private:
    bool AddSorted(const K& key, const V* value) {
        const u32 count = this->aKeys.GetCount();
        u32 index = count;
        // Keys arriving in ascending order append without a search.
        if (count != 0 && Order::Compare(key, this->aKeys[count - 1]) <= 0 && !SearchInsertionIndex(key, index))
            return false;
        return this->InsertPair(index, key, value);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
