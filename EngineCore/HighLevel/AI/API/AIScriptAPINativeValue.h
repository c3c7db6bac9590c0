// Engine values and native values: a native argument described for the storing and assigning
// rules of AIScriptAPIValue.h, and an engine value written as a native result the way
// PushAIVariable hands it to Lua.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"

namespace KVEX {
struct AIVariable;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

// The argument at index (nil past argc): nil, a boolean, a number, a string (the text the caller
// passed), a handle with its entry in the current game's table (null when it resolves to none);
// any other tag counts as a value no rule stores.
AIScriptValue ReadNativeValue(int argc, const KVEX::AIVariable* args, int index);

// A number, string or boolean as such; a table, hashtable or XML value as a handle (not owned)
// to its own container, an object value as a handle of its object when the running game finds
// it; nil otherwise. Returns 1.
int WriteNativeAIVariable(KVEX::AIVariable& result, const AIVariable& value);

}  // namespace EngineCore
}  // namespace Velmora
