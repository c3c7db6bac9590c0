// Script table operations of the "table" package.
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPITable.h"

#include <cstring>
#include <new>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Elements move as raw records: their payloads hold no pointer into themselves.
void ExchangeRecords(AIVariable& a, AIVariable& b) {
    // No constructor, destructor or assignment runs, so whatever an element owns changes place
    // with its bytes and is neither copied nor freed. The two must be different elements, since
    // memcpy does not allow overlap; each caller sees to that.
    unsigned char bytes[sizeof(AIVariable)];
    std::memcpy(bytes, static_cast<const void*>(&a), sizeof(AIVariable));
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof(AIVariable));
    std::memcpy(static_cast<void*>(&b), bytes, sizeof(AIVariable));
}

bool MatchesNil(const AIVariable& element) {
    return element.GetType() == AIVariable::kTypeObject && !element.GetObjectValue();
}

bool Matches(const AIVariable& element, const AIScriptValue& value) {
    switch (value.eKind) {
        case AIScriptValue::kNil:
            return MatchesNil(element);
        case AIScriptValue::kBoolean:
            return element.GetType() == AIVariable::kTypeBoolean && element.GetBooleanValue() == value.bBoolean;
        case AIScriptValue::kNumber:
            // Plain float equality: no tolerance, and a NaN matches nothing, not even another NaN.
            return element.GetType() == AIVariable::kTypeNumber && element.GetNumberValue() == value.fNumber;
        case AIScriptValue::kString:
            return element.GetType() == AIVariable::kTypeString &&
                   std::strcmp(element.GetStringValue(), value.oText.GetText()) == 0;
        case AIScriptValue::kHandle: {
            // iKind is masked before the comparison because only some of its bits hold the kind.
            const bool object =
                value.pHandle && (value.pHandle->iKind & AIStack::kHandleKindMask) == AIStack::kHandleObject;
            if (!object) return MatchesNil(element);
            return element.GetType() == AIVariable::kTypeObject && element.GetObjectValue() == value.pHandle->pObject;
        }
        default:
            return false;
    }
}
}  // namespace

bool AIScriptAPITable::Add(AIVariable::Table& table, const AIScriptValue& value) {
    // The table added to itself is copied as it is before it grows.
    if (value.eKind == AIScriptValue::kHandle && value.pHandle && value.pHandle->pObject == &table) {
        // Copying first keeps the new element out of the copy: [1, 2] added to itself becomes [1,
        // 2, [1, 2]].
        AIVariable copy;
        StoreAIScriptValue(copy, value);
        const u32 index = table.AddEmpty(1, true);
        if (index == kInvalidIndex) return false;
        // The copy moves into the table without being duplicated again, and the fresh nil element
        // goes out of scope in its place.
        ExchangeRecords(table[index], copy);
        return true;
    }
    const u32 index = table.AddEmpty(1, true);
    if (index == kInvalidIndex) return false;
    StoreAIScriptValue(table[index], value);
    return true;
}

bool AIScriptAPITable::InsertAt(AIVariable::Table& table, u32 index, const AIScriptValue& value) {
    // Appending goes through Add, which also handles a table inserted into itself.
    if (index == table.GetCount()) return Add(table, value);
    if (index > table.GetCount() || !table.InsertEmptyAt(index)) return false;
    // The opened slot does not yet hold a constructed element, so one is built in place before a
    // value is stored over it.
    new (&table[index]) AIVariable();
    StoreAIScriptValue(table[index], value);
    return true;
}

void AIScriptAPITable::SetAt(AIVariable::Table& table, u32 index, const AIScriptValue& value) {
    if (index < table.GetCount()) StoreAIScriptValue(table[index], value);
}

void AIScriptAPITable::RemoveAt(AIVariable::Table& table, u32 index) {
    if (index >= table.GetCount()) return;
    // Release comes first; once the gap is closed, this index names the next element.
    ReleaseAIScriptValue(table[index]);
    table.RemoveAt(index);
}

u32 AIScriptAPITable::GetRangeEnd(const AIVariable::Table& table, u32 index, u32 count) {
    // With 6 elements, index 2 and count 10 give 12, cut to 6. Index 5 and count 4294967295 wrap
    // to 4, below the index, so the range is empty.
    const u32 end = index + count;
    return end < table.GetCount() ? end : table.GetCount();
}

bool AIScriptAPITable::Contains(const AIVariable::Table& table, const AIScriptValue& value) {
    bool found = false;
    // The scan goes through the whole table even after a match.
    for (const AIVariable& element : table) found = Matches(element, value) || found;
    return found;
}

void AIScriptAPITable::Shuffle(AIVariable::Table& table) {
    const u32 count = table.GetCount();
    // Taking off a little keeps a draw of 1 below count in small tables: 4 becomes about 3.999999.
    // At 100 the float rounds back to 100, and the j < count test below skips that draw.
    const float span = static_cast<float>(count) - 0.000001f;
    for (u32 i = 0; i < count; ++i) {
        const u32 j = static_cast<u32>(static_cast<s64>(Math::Rand() * span));
        if (j != i && j < count) ExchangeRecords(table[i], table[j]);
    }
}

void AIScriptAPITable::Reverse(AIVariable::Table& table) {
    const u32 count = table.GetCount();
    // With 5 elements, 0 and 4, then 1 and 3 are exchanged; the middle one is never exchanged with
    // itself.
    for (u32 j = 0; j < count / 2; ++j) ExchangeRecords(table[j], table[count - 1 - j]);
}

void AIScriptAPITable::Swap(AIVariable::Table& table, u32 index0, u32 index1) {
    if (index0 >= table.GetCount() || index1 >= table.GetCount() || index0 == index1) return;
    ExchangeRecords(table[index0], table[index1]);
}

bool AIScriptAPITable::Reserve(AIVariable::Table& table, u32 extra) {
    // A count past the 32-bit range cannot be had.
    if (extra > 0xFFFFFFFFu - table.GetCount()) return false;
    const u32 wanted = table.GetCount() + extra;
    if (table.GetCapacity() >= wanted) return true;
    // Grow takes the missing part, not the total: count 6, extra 5 and capacity 8 give Grow(3).
    return table.Grow(wanted - table.GetCapacity());
}

}  // namespace EngineCore
}  // namespace Velmora
