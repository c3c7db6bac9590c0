// The "scene" package's name, users, tags, runtime objects, object list, pause, activation zones
// and sectors.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Gives scripts read and edit access to one scene: its players, tagged objects, runtime objects,
// pause state, activation zones and sectors. Nothing is stored here; a call checks its arguments
// and then goes to the Scene, or to the current game where players or runtime objects are
// involved. A lookup that fails gives a null object handle, an empty string, zero or false instead
// of an error. Runtime objects are made by the game first and join the scene only once they exist,
// and on destruction their tag and parent group are dealt with before the game destroys them.
Game* CurrentGame() { return Kernel::GetInstance()->GetCurrentGame(); }

// The kind is kHandleObject even for a null pointer, so "no object" is told by the pointer alone.
AIScriptAPIHandleResult ObjectHandle(Object* object) { return {AIStack::kHandleObject, object}; }

// Adds a runtime object the game made to the scene and gives its handle.
AIScriptAPIHandleResult AddToScene(Scene* scene, Object* object) {
    // A failed creation passes straight through as a null handle, so callers can hand over the
    // game's result unchecked.
    if (!object) return ObjectHandle(nullptr);
    scene->AddObject(object);
    return ObjectHandle(object);
}

// Takes the object out of its parent group; the parent stops being a group once it is empty.
void LeaveParentGroup(Object* object) {
    Object* parent = object->GetParent();
    if (!parent) return;
    // This reference keeps the parent valid until the Release below, whatever references go when
    // its child or its group attributes are removed.
    parent->AddRef();
    if (ObjectGroupAttributes* group = parent->GetGroupAttributes()) {
        group->RemoveSubObject(object, false);
        // The count is read after the removal: a group of two still has one member and stays a
        // group, while a group of one drops to zero and loses its attributes. The group pointer
        // must not be used after this.
        if (group->GetSubObjectCount() == 0) parent->DestroyAttributes(Object::kTypeGroup, true);
    }
    parent->Release();
}
}  // namespace

String AIScriptAPIScene::GetName(Scene* scene) { return scene ? scene->GetName() : String(); }

u32 AIScriptAPIScene::GetUserCount(Scene* scene) { return scene ? scene->GetPlayerCount() : 0; }

// The index counts within this scene's players, not the game's; the scene's entry is then looked
// up in the game, so both must exist. With two players, indices 0 and 1 are valid and 2 gives
// null.
GamePlayer* AIScriptAPIScene::GetUserAt(Scene* scene, u32 index) {
    Game* game = CurrentGame();
    if (!scene || !game || index >= scene->GetPlayerCount()) return nullptr;
    return game->GetPlayer(scene->GetPlayerAt(index));
}

u32 AIScriptAPIScene::GetTaggedObjectCount(Scene* scene) { return scene ? scene->GetObjectTagCount() : 0; }

AIScriptAPIHandleResult AIScriptAPIScene::GetTaggedObjectAt(Scene* scene, u32 index) {
    // The index is unsigned, so this one comparison covers the whole invalid range; a -1 converted
    // to u32 is 4294967295 and is refused too.
    if (!scene || index >= scene->GetObjectTagCount()) return ObjectHandle(nullptr);
    return ObjectHandle(scene->GetTaggedObjectAt(index));
}

String AIScriptAPIScene::GetTaggedObjectTagAt(Scene* scene, u32 index) {
    if (!scene || index >= scene->GetObjectTagCount()) return String();
    return scene->GetObjectTagAt(index);
}

AIScriptAPIHandleResult AIScriptAPIScene::GetTaggedObject(Scene* scene, StringView tag) {
    return ObjectHandle(scene ? scene->GetTaggedObject(String(tag.GetText())) : nullptr);
}

String AIScriptAPIScene::GetObjectTag(Scene* scene, Object* object) {
    // An object that belongs to another scene reads as untagged, and the null pointer for a
    // missing tag becomes an empty string below.
    const String* tag = scene && object && object->GetScene() == scene ? scene->GetObjectTag(object) : nullptr;
    return tag ? *tag : String();
}

// An empty tag means removal, which returns true even when the object had no tag. Entries are
// added by object identifier but removed by tag name, so removal has to look the name up first.
bool AIScriptAPIScene::SetObjectTag(Scene* scene, Object* object, StringView tag) {
    if (!scene || !object || object->GetScene() != scene) return false;
    if (!tag.IsEmpty()) return scene->AddObjectTag(String(tag.GetText()), object->GetID());
    // The tag table's copy goes with the entry: remove through a copy of the name.
    if (const String* own = scene->GetObjectTag(object)) scene->RemoveObjectTag(String(*own));
    return true;
}

AIScriptAPIHandleResult AIScriptAPIScene::CreateRuntimeObject(Scene* scene, StringView modelName) {
    Game* game = CurrentGame();
    if (!scene || !game) return ObjectHandle(nullptr);
    if (modelName.IsEmpty()) {
        Object* object = game->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
        // The object made without a model is switched to visible here; the flag is ORed in so that
        // its other flags stay as they were.
        if (object) object->SetFlags(object->GetFlags() | Object::kFlagVisible);
        return AddToScene(scene, object);
    }
    ObjectModelFactory* models = Kernel::GetInstance()->GetObjectModelFactory();
    // A missing factory is treated like a model that cannot be found, and both end in a null
    // handle.
    ObjectModel* model = models ? models->GetObjectModel(AIScriptAPIRunningResourceName(modelName), String()) : nullptr;
    if (!model) return ObjectHandle(nullptr);
    Object* object = game->CreateRuntimeObject(model, Object::kRuntimeIDFlag);
    // The model reference obtained above is dropped only after the object has been created from
    // it, and before the result is tested, so a failed creation releases it as well.
    model->Release();
    return AddToScene(scene, object);
}

void AIScriptAPIScene::DestroyRuntimeObject(Scene* scene, Object* object) {
    Game* game = CurrentGame();
    // Only identifiers carrying the runtime flag get through, so a script cannot destroy the
    // scene's other objects by this route.
    if (!scene || !object || !game || !(object->GetID() & Object::kRuntimeIDFlag)) return;
    if (const String* tag = scene->GetObjectTag(object)) scene->RemoveObjectTag(String(*tag));
    // This has to come before the destruction, while the object can still name its parent and be
    // taken out of the parent's list.
    LeaveParentGroup(object);
    game->DestroyRuntimeObject(object->GetID(), true, true);
}

// An empty runtime object is created as the target, the group is combined into it, and only a
// successful result is added to the scene.
AIScriptAPIHandleResult AIScriptAPIScene::CombineRuntimeObjectsGroup(Scene* scene, Object* group) {
    Game* game = CurrentGame();
    if (!scene || !group || !game) return ObjectHandle(nullptr);
    Object* combined = game->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
    if (!combined) return ObjectHandle(nullptr);
    if (!Object::CombineObjectsGroup(group, combined, String(), true)) {
        // The target has not joined the scene yet, so undoing a failed combine only takes the
        // game's destroy call.
        game->DestroyRuntimeObject(combined->GetID(), false, true);
        return ObjectHandle(nullptr);
    }
    return AddToScene(scene, combined);
}

u32 AIScriptAPIScene::GetObjectCount(Scene* scene) { return scene ? scene->GetObjectCount() : 0; }

AIScriptAPIHandleResult AIScriptAPIScene::GetObjectAt(Scene* scene, u32 index) {
    return ObjectHandle(scene && index < scene->GetObjectCount() ? scene->GetObjectAt(index) : nullptr);
}

void AIScriptAPIScene::SetPaused(Scene* scene, bool paused) {
    if (scene) scene->SetPaused(paused);
}

bool AIScriptAPIScene::IsPaused(Scene* scene) { return scene && scene->IsPaused(); }

bool AIScriptAPIScene::CreateActivationZone(Scene* scene, StringView name, float minX, float minY, float minZ,
                                            float maxX, float maxY, float maxZ) {
    // The six numbers form the minimum corner followed by the maximum corner; a null scene gives
    // false without calling anything.
    return scene &&
           scene->CreateActivationZone(String(name.GetText()), Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ));
}

void AIScriptAPIScene::SetActivationZoneExtents(Scene* scene, StringView name, float minX, float minY, float minZ,
                                                float maxX, float maxY, float maxZ) {
    if (!scene) return;
    const String zone(name.GetText());
    // The corners are written by two separate calls, so the minimum is already new while the
    // maximum is still the old one.
    scene->SetActivationZoneMin(zone, Vector3(minX, minY, minZ));
    scene->SetActivationZoneMax(zone, Vector3(maxX, maxY, maxZ));
}

void AIScriptAPIScene::EnableActivationZone(Scene* scene, StringView name, bool enable) {
    if (scene) scene->SetActivationZoneEnabled(String(name.GetText()), enable);
}

bool AIScriptAPIScene::IsActivationZoneEnabled(Scene* scene, StringView name) {
    return scene && scene->GetActivationZoneEnabled(String(name.GetText()));
}

void AIScriptAPIScene::DestroyActivationZone(Scene* scene, StringView name) {
    if (scene) scene->DestroyActivationZone(String(name.GetText()));
}

void AIScriptAPIScene::DestroyAllActivationZones(Scene* scene) {
    if (scene) scene->DestroyAllActivationZones();
}

u32 AIScriptAPIScene::GetActivationZoneCount(Scene* scene) { return scene ? scene->GetActivationZoneCount() : 0; }

// The output string is written only when the result is true; on false the caller's string keeps
// its old content.
bool AIScriptAPIScene::GetActivationZoneNameAt(Scene* scene, u32 index, String& name) {
    if (!scene || index >= scene->GetActivationZoneCount()) return false;
    name = scene->GetActivationZoneNameAt(index);
    return true;
}

void AIScriptAPIScene::Sectorize(Scene* scene) {
    // A null scene and a scene without a sector manager both fall through to doing nothing.
    if (SceneSectorManager* sectors = scene ? scene->GetSectorManager() : nullptr) sectors->Sectorize();
}

}  // namespace EngineCore
}  // namespace Velmora
