// AIInstance: the model binding, the runtime variables, initialisation, state changes, frames and
// the call bracket with the running-instance stack. The record is in AIInstanceRecord.cpp.
#include "EngineCore/HighLevel/AI/AIInstance.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIStackHandlerCall.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Room for a state's function name and its terminator.
constexpr u32 kFunctionNameSize = 256;

// The script runtime of the kernel's current game, null when no game runs: the instance reaches
// the Lua state through the game's scope, never the game class.
AIStack* GetCurrentAIStack() { return Kernel::GetInstance()->GetCurrentAIStack(); }

// A handler call that begins while no other is under way first empties the native string pool;
// false when the pool cannot be had, and the handler does not run.
bool PrepareNativeStringPool(const AIStack& stack) {
    return AIInstance::GetRunningInstance() || stack.ResetNativeStringPool();
}
}  // namespace

// CallEnd, inline in the handler call.
inline void AIInstance::EndRunningCall() {
    PopRunningInstance();
    // A script may have ended the game.
    AIStack* stack = GetCurrentAIStack();
    if (!stack) return;
    if (AIInstance* caller = GetRunningInstance())
        stack->SetupAIInstance(caller, caller->pModel);
    else
        stack->ResetAfterCall();
}

Array<AIInstance*, Memory::kCategoryAI> AIInstance::aRunningInstanceStack;

AIInstance::AIInstance()
    : pModel(nullptr), iFlags(kFlagEnabled), pOwnerObject(nullptr), pOwnerUser(nullptr), iCurrentState(-1) {}

AIInstance::~AIInstance() {
    if (pModel) pModel->Release();
    pModel = nullptr;
    RebuildVariablesMapping();
}

bool AIInstance::SetModel(AIModel* model) {
    if (model == pModel) return true;
    if (pModel) pModel->Release();
    pModel = model;
    if (model) {
        model->AddRef();
        u32 index = 0;
        const String& initial = model->GetInitialState();
        iCurrentState = !initial.IsEmpty() && model->GetStates().SearchIndex(initial, index) ? static_cast<s32>(index) : -1;
    }
    return RebuildVariablesMapping();
}

bool AIInstance::RebuildVariablesMapping() {
    for (AIVariable& variable : aVariables) variable.SetType(AIVariable::kTypeNil);
    aVariables.RemoveAll(true, true);
    if (!pModel) return true;
    const AIModel::VariableTable& variables = pModel->GetVariables();
    if (variables.GetCount() > 0) aVariables.Grow(variables.GetCount());
    for (u32 i = 0; i < variables.GetCount(); ++i) {
        const u32 index = aVariables.AddEmpty(1, true);
        if (index == kInvalidIndex) break;
        u32 initial = 0;
        const bool own = oInitialValues.SearchIndex(variables.GetKeyAt(i), initial);
        // The copy resolves object values in the running game, as a fresh value names them.
        aVariables[index] = own ? oInitialValues.GetValueAt(initial) : variables.GetValueAt(i).oValue;
        // An XML variable always holds a document with a root element.
        XMLObject* xml = aVariables[index].GetXMLValue();
        if (xml && xml->IsEmpty()) xml->GetDocument().AppendChild("xml", "");
    }
    return true;
}

u8 AIInstance::GetStateFlags(s32 state) const {
    if (!pModel || state < 0 || static_cast<u32>(state) >= pModel->GetStates().GetCount()) return 0;
    return pModel->GetStates().GetValueAt(static_cast<u32>(state)).iFlags;
}

const char* AIInstance::GetStateName(s32 state) const {
    if (!pModel || state < 0 || static_cast<u32>(state) >= pModel->GetStates().GetCount()) return nullptr;
    return pModel->GetStates().GetKeyAt(static_cast<u32>(state)).GetText();
}

bool AIInstance::FindAutomaticHandler(const char* name, u32& index) const {
    if (!pModel || !pModel->FindHandler(name, index)) return false;
    return (pModel->GetHandlers().GetValueAt(index).iFlags & (AIHandler::kFlagCustom | AIHandler::kFlagEmpty)) == 0;
}

// Inline in its callers: a frame's handler call is one function down to the Lua call.
__attribute__((always_inline)) inline bool AIInstance::CallHandlerAt(u32 index, const char* name, u8 argumentCount, const AIVariable* arguments) {
    if (!IsEnabled()) return false;
    // Only initialising and registering run scripts before the call, and they may change the
    // model: the handler is then called by name.
    const AIModel* model = pModel;
    const u32 revision = model->GetRevision();
    bool unchanged = true;
    if (!IsInitialized()) {
        Initialize();
        unchanged = pModel && pModel == model && pModel->GetRevision() == revision;
    }
    AIStack* stack = GetCurrentAIStack();
    if (!stack || !PrepareNativeStringPool(*stack) || !PushRunning(this)) return false;
    if (pModel && !stack->IsAIModelRegistered(pModel)) {
        stack->RegisterAIModel(pModel);
        // Registering the model ran its chunks, which may have ended the game.
        stack = GetCurrentAIStack();
        unchanged = pModel && pModel == model && pModel->GetRevision() == revision;
    }
    bool called = false;
    if (!stack) {
    } else if (unchanged) {
        called = stack->CallHandler(this, *pModel, index, name, argumentCount, arguments);
    } else {
        stack->SetupAIInstance(this, pModel);
        called = pModel && stack->CallFunction(pModel->GetNamespaces(), pModel->GetLuaName().GetText(), name,
                                               argumentCount, arguments);
    }
    EndRunningCall();
    return called;
}

bool AIInstance::CallHandler(const char* name, u8 argumentCount, const AIVariable* arguments) {
    if (!name || !IsEnabled() || !pModel) return false;
    u32 index = 0;
    if (!pModel->FindHandler(name, index)) return false;
    return CallHandlerAt(index, name, argumentCount, arguments);
}

void AIInstance::CallAutomaticHandler(const char* name) {
    u32 index = 0;
    if (FindAutomaticHandler(name, index)) CallHandlerAt(index, name, 0, nullptr);
}

bool AIInstance::Initialize() {
    if (IsInitialized()) return true;
    // Set first: the scripts below may call back into the instance.
    iFlags |= kFlagInitialized;
    if (pModel && iCurrentState != -1 && !pModel->GetInitialState().IsEmpty() &&
        !(GetStateFlags(iCurrentState) & AIState::kFlagOnLeaveEmpty)) {
        if (const char* name = GetStateName(iCurrentState)) CallStateOnLeave(name);
    }
    iCurrentState = -1;
    CallAutomaticHandler("onInit");
    if (pOwnerObject && (pOwnerObject->GetState() & Object::kStateActive)) CallAutomaticHandler("onActivate");
    if (pModel && !pModel->GetInitialState().IsEmpty()) {
        // A copy: a script may edit the model while the state is entered.
        const String initial = pModel->GetInitialState();
        CallState(initial.GetText());
    }
    return true;
}

bool AIInstance::CallState(const char* name) {
    if (!name || !pModel) return false;
    const String key(name);
    u32 index = 0;
    if (!pModel->GetStates().SearchIndex(key, index)) return false;
    if (!IsEnabled()) return false;
    if (!IsInitialized()) Initialize();
    // The scripts run so far may have changed the model.
    if (!pModel || !pModel->GetStates().SearchIndex(key, index)) return true;
    if (static_cast<s32>(index) == iCurrentState) return true;
    if (iCurrentState != -1 && !(GetStateFlags(iCurrentState) & AIState::kFlagOnLeaveEmpty)) {
        const char* current = GetStateName(iCurrentState);
        bool missing = false;
        if (current && !CallStateFunction(String(current).GetText(), "_onLeave", &missing) && !missing) return false;
    }
    iCurrentState = static_cast<s32>(index);
    if (GetStateFlags(iCurrentState) & AIState::kFlagOnEnterEmpty) return true;
    return CallStateOnEnter(key.GetText());
}

bool AIInstance::CallStateFunction(const char* name, const char* suffix, bool* missing) {
    if (!name) return false;
    const size_t nameLength = std::strlen(name), suffixLength = std::strlen(suffix);
    // A name whose function name would not fit is refused.
    if (nameLength + suffixLength >= kFunctionNameSize) return false;
    char function[kFunctionNameSize];
    std::memcpy(function, name, nameLength);
    std::memcpy(function + nameLength, suffix, suffixLength + 1);
    if (!CallBegin()) return false;
    AIStack* stack = GetCurrentAIStack();
    const bool called = stack && pModel &&
                        stack->CallFunction(pModel->GetNamespaces(), pModel->GetLuaName().GetText(), function, 0,
                                            nullptr, missing);
    CallEnd();
    return called;
}

bool AIInstance::EnterCall() {
    AIStack* stack = GetCurrentAIStack();
    if (!stack || !PrepareNativeStringPool(*stack)) return false;
    if (!PushRunningInstance(this)) return false;
    if (pModel && !stack->IsAIModelRegistered(pModel)) stack->RegisterAIModel(pModel);
    return true;
}

bool AIInstance::CallBegin() {
    if (!EnterCall()) return false;
    // Registering the model ran its chunks, which may have ended the game.
    if (AIStack* stack = GetCurrentAIStack()) stack->SetupAIInstance(this, pModel);
    return true;
}

void AIInstance::CallEnd() { EndRunningCall(); }

bool AIInstance::RunOneFrame() {
    if (!IsEnabled()) return false;
    if (!IsInitialized()) return Initialize();
    CallAutomaticHandler("onEnterFrame");
    const s32 state = iCurrentState;
    if (state == -1 || (GetStateFlags(state) & AIState::kFlagOnLoopEmpty)) return true;
    if (const char* name = GetStateName(state)) CallStateOnLoop(String(name).GetText());
    return true;
}

bool AIInstance::Reinit() {
    RebuildVariablesMapping();
    iFlags &= ~kFlagInitialized;
    return true;
}

void AIInstance::OnObjectActivate() {
    if (!IsInitialized())
        Initialize();
    else
        CallAutomaticHandler("onActivate");
}

void AIInstance::OnObjectDeactivate() {
    if (IsInitialized()) CallAutomaticHandler("onDeactivate");
}

bool AIInstance::Copy(const AIInstance* other) {
    if (!other) return false;
    if (other != this) oInitialValues.Copy(other->oInitialValues);
    return true;
}

void AIInstance::InvalidateObjectReferences(const Object* object) {
    if (!object) return;
    for (AIVariable& variable : aVariables) variable.InvalidateObjectReferences(object);
}

bool AIInstance::PushRunningInstance(AIInstance* instance) {
    return instance && PushRunning(instance);
}

void AIInstance::PopRunningInstance() {
    const u32 count = aRunningInstanceStack.GetCount();
    if (count) aRunningInstanceStack.RemoveAt(count - 1);
}

bool AIInstance::IsInstanceRunning(const AIInstance* instance) {
    for (const AIInstance* running : aRunningInstanceStack) {
        if (running == instance) return true;
    }
    return false;
}

void AIInstance::EmptyRunningInstanceStack() { aRunningInstanceStack.RemoveAll(true, true); }

}  // namespace EngineCore
}  // namespace Velmora
