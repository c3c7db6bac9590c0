// The "hashtable" package's native bindings, over the operations of AIScriptAPIHashTable as their
// script twins. A key is the text of a string or number argument ("%g" for a number), the empty
// text for any other value.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPIHashTable.h"
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Gives native callers the same hashtable operations as Lua, with arguments read from an array and
// the answer written to the first result slot. Arguments count from 0 here: the hashtable is
// argument 0, the key or index argument 1, and a value to store argument 2. Reads by key or by
// index end in WriteEntryValue, and edits by key go through AIScriptAPIHashTable, so ordering and
// duplicate handling stay the same on both sides.
AIVariable::Hashtable* ReadNativeHashtable(int argc, const KVEX::AIVariable* args, int index) {
    return static_cast<AIVariable::Hashtable*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleHashtable));
}

const char* ReadNativeKey(int argc, const KVEX::AIVariable* args) { return ReadNativeText(argc, args, 1).GetText(); }

// The index of the key of argument 1 in the hashtable of argument 0; false for a bad handle or an
// absent key.
bool FindNativeKey(int argc, const KVEX::AIVariable* args, const AIVariable::Hashtable*& hashtable, u32& index) {
    hashtable = ReadNativeHashtable(argc, args, 0);
    // A bad handle ends the test before the key is read, and index then keeps the value the caller
    // gave it.
    return hashtable && AIScriptAPIHashTable::Find(*hashtable, ReadNativeKey(argc, args), index);
}

int WriteEntryValue(KVEX::AIVariable& result, const AIVariable::Hashtable* hashtable, u32 index) {
    // A null hashtable is how callers report a failed lookup, so it gives nil just as an index
    // past the end does: with 2 entries, index 2 is already out of range. Unlike the script side,
    // no AI stack is needed.
    if (!hashtable || index >= hashtable->GetCount()) return WriteNativeNil(result);
    return WriteNativeValue(result, hashtable->GetValueAt(index));
}
}  // namespace

int KVEX_AIScriptAPI_hashtable_isEmpty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0);
    // A bad handle reads as empty, which agrees with the 0 that getSize gives for it.
    return WriteNativeBoolean(results[0], !hashtable || hashtable->GetCount() == 0);
}

int KVEX_AIScriptAPI_hashtable_getSize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0);
    return WriteNativeCount(results[0], hashtable ? hashtable->GetCount() : 0);
}

int KVEX_AIScriptAPI_hashtable_get(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    // An absent key leaves hashtable pointing at the real table and index at 0. Clearing the
    // pointer makes the shared writer give nil and not the value of entry 0.
    if (!FindNativeKey(argc, args, hashtable, index)) hashtable = nullptr;
    return WriteEntryValue(results[0], hashtable, index);
}

int KVEX_AIScriptAPI_hashtable_getAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteEntryValue(results[0], ReadNativeHashtable(argc, args, 0), ReadNativeInteger(argc, args, 1));
}

int KVEX_AIScriptAPI_hashtable_getIndex(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    // The index is the key's current rank, so it shifts when an earlier key is added or removed: a
    // key at 1 moves to 2 once a shorter key is added.
    return WriteNativeNumber(results[0],
                             FindNativeKey(argc, args, hashtable, index) ? static_cast<float>(index) : -1.0f);
}

int KVEX_AIScriptAPI_hashtable_getKeyAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0);
    const u32 index = ReadNativeInteger(argc, args, 1);
    // This check must precede GetKeyAt, and it makes an empty table give "" for any index.
    if (!hashtable || index >= hashtable->GetCount()) return WriteNativeString(results[0], "");
    return WriteNativeString(results[0], hashtable->GetKeyAt(index));
}

int KVEX_AIScriptAPI_hashtable_set(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The value is read only once the handle has resolved. The 0 returned at the end says that no
    // result was written.
    if (AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0))
        AIScriptAPIHashTable::Set(*hashtable, ReadNativeKey(argc, args), ReadNativeValue(argc, args, 2));
    return 0;
}

int KVEX_AIScriptAPI_hashtable_add(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0))
        AIScriptAPIHashTable::Add(*hashtable, ReadNativeKey(argc, args), ReadNativeValue(argc, args, 2));
    return 0;
}

int KVEX_AIScriptAPI_hashtable_remove(AISCRIPTAPI_NATIVE_PARAMETERS) {
    if (AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0))
        AIScriptAPIHashTable::Remove(*hashtable, ReadNativeKey(argc, args));
    return 0;
}

int KVEX_AIScriptAPI_hashtable_empty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The table itself stays in place, so handles to it can go on being used after its entries are
    // gone.
    if (AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0)) EmptyAIScriptHashtable(*hashtable);
    return 0;
}

int KVEX_AIScriptAPI_hashtable_contains(AISCRIPTAPI_NATIVE_PARAMETERS) {
    const AIVariable::Hashtable* hashtable = nullptr;
    u32 index = 0;
    return WriteNativeBoolean(results[0], FindNativeKey(argc, args, hashtable, index));
}

int KVEX_AIScriptAPI_hashtable_newInstance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The new hashtable goes straight to the result writer; no pointer to it is kept here, so the
    // result is the caller's only way to reach it.
    return WriteNativeNewContainer(results[0], NewOwnedAIScriptHashtable());
}

int KVEX_AIScriptAPI_hashtable_copy(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Hashtable* hashtable = ReadNativeHashtable(argc, args, 0);
    const AIVariable::Hashtable* source = ReadNativeHashtable(argc, args, 1);
    // Each handle is resolved on its own before anything changes, so a bad source does not empty
    // the destination.
    if (hashtable && source) CopyAIScriptHashtable(*hashtable, *source);
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
