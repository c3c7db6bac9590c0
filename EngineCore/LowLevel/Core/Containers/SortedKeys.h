// Binary search over a strictly ascending key array, shared by the sorted tables. Order::Compare
// gives the sign of a - b.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace SortedKeys {

// Index of key in keys, written only when found. The key may be of another type than the stored
// keys when Order compares the two.
template <typename Order, typename K, typename Q>
bool Search(const K* keys, u32 count, const Q& key, u32& index) {
    if (count == 0) return false;
    u32 lo = 0;
    u32 hi = count;
    while (hi != lo + 1) {
        const u32 mid = lo + (hi - lo) / 2;
        const int order = Order::Compare(key, keys[mid]);
        if (order == 0) {
            index = mid;
            return true;
        }
        if (order < 0) hi = mid;
        else lo = mid;
    }
    if (Order::Compare(key, keys[lo]) != 0) return false;
    index = lo;
    return true;
}

// Index at which key keeps the keys ascending; false when key is present.
template <typename Order, typename K>
bool InsertionIndex(const K* keys, u32 count, const K& key, u32& index) {
    if (count == 0) {
        index = 0;
        return true;
    }
    u32 lo = 0;
    u32 hi = count;
    while (hi != lo + 1) {
        const u32 mid = lo + (hi - lo) / 2;
        const int order = Order::Compare(key, keys[mid]);
        if (order == 0) return false;
        if (order < 0) hi = mid;
        else lo = mid;
    }
    const int order = Order::Compare(key, keys[lo]);
    if (order == 0) return false;
    index = order > 0 ? lo + 1 : lo;
    return true;
}

// Unsigned numeric order of integer keys.
template <typename K>
struct NumericOrder {
    static int Compare(const K& a, const K& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

}  // namespace SortedKeys
}  // namespace EngineCore
}  // namespace Velmora
