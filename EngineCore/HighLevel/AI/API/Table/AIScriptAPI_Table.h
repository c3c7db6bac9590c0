// The "table" script package: ordered lists of script values held by the engine (a table AI
// variable, an element or value of another container, or a temporary table made by newInstance),
// reached through table handles; 0-based indices.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Table : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Table oInstance;

private:
    constexpr AIScriptAPI_Table();
};

// The bindings, one per row (AIScriptAPI_Table.def); the operations are AIScriptAPITable's. hTable
// must be a table handle: any other handle counts as a bad one (setters do nothing, isEmpty gives
// true, getSize 0, contains and reserve false, the getters nil). Elements read back as
// PushAIVariable gives them, except that getLast of an element of the nil type returns nothing;
// getRangeAt returns as many elements as the Lua stack can take.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.def"

// The native twins (AIScriptAPI_Table_Native.cpp): values stored and read by the rules of
// AIScriptAPINativeValue.h. They differ from the script bindings where native results do: getLast
// of a nil element writes a nil result (1 result, as every call of it), and getRangeAt writes
// every element of the range (never more than nCount, so the caller's array of nCount entries
// holds them).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.def"

}  // namespace EngineCore
}  // namespace Velmora
