// The script runtime of one game, its Lua side: one Lua 5.1 state that keeps the Lua 5.0
// behaviours scripts notice, the protected entries through which the engine runs source text,
// loads translated chunks and calls script functions, and the collection policy.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class AIVariable;

class AIStack {
public:
    // Stack slots an entry needs in the frame it is called from (see EnterState).
    static constexpr int kEntrySlots = 3;

    // The state's allocator refers back to its stack, so a stack stays where it was made.
    AIStack();
    // Closes the state.
    ~AIStack();
    AIStack(const AIStack&) = delete;
    AIStack& operator=(const AIStack&) = delete;

    // Closes the state after a full collection and opens a new, empty one; false (no state) when
    // Lua cannot open it.
    bool Reinit_Lua();
    // Empties the Lua stack.
    void Reset_Lua();
    lua_State* GetLuaState() const { return pLuaState; }

    // Compiles and runs source text; an empty text succeeds at once. A compile error is logged as
    // a Scripting warning with Lua's message; a runtime error gives false without a message.
    // Binary chunks are refused.
    bool RunCommand(const char* text);
    // Loads a Lua 5.1 chunk made by the chunk translator and leaves its function on the Lua
    // stack; false, nothing left, when Lua refuses it.
    bool LoadTranslatedChunk(const void* bytes, u32 size);

    // Calls a function with arguments: the member of a model's table (reached through the
    // namespace tables, read without metamethods) when modelName is given, else a global. Numbers,
    // strings and booleans are passed as such, every other value as nil. True when the function
    // exists and ran without error; nothing is logged.
    bool CallFunction(const Array<String>& namespaces, const char* modelName, const char* functionName,
                      u8 argumentCount, const AIVariable* arguments) {
        return CallFunction_Lua(namespaces, modelName, functionName, argumentCount, arguments);
    }
    bool CallFunction_Lua(const Array<String>& namespaces, const char* modelName, const char* functionName,
                          u8 argumentCount, const AIVariable* arguments);

    // A full collection when forced or when the memory pools are nearly full (never, here).
    void CallGC(bool force) { CallGC_Lua(force); }
    void CallGC_Lua(bool force);
    // Kilobytes of Lua memory in use.
    u32 GetGCCount() const { return GetGCCount_Lua(); }
    u32 GetGCCount_Lua() const;
    // The collection threshold scripts read and set as in Lua 5.0 (gcinfo, collectgarbage), in
    // kilobytes: twice the memory in use after a full collection, or what a script set. Lua 5.1
    // paces its own collections and does not read it.
    u32 GetGCThreshold() const { return GetGCThreshold_Lua(); }
    u32 GetGCThreshold_Lua() const { return iGCThreshold; }

    // The state's panic function: logs the error "Panic in Lua!". An error raised on another
    // thread of the state while the engine is running a call continues as an error of that call.
    static int OnLuaInterpretorPanic(lua_State* state);

private:
    // What runs inside the state's protected dispatcher.
    struct ProtectedCall {
        void (*pFunction)(lua_State* state, ProtectedCall& call);
    };
    struct FunctionCall;

    // Runs the call inside lua_pcall; true when it raised no error. The Lua stack is left as it
    // was found.
    bool RunProtected(ProtectedCall& call);
    // Whether an entry may use the state: one is open and the calling frame has room.
    bool EnterState() const;
    static AIStack* GetOwner(lua_State* state);

    static int OpenState(lua_State* state);
    static int Dispatch(lua_State* state);
    static void CallFunctionInState(lua_State* state, ProtectedCall& call);
    static void CollectInState(lua_State* state, ProtectedCall& call);
    // A full collection; the 5.0 threshold becomes twice what stays in use.
    static void CollectAll(lua_State* state);

    // The Lua 5.0 base library on top of 5.1's (AIStackLuaBase.cpp).
    static void OpenBaseLibrary50(lua_State* state);
    static int Unpack50(lua_State* state);
    static int CollectGarbage50(lua_State* state);
    static int GCInfo50(lua_State* state);
    static int LoadString50(lua_State* state);
    static int Load50(lua_State* state);
    static const char* ReadLoadPiece(lua_State* state, void* data, size_t* size);

    lua_State* pLuaState;
    // Registry reference of Dispatch, so that entering the state allocates nothing.
    int iDispatchRef;
    u32 iGCThreshold;
    // Engine calls running in the state (they nest when scripts call back into the engine).
    u32 iCallDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
