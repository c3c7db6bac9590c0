// The "hashtable" package: its tables and bindings.
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPIHashTable.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes script hashtables to Lua through stateless functions listed in a table that the package
// object hands out. A call resolves its first argument to a hashtable pointer, resolves a key or
// index where it needs one, and then either edits the table or pushes one result. Reads by key and
// reads by index meet in PushValue, while edits by key go to AIScriptAPIHashTable, so the script
// side holds no rules of its own for entries.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

AIVariable::Hashtable* ReadHashtable(lua_State* state, int index) {
    // The cast relies on the kind bit passed here: only a handle of the hashtable kind may come
    // back as a pointer.
    return static_cast<AIVariable::Hashtable*>(
        ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleHashtable)));
}

// The index of the key of argument 2 in the hashtable of argument 1; false for a bad handle or an
// absent key.
bool FindKey(lua_State* state, AIVariable::Hashtable*& hashtable, u32& index) {
    hashtable = ReadHashtable(state, 1);
    // The null test must come first, since Find takes a reference. The temporary TextArgument
    // lives until the end of the full expression, so its text stays valid while Find runs.
    return hashtable && AIScriptAPIHashTable::Find(*hashtable, TextArgument(state, 2).Get().GetText(), index);
}

int PushValue(lua_State* state, const AIVariable::Hashtable* hashtable, u32 index) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    // The unsigned index needs only an upper bound: with 3 entries, 0 to 2 pass and 3 gives nil.
    // The stack is tested too because PushAIVariable takes it by reference.
    if (!hashtable || index >= hashtable->GetCount() || !stack) {
        lua_pushnil(state);
        return 1;
    }
    PushAIVariable(state, *stack, hashtable->GetValueAt(index));
    return 1;
}
}  // namespace

// A constexpr constructor over two static tables allows oInstance to be initialised as a constant,
// before dynamic initialisers run.
constexpr AIScriptAPI_HashTable::AIScriptAPI_HashTable() : AIScriptAPIPackage("hashtable", kFunctions, kConstants) {}

const AIScriptAPI_HashTable AIScriptAPI_HashTable::oInstance;

int AIScriptAPI_hashtable_isEmpty(lua_State* state) {
    const AIVariable::Hashtable* hashtable = ReadHashtable(state, 1);
    return PushBooleanResult(state, !hashtable || hashtable->GetCount() == 0);
}

int AIScriptAPI_hashtable_getSize(lua_State* state) {
    const AIVariable::Hashtable* hashtable = ReadHashtable(state, 1);
    return PushCountResult(state, hashtable ? hashtable->GetCount() : 0);
}

int AIScriptAPI_hashtable_get(lua_State* state) {
    AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    // FindKey sets hashtable even when the key is absent, and index may still be 0. Without this
    // reset, a missing key would read the first entry's value.
    if (!FindKey(state, hashtable, index)) hashtable = nullptr;
    return PushValue(state, hashtable, index);
}

int AIScriptAPI_hashtable_getAt(lua_State* state) {
    return PushValue(state, ReadHashtable(state, 1), ReadIntegerArgument(state, 2));
}

int AIScriptAPI_hashtable_getIndex(lua_State* state) {
    AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    // Indices start at 0, so -1 cannot be mistaken for one: the third key in order gives 2, an
    // absent key -1.
    return PushNumberResult(state, FindKey(state, hashtable, index) ? static_cast<float>(index) : -1.0f);
}

int AIScriptAPI_hashtable_getKeyAt(lua_State* state) {
    const AIVariable::Hashtable* hashtable = ReadHashtable(state, 1);
    const u32 index = ReadIntegerArgument(state, 2);
    // The bound is checked before GetKeyAt is reached. An entry stored under the empty text gives
    // the same "" as a bad index, so a caller that must tell them apart compares the index with
    // getSize.
    if (!hashtable || index >= hashtable->GetCount()) return PushStringResult(state, "");
    return PushStringResult(state, hashtable->GetKeyAt(index));
}

int AIScriptAPI_hashtable_set(lua_State* state) {
    if (AIVariable::Hashtable* hashtable = ReadHashtable(state, 1))
        AIScriptAPIHashTable::Set(*hashtable, TextArgument(state, 2).Get().GetText(), ReadValueArgument(state, 3));
    return 0;
}

int AIScriptAPI_hashtable_add(lua_State* state) {
    if (AIVariable::Hashtable* hashtable = ReadHashtable(state, 1))
        AIScriptAPIHashTable::Add(*hashtable, TextArgument(state, 2).Get().GetText(), ReadValueArgument(state, 3));
    return 0;
}

int AIScriptAPI_hashtable_remove(lua_State* state) {
    if (AIVariable::Hashtable* hashtable = ReadHashtable(state, 1))
        AIScriptAPIHashTable::Remove(*hashtable, TextArgument(state, 2).Get().GetText());
    return 0;
}

int AIScriptAPI_hashtable_empty(lua_State* state) {
    if (AIVariable::Hashtable* hashtable = ReadHashtable(state, 1)) EmptyAIScriptHashtable(*hashtable);
    return 0;
}

int AIScriptAPI_hashtable_contains(lua_State* state) {
    AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    return PushBooleanResult(state, FindKey(state, hashtable, index));
}

int AIScriptAPI_hashtable_newInstance(lua_State* state) { return PushNewHashtableResult(state); }

int AIScriptAPI_hashtable_copy(lua_State* state) {
    AIVariable::Hashtable* hashtable = ReadHashtable(state, 1);
    const AIVariable::Hashtable* source = ReadHashtable(state, 2);
    // Argument 1 is the destination and argument 2 the source; both must resolve, or the
    // destination is left as it was.
    if (hashtable && source) CopyAIScriptHashtable(*hashtable, *source);
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
