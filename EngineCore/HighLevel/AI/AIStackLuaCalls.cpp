// AIStack, Lua side: the handler call and the binding of `this` through the names of a model
// interned once, so that a frame's handler costs one protected call and a few raw table reads.
// Every call reads the model's table and the handler's function anew, as a script left them: a
// handler replaced or removed is seen at its next call. Whenever a read could differ from the
// ordinary read that the protected way makes (a step absent or not a table, a metamethod that
// could run), the protected way is taken. A call that raises an error is warned about, with the
// model, the function and Lua's message.
#include <cstring>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Positions in a model's key table: "this", the path's names, then the handlers' names.
constexpr int kThisKey = 1;
constexpr int kFirstPathKey = 2;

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

struct AIStack::ModelKeysCall : ProtectedCall {
    const AIModel* pModel;
    int iRef;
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
        if (!EnterState()) return nullptr;
        ModelKeysCall call;
        call.pFunction = BuildModelKeysInState;
        call.pModel = &model;
        call.iRef = LUA_NOREF;
        // Not kept on failure: the next call tries again.
        const bool built = RunProtected(call) && call.iRef != LUA_NOREF && call.iRef != LUA_REFNIL;
        // A collection during the protected call may have run scripts that changed the registry.
        if (!built || !oRegisteredModels.SearchIndex(&model, index)) {
            if (built) luaL_unref(pLuaState, LUA_REGISTRYINDEX, call.iRef);
            return nullptr;
        }
        RegisteredModel& kept = oRegisteredModels.GetValueAt(index);
        ReleaseModelKeys(kept);
        kept.iKeysRef = call.iRef;
        kept.iKeysRevision = model.GetRevision();
        kept.iPathCount = model.GetNamespaces().GetCount() + 1;
        kept.iHandlerCount = model.GetHandlers().GetCount();
    }
    const RegisteredModel& entryNow = oRegisteredModels.GetValueAt(index);
    if (entryNow.iKeysRef == LUA_REFNIL) return nullptr;
    AIModel::RuntimeLink& link = model.GetRuntimeLink();
    link.iStateSerial = iStateSerial;
    link.iRevision = entryNow.iKeysRevision;
    link.iKeysRef = entryNow.iKeysRef;
    link.iPathCount = entryNow.iPathCount;
    link.iHandlerCount = entryNow.iHandlerCount;
    return &link;
}

void AIStack::BuildModelKeysInState(lua_State* state, ProtectedCall& protectedCall) {
    ModelKeysCall& call = static_cast<ModelKeysCall&>(protectedCall);
    const AIModel& model = *call.pModel;
    const AIModel::HandlerTable& handlers = model.GetHandlers();
    lua_createtable(state, kFirstPathKey + static_cast<int>(model.GetNamespaces().GetCount() + handlers.GetCount()), 0);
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
    AIModel::RuntimeLink& link = entry.pModel->GetRuntimeLink();
    if (link.iStateSerial == iStateSerial) link.iStateSerial = 0;
}

bool AIStack::PushInternedModelTable(const AIModel::RuntimeLink& entry, int top) {
    lua_State* state = pLuaState;
    lua_rawgeti(state, LUA_REGISTRYINDEX, entry.iKeysRef);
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
    const bool bound = entry && PushInternedModelTable(*entry, top) && BindThisAt(top);
    lua_settop(pLuaState, top);
    return bound;
}

AIStack::InternedHandler AIStack::PushInternedHandler(const AIModel::RuntimeLink& link, u32 handlerIndex, int top) {
    lua_State* state = pLuaState;
    // `this` not set yet: setting a new global may allocate, so that is left to the protected way.
    if (!PushInternedModelTable(link, top) || !BindThisAt(top)) {
        lua_settop(state, top);
        return kHandlerUnresolved;
    }
    lua_settop(state, top + 2);
    lua_rawgeti(state, top + 1, kFirstPathKey + static_cast<int>(link.iPathCount + handlerIndex));
    lua_rawget(state, top + 2);
    if (lua_isnil(state, -1)) {
        lua_settop(state, top);
        return kHandlerMissing;
    }
    return kHandlerPushed;
}

bool AIStack::CallPushedHandler(const AIModel& model, const char* name, u8 argumentCount, const AIVariable* arguments,
                                int top) {
    lua_State* state = pLuaState;
    ++iCallCount;
    for (u8 i = 0; i < argumentCount; ++i) PushCallArgument(state, arguments[i]);
    ++iCallDepth;
    const int status = lua_pcall(state, argumentCount, 0, 0);
    --iCallDepth;
    if (status != 0) {
        ++iErrorCount;
        WarnCallError(model.GetNamespaces(), model.GetLuaName().GetText(), name);
    }
    lua_settop(state, top);
    return status == 0;
}

bool AIStack::CallHandlerResolving(AIInstance* instance, const AIModel& model, u32 handlerIndex, const char* name,
                                   u8 argumentCount, const AIVariable* arguments) {
    pRunningInstance = instance;
    if (!pLuaState) return false;
    const int top = lua_gettop(pLuaState);
    // As EnterState, with the room the direct call needs.
    if (top > LUA_MINSTACK - kEntrySlots) return false;
    AIModel::RuntimeLink* link = nullptr;
    if (name && (argumentCount == 0 || arguments) && top + argumentCount + kDirectCallSlots <= LUA_MINSTACK &&
        HasOnlyDirectArguments(argumentCount, arguments)) {
        link = FindInternedModel(model);
    }
    if (!link || handlerIndex >= link->iHandlerCount) return CallHandlerByName(instance, model, name, argumentCount, arguments);
    switch (PushInternedHandler(*link, handlerIndex, top)) {
        case kHandlerPushed:
            return CallPushedHandler(model, name, argumentCount, arguments, top);
        case kHandlerMissing:
            return false;
        default:
            return CallHandlerByName(instance, model, name, argumentCount, arguments);
    }
}

bool AIStack::CallHandlerByName(AIInstance* instance, const AIModel& model, const char* name, u8 argumentCount,
                                const AIVariable* arguments) {
    SetupAIInstance(instance, &model);
    return CallFunction(model.GetNamespaces(), model.GetLuaName().GetText(), name, argumentCount, arguments);
}

void AIStack::WarnCallError(const Array<String>& namespaces, const char* modelName, const char* functionName) {
    const char* message = lua_tostring(pLuaState, -1);
    String model;
    for (const String& space : namespaces) {
        model += space;
        model += ".";
    }
    if (modelName) model += modelName;
    Log::WarningF(Log::kCategoryScripting, "Error in AIModel '%s', function '%s': %s", model.GetText(),
                  functionName ? functionName : "", message ? message : "(error object is not a string)");
}

}  // namespace EngineCore
}  // namespace Velmora
