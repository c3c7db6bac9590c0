// The operations of the "table" package on a script table (an AIVariable::Table), Lua-free:
// values come in as AIScriptValue and are stored with the rules of AIScriptAPIValue.h. Indices are
// the packages' 32-bit unsigned indices (a negative script index is a huge one); out-of-range
// indices change nothing.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Velmora {
namespace EngineCore {

struct AIScriptValue;

class AIScriptAPITable {
public:
    // Appends a nil element and stores value into it; false, nothing changed, when the table
    // cannot grow.
    static bool Add(AIVariable::Table& table, const AIScriptValue& value);
    // At the count, as Add; below it, opens a nil element there (later ones move up) and stores
    // value into it; beyond it, nothing.
    static bool InsertAt(AIVariable::Table& table, u32 index, const AIScriptValue& value);
    static void SetAt(AIVariable::Table& table, u32 index, const AIScriptValue& value);
    // Releases the element and closes the gap; the capacity stays.
    static void RemoveAt(AIVariable::Table& table, u32 index);
    // The end (excluded) of the range of count elements from index: index + count with 32-bit
    // wrap-around, cut to the element count; at most index when the range is empty.
    static u32 GetRangeEnd(const AIVariable::Table& table, u32 index, u32 count);
    // Whether an element matches value: nil an object element naming no existing object, a
    // boolean, number (as a 32-bit float) or text an element of that type and value, an object
    // handle an object element naming its object (any other handle: as nil); Lua tables and
    // functions none.
    static bool Contains(const AIVariable::Table& table, const AIScriptValue& value);
    // Each position i in turn exchanged with a position drawn by Math::Rand over the whole table.
    static void Shuffle(AIVariable::Table& table);
    static void Reverse(AIVariable::Table& table);
    // Exchanges two elements; nothing when either index is out of range.
    static void Swap(AIVariable::Table& table, u32 index0, u32 index1);
    // Makes the capacity at least the count plus extra; false when it cannot grow, or when that
    // sum passes 2^32 - 1.
    static bool Reserve(AIVariable::Table& table, u32 extra);
};

}  // namespace EngineCore
}  // namespace Velmora
