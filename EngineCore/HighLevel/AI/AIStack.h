// The script runtime of one game: one Lua 5.1 state that keeps the Lua 5.0 behaviours scripts
// notice, the AI models and script package members built into it, the running instance, and the
// temporary handle table through which script bindings hand engine objects to Lua. The Lua side
// is in AIStackLua*.cpp, the object side in AIStack.cpp and AIStackHandles.cpp.
#pragma once

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashMap.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

struct lua_State;

namespace KVEX {
class AIEngineAPI;
struct AIFunction;
struct AIConstant;
class Plugin;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

class AIInstance;
class AIVariable;
class Script;
class ScriptAPI;
class ScriptAPIPackage;
struct ScriptAPIConstant;
struct ScriptAPIFunction;

// An entry of the temporary handle table: the kind in the low byte of the kind word, the owned
// bit above it, and the object (may be null).
struct Handle {
    u32 iKind;
    void* pObject;
};

class AIStack {
public:
    // Stack slots an entry needs in the frame it is called from (see EnterState).
    static constexpr int kEntrySlots = 3;
    // Stack slots a handler call needs besides its arguments: the key table, the model's table,
    // and the key "this" and the value it names, then the handler.
    static constexpr int kDirectCallSlots = 5;

    // The kinds of temporary handles (low byte of Handle::iKind).
    enum HandleKind : u32 {
        kHandleObject = 2,
        kHandleUser = 3,
        kHandleScene = 4,
        kHandleHUDComponent = 5,
        kHandleHUDAction = 6,
        kHandleHUDTimer = 7,
        // An AIVariable::Table.
        kHandleTable = 8,
        kHandleServer = 9,
        kHandleSession = 10,
        // An AIVariable::Hashtable.
        kHandleHashtable = 11,
        kHandleXMLObject = 12,
        kHandleXMLElement = 13,
        kHandleXMLAttribute = 14,
        kHandlePixelMap = 15,
        kHandleMesh = 16
    };
    // The runtime frees an owned entry's object when the table is cleared.
    static constexpr u32 kHandleOwned = 0x100;
    static constexpr u32 kHandleKindMask = 0xFF;
    // What CreateTemporaryHandle returns when no entry can be made; no lookup accepts it.
    static constexpr u32 kInvalidHandle = 0xFFFFFFFF;
    // The package the functions generated into a model's table call, and its variable accessor.
    static constexpr const char kAIPackageName[] = "ai";
    static constexpr const char kVariableAccessorName[] = "setget";

    // Empty registries, then Reinit: the state is open, with no package until LoadScriptAPI.
    // The state's allocator refers back to its stack, so a stack stays where it was made.
    AIStack();
    // Unregisters every model, frees what the handle table owns and closes the state.
    ~AIStack();
    AIStack(const AIStack&) = delete;
    AIStack& operator=(const AIStack&) = delete;

    // Unregisters every model, forgets the registered packages and their members, opens a new
    // state and sets up the recorded script API's first package in it. Models register again at
    // their next use. False (no state) when Lua cannot open a state.
    bool Reinit();
    // After the outermost script call: empties the Lua stack, forgets the running instance and
    // clears the temporary handles.
    void Reset() {
        Reset_Lua();
        ForgetRunningCall();
    }
    // Reset with the Lua stack emptied inline, where the call bracket ends (AIStackHandlerCall.h).
    inline void ResetAfterCall();

    // Reset's part after the Lua stack.
    void ForgetRunningCall() {
        pRunningInstance = nullptr;
        if ((iFlags & kFlagOwnedHandles) || aTemporaryHandles.GetCount() != 0) ClearTemporaryHandles();
    }

    // Closes the state after a full collection and opens a new, empty one; false (no state) when
    // Lua cannot open it.
    bool Reinit_Lua();
    // Empties the Lua stack.
    void Reset_Lua();
    lua_State* GetLuaState() const { return pLuaState; }

    // What a generated variable accessor keeps of its variable (see ScriptAPIVariableSlot).
    typedef ScriptAPIVariableSlot VariableSlot;
    // Where the variable's name is while a package's slot accessor runs (see
    // ScriptAPIPackage::GetVariableSlotAccessor): the generated accessor's upvalue 3.
    static constexpr int kAccessorNameUpvalue = -10002 - 3;

    // Records the running instance and binds the global `this` to the table of its model (nil
    // when the model or its namespace has no table). A null model leaves `this` alone.
    void SetupAIInstance(AIInstance* instance, const AIModel* model);
    AIInstance* GetRunningInstance() const { return pRunningInstance; }

    // Appends an entry and returns its handle value, or kInvalidHandle when no entry can be made
    // (an owned object is then neither recorded nor freed). Values count on across calls: the
    // first entry of a call gets the value after the last one of the call before (0 and
    // kInvalidHandle skipped), so that a value kept past its call names no entry of a later call
    // until the 32-bit count comes round again.
    u32 CreateTemporaryHandle(u32 kind, void* object, bool owned);
    // The entry of a handle value; null for 0, kInvalidHandle and any value not given out in this
    // call.
    const Handle* GetTemporaryHandle(u32 value) const {
        const u32 index = value - iHandleBase;
        return value != 0 && value != kInvalidHandle && index < aTemporaryHandles.GetCount() ? &aTemporaryHandles[index]
                                                                                             : nullptr;
    }
    // The entry of the light user data value at a Lua stack index; null for any other value.
    const Handle* GetTemporaryHandle(lua_State* state, int index) const;
    // Pushes a handle value as the light user data scripts receive.
    static void PushTemporaryHandle(lua_State* state, u32 value);
    // Frees the objects of owned entries and empties the table, keeping its storage.
    void ClearTemporaryHandles();
    // Empties the object of every entry holding object (null does nothing), so that handles on an
    // object about to be destroyed read as invalid for the rest of the call. Server and session
    // entries hold identifiers, not objects, and stay. The entries are found through an index of
    // their objects, so that the cost does not grow with the number of handles of the call.
    void ForgetTemporaryHandleObject(const void* object);
    // Starts loading object's place in that index, for a ForgetTemporaryHandleObject soon after
    // (always inlined, as the index's own prefetch is).
    __attribute__((always_inline)) void PrefetchTemporaryHandleObject(const void* object) const {
        hHandleObjects.Prefetch(object);
    }
    // The same for every entry whose kind (without the owned flag) and object gone(kind, object)
    // names, in one pass: a destruction that took many objects along.
    template <typename Gone>
    void ForgetTemporaryHandleObjectsIf(const Gone& gone) {
        for (Handle& handle : aTemporaryHandles) {
            if (handle.pObject && gone(handle.iKind & kHandleKindMask, handle.pObject)) handle.pObject = nullptr;
        }
    }
    // The number of entries made in this call.
    u32 GetTemporaryHandleCount() const { return aTemporaryHandles.GetCount(); }
    // The handle value of the first place of the table in this call (made or to be made): a value
    // of the call minus it is the value's place.
    u32 GetFirstTemporaryHandleValue() const { return iHandleBase; }

    // Builds the model's table in the state (its compiled chunks and the generated accessors) and
    // records the model with a reference on it. False when the model's package members cannot be
    // registered, its Lua name is empty or starts with a digit, or it was registered already (then
    // with a warning, its table rebuilt all the same).
    bool RegisterAIModel(AIModel* model) { return RegisterAIModel_Lua(model); }
    bool RegisterAIModel_Lua(AIModel* model);
    // Forgets a registered model and releases it; its table stays in the state until the state is
    // replaced. A model not registered is ignored.
    void UnregisterAIModel(AIModel* model);
    void UnregisterAllAIModels();
    bool IsAIModelRegistered(const AIModel* model) const {
        // A link about the current state is made for registered models only, and undone with them.
        if (model && iStateSerial != 0 && model->GetRuntimeLink().iStateSerial == iStateSerial) return true;
        return IsAIModelInTable(model);
    }

    // Loads one chunk of the model: a Lua 5.0 compiled chunk through the chunk translator, or the
    // stripped source text. A namespaced model's chunk runs with the namespace table as its
    // environment, and the functions it leaves in the model's table then run with the globals. A
    // chunk that does not load (warned) or fails becomes the kernel's last AI error script.
    bool RunScript(Script* script, const AIModel* model);

    // Records the registry and sets up its first package whole; the others come member by member
    // as models name them.
    bool LoadScriptAPI(ScriptAPI* api) { return LoadScriptAPI_Lua(api); }
    bool LoadScriptAPI_Lua(ScriptAPI* api);
    // Sets every function and constant of a package in its global table (made when missing).
    bool RegisterScriptAPIPackage(const ScriptAPIPackage* package) { return RegisterScriptAPIPackage_Lua(package); }
    bool RegisterScriptAPIPackage_Lua(const ScriptAPIPackage* package);
    // Sets the package members the model's compiled chunks name and that are not set yet; false
    // without a recorded registry or a model.
    bool RegisterAIModelAPIDependencies(AIModel* model) { return RegisterAIModelAPIDependencies_Lua(model); }
    bool RegisterAIModelAPIDependencies_Lua(AIModel* model);
    // Forget what is set in the state (the storage is kept).
    void UnregisterAllAPIPackages() { oRegisteredPackages.RemoveAll(false); }
    void UnregisterAllAPIFunctions() { oRegisteredFunctions.RemoveAll(false); }
    void UnregisterAllAPIConstants() { oRegisteredConstants.RemoveAll(false); }
    bool IsAPIPackageRegistered(const ScriptAPIPackage* package) const {
        u32 index;
        return oRegisteredPackages.SearchIndex(package, index);
    }

    // The native plug-in functions scripts can call, numbered by their position in the list (the
    // number ai.callNativePluginFunction takes). Adding returns the function's number, or
    // kInvalidIndex when the list cannot grow.
    u32 AddNativePluginFunction(const KVEX::AIFunction* function) { return aNativePluginFunctions.Add(function); }
    u32 GetNativePluginFunctionCount() const { return aNativePluginFunctions.GetCount(); }
    const KVEX::AIFunction* GetNativePluginFunctionAt(u32 index) const { return aNativePluginFunctions[index]; }

    // The native string pool size this game asks for (KVEX::AIVariable::kDefaultStringPoolSize
    // unless set); it takes effect at the next reset of the pool, which only ever grows it.
    void SetNativeStringPoolSize(u32 size) { iNativeStringPoolSize = size; }
    u32 GetNativeStringPoolSize() const { return iNativeStringPoolSize; }
    // Empties the process's native string pool, grown to this game's size first when it is
    // smaller (a pool that cannot grow stays as it was); false when there is no pool at all. Done by Reinit and when a handler call
    // begins while no other is under way, so strings handed to native code live until then.
    bool ResetNativeStringPool() const { return KVEX::AIVariable::ResetStringPool(iNativeStringPoolSize); }

    // Native plug-ins (AIStackPlugins.cpp). Listing a plug-in turns each of its packages into a
    // global table of the package's name: its functions call the native functions through the
    // ai package's plug-in call, its constants are fields. The list outlives Reinit, which sets
    // the packages up again; plug-ins are forgotten only all at once.
    // False when the plug-in is listed already or one of its packages cannot be set up.
    bool RegisterNativePlugin(KVEX::Plugin* plugin);
    bool RegisterNativePluginAPIPackages(KVEX::Plugin* plugin) { return RegisterNativePluginAPIPackages_Lua(plugin); }
    bool RegisterNativePluginAPIPackages_Lua(KVEX::Plugin* plugin);
    bool RegisterAllNativePluginsAPIPackages();
    void UnregisterAllNativePluginsAPIPackages();
    void UnregisterAllNativePlugins();
    bool IsNativePluginRegistered(const KVEX::Plugin* plugin) const {
        return aNativePlugins.Find(const_cast<KVEX::Plugin*>(plugin)) != kInvalidIndex;
    }
    u32 GetNativePluginConstantCount() const { return aNativePluginConstants.GetCount(); }

    // Fills the table and makes it the process's current one and this stack's own (Reinit fills
    // it again should another have become current). False, nothing done, when it is current
    // already (the first game fills the kernel's table, later games find it filled) or null.
    bool LoadNativeAPI(KVEX::AIEngineAPI* api);
    // Offers every native binding of the script API to the table as (identifier, function)
    // pairs, through the kernel's script API; false, nothing offered, without one.
    static bool RegisterNativeAPICallbacks(KVEX::AIEngineAPI* api);

    // Compiles and runs source text; an empty text succeeds at once. A compile error is logged as
    // a Scripting warning with Lua's message; a runtime error gives false without a message.
    // Binary chunks are refused.
    bool RunCommand(const char* text);
    // Loads a Lua 5.1 chunk made by the chunk translator and leaves its function on the Lua
    // stack; false, nothing left, when Lua refuses it.
    bool LoadTranslatedChunk(const void* bytes, u32 size);

    // Calls a function with arguments: the member of a model's table (reached through the
    // namespace tables, read without metamethods) when modelName is given, else a global. Numbers,
    // strings and booleans are passed as such, objects that still exist as object handles, every
    // other value as nil. True when the function exists and ran without error. An error is warned
    // about (Scripting) with the model, the function and Lua's message. When missing is given, it
    // tells whether the call failed only because there is no such function (nothing raised).
    bool CallFunction(const Array<String>& namespaces, const char* modelName, const char* functionName,
                      u8 argumentCount, const AIVariable* arguments, bool* missing = nullptr) {
        return CallFunction_Lua(namespaces, modelName, functionName, argumentCount, arguments, missing);
    }
    bool CallFunction_Lua(const Array<String>& namespaces, const char* modelName, const char* functionName,
                          u8 argumentCount, const AIVariable* arguments, bool* missing = nullptr);
    // Records the running instance and binds `this` as SetupAIInstance does, then calls the
    // handler at index in the model's handler table, named name, with arguments, as CallFunction
    // calls that name in the model's table. For a registered model whose names are interned (see
    // RegisteredModel) and arguments without strings, both are done with raw reads of the interned
    // names and one protected call: the model's table and the handler's function are read at
    // every call, so that a script's replacement is called from then on, and the model's runtime
    // link reaches the names without a search. Any other case, and a step of the path that is not
    // plainly there or `this` not set, takes SetupAIInstance's and CallFunction's ways.
    // Defined in AIStackHandlerCall.h, which its callers include: the frame's case (the handler
    // resolved and `this` bound by an earlier call, no argument) is done inline there, any other
    // by CallHandlerResolving.
    inline bool CallHandler(AIInstance* instance, const AIModel& model, u32 handlerIndex, const char* name,
                            u8 argumentCount, const AIVariable* arguments);

    // Counted over the stack's life, for the developer's tools: the functions CallFunction found
    // and called, and the errors, i.e. calls that raised a Lua error (each also warned about) and
    // chunks that RunScript could not load or run.
    u32 GetCallCount() const { return iCallCount; }
    u32 GetErrorCount() const { return iErrorCount; }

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
    friend struct AIStackHandlesTestAccess;
    enum Flags : u32 { kFlagOwnedHandles = 0x01 };

    // Files the entries made since the last filing in the index of their objects; false when its
    // memory cannot be had, the entries from the first that could not be filed left unfiled.
    bool FileTemporaryHandles();

    // A registered model, and the Lua strings it is reached by: one registry table per model
    // holding "this", its namespaces and Lua name (the path to its table) and its handlers' names
    // in the order of its handler table. The table is made at the model's first call and again
    // when the model's revision changes; LUA_NOREF until then, LUA_REFNIL for a model whose names
    // hold a NUL byte (always called by name). The model's runtime link holds a copy for the
    // state it was last made in, so that its calls need no search.
    struct RegisteredModel {
        AIModel* pModel;
        int iKeysRef;
        u32 iKeysRevision;
        u32 iPathCount;
        u32 iHandlerCount;
    };

    // What runs inside the state's protected dispatcher.
    struct ProtectedCall {
        void (*pFunction)(lua_State* state, ProtectedCall& call);
    };
    struct FunctionCall;
    struct ModelTableCall;
    struct GeneratedFunctionCall;
    struct ChunkCall;
    struct BindThisCall;
    struct PackageMemberCall;
    struct ModelKeysCall;

    // Runs the call inside lua_pcall; true when it raised no error. The Lua stack is left as it
    // was found, but for the error message when keepError is set.
    bool RunProtected(ProtectedCall& call, bool keepError = false);
    // Whether an entry may use the state: one is open and the calling frame has room.
    bool EnterState() const;
    static AIStack* GetOwner(lua_State* state);

    static int OpenState(lua_State* state);
    static int Dispatch(lua_State* state);
    static void CallFunctionInState(lua_State* state, ProtectedCall& call);
    // Pushes an argument of a call: numbers, strings and booleans as such, an object that still
    // exists as an object handle, anything else as nil.
    static void PushCallArgument(lua_State* state, const AIVariable& argument);
    static void CollectInState(lua_State* state, ProtectedCall& call);
    // A full collection; the 5.0 threshold becomes twice what stays in use.
    static void CollectAll(lua_State* state);

    // Model glue (AIStackLuaModels.cpp).
    // Makes the root table of the model's full Lua name and its member tables.
    bool BuildModelTables(const String& fullName);
    // Sets a generated function in the model's table.
    void SetGeneratedFunction(const String& fullName, const char* member, const char* aiFunction, int argumentCount,
                              const char* leadingArgument);
    static void BuildModelTablesInState(lua_State* state, ProtectedCall& call);
    static void SetGeneratedFunctionInState(lua_State* state, ProtectedCall& call);
    static void RunChunkInState(lua_State* state, ProtectedCall& call);
    static void BindThisInState(lua_State* state, ProtectedCall& call);
    // Pushes the table at the path of a full Lua name, or nil when a step is not a table.
    static void PushTableAtPath(lua_State* state, const String& fullName);
    // The body of every generated function: calls a function of the ai package (upvalue 1; the
    // package's name is upvalue 3) with an optional leading argument (upvalue 4) and the arguments,
    // all of them or a fixed count (upvalue 2, -1 for all), and returns its results.
    static int CallAIPackageFunction(lua_State* state);
    // The body of a variable accessor: CallAIPackageFunction for the ai package's accessor (upvalue
    // 1; the package's name is upvalue 2) with the variable's name (upvalue 3) leading all the
    // arguments, and the variable's slot as upvalue kAccessorSlotUpvalue. The ai package's own
    // accessor runs in this frame: its slot form with the slot, else the accessor, name first.
    static int CallVariableAccessor(lua_State* state);
    // Calls the function on top of the stack with the value at leading (none for 0) and the
    // arguments from 1 on, and returns its results.
    static int CallPackageFunctionAbove(lua_State* state, int arguments, int leading);
    static constexpr int kAccessorSlotUpvalue = 4;

    // Calls through interned names (AIStackLuaCalls.cpp).
    // The model's runtime link, about the current state and the model's revision: taken as it is
    // when it is, else made from the registered entry, whose key table is made first when it is
    // not current; null when the model is not registered, its names cannot be interned or hold a
    // NUL byte.
    AIModel::RuntimeLink* FindInternedModel(const AIModel& model);
    // The model's runtime link when it is about the current state and the model's revision, else
    // null.
    AIModel::RuntimeLink* GetCurrentLink(const AIModel& model) const {
        AIModel::RuntimeLink& link = model.GetRuntimeLink();
        return iStateSerial != 0 && link.iStateSerial == iStateSerial && link.iRevision == model.GetRevision() ? &link
                                                                                                               : nullptr;
    }
    static void BuildModelKeysInState(lua_State* state, ProtectedCall& call);
    // Frees the key table of an entry.
    void ReleaseModelKeys(RegisteredModel& entry);
    // IsAIModelRegistered's search of the registered models.
    bool IsAIModelInTable(const AIModel* model) const;
    // Pushes the key table, then the model's table when every step of its path is present as a
    // table (read raw, which is then what an ordinary read gives); false, the stack cut back to
    // top, otherwise. Needs three free slots.
    bool PushInternedModelTable(const AIModel::RuntimeLink& link, int top);
    // With the key table and the model's table above top: binds `this` to the model's table as
    // BindThisInState does; false, nothing done, when `this` is not set (setting a new global may
    // allocate, so that is done protected). Needs two more slots.
    bool BindThisAt(int top);
    // BindThisAt for a model: false, nothing done, when it is not interned or a step of its path
    // is not plainly there.
    bool BindThisDirectly(const AIModel& model);
    // What PushInternedHandler found: the handler's function above top (the key table and the
    // model's table below it, `this` bound), no such handler (nothing left), or a step that the
    // protected way must take (nothing left).
    enum InternedHandler { kHandlerPushed, kHandlerMissing, kHandlerUnresolved };
    // Reads the model's table and the handler's function through the interned names, binding
    // `this` on the way. Needs kDirectCallSlots free slots.
    InternedHandler PushInternedHandler(const AIModel::RuntimeLink& link, u32 handlerIndex, int top);
    // Calls the handler PushInternedHandler pushed with the arguments, protected; the stack is
    // cut back to top.
    bool CallPushedHandler(const AIModel& model, const char* name, u8 argumentCount, const AIVariable* arguments,
                           int top);
    // Warns about the error message on top of the stack, raised by the model's function.
    void WarnCallError(const Array<String>& namespaces, const char* modelName, const char* functionName);
    // CallHandler's every other case: interns the model, reads its table and the handler, binds
    // `this` and passes the arguments.
    bool CallHandlerResolving(AIInstance* instance, const AIModel& model, u32 handlerIndex, const char* name,
                              u8 argumentCount, const AIVariable* arguments);
    // CallHandler's other way: SetupAIInstance, then CallFunction of the handler's name.
    bool CallHandlerByName(AIInstance* instance, const AIModel& model, const char* name, u8 argumentCount,
                           const AIVariable* arguments);

    // Package tables (AIStackLuaPackages.cpp). The package's global table, made when the global is
    // nil; false when the global holds another value (a script assigned it) or no table can be had.
    bool OpenPackageTable(const ScriptAPIPackage* package);
    // Sets one function or constant row in the package's global table; false, nothing set, when
    // that global is not a table.
    bool SetPackageMember(const ScriptAPIPackage* package, const ScriptAPIFunction* function,
                          const ScriptAPIConstant* constant);
    static void PackageMemberInState(lua_State* state, ProtectedCall& call);

    // The Lua 5.0 base library on top of 5.1's (AIStackLuaBase.cpp).
    static void OpenBaseLibrary50(lua_State* state);
    static int Unpack50(lua_State* state);
    static int CollectGarbage50(lua_State* state);
    static int GCInfo50(lua_State* state);
    static int LoadString50(lua_State* state);
    static int Load50(lua_State* state);
    static const char* ReadLoadPiece(lua_State* state, void* data, size_t* size);

    u32 iFlags;
    AIInstance* pRunningInstance;
    ScriptAPI* pScriptAPI;
    Array<Handle, Memory::kCategoryAI> aTemporaryHandles;
    // The handle value of the first entry (values wrap around at 32 bits).
    u32 iHandleBase;
    // The index ForgetTemporaryHandleObject reads, filed on its first need in a call and kept up
    // with the entries made since: each object's newest entry, and for each entry the previous
    // entry made on the same object (kInvalidIndex for none). The entries' objects are only ever
    // emptied, so a chain may hold entries emptied since, never entries of another object.
    PointerHashMap<u32, Memory::kCategoryAI> hHandleObjects;
    Array<u32, Memory::kCategoryAI> aPreviousHandleOfObject;
    PointerHashTable<RegisteredModel, Memory::kCategoryAI> oRegisteredModels;
    // First segments of full Lua names that have a global root table; key and value alike.
    StringHashTable<String, Memory::kCategoryAI> oRootTableNames;
    PointerHashTable<const ScriptAPIPackage*, Memory::kCategoryAI> oRegisteredPackages;
    PointerHashTable<const ScriptAPIFunction*, Memory::kCategoryAI> oRegisteredFunctions;
    PointerHashTable<const ScriptAPIConstant*, Memory::kCategoryAI> oRegisteredConstants;
    Array<const KVEX::AIFunction*, Memory::kCategoryAI> aNativePluginFunctions;
    Array<const KVEX::AIConstant*, Memory::kCategoryAI> aNativePluginConstants;
    Array<KVEX::Plugin*, Memory::kCategoryAI> aNativePlugins;
    lua_State* pLuaState;
    // Numbers the states opened in the process, from 1 (0 without a state): a model's runtime link
    // names the state it is about.
    u32 iStateSerial;
    // Registry reference of Dispatch, so that entering the state allocates nothing.
    int iDispatchRef;
    // Registry reference of the string "this", read by every handler call.
    int iThisKeyRef;
    // The "ai" package's "setget" binding as the script API gives it: the generated accessors
    // call it in their own frame when the package still holds it (see CallAIPackageFunction).
    int (*pVariableAccessor)(lua_State* state);
    // The package's slot form of that accessor, null when it has none.
    ScriptAPIVariableSlotAccessor pVariableSlotAccessor;
    u32 iGCThreshold;
    u32 iNativeStringPoolSize;
    KVEX::AIEngineAPI* pNativeAPI;
    // Engine calls running in the state (they nest when scripts call back into the engine).
    u32 iCallDepth;
    u32 iCallCount;
    u32 iErrorCount;
};

}  // namespace EngineCore
}  // namespace Velmora
