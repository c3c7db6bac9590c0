// The "table" package: its tables and bindings.
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPITable.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The .def is expanded here as table rows, so a new binding is added there and not in this list.
// The end row closes the list and has to stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package has no constants, only the closing row.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

// The result is null when the argument is no table handle. Each binding below allows for that,
// either by testing it or by passing it to PushElement.
AIVariable::Table* ReadTable(lua_State* state, int index) {
    return static_cast<AIVariable::Table*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleTable)));
}

// The element at index, or nil when out of range.
int PushElement(lua_State* state, const AIVariable::Table* table, u32 index) {
    // Pushing an element needs the current script stack, so without one the answer is nil as well.
    // Exactly one value is pushed on each path, which getRangeAt relies on for its count.
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    if (!table || index >= table->GetCount() || !stack) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, (*table)[index]);
    return 1;
}
}  // namespace

// The constructor is constexpr so that oInstance can be initialised at compile time, before other
// static objects that might use it.
constexpr AIScriptAPI_Table::AIScriptAPI_Table() : AIScriptAPIPackage("table", kFunctions, kConstants) {}

const AIScriptAPI_Table AIScriptAPI_Table::oInstance;

int AIScriptAPI_table_isEmpty(lua_State* state) {
    const AIVariable::Table* table = ReadTable(state, 1);
    // An argument that is no table counts as an empty one; getSize likewise gives 0.
    return PushBooleanResult(state, !table || table->IsEmpty());
}

int AIScriptAPI_table_getSize(lua_State* state) {
    const AIVariable::Table* table = ReadTable(state, 1);
    return PushCountResult(state, table ? table->GetCount() : 0);
}

int AIScriptAPI_table_getAt(lua_State* state) {
    // A null table and a bad index are both left to PushElement. A script index of -1 arrives as
    // 4294967295, beyond the count, and gives nil.
    return PushElement(state, ReadTable(state, 1), ReadIntegerArgument(state, 2));
}

int AIScriptAPI_table_getFirst(lua_State* state) { return PushElement(state, ReadTable(state, 1), 0); }

int AIScriptAPI_table_getLast(lua_State* state) {
    const AIVariable::Table* table = ReadTable(state, 1);
    // The empty case is settled first because the count minus one would wrap around. It gives one
    // nil, whereas a last element of type nil gives no result at all.
    if (!table || table->IsEmpty()) return PushElement(state, nullptr, 0);
    const u32 last = table->GetCount() - 1;
    if ((*table)[last].GetType() == AIVariable::kTypeNil) return 0;
    return PushElement(state, table, last);
}

int AIScriptAPI_table_getRangeAt(lua_State* state) {
    const AIVariable::Table* table = ReadTable(state, 1);
    if (!table) return 0;
    const u32 index = ReadIntegerArgument(state, 2);
    // Index 1 and count 3 in a table of 10 give end 4, so elements 1, 2 and 3 are pushed in order.
    // When the end is not above the index, the loop does not run and the script gets no results.
    const u32 end = AIScriptAPITable::GetRangeEnd(*table, index, ReadIntegerArgument(state, 3));
    int pushed = 0;
    // As many as the Lua stack can take: past its limit the range is cut.
    for (u32 i = index; i < end && lua_checkstack(state, 1); ++i) pushed += PushElement(state, table, i);
    return pushed;
}

int AIScriptAPI_table_setAt(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1))
        AIScriptAPITable::SetAt(*table, ReadIntegerArgument(state, 2), ReadValueArgument(state, 3));
    return 0;
}

int AIScriptAPI_table_setRangeAt(lua_State* state) {
    AIVariable::Table* table = ReadTable(state, 1);
    if (!table) return 0;
    const u32 index = ReadIntegerArgument(state, 2);
    // The values start at the third Lua argument. With fewer than two arguments this is negative
    // and the loop does not run.
    const int count = lua_gettop(state) - 2;
    // Only existing elements are overwritten; the table never grows. With 5 elements and index 3
    // there is room for 2 values, and further ones are ignored. Testing index against the count
    // first keeps the subtraction from wrapping.
    for (int i = 0; i < count && index < table->GetCount() && static_cast<u32>(i) < table->GetCount() - index; ++i)
        AIScriptAPITable::SetAt(*table, index + static_cast<u32>(i), ReadValueArgument(state, 3 + i));
    return 0;
}

int AIScriptAPI_table_add(lua_State* state) {
    // Whether the table could grow is not reported to the script; only reserve returns that.
    if (AIVariable::Table* table = ReadTable(state, 1)) AIScriptAPITable::Add(*table, ReadValueArgument(state, 2));
    return 0;
}

int AIScriptAPI_table_insertAt(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1))
        AIScriptAPITable::InsertAt(*table, ReadIntegerArgument(state, 2), ReadValueArgument(state, 3));
    return 0;
}

int AIScriptAPI_table_removeAt(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1)) AIScriptAPITable::RemoveAt(*table, ReadIntegerArgument(state, 2));
    return 0;
}

int AIScriptAPI_table_removeFirst(lua_State* state) {
    // RemoveAt ignores an index out of range, so an empty table needs no test here.
    if (AIVariable::Table* table = ReadTable(state, 1)) AIScriptAPITable::RemoveAt(*table, 0);
    return 0;
}

int AIScriptAPI_table_removeLast(lua_State* state) {
    AIVariable::Table* table = ReadTable(state, 1);
    // On an empty table the index would wrap to 4294967295, so emptiness is tested before it is
    // computed.
    if (table && !table->IsEmpty()) AIScriptAPITable::RemoveAt(*table, table->GetCount() - 1);
    return 0;
}

int AIScriptAPI_table_empty(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1)) EmptyAIScriptTable(*table);
    return 0;
}

int AIScriptAPI_table_contains(lua_State* state) {
    const AIVariable::Table* table = ReadTable(state, 1);
    // With no table the value is not read and the answer is false, not nil.
    return PushBooleanResult(state, table && AIScriptAPITable::Contains(*table, ReadValueArgument(state, 2)));
}

int AIScriptAPI_table_shuffle(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1)) AIScriptAPITable::Shuffle(*table);
    return 0;
}

int AIScriptAPI_table_reverse(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1)) AIScriptAPITable::Reverse(*table);
    return 0;
}

int AIScriptAPI_table_swap(lua_State* state) {
    if (AIVariable::Table* table = ReadTable(state, 1))
        AIScriptAPITable::Swap(*table, ReadIntegerArgument(state, 2), ReadIntegerArgument(state, 3));
    return 0;
}

int AIScriptAPI_table_reserve(lua_State* state) {
    AIVariable::Table* table = ReadTable(state, 1);
    // False stands both for a table that cannot grow and for an argument that is no table.
    return PushBooleanResult(state, table && AIScriptAPITable::Reserve(*table, ReadIntegerArgument(state, 2)));
}

int AIScriptAPI_table_newInstance(lua_State* state) {
    return PushNewTableResult(state);
}

int AIScriptAPI_table_copy(lua_State* state) {
    // The destination comes first and the source second. Unless both are tables, nothing happens
    // and the destination keeps its elements.
    AIVariable::Table* table = ReadTable(state, 1);
    const AIVariable::Table* source = ReadTable(state, 2);
    if (table && source) CopyAIScriptTable(*table, *source);
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
