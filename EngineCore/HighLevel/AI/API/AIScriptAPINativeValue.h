// How native bindings exchange script values with native code: a native value becoming the value
// the storing rules of AIScriptAPIValue.h take (the store rule), and an engine value written as a
// native result (the read rule). Every native binding that stores or returns script values goes
// through these two functions.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"

namespace Velmora {
namespace EngineCore {

// The value at a position (nil past argc): a number, a text (a null text is the empty one), a
// boolean by its low bit; a handle as its entry in the current game's table (none when it names
// no entry, which stores nothing); nil and any other tag as nil, which stores the empty object
// value. A text is borrowed from the caller's record.
AIScriptValue ReadNativeValue(int argc, const KVEX::AIVariable* args, int index);

// An event value at a position, for the event senders: as ReadNativeValue, but a tag that no
// native value has reads as a value of another kind, which the senders refuse with their warning
// or error, as they refuse a Lua table.
AIScriptValue ReadNativeEventValue(int argc, const KVEX::AIVariable* args, int index);

// Writes value as one result and returns 1: a number, a boolean, a string copied into the pool
// ("" for none); a table, hashtable or XML value as a handle of kind 8, 11 or 12 to the value's
// own container, not owned; an object value as a handle of kind 2 while its object exists; nil
// for anything else, and for every container or object without a game.
int WriteNativeValue(KVEX::AIVariable& result, const AIVariable& value);

// The handle of a new owned container (NewOwnedAIScriptTable and its kind), nil for 0; 1.
int WriteNativeNewContainer(KVEX::AIVariable& result, u32 handle);

}  // namespace EngineCore
}  // namespace Velmora
