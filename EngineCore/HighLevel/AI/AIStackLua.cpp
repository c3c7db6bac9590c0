// AIStack, Lua side: opening and closing the state, the protected entries and the collection
// policy.
#include <atomic>
#include <cstring>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/LuaMemoryWrapper.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Above this load of the Lua memory pools a collection is forced.
constexpr float kPoolsLoadForcingCollection = 0.95f;
}  // namespace

// One call of a script function, filled in by CallFunction_Lua on its own C++ stack. Lua sees it
// only as a light user data, so it has to outlive RunProtected; as the protected call returns no
// Lua values, the outcome comes back through bFound.
struct AIStack::FunctionCall : ProtectedCall {
    const Array<String>* pNamespaces;
    const char* pModelName;
    const char* pFunctionName;
    u8 iArgumentCount;
    const AIVariable* pArguments;
    // Set once the lookup gives a value other than nil, before that value is called: an error
    // raised by the function still leaves it true, one raised during the lookup leaves it false.
    bool bFound;
};

// The owner is the allocator's user data given to lua_newstate. It is therefore known while
// OpenState runs, before pLuaState is set, and is the same for every coroutine of the state.
AIStack* AIStack::GetOwner(lua_State* state) {
    void* owner = nullptr;
    lua_getallocf(state, &owner);
    return static_cast<AIStack*>(owner);
}

// The new state stays in a local until OpenState has succeeded, so a failure leaves pLuaState null
// and the entries that check EnterState refuse to run.
bool AIStack::Reinit_Lua() {
    if (pLuaState) {
        CallGC_Lua(true);
        lua_close(pLuaState);
        pLuaState = nullptr;
        iStateSerial = 0;
        iDispatchRef = LUA_NOREF;
        iThisKeyRef = LUA_NOREF;
        // The key tables went with the state.
        for (u32 i = 0; i < oRegisteredModels.GetCount(); ++i) oRegisteredModels.GetValueAt(i).iKeysRef = LUA_NOREF;
    }
    lua_State* state = lua_newstate(LUAMemoryWrapper_Allocate, this);
    if (!state) return false;
    lua_atpanic(state, OnLuaInterpretorPanic);
    // Opening the libraries allocates and may raise an error; outside a protected call that would
    // end in the panic function.
    if (lua_cpcall(state, OpenState, nullptr) != 0) {
        lua_close(state);
        return false;
    }
    static std::atomic<u32> lastStateSerial(0);
    pLuaState = state;
    // The count is shared by all AIStack objects and starts at 1. FindInternedModel stamps it on a
    // model's link, so a link to the keys of a closed state carries another number.
    iStateSerial = ++lastStateSerial;
    Log::Message(Log::kCategoryDebug, "Reinitialized Lua");
    return true;
}

int AIStack::OpenState(lua_State* state) {
    AIStack* owner = GetOwner(state);
    lua_pushcfunction(state, luaopen_base);
    lua_call(state, 0, 0);
    OpenBaseLibrary50(state);
    lua_pushcfunction(state, Dispatch);
    // Kept in the registry, Dispatch is pushed by RunProtected with a raw read; pushing it as a
    // new C function would allocate outside any protection.
    owner->iDispatchRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pushliteral(state, "this");
    owner->iThisKeyRef = luaL_ref(state, LUA_REGISTRYINDEX);
    owner->iGCThreshold = 2 * static_cast<u32>(lua_gc(state, LUA_GCCOUNT, 0));
    return 0;
}

void AIStack::Reset_Lua() {
    if (pLuaState) lua_settop(pLuaState, 0);
}

bool AIStack::EnterState() const {
    // Every C frame is given LUA_MINSTACK slots; growing the stack past them could raise a
    // memory error outside any protected call.
    return pLuaState && lua_gettop(pLuaState) <= LUA_MINSTACK - kEntrySlots;
}

// The one C function behind RunProtected. It takes the call's address off the stack first, so
// pFunction starts with an empty stack and can use absolute positions.
int AIStack::Dispatch(lua_State* state) {
    ProtectedCall* call = static_cast<ProtectedCall*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    call->pFunction(state, *call);
    return 0;
}

// Callers check EnterState first, as two slots are pushed here. The stack returns to its height on
// entry, except that a failure with keepError leaves the error value on top for the caller to pop:
// from a height of 3 it ends at 4.
bool AIStack::RunProtected(ProtectedCall& call, bool keepError) {
    const int top = lua_gettop(pLuaState);
    lua_rawgeti(pLuaState, LUA_REGISTRYINDEX, iDispatchRef);
    lua_pushlightuserdata(pLuaState, &call);
    ++iCallDepth;
    const int status = lua_pcall(pLuaState, 1, 0, 0);
    --iCallDepth;
    lua_settop(pLuaState, status != 0 && keepError ? top + 1 : top);
    return status == 0;
}

// Null or empty text counts as success, even without a state. A compile error is logged, while an
// error at run time shows only in the result.
bool AIStack::RunCommand(const char* text) {
    if (!text || !*text) return true;
    if (!EnterState()) return false;
    // Only the chunk translator hands Lua compiled chunks.
    if (text[0] == LUA_SIGNATURE[0]) {
        Log::Warning(Log::kCategoryScripting, "Refused to run a compiled chunk as a command");
        return false;
    }
    const int top = lua_gettop(pLuaState);
    if (luaL_loadbuffer(pLuaState, text, std::strlen(text), nullptr) != 0) {
        Log::Warning(Log::kCategoryScripting, lua_tostring(pLuaState, -1));
        lua_settop(pLuaState, top);
        return false;
    }
    ++iCallDepth;
    const int status = lua_pcall(pLuaState, 0, 0, 0);
    --iCallDepth;
    lua_settop(pLuaState, top);
    return status == 0;
}

// On success the compiled function is left on the stack for the caller to run or pop; on failure
// the message is dropped.
bool AIStack::LoadTranslatedChunk(const void* bytes, u32 size) {
    if (!bytes || size == 0 || !EnterState()) return false;
    if (luaL_loadbuffer(pLuaState, static_cast<const char*>(bytes), size, nullptr) == 0) return true;
    lua_pop(pLuaState, 1);
    return false;
}

bool AIStack::CallFunction_Lua(const Array<String>& namespaces, const char* modelName, const char* functionName,
                               u8 argumentCount, const AIVariable* arguments, bool* missing) {
    if (missing) *missing = false;
    if (!functionName || (argumentCount > 0 && !arguments) || !EnterState()) return false;
    FunctionCall call;
    call.pFunction = CallFunctionInState;
    call.pNamespaces = &namespaces;
    call.pModelName = modelName;
    call.pFunctionName = functionName;
    call.iArgumentCount = argumentCount;
    call.pArguments = arguments;
    call.bFound = false;
    // The error value is kept because WarnCallError reads it from the top of the stack; it is
    // popped right after.
    const bool ran = RunProtected(call, true);
    if (call.bFound) ++iCallCount;
    if (!ran) {
        ++iErrorCount;
        WarnCallError(namespaces, modelName, functionName);
        lua_pop(pLuaState, 1);
    }
    // Set only when the lookup ended without finding the function. A refused call or a script
    // error returns false with this false too.
    if (missing) *missing = ran && !call.bFound;
    return ran && call.bFound;
}

void AIStack::CallFunctionInState(lua_State* state, ProtectedCall& protectedCall) {
    FunctionCall& call = static_cast<FunctionCall&>(protectedCall);
    luaL_checkstack(state, call.iArgumentCount + 3, "too many arguments");
    if (call.pModelName) {
        const Array<String>& namespaces = *call.pNamespaces;
        // The model's table, read as Lua code would (metamethods apply); the function is read raw.
        const char* first = namespaces.IsEmpty() ? call.pModelName : namespaces[0].GetText();
        lua_getfield(state, LUA_GLOBALSINDEX, first);
        // With namespaces A and B and model M, A is read from the globals, then B at i = 1 and M
        // at i = 2. Without namespaces M itself is the global and the loop does not run.
        for (u32 i = 1; i <= namespaces.GetCount(); ++i) {
            if (!lua_istable(state, -1)) return;
            lua_getfield(state, -1, i < namespaces.GetCount() ? namespaces[i].GetText() : call.pModelName);
            lua_remove(state, -2);
        }
        if (!lua_istable(state, -1)) return;
        lua_pushstring(state, call.pFunctionName);
        lua_rawget(state, -2);
        lua_remove(state, -2);
    } else {
        lua_getfield(state, LUA_GLOBALSINDEX, call.pFunctionName);
    }
    // Only nil counts as missing: another value that cannot be called is found, and calling it
    // raises an error.
    if (lua_isnil(state, -1)) return;
    call.bFound = true;
    for (u32 i = 0; i < call.iArgumentCount; ++i) PushCallArgument(state, call.pArguments[i]);
    lua_call(state, call.iArgumentCount, 0);
}

// A string may make Lua allocate, so CallPushedHandler, which pushes outside protection, is given
// none. An object goes as a temporary handle that does not own it.
void AIStack::PushCallArgument(lua_State* state, const AIVariable& argument) {
    switch (argument.GetType()) {
        case AIVariable::kTypeNumber:
            lua_pushnumber(state, argument.GetNumberValue());
            break;
        case AIVariable::kTypeString:
            lua_pushstring(state, argument.GetStringValue());
            break;
        case AIVariable::kTypeBoolean:
            lua_pushboolean(state, argument.GetBooleanValue());
            break;
        case AIVariable::kTypeObject:
            if (Object* object = argument.GetObjectValue())
                PushTemporaryHandle(state, GetOwner(state)->CreateTemporaryHandle(kHandleObject, object, false));
            else
                lua_pushnil(state);
            break;
        default:
            lua_pushnil(state);
            break;
    }
}

void AIStack::CallGC_Lua(bool force) {
    if (!force && LUAMemoryWrapper_GetMemoryPoolsLoad() <= kPoolsLoadForcingCollection) return;
    if (!EnterState()) return;
    // Finalizers run by a collection can raise errors, hence the protected call.
    ProtectedCall call;
    call.pFunction = CollectInState;
    RunProtected(call);
}

void AIStack::CollectInState(lua_State* state, ProtectedCall&) { CollectAll(state); }

void AIStack::CollectAll(lua_State* state) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    // The threshold is twice what survived, in kilobytes: 400 left gives 800.
    GetOwner(state)->iGCThreshold = 2 * static_cast<u32>(lua_gc(state, LUA_GCCOUNT, 0));
}

u32 AIStack::GetGCCount_Lua() const { return pLuaState ? static_cast<u32>(lua_gc(pLuaState, LUA_GCCOUNT, 0)) : 0; }

int AIStack::OnLuaInterpretorPanic(lua_State* state) {
    Log::Error(Log::kCategoryScripting, "Panic in Lua!");
    AIStack* owner = GetOwner(state);
    // Another thread raised an error outside its protection while the engine runs a call on the
    // main thread: the error goes on there, to the call's protected frame.
    if (owner && owner->iCallDepth > 0 && owner->pLuaState && state != owner->pLuaState) {
        // Each coroutine has its own chain of protected frames, so the error value is moved to the
        // main thread and raised again there; lua_error does not return.
        lua_xmove(state, owner->pLuaState, 1);
        lua_error(owner->pLuaState);
    }
    // Once a panic function returns, Lua 5.1 exits the process.
    return 1;
}

}  // namespace EngineCore
}  // namespace Velmora
