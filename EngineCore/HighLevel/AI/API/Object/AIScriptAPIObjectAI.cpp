// The "object" package's AI models, AI variables and events.
#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Finds, adds, removes and queries the AI models of an object, reaches their variables and
// delivers events to them. Lookups by model name end in FindAIInstanceIndex, which walks the
// object's controller, so callers get the same first match. An event is used in a fixed order:
// construct, Add each value, Send. Queued and posted events write their values straight into the
// message manager, while immediate ones gather them in aValues until Send. A null pObject marks an
// event that does nothing.
bool NamesModel(const AIInstance* instance, StringView name) {
    const AIModel* model = instance->GetModel();
    if (!model) return false;
    const String& modelName = model->GetName();
    // The lengths are compared first, so memcmp never reads past the shorter text and a mere
    // prefix does not match: "Door" is not "DoorLeft".
    return modelName.GetCharCount() == name.GetCharCount() &&
           std::memcmp(modelName.GetText(), name.GetText(), name.GetCharCount()) == 0;
}

// The index of the object's instance of the model; kInvalidIndex for none.
u32 FindAIInstanceIndex(const Object* object, StringView modelName) {
    const AIController* controller = object ? object->GetAIController() : nullptr;
    // The controller is tested in the loop condition, so a null object or one without a controller
    // falls through to kInvalidIndex.
    for (u32 i = 0; controller && i < controller->GetAIInstanceCount(); ++i)
        if (NamesModel(controller->GetAIInstanceAt(i), modelName)) return i;
    return kInvalidIndex;
}

MessageManager* CurrentMessageManager() {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    return game ? game->GetMessageManager() : nullptr;
}
}  // namespace

AIInstance* AIScriptAPIObject::FindAIInstance(Object* object, StringView modelName) {
    const u32 index = FindAIInstanceIndex(object, modelName);
    // A valid index proves that the object and its controller exist, so neither is tested again.
    return index == kInvalidIndex ? nullptr : object->GetAIController()->GetAIInstanceAt(index);
}

bool AIScriptAPIObject::AddAIModel(Object* object, StringView modelName) {
    if (!object) return false;
    if (!object->GetAIController() && !object->CreateAIController()) return false;
    Resource* model = AIScriptAPIGetResource(Resource::kTypeAIModel, modelName);
    if (!model) return false;
    // An instance of the model already there stays the only one.
    object->GetAIController()->AddAIInstance(static_cast<AIModel*>(model));
    // Gives back the reference the lookup took. This has to follow AddAIInstance, which still
    // needs the model alive.
    model->Release();
    return true;
}

void AIScriptAPIObject::RemoveAIModel(Object* object, StringView modelName) {
    const u32 index = FindAIInstanceIndex(object, modelName);
    if (index == kInvalidIndex) return;
    AIController* controller = object->GetAIController();
    const AIInstance* instance = controller->GetAIInstanceAt(index);
    // A model cannot take itself away while one of its handlers runs.
    if (instance == AIInstance::GetRunningInstance() || AIInstance::IsInstanceRunning(instance)) return;
    controller->RemoveAIInstanceAt(index);
    // The count is read after the removal. Once the controller is destroyed the local pointer is
    // dead, so nothing may use it below this line.
    if (controller->GetAIInstanceCount() == 0) object->DestroyAIController();
}

void AIScriptAPIObject::EnableAIModel(Object* object, StringView modelName, bool enable) {
    if (AIInstance* instance = FindAIInstance(object, modelName)) instance->Enable(enable);
}

u32 AIScriptAPIObject::GetAIModelCount(Object* object) {
    const AIController* controller = object ? object->GetAIController() : nullptr;
    return controller ? controller->GetAIInstanceCount() : 0;
}

String AIScriptAPIObject::GetAIModelNameAt(Object* object, u32 index) {
    // Also covers a null object and a missing controller: their count is 0, so every index is
    // refused before the object is dereferenced.
    if (index >= GetAIModelCount(object)) return String();
    const AIModel* model = object->GetAIController()->GetAIInstanceAt(index)->GetModel();
    return model ? model->GetName() : String();
}

bool AIScriptAPIObject::HasAIModel(Object* object, StringView modelName) {
    return FindAIInstanceIndex(object, modelName) != kInvalidIndex;
}

bool AIScriptAPIObject::HasAIEventHandler(Object* object, StringView modelName, StringView handlerName) {
    const AIInstance* instance = FindAIInstance(object, modelName);
    u32 index = 0;
    // The model needs no null test, because an instance without one never matches a name. The
    // index is only there to receive the search result.
    return instance && instance->GetModel()->GetHandlers().SearchText(handlerName.GetText(), index);
}

String AIScriptAPIObject::GetAIState(Object* object, StringView modelName) {
    const AIInstance* instance = FindAIInstance(object, modelName);
    // -1 stands for a missing instance, so the test below returns before it dereferences the null
    // pointer. With 3 states, state 2 gives the last key, and -1 or 3 gives an empty string.
    const s32 state = instance ? instance->GetCurrentState() : -1;
    if (state < 0 || static_cast<u32>(state) >= instance->GetModel()->GetStates().GetCount()) return String();
    return instance->GetModel()->GetStates().GetKeyAt(static_cast<u32>(state));
}

AIVariable* AIScriptAPIObject::FindAIVariable(Object* object, StringView modelName, StringView variableName) {
    AIInstance* instance = FindAIInstance(object, modelName);
    u32 index = 0;
    // The name is searched in the model, and the position found there indexes the instance's own
    // variables. The two lists must therefore keep the same order. The count test covers an
    // instance that holds fewer: position 4 with only 4 variables gives null.
    if (!instance || !instance->GetModel()->GetVariables().SearchText(variableName.GetText(), index) ||
        index >= instance->GetVariables().GetCount())
        return nullptr;
    return &instance->GetVariables()[index];
}

bool AIScriptAPIObject::SetAIVariable(Object* object, StringView modelName, StringView variableName,
                                      const AIScriptValue& value) {
    AIVariable* variable = FindAIVariable(object, modelName, variableName);
    // False means either that the variable was not found or that the value could not be assigned
    // to it.
    return variable && AssignAIScriptValue(*variable, value);
}

AIScriptAPIObjectEvent::AIScriptAPIObjectEvent(Object* object, StringView eventName, Mode mode)
    : pObject(object),
      pManager(mode == kImmediate ? nullptr : CurrentMessageManager()),
      eMode(mode),
      oEventName(eventName),
      iCount(0),
      bWarned(false) {
    // Without a current game or its message manager a queued or posted event has nowhere to go, so
    // it is switched off like one without an object.
    if (eMode != kImmediate && !pManager) pObject = nullptr;
    // The event name goes in first, ahead of the values that Add pushes. An immediate event
    // instead keeps only a view of the name, so the caller's text must outlive Send.
    if (pObject && pManager) pManager->PushMessageArgument(eventName.GetText());
}

EventArgumentRules AIScriptAPIObjectEvent::GetRules() const {
    EventArgumentRules rules;
    rules.bLogErrors = true;
    rules.szPrefix = eMode == kQueued ? "object.sendEvent: " : eMode == kPosted ? "" : "object.sendEventImmediate: ";
    return rules;
}

void AIScriptAPIObjectEvent::Add(const AIScriptValue& value) {
    if (!pObject) return;
    // A manager is present only for queued and posted events. Their values are pushed at once, and
    // iCount stays 0.
    if (pManager) {
        PushEventValue(value, *pManager, GetRules());
        return;
    }
    // Refused values are dropped before the limit is checked, so they take no slot and cannot set
    // off the warning.
    if (const char* refused = RefusedEventValue(value)) {
        LogRefusedEventValue(refused, GetRules());
        return;
    }
    // Of 66 accepted values the first 64 fill slots 0 to 63, the 65th logs the warning and the
    // 66th is dropped silently. The limit also keeps the count within the u8 that Send casts it
    // to.
    if (iCount == kMaxImmediateValues) {
        if (!bWarned)
            Log::WarningF(Log::kCategoryScripting, "%sToo many event arguments (max %u) : the rest is ignored",
                          GetRules().szPrefix, kMaxImmediateValues);
        bWarned = true;
        return;
    }
    SetImmediateEventValue(aValues[iCount++], value);
}

void AIScriptAPIObjectEvent::Send(StringView modelName, float delay) {
    if (!pObject) return;
    if (eMode == kQueued) {
        pManager->SendAIMessage(pObject, modelName.GetText(), MessageManager::ObjectEvent);
    } else if (eMode == kPosted) {
        pManager->PostAIMessage(pObject, modelName.GetText(), MessageManager::ObjectEvent, delay);
    } else if (AIInstance* instance = AIScriptAPIObject::FindAIInstance(pObject, AIScriptAPIShortModelName(modelName))) {
        // Runs now, nested in the caller; the caller's handles stay valid.
        instance->CallHandler(oEventName.GetText(), static_cast<u8>(iCount), aValues);
    }
    // The event is spent: a later Add or a second Send returns at its first test.
    pObject = nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
