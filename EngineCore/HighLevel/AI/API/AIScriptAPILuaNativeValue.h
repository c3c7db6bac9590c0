// Lua values handed to native code and native results handed back: booleans, numbers (as 32-bit
// floats) and handles cross as they are, strings point at Lua's own text for as long as the value
// stays on the stack; tables, functions, full user data and threads cross as nil.
#pragma once

#include "EngineCore/KVEX/KVEXAIVariable.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

KVEX::AIVariable ReadLuaNativeValue(lua_State* state, int index);
// Pushes a native value; false, nothing pushed, for a tag Lua has no value for.
bool PushLuaNativeValue(lua_State* state, const KVEX::AIVariable& value);

}  // namespace EngineCore
}  // namespace Velmora
