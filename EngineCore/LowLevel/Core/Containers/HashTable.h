// Associative table kept as two parallel arrays (keys and values): the base keeps pairs in
// insertion order and searches linearly; the sorted tables derive from it.
#pragma once

#include <cstring>
#include <functional>
#include <new>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// Key equality of the tables. String keys are equal when their length fields are (so no buffer and
// the terminator alone are different keys) and so are their characters.
template <typename K>
bool IsSameKey(const K& a, const K& b) {
    return a == b;
}
inline bool IsSameKey(const String& a, const String& b) {
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() <= 1 || std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength() - 1) == 0);
}

template <typename K, typename V, u8 Category = 0>
class HashTable {
public:
    HashTable() {}
    HashTable(const HashTable& other) { HashTable::Copy(other); }
    HashTable& operator=(const HashTable& other) {
        Copy(other);
        return *this;
    }
    virtual ~HashTable() {}

    // Adds the pair unless the key is present (false, nothing changed) or the arrays cannot grow.
    virtual bool Add(const K& key, const V& value) {
        u32 index;
        if (SearchIndex(key, index)) return false;
        return InsertPair(GetCount(), key, &value);
    }
    // As Add, with a default-constructed value.
    virtual bool AddEmpty(const K& key) {
        u32 index;
        if (SearchIndex(key, index)) return false;
        return InsertPair(GetCount(), key, nullptr);
    }
    virtual bool Remove(const K& key) {
        u32 index;
        if (!SearchIndex(key, index)) return false;
        RemoveAt(index);
        return true;
    }
    // Removes the pair at index; the later pairs keep their order.
    virtual void RemoveAt(u32 index) {
        aKeys.RemoveAt(index);
        aValues.RemoveAt(index);
    }
    virtual void RemoveAll(bool freeMemory) {
        aKeys.RemoveAll(freeMemory);
        aValues.RemoveAll(freeMemory);
    }
    // Replaces the content with other's pairs in other's order; false (nothing changed) when the
    // arrays cannot grow.
    virtual bool Copy(const HashTable& other) {
        if (this == &other) return true;
        if (!Reserve(aKeys, other.GetCount() - Min(other.GetCount(), GetCount())) ||
            !Reserve(aValues, other.GetCount() - Min(other.GetCount(), GetCount())))
            return false;
        aKeys.Copy(other.aKeys);
        aValues.Copy(other.aValues);
        return true;
    }
    // Index of key, written only when found.
    virtual bool SearchIndex(const K& key, u32& index) const {
        for (u32 i = 0; i < aKeys.GetCount(); ++i) {
            if (IsSameKey(aKeys[i], key)) {
                index = i;
                return true;
            }
        }
        return false;
    }

    u32 GetCount() const { return aKeys.GetCount(); }
    const K& GetKeyAt(u32 index) const { return aKeys[index]; }
    V& GetValueAt(u32 index) { return aValues[index]; }
    const V& GetValueAt(u32 index) const { return aValues[index]; }
    const Array<K, Category>& GetKeys() const { return aKeys; }
    const Array<V, Category>& GetValues() const { return aValues; }

protected:
    static u32 Min(u32 a, u32 b) { return a < b ? a : b; }

    // Makes room for extra more elements in array beyond its count.
    template <typename T>
    static bool Reserve(Array<T, Category>& array, u32 extra) {
        const u32 room = array.GetCapacity() - array.GetCount();
        if (room >= extra) return true;
        // A table fed one pair at a time takes the array's geometric growth step.
        return extra == 1 ? array.Grow() : array.Grow(extra - room);
    }
    bool ReserveBoth(u32 extra) { return Reserve(aKeys, extra) && Reserve(aValues, extra); }

    // Whether address points into the stored keys or values.
    bool IsStored(const void* address) const {
        return Within(address, aKeys.begin(), aKeys.end()) || Within(address, aValues.begin(), aValues.end());
    }

    // Inserts key and value (default-constructed when null) at index in both arrays, or nothing when
    // one of them cannot grow. Key and value may be elements of this table.
    bool InsertPair(u32 index, const K& key, const V* value) {
        if (value && IsStored(value)) {
            const V copy(*value);
            return InsertPair(index, key, &copy);
        }
        if (IsStored(&key)) {
            const K copy(key);
            return InsertPair(index, copy, value);
        }
        if (!ReserveBoth(1)) return false;
        aKeys.InsertAt(index, key);
        if (value) {
            aValues.InsertAt(index, *value);
        } else {
            aValues.InsertEmptyAt(index);
            new (&aValues[index]) V();
        }
        return true;
    }

    Array<K, Category> aKeys;
    Array<V, Category> aValues;

private:
    template <typename T>
    static bool Within(const void* address, const T* begin, const T* end) {
        const std::less<const void*> before;
        return begin && !before(address, begin) && before(address, end);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
