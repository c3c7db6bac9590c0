// What the Lua bindings of the script packages share: the running game's script runtime, a script
// value handed to Lua (containers and objects as temporary handles), and Lua values pushed as the
// arguments of an AI message.
#pragma once

struct lua_State;

namespace Velmora {
namespace EngineCore {

class AIStack;
class AIVariable;
class MessageManager;

// The script runtime of the kernel's current game; null when no game runs.
AIStack* GetCurrentAIStack();

// Pushes one Lua value: a number, a string, a boolean; for a table, hashtable or XML value a handle
// (not owned) to the value's own container, nil when it holds none; for an object value a handle
// of the object when the running game finds it, else nil; nil for a nil value.
void PushAIVariable(lua_State* state, AIStack& stack, const AIVariable& value);

// Pushes the Lua values from index first to the top as message arguments: nil as no object,
// booleans, numbers, strings, and object handles as their objects. A handle of another kind goes
// as no object and a table, function, full user data or thread is left out, each with an error
// logged.
void PushMessageArguments(lua_State* state, int first, const AIStack& stack, MessageManager& manager);

}  // namespace EngineCore
}  // namespace Velmora
