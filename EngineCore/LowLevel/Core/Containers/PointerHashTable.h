// Sorted table keyed by object addresses.
#pragma once

#include <cstdint>

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"

namespace Velmora {
namespace EngineCore {

template <typename V, u8 Category = 0>
class PointerHashTable {
public:
    virtual ~PointerHashTable() {}

    bool Add(const void* key, const V& value) { return oTable.Add(Key(key), value); }
    // Adds count pairs as SortedHashTable::AddMany does (present keys and repeats skipped, the
    // first of a batch kept); returns the number added.
    template <typename P>
    u32 AddMany(u32 count, P* const* keys, const V* values) {
        Array<uintptr_t, Category> addresses;
        if (count == 0 || addresses.AddEmpty(count, false) == kInvalidIndex) return 0;
        for (u32 i = 0; i < count; ++i) addresses[i] = Key(keys[i]);
        return oTable.AddMany(count, addresses.GetItems(), values);
    }
    // Removes the pairs of count keys as SortedHashTable::RemoveMany does; returns the number removed.
    template <typename P>
    u32 RemoveMany(u32 count, P* const* keys) {
        Array<uintptr_t, Category> addresses;
        if (count != 0 && addresses.AddEmpty(count, false) == kInvalidIndex) {
            u32 removed = 0;
            for (u32 i = 0; i < count; ++i) removed += Remove(keys[i]) ? 1 : 0;
            return removed;
        }
        for (u32 i = 0; i < count; ++i) addresses[i] = Key(keys[i]);
        return oTable.RemoveMany(count, addresses.GetItems());
    }
    bool SearchIndex(const void* key, u32& index) const { return oTable.SearchIndex(Key(key), index); }
    bool Remove(const void* key) { return oTable.Remove(Key(key)); }
    void RemoveAt(u32 index) { oTable.RemoveAt(index); }
    void RemoveAll(bool freeMemory) { oTable.RemoveAll(freeMemory); }

    u32 GetCount() const { return oTable.GetCount(); }
    void* GetKeyAt(u32 index) const { return reinterpret_cast<void*>(oTable.GetKeyAt(index)); }
    V& GetValueAt(u32 index) { return oTable.GetValueAt(index); }
    const V& GetValueAt(u32 index) const { return oTable.GetValueAt(index); }

private:
    static uintptr_t Key(const void* key) { return reinterpret_cast<uintptr_t>(key); }

    SortedHashTable<uintptr_t, V, Category, SortedKeys::NumericOrder<uintptr_t>> oTable;
};

}  // namespace EngineCore
}  // namespace Velmora
