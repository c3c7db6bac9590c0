// What the Lua bindings of the script packages share: the running game's script runtime, and a
// script value handed to Lua (containers and objects as temporary handles).
#pragma once

struct lua_State;

namespace Velmora {
namespace EngineCore {

class AIStack;
class AIVariable;

// The script runtime of the kernel's current game; null when no game runs.
AIStack* GetCurrentAIStack();

// Pushes one Lua value: a number, a string, a boolean; for a table, hashtable or XML value a handle
// (not owned) to the value's own container, nil when it holds none; for an object value a handle
// of the object when the running game finds it, else nil; nil for a nil value.
void PushAIVariable(lua_State* state, AIStack& stack, const AIVariable& value);

}  // namespace EngineCore
}  // namespace Velmora
