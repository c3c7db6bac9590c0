// The ordered AI instances of one scene object or user, at most one per model: adding and removing
// models, the frame walk, activation, and the AI controller record inside object records.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class AIInstance;
class AIModel;
class File;
class GamePlayer;
class Object;

class AIController {
public:
    // The record version written.
    static constexpr u8 kRecordVersion = 3;
    // At most this many instances are recorded.
    static constexpr u32 kMaxRecordedInstances = 255;

    AIController() : pOwnerObject(nullptr), pOwnerUser(nullptr) {}
    // Destroys every instance in list order; no script runs.
    ~AIController();
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    Object* GetOwnerObject() const { return pOwnerObject; }
    void SetOwnerObject(Object* object) { pOwnerObject = object; }
    GamePlayer* GetOwnerUser() const { return pOwnerUser; }
    void SetOwnerUser(GamePlayer* user) { pOwnerUser = user; }

    u32 GetAIInstanceCount() const { return aInstances.GetCount(); }
    AIInstance* GetAIInstanceAt(u32 index) const { return aInstances[index]; }
    // The instance running that model, null when there is none.
    AIInstance* GetAIInstance(const AIModel* model) const;

    // A new instance of the model at the end of the list (enabled, not initialised, no state);
    // null for a null model, a model that has an instance here already, or no memory.
    AIInstance* AddAIInstance(AIModel* model);
    // Destroys the instance at index (later ones move down); an index past the end does nothing.
    void RemoveAIInstanceAt(u32 index);
    void RemoveAIInstance(const AIModel* model);
    void RemoveAllAIInstances();

    // Runs every enabled instance in list order, re-reading the count after each: instances added
    // during the walk run too. The AND of their results (true when none runs).
    bool RunOneFrame(float dt);
    // Reinit of every instance, enabled or not; true when all succeed.
    bool Reinit();
    // Forwarded to the enabled instances in list order.
    void OnObjectActivate();
    void OnObjectDeactivate();

    // The controller record: a section holding the version, the count and per instance the
    // model's name and a section with the instance record. Load expects an empty controller;
    // models that cannot be had are left out.
    bool Load(File& file);
    bool Save(File& file) const;
    // Appends the models (type AI model or all types) and what the models refer to.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly) const;
    void InvalidateObjectReferences(const Object* object);
    // Replaces the instances by new ones of the source's models with copies of its initial
    // values; false for null (then left empty).
    bool Copy(const AIController* source);

private:
    Array<AIInstance*, Memory::kCategoryAI> aInstances;
    Object* pOwnerObject;
    GamePlayer* pOwnerUser;
};

}  // namespace EngineCore
}  // namespace Velmora
