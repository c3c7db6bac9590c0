// Game: the objects it makes at run time. Their IDs (the runtime bit set, handed out from
// 0x80000008 upwards), creation with the group members numbered after the group, deferred and
// immediate destruction, lookup by scene and ID, and the audio listener object.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kIDInUse = "Could not create a runtime object : ID already in use...";

bool IsRuntimeID(u32 id) { return (id & Object::kRuntimeIDFlag) != 0; }

// The members of a group, each with a reference taken: destroying one may change the group's list.
void TakeMembers(const Object* object, Array<Object*, Memory::kCategoryObjects>& members) {
    const ObjectGroupAttributes* group = object->GetGroupAttributes();
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i) {
        Object* member = group->GetSubObjectAt(i);
        member->AddRef();
        members.Add(member);
    }
}
}  // namespace

Object* Game::CreateRuntimeObject(ObjectModel* model, u32 id) {
    if (id == Object::kRuntimeIDFlag) {
        id = iNextRuntimeObjectID++;
    } else if (!IsRuntimeID(id)) {
        Log::Warning(Log::kCategoryDebug, "Trying to create a runtime object without the ID runtime flag... ignored");
        return nullptr;
    } else if (id + 1 > iNextRuntimeObjectID) {
        iNextRuntimeObjectID = id + 1;
    }
    ObjectFactory* factory = Object::GetFactory();
    // Without a model the factory makes a bare object.
    Object* object = factory ? factory->CreateObject(model, id) : nullptr;
    if (!object) {
        Log::Warning(Log::kCategoryDebug, "Could not create a runtime object : model not found or object pool is full...");
        return nullptr;
    }
    if (!AddRuntimeObjectRecursive(id, object)) {
        Log::Warning(Log::kCategoryDebug, kIDInUse);
        object->Release();
        return nullptr;
    }
    object->Release();
    return object;
}

bool Game::AddRuntimeObjectRecursive(u32 id, Object* object) {
    u32 index;
    if (hRuntimeObjects.SearchIndex(id, index) && !hRuntimeObjects.GetValueAt(index)) {
        // The entry of an object destroyed in the pass under way: the ID is free again.
        hRuntimeObjects.GetValueAt(index) = object;
    } else if (!hRuntimeObjects.Add(id, object)) {
        Log::Warning(Log::kCategoryDebug, kIDInUse);
        return false;
    }
    object->AddRef();
    const ObjectGroupAttributes* group = object->GetGroupAttributes();
    if (!group || !(object->GetType() & Object::kTypeGroup)) return true;
    for (u32 i = 0; i < group->GetSubObjectCount(); ++i) {
        Object* member = group->GetSubObjectAt(i);
        const u32 memberID = iNextRuntimeObjectID++;
        member->SetID(memberID);
        if (!AddRuntimeObjectRecursive(memberID, member)) return false;
    }
    return true;
}

bool Game::DestroyRuntimeObject(u32 id, bool deferred, bool withMembers) {
    if (!IsRuntimeID(id)) {
        Log::Warning(Log::kCategoryDebug, "Trying to delete a non-runtime object... ignored");
        return false;
    }
    u32 index;
    // An entry holding null is an object destroyed while all of them go.
    if (!hRuntimeObjects.SearchIndex(id, index) || !hRuntimeObjects.GetValueAt(index)) return deferred;
    if (!deferred) {
        DestroyRuntimeObjectAt(index, withMembers, false);
        return true;
    }
    Object* object = hRuntimeObjects.GetValueAt(index);
    if ((object->GetType() & Object::kTypeGroup) && object->GetGroupAttributes()) {
        if (withMembers) {
            Array<Object*, Memory::kCategoryObjects> members;
            TakeMembers(object, members);
            for (u32 i = 0; i < members.GetCount(); ++i) {
                DestroyRuntimeObject(members[i]->GetID(), true, true);
                members[i]->Release();
            }
        }
        object->GetGroupAttributes()->RemoveAllSubObjects(true);
        object->DestroyAttributes(Object::kTypeGroup, true);
    }
    object->SetState(object->GetState() | Object::kStateBeingDestroyed);
    aRuntimeObjectsToDestroy.Add(id);
    InvalidateObjectReferences(object);
    return true;
}

void Game::DestroyRuntimeObjectAt(u32 index, bool withMembers, bool tombstone, RuntimeObjectRemovals* removals) {
    // The table's reference is ours from here on.
    Object* object = hRuntimeObjects.GetValueAt(index);
    const bool isGroup = (object->GetType() & Object::kTypeGroup) && object->GetGroupAttributes();
    Scene* scene = object->GetScene();
    if (tombstone)
        hRuntimeObjects.GetValueAt(index) = nullptr;
    else
        hRuntimeObjects.RemoveAt(index);
    if (object->GetState() & Object::kStateActive) {
        object->SetState(object->GetState() & ~static_cast<u32>(Object::kStateActive));
        object->OnDeactivate();
    }
    if (isGroup && object->GetGroupAttributes()) {
        if (withMembers) {
            Array<Object*, Memory::kCategoryObjects> members;
            TakeMembers(object, members);
            for (u32 i = 0; i < members.GetCount(); ++i) {
                DestroyRuntimeObject(members[i]->GetID(), false, true);
                members[i]->Release();
            }
        } else {
            object->GetGroupAttributes()->RemoveAllSubObjects(true);
        }
    }
    InvalidateObjectReferences(object);
    if (removals && removals->aObjects.Add(object) != kInvalidIndex) {
        if (removals->aScenes.Add(scene && object->GetScene() == scene ? scene : nullptr) != kInvalidIndex) {
            // Still in its scene for the rest of the pass, but no longer found by scripts.
            object->SetState(object->GetState() | Object::kStateBeingDestroyed);
            if (scene) scene->AddRef();
            return;
        }
        removals->aObjects.RemoveAt(removals->aObjects.GetCount() - 1);
    }
    if (scene && object->GetScene() == scene) scene->RemoveObject(object, false);
    object->Release();
}

void Game::FinishRuntimeObjectRemovals(RuntimeObjectRemovals& removals) {
    const u32 count = removals.aObjects.GetCount();
    // One batch per scene, the scenes in the order they first come; an object that left its scene
    // meanwhile stays out.
    Array<Scene*, Memory::kCategoryObjects> scenes;
    for (Scene* scene : removals.aScenes) {
        if (scene) scenes.AddIfNotPresent(scene);
    }
    Array<Object*, Memory::kCategoryObjects> batch;
    for (Scene* scene : scenes) {
        batch.RemoveAll(false);
        for (u32 i = 0; i < count; ++i) {
            if (removals.aScenes[i] == scene && removals.aObjects[i]->GetScene() == scene)
                batch.Add(removals.aObjects[i]);
        }
        scene->RemoveObjects(batch.GetCount(), batch.GetItems());
    }
    for (u32 i = 0; i < count; ++i) {
        Object* object = removals.aObjects[i];
        Scene* scene = removals.aScenes[i];
        // What a list short of memory left behind goes on its own.
        if (scene && object->GetScene() == scene) scene->RemoveObject(object, false);
        object->Release();
        if (scene) scene->Release();
    }
    removals.aObjects.RemoveAll(false);
    removals.aScenes.RemoveAll(false);
}

void Game::DestroyAllRuntimeObjects() {
    // One walk in table order: a destroyed entry keeps its place, holding null, until the table is
    // compacted, so no destruction shifts the rest of the table; the objects leave their scenes
    // together at the end of each walk. Each object goes after the outermost runtime group holding
    // it, which lets its members go without them.
    RuntimeObjectRemovals removals;
    while (hRuntimeObjects.GetCount() != 0) {
        for (u32 i = 0; i < hRuntimeObjects.GetCount();) {
            Object* object = hRuntimeObjects.GetValueAt(i);
            if (!object) {
                ++i;
                continue;
            }
            while (object->GetParent() && IsRuntimeID(object->GetParent()->GetID())) object = object->GetParent();
            u32 index;
            if (hRuntimeObjects.SearchIndex(object->GetID(), index) && hRuntimeObjects.GetValueAt(index) == object) {
                DestroyRuntimeObjectAt(index, false, true, &removals);
            } else {
                // The top of the chain is not a table entry: let this entry go.
                Object* entry = hRuntimeObjects.GetValueAt(i);
                hRuntimeObjects.GetValueAt(i) = nullptr;
                entry->Release();
            }
        }
        FinishRuntimeObjectRemovals(removals);
        RemoveRuntimeObjectTombstones();
    }
    // Every object is gone: queued IDs would name the objects of the next run.
    aRuntimeObjectsToDestroy.RemoveAll(true);
    iNextRuntimeObjectID = kFirstAutomaticRuntimeObjectID;
}

void Game::RemoveRuntimeObjectTombstones() {
    Array<u32, Memory::kCategoryMisc> emptied;
    for (u32 i = 0; i < hRuntimeObjects.GetCount(); ++i) {
        if (!hRuntimeObjects.GetValueAt(i)) emptied.Add(hRuntimeObjects.GetKeyAt(i));
    }
    hRuntimeObjects.RemoveMany(emptied.GetCount(), emptied.GetItems());
    // What the batch could not take for want of memory goes one at a time.
    for (u32 i = hRuntimeObjects.GetCount(); i-- > 0;) {
        if (!hRuntimeObjects.GetValueAt(i)) hRuntimeObjects.RemoveAt(i);
    }
}

void Game::DestroyQueuedRuntimeObjects() {
    if (aRuntimeObjectsToDestroy.GetCount() == 0) return;
    // Each ID leaves the queue before its object goes, so IDs queued while it goes stay queued.
    // The entries are left holding null and the objects leave their scenes at the end, so that
    // the tables are compacted once for the whole queue, in whatever order it was filled.
    RuntimeObjectRemovals removals;
    while (aRuntimeObjectsToDestroy.GetCount() != 0) {
        const u32 last = aRuntimeObjectsToDestroy.GetCount() - 1;
        const u32 id = aRuntimeObjectsToDestroy[last];
        aRuntimeObjectsToDestroy.RemoveAt(last);
        u32 index;
        if (IsRuntimeID(id) && hRuntimeObjects.SearchIndex(id, index) && hRuntimeObjects.GetValueAt(index))
            DestroyRuntimeObjectAt(index, true, true, &removals);
        else
            DestroyRuntimeObject(id, false, true);
    }
    FinishRuntimeObjectRemovals(removals);
    RemoveRuntimeObjectTombstones();
}

void Game::AdjustNextValidRuntimeObjectID() {
    u32 next = kFirstAutomaticRuntimeObjectID;
    for (u32 i = 0; i < hRuntimeObjects.GetCount(); ++i) {
        const u32 id = hRuntimeObjects.GetKeyAt(i);
        if (id + 1 > next) next = id + 1;
    }
    for (u32 i = 0; i < aRuntimeObjectsToDestroy.GetCount(); ++i) {
        if (aRuntimeObjectsToDestroy[i] + 1 > next) next = aRuntimeObjectsToDestroy[i] + 1;
    }
    iNextRuntimeObjectID = next;
}

void Game::InvalidateObjectReferences(Object* object) {
    if (pMessageManager) pMessageManager->InvalidateObjectReferences(object);
    for (u32 i = 0; i < hPlayers.GetCount(); ++i) {
        if (GamePlayer* user = hPlayers.GetValueAt(i)) user->InvalidateObjectReferences(object);
    }
}

Object* Game::GetObject(u32 objectID, u32 sceneID) const {
    u32 index;
    if (sceneID == 0) return hRuntimeObjects.SearchIndex(objectID, index) ? hRuntimeObjects.GetValueAt(index) : nullptr;
    const SceneRef* reference = GetReferencedScene(sceneID);
    const Scene* scene = reference ? reference->pScene : nullptr;
    if (!scene || !(scene->GetFlags() & Scene::kFlagLoaded)) return nullptr;
    return scene->GetObject(objectID);
}

Object* Game::FindObjectForScripts(u32 sceneID, u32 objectID, void* game) {
    Object* object = static_cast<const Game*>(game)->GetObject(objectID, sceneID);
    return object && !(object->GetState() & Object::kStateBeingDestroyed) ? object : nullptr;
}

bool Game::SetGlobalAudioListenerObject(Object* object) {
    if (object == pGlobalAudioListener) return true;
    if (pGlobalAudioListener) pGlobalAudioListener->Release();
    pGlobalAudioListener = object;
    if (object) object->AddRef();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
