// Scene object registry: IDs, adding and removing objects with their group members, the users in
// the scene, the hierarchy copy helpers and the sensor ordering (the tags: SceneObjectTags.cpp).
#include <cstring>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

void Scene::ComputeNextValidObjectID() {
    iNextObjectID = 1;
    for (u32 i = 0; i < oObjects.GetCount(); ++i) {
        const u32 id = oObjects.GetKeyAt(i);
        if (id >= iNextObjectID) iNextObjectID = id + 1;
    }
}

Object* Scene::GetObject(u32 id) const {
    u32 index;
    return oObjects.SearchIndex(id, index) ? oObjects.GetValueAt(index) : nullptr;
}

bool Scene::AddObject(Object* object, bool generateID) {
    // An object registered here or in another scene is refused: that registration holds its
    // scene link and its place in the caches.
    if (!object || object->GetScene()) return false;
    const u32 id = generateID ? GenerateValidObjectID() : object->GetID();
    if (id == 0) {
        Log::Warning(Log::kCategoryNone, "Skipping object with invalid ID");
        return false;
    }
    if (!oObjects.Add(id, object)) return false;
    object->SetID(id);
    object->SetScene(this);
    object->GetTransform().Invalidate();
    AddFastAccessCacheForObject(object);

    const ObjectGroupAttributes* group = object->GetGroupAttributes();
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i) {
        if (!AddObject(group->GetSubObjectAt(i), generateID)) {
            Log::Warning(Log::kCategoryNone, "Could not add group object sub objects");
            return false;
        }
    }
    // A run-time object shows its animated pose at once.
    AnimController* animation = object->GetAnimController();
    if ((id & kRuntimeIDBit) && animation) animation->RunOneFrame(0.0f, nullptr, true);
    object->Update(true);
    if ((object->GetFlags() & Object::kFlagDistanceClipping) && pActiveCamera)
        object->UpdateDistanceClipping(ComputeActiveCameraDistance(object), kHardUpdateTimeStep);
    return true;
}

Object* Scene::CreateObject(u32 type) {
    ObjectFactory* factory = Object::GetFactory();
    Object* object = factory ? factory->CreateObject(type, 0) : nullptr;
    if (object && AddObject(object)) object->Release();
    return object;
}

bool Scene::AddGroupObjectSubObjects(Object* group, bool generateID) {
    const ObjectGroupAttributes* attributes = group ? group->GetGroupAttributes() : nullptr;
    for (u32 i = 0; attributes && i < attributes->GetSubObjectCount(); ++i) {
        if (!AddObject(attributes->GetSubObjectAt(i), generateID)) return false;
    }
    return true;
}

bool Scene::IsRegistered(const Object* object) const {
    u32 index;
    // The ID alone is not enough: an object of another scene may carry an ID registered here.
    return oObjects.SearchIndex(object->GetID(), index) && oObjects.GetValueAt(index) == object;
}

bool Scene::ListObjectsForRemoval(Object* object, bool recursive, RemovalList& list) {
    if (!IsRegistered(object)) {
        Log::WarningF(Log::kCategoryNone, "Trying to remove an object which is not in the scene (ID:%x)",
                      object->GetID());
        return false;
    }
    const ObjectGroupAttributes* group = object->GetGroupAttributes();
    for (u32 i = 0; recursive && group && i < group->GetSubObjectCount(); ++i) {
        if (!ListObjectsForRemoval(group->GetSubObjectAt(i), true, list) && list.bOutOfMemory) return false;
    }
    if (list.aObjects.Add(object) == kInvalidIndex || list.aIDs.Add(object->GetID()) == kInvalidIndex) {
        list.bOutOfMemory = true;
        return false;
    }
    return true;
}

bool Scene::RemoveListedObjects(RemovalList& list, bool keepMembers) {
    if (list.bOutOfMemory) {
        Log::Warning(Log::kCategoryNone, "Not enough memory to remove objects from the scene");
        return false;
    }
    RemoveObjectTags(list.aObjects);
    // Before any object can go with its scene link.
    if (pDynamicsManager) pDynamicsManager->ForgetObjects(list.aObjects.GetCount(), list.aObjects.GetItems());
    // One pass over the registry and each set for the whole list, rather than a tail move per object.
    oObjects.RemoveMany(list.aIDs.GetCount(), list.aIDs.GetItems());
    RemoveFastAccessCacheForObjects(list.aObjects.GetCount(), list.aObjects.GetItems());
    // Members come before their group, so that a group leaves the scene after them.
    for (Object* object : list.aObjects) {
        ObjectGroupAttributes* group = object->GetGroupAttributes();
        if (group && keepMembers) group->RemoveAllSubObjects(true);
        object->SetScene(nullptr);
    }
    return true;
}

bool Scene::RemoveObject(Object* object, bool recursive) {
    if (!object) return false;
    RemovalList list;
    if (!ListObjectsForRemoval(object, recursive, list) && !list.bOutOfMemory) return false;
    return RemoveListedObjects(list, !recursive);
}

bool Scene::RemoveObjects(u32 count, Object* const* objects) {
    RemovalList list;
    bool listed = true;
    for (u32 i = 0; i < count && !list.bOutOfMemory; ++i) {
        if (!ListObjectsForRemoval(objects[i], false, list)) listed = false;
    }
    if (!list.bOutOfMemory) return RemoveListedObjects(list, true) && listed;
    // Without room for the list, one at a time.
    for (u32 i = 0; i < count; ++i) {
        if (IsRegistered(objects[i])) RemoveObject(objects[i], false);
    }
    return false;
}

bool Scene::RemoveAllObjects() {
    // No particle update may still run on the emitters of the objects about to go.
    if (GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater()) updater->Flush();
    if (pDynamicsManager) pDynamicsManager->ForgetOtherObjects();
    for (u32 i = 0; i < oObjects.GetCount(); ++i) oObjects.GetValueAt(i)->SetScene(nullptr);
    oObjects.RemoveAll(true);
    // The sets would otherwise keep addresses of objects that are gone.
    ClearFastAccessCacheForObject();
    RemoveAllObjectTags();
    SetActiveCamera(nullptr);
    iNextObjectID = 1;
    return true;
}

bool Scene::IsTemporary(const Object* object) {
    return (object->GetFlags() & Object::kFlagTemporary) || (object->GetID() & kRuntimeIDBit);
}

bool Scene::RemoveAllTemporaryObjects() {
    RemovalList list;
    for (u32 i = 0; i < oObjects.GetCount() && !list.bOutOfMemory; ++i) {
        Object* object = oObjects.GetValueAt(i);
        if (!(object->GetFlags() & Object::kFlagHasParent) && IsTemporary(object))
            ListObjectsForRemoval(object, true, list);
    }
    return RemoveListedObjects(list, false);
}

void Scene::AddPlayer(u32 userID) { oPlayers.Add(userID, userID); }

bool Scene::HasPlayer(u32 userID) const {
    u32 index;
    return oPlayers.SearchIndex(userID, index);
}

namespace {
// Calls visit on (source, target), then on the pairs of sub-objects at the same positions, down
// both hierarchies; the longer list's extra members are left alone.
template <typename Visit>
void WalkHierarchiesInStep(const Object* source, Object* target, Visit visit) {
    visit(source, target);
    const ObjectGroupAttributes* sourceGroup = source->GetGroupAttributes();
    const ObjectGroupAttributes* targetGroup = target->GetGroupAttributes();
    if (!sourceGroup || !targetGroup) return;
    const u32 count = sourceGroup->GetSubObjectCount() < targetGroup->GetSubObjectCount()
                          ? sourceGroup->GetSubObjectCount()
                          : targetGroup->GetSubObjectCount();
    for (u32 i = 0; i < count; ++i) {
        const Object* sourceChild = sourceGroup->GetSubObjectAt(i);
        Object* targetChild = targetGroup->GetSubObjectAt(i);
        if (sourceChild && targetChild) WalkHierarchiesInStep(sourceChild, targetChild, visit);
    }
}
}  // namespace

void Scene::CopyRecursivelyObjectHierarchyIDs(const Object* source, Object* target) {
    WalkHierarchiesInStep(source, target, [](const Object* from, Object* to) { to->SetID(from->GetID()); });
}

void Scene::CopyRecursivelyObjectHierarchyTags(const Object* source, Object* target) {
    // A hierarchy's members are registered in their group's scene.
    Scene* scene = target->GetScene();
    if (!scene) return;
    ObjectTagList tags;
    scene->ListHierarchyTags(source, target, tags);
    scene->AddObjectTags(tags);
}

namespace {
// A new buffer with the source's format, usage and vertices; null when it cannot be made or filled.
GFXVertexBuffer* DuplicateVB(GFXVertexBuffer* source) {
    GFXVertexBuffer* copy = nullptr;
    if (!GFXVertexBuffer::Create(static_cast<GFXVertexBuffer::VertexFormat>(source->GetVertexFormat()),
                                 static_cast<GFXVertexBuffer::Usage>(source->GetUsage()), 0, source->GetVertexCount(),
                                 &copy)) {
        if (copy) copy->Release();
        return nullptr;
    }
    if (!source->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        copy->Release();
        return nullptr;
    }
    const bool locked = copy->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    if (locked)
        std::memcpy(copy->GetLockPointer(), source->GetLockPointer(),
                    static_cast<size_t>(source->GetVertexCount()) * source->GetStride());
    source->Unlock();
    if (!locked) {
        copy->Release();
        return nullptr;
    }
    copy->Unlock();
    return copy;
}

void CopyLightmap(const Object* from, Object* to) {
    const Scene* fromScene = from->GetScene();
    Scene* toScene = to->GetScene();
    const SceneLightmapManager* fromManager = fromScene ? fromScene->GetLightmapManager() : nullptr;
    SceneLightmapManager* toManager = toScene ? toScene->GetLightmapManager() : nullptr;
    if (!fromManager || !toManager || (fromManager == toManager && from->GetID() == to->GetID())) return;
    const GFXMeshInstance* fromInstance = fromManager->GetLightmapReceiver(from->GetID());
    GFXMeshInstance* toInstance = toManager->GetLightmapReceiver(to->GetID());
    const SceneLightmapManager::Lightmap* found = fromManager->GetLightmap(from->GetID());
    if (!fromInstance || !toInstance || !found) return;
    // Adding may move the entries of a shared table; the pixels stay where they are.
    const SceneLightmapManager::Lightmap lightmap = *found;
    if (!toManager->AddLightmap(to->GetID(), static_cast<SceneLightmapManager::LightmapFormat>(lightmap.iFormat),
                                lightmap.iWidth, lightmap.iHeight, lightmap.pPixels))
        return;
    if (!(fromInstance->GetFlags() & GFXMeshInstance::kFlagHasLightMapVBs)) return;
    const u32 fromCount = fromInstance->GetMesh()->GetSubsetCount();
    const u32 toCount = toInstance->GetMesh()->GetSubsetCount();
    for (u32 i = 0; i < fromCount && i < toCount; ++i) {
        GFXVertexBuffer* source = fromInstance->GetLightMapVB(i);
        GFXVertexBuffer* copy = source ? DuplicateVB(source) : nullptr;
        if (!copy) continue;
        toInstance->SetLightMapVB(i, copy);
        copy->Release();
    }
}
}  // namespace

void Scene::CopyRecursivelyObjectHierarchyLightmaps(const Object* source, Object* target) {
    WalkHierarchiesInStep(source, target, CopyLightmap);
}

void Scene::ListHierarchyTags(const Object* source, Object* target, ObjectTagList& list) {
    WalkHierarchiesInStep(source, target, [this, &list](const Object* from, Object* to) {
        const Scene* fromScene = from->GetScene();
        const String* tag = fromScene ? fromScene->GetObjectTag(from) : nullptr;
        if (tag && to->GetScene() == this) ListObjectTag(list, *tag, to->GetID());
    });
}

int SensorObject_SortFunc(const void* a, const void* b) {
    const Object* first = *static_cast<Object* const*>(a);
    const Object* second = *static_cast<Object* const*>(b);
    const float keyA = first->GetBoundingSphereCenterDistance() - first->GetBoundingSphere().radius;
    const float keyB = second->GetBoundingSphereCenterDistance() - second->GetBoundingSphere().radius;
    if (keyA < keyB) return -1;
    return keyA > keyB ? 1 : 0;
}

}  // namespace EngineCore
}  // namespace Velmora
