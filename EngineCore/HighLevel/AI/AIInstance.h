// One AI model running on one scene object or user: its runtime variables, its per-instance
// initial values and its current state, and the one way into the model's Lua code (handlers and
// state functions), bracketed by the process-wide stack of running instances.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class AIModel;
class File;
class GamePlayer;
class Object;

class AIInstance {
public:
    enum Flags : u32 { kFlagInitialized = 0x1, kFlagEnabled = 0x2 };
    // At most this many initial values are recorded.
    static constexpr u32 kMaxRecordedValues = 255;

    typedef Array<AIVariable, Memory::kCategoryAI> VariableArray;
    typedef StringHashTable<AIVariable, Memory::kCategoryAI> InitialValueTable;

    // No model, enabled and not initialised, no owner, no state.
    AIInstance();
    // Releases the model and frees the values; no script runs.
    ~AIInstance();
    AIInstance(const AIInstance&) = delete;
    AIInstance& operator=(const AIInstance&) = delete;

    AIModel* GetModel() const { return pModel; }
    u32 GetFlags() const { return iFlags; }
    bool IsEnabled() const { return (iFlags & kFlagEnabled) != 0; }
    bool IsInitialized() const { return (iFlags & kFlagInitialized) != 0; }
    // Nothing is called on enabling or disabling.
    void Enable(bool enable) { iFlags = enable ? iFlags | kFlagEnabled : iFlags & ~kFlagEnabled; }

    Object* GetOwnerObject() const { return pOwnerObject; }
    void SetOwnerObject(Object* object) { pOwnerObject = object; }
    GamePlayer* GetOwnerUser() const { return pOwnerUser; }
    void SetOwnerUser(GamePlayer* user) { pOwnerUser = user; }

    // Index in the model's state table, -1 for none.
    s32 GetCurrentState() const { return iCurrentState; }
    void SetCurrentState(s32 state) { iCurrentState = state; }

    // One runtime value per model variable, in the order of the model's variable table.
    VariableArray& GetVariables() { return aVariables; }
    const VariableArray& GetVariables() const { return aVariables; }
    InitialValueTable& GetInitialValues() { return oInitialValues; }
    const InitialValueTable& GetInitialValues() const { return oInitialValues; }

    // Binds the model (a counted reference), takes its initial state as the current state and
    // rebuilds the variables; the same model again changes nothing. True.
    bool SetModel(AIModel* model);
    // Makes the runtime values anew from the initial values, or from the model's own initial
    // values where the instance has none. True.
    bool RebuildVariablesMapping();
    // Runs once per initialised period: the current state's onLeave (after a Reinit), "onInit",
    // "onActivate" for an active owner object, then the initial state is entered. True.
    bool Initialize();
    // False when disabled. A first frame only initialises; later frames run "onEnterFrame", then
    // the current state's onLoop.
    bool RunOneFrame();
    // Changes to the named state: the current state's onLeave, then the new state's onEnter; the
    // new state is recorded before its onEnter runs. The current state again runs nothing. An
    // onLeave that raises an error keeps the current state (false); one the model's table lacks
    // counts as empty.
    bool CallState(const char* name);
    bool CallStateOnEnter(const char* name) { return CallStateFunction(name, "_onEnter"); }
    bool CallStateOnLoop(const char* name) { return CallStateFunction(name, "_onLoop"); }
    bool CallStateOnLeave(const char* name) { return CallStateFunction(name, "_onLeave"); }
    // Calls a handler of the model by name with arguments (a handler flagged empty or custom
    // too), initialising the instance first; false when disabled, unknown or failing.
    bool CallHandler(const char* name, u8 argumentCount, const AIVariable* arguments);
    // The bracket of every Lua call of the instance: pushes it on the running-instance stack and
    // binds it in the current game's runtime; CallEnd binds the caller again, or resets the
    // runtime after the outermost call. The outermost call first empties the native string pool.
    // CallBegin fails without a current game or when the pool cannot be had.
    bool CallBegin();
    void CallEnd();
    // Variables rebuilt, not initialised; the current state stays until the next initialisation
    // leaves it. True.
    bool Reinit();
    // The owner object became active or inactive.
    void OnObjectActivate();
    void OnObjectDeactivate();

    // The instance record: the initial values, read against the model's variables.
    bool Load(File& file, u8 version);
    bool Save(File& file) const;
    // Takes a copy of the other instance's initial values; false for null.
    bool Copy(const AIInstance* other);
    void InvalidateObjectReferences(const Object* object);

    // The process-wide stack of instances whose code runs; its top is the current instance.
    static AIInstance* GetRunningInstance() {
        const u32 count = aRunningInstanceStack.GetCount();
        return count ? aRunningInstanceStack[count - 1] : nullptr;
    }
    static bool PushRunningInstance(AIInstance* instance);
    static void PopRunningInstance();
    static bool IsInstanceRunning(const AIInstance* instance);
    // Empties the stack and frees its storage (at kernel shutdown).
    static void EmptyRunningInstanceStack();

private:
    // Calls the model's function named the state's name followed by suffix; when missing is
    // given, it tells whether the call failed only because the function does not exist.
    bool CallStateFunction(const char* name, const char* suffix, bool* missing = nullptr);
    // The index of the model's handler of that name, runnable automatically (neither custom nor
    // empty).
    bool FindAutomaticHandler(const char* name, u32& index) const;
    // Calls a handler without arguments when FindAutomaticHandler finds it.
    void CallAutomaticHandler(const char* name);
    // CallBegin without the binding of `this`: false without a current game.
    bool EnterCall();
    // CallEnd's work.
    void EndRunningCall();
    // CallHandler once the handler is found at index in the model's handler table.
    bool CallHandlerAt(u32 index, const char* name, u8 argumentCount, const AIVariable* arguments);
    // The state's flags, 0 for an index out of the table.
    u8 GetStateFlags(s32 state) const;
    const char* GetStateName(s32 state) const;
    // One group of the record: a count, then named values.
    bool LoadGroup(File& file);

    static Array<AIInstance*, Memory::kCategoryAI> aRunningInstanceStack;
    // PushRunningInstance of an instance known, inline in the call bracket.
    static bool PushRunning(AIInstance* instance) { return aRunningInstanceStack.Add(instance) != kInvalidIndex; }

    AIModel* pModel;
    u32 iFlags;
    Object* pOwnerObject;
    GamePlayer* pOwnerUser;
    s32 iCurrentState;
    VariableArray aVariables;
    InitialValueTable oInitialValues;
};

}  // namespace EngineCore
}  // namespace Velmora
