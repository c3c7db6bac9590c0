// A resource named by its type and name, and the list of them that a search for the resources
// something refers to fills: each reference once, in the order it was found.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

struct ResourceRef {
    ResourceRef() : iType(0) {}
    // The type is kept as its low byte.
    ResourceRef(u32 type, const String& name) : iType(static_cast<u8>(type)), sName(name) {}

    bool operator==(const ResourceRef& other) const { return iType == other.iType && sName == other.sName; }
    bool operator!=(const ResourceRef& other) const { return !(*this == other); }

    u8 iType;
    String sName;
};

// References in the order they were added, each at most once. Whether a reference is listed is
// looked up in an index by type and name, so that filling a list of n references costs time in
// proportion to n.
class ResourceRefList {
public:
    u32 GetCount() const { return aRefs.GetCount(); }
    bool IsEmpty() const { return aRefs.IsEmpty(); }
    const ResourceRef& operator[](u32 index) const { return aRefs[index]; }
    const ResourceRef* begin() const { return aRefs.begin(); }
    const ResourceRef* end() const { return aRefs.end(); }

    // Appends ref unless it is listed; true when it was appended.
    bool Add(const ResourceRef& ref) {
        const String key = IndexKey(ref);
        if (!oIndex.Add(key, true)) return false;
        if (aRefs.Add(ref) != kInvalidIndex) return true;
        oIndex.Remove(key);
        return false;
    }
    bool Contains(const ResourceRef& ref) const { return oIndex.Find(IndexKey(ref)) != nullptr; }

    // Keeps the references for which keep(ref) is true, in their order.
    template <typename Keep>
    void Filter(Keep keep) {
        u32 kept = 0;
        for (u32 i = 0; i < aRefs.GetCount(); ++i) {
            if (keep(aRefs[i])) {
                if (kept != i) aRefs[kept] = aRefs[i];
                ++kept;
            } else {
                oIndex.Remove(IndexKey(aRefs[i]));
            }
        }
        aRefs.RemoveAt(kept, aRefs.GetCount() - kept);
    }
    void RemoveAll() {
        aRefs.RemoveAll(true);
        oIndex.RemoveAll(true);
    }

private:
    // The type as two hexadecimal digits, then the name: one key per type and name.
    static String IndexKey(const ResourceRef& ref) {
        static const char kDigits[] = "0123456789abcdef";
        const char type[3] = {kDigits[ref.iType >> 4], kDigits[ref.iType & 15], 0};
        String key(type);
        key += ref.sName;
        return key;
    }

    Array<ResourceRef> aRefs;
    StringHashMap<bool> oIndex;
};

}  // namespace EngineCore
}  // namespace Velmora
