// AIController: the instance list, the frame walk, activation, copies and resource searches. The
// record is in AIControllerRecord.cpp.
#include "EngineCore/HighLevel/AI/AIController.h"

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kAIControllerSourcePath = "EngineCore/HighLevel/AI/AIController";
}  // namespace

// The controller owns its instances, so they are freed with it.
AIController::~AIController() { RemoveAllAIInstances(); }

// The first match is enough, since AddAIInstance refuses a second instance of the same model.
AIInstance* AIController::GetAIInstance(const AIModel* model) const {
    for (AIInstance* instance : aInstances) {
        if (instance->GetModel() == model) return instance;
    }
    return nullptr;
}

// Returns null for a null model, for a model that already has an instance, and when memory runs
// out. The controller keeps ownership of the instance it returns.
AIInstance* AIController::AddAIInstance(AIModel* model) {
    if (!model || GetAIInstance(model)) return nullptr;
    AIInstance* instance = nullptr;
    if (!Alloc(instance, true, kAIControllerSourcePath, __LINE__, Memory::kCategoryAI)) return nullptr;
    instance->SetModel(model);
    instance->SetOwnerObject(pOwnerObject);
    instance->SetOwnerUser(pOwnerUser);
    // A new instance starts without a state; its first frame enters the initial state.
    instance->SetCurrentState(-1);
    // The instance joins the list only once it is set up. If the list cannot take it, nothing else
    // would own it, so it is freed here.
    if (aInstances.Add(instance) == kInvalidIndex) {
        Free(instance);
        return nullptr;
    }
    return instance;
}

void AIController::RemoveAIInstanceAt(u32 index) {
    if (index >= aInstances.GetCount()) return;
    AIInstance* instance = aInstances[index];
    // Removed from the list before being freed, so the list does not hold a dangling pointer while
    // Free runs.
    aInstances.RemoveAt(index);
    Free(instance);
}

void AIController::RemoveAIInstance(const AIModel* model) {
    for (u32 i = 0; i < aInstances.GetCount(); ++i) {
        if (aInstances[i]->GetModel() == model) {
            RemoveAIInstanceAt(i);
            return;
        }
    }
}

void AIController::RemoveAllAIInstances() {
    for (AIInstance*& instance : aInstances) Free(instance);
    aInstances.RemoveAll(true, true);
}

// Disabled instances are skipped. One that fails does not stop the others; it only turns the
// result false.
bool AIController::RunOneFrame(float) {
    bool result = true;
    // Scripts may add or remove instances during the walk: the count is read at every step.
    for (u32 i = 0; i < aInstances.GetCount(); ++i) {
        AIInstance* instance = aInstances[i];
        if (instance->IsEnabled() && !instance->RunOneFrame()) result = false;
    }
    return result;
}

// Unlike the frame walk, this also reaches disabled instances.
bool AIController::Reinit() {
    bool result = true;
    for (u32 i = 0; i < aInstances.GetCount(); ++i) {
        if (!aInstances[i]->Reinit()) result = false;
    }
    return result;
}

// Only enabled instances are told; one enabled later does not get this activation afterwards from
// here.
void AIController::OnObjectActivate() {
    for (u32 i = 0; i < aInstances.GetCount(); ++i) {
        if (aInstances[i]->IsEnabled()) aInstances[i]->OnObjectActivate();
    }
}

void AIController::OnObjectDeactivate() {
    for (u32 i = 0; i < aInstances.GetCount(); ++i) {
        if (aInstances[i]->IsEnabled()) aInstances[i]->OnObjectDeactivate();
    }
}

// Does not stop at the first hit, because the purpose is to fill resources from each instance's
// model. The result tells whether any of those calls reported something.
bool AIController::SearchReferencedResources(Resource::Type type, ResourceRefList& resources,
                                             bool modifiedOnly) const {
    bool found = false;
    for (const AIInstance* instance : aInstances) {
        const AIModel* model = instance->GetModel();
        if (!model) continue;
        // The model itself is offered only when AI models or all types are wanted. Its own
        // references are searched below whatever the type.
        if ((type == Resource::kTypeAIModel || type == Resource::kTypeAll) && model->AddReferenceTo(resources, modifiedOnly))
            found = true;
        if (model->SearchReferencedResources(type, resources, modifiedOnly, false)) found = true;
    }
    return found;
}

// Disabled instances are included, since they too may still refer to the object.
void AIController::InvalidateObjectReferences(const Object* object) {
    for (AIInstance* instance : aInstances) instance->InvalidateObjectReferences(object);
}

bool AIController::Copy(const AIController* source) {
    // Must come before the removal below: copying a controller onto itself would otherwise free
    // the very instances to be copied.
    if (source == this) return true;
    RemoveAllAIInstances();
    // A null source therefore leaves this controller empty and answers false.
    if (!source) return false;
    for (const AIInstance* from : source->aInstances) {
        // Going through AddAIInstance gives each copy this controller's owner object and user
        // before its contents are copied. A source instance that yields null, for want of a model
        // or memory, is left out and the result is still true.
        AIInstance* instance = AddAIInstance(from->GetModel());
        if (instance) instance->Copy(from);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
