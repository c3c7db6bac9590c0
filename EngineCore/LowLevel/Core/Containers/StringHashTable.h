// Sorted table keyed by String: shorter keys first, then keys of one length by their bytes.
#pragma once

#include <cstring>

#include "EngineCore/LowLevel/Core/Containers/SortedHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// A C string looked up without making a String of it; its length counted as a String made from
// it counts it (0 for the empty text).
struct StringTextKey {
    explicit StringTextKey(const char* text)
        : pText(text ? text : ""), iLength(text && *text ? static_cast<u32>(std::strlen(text)) + 1 : 0) {}
    const char* pText;
    u32 iLength;
};

// Orders by the length field (terminator included, so no buffer sorts before the terminator
// alone), then by the characters as unsigned bytes.
struct StringKeyOrder {
    static int Compare(const String& a, const String& b) {
        if (a.GetLength() != b.GetLength()) return a.GetLength() < b.GetLength() ? -1 : 1;
        if (a.GetLength() <= 1) return 0;
        return std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength() - 1);
    }
    static int Compare(const StringTextKey& a, const String& b) {
        if (a.iLength != b.GetLength()) return a.iLength < b.GetLength() ? -1 : 1;
        if (a.iLength <= 1) return 0;
        return std::memcmp(a.pText, b.GetBuffer(), a.iLength - 1);
    }
};

template <typename V, u8 Category = 0>
class StringHashTable : public SortedHashTable<String, V, Category, StringKeyOrder> {
public:
    // SearchIndex for the text up to its first NUL, allocating nothing.
    bool SearchText(const char* text, u32& index) const {
        return SortedKeys::Search<StringKeyOrder>(this->aKeys.GetItems(), this->aKeys.GetCount(), StringTextKey(text),
                                                  index);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
