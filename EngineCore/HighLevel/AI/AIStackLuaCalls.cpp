// AIStack, Lua side: the handler call and the binding of `this` through the names of a model
// interned once, so that a frame's handler costs one protected call and a few raw table reads.
// A handler call resolves the model's table and each handler's function once per model revision
// and keeps them; a script that replaces them is seen after the model changes or reloads.
// Whenever a read could differ from the ordinary read that the protected way makes (a step absent
// or not a table, a metamethod that could run), the protected way is taken.
#include <cstring>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char kAIStackLuaCallsSourcePath[] = "EngineCore/HighLevel/AI/AIStackLuaCalls";

// Positions in a model's key table: "this", the path's names, the handlers' names, then the model's
// table a handler call resolved (false until then).
constexpr int kThisKey = 1;
constexpr int kFirstPathKey = 2;
int ModelTableSlot(u32 pathCount, u32 handlerCount) { return kFirstPathKey + static_cast<int>(pathCount + handlerCount); }

// Whether the text of a name is all of its bytes: a NUL byte inside would make the name read as a
// C string (the call's way) differ from the name read whole (the binding's way).
bool IsPlainName(const String& name) { return name.IsEmpty() || std::strlen(name.GetText()) + 1 == name.GetLength(); }

// Arguments the direct call pushes without any allocation by Lua (a string may need one).
bool HasOnlyDirectArguments(u8 count, const AIVariable* arguments) {
    for (u8 i = 0; i < count; ++i) {
        if (arguments[i].GetType() == AIVariable::kTypeString) return false;
    }
    return true;
}
}  // namespace

struct AIStack::KeptThisCall : ProtectedCall {
    int iKeysRef;
    int iSlot;
};

struct AIStack::ModelKeysCall : ProtectedCall {
    const AIModel* pModel;
    int iRef;
    // One per handler, 0 until made.
    int* pHandlerRefs;
};

AIModel::RuntimeLink* AIStack::FindInternedModel(const AIModel& model) {
    if (AIModel::RuntimeLink* link = GetCurrentLink(model)) return link;
    u32 index;
    if (!oRegisteredModels.SearchIndex(&model, index)) return nullptr;
    RegisteredModel& entry = oRegisteredModels.GetValueAt(index);
    if (entry.iKeysRef == LUA_NOREF || entry.iKeysRevision != model.GetRevision()) {
        ReleaseModelKeys(entry);
        bool plain = IsPlainName(model.GetLuaName());
        for (const String& space : model.GetNamespaces()) plain = plain && IsPlainName(space);
        for (u32 i = 0; i < model.GetHandlers().GetCount(); ++i)
            plain = plain && IsPlainName(model.GetHandlers().GetKeyAt(i));
        if (!plain) {
            entry.iKeysRef = LUA_REFNIL;
            entry.iKeysRevision = model.GetRevision();
            return nullptr;
        }
        const u32 handlerCount = model.GetHandlers().GetCount();
        ModelKeysCall call;
        call.pFunction = BuildModelKeysInState;
        call.pModel = &model;
        call.iRef = LUA_NOREF;
        call.pHandlerRefs = nullptr;
        if (!EnterState() || !AllocArray(call.pHandlerRefs, handlerCount, false, kAIStackLuaCallsSourcePath, __LINE__,
                                         Memory::kCategoryAI))
            return nullptr;
        for (u32 i = 0; i < handlerCount; ++i) call.pHandlerRefs[i] = 0;
        // Not kept on failure: the next call tries again.
        const bool built = RunProtected(call) && call.iRef != LUA_NOREF && call.iRef != LUA_REFNIL;
        // A collection during the protected call may have run scripts that changed the registry.
        if (!built || !oRegisteredModels.SearchIndex(&model, index)) {
            if (built) luaL_unref(pLuaState, LUA_REGISTRYINDEX, call.iRef);
            FreeHandlerRefs(call.pHandlerRefs, true);
            return nullptr;
        }
        RegisteredModel& kept = oRegisteredModels.GetValueAt(index);
        ReleaseModelKeys(kept);
        kept.iKeysRef = call.iRef;
        kept.pHandlerRefs = call.pHandlerRefs;
        kept.iKeysRevision = model.GetRevision();
        kept.iPathCount = model.GetNamespaces().GetCount() + 1;
        kept.iHandlerCount = handlerCount;
    }
    const RegisteredModel& entryNow = oRegisteredModels.GetValueAt(index);
    if (entryNow.iKeysRef == LUA_REFNIL) return nullptr;
    AIModel::RuntimeLink& link = model.GetRuntimeLink();
    link.iStateSerial = iStateSerial;
    link.iRevision = entryNow.iKeysRevision;
    link.iKeysRef = entryNow.iKeysRef;
    link.iPathCount = entryNow.iPathCount;
    link.iHandlerCount = entryNow.iHandlerCount;
    link.pHandlerRefs = entryNow.pHandlerRefs;
    // Found again at the next handler call, from the key table.
    link.pModelTable = nullptr;
    return &link;
}

void AIStack::BuildModelKeysInState(lua_State* state, ProtectedCall& protectedCall) {
    ModelKeysCall& call = static_cast<ModelKeysCall&>(protectedCall);
    const AIModel& model = *call.pModel;
    const AIModel::HandlerTable& handlers = model.GetHandlers();
    const u32 pathCount = model.GetNamespaces().GetCount() + 1;
    const u32 handlerCount = handlers.GetCount();
    const int size = ModelTableSlot(pathCount, handlerCount);
    lua_createtable(state, size, 0);
    // Every place made now, so that keeping a resolved value later allocates nothing.
    lua_pushboolean(state, 0);
    lua_rawseti(state, -2, size);
    for (u32 i = 0; i < handlerCount; ++i) {
        lua_pushboolean(state, 0);
        call.pHandlerRefs[i] = -luaL_ref(state, LUA_REGISTRYINDEX);
    }
    int key = 0;
    lua_pushliteral(state, "this");
    lua_rawseti(state, -2, ++key);
    for (const String& space : model.GetNamespaces()) {
        lua_pushstring(state, space.GetText());
        lua_rawseti(state, -2, ++key);
    }
    lua_pushstring(state, model.GetLuaName().GetText());
    lua_rawseti(state, -2, ++key);
    for (u32 i = 0; i < handlers.GetCount(); ++i) {
        lua_pushstring(state, handlers.GetKeyAt(i).GetText());
        lua_rawseti(state, -2, ++key);
    }
    call.iRef = luaL_ref(state, LUA_REGISTRYINDEX);
}

void AIStack::ReleaseModelKeys(RegisteredModel& entry) {
    if (entry.iKeysRef != LUA_NOREF && entry.iKeysRef != LUA_REFNIL && pLuaState)
        luaL_unref(pLuaState, LUA_REGISTRYINDEX, entry.iKeysRef);
    entry.iKeysRef = LUA_NOREF;
    FreeHandlerRefs(entry.pHandlerRefs, true);
    AIModel::RuntimeLink& link = entry.pModel->GetRuntimeLink();
    if (link.iStateSerial == iStateSerial) link.iStateSerial = 0;
}

void AIStack::FreeHandlerRefs(int*& refs, bool release) {
    if (!refs) return;
    if (release && pLuaState) {
        const u32 count = Memory::CountWord(refs);
        for (u32 i = 0; i < count; ++i) {
            // A negated reference holds false until its handler is resolved.
            if (refs[i] != 0) luaL_unref(pLuaState, LUA_REGISTRYINDEX, refs[i] < 0 ? -refs[i] : refs[i]);
        }
    }
    FreeArray(refs, false);
}

bool AIStack::PushInternedModelTable(const AIModel::RuntimeLink& entry, int top, bool kept) {
    lua_State* state = pLuaState;
    lua_rawgeti(state, LUA_REGISTRYINDEX, entry.iKeysRef);
    const int slot = ModelTableSlot(entry.iPathCount, entry.iHandlerCount);
    if (kept) {
        lua_rawgeti(state, top + 1, slot);
        if (lua_istable(state, -1)) return true;
        lua_pop(state, 1);
    }
    lua_rawgeti(state, top + 1, kFirstPathKey);
    lua_rawget(state, LUA_GLOBALSINDEX);
    for (u32 i = 1; i < entry.iPathCount && lua_istable(state, -1); ++i) {
        lua_rawgeti(state, top + 1, kFirstPathKey + static_cast<int>(i));
        lua_rawget(state, -2);
        lua_replace(state, -2);
    }
    // Absent, an ordinary read could still find a value through a metamethod.
    if (!lua_istable(state, -1)) {
        lua_settop(state, top);
        return false;
    }
    if (kept) {
        lua_pushvalue(state, -1);
        lua_rawseti(state, top + 1, slot);
    }
    return true;
}

bool AIStack::BindThisAt(int top) {
    lua_State* state = pLuaState;
    lua_rawgeti(state, top + 1, kThisKey);
    lua_pushvalue(state, -1);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_isnil(state, -1)) {
        lua_settop(state, top + 2);
        return false;
    }
    // Set already, the global is replaced in place: no metamethod, no allocation.
    if (!lua_rawequal(state, -1, top + 2)) {
        lua_pushvalue(state, top + 2);
        lua_replace(state, -2);
        lua_rawset(state, LUA_GLOBALSINDEX);
    }
    return true;
}

bool AIStack::BindThisDirectly(const AIModel& model) {
    const int top = lua_gettop(pLuaState);
    if (top + kDirectCallSlots > LUA_MINSTACK) return false;
    const AIModel::RuntimeLink* entry = FindInternedModel(model);
    const bool bound = entry && PushInternedModelTable(*entry, top, false) && BindThisAt(top);
    lua_settop(pLuaState, top);
    return bound;
}

bool AIStack::CallHandlerResolving(AIInstance* instance, const AIModel& model, u32 handlerIndex, const char* name,
                                   u8 argumentCount, const AIVariable* arguments) {
    pRunningInstance = instance;
    if (!pLuaState) return false;
    lua_State* state = pLuaState;
    const int top = lua_gettop(state);
    // As EnterState, with the room the direct call needs.
    if (top > LUA_MINSTACK - kEntrySlots) return false;
    AIModel::RuntimeLink* link = nullptr;
    if (name && (argumentCount == 0 || arguments) && top + argumentCount + kDirectCallSlots <= LUA_MINSTACK &&
        HasOnlyDirectArguments(argumentCount, arguments)) {
        link = GetCurrentLink(model);
        if (!link) link = FindInternedModel(model);
    }
    if (!link || handlerIndex >= link->iHandlerCount) return CallHandlerByName(instance, model, name, argumentCount, arguments);
    // Bound already to the kept table: `this` is compared by address, and left below the handler.
    lua_rawgeti(state, LUA_REGISTRYINDEX, iThisKeyRef);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!link->pModelTable || lua_topointer(state, top + 1) != link->pModelTable) {
        lua_settop(state, top);
        if (!PushInternedModelTable(*link, top, true)) return CallHandlerByName(instance, model, name, argumentCount, arguments);
        link->pModelTable = lua_topointer(state, top + 2);
        if (!BindThisAt(top)) {
            // `this` is not set: setting a new global may allocate, so it is done protected.
            KeptThisCall call;
            call.pFunction = BindKeptThisInState;
            call.iKeysRef = link->iKeysRef;
            call.iSlot = ModelTableSlot(link->iPathCount, link->iHandlerCount);
            RunProtected(call);
        }
        lua_settop(state, top + 1);
    }
    int& handlerRef = link->pHandlerRefs[handlerIndex];
    if (handlerRef < 0) {
        // Resolved from the kept model's table, then kept in the place its reference holds.
        lua_rawgeti(state, LUA_REGISTRYINDEX, link->iKeysRef);
        lua_rawgeti(state, -1, ModelTableSlot(link->iPathCount, link->iHandlerCount));
        lua_rawgeti(state, -2, kFirstPathKey + static_cast<int>(link->iPathCount + handlerIndex));
        lua_rawget(state, -2);
        // A handler not defined yet is looked for again at the next call.
        if (lua_isnil(state, -1)) {
            lua_settop(state, top);
            return false;
        }
        lua_rawseti(state, LUA_REGISTRYINDEX, -handlerRef);
        lua_settop(state, top + 1);
        handlerRef = -handlerRef;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, handlerRef);
    ++iCallCount;
    for (u8 i = 0; i < argumentCount; ++i) PushCallArgument(state, arguments[i]);
    ++iCallDepth;
    const int status = lua_pcall(state, argumentCount, 0, 0);
    --iCallDepth;
    lua_settop(state, top);
    if (status != 0) ++iErrorCount;
    return status == 0;
}

bool AIStack::CallHandlerByName(AIInstance* instance, const AIModel& model, const char* name, u8 argumentCount,
                                const AIVariable* arguments) {
    SetupAIInstance(instance, &model);
    return CallFunction(model.GetNamespaces(), model.GetLuaName().GetText(), name, argumentCount, arguments);
}

void AIStack::BindKeptThisInState(lua_State* state, ProtectedCall& protectedCall) {
    const KeptThisCall& call = static_cast<KeptThisCall&>(protectedCall);
    lua_rawgeti(state, LUA_REGISTRYINDEX, call.iKeysRef);
    lua_rawgeti(state, -1, call.iSlot);
    lua_setfield(state, LUA_GLOBALSINDEX, "this");
}

}  // namespace EngineCore
}  // namespace Velmora
