// Integer-keyed tables of reference-counted objects on each of which the table holds one
// reference (the banks of sounds and of animation clips): storing, replacing and removing an
// entry with its reference, and giving every reference back.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"

namespace Velmora {
namespace EngineCore {
namespace HeldReferences {

enum Change { kUnchanged, kChanged, kFailed };

// Stores object under key, taking a reference on it and giving back the one of the object it
// replaces; a null object removes the entry. kUnchanged when the entry already holds the object
// (or, for null, there is none); kFailed, nothing changed, when the table cannot grow.
template <typename T, u8 Category>
Change Set(IntegerHashTable<T*, Category>& table, u32 key, T* object) {
    u32 index = 0;
    if (table.SearchIndex(key, index)) {
        T*& held = table.GetValueAt(index);
        if (held == object) return kUnchanged;
        held->Release();
        if (object) {
            held = object;
            object->AddRef();
        } else {
            table.RemoveAt(index);
        }
        return kChanged;
    }
    if (!object) return kUnchanged;
    if (!table.Add(key, object)) return kFailed;
    object->AddRef();
    return kChanged;
}

// Gives back every reference and empties the table, freeing its memory.
template <typename T, u8 Category>
void ReleaseAll(IntegerHashTable<T*, Category>& table) {
    for (u32 i = 0; i < table.GetCount(); ++i) table.GetValueAt(i)->Release();
    table.RemoveAll(true);
}

}  // namespace HeldReferences
}  // namespace EngineCore
}  // namespace Velmora
