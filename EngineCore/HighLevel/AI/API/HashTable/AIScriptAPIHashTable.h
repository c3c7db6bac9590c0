// The operations of the "hashtable" package on a script hashtable (an AIVariable::Hashtable),
// Lua-free: keys are texts up to their first NUL, values come in as AIScriptValue and are stored
// with the rules of AIScriptAPIValue.h. Entries keep the keys' order: shorter keys first, then
// bytes.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Velmora {
namespace EngineCore {

struct AIScriptValue;

class AIScriptAPIHashTable {
public:
    // The index of the entry with key; false when there is none.
    static bool Find(const AIVariable::Hashtable& hashtable, const char* key, u32& index);
    // Only a present key's value takes value; an absent key is not added.
    static void Set(AIVariable::Hashtable& hashtable, const char* key, const AIScriptValue& value);
    // Only an absent key is inserted, at its place, with a nil value that then takes value; a
    // present key keeps its value.
    static void Add(AIVariable::Hashtable& hashtable, const char* key, const AIScriptValue& value);
    // Releases the entry's value and removes the entry; nothing when the key is absent.
    static void Remove(AIVariable::Hashtable& hashtable, const char* key);
};

}  // namespace EngineCore
}  // namespace Velmora
