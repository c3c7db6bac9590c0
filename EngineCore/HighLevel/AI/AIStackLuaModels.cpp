// AIStack, Lua side: how an AI model becomes a Lua table (root and member tables, the generated
// accessor, event and state functions, the model's chunks run into it), how `this` is bound to the
// running model, and how one chunk of a model is loaded and run.
//
// The generated functions are C closures that call the ai package; names read from files are
// only ever table keys and strings, never Lua source.
#include <cstring>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Scripting/LuaChunk.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The argument count of a generated function that forwards all of its arguments.
constexpr int kAllArguments = -1;

// The members a model's table gets besides its variables' accessors and its states' switches:
// each calls the ai function of the same name (or the one given) with the given arguments.
struct ModelFunction {
    const char* szMember;
    const char* szAIFunction;
    int iArgumentCount;
};
const ModelFunction kModelFunctions[] = {
    {"getObject", "getLinkedObject", 0},
    {"getUser", "getLinkedUser", 0},
    {"sendEvent", "sendEvent", kAllArguments},
    {"postEvent", "postEvent", kAllArguments},
    {"postStateChange", "postStateChange", kAllArguments},
    {"sendStateChange", "sendStateChange", kAllArguments},
    {"setBaseVariable", "setBaseVariable", 2},
};

// The number of characters before the terminator.
size_t TextLength(const String& text) { return text.IsEmpty() ? 0 : text.GetLength() - 1; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Each namespace followed by ".", then the Lua name.
String BuildFullLuaName(const AIModel& model) {
    String name;
    for (const String& space : model.GetNamespaces()) {
        name += space;
        name += ".";
    }
    name += model.GetLuaName();
    return name;
}

// The text before the first '.' of a full Lua name.
String FirstSegment(const String& fullName) {
    const u32 dot = fullName.FindFirst(".");
    return dot == kInvalidIndex ? fullName : fullName.Left(dot);
}

// Calls visit(begin, length) for every '.'-separated segment of a full Lua name.
template <typename Visit>
void ForEachSegment(const String& fullName, Visit visit) {
    const char* text = fullName.GetText();
    const char* begin = text;
    for (const char* at = text;; ++at) {
        if (*at != '.' && *at != '\0') continue;
        visit(begin, static_cast<size_t>(at - begin));
        if (*at == '\0') return;
        begin = at + 1;
    }
}

// Replaces the value on top of the stack by its member key (an ordinary read), or by nil when the
// value is not a table.
void ReplaceByMember(lua_State* state, const char* key, size_t length) {
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_pushnil(state);
        return;
    }
    lua_pushlstring(state, key, length);
    lua_gettable(state, -2);
    lua_remove(state, -2);
}

// Pushes the table named by the namespaces (a global, then members), then its member luaName when
// one is given; nil when a step is not a table.
void PushNamespaceTable(lua_State* state, const Array<String, 0>& namespaces, const String* luaName) {
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    for (const String& space : namespaces) ReplaceByMember(state, space.GetText(), TextLength(space));
    if (luaName) ReplaceByMember(state, luaName->GetText(), TextLength(*luaName));
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}
}  // namespace

struct AIStack::ModelTableCall : ProtectedCall {
    const String* pFullName;
    const char* szRoot;
    bool bRootRecorded;
    bool bRootCreated;
};

struct AIStack::GeneratedFunctionCall : ProtectedCall {
    const String* pFullName;
    const char* szMember;
    const char* szAIFunction;
    int iArgumentCount;
    const char* szLeadingArgument;
};

struct AIStack::ChunkCall : ProtectedCall {
    const void* pBytes;
    u32 iSize;
    bool bCompiled;
    const AIModel* pModel;
    bool bLoaded;
    bool bRan;
};

struct AIStack::BindThisCall : ProtectedCall {
    const AIModel* pModel;
};

void AIStack::PushTableAtPath(lua_State* state, const String& fullName) {
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    ForEachSegment(fullName, [state](const char* segment, size_t length) { ReplaceByMember(state, segment, length); });
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

bool AIStack::BuildModelTables(const String& fullName) {
    const String root = FirstSegment(fullName);
    ModelTableCall call;
    call.pFunction = BuildModelTablesInState;
    call.pFullName = &fullName;
    call.szRoot = root.GetText();
    u32 index;
    call.bRootRecorded = oRootTableNames.SearchIndex(root, index);
    call.bRootCreated = false;
    if (!EnterState() || !RunProtected(call)) return false;
    if (call.bRootCreated) oRootTableNames.Add(root, root);
    return true;
}

void AIStack::BuildModelTablesInState(lua_State* state, ProtectedCall& protectedCall) {
    ModelTableCall& call = static_cast<ModelTableCall&>(protectedCall);
    if (call.bRootRecorded) {
        lua_getfield(state, LUA_GLOBALSINDEX, call.szRoot);
        // A script replaced it by another value: nothing is set into that.
        if (!lua_istable(state, -1)) return;
    } else {
        lua_newtable(state);
    }
    bool first = true;
    ForEachSegment(*call.pFullName, [state, &first](const char* segment, size_t length) {
        if (first) {
            first = false;
            return;
        }
        lua_pushlstring(state, segment, length);
        lua_newtable(state);
        lua_settable(state, -3);
    });
    if (!call.bRootRecorded) {
        lua_setfield(state, LUA_GLOBALSINDEX, call.szRoot);
        call.bRootCreated = true;
    }
}

void AIStack::SetGeneratedFunction(const String& fullName, const char* member, const char* aiFunction,
                                   int argumentCount, const char* leadingArgument) {
    if (!EnterState()) return;
    GeneratedFunctionCall call;
    call.pFunction = SetGeneratedFunctionInState;
    call.pFullName = &fullName;
    call.szMember = member;
    call.szAIFunction = aiFunction;
    call.iArgumentCount = argumentCount;
    call.szLeadingArgument = leadingArgument;
    RunProtected(call);
}

void AIStack::SetGeneratedFunctionInState(lua_State* state, ProtectedCall& protectedCall) {
    GeneratedFunctionCall& call = static_cast<GeneratedFunctionCall&>(protectedCall);
    PushTableAtPath(state, *call.pFullName);
    if (!lua_istable(state, -1)) return;
    lua_pushstring(state, call.szMember);
    if (call.szLeadingArgument && call.iArgumentCount == kAllArguments &&
        std::strcmp(call.szAIFunction, kVariableAccessorName) == 0) {
        // A variable accessor: the accessor's name, the package's, the variable's and its slot.
        lua_pushstring(state, call.szAIFunction);
        lua_pushstring(state, kAIPackageName);
        lua_pushstring(state, call.szLeadingArgument);
        VariableSlot* slot = static_cast<VariableSlot*>(lua_newuserdata(state, sizeof(VariableSlot)));
        slot->iRevision = 0;
        slot->iIndex = 0;
        lua_pushcclosure(state, CallVariableAccessor, kAccessorSlotUpvalue);
        lua_settable(state, -3);
        return;
    }
    lua_pushstring(state, call.szAIFunction);
    lua_pushinteger(state, call.iArgumentCount);
    lua_pushstring(state, kAIPackageName);
    int upvalues = 3;
    if (call.szLeadingArgument) {
        lua_pushstring(state, call.szLeadingArgument);
        ++upvalues;
    }
    lua_pushcclosure(state, CallAIPackageFunction, upvalues);
    lua_settable(state, -3);
}

int AIStack::CallAIPackageFunction(lua_State* state) {
    const int fixedCount = static_cast<int>(lua_tointeger(state, lua_upvalueindex(2)));
    if (fixedCount != kAllArguments) lua_settop(state, fixedCount);
    const int arguments = lua_gettop(state);
    const int leading = lua_isnone(state, lua_upvalueindex(4)) ? 0 : lua_upvalueindex(4);
    luaL_checkstack(state, arguments + 3, "too many arguments");
    // ai[name], both read as Lua code reads them, with the names kept as upvalues.
    lua_pushvalue(state, lua_upvalueindex(3));
    lua_gettable(state, LUA_GLOBALSINDEX);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_gettable(state, -2);
    lua_replace(state, -2);
    const lua_CFunction accessor = GetOwner(state)->pVariableAccessor;
    if (leading && accessor && lua_tocfunction(state, -1) == accessor) {
        // The engine's own variable accessor, a plain C function that pushes one result: called
        // in this frame on the stack a call would give it (the leading argument, then the
        // arguments), with the room checked above, its result returned as it is.
        lua_pop(state, 1);
        lua_pushvalue(state, leading);
        lua_insert(state, 1);
        return accessor(state);
    }
    return CallPackageFunctionAbove(state, arguments, leading);
}

static_assert(AIStack::kAccessorNameUpvalue == lua_upvalueindex(3), "the accessor's name is its upvalue 3");

int AIStack::CallVariableAccessor(lua_State* state) {
    const int arguments = lua_gettop(state);
    // Within the room every C function is given, checking cannot fail nor grow the stack.
    if (arguments + 3 > LUA_MINSTACK) luaL_checkstack(state, arguments + 3, "too many arguments");
    // ai.setget, read raw: without the interpreter's metamethod checks a read gives what Lua code
    // reads unless it finds nothing, and only then could a metamethod answer (read again so).
    lua_pushvalue(state, lua_upvalueindex(2));
    lua_rawget(state, LUA_GLOBALSINDEX);
    const bool raw = lua_istable(state, -1);
    if (!raw && lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_pushvalue(state, lua_upvalueindex(2));
        lua_gettable(state, LUA_GLOBALSINDEX);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    if (raw)
        lua_rawget(state, -2);
    else
        lua_gettable(state, -2);
    const AIStack* owner = GetOwner(state);
    const lua_CFunction accessor = owner->pVariableAccessor;
    const bool own = accessor && lua_tocfunction(state, -1) == accessor;
    if (!own && raw && lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_pushvalue(state, lua_upvalueindex(1));
        lua_gettable(state, -2);
    }
    if (own) {
        // Run in this frame: the package's slot form with this function's slot, on the arguments
        // (its result is pushed on top, above the two values read); else the accessor itself,
        // given the name first as a call would give it.
        if (const ScriptAPIVariableSlotAccessor slotAccessor = owner->pVariableSlotAccessor)
            return slotAccessor(state, *static_cast<VariableSlot*>(lua_touserdata(state, lua_upvalueindex(kAccessorSlotUpvalue))),
                                arguments);
        lua_settop(state, arguments);
        lua_pushvalue(state, lua_upvalueindex(3));
        lua_insert(state, 1);
        return accessor(state);
    }
    lua_replace(state, -2);
    return CallPackageFunctionAbove(state, arguments, lua_upvalueindex(3));
}

int AIStack::CallPackageFunctionAbove(lua_State* state, int arguments, int leading) {
    if (leading) lua_pushvalue(state, leading);
    for (int i = 1; i <= arguments; ++i) lua_pushvalue(state, i);
    lua_call(state, arguments + (leading ? 1 : 0), LUA_MULTRET);
    return lua_gettop(state) - arguments;
}


bool AIStack::RegisterAIModel_Lua(AIModel* model) {
    if (!model || !RegisterAIModelAPIDependencies(model)) return false;
    if (model->GetLuaName().IsEmpty()) model->ComputeLuaNameAndNamespaces();
    if (model->GetLuaName().IsEmpty() || IsDecimalDigit(model->GetLuaName().GetText()[0])) return false;

    const String fullName = BuildFullLuaName(*model);
    BuildModelTables(fullName);

    const AIModel::VariableTable& variables = model->GetVariables();
    for (u32 i = 0; i < variables.GetCount(); ++i) {
        const char* name = variables.GetKeyAt(i).GetText();
        SetGeneratedFunction(fullName, name, kVariableAccessorName, kAllArguments, name);
    }
    for (const ModelFunction& function : kModelFunctions)
        SetGeneratedFunction(fullName, function.szMember, function.szAIFunction, function.iArgumentCount, nullptr);

    for (const AIFunction& function : model->GetFunctions().GetValues()) {
        if (function.GetScript()) RunScript(function.GetScript(), model);
    }
    const AIModel::StateTable& states = model->GetStates();
    for (u32 i = 0; i < states.GetCount(); ++i) {
        const AIState& state = states.GetValueAt(i);
        for (Script* script : {state.GetOnEnterScript(), state.GetOnLoopScript(), state.GetOnLeaveScript()}) {
            if (script) RunScript(script, model);
        }
        const char* name = states.GetKeyAt(i).GetText();
        SetGeneratedFunction(fullName, name, "sendStateChange", kAllArguments, name);
    }
    for (const AIHandler& handler : model->GetHandlers().GetValues()) {
        if (handler.GetScript()) RunScript(handler.GetScript(), model);
    }

    CallGC(true);
    const RegisteredModel entry = {model, LUA_NOREF, 0, 0, 0};
    if (!oRegisteredModels.Add(model, entry)) {
        Log::WarningF(Log::kCategoryScripting, "Failed registering AIModel '%s'", fullName.GetText());
        return false;
    }
    model->AddRef();
    // Once run, the chunks live in the state.
    model->UnloadAllScripts();
    Log::MessageF(Log::kCategoryDebug, "Registered AIModel '%s'", fullName.GetText());
    return true;
}

bool AIStack::RunScript(Script* script, const AIModel* model) {
    if (!script || !model) return false;
    const Buffer& byteCode = script->GetByteCode();
    String text;
    ChunkCall call;
    call.pFunction = RunChunkInState;
    call.pModel = model;
    call.bLoaded = false;
    call.bRan = false;
    call.bCompiled = byteCode.GetSize() > 0;
    const bool hasCode = call.bCompiled || !script->GetSourceText().IsEmpty();
    if (call.bCompiled) {
        call.pBytes = byteCode.GetData();
        call.iSize = byteCode.GetSize();
    } else {
        text = script->BuildStrippedText(false, false);
        call.pBytes = text.GetText();
        call.iSize = text.IsEmpty() ? 0 : text.GetLength() - 1;
    }
    if (hasCode && EnterState()) RunProtected(call);
    if (hasCode && !call.bLoaded) {
        Log::Warning(Log::kCategoryScripting, "LUA Error ! Unable to load buffer");
        Kernel::GetInstance()->SetLastAIErrorScript(script);
        ++iErrorCount;
        return false;
    }
    if (!call.bRan) {
        Kernel::GetInstance()->SetLastAIErrorScript(script);
        ++iErrorCount;
        return false;
    }
    return true;
}

void AIStack::RunChunkInState(lua_State* state, ProtectedCall& protectedCall) {
    ChunkCall& call = static_cast<ChunkCall&>(protectedCall);
    const char* bytes = static_cast<const char*>(call.pBytes);
    int status;
    if (call.bCompiled)
        status = LuaChunk::Load(state, bytes, call.iSize, nullptr);
    else if (bytes[0] == LUA_SIGNATURE[0])
        status = LUA_ERRSYNTAX;  // Compiled chunks come only through the translator.
    else
        status = luaL_loadbuffer(state, bytes, call.iSize, nullptr);
    if (status != 0) return;
    call.bLoaded = true;

    const AIModel& model = *call.pModel;
    const bool namespaced = !model.GetNamespaces().IsEmpty();
    if (namespaced) {
        // Definitions such as "function Hero.onInit ( )" land in the namespace's table.
        PushNamespaceTable(state, model.GetNamespaces(), nullptr);
        // Without a namespace table the chunk cannot run where it belongs.
        if (lua_isnil(state, -1)) return;
        lua_setfenv(state, -2);
    }
    call.bRan = lua_pcall(state, 0, 0, 0) == 0;
    lua_settop(state, 0);
    if (!namespaced) return;
    // The model's functions run with the ordinary globals.
    PushNamespaceTable(state, model.GetNamespaces(), &model.GetLuaName());
    if (lua_isnil(state, -1)) return;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        if (lua_isfunction(state, -1) && !lua_iscfunction(state, -1)) {
            lua_pushvalue(state, LUA_GLOBALSINDEX);
            lua_setfenv(state, -2);
        }
        lua_pop(state, 1);
    }
}

void AIStack::SetupAIInstance(AIInstance* instance, const AIModel* model) {
    pRunningInstance = instance;
    if (!model || !EnterState() || BindThisDirectly(*model)) return;
    BindThisCall call;
    call.pFunction = BindThisInState;
    call.pModel = model;
    RunProtected(call);
}

void AIStack::BindThisInState(lua_State* state, ProtectedCall& protectedCall) {
    const AIModel& model = *static_cast<BindThisCall&>(protectedCall).pModel;
    PushNamespaceTable(state, model.GetNamespaces(), &model.GetLuaName());
    lua_setfield(state, LUA_GLOBALSINDEX, "this");
}

}  // namespace EngineCore
}  // namespace Velmora
