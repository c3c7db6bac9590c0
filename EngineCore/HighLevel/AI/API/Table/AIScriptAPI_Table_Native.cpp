// The "table" package's native bindings, over the operations of AIScriptAPITable as their script
// twins.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPITable.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The mask holds the kHandleTable bit alone, which is what the static_cast relies on: no other
// handle kind may reach it. A bad handle comes back as null, so each caller tests the pointer
// before using it.
AIVariable::Table* ReadNativeTable(int argc, const KVEX::AIVariable* args, int index) {
    return static_cast<AIVariable::Table*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleTable));
}

// The element at index, or a nil result when out of range.
int WriteElement(KVEX::AIVariable& result, const AIVariable::Table* table, u32 index) {
    // Null is tested first because the count is read through the pointer. The one comparison also
    // covers the empty table: with 3 elements index 3 gives nil, with none index 0 does.
    if (!table || index >= table->GetCount()) return WriteNativeNil(result);
    return WriteNativeValue(result, (*table)[index]);
}
}  // namespace

int KVEX_AIScriptAPI_table_isEmpty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    // A bad handle answers as an empty table, in step with getSize, which gives 0 for it.
    return WriteNativeBoolean(results[0], !table || table->IsEmpty());
}

int KVEX_AIScriptAPI_table_getSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    return WriteNativeCount(results[0], table ? table->GetCount() : 0);
}

int KVEX_AIScriptAPI_table_getAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteElement(results[0], ReadNativeTable(argc, args, 0), ReadNativeInteger(argc, args, 1));
}

int KVEX_AIScriptAPI_table_getFirst(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // No test for emptiness is needed here: on an empty table WriteElement finds 0 >= 0 and writes
    // nil.
    return WriteElement(results[0], ReadNativeTable(argc, args, 0), 0);
}

int KVEX_AIScriptAPI_table_getLast(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    // Taking 1 from a count of 0 would give no usable position, so an empty table passes 0, which
    // WriteElement turns into nil. With 5 elements it passes 4.
    return WriteElement(results[0], table, table && !table->IsEmpty() ? table->GetCount() - 1 : 0);
}

int KVEX_AIScriptAPI_table_getRangeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    // A bad handle gives no results at all here, where getAt writes one nil.
    if (!table) return 0;
    const u32 index = ReadNativeInteger(argc, args, 1);
    // The end is exclusive. When it is not above index the loop is never entered and the call
    // returns 0.
    const u32 end = AIScriptAPITable::GetRangeEnd(*table, index, ReadNativeInteger(argc, args, 2));
    int written = 0;
    // The running sum is both the next free slot and the number of results returned. With index 2
    // and end 5, elements 2, 3 and 4 go to results 0, 1 and 2, and 3 is returned.
    for (u32 i = index; i < end; ++i) written += WriteNativeValue(results[written], (*table)[i]);
    return written;
}

int KVEX_AIScriptAPI_table_setAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The index and value are read only once the handle has proved to be a table.
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0))
        AIScriptAPITable::SetAt(*table, ReadNativeInteger(argc, args, 1), ReadNativeValue(argc, args, 2));
    return 0;
}

int KVEX_AIScriptAPI_table_setRangeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    if (!table) return 0;
    const u32 index = ReadNativeInteger(argc, args, 1);
    // Values start at argument 2, so i - 2 is the offset from index. Testing index against the
    // count first keeps the subtraction from wrapping, and comparing the offset with the room left
    // avoids an overflowing sum. With 5 elements, index 3 and four values, offsets 0 and 1 fill
    // positions 3 and 4, then 2 < 2 fails and the rest are dropped: the table never grows here.
    for (int i = 2; i < argc && index < table->GetCount() && static_cast<u32>(i - 2) < table->GetCount() - index; ++i)
        AIScriptAPITable::SetAt(*table, index + static_cast<u32>(i - 2), ReadNativeValue(argc, args, i));
    return 0;
}

int KVEX_AIScriptAPI_table_add(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0))
        AIScriptAPITable::Add(*table, ReadNativeValue(argc, args, 1));
    return 0;
}

int KVEX_AIScriptAPI_table_insertAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0))
        AIScriptAPITable::InsertAt(*table, ReadNativeInteger(argc, args, 1), ReadNativeValue(argc, args, 2));
    return 0;
}

int KVEX_AIScriptAPI_table_removeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0))
        AIScriptAPITable::RemoveAt(*table, ReadNativeInteger(argc, args, 1));
    return 0;
}

int KVEX_AIScriptAPI_table_removeFirst(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0)) AIScriptAPITable::RemoveAt(*table, 0);
    return 0;
}

int KVEX_AIScriptAPI_table_removeLast(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    // The emptiness test must come before the subtraction, since a count of 0 has no last
    // position.
    if (table && !table->IsEmpty()) AIScriptAPITable::RemoveAt(*table, table->GetCount() - 1);
    return 0;
}

int KVEX_AIScriptAPI_table_empty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0)) EmptyAIScriptTable(*table);
    return 0;
}

int KVEX_AIScriptAPI_table_contains(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    // The && stops at a null table, so Contains never gets a bad reference and the answer is then
    // false.
    return WriteNativeBoolean(results[0], table && AIScriptAPITable::Contains(*table, ReadNativeValue(argc, args, 1)));
}

int KVEX_AIScriptAPI_table_shuffle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0)) AIScriptAPITable::Shuffle(*table);
    return 0;
}

int KVEX_AIScriptAPI_table_reverse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0)) AIScriptAPITable::Reverse(*table);
    return 0;
}

int KVEX_AIScriptAPI_table_swap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Table* table = ReadNativeTable(argc, args, 0))
        AIScriptAPITable::Swap(*table, ReadNativeInteger(argc, args, 1), ReadNativeInteger(argc, args, 2));
    return 0;
}

int KVEX_AIScriptAPI_table_reserve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    return WriteNativeBoolean(results[0], table && AIScriptAPITable::Reserve(*table, ReadNativeInteger(argc, args, 1)));
}

int KVEX_AIScriptAPI_table_newInstance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // No argument is read, as there is no table to act on yet. The new table goes straight to the
    // result writer and no pointer to it is kept here.
    return WriteNativeNewContainer(results[0], NewOwnedAIScriptTable());
}

int KVEX_AIScriptAPI_table_copy(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Table* table = ReadNativeTable(argc, args, 0);
    const AIVariable::Table* source = ReadNativeTable(argc, args, 1);
    // Argument 0 is the destination and argument 1 the source. Both must be tables, or the
    // destination stays as it was.
    if (table && source) CopyAIScriptTable(*table, *source);
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
