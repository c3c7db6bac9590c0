// Sorted table keyed by unsigned 128-bit numbers (feature keys wider than 64 bits).
#pragma once

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"

namespace Velmora {
namespace EngineCore {

// Four 32-bit words, least significant first.
struct uint128 {
    u32 aWords[4];

    bool operator==(const uint128& other) const {
        return aWords[0] == other.aWords[0] && aWords[1] == other.aWords[1] && aWords[2] == other.aWords[2] &&
               aWords[3] == other.aWords[3];
    }
};

// Unsigned order of the whole number: word 3 first.
struct Uint128Order {
    static int Compare(const uint128& a, const uint128& b) {
        for (u32 i = 4; i-- > 0;) {
            if (a.aWords[i] != b.aWords[i]) return a.aWords[i] < b.aWords[i] ? -1 : 1;
        }
        return 0;
    }
};

template <typename V, u8 Category = 0>
class IntegerHashTable128 : public SortedHashTable<uint128, V, Category, Uint128Order> {};

}  // namespace EngineCore
}  // namespace Velmora
