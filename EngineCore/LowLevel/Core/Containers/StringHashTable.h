// Sorted table keyed by String: shorter keys first, then keys of one length by their bytes.
#pragma once

#include <cstring>

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// Orders by the length field (terminator included, so no buffer sorts before the terminator
// alone), then by the characters as unsigned bytes.
struct StringKeyOrder {
    static int Compare(const String& a, const String& b) {
        if (a.GetLength() != b.GetLength()) return a.GetLength() < b.GetLength() ? -1 : 1;
        if (a.GetLength() <= 1) return 0;
        return std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength() - 1);
    }
};

template <typename V, u8 Category = 0>
class StringHashTable : public SortedHashTable<String, V, Category, StringKeyOrder> {};

}  // namespace EngineCore
}  // namespace Velmora
