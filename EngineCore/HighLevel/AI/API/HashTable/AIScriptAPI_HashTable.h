// The "hashtable" script package: dictionaries from text keys to script values held by the engine
// (a hashtable AI variable, an element or value of another container, or a temporary hashtable
// made by newInstance), reached through hashtable handles. Entries are indexed by their rank in
// the keys' order: shorter keys first, then bytes.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_HashTable : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_HashTable oInstance;

private:
    constexpr AIScriptAPI_HashTable();
};

// The bindings, one per row (AIScriptAPI_HashTable.def). hHashTable must be a hashtable handle:
// any other handle counts as a bad one (setters do nothing, isEmpty gives true, getSize 0, get and
// getAt nil, getIndex -1, getKeyAt "", contains false). A key is the text of a string or number
// argument, the empty text for any other value. Values are stored and released with the rules of
// AIScriptAPIValue.h and read back as PushAIVariable gives them.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.def"

// The native twins (AIScriptAPI_HashTable_Native.cpp): the same operations (AIScriptAPIHashTable),
// values stored and read by the rules of AIScriptAPINativeValue.h.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.def"

}  // namespace EngineCore
}  // namespace Velmora
