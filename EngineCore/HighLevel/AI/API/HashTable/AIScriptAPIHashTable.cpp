// Script hashtable operations of the "hashtable" package.
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPIHashTable.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"

namespace Velmora {
namespace EngineCore {

// Looks entries up by key and edits them in place: each operation turns the key into an index,
// then works on the value at that index. A null key counts as the empty text throughout.
bool AIScriptAPIHashTable::Find(const AIVariable::Hashtable& hashtable, const char* key, u32& index) {
    return hashtable.SearchText(key ? key : "", index);
}

void AIScriptAPIHashTable::Set(AIVariable::Hashtable& hashtable, const char* key, const AIScriptValue& value) {
    u32 index = 0;
    if (Find(hashtable, key, index)) StoreAIScriptValue(hashtable.GetValueAt(index), value);
}

void AIScriptAPIHashTable::Add(AIVariable::Hashtable& hashtable, const char* key, const AIScriptValue& value) {
    const String text(key ? key : "");
    u32 index = 0;
    // The insertion reports success but not the place, so a second search finds it; a key already
    // present stops here.
    if (!hashtable.AddEmpty(text) || !hashtable.SearchIndex(text, index)) return;
    StoreAIScriptValue(hashtable.GetValueAt(index), value);
}

void AIScriptAPIHashTable::Remove(AIVariable::Hashtable& hashtable, const char* key) {
    u32 index = 0;
    if (!Find(hashtable, key, index)) return;
    // The release comes first because after RemoveAt this index no longer names the entry.
    ReleaseAIScriptValue(hashtable.GetValueAt(index));
    hashtable.RemoveAt(index);
}

}  // namespace EngineCore
}  // namespace Velmora
